/*
 * Answers read requests about instances, storage, networks, orchestrations and databases over one
 * connection. Most methods bundle this object, the connection, the parser and a log context into a
 * Call and hand it to a shared helper, which fills the caller's record or list. Listings that walk
 * a tree of names go through this object's own fetch templates instead. A few methods send nothing
 * and answer from their arguments or with a plain true. The backup and restore job query is the
 * one place where a reply is interpreted here: first its status, then the backup tag in its
 * messages.
 */
#include "legacy/OracleCloudQueries.h"

#include "classic/internal/ClassicPaths.h"
#include "classic/internal/ClassicReads.h"
#include "json/NqJson.h"
#include "parsing/OracleCloudParser.h"

namespace OracleCloudSDKWrapper {

namespace paths = internal::classic_paths;

namespace {

using Call = internal::ClassicCall<COracleCloudQueries, COracleCloudConnection>;

// Ends in "[" on purpose: a message that matches is certain to hold a bracket, so the search for
// one in BackupTag cannot come back empty.
const char kBackupDone[] = "Database backup completed with [";

// "job_status" as a text, or as an array holding exactly one object, whose
// JSON text becomes the status.
bool ReadJobStatus(COracleCloudParser& parser, const std::string& reply, std::string& status) {
    // Parsed here only to see whether the status is plain text; the other form goes to the parser,
    // which reads the whole reply again.
    json_spirit::mObject obj;
    try {
        if (!NqJson::Unserialize(reply, obj)) return false;
    } catch (const std::runtime_error&) {
        // A reply that raises a parse error counts as a failed read, like one that Unserialize
        // turns down, and status keeps its old value in both cases.
        return false;
    }
    const auto found = obj.find("job_status");
    // The type is checked first because get_str throws on a value of another type, and this line
    // is outside the try block.
    if (found != obj.end() && found->second.type() == json_spirit::str_type) {
        status = found->second.get_str();
        return true;
    }
    return parser.ParseObject(reply, "job_status", status);
}

// The text between the first "[" and the "]" after it of the first message
// that reports a completed backup; empty without one.
std::string BackupTag(const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
        if (message.find(kBackupDone) == std::string::npos) continue;
        // One past the bracket. For "Database backup completed with [TAG7]" the bracket is at 31,
        // so open is 32, close is 36 and the four characters "TAG7" are returned.
        const size_t open = message.find('[') + 1;
        const size_t close = message.find(']', open);
        // Without a closing bracket the rest of the message is the tag. Later messages are not
        // looked at, even if they report a completed backup too.
        return message.substr(open, close == std::string::npos ? std::string::npos : close - open);
    }
    return std::string();
}

}  // namespace

// Each operation reports under its own signature and keeps a refusal's text
// as this object's last error.
#define LEGACY_CALL                                                          \
    Call {                                                                   \
        *this, *pConnection, *pParser, { oDebug, __PRETTY_FUNCTION__, this } \
    }

// The parser goes to the error handler base as well as to this object. Both pointers are
// dereferenced whenever a Call is built, so they must be non-null and outlive the requests made
// through this object.
COracleCloudQueries::COracleCloudQueries(COracleCloudConnection* connection, COracleCloudParser* parser)
    : COracleCloudErrorHandler(parser), oDebug(nullptr), pConnection(connection), pParser(parser) {}

// Clears the borrowed pointers without deleting them; the connection and the parser stay with
// their owner.
COracleCloudQueries::~COracleCloudQueries() {
    pConnection = nullptr;
    pParser = nullptr;
}

// Takes LEGACY_CALL as an argument, so it has to stand after that macro's definition and before
// the #undef at the end.
OCSDK_DEFINE_CLASSIC_FETCHES(COracleCloudQueries, LEGACY_CALL)

// Groupings: clusters, hosts (user containers), containers.

bool COracleCloudQueries::GetClusterInfo(const std::string&, const std::string&, SClusterInfoLib&, UINT64) {
    // True says only that nothing failed; a caller cannot learn from it whether the cluster
    // exists.
    return true;
}

