#include "classic/OracleCloudClassicQueries.h"

#include <cstdint>

#include "classic/internal/ClassicPaths.h"
#include "classic/internal/ClassicReads.h"
#include "host/Clock.h"
#include "host/JTString.h"
#include "json/NqJson.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

namespace paths = internal::classic_paths;
using internal::BuildPath;
using internal::NameRule;

namespace {

using Call = internal::ClassicCall<COracleCloudClassicQueries, COracleCloudBaseConnection>;

// Pause between two polls of WaitForBoot.
constexpr uint64_t kBootPollMs = 5000;

}  // namespace

// Each operation reports under its own signature and keeps a refusal's text
// as this object's last error.
#define CLASSIC_CALL                                                         \
    Call {                                                                   \
        *this, *pConnection, *pParser, { oDebug, __PRETTY_FUNCTION__, this } \
    }

// Only hands the pointers to the base class; no request is made until a query is called.
COracleCloudClassicQueries::COracleCloudClassicQueries(COracleCloudBaseConnection* connection,
                                                       COracleCloudParser* parser)
    : COracleCloudBaseQueries(connection, parser) {}

COracleCloudClassicQueries::~COracleCloudClassicQueries() = default;

// Generic fetches, and the records only this class lists.

OCSDK_DEFINE_CLASSIC_FETCHES(COracleCloudClassicQueries, CLASSIC_CALL)
OCSDK_INSTANTIATE_CLASSIC_LIST(COracleCloudClassicQueries, SJavaInstanceInfoLib)
OCSDK_INSTANTIATE_CLASSIC_LIST(COracleCloudClassicQueries, SMySQLInstanceInfoLib)

// Groupings: clusters, hosts (user containers), containers, data centres.

bool COracleCloudClassicQueries::GetClusterInfo(const std::string&, const std::string&, SClusterInfoLib&, UINT64) {
    // Success with an untouched record: the caller keeps whatever the record held before, so true
    // does not mean that a cluster was found.
    return true;
}

// The list is neither cleared nor extended, so an empty list stays empty and still counts as
// success.
bool COracleCloudClassicQueries::GetClusterInfoList(std::vector<SClusterInfoLib>&, const std::string&, UINT64) {
    return true;
}

bool COracleCloudClassicQueries::GetHostInfo(const std::string& name, const std::string&, SHostInfoLib& host, UINT64,
                                             const std::string&) {
    // The name is echoed back without a lookup; true is therefore no proof that the host exists.
    // GetHostInfoList is the member that asks the service.
    host.strName = name;
    return true;
}

bool COracleCloudClassicQueries::GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string&, UINT64,
                                                 const std::string&) {
    return internal::ListClassicHosts(CLASSIC_CALL, list);
}

bool COracleCloudClassicQueries::GetContainerInfo(const std::string&, const std::string&, SContainerInfoLib&, UINT64,
                                                  const std::string&) {
    // As with clusters, the record stays as the caller passed it.
    return true;
}

bool COracleCloudClassicQueries::GetContainerInfoList(std::vector<SContainerInfoLib>& list, const std::string&, UINT64,
                                                      const std::string&) {
    return internal::ListClassicContainers(CLASSIC_CALL, list);
}

// Derives a single data centre from the account name of the connection, without a request. The
// entry is appended, so a second call with the same list adds it again.
bool COracleCloudClassicQueries::GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64, UINT64,
                                               const std::string&) {
    const std::string account = pConnection->getUser();
    const std::vector<std::string> pieces = internal::AccountPieces(account);
    SDataCenterInfoLib dataCenter;
    // The second piece names the data centre. If AccountPieces yields "a" and "b", the name is
    // "b"; with one piece or none the whole account name is used, which also keeps the index
    // within range.
    dataCenter.strName = pieces.size() < 2 ? account : pieces[1];
    list.push_back(std::move(dataCenter));
    return true;
}

// Instances and images.

