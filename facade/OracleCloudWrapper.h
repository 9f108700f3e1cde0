/*
 * Offers callers one class for both cloud generations, so code that uses it does not need to know
 * which connection, query and operation classes do the work. A caller constructs it with a cloud
 * type, sets a proxy if one is needed, calls Connect and then uses the remaining methods. Results
 * come back through reference parameters and the bool tells success, with GetLastError holding the
 * text for those calls that record one. The component classes are only declared by name here,
 * while the record types are included in full because they appear in the signatures.
 */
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
// workflows and keeps the text of the last failure (GetLastError).
class OCSDK_EXPORT COracleCloudWrapper : public OtEvent {
public:
    // 2 selects OCI; any other value the Classic cloud.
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
    bool Connect(const std::string& server, const std::string& user, const std::string& password,
                 EOracleServiceType serviceType);
    // Can be called again at any time after Connect to test the session, and records the error
    // text if the test fails.
    bool CheckConnection();
    // Before Connect: the OCI connection applies it when it connects.
    bool SetWebProxy(const std::string& host, const std::string& user, const std::string& password);
    // False means only that there is no operations object to receive the value; the number itself
    // is not checked here.
    bool SetOperationTimeout(unsigned int seconds);
    // Returns a copy, so the string stays as it was even if the connection's region changes later.
    std::string GetDefaultRegion();
    // The last failure's text; only ever replaced, never cleared.
    const std::string& GetLastError() const { return strLastError; }