bool COracleCloudQueries::GetClusterInfoList(std::vector<SClusterInfoLib>&, UINT64) { return true; }

bool COracleCloudQueries::GetHostInfo(const std::string& name, const std::string&, SHostInfoLib& host, UINT64) {
    // Only the name is written. The id is ignored and the other fields keep what the caller had in
    // them.
    host.strName = name;
    return true;
}

bool COracleCloudQueries::GetHostInfoList(std::vector<SHostInfoLib>& list, UINT64) {
    return internal::ListClassicHosts(LEGACY_CALL, list);
}

bool COracleCloudQueries::GetContainerInfo(const std::string&, const std::string&, SContainerInfoLib&, UINT64) {
    return true;
}

bool COracleCloudQueries::GetContainerInfoList(std::vector<SContainerInfoLib>& list, UINT64) {
    return internal::ListClassicContainers(LEGACY_CALL, list);
}

// Instances and images.

bool COracleCloudQueries::GetVMInfo(const std::string&, const std::string& id, SVMInfoLib& vm, UINT64 mask) {
    return internal::ReadClassicInstance(LEGACY_CALL, id, vm, mask);
}

bool COracleCloudQueries::GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64) {
    // Walks three levels of listings below the root, the same depth as for images, keys and
    // security lists. The mask is not used, so it cannot narrow what is read.
    return GetListFromURITraversal(paths::kInstance, 3, list);
}

bool COracleCloudQueries::GetVMInfoListForUser(std::vector<SVMInfoLib>& list, const std::string& user, UINT64) {
    return internal::ListClassicUserInstances(LEGACY_CALL, user, list);
}

bool COracleCloudQueries::GetInstanceConfigJson(const std::string& instance, std::string& json) {
    return internal::ReadClassicInstanceText(LEGACY_CALL, instance, json);
}

bool COracleCloudQueries::GetTemplateInfoList(std::vector<SVMInfoLib>& list, UINT64, UINT64) {
    return GetListFromURITraversal(paths::kMachineImage, 3, list);
}

bool COracleCloudQueries::GetTemplateInfo(const std::string& id, SVMInfoLib& record) {
    return internal::ReadClassicImage(LEGACY_CALL, id, record);
}

// Storage: attachments, volumes, snapshots.

bool COracleCloudQueries::GetStorageAttachmentForDisk(const std::string& volume,
                                                      SStorageAttachmentInfoLib& attachment) {
    return internal::ReadClassicAttachmentForVolume(LEGACY_CALL, volume, attachment);
}

bool COracleCloudQueries::GetStorageAttachmentInfo(const std::string&, const std::string& instance,
                                                   std::vector<SStorageAttachmentInfoLib>& list, UINT64 mask) {
    return internal::ListClassicInstanceAttachments(LEGACY_CALL, instance, list, mask);
}

int COracleCloudQueries::GetAvailableDiskIndexForVM(const std::string& instance) {
    return internal::NextClassicDiskIndex(LEGACY_CALL, instance);
}

int COracleCloudQueries::GetAvailableIndexPos(const SVMInfoLib& vm) {
    // Works on the disks already in the record, so the answer is only as current as vm, which must
    // have been read with its disks. With slots 1 and 3 taken this gives 2, while
    // GetAvailableDiskIndexForVM asks the service and gives 4.
    return internal::LowestFreeDiskSlot(vm.vecDisks);
}

bool COracleCloudQueries::GetVolumeInfo(SDiskInfoLib& disk, UINT64 mask) {
    // disk is both the search key and the result: its name must be set before the call.
    return internal::ReadClassicVolume(LEGACY_CALL, disk, mask);
}

bool COracleCloudQueries::GetSnapshotInfoForSnapshotName(const std::string& snapshot, SSnapshotInfoLib& info) {
    return internal::ReadClassicNamedObject(LEGACY_CALL, paths::kStorageSnapshot, snapshot, info);
}

bool COracleCloudQueries::GetSnapshotInfo(std::vector<SDiskInfoLib>& disks) {
    return internal::AttachClassicSnapshots(LEGACY_CALL, disks);
}