bool COracleCloudClassicQueries::GetVMInfo(const std::string&, const std::string& id, SVMInfoLib& vm, UINT64 mask,
                                           const std::string&) {
    // Only id and mask steer the read; the name and the last argument are ignored.
    return internal::ReadClassicInstance(CLASSIC_CALL, id, vm, mask);
}

bool COracleCloudClassicQueries::GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64, const std::string&) {
    // The record type is deduced from list, so the path and the element type have to match. The
    // mask has no effect on this listing, unlike in GetVMInfo.
    return GetListFromURITraversal(paths::kInstance, 3, list);
}

bool COracleCloudClassicQueries::GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string&,
                                                      const std::string& hostName, UINT64, const std::string&) {
    // Hosts stand for users here, so hostName has to be a name as ListClassicHosts gives it.
    return internal::ListClassicUserInstances(CLASSIC_CALL, hostName, list);
}

bool COracleCloudClassicQueries::GetInstanceConfigJson(const std::string& instance, std::string& json) {
    // Hands back text in json instead of a parsed record, for callers that want the instance's own
    // description.
    return internal::ReadClassicInstanceText(CLASSIC_CALL, instance, json);
}

bool COracleCloudClassicQueries::GetTemplateInfoList(std::vector<SVMInfoLib>& list, const std::string&, UINT64, UINT64,
                                                     const std::string&) {
    return GetListFromURITraversal(paths::kMachineImage, 3, list);
}

bool COracleCloudClassicQueries::GetTemplateInfo(const std::string& id, SVMInfoLib& record, const std::string&) {
    return internal::ReadClassicImage(CLASSIC_CALL, id, record);
}

// The record is refreshed by GetVMInfo without details on every cycle. The
// first poll goes out at once and every cycle ends with a pause, also the
// one that finds the instance ready; an instance once seen "running" (in
// any case) stays counted as running.
bool COracleCloudClassicQueries::WaitForBoot(SVMInfoLib& vm, int timeoutSeconds, bool waitForIP,
                                             const std::string& region) {
    const int64_t start = static_cast<int64_t>(ocsdk::clock::Now());
    bool running = false;
    bool announced = false;
    for (;;) {
        if (!GetVMInfo(vm.strName, vm.strId, vm, 0, region)) {
            oDebug.Error(__PRETTY_FUNCTION__, "GetVMInfoForVM Failed for VM [%s]", vm.strName.c_str());
            return false;
        }
        if (JTString::EqualsNoCase(vm.strState, "running")) running = true;
        bool done = running && (!waitForIP || !vm.strIpAddress.empty());
        if (!done && !announced) {
            oDebug.Debug(__PRETTY_FUNCTION__, "Waiting for VM [%s] to boot", vm.strName.c_str());
            announced = true;
        }
        if (!done && static_cast<int64_t>(ocsdk::clock::Now()) - start > static_cast<int64_t>(timeoutSeconds)) {
            if (!running) {
                oDebug.Error(__PRETTY_FUNCTION__, "Timeout waiting for VM [%s] to boot", vm.strName.c_str());
                return false;
            }
            oDebug.Debug(__PRETTY_FUNCTION__, "VM [%s] has booted but did not obtain an IPaddress", vm.strName.c_str());
            done = true;
        }
        WZSLEEP_InTeRnAl(kBootPollMs, __FILE__, __LINE__);
        if (done) return true;
    }
}

// Storage: attachments, volumes, snapshots.

bool COracleCloudClassicQueries::GetStorageAttachmentForDisk(const std::string& volume,
                                                             SStorageAttachmentInfoLib& attachment,
                                                             const std::string&) {
    // Looks from the volume's side and fills one attachment; GetStorageAttachmentInfo looks from
    // the instance's side and fills a list.
    return internal::ReadClassicAttachmentForVolume(CLASSIC_CALL, volume, attachment);
}

