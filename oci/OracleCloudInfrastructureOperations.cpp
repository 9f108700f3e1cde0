// Construction, the waits of every OCI operation, and the instance operations.
#include "oci/OracleCloudInfrastructureOperations.h"

#include "host/JTString.h"
#include "host/NQPlatformInfo.h"
#include "host/internal/Settings.h"
#include "oci/internal/OciOperationRequest.h"
#include "oci/internal/OciPaths.h"
#include "oci/internal/OracleCloudInfrastructureWaits.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

using json_spirit::mObject;

// The waits of every OCI operation, in this library only.
template bool COracleCloudInfrastructureOperations::WaitForObjectToReachEndState<SVMInfoLib>(const std::string&,
                                                                                             SVMInfoLib&,
                                                                                             const std::string&,
                                                                                             const std::string&);
// The template bodies come from the waits header included above. A wait on a further record type
// needs its own line here, or callers that see only the declaration fail to link.
template bool COracleCloudInfrastructureOperations::WaitForObjectToReachEndState<SDiskInfoLib>(const std::string&,
                                                                                               SDiskInfoLib&,
                                                                                               const std::string&,
                                                                                               const std::string&);
template bool COracleCloudInfrastructureOperations::WaitForObjectToReachEndState<SStorageAttachmentInfoLib>(
    const std::string&, SStorageAttachmentInfoLib&, const std::string&, const std::string&);
// CreateDBInstance waits on this type from a source that does not include the waits header, so it
// links against this instantiation.
template bool COracleCloudInfrastructureOperations::WaitForObjectToReachEndState<SOracleDBInstanceInfoLib>(
    const std::string&, SOracleDBInstanceInfoLib&, const std::string&, const std::string&);
template bool COracleCloudInfrastructureOperations::WaitForObjectToReachEndState<SVnicAttachmentInfoLib>(
    const std::string&, SVnicAttachmentInfoLib&, const std::string&, const std::string&);
template bool COracleCloudInfrastructureOperations::WaitForAllItemsToBeDeleted<SStorageAttachmentInfoLib>(
    std::vector<std::string>, const std::string&);

namespace {

// Shared by LaunchInstance, which logs it when the body cannot be prepared, and _SubmitLaunch,
// which passes it to PostJson.
const char kLaunchBodyNotFormed[] = "The Request json could not be formed for launching instance";

// Flexible shapes carry their CPU and memory figures as strings.
void AddShapeConfig(const SVMInfoLib& vm, mObject& body) {
    // Shapes without the marker get no shapeConfig at all; their CPU and memory figures in the
    // record are then not sent.
    if (!JTString::FindString(vm.strShape, ".Flex", true)) return;
    mObject shapeConfig;
    shapeConfig["ocpus"] = JTString::Format("%d", vm.nOcpus);
    // The shift divides by 1024 and drops the rest: 16384 MB gives "16", 1536 MB gives "1", and
    // anything below 1024 MB gives "0".
    shapeConfig["memoryInGBs"] = JTString::Format("%llu", static_cast<unsigned long long>(vm.ullMemoryInMB >> 10));
    body["shapeConfig"] = shapeConfig;
}

// The OpenSSH line of the public half of a PuTTY key file: "ssh-rsa ", the
// public lines, a blank and the comment, without line breaks. False when a
// header is missing or out of order; nothing after the private-lines header
// is read.
bool AuthorizedKeyFromPuttyKey(const std::string& keyText, std::string& line) {
    const size_t c = keyText.find("Comment:");
    if (c == std::string::npos) return false;
    // Searching from the comment header onwards enforces the order of the two headers; the private
    // header is likewise searched from here on.
    const size_t p = keyText.find("Public-Lines:", c);
    // The comment runs from past "Comment: " up to the two characters that
    // end its line.
    if (p == std::string::npos || p < c + 11) return false;
    // This is the end of the "Public-Lines:" header line, so the line count in that header stays
    // out of the key. The check below makes sure that this line ends before the private header,
    // which keeps the length of the block from wrapping below zero.
    const size_t n = keyText.find('\n', p);
    const size_t q = keyText.find("Private-Lines:", p);
    if (n == std::string::npos || q == std::string::npos || n >= q) return false;
    // "Comment: " is 9 characters long. For "Comment: key1" and a two-character line end, c is 0
    // and p is 15, so 4 characters from position 9 give "key1". The earlier test p < c + 11 keeps
    // this length from going negative; at exactly c + 11 the comment is empty.
    const std::string comment = keyText.substr(c + 9, p - 2 - (c + 9));
    const std::string publicBlock = keyText.substr(n + 1, q - (n + 1));
    line = "ssh-rsa " + publicBlock + " " + comment;
    std::string joined;
    joined.reserve(line.size());
    // The base64 text is split over several lines in the key file, while an authorized key must be
    // one line. Dropping the breaks also removes the one before the private header.
    for (char ch : line)
        if (ch != '\r' && ch != '\n') joined += ch;
    line.swap(joined);
    return true;
}

}  // namespace

