#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/Export.h"
#include "host/OtDebug.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

// Forward declarations are enough because the class holds only pointers to these four types. Code
// that includes this header is therefore not rebuilt when a component's own header changes.
class COracleCloudBaseConnection;
class COracleCloudParser;
class COracleCloudBaseQueries;
class COracleCloudBaseOperations;

namespace internal {
// This declaration has to stand before the class: a friend declaration with a qualified name must
// refer to something already declared in that namespace.
struct WrapperParts;
}

// One cloud account of one generation: builds that generation's parser,
// connection, queries and operations, forwards to them, adds the multi-step
// workflows and keeps the text of the last failure.
//
// Connect(server, user, password, service):
//   OCI: server is the tenancy's OCID; user is "userOcid|keyFingerprint|
//     privateKeyFile" with an optional fourth "|region" (us-phoenix-1 when
//     absent); password is the key's pass phrase.
//     Nothing is sent until CheckConnection reads the tenancy.
//   Classic Compute (service 1): server is the account's REST endpoint URL;
//     user is "identityDomain/user" (or "/Compute-identityDomain/user");
//     password is the user's; a login request is sent at once.
//   Classic platform services (2, 8, 9): server is the service's URL; user is
//     "identityDomain/user"; every request carries the credentials.
//
// Conventions of every method:
// - The answer is true on success. GetLastError keeps the text of the last
//   failure that set it; a successful call never clears it, and methods
//   whose failures only log (noted "logs only") leave it as it was.
// - An empty region means the connection's current region (OCI); Classic
//   ignores regions. Several OCI calls use the current region whatever is
//   passed (noted "current region").
// - A mask selects details to fetch, a sum of VM_PROP_* bits: for instances
//   VM_PROP_VM_DISK_LIST (disks; Classic also VM_PROP_VM_SNAPSHOT_LIST),
//   VM_PROP_VM_NW_LIST and VM_PROP_VM_GUEST_INFO (OCI: interfaces; guest OS
//   and a Windows password); for hosts and data centres VM_PROP_HOST_VM_LIST
//   and VM_PROP_HOST_NW_LIST. Other bits are accepted and ignored; 0 asks for
//   no details. mask2, where a method takes one, is a second mask that no
//   generation reads today.
// - Any two arguments may be the same object: inputs are read before any
//   output is written. A resource a call created is written back into the
//   caller's record as soon as it exists, also when a later step fails.
class OCSDK_EXPORT COracleCloudWrapper : public OtEvent {
public:
    // 2 selects OCI; any other value the Classic cloud. The Classic-only steps
    // of the workflows run for 1 alone, so 0 or 3 give Classic components
    // without them. Nothing is sent.
    explicit COracleCloudWrapper(EOracleCloudType type);
    // Only declared here, since the component types are incomplete at this point. Deleting them
    // needs their full definitions, so the body belongs in a source file that includes the
    // component headers.
    ~COracleCloudWrapper();
    // A copy would hold the same four raw pointers, and both objects would delete them. Deleting
    // the copy operations also means no move operations are generated, so pass the facade by
    // reference or hold it in a smart pointer.
    COracleCloudWrapper(const COracleCloudWrapper&) = delete;
    // Assignment would in addition overwrite the target's own pointers and lose the components
    // behind them.
    COracleCloudWrapper& operator=(const COracleCloudWrapper&) = delete;

    // Start-up and accessors.
    // Connects (see above), then CheckConnection; a failure keeps the
    // connection's or the check's message.
    bool Connect(const std::string& server, const std::string& user, const std::string& password,
                 EOracleServiceType serviceType);
    // OCI: reads the tenancy. Classic: true without a request.
    bool CheckConnection();
    // Call before Connect: the OCI connection applies it when it connects;
    // Classic keeps the texts and does not use them.
    bool SetWebProxy(const std::string& host, const std::string& user, const std::string& password);
    // Classic: the limit of every wait (900 s by default). OCI: no effect (the
    // waits take theirs from configuration); true.
    bool SetOperationTimeout(unsigned int seconds);
    // OCI: the current region. Classic: empty.
    std::string GetDefaultRegion();
    // The last failure's text; only ever replaced, never cleared.
    const std::string& GetLastError() const { return strLastError; }