bool COracleCloudClassicQueries::GetStorageAttachmentInfo(const std::string&, const std::string& instance,
                                                          std::vector<SStorageAttachmentInfoLib>& list, UINT64 mask) {
    return internal::ListClassicInstanceAttachments(CLASSIC_CALL, instance, list, mask);
}

int COracleCloudClassicQueries::GetAvailableDiskIndexForVM(const std::string& instance) {
    // Asks the service about the instance, so it needs only an identifier, whereas
    // GetAvailableIndexPos works on a record already in memory.
    return internal::NextClassicDiskIndex(CLASSIC_CALL, instance);
}

int COracleCloudClassicQueries::GetAvailableIndexPos(const SVMInfoLib& vm) {
    // Sees only the disks in vm.vecDisks and sends no request. A record read without its disks, or
    // before a recent attachment, gives an answer for that older picture.
    return internal::LowestFreeDiskSlot(vm.vecDisks);
}

bool COracleCloudClassicQueries::GetVolumeInfo(SDiskInfoLib& disk, UINT64 mask) {
    // disk is both input and output: the caller must fill in what identifies the volume before the
    // call.
    return internal::ReadClassicVolume(CLASSIC_CALL, disk, mask);
}

bool COracleCloudClassicQueries::GetSnapshotInfoForSnapshotName(const std::string& snapshot, SSnapshotInfoLib& info) {
    // The same reader serves snapshots, SSH keys and orchestrations; the path chooses the
    // collection and the record type decides how the reply is parsed.
    return internal::ReadClassicNamedObject(CLASSIC_CALL, paths::kStorageSnapshot, snapshot, info);
}

bool COracleCloudClassicQueries::GetSnapshotInfo(std::vector<SDiskInfoLib>& disks) {
    // Works on disks that are already in the list, so the volumes have to be read first; an empty
    // vector gives it nothing to attach to.
    return internal::AttachClassicSnapshots(CLASSIC_CALL, disks);
}

bool COracleCloudClassicQueries::GetAllSnapshotsInfoForUsers(std::vector<SSnapshotInfoLib>& list,
                                                             std::vector<std::string> users) {
    return internal::ListClassicSnapshots(CLASSIC_CALL, list, users);
}

// Keys, security lists, shapes, networks, IP associations.

bool COracleCloudClassicQueries::GetKeyPairList(std::vector<SKeyPairInfoLib>& list) {
    return GetListFromURITraversal(paths::kSshKey, 3, list);
}

bool COracleCloudClassicQueries::GetKeyInfoForKeyName(const std::string& name, SKeyPairInfoLib& key) {
    return internal::ReadClassicNamedObject(CLASSIC_CALL, paths::kSshKey, name, key);
}

bool COracleCloudClassicQueries::GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list) {
    return GetListFromURITraversal(paths::kSecList, 3, list);
}

bool COracleCloudClassicQueries::GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list, const std::string&,
                                                      const std::string&) {
    // The record type is written out, and the shape path is a plain link instead of a traversal.
    // Both name arguments are ignored.
    return GetListFromLink<SInstanceShapeInfoLib>(paths::kShape, list, false);
}

bool COracleCloudClassicQueries::GetNetworkList(std::vector<SNetworkInfoLib>& list, const std::string&,
                                                const std::string&, const std::string&) {
    return internal::ListClassicNetworks(CLASSIC_CALL, list);
}

bool COracleCloudClassicQueries::GetIPAssocation(std::string& vcable, std::vector<SIPAssociationLib>& list,
                                                 UINT64 mask) {
    // vcable is a non-const reference, so callers should pass a string of their own and not a
    // shared one.
    return internal::ListClassicIpAssociations(CLASSIC_CALL, vcable, list, mask);
}

// Orchestrations.

bool COracleCloudClassicQueries::GetOrchestrationForVM(const std::string& instancePath, const std::string& kind,
                                                       std::string& orchestration) {
    // The orchestration comes back as text, looked up by instance path and kind;
    // GetOrchestrationInfo returns a parsed record, looked up by name.
    return internal::ReadClassicOrchestrationText(CLASSIC_CALL, instancePath, kind, orchestration);
}