    // Instances and templates.
    bool GetVMInfo(const std::string& name, const std::string& id, SVMInfoLib& vm, UINT64 mask,
                   const std::string& region);
    // For the listing calls, a failure is reported by the return value alone; GetLastError is not
    // updated by them.
    bool GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region);
    bool GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string& hostId, const std::string& hostName,
                              UINT64 mask, const std::string& region);
    bool GetTemplateInfoList(std::vector<SVMInfoLib>& list, const std::string& compartment, UINT64 mask, UINT64 mask2,
                             const std::string& region);
    bool GetTemplateInfoListFilterByName(std::vector<SVMInfoLib>& list, const std::string& name,
                                         const std::string& compartment, UINT64 mask, UINT64 mask2,
                                         const std::string& region);
    // The key comes first and the record second, as with GetVMInfo; the database and backup
    // lookups further down reverse this.
    bool GetTemplateInfo(const std::string& id, SVMInfoLib& record, const std::string& region);
    // The region argument has no effect on the result, which is for the connection's current
    // region.
    bool GetInstanceShapeListForImage(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                                      const std::string& image, const std::string& availabilityDomain,
                                      const std::string& region);
    // The limit is in seconds and belongs to this call only; SetOperationTimeout does not
    // influence the value passed here.
    bool WaitForBoot(SVMInfoLib& vm, int timeoutSeconds, bool waitForIP, const std::string& region);
    // Two bools stand side by side, so a call with them swapped compiles. Check their order at the
    // call site, above all for preserveBootVolume.
    bool DeleteVM(const std::string& name, const std::string& id, bool flag, bool preserveBootVolume);
    bool DeployVM(SVMInfoLib& vm, const std::string& image, const std::string& region);
    bool ValidateInstanceInfoForRestore(const SVMInfoLib& vm);
    bool LaunchInstance(SVMInfoLib& vm);
    bool DeployVMFromOrchestration(SVMInfoLib& vm);
    bool ReConfigureVM(SVMInfoLib& vm);
    bool GetInstanceConfigurations(const std::string& instance, std::map<std::string, std::string>& configs);
    bool ReadInstanceOrchestration(const std::string& json, SVMInfoLib& vm);
    bool ReadInstanceConfig(const std::string& json, SVMInfoLib& vm);
    // This method and the two power methods return false for an empty name without sending a
    // request or changing the last error.
    bool RebootInstance(const std::string& instance);
    bool PowerOnInstance(const std::string& instance);
    bool PowerOffInstance(const std::string& instance);
    bool DeployVMFromBootDisk(SVMInfoLib& vm, const std::string& bootVolume);
    bool AttachVnic(const SVMInfoLib& vm, const SVNicInfoLib& vnic);

    // Volumes, snapshots and attachments.
    bool CreateVolumeSnapshot(const std::string& volume, const std::string& description, const std::string& name,
                              std::string& snapshot);
    bool CreateIntegritySnapshot(const std::string& volume, const std::string& description, const std::string& name,
                                 std::string& snapshot);
    bool RevertToIntegritySnapshot(const std::string& volume, const std::string& snapshot, std::string& newVolume);
    bool CreateVolumeFromSnapshot(const std::string& snapshot, const std::string& newName, std::string& newVolume);
    bool CreateVolume(SDiskInfoLib& disk, const std::string& owner);
    // The two overloads are told apart by the number of arguments. Each takes its third argument
    // as a bool reference, so the caller must supply a variable, not a literal.
    bool AttachVolume(const std::string& volume, const std::string& instance, bool& noFreeIndex);
    bool AttachVolume(const std::string& volume, const std::string& instance, bool& limitExceeded,
                      SStorageAttachmentInfoLib& attachment);
    // Takes several volumes but just one instance, so volumes of different instances need a call
    // for each instance.
    bool DetachVolumes(const std::vector<std::string>& volumes, const std::string& instance);
    bool DetachVolume(const std::string& volume, const std::string& instance);
    bool GetSnapshotStatus(const std::string& snapshot, std::string& status);
    bool GetVolumeStatus(const std::string& volume, std::string& status);
    bool MakeVolumeBootable(const std::string& volume);
    bool ClearDescriptionForVolume(const std::string& volume);
    // This and DeleteVolume take the full identifier of the resource and refuse an empty one
    // before the operations object is called.
    bool DeleteVolumeSnapshot(const std::string& snapshot);
    bool DeleteVolume(const std::string& volume);
    bool DoesVolumeExist(const std::string& name, const std::string& owner);
    // Check the return value before exists: only when the call succeeded does the flag tell
    // anything about the disk.
    bool CheckIfDiskExists(const std::string& volume, bool& exists);
    bool GetBootVolumeAttachmentForInstance(const std::string& instance, const std::string& availabilityDomain,
                                            const std::string& compartment, SStorageAttachmentInfoLib& attachment);

    // Hosts, data centres, networks, keys and shapes.
    bool GetHostInfo(const std::string& name, const std::string& id, const std::string& availabilityDomain,
                     SHostInfoLib& host, UINT64 mask, const std::string& region);
    bool GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string& scope, UINT64 mask,
                         const std::string& region);
    bool FillHostInfoListDetails(std::vector<SHostInfoLib>& list, UINT64 mask, const std::string& region);
    bool FillHostInfoDetails(SHostInfoLib& host, const std::string& availabilityDomain, UINT64 mask,
                             const std::string& region);
    // The answer is delivered in exists and matches, apart from the returned bool.
    bool DoesVMExist(const std::string& name, std::vector<SVMInfoLib>& matches, const std::string& host,
                     const std::string& region, bool& exists);
    bool FillVMInfoListDetails(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region);
    bool FillVMInfoDetails(SVMInfoLib& vm, UINT64 mask, const std::string& region);
    // The two masks share one type and stand next to each other, so the compiler does not notice
    // if they are exchanged.
    bool GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2, const std::string& region);
    bool FillDCInfoListDetails(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                               const std::string& region);
    bool FillDCInfoDetails(SDataCenterInfoLib& dc, UINT64 mask, UINT64 mask2, const std::string& region);
    bool GetKeyPairList(std::vector<SKeyPairInfoLib>& list);
    bool GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list, const std::string& region);
    bool GetNetworkList(std::vector<SNetworkInfoLib>& list, const std::string& compartment,
                        const std::string& availabilityDomain, const std::string& region);
    bool GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                              const std::string& region);
    bool GetPublicKeyForKeyName(const std::string& keyName, std::string& publicKey);
    bool GetAvailabilityDomainListForTenancy(std::vector<SAvailabilityDomainInfoLib>& list, const std::string& parent,
                                             const std::string& region);
    // Region lists take no mask. They are requested with a fixed 0, as are containers and
    // availability domains.
    bool GetRegionList(std::vector<SRegionInfoLib>& list);
    bool GetSubscribedRegionList(std::vector<SRegionInfoLib>& list);
    bool GetContainerInfoList(std::vector<SContainerInfoLib>& list, const std::string& parent,
                              const std::string& region);
    bool GetContainerInfo(const std::string& name, const std::string& id, SContainerInfoLib& container,
                          const std::string& extra, const std::string& region);
    bool GetAvailabilityDomainList(std::vector<SAvailabilityDomainInfoLib>& list, const std::string& compartment,
                                   const std::string& region);

    // Object storage and images.
    bool GetBucketListForCompartment(std::vector<SStorageBucketInfoLib>& list, const std::string& compartment,
                                     UINT64 mask, const std::string& region);
    bool UploadToObjectStorage(const std::string& bucket, const std::string& object, const std::string& data);
    bool CreateImage(const std::string& bucket, const std::string& object, SImageInfoLib& image);
    bool DeleteStorageObject(const std::string& bucket, const std::string& object);
    // The returned bool and completed are separate answers, so a caller who polls has to look at
    // both.
    bool IsImageImportOperationCompleted(const std::string& image, bool& completed, const std::string& region);
    bool DeleteImage(const std::string& image);

    // Platform services (Classic) and OCI databases.
    bool CreateDBInstance(SOracleDBInstanceInfoLib& db);
    // Takes the instance by name and writes the record through the reference; the calls below that
    // act on an instance take the whole record instead.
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
    // These overloads take the OCI record and have no job location. The record is not const, so
    // the caller needs a variable that may be modified.
    bool BackupDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                          std::string& response);
    bool RestoreDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                           std::string& response);
    bool DeleteDBBackup(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                        std::string& response);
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
