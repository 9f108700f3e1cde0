/*
 * Fakes for the parts behind the SDK facade: a parser, connection, queries and operations that
 * share one ComponentScript. A typical method first hands its operation name and arguments, as
 * text, to Answer, which logs the call and decides whether it fails; on success it copies a result
 * from tables the test filled. Output lists are appended to, and a lookup that finds nothing
 * usually still succeeds and leaves the output as the caller passed it. RecordText turns records
 * into text that tests can compare. ScriptedFacade builds the parts over one script and joins
 * them. Their destructors write to that script, so it must outlive them.
 */
#include "support/ScriptedComponents.h"

#include <algorithm>
#include <type_traits>

#include "facade/internal/WrapperParts.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "parsing/OracleCloudParser.h"

namespace ocsdk_test {

using namespace OracleCloudSDKWrapper;

namespace {

// Logged arguments are plain text, so a mask or count has to be compared as a decimal string: a
// mask of 5 is logged as "5".
std::string N(UINT64 value) { return std::to_string(value); }
std::string B(bool value) { return value ? "true" : "false"; }

// The text that stands for a record in the call log: its id, or its name when the id is empty. A
// disk with id "v1" and name "data" is logged as "v1", one that has only the name as "data".
template <class T>
std::string R(const T& record) {
    return record.strId.empty() ? record.strName : record.strId;
}

// Adds behind what the list already holds and returns true, so that it can follow Answer with
// "&&": when Answer is false the append is skipped and the caller's list stays as it was. The two
// vectors must be different objects, since inserting a vector's own range into itself is
// undefined.
template <class T>
bool Append(std::vector<T>& list, const std::vector<T>& from) {
    list.insert(list.end(), from.begin(), from.end());
    return true;
}

// Null means no entry, which lets callers keep the output they were given instead of blanking it.
// K is deduced from both the table and the key, so the key must have exactly the map's key type; a
// string literal does not compile here.
template <class K, class V>
const V* Find(const std::map<K, V>& table, const K& key) {
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// The record of the table with that id, else with that name.
template <class T>
const T* ById(const std::vector<T>& table, const std::string& name, const std::string& id) {
    // The whole table is searched by id before any name is tried. With rows (id "a", name "x") and
    // (id "b", name "y"), asking for name "x" and id "b" gives the second row; testing both in one
    // loop would give the first. An empty id is skipped, so it cannot match a row whose id is
    // blank.
    for (const T& r : table)
        if (!id.empty() && r.strId == id) return &r;
    // Reached also when a non-empty id matched no row, so a wrong id together with a known name
    // still finds a record.
    for (const T& r : table)
        if (!name.empty() && r.strName == name) return &r;
    return nullptr;
}

}  // namespace

// ---- ComponentScript ----

void ComponentScript::Fail(const std::string& op, const std::string& lastError, int call) {
    // Call 0 makes the operation fail whenever it is called; another number fails just that call,
    // counted from 1 for each operation name. Answer applies the rule.
    m_failures.emplace(op, Failure{call, lastError});
}

// Logs the call, then decides its outcome. After Fail("GetVMInfo", "busy", 2), the first GetVMInfo
// gives true, the second sets "busy" on the component and gives false, and the third gives true
// again. The error goes to the component that was called, which is where callers look for it; a
// successful call leaves the last error untouched.
bool ComponentScript::Answer(COracleCloudErrorHandler& component, const std::string& op,
                             std::vector<std::string> args) {
    // Logged before the outcome is known, so failed calls appear in the log and in Count as well.
    m_calls.push_back(ComponentCall{op, std::move(args)});
    // Incremented before use: the first call of an operation is number 1, which leaves 0 free to
    // mean every call.
    const int n = ++m_counts[op];
    auto range = m_failures.equal_range(op);
    for (auto it = range.first; it != range.second; ++it) {
        // The first rule that applies wins; later rules for the same operation are not looked at
        // in this call.
        if (it->second.call == 0 || it->second.call == n) {
            component.SetLastError(it->second.lastError);
            return false;
        }
    }
    return true;
}

// Operation names in call order, with repeats, so a test can check a whole sequence at once.
std::vector<std::string> ComponentScript::Ops() const {
    std::vector<std::string> out;
    for (const ComponentCall& c : m_calls) out.push_back(c.op);
    return out;
}

// One entry per call of that operation, oldest first. An operation that was not called gives an
// empty list, while a call without arguments gives an entry that is itself empty.
std::vector<std::vector<std::string>> ComponentScript::ArgsOf(const std::string& op) const {
    std::vector<std::vector<std::string>> out;
    for (const ComponentCall& c : m_calls)
        if (c.op == op) out.push_back(c.args);
    return out;
}

// Names must match exactly. Some overloads are logged under a name with a suffix, such as
// "BackupDBInstance(oci)", and are counted apart from the plain name.
size_t ComponentScript::Count(const std::string& op) const {
    return static_cast<size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const ComponentCall& c) { return c.op == op; }));
}

// ---- ScriptedQueries ----

ScriptedQueries::ScriptedQueries(ComponentScript& s, COracleCloudBaseConnection* connection, COracleCloudParser* parser)
    : COracleCloudBaseQueries(connection, parser), script(s) {}

// The order of entries in destroyed shows a test in which order the parts were torn down.
ScriptedQueries::~ScriptedQueries() { script.destroyed.push_back("queries"); }

bool ScriptedQueries::CheckConnection() { return Answer("CheckConnection", {}); }

// The cluster record is not written, even on success; only the arguments matter here.
bool ScriptedQueries::GetClusterInfo(const std::string& name, const std::string& id, SClusterInfoLib&, UINT64 mask) {
    return Answer("GetClusterInfo", {name, id, N(mask)});
}

bool ScriptedQueries::GetClusterInfoList(std::vector<SClusterInfoLib>&, const std::string& parent, UINT64 mask) {
    return Answer("GetClusterInfoList", {parent, N(mask)});
}

// A host that is not in the table still answers true with the record unchanged. A test that needs
// a failing lookup has to script it with Fail.
bool ScriptedQueries::GetHostInfo(const std::string& name, const std::string& id, SHostInfoLib& host, UINT64 mask,
                                  const std::string& region) {
    if (!Answer("GetHostInfo", {name, id, N(mask), region})) return false;
    if (const SHostInfoLib* found = ById(hosts, name, id)) host = *found;
    return true;
}

