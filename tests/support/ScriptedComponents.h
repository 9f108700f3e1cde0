#pragma once

// Scripted queries, operations and connection for logic tests of the facade:
// every call is recorded with its arguments in one log shared by the three,
// answered true unless a failure is scripted for it, and output records come
// from plain tables that the test fills.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "facade/OracleCloudWrapper.h"
#include "interfaces/OracleCloudBaseOperations.h"
#include "interfaces/OracleCloudBaseQueries.h"
#include "support/ScriptedConnection.h"

namespace ocsdk_test {

// One log entry. Because a record is reduced to a single string, the log tells which record was
// passed but not what its other fields held: a record with strId "i-1" and strName "web" is logged
// as "i-1", and as "web" when strId is empty. A test that needs another field has to capture it
// through a hook or a member such as snapshotCollocated.
struct ComponentCall {
    std::string op;
    std::vector<std::string> args;  // strings as given, numbers in decimal, records by strId (else strName)
};

// The calls of the components that share it, in order, and the failures to
// answer with.
class ComponentScript {
public:
    // The op fails on its nth call (1-based; 0: on every call) and sets
    // lastError as the component's last error.
    void Fail(const std::string& op, const std::string& lastError = std::string(), int call = 0);
    // Records the call; false when a failure is scripted for it (the
    // component's last error is then set from the script).
    bool Answer(OracleCloudSDKWrapper::COracleCloudErrorHandler& component, const std::string& op,
                std::vector<std::string> args);

    // Returns the live log, not a copy. A later recorded call may move the vector's storage and
    // Clear empties it, so references to single entries must not be held across further facade
    // calls; copy the vector to compare the state before and after a step.
    const std::vector<ComponentCall>& Calls() const { return m_calls; }
    // Op names in call order.
    std::vector<std::string> Ops() const;
    // The argument lists of one op, in call order.
    std::vector<std::vector<std::string>> ArgsOf(const std::string& op) const;
    // Counts since the last Clear. It serves to check that an operation was not repeated, or was
    // not called at all (0), where neither its arguments nor its position among other calls
    // matter.
    size_t Count(const std::string& op) const;
    // Forgets the calls so far; call numbers of Fail count from here on.
    void Clear() {
        // The log and the counters are emptied together, so that call numbers keep matching what
        // Calls shows. m_failures and destroyed are left alone: a failure scripted during set-up
        // stays in force after Clear, and a component destroyed earlier is still listed.
        m_calls.clear();
        // Restarting the counters shifts pending failures. With Fail("CreateVolume", "quota", 2),
        // one call followed by Clear leaves the count at 0, so the failure then falls on the
        // second call after Clear, not on the next one.
        m_counts.clear();
    }

    // Names of the scripted components as they are destroyed.
    std::vector<std::string> destroyed;

private:
    // One scripted failure for an op; the op name itself is the key in m_failures. It holds no
    // mark of having been used, so whether it applies is decided by comparing the call number with
    // the op's current count.
    struct Failure {
        // 1-based, with 0 standing for all calls of the op. With 2, the first call is answered
        // true, the second false and the third true again.
        int call;
        // The text that the failing component reports as its last error. It is set on the
        // component that made the call, which is why Answer takes the error handler as a
        // parameter: the script itself serves several components.
        std::string lastError;
    };
    std::vector<ComponentCall> m_calls;
    // A multimap, so one op can have several failures at once: Fail(op, "a", 1) and Fail(op, "b",
    // 3) keep both entries and make the first and third calls fail with different errors. A plain
    // map would hold one entry per op.
    std::multimap<std::string, Failure> m_failures;
    // Calls per op since the last Clear, compared with Failure::call. The key is the op string
    // alone, so calls recorded under the same string share a counter, whichever component or
    // overload makes them.
    std::map<std::string, int> m_counts;
};

// Answers every query from the tables below (lists are appended to, as the
// paging layer does). GetVMInfo copies the record found by id (else name)
// from vms into the caller's, keeping the caller's disks and interfaces:
// it appends the table record's interfaces, and with VM_PROP_VM_DISK_LIST
// its disks, setting the attached-volume count to the resulting number, as
// the OCI lookup does. GetOrchestrationInfo likewise appends the table
// instance's lists to the caller's, as the conversion of a reply does.
class ScriptedQueries : public OracleCloudSDKWrapper::COracleCloudBaseQueries {
public:
    // The null defaults let a test build the queries by themselves, with just a script, when no
    // facade is needed. The script is taken by non-const reference, so a temporary cannot be
    // passed; the caller keeps it alive for as long as this object.
    explicit ScriptedQueries(ComponentScript& script,
                             OracleCloudSDKWrapper::COracleCloudBaseConnection* connection = nullptr,
                             OracleCloudSDKWrapper::COracleCloudParser* parser = nullptr);
    // Runs while the script is still needed: the component's name goes into
    // ComponentScript::destroyed, so destroying the script first would leave this writing to a
    // dead object.
    ~ScriptedQueries() override;