    // Instances and templates. An instance is found by id (OCI: its OCID;
    // Classic: its full name, or the short id after the last "/"); the name
    // is not used for the lookup. The lookups up to WaitForBoot log only; the
    // operations copy the operations' message.
    // One instance into vm with the mask's details.
    bool GetVMInfo(const std::string& name, const std::string& id, SVMInfoLib& vm, UINT64 mask,
                   const std::string& region);
    // Replaces the list with every instance of the account (OCI: of every
    // compartment, terminated ones left out; Classic: of every user), without
    // details.
    bool GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region);
    // The instances of one host, appended, without details: OCI hostId is the
    // compartment (terminated instances left out); Classic hostName the user.
    bool GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string& hostId, const std::string& hostName,
                              UINT64 mask, const std::string& region);
    // Images as template records. OCI: the compartment's, appended; the
    // filtered form keeps those of that display name. Classic: every machine
    // image, the list emptied first; the filtered form answers false.
    bool GetTemplateInfoList(std::vector<SVMInfoLib>& list, const std::string& compartment, UINT64 mask, UINT64 mask2,
                             const std::string& region);
    bool GetTemplateInfoListFilterByName(std::vector<SVMInfoLib>& list, const std::string& name,
                                         const std::string& compartment, UINT64 mask, UINT64 mask2,
                                         const std::string& region);
    // One image by id into record.
    bool GetTemplateInfo(const std::string& id, SVMInfoLib& record, const std::string& region);
    // OCI, current region: the shapes usable with the image (and domain, when
    // not empty) added to the list, which comes out sorted by name with each
    // name once. Classic: false.
    bool GetInstanceShapeListForImage(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                                      const std::string& image, const std::string& availabilityDomain,
                                      const std::string& region);
    // Classic: polls vm until running (and with an address when waitForIP)
    // or the timeout. OCI: no wait; reads a Windows instance's initial
    // password into vm. Logs only.
    bool WaitForBoot(SVMInfoLib& vm, int timeoutSeconds, bool waitForIP, const std::string& region);
    // Reads the instance by id, then deletes it and waits for the deletion.
    // flag has no effect (the deletion is always awaited); preserveBootVolume
    // keeps an OCI instance's boot volume (Classic: no effect).
    bool DeleteVM(const std::string& name, const std::string& id, bool flag, bool preserveBootVolume);
    // Deploys vm from the image (template) and reads the new instance back
    // into vm; when the read fails vm still names the new instance.
    bool DeployVM(SVMInfoLib& vm, const std::string& image, const std::string& region);
    // Sends nothing. Name, account and shape are required on both; Classic
    // (type 1) also needs volumes with indexes 1 to 10, one bootable. Logs only.
    bool ValidateInstanceInfoForRestore(const SVMInfoLib& vm);
    // Validates, then launches vm.
    bool LaunchInstance(SVMInfoLib& vm);
    // Classic: validates, deploys vm through a new orchestration and replaces
    // vm with the started instance. OCI: false.
    bool DeployVMFromOrchestration(SVMInfoLib& vm);
    // Creates and attaches the non-boot disks of vm that the live instance
    // lacks; created ids are written into vm's disks. Called again after a
    // failure, a disk that already names a volume is attached, not created.
    bool ReConfigureVM(SVMInfoLib& vm);
    // configs[".json"] = the instance's text; Classic (an instance path with
    // "/") adds "_master.json", "_storage.json" and "_instance.json" from its
    // orchestrations (empty where a fetch failed). Logs only.
    bool GetInstanceConfigurations(const std::string& instance, std::map<std::string, std::string>& configs);
    // Send nothing: the first instance of an orchestration text, or an
    // instance text, into vm.
    bool ReadInstanceOrchestration(const std::string& json, SVMInfoLib& vm);
    bool ReadInstanceConfig(const std::string& json, SVMInfoLib& vm);
    // By id (OCI) or full name (Classic); an empty one is refused.
    bool RebootInstance(const std::string& instance);
    bool PowerOnInstance(const std::string& instance);
    bool PowerOffInstance(const std::string& instance);
    // OCI: launches vm from an existing boot volume; ids written into vm.
    // Classic: false.
    bool DeployVMFromBootDisk(SVMInfoLib& vm, const std::string& bootVolume);
    // OCI: attaches a further interface to the instance. Classic: false.
    bool AttachVnic(const SVMInfoLib& vm, const SVNicInfoLib& vnic);

    // Volumes, snapshots and attachments. A volume is its OCID (OCI) or its
    // full name (Classic); a snapshot its backup OCID or full name.
    // A snapshot of the volume (Classic: collocated; OCI: a volume backup);
    // snapshot = its full name or id. Logs only.
    bool CreateVolumeSnapshot(const std::string& volume, const std::string& description, const std::string& name,
                              std::string& snapshot);
    // The same with the record's collocated flag cleared (Classic: a remote
    // snapshot).
    bool CreateIntegritySnapshot(const std::string& volume, const std::string& description, const std::string& name,
                                 std::string& snapshot);
    // Makes a new volume from a snapshot of this very volume, named after
    // it with "_" and the epoch seconds; newVolume = the new one as soon as
    // it exists; once it is usable the old volume is deleted. A failed
    // deletion still answers true with its message as the last error.
    // newVolume may be the volume argument itself (a record updated in place).
    bool RevertToIntegritySnapshot(const std::string& volume, const std::string& snapshot, std::string& newVolume);
    // A new volume newName from the snapshot, placed like the snapshot's
    // volume; newVolume = its full name or id; no wait. Logs only.
    bool CreateVolumeFromSnapshot(const std::string& snapshot, const std::string& newName, std::string& newVolume);
    // Creates disk (strName and ullSizeInBytes required) and waits until it
    // can be used; disk gets its id and full name as soon as it exists.
    // owner: OCI, the compartment when disk names none; Classic, the user of
    // the identity domain to own the volume (empty: the connected user).
    // Logs only.
    bool CreateVolume(SDiskInfoLib& disk, const std::string& owner);
    // Attaches the volume to the instance; copies the operations' message.
    // Classic (type 1) takes the lowest free index and sets noFreeIndex when
    // none is left; OCI sets it when the service reports its attachment limit.
    bool AttachVolume(const std::string& volume, const std::string& instance, bool& noFreeIndex);
    // OCI only: as above, attachment = the new attachment. Classic: false.
    bool AttachVolume(const std::string& volume, const std::string& instance, bool& limitExceeded,
                      SStorageAttachmentInfoLib& attachment);
    // Sends every detach request, then waits once for all; a volume that is
    // not attached to the instance is skipped. True when all went. An empty
    // or unsafe volume or instance refuses the call before any request.
    // Logs only, but for those refusals.
    bool DetachVolumes(const std::vector<std::string>& volumes, const std::string& instance);
    // OCI: detaches one volume and waits; not attached answers true. Classic:
    // false (the attachment is not found this way).
    bool DetachVolume(const std::string& volume, const std::string& instance);
    // status = the snapshot's or volume's state as the service writes it.
    // Logs only.
    bool GetSnapshotStatus(const std::string& snapshot, std::string& status);
    bool GetVolumeStatus(const std::string& volume, std::string& status);
    // Classic: marks the volume bootable, or empties its description. OCI:
    // false.
    bool MakeVolumeBootable(const std::string& volume);
    bool ClearDescriptionForVolume(const std::string& volume);
    // Delete by id or full name; an empty one is refused (logs only).
    bool DeleteVolumeSnapshot(const std::string& snapshot);
    bool DeleteVolume(const std::string& volume);
    // Classic: false only when the service answers that the volume (of owner,
    // else of the connected user) is not found. OCI: false.
    bool DoesVolumeExist(const std::string& name, const std::string& owner);
    // OCI, current region: exists = whether the volume or boot volume is
    // there. Classic: false.
    bool CheckIfDiskExists(const std::string& volume, bool& exists);
    // OCI, current region: the instance's boot-volume attachment. Classic:
    // false.
    bool GetBootVolumeAttachmentForInstance(const std::string& instance, const std::string& availabilityDomain,
                                            const std::string& compartment, SStorageAttachmentInfoLib& attachment);

    // Hosts, data centres, networks, keys and shapes. A host is an OCI
    // compartment or a Classic user container; a data centre an OCI
    // subscribed region or the Classic identity domain. Logs only, unless
    // noted.
    // One host by name or id, then FillHostInfoDetails.
    bool GetHostInfo(const std::string& name, const std::string& id, const std::string& availabilityDomain,
                     SHostInfoLib& host, UINT64 mask, const std::string& region);
    // The hosts appended to the list (OCI: the compartments; Classic: the
    // users of the identity domain), each then filled; scope is not read.
    bool GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string& scope, UINT64 mask,
                         const std::string& region);
    // By mask: VM_PROP_HOST_VM_LIST replaces vecVMs with the host's
    // instances; VM_PROP_HOST_NW_LIST fills an empty vecNetworks (sorted; an
    // already filled one is kept). The list form stops at the first failure.
    bool FillHostInfoListDetails(std::vector<SHostInfoLib>& list, UINT64 mask, const std::string& region);
    bool FillHostInfoDetails(SHostInfoLib& host, const std::string& availabilityDomain, UINT64 mask,
                             const std::string& region);
    // Appends to matches every instance named name exactly (of the host, or of
    // the whole account when host is empty) and sets exists when there is
    // one; neither is reset here.
    bool DoesVMExist(const std::string& name, std::vector<SVMInfoLib>& matches, const std::string& host,
                     const std::string& region, bool& exists);
    // Re-reads each record by its own name and id with the mask's details;
    // two fills give the same record, a failed one keeps the record's lists.
    // Mask 0 sends nothing. The list form stops at the first failure.
    bool FillVMInfoListDetails(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region);
    bool FillVMInfoDetails(SVMInfoLib& vm, UINT64 mask, const std::string& region);
    // The data centres appended to the list, each then filled: with
    // VM_PROP_HOST_NW_LIST in mask its key pairs and security lists are
    // replaced (sorted; Classic only, OCI has none). mask2 is not read.
    bool GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2, const std::string& region);
    bool FillDCInfoListDetails(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                               const std::string& region);
    bool FillDCInfoDetails(SDataCenterInfoLib& dc, UINT64 mask, UINT64 mask2, const std::string& region);
    // Appended, then the whole list sorted by name (a failed listing is left
    // unsorted). Key pairs and security lists: Classic (OCI: none, true);
    // the security lists take no region. Networks: OCI VCNs of the
    // compartment with their subnets, Classic IP networks. Shapes: fewest
    // CPUs first, current region.
    bool GetKeyPairList(std::vector<SKeyPairInfoLib>& list);
    bool GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list, const std::string& region);
    bool GetNetworkList(std::vector<SNetworkInfoLib>& list, const std::string& compartment,
                        const std::string& availabilityDomain, const std::string& region);
    bool GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                              const std::string& region);
    // Classic: publicKey = the text of the named SSH key. OCI: false.
    bool GetPublicKeyForKeyName(const std::string& keyName, std::string& publicKey);
    // OCI: the availability domains of every compartment below parent,
    // appended, each name once. Copies the queries' message on failure.
    bool GetAvailabilityDomainListForTenancy(std::vector<SAvailabilityDomainInfoLib>& list, const std::string& parent,
                                             const std::string& region);
    // Without details (mask 0 is passed); copy the queries' message on
    // failure. Regions (all, or those the tenancy subscribes to) and the
    // domains of one compartment: OCI only, Classic false. Containers: OCI
    // compartments, one by name or id (extra is not used); Classic lists its
    // user containers, and the single form answers true without a request.
    bool GetRegionList(std::vector<SRegionInfoLib>& list);
    bool GetSubscribedRegionList(std::vector<SRegionInfoLib>& list);
    bool GetContainerInfoList(std::vector<SContainerInfoLib>& list, const std::string& parent,
                              const std::string& region);
    bool GetContainerInfo(const std::string& name, const std::string& id, SContainerInfoLib& container,
                          const std::string& extra, const std::string& region);
    bool GetAvailabilityDomainList(std::vector<SAvailabilityDomainInfoLib>& list, const std::string& compartment,
                                   const std::string& region);

    // Object storage and images: OCI only (Classic: false). Failures copy
    // the component's message, but for the namespace lookup (logs only).
    // The compartment's buckets appended, current region.
    bool GetBucketListForCompartment(std::vector<SStorageBucketInfoLib>& list, const std::string& compartment,
                                     UINT64 mask, const std::string& region);
    // In the tenancy's namespace: stores data as the object; imports the
    // object as an image (image = the new image); deletes the object.
    bool UploadToObjectStorage(const std::string& bucket, const std::string& object, const std::string& data);
    bool CreateImage(const std::string& bucket, const std::string& object, SImageInfoLib& image);
    bool DeleteStorageObject(const std::string& bucket, const std::string& object);
    // completed = the image is "AVAILABLE" (false while "IMPORTING"); any
    // other state fails with a composed last error. Classic: refused.
    bool IsImageImportOperationCompleted(const std::string& image, bool& completed, const std::string& region);
    bool DeleteImage(const std::string& image);

    // Platform services (Classic) and OCI databases: each forwards to the
    // generation that has it (the other answers false) and copies the
    // component's message on failure.
    // Classic: creates the database service, taking the public key of the
    // SSH key named in db when db has no key text; OCI: launches a DB system.
    // db is completed by the creation.
    bool CreateDBInstance(SOracleDBInstanceInfoLib& db);
    // Classic: database service instances, compute nodes, SSH keys, job
    // states (url is a job location a backup or restore gave), Java and
    // MySQL instances.
    bool GetDBInstanceInfo(const std::string& name, SOracleDBInstanceInfoLib& db);
    bool GetDBInstanceList(std::vector<SOracleDBInstanceInfoLib>& list);
    bool GetSSHKeysList(std::vector<SOracleSSHKeyLib>& list);
    bool GetSSHKeyByName(const std::string& name, SOracleSSHKeyLib& key);
    bool GetComputeNodeList(const std::string& name, std::vector<SOracleDBComputeNodeLib>& list);
    // Makes a single status request per call, so the interval and the limit for repeated polling
    // are the caller's choice.
    bool QueryBackupRestoreJobStatus(const std::string& url, SOracleJobInfoLib& job);
    bool GetJavaInstanceList(std::vector<SJavaInstanceInfoLib>& list);
    bool GetMySQLInstanceList(std::vector<SMySQLInstanceInfoLib>& list);
    bool QueryJavaMySQLBackupRestoreJobStatus(const std::string& url, SJavaMySQLJobInfoLib& job);
    // Classic: act on the service db names; backups and restores give the
    // service's reply (response) and its job's location (jobLocation) to
    // follow with the job-status queries.
    bool DeleteDBInstance(const SOracleDBInstanceInfoLib& db);
    bool ScaleDBInstance(const SOracleDBInstanceInfoLib& db);
    bool StartDBInstance(const SOracleDBInstanceInfoLib& db);
    bool StopDBInstance(const SOracleDBInstanceInfoLib& db);
    bool RestartDBInstance(const SOracleDBInstanceInfoLib& db);
    // The backup, restore and delete calls exist twice under the same names. These versions take
    // the Classic record as const and also return a job location.
    bool BackupDBInstance(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib& options,
                          std::string& response, std::string& jobLocation);
    bool RestoreDBInstance(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib& options,
                           std::string& response, std::string& jobLocation);
    bool DeleteDBBackup(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib& options,
                        std::string& response, std::string& jobLocation);
    // Java and MySQL instances use the same options structure as databases, but each kind has its
    // own instance record, which decides what can be passed.
    bool BackupJavaInstance(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                            std::string& response, std::string& jobLocation);
    bool RestoreJavaInstance(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                             std::string& response, std::string& jobLocation);
    bool DeleteJavaBackup(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                          std::string& response, std::string& jobLocation);
    bool BackupMySQLInstance(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                             std::string& response, std::string& jobLocation);
    bool RestoreMySQLInstance(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                              std::string& response, std::string& jobLocation);
    bool DeleteMySQLBackup(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                           std::string& response, std::string& jobLocation);
    // OCI: back up, restore or delete a backup of the database; response =
    // the service's reply.
    bool BackupDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                          std::string& response);
    bool RestoreDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                           std::string& response);
    bool DeleteDBBackup(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                        std::string& response);
    // OCI: DB systems, databases, backups, homes and nodes of the compartment
    // (and of the parent given), appended; one database or backup by id.
    bool GetDbSystemList(std::vector<SOCIDbSystemInfoLib>& list, const std::string& compartment);
    bool GetDatabaseList(std::vector<SOCIDatabaseInfoLib>& list, const std::string& compartment,
                         const std::string& dbHome);
    bool GetDbBackupList(std::vector<SOCIDbBackupInfoLib>& list, const std::string& compartment,
                         const std::string& database);
    bool GetDbHomeList(std::vector<SOCIDbHomeInfoLib>& list, const std::string& compartment,
                       const std::string& dbSystem);
    bool GetDbNodeList(std::vector<SOCIDbNodeInfoLib>& list, const std::string& compartment,
                       const std::string& dbSystem);
    // The output record is the first argument here and in GetDbBackupInfo, with the id after it.
    bool GetDatabaseInfo(SOCIDatabaseInfoLib& database, const std::string& id);
    bool GetDbBackupInfo(SOCIDbBackupInfoLib& backup, const std::string& id);