// The parent, mask and region are logged but filter nothing: the whole table is appended whatever
// they are.
bool ScriptedQueries::GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string& parent, UINT64 mask,
                                      const std::string& region) {
    return Answer("GetHostInfoList", {parent, N(mask), region}) && Append(list, hosts);
}

// Replaces the plain members of vm but adds to its disk and vNIC lists, so entries the caller
// already had survive and come first.
bool ScriptedQueries::GetVMInfo(const std::string& name, const std::string& id, SVMInfoLib& vm, UINT64 mask,
                                const std::string& region) {
    if (!Answer("GetVMInfo", {name, id, N(mask), region})) return false;
    const SVMInfoLib* found = ById(vms, name, id);
    if (found == nullptr) return true;
    // Both lists are moved out first because the assignment of the whole record below would
    // overwrite them.
    std::vector<SDiskInfoLib> disks = std::move(vm.vecDisks);
    std::vector<SVNicInfoLib> vnics = std::move(vm.vecVnics);
    vm = *found;
    vm.vecDisks = std::move(disks);
    vm.vecVnics = std::move(vnics);
    // Unlike the disks, the vNICs are added whatever the mask says.
    Append(vm.vecVnics, found->vecVnics);
    // With one disk in vm and two in the table, the mask bit gives three disks and a count of 3.
    // Without the bit the caller's one disk stays alone, and the count is the one copied from the
    // table's record.
    if (mask & VM_PROP_VM_DISK_LIST) {
        Append(vm.vecDisks, found->vecDisks);
        vm.nAttachedVolumeCount = static_cast<int32_t>(vm.vecDisks.size());
    }
    return true;
}

bool ScriptedQueries::GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region) {
    return Answer("GetVMInfoList", {N(mask), region}) && Append(list, vms);
}

// The lookup uses only the host id; the host name is just logged. A host without an entry adds no
// VMs and still succeeds.
bool ScriptedQueries::GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string& hostId,
                                           const std::string& hostName, UINT64 mask, const std::string& region) {
    if (!Answer("GetVMInfoListForHost", {hostId, hostName, N(mask), region})) return false;
    if (const auto* found = Find(vmsForHost, hostId)) Append(list, *found);
    return true;
}

bool ScriptedQueries::GetInstanceConfigJson(const std::string& instance, std::string& json) {
    if (!Answer("GetInstanceConfigJson", {instance})) return false;
    if (const auto* found = Find(instanceConfigFor, instance)) json = *found;
    return true;
}

// Templates are VM records in a table of their own. Both masks are logged separately, so a test
// can tell which of the two a caller set.
bool ScriptedQueries::GetTemplateInfoList(std::vector<SVMInfoLib>& list, const std::string& compartment, UINT64 mask,
                                          UINT64 mask2, const std::string& region) {
    return Answer("GetTemplateInfoList", {compartment, N(mask), N(mask2), region}) && Append(list, templates);
}

// Here the name really filters, by exact comparison, and all templates with that name are
// appended.
bool ScriptedQueries::GetTemplateInfoListFilterByName(std::vector<SVMInfoLib>& list, const std::string& name,
                                                      const std::string& compartment, UINT64 mask, UINT64 mask2,
                                                      const std::string& region) {
    if (!Answer("GetTemplateInfoListFilterByName", {name, compartment, N(mask), N(mask2), region})) return false;
    for (const SVMInfoLib& t : templates)
        if (t.strName == name) list.push_back(t);
    return true;
}

// The blank name switches off the name pass of ById, so only the id can match, and a blank id
// finds nothing.
bool ScriptedQueries::GetTemplateInfo(const std::string& id, SVMInfoLib& record, const std::string& region) {
    if (!Answer("GetTemplateInfo", {id, region})) return false;
    if (const SVMInfoLib* found = ById(templates, std::string(), id)) record = *found;
    return true;
}

bool ScriptedQueries::GetStorageAttachmentForDisk(const std::string& volume, SStorageAttachmentInfoLib& a,
                                                  const std::string& region) {
    if (!Answer("GetStorageAttachmentForDisk", {volume, region})) return false;
    if (const auto* found = Find(attachmentForDisk, volume)) a = *found;
    return true;
}

bool ScriptedQueries::GetStorageAttachmentForDiskAndInstance(const std::string& volume, const std::string& instance,
                                                             SStorageAttachmentInfoLib& a, bool& notAttached,
                                                             const std::string& region) {
    // A scripted failure leaves before notAttached is written, so the caller's flag keeps its old
    // value. That tells a failed query from a missing attachment, although both return false.
    if (!Answer("GetStorageAttachmentForDiskAndInstance", {volume, instance, region})) return false;
    // The table is keyed by both ids joined with a bar: volume "vol1" on instance "vm1" is found
    // under "vol1|vm1".
    const auto* found = Find(attachmentForDiskAndInstance, volume + "|" + instance);
    // As the OCI query: no attachment answers false with the flag set.
    notAttached = found == nullptr;
    if (found == nullptr) return false;
    a = *found;
    return true;
}

bool ScriptedQueries::GetContainerInfo(const std::string& name, const std::string& id, SContainerInfoLib& container,
                                       UINT64 mask, const std::string& region) {
    if (!Answer("GetContainerInfo", {name, id, N(mask), region})) return false;
    if (const SContainerInfoLib* found = ById(containers, name, id)) container = *found;
    return true;
}

bool ScriptedQueries::GetContainerInfoList(std::vector<SContainerInfoLib>& list, const std::string& parent, UINT64 mask,
                                           const std::string& region) {
    return Answer("GetContainerInfoList", {parent, N(mask), region}) && Append(list, containers);
}

bool ScriptedQueries::GetSnapshotInfoForSnapshotName(const std::string& snapshot, SSnapshotInfoLib& info) {
    if (!Answer("GetSnapshotInfoForSnapshotName", {snapshot})) return false;
    if (const auto* found = Find(snapshots, snapshot)) info = *found;
    return true;
}

bool ScriptedQueries::GetKeyPairList(std::vector<SKeyPairInfoLib>& list) {
    return Answer("GetKeyPairList", {}) && Append(list, keyPairs);
}

