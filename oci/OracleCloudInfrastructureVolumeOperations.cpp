// Block and boot volumes, volume attachments and volume backups.
#include <string>
#include <vector>

#include "host/JTString.h"
#include "internal/Units.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "oci/internal/OciOperationRequest.h"
#include "oci/internal/OciPaths.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

using json_spirit::mObject;

namespace {

// A new volume of either kind from a backup; no size is sent and there is
// no wait.
bool CreateFromBackup(const internal::OciRequest& req, COracleCloudParser& parser, const char* path,
                      const char* sourceType, const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk) {
    // Copies the compartment from disk exactly as given, with no fallback to an owner, so an empty
    // one is sent empty. disk is read in full before the reply is parsed into it, and must not be
    // reused as the output any earlier.
    mObject source;
    source["type"] = sourceType;
    source["id"] = snapshot.strId;
    mObject body;
    body["availabilityDomain"] = disk.strAvailabilityDomain;
    body["compartmentId"] = disk.strCompartmentId;
    body["displayName"] = disk.strName;
    body["sourceDetails"] = source;
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_IAAS, path, body,
                      "The Request json could not be formed for creatign volume instance", reply))
        return false;
    // Returns as soon as the reply is parsed, so true means the volume was accepted, not that it
    // is ready for use.
    return parser.ParseObject(reply, disk);
}

}  // namespace

// ---- volumes ----

bool COracleCloudInfrastructureOperations::CreateVolume(SDiskInfoLib& disk, const std::string& owner) {
    // Runs in a fixed order: post, parse into created, copy the id to disk, build the path, wait.
    // The id has to be copied before the last two steps because either can return false although
    // the volume exists; a caller that sees false with a fresh disk.strId has a volume to clean up
    // or wait for.
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    mObject body;
    body["availabilityDomain"] = disk.strAvailabilityDomain;
    body["compartmentId"] = disk.strCompartmentId.empty() ? owner : disk.strCompartmentId;
    body["displayName"] = disk.strName;
    // The service takes the size as a text.
    body["sizeInGBs"] =
        JTString::Format("%llu", static_cast<unsigned long long>(internal::WholeGBRoundedUp(disk.ullSizeInBytes)));
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_IAAS, internal::kOciVolumes.prefix, body,
                      "The Request json could not be formed for creating volume instance", reply))
        return false;
    SDiskInfoLib created;
    if (!req.Parse(*pParser, reply, created, "Error while parsing json response")) return false;
    // The volume exists from here on: the caller learns its id whatever the
    // wait then says.
    if (!created.strId.empty()) {
        disk.strId = created.strId;
        disk.strFullName = created.strId;
    }
    std::string path;
    // Path joins the collection prefix and the id and can refuse the id; created.strId comes from
    // the reply, so it gets the same treatment as an id given by a caller.
    if (!req.Path(internal::kOciVolumes.prefix, created.strId, path)) return false;
    return WaitForObjectToReachEndState(path, created, "AVAILABLE", "TERMINATED");
}

bool COracleCloudInfrastructureOperations::CreateVolumeFromSnapshot(const SSnapshotInfoLib& snapshot,
                                                                    SDiskInfoLib& disk) {
    // Chooses by the mark in the backup id, so a block backup and a boot backup can both be passed
    // in. CreateBootVolumeFromSnapshot makes no such test, and a caller that goes to it directly
    // must already know the kind.
    if (internal::HasMark(snapshot.strId, internal::kOciBootBackupMark))
        return CreateBootVolumeFromSnapshot(snapshot, disk);
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    return CreateFromBackup(req, *pParser, internal::kOciVolumes.prefix, "volumeBackup", snapshot, disk);
}

bool COracleCloudInfrastructureOperations::CreateBootVolumeFromSnapshot(const SSnapshotInfoLib& snapshot,
                                                                        SDiskInfoLib& disk) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    return CreateFromBackup(req, *pParser, internal::kOciBootVolumes.prefix, "bootVolumeBackup", snapshot, disk);
}

bool COracleCloudInfrastructureOperations::DeleteVolume(const std::string& volumeId) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    // The volume id is used twice: its mark selects the collection, and the id itself is then
    // appended to that prefix. && guarantees that path is filled before Delete reads it and that a
    // refused id sends nothing.
    return req.Path(internal::VolumesOf(volumeId, internal::kOciBootVolumeMark).prefix, volumeId, path) &&
           req.Delete(ORACLE_SERVICE_IAAS, path, "Failed to sent delete volume request");
}

// ---- volume attachments ----

