/*
 * Declares the common set of queries that callers use without knowing which derived class answers.
 * A call goes through a virtual method to the most derived override, which reports success in its
 * return value and fills the caller's reference parameters; text about a failure is kept in the
 * inherited error handler. Derived classes share the protected logger, connection and parser. No
 * method is pure, so the class can be instantiated by itself, and none has default arguments, so
 * callers spell out each mask and region.
 */
#pragma once

#include <string>
#include <vector>

#include "host/Export.h"
#include "host/OtDebug.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

// Only pointers to these two classes appear below, so declarations are enough and users of this
// header do not pull in the connection and parser headers. Code that calls through the pointers
// must include them itself.
class COracleCloudBaseConnection;
class COracleCloudParser;

// Read operations of either cloud generation. Every operation has an answer
// here, so one that a generation does not offer is still callable and
// refuses: false (0 for the index helpers), except CheckConnection. A derived
// class that overrides one form of an overloaded operation brings the other
// in with a using declaration.
class OCSDK_EXPORT COracleCloudBaseQueries : public COracleCloudErrorHandler {
public:
    // Neither pointer is owned.
    COracleCloudBaseQueries(COracleCloudBaseConnection* connection, COracleCloudParser* parser);
    // Virtual, so deleting a derived object through a pointer to this class runs the derived
    // destructor. The error handler base has a non-virtual destructor, so such an object must not
    // be deleted through a pointer to that base.
    virtual ~COracleCloudBaseQueries();