COracleCloudInfrastructureOperations::COracleCloudInfrastructureOperations(COracleCloudBaseConnection* connection,
                                                                           COracleCloudParser* parser)
    : COracleCloudBaseOperations(connection, parser) {
    NQPlatformInfo config;
    // Both values are read when the object is constructed, so a setting changed afterwards is not
    // picked up here.
    nOperationTimeout = internal::settings::Read(config, internal::settings::kOciOperationTimeout);
    nOperationWaitTime = internal::settings::Read(config, internal::settings::kOciOperationWaitTime);
}

COracleCloudInfrastructureOperations::~COracleCloudInfrastructureOperations() = default;

bool COracleCloudInfrastructureOperations::prepareInstanceJson(const SVMInfoLib& vm, mObject& body) {
    mObject sourceDetails;
    sourceDetails["sourceType"] = "image";
    sourceDetails["imageId"] = vm.strImageId;
    // Zero means no size was chosen; the member is then left out instead of asking for a volume of
    // size 0.
    if (vm.nBootVolumeSizeInGBs != 0) sourceDetails["bootVolumeSizeInGBs"] = vm.nBootVolumeSizeInGBs;
    body["sourceDetails"] = sourceDetails;
    body["shape"] = vm.strShape;
    AddShapeConfig(vm, body);
    body["displayName"] = vm.strName;
    // Only the first VNIC goes into the launch; further ones need AttachVnic. Without one the body
    // has no createVnicDetails.
    if (!vm.vecVnics.empty()) {
        mObject vnicDetails;
        vnicDetails["subnetId"] = vm.vecVnics.front().strSubnetId;
        body["createVnicDetails"] = vnicDetails;
    }
    body["availabilityDomain"] = vm.strAvailabilityDomain;
    body["compartmentId"] = vm.strUserAccount;

    // The key file holds the private key too: it never reaches the log.
    const std::string keyText = vm.vecKeyPairs.empty() ? std::string() : vm.vecKeyPairs.front().strName;
    // No key is a valid case: the instance is launched without metadata. A key text that is
    // present but malformed fails instead, so that no instance is created without the login the
    // caller asked for. The body is already partly filled then and must not be sent.
    if (keyText.empty()) return true;
    std::string authorizedKey;
    if (!AuthorizedKeyFromPuttyKey(keyText, authorizedKey)) {
        oDebug.Error(__PRETTY_FUNCTION__,
                     "The SSH key of instance [%s] is not a key file with comment, public and private lines",
                     vm.strName.c_str());
        return false;
    }
    mObject metadata;
    metadata["ssh_authorized_keys"] = authorizedKey;
    body["metadata"] = metadata;
    return true;
}