bool COracleCloudInfrastructureOperations::CreateVolumeAttachmentToInstance(const SDiskInfoLib& disk,
                                                                            const SVMInfoLib& vm, bool& limitExceeded,
                                                                            SStorageAttachmentInfoLib& attachment) {
    // Two arguments carry state both ways. attachment.strAttachmentType is an input that gets
    // "iscsi" when empty, and the rest is filled from the replies. limitExceeded is raised on that
    // one error code but never lowered, so it must be false on entry to mean anything afterwards.
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    if (attachment.strAttachmentType.empty()) {
        oDebug.Debug(__PRETTY_FUNCTION__,
                     "Volume attachment type is not specified. Assuming attachment type \"iscsi\" ");
        attachment.strAttachmentType = "iscsi";
    }
    mObject body;
    body["instanceId"] = vm.strId;
    if (!disk.strName.empty()) body["displayName"] = disk.strName;
    body["volumeId"] = disk.strId;
    body["type"] = attachment.strAttachmentType;
    std::string text;
    if (!req.Form(body, "The Request json could not be formed for attaching volume", text)) return false;
    std::string reply;
    if (!req.Post(ORACLE_SERVICE_IAAS, internal::kOciVolumeAttachments.prefix, text, reply)) {
        // The caller tells a full instance from other refusals by the code.
        SAPIErrorInfoLib error;
        if (!pParser->ParseObject(reply, error)) oDebug.Debug(__PRETTY_FUNCTION__, "Failed to parse error response");
        // Only this code sets the flag. Any other refusal, or a reply without a readable code,
        // gives the caller a plain false.
        if (error.strCode == "LimitExceeded") limitExceeded = true;
        return false;
    }
    SStorageAttachmentInfoLib created;
    if (!req.Parse(*pParser, reply, created, "Error parsing response json")) return false;
    // The attachment exists from here on: the caller can detach it whatever
    // the wait or the second read then say.
    if (!created.strId.empty()) {
        // A partial copy on purpose: just the id and names are certain at this point. The full
        // object follows at the end, after the wait and, for iSCSI, the second read.
        attachment.strId = created.strId;
        attachment.strName = created.strName;
        attachment.strInstanceName = created.strInstanceName;
        attachment.strVolumeName = created.strVolumeName;
    }
    std::string path;
    if (!req.Path(internal::kOciVolumeAttachments.prefix, created.strId, path)) return false;
    if (!WaitForObjectToReachEndState(path, created, "ATTACHED", "")) return false;
    // The wait copies only the state; the iSCSI target comes with a fresh read.
    if (created.strAttachmentType == "iscsi" && !GetStorageAttachmentInfo(created.strId, created)) return false;
    attachment = created;
    return true;
}

bool COracleCloudInfrastructureOperations::GetStorageAttachmentInfo(const std::string& attachmentId,
                                                                    SStorageAttachmentInfoLib& attachment) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    // The path must be complete before the parse below: when called with created.strId and
    // created, attachmentId is part of the object that Parse overwrites. From here on only path is
    // used, never the id.
    if (!req.Path(internal::kOciVolumeAttachments.prefix, attachmentId, path)) return false;
    pConnection->setService(ORACLE_SERVICE_IAAS);
    std::string reply;
    if (!pConnection->get(path, reply)) {
        SetLastErrorFromResponse(reply);
        return false;
    }
    return req.Parse(*pParser, reply, attachment, "Error while parsing json response");
}

bool COracleCloudInfrastructureOperations::DeleteStorageAttachment(const SStorageAttachmentInfoLib& attachment,
                                                                   bool wait) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    // One path serves the delete and every later read, so the waiting part is sure to look at the
    // same attachment that was deleted.
    if (!req.Path(internal::kOciVolumeAttachments.prefix, attachment.strId, path)) return false;
    if (!req.Delete(ORACLE_SERVICE_IAAS, path)) return false;
    if (!wait) return true;
    std::string reply;
    // The reads here choose no service themselves; they follow the Delete made for
    // ORACLE_SERVICE_IAAS on the same connection. A failed read with 404 means the attachment has
    // gone, which counts as success, while a code such as 500 proves nothing and gives false.
    if (!pConnection->get(path, reply)) return pConnection->getLastHTTPErrorCode() == 404;
    SStorageAttachmentInfoLib current;
    if (!req.Parse(*pParser, reply, current, "Could not parse JSON ")) return false;
    if (WaitForObjectToReachEndState(path, current, "DETACHED", "")) return true;
    // The wait also ends when the attachment is already gone.
    if (pConnection->get(path, reply)) return true;
    return pConnection->getLastHTTPErrorCode() == 404;
}

bool COracleCloudInfrastructureOperations::AreAllAttachmentsDeleted(const std::vector<std::string>& attachmentIds) {
    if (attachmentIds.empty()) return true;
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    // Sized up front so that each path can be written straight into its own slot; for three ids
    // there are three slots, filled in the same order. A refused id returns before any polling
    // begins, so a half-filled list is never used.
    std::vector<std::string> paths(attachmentIds.size());
    for (size_t i = 0; i < attachmentIds.size(); ++i)
        if (!req.Path(internal::kOciVolumeAttachments.prefix, attachmentIds[i], paths[i])) return false;
    pConnection->setService(ORACLE_SERVICE_IAAS);
    return WaitForAllItemsToBeDeleted<SStorageAttachmentInfoLib>(paths, "DETACHED");
}

// ---- volume backups ----

bool COracleCloudInfrastructureOperations::CreateSnapshotForVolume(const std::string& volumeId,
                                                                   const std::string& /*description*/,
                                                                   const std::string& name,
                                                                   SSnapshotInfoLib& snapshot) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    // Decided once because the body key and the collection must match: a boot volume id sent under
    // "volumeId", or to the block backups, would describe the wrong kind of resource.
    const bool boot = internal::HasMark(volumeId, internal::kOciBootVolumeMark);
    mObject body;
    body[boot ? "bootVolumeId" : "volumeId"] = volumeId;
    body["displayName"] = name;
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_IAAS,
                      boot ? internal::kOciBootVolumeBackups.prefix : internal::kOciVolumeBackups.prefix, body,
                      "The Request json could not be formed for creating volume backup", reply))
        return false;
    // The unnamed description parameter is not sent; only the volume id and the display name reach
    // the service. The parsed reply is returned without waiting for the backup to finish.
    return pParser->ParseObject(reply, snapshot);
}

bool COracleCloudInfrastructureOperations::DeleteVolumeSnapshot(const std::string& backupId) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    // Tests the backup mark, not the volume mark that DeleteVolume uses, since the two kinds of id
    // are told apart by different text. True means the delete was accepted; no wait follows.
    return req.Path(internal::VolumeBackupsOf(backupId, internal::kOciBootBackupMark).prefix, backupId, path) &&
           req.Delete(ORACLE_SERVICE_IAAS, path, "Failed to sent delete volume request");
}

}  // namespace OracleCloudSDKWrapper