// The loop does not stop at a match, so of two key pairs with the same name the later one is
// returned.
bool ScriptedQueries::GetKeyInfoForKeyName(const std::string& name, SKeyPairInfoLib& key) {
    if (!Answer("GetKeyInfoForKeyName", {name})) return false;
    for (const SKeyPairInfoLib& k : keyPairs)
        if (k.strName == name) key = k;
    return true;
}

bool ScriptedQueries::GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list) {
    return Answer("GetSecurityGroupList", {}) && Append(list, securityGroups);
}

bool ScriptedQueries::GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                                           const std::string& region) {
    return Answer("GetInstanceShapeList", {compartment, region}) && Append(list, shapes);
}

// Answers from the same table as GetInstanceShapeList. The image and availability domain do not
// narrow the list; a test sees them only in the log.
bool ScriptedQueries::GetInstanceShapeListForImage(std::vector<SInstanceShapeInfoLib>& list,
                                                   const std::string& compartment, const std::string& image,
                                                   const std::string& availabilityDomain, const std::string& region) {
    return Answer("GetInstanceShapeListForImage", {compartment, image, availabilityDomain, region}) &&
           Append(list, shapes);
}

bool ScriptedQueries::GetNetworkList(std::vector<SNetworkInfoLib>& list, const std::string& compartment,
                                     const std::string& availabilityDomain, const std::string& region) {
    return Answer("GetNetworkList", {compartment, availabilityDomain, region}) && Append(list, networks);
}

// Neither the vcable nor the association list is written; the vcable is only read for the log.
bool ScriptedQueries::GetIPAssocation(std::string& vcable, std::vector<SIPAssociationLib>&, UINT64 mask) {
    return Answer("GetIPAssocation", {vcable, N(mask)});
}

// Attachments are grouped by instance alone, so the same instance gives the same list in any
// compartment or region.
bool ScriptedQueries::GetStorageAttachmentInfo(const std::string& compartment, const std::string& instance,
                                               std::vector<SStorageAttachmentInfoLib>& list, UINT64 mask,
                                               const std::string& region) {
    if (!Answer("GetStorageAttachmentInfo", {compartment, instance, N(mask), region})) return false;
    if (const auto* found = Find(attachmentsFor, instance)) Append(list, *found);
    return true;
}

// The disk is both request and result, so it is logged before it is overwritten. It is logged by
// id or name but looked up by id only: a disk that has just a name is logged under it and finds no
// table entry.
bool ScriptedQueries::GetVolumeInfo(SDiskInfoLib& disk, UINT64 mask) {
    if (!Answer("GetVolumeInfo", {R(disk), N(mask)})) return false;
    if (const auto* found = Find(volumes, disk.strId)) disk = *found;
    // Runs after the table copy and also when no entry was found, so the hook has the last word on
    // the record. A test can use it to change the state from one poll to the next.
    if (onVolume) onVolume(disk);
    return true;
}

// Only the number of disks is logged, and the disks themselves are left alone.
bool ScriptedQueries::GetSnapshotInfo(std::vector<SDiskInfoLib>& disks) {
    return Answer("GetSnapshotInfo", {N(disks.size())});
}

// The users become the logged arguments directly, one argument per user, so an empty user list
// looks like a call without arguments.
bool ScriptedQueries::GetAllSnapshotsInfoForUsers(std::vector<SSnapshotInfoLib>&, std::vector<std::string> users) {
    return Answer("GetAllSnapshotsInfoForUsers", users);
}

// Keyed by path and kind joined with a bar, so one instance can have a different orchestration for
// each kind.
bool ScriptedQueries::GetOrchestrationForVM(const std::string& instancePath, const std::string& kind,
                                            std::string& orchestration) {
    if (!Answer("GetOrchestrationForVM", {instancePath, kind})) return false;
    if (const auto* found = Find(orchestrationFor, instancePath + "|" + kind)) orchestration = *found;
    return true;
}

// The result of Answer is dropped because this method returns an index. A scripted failure
// therefore only sets the last error; to return a failing index as well, the test has to set
// availableDiskIndex.
int ScriptedQueries::GetAvailableDiskIndexForVM(const std::string& instance) {
    script.Answer(*this, "GetAvailableDiskIndexForVM", {instance});
    return availableDiskIndex;
}

// Merges as GetVMInfo does, for the four lists of the embedded instance: the caller's entries are
// kept in front and the table's are added behind. An unknown name succeeds and changes nothing.
bool ScriptedQueries::GetOrchestrationInfo(const std::string& name, SOrchestrationInfoLib& o) {
    if (!Answer("GetOrchestrationInfo", {name})) return false;
    const auto* found = Find(orchestrations, name);
    if (found == nullptr) return true;
    // A reference into o, which stays valid across the assignment of o below and then shows the
    // copied instance. The lists must be moved out before that assignment and put back after it.
    SVMInfoLib& instance = o.oInstance;
    std::vector<SDiskInfoLib> disks = std::move(instance.vecDisks);
    std::vector<SKeyPairInfoLib> keys = std::move(instance.vecKeyPairs);
    std::vector<SSecurityGroupInfoLib> groups = std::move(instance.vecSecurityGroups);
    std::vector<SVNicInfoLib> vnics = std::move(instance.vecVnics);
    o = *found;
    instance.vecDisks = std::move(disks);
    instance.vecKeyPairs = std::move(keys);
    instance.vecSecurityGroups = std::move(groups);
    instance.vecVnics = std::move(vnics);
    Append(instance.vecDisks, found->oInstance.vecDisks);
    Append(instance.vecKeyPairs, found->oInstance.vecKeyPairs);
    Append(instance.vecSecurityGroups, found->oInstance.vecSecurityGroups);
    Append(instance.vecVnics, found->oInstance.vecVnics);
    return true;
}

// As with GetAvailableDiskIndexForVM, a scripted failure sets the last error but does not change
// the returned number.
int ScriptedQueries::GetAvailableIndexPos(const SVMInfoLib& vm) {
    script.Answer(*this, "GetAvailableIndexPos", {R(vm)});
    return availableIndexPos;
}

// Databases are matched by service name, and a later duplicate replaces an earlier one.
bool ScriptedQueries::GetDBInstanceInfo(const std::string& name, SOracleDBInstanceInfoLib& db) {
    if (!Answer("GetDBInstanceInfo", {name})) return false;
    for (const SOracleDBInstanceInfoLib& d : dbInstances)
        if (d.strServiceName == name) db = d;
    return true;
}