bool COracleCloudInfrastructureOperations::_SubmitLaunch(const mObject& body, SVMInfoLib& created, std::string* newId) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string response;
    if (!req.PostJson(ORACLE_SERVICE_IAAS, internal::kOciInstances.prefix, body, kLaunchBodyNotFormed, response))
        return false;
    // The request has already been accepted at this point, so a false from here on does not mean
    // that no instance was created.
    if (!req.Parse(*pParser, response, created, "Failed to parse response JSON")) return false;
    oDebug.Debug(__PRETTY_FUNCTION__, "Successfully submitted request to create VM:[%s][%s]", created.strName.c_str(),
                 created.strId.c_str());
    // The instance exists from here on; the caller must be able to name it
    // even when the wait below fails. A reply without an id names nothing.
    if (newId && !created.strId.empty()) *newId = created.strId;
    std::string path;
    // The path is built from the reply's id; an empty one is refused here, so the wait never reads
    // the collection in place of an instance.
    if (!req.Path(internal::kOciInstances.prefix, created.strId, path)) return false;
    return WaitForObjectToReachEndState(path, created, "RUNNING", "TERMINATED");
}

bool COracleCloudInfrastructureOperations::LaunchInstance(SVMInfoLib& vm) {
    mObject body;
    if (!prepareInstanceJson(vm, body)) {
        oDebug.Error(__PRETTY_FUNCTION__, kLaunchBodyNotFormed);
        return false;
    }
    // The reply stays in this local record and only the id reaches vm. DeployVM depends on that:
    // it still needs the caller's disks, compartment and availability domain after the launch.
    SVMInfoLib created;
    return _SubmitLaunch(body, created, &vm.strId);
}

bool COracleCloudInfrastructureOperations::DeployVM(SVMInfoLib& vm, const std::string& image) {
    vm.strImageId = image;
    // vm.strId may be set even when this fails, because the id is handed over before the wait for
    // "RUNNING". The caller can use it for cleaning up.
    if (!LaunchInstance(vm)) return false;
    bool allAttached = true;
    for (SDiskInfoLib& d : vm.vecDisks) {
        // The launch already makes the boot volume from the image, so just the data disks are
        // created here.
        if (d.bBootable) continue;
        // A fresh record carries the four inputs only, so an old id in the caller's disk is not
        // taken for that of a new volume.
        SDiskInfoLib disk;
        disk.strName = d.strName;
        disk.strCompartmentId = vm.strUserAccount;
        disk.ullSizeInBytes = d.ullSizeInBytes;
        disk.strAvailabilityDomain = vm.strAvailabilityDomain;
        const bool created = CreateVolume(disk, "");
        // Each volume that exists is named in the caller's record, so that a
        // failed deploy can be cleaned up.
        if (!disk.strId.empty()) {
            d.strId = disk.strId;
            if (!disk.strFullName.empty()) d.strFullName = disk.strFullName;
        }
        // A volume that failed stops the deploy at once: later disks are not created, and the
        // instance and the volumes made before it stay. With data disks A and B, a failed
        // attachment of A still lets B be created, but a failed creation of A does not.
        if (!created) return false;
        // A failed attachment does not stop the others, but the deploy as a
        // whole then fails.
        bool limitExceeded = false;
        SStorageAttachmentInfoLib attachment;
        if (!CreateVolumeAttachmentToInstance(disk, vm, limitExceeded, attachment)) allAttached = false;
    }
    return allAttached;
}

bool COracleCloudInfrastructureOperations::DeployVMFromBootDisk(SVMInfoLib& vm, const std::string& bootVolume) {
    mObject body;
    mObject sourceDetails;
    sourceDetails["sourceType"] = "bootVolume";
    // The volume already holds an installed system, so unlike prepareInstanceJson this sends no
    // image, boot volume size or SSH key.
    sourceDetails["bootVolumeId"] = bootVolume;
    body["sourceDetails"] = sourceDetails;
    body["displayName"] = vm.strName;
    body["shape"] = vm.strShape;
    AddShapeConfig(vm, body);
    body["availabilityDomain"] = vm.strAvailabilityDomain;
    body["compartmentId"] = vm.strUserAccount;
    if (!vm.vecVnics.empty()) {
        mObject vnicDetails;
        vnicDetails["assignPublicIp"] = vm.vecVnics.front().bAssignPublicIp;
        vnicDetails["subnetId"] = vm.vecVnics.front().strSubnetId;
        body["createVnicDetails"] = vnicDetails;
    }
    SVMInfoLib created;
    if (!_SubmitLaunch(body, created, &vm.strId)) return false;
    // On success the whole record is replaced, so disks and keys the caller had in it are lost
    // unless the service's answer carries them. On failure at most strId has changed.
    vm = created;
    return true;
}