bool COracleCloudQueries::GetAllSnapshotsInfoForUsers(std::vector<SSnapshotInfoLib>& list,
                                                      std::vector<std::string> users) {
    return internal::ListClassicSnapshots(LEGACY_CALL, list, users);
}

// Keys, security lists, shapes, networks, IP associations.

bool COracleCloudQueries::GetKeyPairList(std::vector<SKeyPairInfoLib>& list) {
    return GetListFromURITraversal(paths::kSshKey, 3, list);
}

bool COracleCloudQueries::GetKeyInfoForKeyName(const std::string& name, SKeyPairInfoLib& key) {
    return internal::ReadClassicNamedObject(LEGACY_CALL, paths::kSshKey, name, key);
}

bool COracleCloudQueries::GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list) {
    return GetListFromURITraversal(paths::kSecList, 3, list);
}

bool COracleCloudQueries::GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list) {
    // Shapes are fetched from the link itself, with directory set to false, rather than by walking
    // levels of names.
    return GetListFromLink<SInstanceShapeInfoLib>(paths::kShape, list, false);
}

bool COracleCloudQueries::GetNetworkList(std::vector<SNetworkInfoLib>& list) {
    return internal::ListClassicNetworks(LEGACY_CALL, list);
}

bool COracleCloudQueries::GetIPAssocation(std::string& vcable, std::vector<SIPAssociationLib>& list, UINT64 mask) {
    return internal::ListClassicIpAssociations(LEGACY_CALL, vcable, list, mask);
}

// Orchestrations.

bool COracleCloudQueries::GetOrchestrationForVM(const std::string& instancePath, const std::string& kind,
                                                std::string& orchestration) {
    return internal::ReadClassicOrchestrationText(LEGACY_CALL, instancePath, kind, orchestration);
}

bool COracleCloudQueries::GetOrchestrationInfo(const std::string& name, SOrchestrationInfoLib& orchestration) {
    return internal::ReadClassicNamedObject(LEGACY_CALL, paths::kOrchestration, name, orchestration);
}

// Database platform service: instances, compute nodes, SSH credentials,
// backup and restore jobs.

bool COracleCloudQueries::GetDBInstanceInfo(const std::string& name, SOracleDBInstanceInfoLib& db) {
    return internal::ReadClassicDbInstance(LEGACY_CALL, name, db);
}

bool COracleCloudQueries::GetDBInstanceList(std::vector<SOracleDBInstanceInfoLib>& list) {
    return internal::ListClassicDbInstances(LEGACY_CALL, list);
}

bool COracleCloudQueries::GetComputeNodeList(const std::string& name, std::vector<SOracleDBComputeNodeLib>& list) {
    return internal::ListClassicComputeNodes(LEGACY_CALL, name, list);
}

bool COracleCloudQueries::GetSSHKeysList(std::vector<SOracleSSHKeyLib>& list) {
    return internal::ListClassicDbSshKeys(LEGACY_CALL, list);
}

bool COracleCloudQueries::GetSSHKeyByName(const std::string& name, SOracleSSHKeyLib& key) {
    return internal::FindClassicSshKey(LEGACY_CALL, name, key);
}

bool COracleCloudQueries::QueryBackupRestoreJobStatus(std::string url, std::string& status, std::string& tag,
                                                      std::string& response) {
    std::string path;
    // response is handed over first, so the caller still has the reply text for diagnosis when the
    // parsing below fails.
    if (!internal::ReadClassicJobReply(LEGACY_CALL, url, path, response)) return false;
    std::vector<std::string> messages;
    // The status is read before the messages, so a false return may leave a new status behind,
    // while tag is still untouched.
    if (!ReadJobStatus(*pParser, response, status) || !pParser->ParseListAsStrings(response, "message", messages))
        return false;
    // Empty when no message reports a completed backup, and the call still returns true; progress
    // has to be judged by status, not by the tag.
    tag = BackupTag(messages);
    return true;
}

#undef LEGACY_CALL

}  // namespace OracleCloudSDKWrapper