bool ScriptedQueries::GetDBInstanceList(std::vector<SOracleDBInstanceInfoLib>& list) {
    return Answer("GetDBInstanceList", {}) && Append(list, dbInstances);
}

bool ScriptedQueries::GetComputeNodeList(const std::string& name, std::vector<SOracleDBComputeNodeLib>& list) {
    if (!Answer("GetComputeNodeList", {name})) return false;
    if (const auto* found = Find(computeNodesFor, name)) Append(list, *found);
    return true;
}

bool ScriptedQueries::GetSSHKeysList(std::vector<SOracleSSHKeyLib>& list) {
    return Answer("GetSSHKeysList", {}) && Append(list, sshKeys);
}

// Matches on strComputeKeyName, not on a general name or id; a key without a match is left as
// passed.
bool ScriptedQueries::GetSSHKeyByName(const std::string& name, SOracleSSHKeyLib& key) {
    if (!Answer("GetSSHKeyByName", {name})) return false;
    for (const SOracleSSHKeyLib& k : sshKeys)
        if (k.strComputeKeyName == name) key = k;
    return true;
}

// The suffix in the logged name keeps this overload apart from the one that fills a job record, so
// each can be failed and counted alone. The three text outputs are not written.
bool ScriptedQueries::QueryBackupRestoreJobStatus(std::string url, std::string&, std::string&, std::string&) {
    return Answer("QueryBackupRestoreJobStatus(text)", {url});
}

// Does not wait: it answers at once, and the timeout is only logged. The VM's state changes only
// if the test gave a bootState, so by default the caller's state survives the call.
bool ScriptedQueries::WaitForBoot(SVMInfoLib& vm, int timeoutSeconds, bool waitForIP, const std::string& region) {
    if (!Answer("WaitForBoot", {R(vm), std::to_string(timeoutSeconds), B(waitForIP), region})) return false;
    if (!bootState.empty()) vm.strState = bootState;
    return true;
}

// The record is replaced whole with the one scripted job, whatever the url.
bool ScriptedQueries::QueryBackupRestoreJobStatus(const std::string& url, SOracleJobInfoLib& out) {
    if (!Answer("QueryBackupRestoreJobStatus", {url})) return false;
    out = job;
    return true;
}

bool ScriptedQueries::GetJavaInstanceList(std::vector<SJavaInstanceInfoLib>& list) {
    return Answer("GetJavaInstanceList", {}) && Append(list, javaInstances);
}

bool ScriptedQueries::GetMySQLInstanceList(std::vector<SMySQLInstanceInfoLib>& list) {
    return Answer("GetMySQLInstanceList", {}) && Append(list, mySQLInstances);
}

bool ScriptedQueries::QueryJavaMySQLBackupRestoreJobStatus(const std::string& url, SJavaMySQLJobInfoLib& out) {
    if (!Answer("QueryJavaMySQLBackupRestoreJobStatus", {url})) return false;
    out = javaMySQLJob;
    return true;
}

bool ScriptedQueries::GetRegionInfoList(std::vector<SRegionInfoLib>& list, UINT64 mask) {
    return Answer("GetRegionInfoList", {N(mask)}) && Append(list, regions);
}

bool ScriptedQueries::GetSubscribedRegionInfoList(std::vector<SRegionInfoLib>& list, UINT64 mask) {
    return Answer("GetSubscribedRegionInfoList", {N(mask)}) && Append(list, subscribedRegions);
}

// Domains depend on the compartment only. A compartment without an entry gives no domains and no
// error.
bool ScriptedQueries::GetAvailabilityDomainList(std::vector<SAvailabilityDomainInfoLib>& list, UINT64 mask,
                                                const std::string& compartment, const std::string& region) {
    if (!Answer("GetAvailabilityDomainList", {N(mask), compartment, region})) return false;
    if (const auto* found = Find(domainsFor, compartment)) Append(list, *found);
    return true;
}

bool ScriptedQueries::GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                                    const std::string& region) {
    return Answer("GetDCInfoList", {N(mask), N(mask2), region}) && Append(list, dataCenters);
}

// Found by instance alone; the availability domain, compartment and region are logged so that a
// test can check what was passed.
bool ScriptedQueries::GetBootVolumeAttachmentForInstance(const std::string& instance,
                                                         const std::string& availabilityDomain,
                                                         const std::string& compartment,
                                                         SStorageAttachmentInfoLib& attachment,
                                                         const std::string& region) {
    if (!Answer("GetBootVolumeAttachmentForInstance", {instance, availabilityDomain, compartment, region}))
        return false;
    if (const auto* found = Find(bootAttachmentFor, instance)) attachment = *found;
    return true;
}

// An unlisted volume is a successful answer with exists false. When the query itself fails, exists
// is not written, so callers must check the return value first.
bool ScriptedQueries::CheckIfDiskExists(const std::string& volume, bool& exists, const std::string& region) {
    if (!Answer("CheckIfDiskExists", {volume, region})) return false;
    exists = existingDisks.count(volume) != 0;
    return true;
}

bool ScriptedQueries::GetBucketListForCompartment(std::vector<SStorageBucketInfoLib>& list,
                                                  const std::string& compartment, UINT64 mask,
                                                  const std::string& region) {
    return Answer("GetBucketListForCompartment", {compartment, N(mask), region}) && Append(list, buckets);
}

bool ScriptedQueries::GetNamespaceForTenant(std::string& ns) {
    if (!Answer("GetNamespaceForTenant", {})) return false;
    ns = storageNamespace;
    return true;
}

bool ScriptedQueries::GetDbSystemList(std::vector<SOCIDbSystemInfoLib>& list, const std::string& compartment) {
    return Answer("GetDbSystemList", {compartment}) && Append(list, dbSystems);
}

// The database home is logged but does not filter, so any home lists all scripted databases.
bool ScriptedQueries::GetDatabaseList(std::vector<SOCIDatabaseInfoLib>& list, const std::string& compartment,
                                      const std::string& dbHome) {
    return Answer("GetDatabaseList", {compartment, dbHome}) && Append(list, databases);
}