    // An override must repeat the parameter types and constness exactly. With a small difference
    // it becomes a new method, and calls through this class still reach the fallback; marking it
    // override lets the compiler catch that.
    virtual bool CheckConnection();
    virtual bool GetClusterInfo(const std::string& name, const std::string& id, SClusterInfoLib& cluster, UINT64 mask);
    virtual bool GetClusterInfoList(std::vector<SClusterInfoLib>& list, const std::string& parent, UINT64 mask);
    // Name comes before id here, and both are plain strings, so swapped arguments compile without
    // a warning.
    virtual bool GetHostInfo(const std::string& name, const std::string& id, SHostInfoLib& host, UINT64 mask,
                             const std::string& region);
    virtual bool GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string& parent, UINT64 mask,
                                 const std::string& region);
    virtual bool GetVMInfo(const std::string& name, const std::string& id, SVMInfoLib& vm, UINT64 mask,
                           const std::string& region);
    virtual bool GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region);
    // The host's id comes before its name, the reverse of GetHostInfo above. Copying the argument
    // order from one call to the other would pass the name as the id.
    virtual bool GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string& hostId,
                                      const std::string& hostName, UINT64 mask, const std::string& region);
    virtual bool GetInstanceConfigJson(const std::string& instance, std::string& json);
    // Images are returned in the same record type as virtual machines. The two masks are adjacent
    // and of one type, so the compiler cannot notice when they are exchanged.
    virtual bool GetTemplateInfoList(std::vector<SVMInfoLib>& list, const std::string& compartment, UINT64 mask,
                                     UINT64 mask2, const std::string& region);
    virtual bool GetTemplateInfoListFilterByName(std::vector<SVMInfoLib>& list, const std::string& name,
                                                 const std::string& compartment, UINT64 mask, UINT64 mask2,
                                                 const std::string& region);
    virtual bool GetTemplateInfo(const std::string& id, SVMInfoLib& record, const std::string& region);
    virtual bool GetStorageAttachmentForDisk(const std::string& volume, SStorageAttachmentInfoLib& attachment,
                                             const std::string& region);
    // Two results come back: the return value tells whether the query was answered, and the flag
    // carries the attachment state separately.
    virtual bool GetStorageAttachmentForDiskAndInstance(const std::string& volume, const std::string& instance,
                                                        SStorageAttachmentInfoLib& attachment, bool& notAttached,
                                                        const std::string& region);
    virtual bool GetContainerInfo(const std::string& name, const std::string& id, SContainerInfoLib& container,
                                  UINT64 mask, const std::string& region);
    virtual bool GetContainerInfoList(std::vector<SContainerInfoLib>& list, const std::string& parent, UINT64 mask,
                                      const std::string& region);
    virtual bool GetSnapshotInfoForSnapshotName(const std::string& snapshot, SSnapshotInfoLib& info);
    virtual bool GetKeyPairList(std::vector<SKeyPairInfoLib>& list);
    virtual bool GetKeyInfoForKeyName(const std::string& name, SKeyPairInfoLib& key);
    virtual bool GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list);
    virtual bool GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                                      const std::string& region);
    virtual bool GetInstanceShapeListForImage(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                                              const std::string& image, const std::string& availabilityDomain,
                                              const std::string& region);
    // The compartment comes first and the availability domain second.
    // GetBootVolumeAttachmentForInstance takes these two the other way round.
    virtual bool GetNetworkList(std::vector<SNetworkInfoLib>& list, const std::string& compartment,
                                const std::string& availabilityDomain, const std::string& region);
    virtual bool GetIPAssocation(std::string& vcable, std::vector<SIPAssociationLib>& list, UINT64 mask);
    virtual bool GetStorageAttachmentInfo(const std::string& compartment, const std::string& instance,
                                          std::vector<SStorageAttachmentInfoLib>& list, UINT64 mask,
                                          const std::string& region);
    // The record is the only argument besides the mask, with no separate name or id, so an
    // override has to take from it whatever tells it which disk is meant.
    virtual bool GetVolumeInfo(SDiskInfoLib& disk, UINT64 mask);
    virtual bool GetSnapshotInfo(std::vector<SDiskInfoLib>& disks);
    // The list of users is the one vector here that is passed by value; changes an override makes
    // to it do not reach the caller.
    virtual bool GetAllSnapshotsInfoForUsers(std::vector<SSnapshotInfoLib>& list, std::vector<std::string> users);
    virtual bool GetOrchestrationForVM(const std::string& instancePath, const std::string& kind,
                                       std::string& orchestration);
    // The index helpers return the number itself, so success and failure share one value and there
    // is no flag to test.
    virtual int GetAvailableDiskIndexForVM(const std::string& instance);
    virtual bool GetOrchestrationInfo(const std::string& name, SOrchestrationInfoLib& orchestration);
    virtual int GetAvailableIndexPos(const SVMInfoLib& vm);
    virtual bool GetDBInstanceInfo(const std::string& name, SOracleDBInstanceInfoLib& db);
    virtual bool GetDBInstanceList(std::vector<SOracleDBInstanceInfoLib>& list);
    virtual bool GetComputeNodeList(const std::string& name, std::vector<SOracleDBComputeNodeLib>& list);
    virtual bool GetSSHKeysList(std::vector<SOracleSSHKeyLib>& list);
    virtual bool GetSSHKeyByName(const std::string& name, SOracleSSHKeyLib& key);
    // Shares its name with the two-argument form below and is told apart by the number of
    // arguments: four here give separate strings, two there fill one job record.
    virtual bool QueryBackupRestoreJobStatus(std::string url, std::string& status, std::string& tag,
                                             std::string& response);
    virtual bool WaitForBoot(SVMInfoLib& vm, int timeoutSeconds, bool waitForIP, const std::string& region);
    virtual bool QueryBackupRestoreJobStatus(const std::string& url, SOracleJobInfoLib& job);
    virtual bool GetJavaInstanceList(std::vector<SJavaInstanceInfoLib>& list);
    virtual bool GetMySQLInstanceList(std::vector<SMySQLInstanceInfoLib>& list);
    virtual bool QueryJavaMySQLBackupRestoreJobStatus(const std::string& url, SJavaMySQLJobInfoLib& job);
    virtual bool GetRegionInfoList(std::vector<SRegionInfoLib>& list, UINT64 mask);
    virtual bool GetSubscribedRegionInfoList(std::vector<SRegionInfoLib>& list, UINT64 mask);
    // The mask stands before the compartment and region, unlike in the container list, where it
    // follows the parent.
    virtual bool GetAvailabilityDomainList(std::vector<SAvailabilityDomainInfoLib>& list, UINT64 mask,
                                           const std::string& compartment, const std::string& region);
    virtual bool GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                               const std::string& region);
    virtual bool GetBootVolumeAttachmentForInstance(const std::string& instance, const std::string& availabilityDomain,
                                                    const std::string& compartment,
                                                    SStorageAttachmentInfoLib& attachment, const std::string& region);
    virtual bool CheckIfDiskExists(const std::string& volume, bool& exists, const std::string& region);
    virtual bool GetBucketListForCompartment(std::vector<SStorageBucketInfoLib>& list, const std::string& compartment,
                                             UINT64 mask, const std::string& region);
    virtual bool GetNamespaceForTenant(std::string& ns);
    virtual bool GetDbSystemList(std::vector<SOCIDbSystemInfoLib>& list, const std::string& compartment);
    virtual bool GetDatabaseList(std::vector<SOCIDatabaseInfoLib>& list, const std::string& compartment,
                                 const std::string& dbHome);
    virtual bool GetDbBackupList(std::vector<SOCIDbBackupInfoLib>& list, const std::string& compartment,
                                 const std::string& database);
    virtual bool GetDbHomeList(std::vector<SOCIDbHomeInfoLib>& list, const std::string& compartment,
                               const std::string& dbSystem);
    virtual bool GetDbNodeList(std::vector<SOCIDbNodeInfoLib>& list, const std::string& compartment,
                               const std::string& dbSystem);
    virtual bool GetDatabaseInfo(SOCIDatabaseInfoLib& database, const std::string& id);
    virtual bool GetDbBackupInfo(SOCIDbBackupInfoLib& backup, const std::string& id);
    virtual bool GetListFromLink(const std::string& link, std::vector<std::string>& names);
    virtual bool GetListFromLink(const std::string& link, std::vector<SOracleSSHKeyLib>& keys);
    // The level count is a signed int, so an override has to decide what zero and negative values
    // mean.
    virtual bool GetResourceNamesFromURITraversal(const std::string& root, int levels, std::vector<std::string>& names);

    // The connection's account path.
    std::string getUser();

protected:
    // Declared first of the three members, so it is constructed before the pointers are set.
    // Derived classes can log through it as the fallbacks do.
    OtDebug oDebug;
    // Must stay valid for as long as queries are made, since getUser follows it on each call.
    COracleCloudBaseConnection* pConnection;
    // Hides the public member of the same name in the error handler base. Assigning this one later
    // does not change the parser that SetLastErrorFromResponse uses; both must be set to switch
    // parsers.
    COracleCloudParser* pParser;
};

}  // namespace OracleCloudSDKWrapper