    ComponentScript& script;

    // Tables.
    std::vector<OracleCloudSDKWrapper::SHostInfoLib> hosts;
    // GetVMInfo searches this table by id, or by name when there is no id, so records that a test
    // looks up by id need a distinct strId. The table is separate from vmsForHost: a machine that
    // should show up in both kinds of lookup has to be added to both.
    std::vector<OracleCloudSDKWrapper::SVMInfoLib> vms;
    // Keyed by the host's id, although GetVMInfoListForHost also receives the host's name. Filling
    // it under the name makes the lookup miss unless the id and the name happen to be equal.
    std::map<std::string, std::vector<OracleCloudSDKWrapper::SVMInfoLib>> vmsForHost;  // by host id
    std::vector<OracleCloudSDKWrapper::SVMInfoLib> templates;
    std::vector<OracleCloudSDKWrapper::SInstanceShapeInfoLib> shapes;
    std::vector<OracleCloudSDKWrapper::SKeyPairInfoLib> keyPairs;
    std::vector<OracleCloudSDKWrapper::SSecurityGroupInfoLib> securityGroups;
    std::vector<OracleCloudSDKWrapper::SNetworkInfoLib> networks;
    std::vector<OracleCloudSDKWrapper::SContainerInfoLib> containers;
    // Keyed, unlike the flat tables around it, so that one test can give compartments different
    // domains, for example two under "c1" and one under "c2", and check that the facade asks for
    // the right one.
    std::map<std::string, std::vector<OracleCloudSDKWrapper::SAvailabilityDomainInfoLib>> domainsFor;  // by compartment
    std::vector<OracleCloudSDKWrapper::SDataCenterInfoLib> dataCenters;
    std::vector<OracleCloudSDKWrapper::SRegionInfoLib> regions;
    std::vector<OracleCloudSDKWrapper::SRegionInfoLib> subscribedRegions;
    std::vector<OracleCloudSDKWrapper::SStorageBucketInfoLib> buckets;
    std::string storageNamespace;
    std::map<std::string, OracleCloudSDKWrapper::SStorageAttachmentInfoLib> attachmentForDisk;  // by volume
    // By volume + "|" + instance; a missing key answers false with notAttached set.
    std::map<std::string, OracleCloudSDKWrapper::SStorageAttachmentInfoLib> attachmentForDiskAndInstance;
    // Holds a list per instance, while attachmentForDisk holds one record per volume and
    // bootAttachmentFor one per instance. The tables are independent, so a volume attached in a
    // scenario must be entered in each table that the tested path reads.
    std::map<std::string, std::vector<OracleCloudSDKWrapper::SStorageAttachmentInfoLib>> attachmentsFor;  // by instance
    std::map<std::string, OracleCloudSDKWrapper::SStorageAttachmentInfoLib> bootAttachmentFor;            // by instance
    // GetVolumeInfo gets no separate id argument, so the key comes from the disk record passed in:
    // the caller must have filled its strId before the call for the table to be of use.
    std::map<std::string, OracleCloudSDKWrapper::SDiskInfoLib> volumes;                                   // by strId
    // Applied to the record after a successful GetVolumeInfo.
    std::function<void(OracleCloudSDKWrapper::SDiskInfoLib&)> onVolume;
    std::map<std::string, OracleCloudSDKWrapper::SSnapshotInfoLib> snapshots;  // by name
    // Starts empty, so a disk counts as missing until the test lists it. That is the reverse of
    // the general rule that calls succeed by default, because existence is reported through an out
    // parameter and not through the answer.
    std::set<std::string> existingDisks;
    // The two parts are joined into one key in this order: path "/a/vm1" with kind "launchplan" is
    // found under "/a/vm1|launchplan". A missing separator or swapped parts give a different key.
    std::map<std::string, std::string> orchestrationFor;  // by instance path + "|" + kind
    std::map<std::string, OracleCloudSDKWrapper::SOrchestrationInfoLib> orchestrations;  // by name
    std::map<std::string, std::string> instanceConfigFor;                                // by instance
    std::vector<std::string> listFromLink;
    std::vector<std::string> traversalNames;
    // This and availableIndexPos are handed back as plain numbers by functions that return int, so
    // they have no true or false answer of their own. A test that sets neither gets 1 from both.
    int availableDiskIndex = 1;
    int availableIndexPos = 1;
    // State that WaitForBoot writes into the record; empty writes nothing.
    std::string bootState;
    std::vector<OracleCloudSDKWrapper::SOracleDBInstanceInfoLib> dbInstances;
    std::vector<OracleCloudSDKWrapper::SOracleSSHKeyLib> sshKeys;
    std::map<std::string, std::vector<OracleCloudSDKWrapper::SOracleDBComputeNodeLib>> computeNodesFor;  // by name
    // A single record, not keyed by URL, so polling different job URLs gives the same job. To show
    // progress between polls, the test has to change this member between the calls.
    OracleCloudSDKWrapper::SOracleJobInfoLib job;
    OracleCloudSDKWrapper::SJavaMySQLJobInfoLib javaMySQLJob;
    std::vector<OracleCloudSDKWrapper::SJavaInstanceInfoLib> javaInstances;
    std::vector<OracleCloudSDKWrapper::SMySQLInstanceInfoLib> mySQLInstances;
    std::vector<OracleCloudSDKWrapper::SOCIDbSystemInfoLib> dbSystems;
    std::vector<OracleCloudSDKWrapper::SOCIDatabaseInfoLib> databases;
    std::vector<OracleCloudSDKWrapper::SOCIDbBackupInfoLib> dbBackups;
    std::vector<OracleCloudSDKWrapper::SOCIDbHomeInfoLib> dbHomes;
    std::vector<OracleCloudSDKWrapper::SOCIDbNodeInfoLib> dbNodes;