bool ScriptedQueries::GetDbBackupList(std::vector<SOCIDbBackupInfoLib>& list, const std::string& compartment,
                                      const std::string& database) {
    return Answer("GetDbBackupList", {compartment, database}) && Append(list, dbBackups);
}

bool ScriptedQueries::GetDbHomeList(std::vector<SOCIDbHomeInfoLib>& list, const std::string& compartment,
                                    const std::string& dbSystem) {
    return Answer("GetDbHomeList", {compartment, dbSystem}) && Append(list, dbHomes);
}

bool ScriptedQueries::GetDbNodeList(std::vector<SOCIDbNodeInfoLib>& list, const std::string& compartment,
                                    const std::string& dbSystem) {
    return Answer("GetDbNodeList", {compartment, dbSystem}) && Append(list, dbNodes);
}

// Matched by id only. If no database has the id, the call succeeds and the record stays as it was.
bool ScriptedQueries::GetDatabaseInfo(SOCIDatabaseInfoLib& database, const std::string& id) {
    if (!Answer("GetDatabaseInfo", {id})) return false;
    for (const SOCIDatabaseInfoLib& d : databases)
        if (d.strId == id) database = d;
    return true;
}

bool ScriptedQueries::GetDbBackupInfo(SOCIDbBackupInfoLib& backup, const std::string& id) {
    if (!Answer("GetDbBackupInfo", {id})) return false;
    for (const SOCIDbBackupInfoLib& b : dbBackups)
        if (b.strId == id) backup = b;
    return true;
}

bool ScriptedQueries::GetListFromLink(const std::string& link, std::vector<std::string>& names) {
    return Answer("GetListFromLink", {link}) && Append(names, listFromLink);
}

// Logged under its own name so that it is not mixed up with the overload for names. It answers
// from sshKeys, the same table as GetSSHKeysList.
bool ScriptedQueries::GetListFromLink(const std::string& link, std::vector<SOracleSSHKeyLib>& keys) {
    return Answer("GetListFromLink(keys)", {link}) && Append(keys, sshKeys);
}

bool ScriptedQueries::GetResourceNamesFromURITraversal(const std::string& root, int levels,
                                                       std::vector<std::string>& names) {
    return Answer("GetResourceNamesFromURITraversal", {root, std::to_string(levels)}) && Append(names, traversalNames);
}

// ---- ScriptedOperations ----

ScriptedOperations::ScriptedOperations(ComponentScript& s, COracleCloudBaseConnection* connection,
                                       COracleCloudParser* parser)
    : COracleCloudBaseOperations(connection, parser), script(s) {
    // The Classic defaults, so that waits over these operations end.
    nOperationTimeout = 900;
    nOperationWaitTime = 5;
}

ScriptedOperations::~ScriptedOperations() { script.destroyed.push_back("operations"); }

// The record is logged before the hook can change it, and the hook runs even when the call is
// scripted to fail. A test can thus model a deployment that filled in an id and then failed, to
// check how the caller cleans up.
bool ScriptedOperations::DeployVM(SVMInfoLib& vm, const std::string& image) {
    const bool ok = Answer("DeployVM", {R(vm), image});
    if (onVM) onVM(vm);
    return ok;
}

bool ScriptedOperations::DeleteVM(const std::string& name, const std::string& id, bool wait, bool preserveBootVolume) {
    return Answer("DeleteVM", {name, id, B(wait), B(preserveBootVolume)});
}

bool ScriptedOperations::PowerOffInstance(const std::string& instance) {
    return Answer("PowerOffInstance", {instance});
}

bool ScriptedOperations::PowerOnInstance(const std::string& instance) { return Answer("PowerOnInstance", {instance}); }

// The limit flag is written on failure too, so that a failed attach can report the limit as its
// cause; the attachment is filled only on success. The disk's index is logged as well, which shows
// the position the caller chose.
bool ScriptedOperations::CreateVolumeAttachmentToInstance(const SDiskInfoLib& disk, const SVMInfoLib& vm, bool& limit,
                                                          SStorageAttachmentInfoLib& attachment) {
    const bool ok = Answer("CreateVolumeAttachmentToInstance", {R(disk), R(vm), std::to_string(disk.nIndex)});
    limit = limitExceeded;
    if (ok) attachment = createdAttachment;
    return ok;
}

bool ScriptedOperations::CreateVolume(SDiskInfoLib& disk, const std::string& owner) {
    const bool ok = Answer("CreateVolume", {R(disk), owner});
    if (onDisk) onDisk(disk);
    return ok;
}

// The snapshot carries an input flag, which is saved before the record may be replaced below.
// Failed calls add an entry too, so the entries line up with the logged calls.
bool ScriptedOperations::CreateSnapshotForVolume(const std::string& volume, const std::string& description,
                                                 const std::string& name, SSnapshotInfoLib& snapshot) {
    snapshotCollocated.push_back(snapshot.bCollocated);
    const bool ok = Answer("CreateSnapshotForVolume", {volume, description, name});
    // With createdDespiteFailure set, the caller gets false together with a filled record, as if
    // the snapshot had been made before something went wrong.
    if (ok || createdDespiteFailure) snapshot = createdSnapshot;
    return ok;
}

bool ScriptedOperations::CreateVolumeFromSnapshot(const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk) {
    // Logs the name of the new disk, not R(disk), so a test sees the requested name even if the
    // record already carries an id.
    const bool ok = Answer("CreateVolumeFromSnapshot", {R(snapshot), disk.strName});
    if (ok || createdDespiteFailure) disk = createdDisk;
    return ok;
}

bool ScriptedOperations::DeleteVolumeSnapshot(const std::string& snapshot) {
    return Answer("DeleteVolumeSnapshot", {snapshot});
}

bool ScriptedOperations::DeleteVolume(const std::string& volume) { return Answer("DeleteVolume", {volume}); }

bool ScriptedOperations::DeleteStorageAttachment(const SStorageAttachmentInfoLib& attachment, bool wait) {
    return Answer("DeleteStorageAttachment", {R(attachment), B(wait)});
}

// Gives false for two reasons: a scripted failure, which sets the last error, or an attachment
// still listed in remainingAttachments, which sets none. The set is not reduced here, so a caller
// that polls sees the same answer until the test changes it. An empty list counts as all deleted.
bool ScriptedOperations::AreAllAttachmentsDeleted(const std::vector<std::string>& attachments) {
    if (!Answer("AreAllAttachmentsDeleted", attachments)) return false;
    for (const std::string& a : attachments)
        if (remainingAttachments.count(a) != 0) return false;
    return true;
}