bool COracleCloudInfrastructureOperations::changeInstancePowerState(const std::string& instanceId,
                                                                    const std::string& action,
                                                                    const std::string& endState) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    if (!req.Path(internal::kOciInstances.prefix, instanceId, path, internal::kOciInstanceAction + action))
        return false;
    std::string response;
    if (!req.Post(ORACLE_SERVICE_IAAS, path, "", response)) return false;
    SVMInfoLib instance;
    if (!req.Parse(*pParser, response, instance, "Failed to parse response JSON")) return false;
    // The first path ends in the action and cannot be polled, so a plain one is built over it from
    // the id in the reply.
    if (!req.Path(internal::kOciInstances.prefix, instance.strId, path)) return false;
    return WaitForObjectToReachEndState(path, instance, endState, "");
}

bool COracleCloudInfrastructureOperations::PowerOffInstance(const std::string& instance) {
    // The action word goes into the path and the state is what the wait looks for; the two must
    // match, or the wait would look for a state that the action does not lead to.
    return changeInstancePowerState(instance, "STOP", "STOPPED");
}

bool COracleCloudInfrastructureOperations::PowerOnInstance(const std::string& instance) {
    return changeInstancePowerState(instance, "START", "RUNNING");
}

bool COracleCloudInfrastructureOperations::RebootInstance(const std::string& instance) {
    return changeInstancePowerState(instance, "reset", "RUNNING");
}

// The delete itself decides the answer: a wait that ends without seeing
// "TERMINATED" still answers true while the instance can be read.
bool COracleCloudInfrastructureOperations::DeleteVM(const std::string&, const std::string& id, bool wait,
                                                    bool preserveBootVolume) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    if (!req.Path(internal::kOciInstances.prefix, id, path)) return false;
    // The suffix is added for the delete alone; path itself stays plain because the reads below
    // use it again.
    if (!req.Delete(ORACLE_SERVICE_IAAS, preserveBootVolume ? path + internal::kOciPreserveBootVolume : path))
        return false;
    if (!wait) return true;

    std::string response;
    // After an accepted delete, a 404 means that the instance is already gone and counts as
    // success. Any other failed read gives false, since nothing is then known about its state.
    if (!pConnection->get(path, response, false, true)) return pConnection->getLastHTTPErrorCode() == 404;
    SVMInfoLib instance;
    if (!req.Parse(*pParser, response, instance, "Could not parse JSON ")) return false;
    if (WaitForObjectToReachEndState(path, instance, "TERMINATED", "")) return true;
    response.clear();
    // One last read settles a wait that failed: an instance that can still be read, or a 404,
    // gives true; another error, such as a 500, gives false.
    return pConnection->get(path, response, false, true) || pConnection->getLastHTTPErrorCode() == 404;
}

bool COracleCloudInfrastructureOperations::AttachVnic(const SVMInfoLib& vm, const SVNicInfoLib& vnic) {
    mObject body;
    body["instanceId"] = vm.strId;
    mObject vnicDetails;
    vnicDetails["assignPublicIp"] = vnic.bAssignPublicIp;
    vnicDetails["subnetId"] = vnic.strSubnetId;
    body["createVnicDetails"] = vnicDetails;
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string response;
    if (!req.PostJson(ORACLE_SERVICE_IAAS, internal::kOciVnicAttachments.path, body,
                      "The Request json could not be formed for attaching vnic", response))
        return false;
    // The reply describes the attachment, not the VNIC, so the path and the wait below use the
    // attachment's id.
    SVnicAttachmentInfoLib attachment;
    if (!req.Parse(*pParser, response, attachment, "Error while parsing json response")) return false;
    std::string path;
    if (!req.Path(internal::kOciVnicAttachments.prefix, attachment.strId, path)) return false;
    // The attachment is a local record and both arguments are const, so the caller learns only
    // whether "ATTACHED" was reached. To get the new VNIC's id or address it must query the
    // instance again.
    return WaitForObjectToReachEndState(path, attachment, "ATTACHED", "");
}

}  // namespace OracleCloudSDKWrapper
