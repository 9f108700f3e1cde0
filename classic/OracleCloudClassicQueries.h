#pragma once

#include <string>
#include <vector>

#include "host/Export.h"
#include "interfaces/OracleCloudBaseQueries.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

// Read side of the Classic cloud: Compute Classic instances, images, volumes,
// snapshots, attachments, keys and networks, found by walking the container
// tree of the account, and the database, Java and MySQL platform services.
// Every answer is read from the service; nothing is cached. Calls between the
// operations of this class go through its virtual operations, so a derived
// class that overrides one changes the combined ones too. The region
// arguments are accepted and ignored.
class OCSDK_EXPORT COracleCloudClassicQueries : public COracleCloudBaseQueries {
public:
    // Neither pointer is owned.
    COracleCloudClassicQueries(COracleCloudBaseConnection* connection, COracleCloudParser* parser);
    ~COracleCloudClassicQueries() override;

    // No request; the record or list stays unchanged.
    bool GetClusterInfo(const std::string& name, const std::string& id, SClusterInfoLib& cluster, UINT64 mask) override;
    bool GetClusterInfoList(std::vector<SClusterInfoLib>& list, const std::string& parent, UINT64 mask) override;
    // No request: the host is named after name.
    bool GetHostInfo(const std::string& name, const std::string& id, SHostInfoLib& host, UINT64 mask,
                     const std::string& region) override;
    // One host per user container of the account's identity domain.
    bool GetHostInfoList(std::vector<SHostInfoLib>& list, const std::string& parent, UINT64 mask,
                         const std::string& region) override;
    // An id holding "/" is a full instance name; any other id is looked for
    // among all instances. The mask selects the IP address and the disks
    // (with their snapshots).
    bool GetVMInfo(const std::string& name, const std::string& id, SVMInfoLib& vm, UINT64 mask,
                   const std::string& region) override;
    // Clears the list first.
    bool GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64 mask, const std::string& region) override;
    // hostName is the user whose instances are listed; hostId is not read.
    bool GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string& hostId, const std::string& hostName,
                              UINT64 mask, const std::string& region) override;
    // The instance object as the service sends it.
    bool GetInstanceConfigJson(const std::string& instance, std::string& json) override;
    // Machine images; clears the list first.
    bool GetTemplateInfoList(std::vector<SVMInfoLib>& list, const std::string& compartment, UINT64 mask, UINT64 mask2,
                             const std::string& region) override;
    bool GetTemplateInfo(const std::string& id, SVMInfoLib& record, const std::string& region) override;
    // True with the record unchanged when the volume is not attached; false
    // when more than one attachment names it.
    bool GetStorageAttachmentForDisk(const std::string& volume, SStorageAttachmentInfoLib& attachment,
                                     const std::string& region) override;
    // No request; the record stays unchanged.
    bool GetContainerInfo(const std::string& name, const std::string& id, SContainerInfoLib& container, UINT64 mask,
                          const std::string& region) override;
    // One container per identity-domain container listed below "instance".
    bool GetContainerInfoList(std::vector<SContainerInfoLib>& list, const std::string& parent, UINT64 mask,
                              const std::string& region) override;
    bool GetSnapshotInfoForSnapshotName(const std::string& snapshot, SSnapshotInfoLib& info) override;
    // Clears the list first.
    bool GetKeyPairList(std::vector<SKeyPairInfoLib>& list) override;
    bool GetKeyInfoForKeyName(const std::string& name, SKeyPairInfoLib& key) override;
    // Clears the list first.
    bool GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list) override;
    bool GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list, const std::string& compartment,
                              const std::string& region) override;
    bool GetNetworkList(std::vector<SNetworkInfoLib>& list, const std::string& compartment,
                        const std::string& availabilityDomain, const std::string& region) override;
    // Mask 0: no request, true.
    bool GetIPAssocation(std::string& vcable, std::vector<SIPAssociationLib>& list, UINT64 mask) override;
    // Mask 0: no request, true. Otherwise the first volume found under
    // disk.strName replaces the whole record (true with nothing found).
    bool GetVolumeInfo(SDiskInfoLib& disk, UINT64 mask) override;
    // Appends to each disk the snapshots of its volume.
    bool GetSnapshotInfo(std::vector<SDiskInfoLib>& disks) override;
    // An empty user list reads the snapshots of the account's own user.
    bool GetAllSnapshotsInfoForUsers(std::vector<SSnapshotInfoLib>& list, std::vector<std::string> users) override;
    // The JSON text of the one orchestration named instancePath + "_" + kind.
    bool GetOrchestrationForVM(const std::string& instancePath, const std::string& kind,
                               std::string& orchestration) override;
    // Index for the next attachment of the instance: one above the largest
    // in use, 0 without any; -1 on failure or when no slot is left.
    int GetAvailableDiskIndexForVM(const std::string& instance) override;
    bool GetOrchestrationInfo(const std::string& name, SOrchestrationInfoLib& orchestration) override;
    // Lowest free disk slot 1 to 10 of the record, 0 when all are used; no request.
    int GetAvailableIndexPos(const SVMInfoLib& vm) override;
    bool GetDBInstanceInfo(const std::string& name, SOracleDBInstanceInfoLib& db) override;
    bool GetDBInstanceList(std::vector<SOracleDBInstanceInfoLib>& list) override;
    bool GetComputeNodeList(const std::string& name, std::vector<SOracleDBComputeNodeLib>& list) override;
    bool GetSSHKeysList(std::vector<SOracleSSHKeyLib>& list) override;
    bool GetSSHKeyByName(const std::string& name, SOracleSSHKeyLib& key) override;
    // Polls every 5 s until the instance runs and, when waitForIP, has an IP
    // address. Past the timeout, an instance seen running counts as booted.
    bool WaitForBoot(SVMInfoLib& vm, int timeoutSeconds, bool waitForIP, const std::string& region) override;
    using COracleCloudBaseQueries::QueryBackupRestoreJobStatus;
    // url: a path relative to the service endpoint, or an absolute URL on
    // the connection's own server; any other host is refused unsent.
    bool QueryBackupRestoreJobStatus(const std::string& url, SOracleJobInfoLib& job) override;
    bool GetJavaInstanceList(std::vector<SJavaInstanceInfoLib>& list) override;
    bool GetMySQLInstanceList(std::vector<SMySQLInstanceInfoLib>& list) override;
    // url as for QueryBackupRestoreJobStatus.
    bool QueryJavaMySQLBackupRestoreJobStatus(const std::string& url, SJavaMySQLJobInfoLib& job) override;
    // One data centre named after the account's identity-domain container; no request.
    bool GetDCInfoList(std::vector<SDataCenterInfoLib>& list, UINT64 mask, UINT64 mask2,
                       const std::string& region) override;
    // The names in a directory listing of link.
    bool GetListFromLink(const std::string& link, std::vector<std::string>& names) override;
    // The database service's SSH credentials under link.
    bool GetListFromLink(const std::string& link, std::vector<SOracleSSHKeyLib>& keys) override;
    // The names levels listings below root; entries already in names are
    // listed too. A failed listing is logged and skipped.
    bool GetResourceNamesFromURITraversal(const std::string& root, int levels,
                                          std::vector<std::string>& names) override;

    // Attachments of one instance (its full name); mask 0: no request, true.
    using COracleCloudBaseQueries::GetStorageAttachmentInfo;
    bool GetStorageAttachmentInfo(const std::string& unused, const std::string& instance,
                                  std::vector<SStorageAttachmentInfoLib>& list, UINT64 mask);

    // The objects listed under link ("/" appended unless it ends the link),
    // appended to list; directory asks for a directory listing. Instantiated
    // for SHostInfoLib, SIPAssociationLib, SStorageAttachmentInfoLib,
    // SDiskInfoLib, SVMInfoLib, SSnapshotInfoLib, SInstanceShapeInfoLib,
    // SNetworkInfoLib, SContainerInfoLib, std::string (each object as its
    // JSON text), SOracleDBInstanceInfoLib, SOracleDBComputeNodeLib,
    // SJavaInstanceInfoLib, SMySQLInstanceInfoLib, SKeyPairInfoLib and
    // SSecurityGroupInfoLib.
    template <typename T>
    bool GetListFromLink(const std::string& link, std::vector<T>& list, bool directory);
    // The one object at link, unchanged. Instantiated for SSnapshotInfoLib,
    // SOrchestrationInfoLib, SOracleDBInstanceInfoLib and SKeyPairInfoLib.
    template <typename T>
    bool GetObjectFromLink(const std::string& link, T& record);
    // Clears list, then walks levels - 1 directory listings below root and
    // reads the objects of every container reached. Instantiated for
    // SVMInfoLib, SKeyPairInfoLib and SSecurityGroupInfoLib.
    template <typename T>
    bool GetListFromURITraversal(const std::string& root, int levels, std::vector<T>& list);
};

}  // namespace OracleCloudSDKWrapper