bool ScriptedOperations::MakeVolumeBootable(const SDiskInfoLib& disk) {
    return Answer("MakeVolumeBootable", {R(disk)});
}

bool ScriptedOperations::ClearDescriptionForVolume(const SDiskInfoLib& disk) {
    return Answer("ClearDescriptionForVolume", {R(disk)});
}

// Existence is the plain result of Answer: a volume exists unless the test scripts a failure, and
// that also sets a last error.
bool ScriptedOperations::DoesVolumeExist(const std::string& name, const std::string& owner) {
    return Answer("DoesVolumeExist", {name, owner});
}

// Both hooks run whatever the outcome, the VM's first, so the orchestration hook can rely on what
// the VM hook did.
bool ScriptedOperations::DeployVMFromOrchestration(SVMInfoLib& vm, SOrchestrationInfoLib& orchestration) {
    const bool ok = Answer("DeployVMFromOrchestration", {R(vm), orchestration.strName});
    if (onVM) onVM(vm);
    if (onOrchestration) onOrchestration(orchestration);
    return ok;
}

// The id is handed out only on success; after a failure the caller's string is unchanged.
bool ScriptedOperations::DeployVMFromLaunchPlan(const std::string& launchPlan, std::string& instanceId) {
    if (!Answer("DeployVMFromLaunchPlan", {launchPlan})) return false;
    instanceId = launchedInstanceId;
    return true;
}

bool ScriptedOperations::LaunchInstance(SVMInfoLib& vm) {
    const bool ok = Answer("LaunchInstance", {R(vm)});
    if (onVM) onVM(vm);
    return ok;
}

bool ScriptedOperations::RebootInstance(const std::string& instance) { return Answer("RebootInstance", {instance}); }

bool ScriptedOperations::CreateDBInstance(SOracleDBInstanceInfoLib& db) {
    const bool ok = Answer("CreateDBInstance", {db.strServiceName});
    if (onDB) onDB(db);
    return ok;
}

bool ScriptedOperations::DeleteDBInstance(const SOracleDBInstanceInfoLib& db) {
    return Answer("DeleteDBInstance", {db.strServiceName});
}

bool ScriptedOperations::ScaleDBInstance(const SOracleDBInstanceInfoLib& db) {
    return Answer("ScaleDBInstance", {db.strServiceName});
}

bool ScriptedOperations::StartDBInstance(const SOracleDBInstanceInfoLib& db) {
    return Answer("StartDBInstance", {db.strServiceName});
}

bool ScriptedOperations::StopDBInstance(const SOracleDBInstanceInfoLib& db) {
    return Answer("StopDBInstance", {db.strServiceName});
}

bool ScriptedOperations::RestartDBInstance(const SOracleDBInstanceInfoLib& db) {
    return Answer("RestartDBInstance", {db.strServiceName});
}

// Shared by the backup, restore and delete calls for databases, Java and MySQL. The op is the
// caller's log name, so each can be failed separately while all give the same scripted response
// and job location. Both outputs are left alone on failure. The options are not passed in and so
// do not appear in the log.
bool ScriptedOperations::Backup(const std::string& op, const std::string& record, std::string& responseOut,
                                std::string& jobLocationOut) {
    if (!Answer(op, {record})) return false;
    responseOut = response;
    jobLocationOut = jobLocation;
    return true;
}

bool ScriptedOperations::BackupDBInstance(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib&,
                                          std::string& r, std::string& j) {
    return Backup("BackupDBInstance", db.strServiceName, r, j);
}

bool ScriptedOperations::RestoreDBInstance(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib&,
                                           std::string& r, std::string& j) {
    return Backup("RestoreDBInstance", db.strServiceName, r, j);
}

bool ScriptedOperations::DeleteDBBackup(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib&,
                                        std::string& r, std::string& j) {
    return Backup("DeleteDBBackup", db.strServiceName, r, j);
}

bool ScriptedOperations::BackupJavaInstance(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib&,
                                            std::string& r, std::string& j) {
    return Backup("BackupJavaInstance", instance.strServiceName, r, j);
}

bool ScriptedOperations::RestoreJavaInstance(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib&,
                                             std::string& r, std::string& j) {
    return Backup("RestoreJavaInstance", instance.strServiceName, r, j);
}

bool ScriptedOperations::DeleteJavaBackup(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib&,
                                          std::string& r, std::string& j) {
    return Backup("DeleteJavaBackup", instance.strServiceName, r, j);
}

bool ScriptedOperations::BackupMySQLInstance(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib&,
                                             std::string& r, std::string& j) {
    return Backup("BackupMySQLInstance", instance.strServiceName, r, j);
}

bool ScriptedOperations::RestoreMySQLInstance(const SMySQLInstanceInfoLib& instance,
                                              const SPaaSBackupRestoreOptionsLib&, std::string& r, std::string& j) {
    return Backup("RestoreMySQLInstance", instance.strServiceName, r, j);
}

bool ScriptedOperations::DeleteMySQLBackup(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib&,
                                           std::string& r, std::string& j) {
    return Backup("DeleteMySQLBackup", instance.strServiceName, r, j);
}

bool ScriptedOperations::BackupDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib&,
                                          std::string& r) {
    // This form has no job location to return, so the one that Backup writes is dropped.
    std::string unused;
    return Backup("BackupDBInstance(oci)", database.strId, r, unused);
}

bool ScriptedOperations::RestoreDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib&,
                                           std::string& r) {
    std::string unused;
    return Backup("RestoreDBInstance(oci)", database.strId, r, unused);
}

bool ScriptedOperations::DeleteDBBackup(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib&,
                                        std::string& r) {
    std::string unused;
    return Backup("DeleteDBBackup(oci)", database.strId, r, unused);
}

// The timeout is stored even if a failure is scripted, since a void method can only report through
// the last error. One copy is kept for the test to read; nOperationTimeout is the value that the
// constructor also sets for waits.
void ScriptedOperations::SetOperationTimeout(unsigned int seconds) {
    script.Answer(*this, "SetOperationTimeout", {std::to_string(seconds)});
    operationTimeout = seconds;
    nOperationTimeout = seconds;
}