    // These overrides declare no default arguments, so a call through a ScriptedQueries pointer
    // must spell out each one, whatever the base class offers. The override keyword makes the
    // compiler reject a signature that has drifted from the base, which would otherwise leave the
    // base version in use.
    bool CheckConnection() override;
    bool GetClusterInfo(const std::string& name, const std::string& id, OracleCloudSDKWrapper::SClusterInfoLib& cluster,
                        UINT64 mask) override;
    // List queries add to what the caller passes in and do not clear it first. With two table
    // entries, two calls on the same vector leave four, so a caller that wants a fresh list must
    // empty it.
    bool GetClusterInfoList(std::vector<OracleCloudSDKWrapper::SClusterInfoLib>& list, const std::string& parent,
                            UINT64 mask) override;
    bool GetHostInfo(const std::string& name, const std::string& id, OracleCloudSDKWrapper::SHostInfoLib& host,
                     UINT64 mask, const std::string& region) override;
    bool GetHostInfoList(std::vector<OracleCloudSDKWrapper::SHostInfoLib>& list, const std::string& parent, UINT64 mask,
                         const std::string& region) override;
    // Works on the caller's record in place. If the caller's record has one disk and the table
    // record two, a call with VM_PROP_VM_DISK_LIST gives three disks and a count of 3; without
    // that flag the caller's one disk is kept. Repeating the call with the flag on the same record
    // adds the two again, which gives five.
    bool GetVMInfo(const std::string& name, const std::string& id, OracleCloudSDKWrapper::SVMInfoLib& vm, UINT64 mask,
                   const std::string& region) override;
    bool GetVMInfoList(std::vector<OracleCloudSDKWrapper::SVMInfoLib>& list, UINT64 mask,
                       const std::string& region) override;
    bool GetVMInfoListForHost(std::vector<OracleCloudSDKWrapper::SVMInfoLib>& list, const std::string& hostId,
                              const std::string& hostName, UINT64 mask, const std::string& region) override;
    bool GetInstanceConfigJson(const std::string& instance, std::string& json) override;
    bool GetTemplateInfoList(std::vector<OracleCloudSDKWrapper::SVMInfoLib>& list, const std::string& compartment,
                             UINT64 mask, UINT64 mask2, const std::string& region) override;
    bool GetTemplateInfoListFilterByName(std::vector<OracleCloudSDKWrapper::SVMInfoLib>& list, const std::string& name,
                                         const std::string& compartment, UINT64 mask, UINT64 mask2,
                                         const std::string& region) override;
    bool GetTemplateInfo(const std::string& id, OracleCloudSDKWrapper::SVMInfoLib& record,
                         const std::string& region) override;
    bool GetStorageAttachmentForDisk(const std::string& volume, OracleCloudSDKWrapper::SStorageAttachmentInfoLib& a,
                                     const std::string& region) override;
    // False has two meanings here, and notAttached tells them apart: it is set when the table has
    // no entry for the pair, whereas a scripted failure stands for a query that went wrong.
    // Callers should look at it before treating false as an error.
    bool GetStorageAttachmentForDiskAndInstance(const std::string& volume, const std::string& instance,
                                                OracleCloudSDKWrapper::SStorageAttachmentInfoLib& a, bool& notAttached,
                                                const std::string& region) override;
    bool GetContainerInfo(const std::string& name, const std::string& id,
                          OracleCloudSDKWrapper::SContainerInfoLib& container, UINT64 mask,
                          const std::string& region) override;
    bool GetContainerInfoList(std::vector<OracleCloudSDKWrapper::SContainerInfoLib>& list, const std::string& parent,
                              UINT64 mask, const std::string& region) override;
    bool GetSnapshotInfoForSnapshotName(const std::string& snapshot,
                                        OracleCloudSDKWrapper::SSnapshotInfoLib& info) override;
    bool GetKeyPairList(std::vector<OracleCloudSDKWrapper::SKeyPairInfoLib>& list) override;
    bool GetKeyInfoForKeyName(const std::string& name, OracleCloudSDKWrapper::SKeyPairInfoLib& key) override;
    bool GetSecurityGroupList(std::vector<OracleCloudSDKWrapper::SSecurityGroupInfoLib>& list) override;
    bool GetInstanceShapeList(std::vector<OracleCloudSDKWrapper::SInstanceShapeInfoLib>& list,
                              const std::string& compartment, const std::string& region) override;
    bool GetInstanceShapeListForImage(std::vector<OracleCloudSDKWrapper::SInstanceShapeInfoLib>& list,
                                      const std::string& compartment, const std::string& image,
                                      const std::string& availabilityDomain, const std::string& region) override;
    bool GetNetworkList(std::vector<OracleCloudSDKWrapper::SNetworkInfoLib>& list, const std::string& compartment,
                        const std::string& availabilityDomain, const std::string& region) override;
    bool GetIPAssocation(std::string& vcable, std::vector<OracleCloudSDKWrapper::SIPAssociationLib>& list,
                         UINT64 mask) override;
    bool GetStorageAttachmentInfo(const std::string& compartment, const std::string& instance,
                                  std::vector<OracleCloudSDKWrapper::SStorageAttachmentInfoLib>& list, UINT64 mask,
                                  const std::string& region) override;
    bool GetVolumeInfo(OracleCloudSDKWrapper::SDiskInfoLib& disk, UINT64 mask) override;
    bool GetSnapshotInfo(std::vector<OracleCloudSDKWrapper::SDiskInfoLib>& disks) override;
    bool GetAllSnapshotsInfoForUsers(std::vector<OracleCloudSDKWrapper::SSnapshotInfoLib>& list,
                                     std::vector<std::string> users) override;
    bool GetOrchestrationForVM(const std::string& instancePath, const std::string& kind,
                               std::string& orchestration) override;
    int GetAvailableDiskIndexForVM(const std::string& instance) override;
    bool GetOrchestrationInfo(const std::string& name, OracleCloudSDKWrapper::SOrchestrationInfoLib& o) override;
    int GetAvailableIndexPos(const OracleCloudSDKWrapper::SVMInfoLib& vm) override;
    bool GetDBInstanceInfo(const std::string& name, OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db) override;
    bool GetDBInstanceList(std::vector<OracleCloudSDKWrapper::SOracleDBInstanceInfoLib>& list) override;
    bool GetComputeNodeList(const std::string& name,
                            std::vector<OracleCloudSDKWrapper::SOracleDBComputeNodeLib>& list) override;
    bool GetSSHKeysList(std::vector<OracleCloudSDKWrapper::SOracleSSHKeyLib>& list) override;
    bool GetSSHKeyByName(const std::string& name, OracleCloudSDKWrapper::SOracleSSHKeyLib& key) override;
    // Both overloads of this name are overridden on purpose. Overriding just one would hide the
    // other for calls made through ScriptedQueries itself; the number of arguments decides which
    // one is called.
    bool QueryBackupRestoreJobStatus(std::string url, std::string& status, std::string& tag,
                                     std::string& response) override;
    // With bootState empty, the record keeps the state it came in with, so a test that checks the
    // state after the wait must set either bootState or the state in the record.
    bool WaitForBoot(OracleCloudSDKWrapper::SVMInfoLib& vm, int timeoutSeconds, bool waitForIP,
                     const std::string& region) override;
    bool QueryBackupRestoreJobStatus(const std::string& url, OracleCloudSDKWrapper::SOracleJobInfoLib& job) override;
    bool GetJavaInstanceList(std::vector<OracleCloudSDKWrapper::SJavaInstanceInfoLib>& list) override;
    bool GetMySQLInstanceList(std::vector<OracleCloudSDKWrapper::SMySQLInstanceInfoLib>& list) override;
    bool QueryJavaMySQLBackupRestoreJobStatus(const std::string& url,
                                              OracleCloudSDKWrapper::SJavaMySQLJobInfoLib& job) override;
    bool GetRegionInfoList(std::vector<OracleCloudSDKWrapper::SRegionInfoLib>& list, UINT64 mask) override;
    bool GetSubscribedRegionInfoList(std::vector<OracleCloudSDKWrapper::SRegionInfoLib>& list, UINT64 mask) override;
    bool GetAvailabilityDomainList(std::vector<OracleCloudSDKWrapper::SAvailabilityDomainInfoLib>& list, UINT64 mask,
                                   const std::string& compartment, const std::string& region) override;
    bool GetDCInfoList(std::vector<OracleCloudSDKWrapper::SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                       const std::string& region) override;
    bool GetBootVolumeAttachmentForInstance(const std::string& instance, const std::string& availabilityDomain,
                                            const std::string& compartment,
                                            OracleCloudSDKWrapper::SStorageAttachmentInfoLib& attachment,
                                            const std::string& region) override;
    // The answer says whether the query worked and exists says what it found. A missing disk is
    // therefore true with exists false, while false means a scripted failure and leaves the
    // question open.
    bool CheckIfDiskExists(const std::string& volume, bool& exists, const std::string& region) override;
    bool GetBucketListForCompartment(std::vector<OracleCloudSDKWrapper::SStorageBucketInfoLib>& list,
                                     const std::string& compartment, UINT64 mask, const std::string& region) override;
    bool GetNamespaceForTenant(std::string& ns) override;
    bool GetDbSystemList(std::vector<OracleCloudSDKWrapper::SOCIDbSystemInfoLib>& list,
                         const std::string& compartment) override;
    bool GetDatabaseList(std::vector<OracleCloudSDKWrapper::SOCIDatabaseInfoLib>& list, const std::string& compartment,
                         const std::string& dbHome) override;
    bool GetDbBackupList(std::vector<OracleCloudSDKWrapper::SOCIDbBackupInfoLib>& list, const std::string& compartment,
                         const std::string& database) override;
    bool GetDbHomeList(std::vector<OracleCloudSDKWrapper::SOCIDbHomeInfoLib>& list, const std::string& compartment,
                       const std::string& dbSystem) override;
    bool GetDbNodeList(std::vector<OracleCloudSDKWrapper::SOCIDbNodeInfoLib>& list, const std::string& compartment,
                       const std::string& dbSystem) override;
    bool GetDatabaseInfo(OracleCloudSDKWrapper::SOCIDatabaseInfoLib& database, const std::string& id) override;
    bool GetDbBackupInfo(OracleCloudSDKWrapper::SOCIDbBackupInfoLib& backup, const std::string& id) override;
    bool GetListFromLink(const std::string& link, std::vector<std::string>& names) override;
    // Differs from the overload above in the element type of the vector alone, so the caller's
    // variable picks the version: a vector of strings or one of key records.
    bool GetListFromLink(const std::string& link, std::vector<OracleCloudSDKWrapper::SOracleSSHKeyLib>& keys) override;
    bool GetResourceNamesFromURITraversal(const std::string& root, int levels,
                                          std::vector<std::string>& names) override;

private:
    // Passes *this as the error handler, so that a scripted last error lands on the queries
    // object, where the facade would look for the error of a failed query. The arguments are taken
    // by value and moved on, which spares a second copy of the strings.
    bool Answer(const std::string& op, std::vector<std::string> args) {
        return script.Answer(*this, op, std::move(args));
    }
};

// Answers every operation true unless scripted; what an operation writes back
// comes from the members below (an in-out record gets the hook's changes).
class ScriptedOperations : public OracleCloudSDKWrapper::COracleCloudBaseOperations {
public:
    explicit ScriptedOperations(ComponentScript& script,
                                OracleCloudSDKWrapper::COracleCloudBaseConnection* connection = nullptr,
                                OracleCloudSDKWrapper::COracleCloudParser* parser = nullptr);
    ~ScriptedOperations() override;