bool COracleCloudClassicQueries::GetOrchestrationInfo(const std::string& name, SOrchestrationInfoLib& orchestration) {
    return internal::ReadClassicNamedObject(CLASSIC_CALL, paths::kOrchestration, name, orchestration);
}

// Platform services: database instances, compute nodes, SSH credentials,
// Java and MySQL instances, backup and restore jobs.

bool COracleCloudClassicQueries::GetDBInstanceInfo(const std::string& name, SOracleDBInstanceInfoLib& db) {
    return internal::ReadClassicDbInstance(CLASSIC_CALL, name, db);
}

bool COracleCloudClassicQueries::GetDBInstanceList(std::vector<SOracleDBInstanceInfoLib>& list) {
    return internal::ListClassicDbInstances(CLASSIC_CALL, list);
}

bool COracleCloudClassicQueries::GetComputeNodeList(const std::string& name,
                                                    std::vector<SOracleDBComputeNodeLib>& list) {
    return internal::ListClassicComputeNodes(CLASSIC_CALL, name, list);
}

bool COracleCloudClassicQueries::GetSSHKeysList(std::vector<SOracleSSHKeyLib>& list) {
    return internal::ListClassicDbSshKeys(CLASSIC_CALL, list);
}

bool COracleCloudClassicQueries::GetSSHKeyByName(const std::string& name, SOracleSSHKeyLib& key) {
    // Picks one key by name, while GetSSHKeysList returns the whole list; these are platform
    // service keys, separate from the Compute keys read under kSshKey.
    return internal::FindClassicSshKey(CLASSIC_CALL, name, key);
}

bool COracleCloudClassicQueries::GetJavaInstanceList(std::vector<SJavaInstanceInfoLib>& list) {
    const Call call = CLASSIC_CALL;
    std::string path;
    return internal::ClassicManagementPath(call.at, call.Domain(), paths::kJavaInstances, path) &&
           GetListFromLink<SJavaInstanceInfoLib>(path, list, false);
}

bool COracleCloudClassicQueries::GetMySQLInstanceList(std::vector<SMySQLInstanceInfoLib>& list) {
    const Call call = CLASSIC_CALL;
    std::string path;
    return internal::ClassicManagementPath(call.at, call.Domain(), paths::kMySqlInstances, path) &&
           GetListFromLink<SMySQLInstanceInfoLib>(path, list, false);
}

// A reply that is not a JSON object holds no job; answering true would
// have the caller poll an empty status for ever.
bool COracleCloudClassicQueries::QueryBackupRestoreJobStatus(const std::string& url, SOracleJobInfoLib& job) {
    // Kept in a variable because the bundle is used twice, for the read and for the error below.
    const Call call = CLASSIC_CALL;
    std::string path, response;
    if (!internal::ReadClassicJobReply(call, url, path, response)) return false;
    json_spirit::mObject reply;
    // The parsed object serves only as a test; the extractor below gets the raw text. The test has
    // to come first, since the extractor's outcome is not examined here and true follows directly.
    if (!NqJson::Unserialize(response, reply)) {
        call.Error("Job status reply of [%s] is not a JSON object", path);
        return false;
    }
    pParser->ExtractOraStatusAndTag(response, job);
    return true;
}

bool COracleCloudClassicQueries::QueryJavaMySQLBackupRestoreJobStatus(const std::string& url,
                                                                      SJavaMySQLJobInfoLib& job) {
    std::string path, response;
    if (!internal::ReadClassicJobReply(CLASSIC_CALL, url, path, response)) return false;
    // The raw reply is stored before the parse, and the result of ParseObject becomes the result
    // of the query, so no separate JSON test is made here.
    job.strFullInfo = response;
    return pParser->ParseObject(response, job);
}

#undef CLASSIC_CALL

}  // namespace OracleCloudSDKWrapper