// The uploaded data is logged in full as the fourth argument, so a test can check the exact
// content.
bool ScriptedOperations::UploadToObjectStorage(const std::string& ns, const std::string& bucket,
                                               const std::string& object, const std::string& data) {
    return Answer("UploadToObjectStorage", {ns, bucket, object, data});
}

bool ScriptedOperations::CreateImage(const std::string& ns, const std::string& bucket, const std::string& object,
                                     SImageInfoLib& image) {
    if (!Answer("CreateImage", {ns, bucket, object})) return false;
    image = createdImage;
    return true;
}

bool ScriptedOperations::DeployVMFromBootDisk(SVMInfoLib& vm, const std::string& bootVolume) {
    const bool ok = Answer("DeployVMFromBootDisk", {R(vm), bootVolume});
    if (onVM) onVM(vm);
    return ok;
}

bool ScriptedOperations::DeleteStorageObject(const std::string& ns, const std::string& bucket,
                                             const std::string& object) {
    return Answer("DeleteStorageObject", {ns, bucket, object});
}

bool ScriptedOperations::DeleteImage(const std::string& image) { return Answer("DeleteImage", {image}); }

// The VM and the vNIC are each logged by id, or by name when they have no id yet.
bool ScriptedOperations::AttachVnic(const SVMInfoLib& vm, const SVNicInfoLib& vnic) {
    return Answer("AttachVnic", {R(vm), R(vnic)});
}

bool ScriptedOperations::DeleteObjectFromLink(const std::string& link) {
    return Answer("DeleteObjectFromLink", {link});
}

// ---- RecordText ----

namespace {

// Builds the text of one record by chained calls, each adding one member and returning the object
// itself. A name "a" followed by an ocpus of 2 gives {name="a";ocpus=2;}. The order of the calls
// is part of the text.
class Text {
public:
    // The value must be a std::string. A string literal would pick the bool overload, because
    // pointer to bool is a built-in conversion and wins over building a string, and the text would
    // then read true.
    Text& operator()(const char* name, const std::string& v) { return Put(name, "\"" + v + "\""); }
    Text& operator()(const char* name, bool v) { return Put(name, B(v)); }
    // Takes the numeric types and leaves the rest to the other overloads. A bool also counts as
    // arithmetic, but the non-template overload is preferred for an equal match, so flags show as
    // true or false and not as 1 or 0.
    template <class N, typename std::enable_if<std::is_arithmetic<N>::value, int>::type = 0>
    Text& operator()(const char* name, N v) {
        return Put(name, std::to_string(v));
    }
    // Strings need this overload of their own because Of has no form for them. Each item is
    // followed by a comma, the last one too: "a" and "b" give ["a","b",], and an empty list gives
    // [].
    Text& operator()(const char* name, const std::vector<std::string>& v) {
        std::string out = "[";
        for (const std::string& item : v) out += "\"" + item + "\",";
        return Put(name, out + "]");
    }
    // Nested records are written by the matching Of overload, so a list of a new record type needs
    // an Of for it before this compiles.
    template <class T>
    Text& operator()(const char* name, const std::vector<T>& v) {
        std::string out = "[";
        for (const T& item : v) out += Of(item) + ",";
        return Put(name, out + "]");
    }
    std::string str() const { return "{" + m_out + "}"; }

private:
    // The single place where the layout of an entry is set. The quotes are added by the string
    // overload, so an empty string shows as name=""; and an empty list as name=[];.
    Text& Put(const char* name, const std::string& v) {
        m_out += std::string(name) + "=" + v + ";";
        return *this;
    }
    // These overloads list the members by hand. A member that is added to a record but not here
    // makes no difference to the text, so a comparison would not notice it.
    static std::string Of(const SSnapshotInfoLib& r) {
        return Text()("name", r.strName)("id", r.strId)("fullName", r.strFullName)("reserved", r.strReserved)(
                   "created", static_cast<long long>(r.tTimeCreated))("bReserved", r.bReserved)("status", r.strStatus)(
                   "size", r.ullSize)("volume", r.strVolume)("description", r.strDescription)("collocated",
                                                                                              r.bCollocated)
            .str();
    }
    // The snapshots are written in full inside the disk, so a change in one of them also changes
    // the text of the disk and of the VM that holds it.
    static std::string Of(const SDiskInfoLib& r) {
        return Text()("name", r.strName)("id", r.strId)("fullName", r.strFullName)("account", r.strUserAccount)(
                   "reserved1", r.strReserved1)("reserved2", r.strReserved2)("compartment", r.strCompartmentId)(
                   "description", r.strDescription)("property", r.strStorageProperty)("ad", r.strAvailabilityDomain)(
                   "iscsiPort", r.strIscsiIpPort)("iqn", r.strIscsiIqn)("index", r.nIndex)("size", r.ullSizeInBytes)(
                   "bReserved", r.bReserved)("bootable", r.bBootable)("status", r.strStatus)("snapshots",
                                                                                             r.vecSnapshots)
            .str();
    }
    static std::string Of(const SSecurityGroupInfoLib& r) {
        return Text()("fullName", r.strFullName)("name", r.strName).str();
    }
    static std::string Of(const SKeyPairInfoLib& r) {
        return Text()("name", r.strName)("fullName", r.strFullName)("key", r.strKey).str();
    }
    static std::string Of(const SVNicInfoLib& r) {
        return Text()("name", r.strName)("id", r.strId)("privateIp", r.strPrivateIp)("subnet", r.strSubnetId)(
                   "publicIp", r.strPublicIp)("mac", r.strMacAddress)("assignPublicIp", r.bAssignPublicIp)
            .str();
    }
    static std::string Of(const SSubnetInfoLib& r) {
        return Text()("ad", r.strAvailabilityDomain)("cidr", r.strCidrBlock)("compartment", r.strCompartmentId)(
                   "dhcp", r.strDhcpOptionsId)("displayName", r.strDisplayName)("dns", r.strDnsLabel)("id", r.strId)(
                   "state", r.strLifecycleState)("noPublicIp", r.bProhibitPublicIpOnVnic)("routes", r.strRouteTableId)(
                   "securityLists", r.vecSecurityListIds)("domain", r.strSubnetDomainName)("vcn", r.strVcnId)(
                   "routerIp", r.strVirtualRouterIp)("routerMac", r.strVirtualRouterMac)("created", r.strTimeCreated)
            .str();
    }
    static std::string Of(const SNetworkInfoLib& r) {
        return Text()("name", r.strName)("id", r.strId)("napt", r.bPublicNaptEnabled)("prefix", r.strIpAddressPrefix)(
                   "subnets", r.vecSubnets)
            .str();
    }
    static std::string Of(const SContainerInfoLib& r) {
        return Text()("name", r.strName)("id", r.strId)("cluster", r.strClusterUuid)("capacity", r.ullMaxCapacity)(
                   "description", r.strDescription)("state", r.strLifecycleState)("compartment", r.strCompartmentId)
            .str();
    }
    // Lets a host list its VMs in the same form as a VM on its own. The nesting ends there, since
    // the text of a VM includes no further VMs.
    static std::string Of(const SVMInfoLib& r) { return RecordText(r); }