    ComponentScript& script;

    // Written back by the operations that create something.
    OracleCloudSDKWrapper::SSnapshotInfoLib createdSnapshot;
    OracleCloudSDKWrapper::SDiskInfoLib createdDisk;  // CreateVolumeFromSnapshot
    // The two above are written back by a scripted failure too, as by an
    // operation whose later step (a wait) failed after the creation.
    bool createdDespiteFailure = false;
    OracleCloudSDKWrapper::SStorageAttachmentInfoLib createdAttachment;
    // Shares its name with a parameter of CreateVolumeAttachmentToInstance, as response and
    // jobLocation do with parameters of the backup functions. Where a definition keeps those
    // names, the parameter hides the member, so the member has to be written as
    // this->limitExceeded.
    bool limitExceeded = false;
    OracleCloudSDKWrapper::SImageInfoLib createdImage;
    std::string launchedInstanceId;  // DeployVMFromLaunchPlan
    std::string response;            // the backup and restore operations
    std::string jobLocation;
    // Applied to the in-out records after the call is recorded, before the answer.
    std::function<void(OracleCloudSDKWrapper::SVMInfoLib&)> onVM;      // DeployVM, LaunchInstance, DeployVMFrom*
    // Hooks run after recording, so the log shows the record as the caller passed it: if a hook
    // gives a new disk an id, the entry still holds the name. An empty std::function throws
    // std::bad_function_call when called, so it has to be tested before use.
    std::function<void(OracleCloudSDKWrapper::SDiskInfoLib&)> onDisk;  // CreateVolume
    std::function<void(OracleCloudSDKWrapper::SOrchestrationInfoLib&)> onOrchestration;
    std::function<void(OracleCloudSDKWrapper::SOracleDBInstanceInfoLib&)> onDB;  // CreateDBInstance
    // bCollocated of each record given to CreateSnapshotForVolume.
    std::vector<bool> snapshotCollocated;
    // Names of attachments that AreAllAttachmentsDeleted still reports present.
    std::set<std::string> remainingAttachments;
    // The 0 cannot tell "not set yet" from a timeout set to 0; the log of the shared script
    // settles that if it matters.
    unsigned int operationTimeout = 0;  // the last SetOperationTimeout