private:
    // Gives WrapperParts::Make access to the private constructor, so that a facade can be
    // assembled from given components while other callers are limited to choosing a type.
    friend struct internal::WrapperParts;
    // Takes ownership of the four components (see facade/internal).
    COracleCloudWrapper(EOracleCloudType type, COracleCloudParser* parser, COracleCloudBaseConnection* connection,
                        COracleCloudBaseQueries* queries, COracleCloudBaseOperations* operations);

    // Empty until a first failure is recorded. GetLastError returns a reference to this very
    // string, so a caller who wants to keep a text must copy it before making further calls.
    std::string strLastError;
    // The five members from here on are initialised in the order they are declared, which both
    // constructors follow in their initialiser lists; keep them in step when adding one, or
    // compilers may warn. The four pointers are owned and deleted by the destructor.
    COracleCloudBaseConnection* pConnection;
    // Points to the base class, but for OCI the object behind it is the derived parser.
    COracleCloudParser* pParser;
    // Answers the read requests, including the check that completes Connect.
    COracleCloudBaseQueries* pQueries;
    // Carries out the requests that change something and is the only component that receives the
    // operation timeout.
    COracleCloudBaseOperations* pOperations;
    // Records the choice made at construction and is read by SetWebProxy. Changing it later would
    // not exchange the components, so it must keep matching them.
    EOracleCloudType nCloudType;
};

}  // namespace OracleCloudSDKWrapper