    std::string m_out;
};

}  // namespace

// Gives one string for the whole VM, lists included, so that two records can be compared with a
// single check and a mismatch shows the member by its name.
std::string RecordText(const SVMInfoLib& r) {
    return Text()("name", r.strName)("id", r.strId)("reserved1", r.strReserved1)("account", r.strUserAccount)(
               "reserved2", r.strReserved2)("ad", r.strAvailabilityDomain)("image", r.strImageId)(
               "os", r.strOperatingSystem)("ip", r.strIpAddress)("launchMode", r.strLaunchMode)("region", r.strRegion)(
               "ocpus", r.nOcpus)("memory", r.ullMemoryInMB)("ullReserved", r.ullReserved)(
               "volumes", r.nAttachedVolumeCount)("vnicCount", r.nVnicAttachmentCount)("state", r.strState)(
               "bReserved", r.bReserved)("fullName", r.strFullName)("template", r.bIsTemplate)("shape", r.strShape)(
               "lifecycle", r.strLifecycleState)("password", r.strAdministratorPassword)("rdp", r.bEnableRdp)(
               "bootGBs", r.nBootVolumeSizeInGBs)("disks", r.vecDisks)("groups", r.vecSecurityGroups)(
               "keys", r.vecKeyPairs)("vnics", r.vecVnics)("vcable", r.strVcableId)
        .str();
}

// Writes the nested VMs, containers and networks in full, and list order counts: the same VMs in
// another order give another text.
std::string RecordText(const SHostInfoLib& r) {
    return Text()("name", r.strName)("id", r.strId)("reserved1", r.strReserved1)("reserved2", r.strReserved2)(
               "n1", r.nReserved1)("n2", r.nReserved2)("n3", r.nReserved3)("n4", r.nReserved4)("ull1", r.ullReserved1)(
               "ull2", r.ullReserved2)("n5", r.nReserved5)("reserved3", r.strReserved3)("reserved4", r.strReserved4)(
               "vms", r.vecVMs)("containers", r.vecContainers)("groups", r.vecSecurityGroups)("keys", r.vecKeyPairs)(
               "networks", r.vecNetworks)
        .str();
}

std::string RecordText(const SDataCenterInfoLib& r) {
    return Text()("name", r.strName)("id", r.strId)("keys", r.vecKeyPairs)("groups", r.vecSecurityGroups).str();
}

// ---- ScriptedFacadeConnection ----

ScriptedFacadeConnection::ScriptedFacadeConnection(ComponentScript& s, COracleCloudParser* parser)
    : ScriptedConnection(parser), script(s) {}

ScriptedFacadeConnection::~ScriptedFacadeConnection() { script.destroyed.push_back("connection"); }

// Only logs and answers; the connect of the base is not called. The password is reduced to "<set>"
// or an empty string, which shows whether one was passed without putting it in the log. The
// service type is logged as the number of its enumerator.
bool ScriptedFacadeConnection::connect(const std::string& server, const std::string& user, const std::string& password,
                                       EOracleServiceType serviceType) {
    return script.Answer(*this, "connect",
                         {server, user, password.empty() ? "" : "<set>", std::to_string(serviceType)});
}

bool ScriptedFacadeConnection::SetWebProxy(const std::string& host, const std::string& user,
                                           const std::string& password) {
    // The result is ignored on purpose of the flow: the proxy is passed to the base in any case,
    // and the base decides what is returned. A scripted failure thus cannot make this method
    // return false by itself.
    script.Answer(*this, "SetWebProxy", {host, user, password.empty() ? "" : "<set>"});
    return COracleCloudBaseConnection::SetWebProxy(host, user, password);
}

// ---- ScriptedFacade ----

namespace {

// Adds only a record of its destruction; parsing stays that of the real Base, so the other parts
// work with a real parser. Base must have a default constructor and a virtual destructor.
template <class Base>
class RecordingParser : public Base {
public:
    explicit RecordingParser(ComponentScript& script) : m_script(script) {}
    ~RecordingParser() override { m_script.destroyed.push_back("parser"); }

private:
    ComponentScript& m_script;
};

}  // namespace

// Builds the parts in the order they depend on each other: the connection needs the parser, and
// the queries and operations need both. All of them get the same script, so calls to different
// parts end up in one log in the order they were made.
ScriptedFacade::ScriptedFacade(EOracleCloudType type) {
    // The two branches create unrelated pointer types, so one must be cast to the common base for
    // the conditional expression to compile; the other then converts by itself.
    COracleCloudParser* parser =
        type == ORACLE_CLOUD_TYPE_INFRASTRUCTURE
            ? static_cast<COracleCloudParser*>(new RecordingParser<COracleCloudInfrastructureParser>(script))
            : new RecordingParser<COracleCloudParser>(script);
    connection = new ScriptedFacadeConnection(script, parser);
    queries = new ScriptedQueries(script, connection, parser);
    operations = new ScriptedOperations(script, connection, parser);
    // The facade gets the same objects that this class keeps pointers to, so a test can change
    // tables and hooks through queries and operations after the facade has been made.
    facade = internal::WrapperParts::Make(type, parser, connection, queries, operations);
}

// Deletes none of the raw part pointers, which were handed to Make together with the facade. They
// must not be used once the parts are gone.
ScriptedFacade::~ScriptedFacade() = default;

}  // namespace ocsdk_test