    bool DeployVM(OracleCloudSDKWrapper::SVMInfoLib& vm, const std::string& image) override;
    bool DeleteVM(const std::string& name, const std::string& id, bool wait, bool preserveBootVolume) override;
    bool PowerOffInstance(const std::string& instance) override;
    bool PowerOnInstance(const std::string& instance) override;
    bool CreateVolumeAttachmentToInstance(const OracleCloudSDKWrapper::SDiskInfoLib& disk,
                                          const OracleCloudSDKWrapper::SVMInfoLib& vm, bool& limitExceeded,
                                          OracleCloudSDKWrapper::SStorageAttachmentInfoLib& attachment) override;
    bool CreateVolume(OracleCloudSDKWrapper::SDiskInfoLib& disk, const std::string& owner) override;
    bool CreateSnapshotForVolume(const std::string& volume, const std::string& description, const std::string& name,
                                 OracleCloudSDKWrapper::SSnapshotInfoLib& snapshot) override;
    bool CreateVolumeFromSnapshot(const OracleCloudSDKWrapper::SSnapshotInfoLib& snapshot,
                                  OracleCloudSDKWrapper::SDiskInfoLib& disk) override;
    bool DeleteVolumeSnapshot(const std::string& snapshot) override;
    bool DeleteVolume(const std::string& volume) override;
    bool DeleteStorageAttachment(const OracleCloudSDKWrapper::SStorageAttachmentInfoLib& attachment,
                                 bool wait) override;
    // The return value is itself the finding: false can mean that a listed attachment is in
    // remainingAttachments as well as a scripted failure. To let a waiting caller finish, the test
    // has to empty that set.
    bool AreAllAttachmentsDeleted(const std::vector<std::string>& attachments) override;
    bool MakeVolumeBootable(const OracleCloudSDKWrapper::SDiskInfoLib& disk) override;
    bool ClearDescriptionForVolume(const OracleCloudSDKWrapper::SDiskInfoLib& disk) override;
    // Existence is the return value here, unlike CheckIfDiskExists, which has an out parameter. By
    // default the volume exists, and scripting a failure for this op is how a test says that it
    // does not.
    bool DoesVolumeExist(const std::string& name, const std::string& owner) override;
    bool DeployVMFromOrchestration(OracleCloudSDKWrapper::SVMInfoLib& vm,
                                   OracleCloudSDKWrapper::SOrchestrationInfoLib& orchestration) override;
    bool DeployVMFromLaunchPlan(const std::string& launchPlan, std::string& instanceId) override;
    bool LaunchInstance(OracleCloudSDKWrapper::SVMInfoLib& vm) override;
    bool RebootInstance(const std::string& instance) override;
    bool CreateDBInstance(OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db) override;
    bool DeleteDBInstance(const OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db) override;
    bool ScaleDBInstance(const OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db) override;
    bool StartDBInstance(const OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db) override;
    bool StopDBInstance(const OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db) override;
    bool RestartDBInstance(const OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db) override;
    bool BackupDBInstance(const OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db,
                          const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options, std::string& response,
                          std::string& jobLocation) override;
    bool RestoreDBInstance(const OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db,
                           const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options, std::string& response,
                           std::string& jobLocation) override;
    bool DeleteDBBackup(const OracleCloudSDKWrapper::SOracleDBInstanceInfoLib& db,
                        const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options, std::string& response,
                        std::string& jobLocation) override;
    bool BackupJavaInstance(const OracleCloudSDKWrapper::SJavaInstanceInfoLib& instance,
                            const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options, std::string& response,
                            std::string& jobLocation) override;
    bool RestoreJavaInstance(const OracleCloudSDKWrapper::SJavaInstanceInfoLib& instance,
                             const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options, std::string& response,
                             std::string& jobLocation) override;
    bool DeleteJavaBackup(const OracleCloudSDKWrapper::SJavaInstanceInfoLib& instance,
                          const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options, std::string& response,
                          std::string& jobLocation) override;
    bool BackupMySQLInstance(const OracleCloudSDKWrapper::SMySQLInstanceInfoLib& instance,
                             const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options, std::string& response,
                             std::string& jobLocation) override;
    bool RestoreMySQLInstance(const OracleCloudSDKWrapper::SMySQLInstanceInfoLib& instance,
                              const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options, std::string& response,
                              std::string& jobLocation) override;
    bool DeleteMySQLBackup(const OracleCloudSDKWrapper::SMySQLInstanceInfoLib& instance,
                           const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options, std::string& response,
                           std::string& jobLocation) override;
    // The overloads for SOCIDatabaseInfoLib take the record by non-const reference and have no job
    // location, so a job started here is described by response alone. They share their names with
    // the versions above, and the record type selects between them.
    bool BackupDBInstance(OracleCloudSDKWrapper::SOCIDatabaseInfoLib& database,
                          const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options,
                          std::string& response) override;
    bool RestoreDBInstance(OracleCloudSDKWrapper::SOCIDatabaseInfoLib& database,
                           const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options,
                           std::string& response) override;
    bool DeleteDBBackup(OracleCloudSDKWrapper::SOCIDatabaseInfoLib& database,
                        const OracleCloudSDKWrapper::SPaaSBackupRestoreOptionsLib& options,
                        std::string& response) override;
    void SetOperationTimeout(unsigned int seconds) override;
    bool UploadToObjectStorage(const std::string& ns, const std::string& bucket, const std::string& object,
                               const std::string& data) override;
    bool CreateImage(const std::string& ns, const std::string& bucket, const std::string& object,
                     OracleCloudSDKWrapper::SImageInfoLib& image) override;
    bool DeployVMFromBootDisk(OracleCloudSDKWrapper::SVMInfoLib& vm, const std::string& bootVolume) override;
    bool DeleteStorageObject(const std::string& ns, const std::string& bucket, const std::string& object) override;
    bool DeleteImage(const std::string& image) override;
    bool AttachVnic(const OracleCloudSDKWrapper::SVMInfoLib& vm,
                    const OracleCloudSDKWrapper::SVNicInfoLib& vnic) override;
    bool DeleteObjectFromLink(const std::string& link) override;

private:
    // The counterpart of the helper in ScriptedQueries. It cannot be shared as it stands, because
    // *this must be the operations object for the error to be set on the component that failed.
    bool Answer(const std::string& op, std::vector<std::string> args) {
        return script.Answer(*this, op, std::move(args));
    }
    // Takes the op and the record as plain strings, so the same code can serve the DB, Java and
    // MySQL records, which are unrelated types. The results go back through the two reference
    // parameters.
    bool Backup(const std::string& op, const std::string& record, std::string& response, std::string& jobLocation);
};

// Every member of the record, nested records included, as one text: the
// records are equal when their texts are. For whole-record comparisons.
std::string RecordText(const OracleCloudSDKWrapper::SVMInfoLib& vm);
std::string RecordText(const OracleCloudSDKWrapper::SHostInfoLib& host);
std::string RecordText(const OracleCloudSDKWrapper::SDataCenterInfoLib& dc);

// A scripted connection whose connect, SetWebProxy and region are scripted
// too: connect records its arguments (the password as "<set>" or "") in the
// shared script under "connect" and fails as scripted there.
class ScriptedFacadeConnection : public ScriptedConnection {
public:
    // Both arguments are required, unlike in the other two components, where connection and parser
    // default to null. The script must outlive the connection, whose destruction is noted in it.
    ScriptedFacadeConnection(ComponentScript& script, OracleCloudSDKWrapper::COracleCloudParser* parser);
    ~ScriptedFacadeConnection() override;

    ComponentScript& script;

    // Because the password is reduced to "<set>" or "", a test can check whether one was passed on
    // but not which one. The server and the user can be compared by value.
    bool connect(const std::string& server, const std::string& user, const std::string& password,
                 OracleCloudSDKWrapper::EOracleServiceType serviceType) override;
    bool SetWebProxy(const std::string& host, const std::string& user, const std::string& password) override;
};

// A facade of the given type over a real parser of that generation and the
// scripted connection, queries and operations, all sharing one script (the
// parser, too, notes its destruction there). The facade owns the components;
// the pointers stay valid while it lives.
struct ScriptedFacade {
    // The script has to exist before the components, since their constructors bind references to
    // it; declaring it as the first member ensures that.
    explicit ScriptedFacade(OracleCloudSDKWrapper::EOracleCloudType type);
    // Members are destroyed in reverse order, so facade goes first and takes its components with
    // it while script is still alive to note their names. The declared destructor and the
    // unique_ptr member also rule out copying and moving, which would leave the components
    // referring to the old script.
    ~ScriptedFacade();

    // Must stay above facade in the declaration order. If it were moved below, it would be
    // destroyed first and the components would write their names into a dead object.
    ComponentScript script;
    // These three are views into objects that the facade owns: do not delete them, and do not use
    // them after facade.reset().
    ScriptedFacadeConnection* connection;
    ScriptedQueries* queries;
    ScriptedOperations* operations;
    // Public, so a test can reset it early and then read script.destroyed to check which
    // components were released and in what order.
    std::unique_ptr<OracleCloudSDKWrapper::COracleCloudWrapper> facade;

    // Lets a test write f->Method() for the facade and f.queries or f.script for the parts behind
    // it. It returns null once facade has been reset.
    OracleCloudSDKWrapper::COracleCloudWrapper* operator->() { return facade.get(); }
};

}  // namespace ocsdk_test
