#pragma once

#include <string>
#include <vector>

#include "host/Export.h"
#include "host/OtDebug.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "legacy/OracleCloudConnection.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

class COracleCloudParser;

// The older form of COracleCloudClassicQueries over the legacy connection:
// the same requests and answers, without virtual operations, region
// arguments, the boot wait or the Java and MySQL listings. Its operations
// call each other directly.
class OCSDK_EXPORT COracleCloudQueries : public COracleCloudErrorHandler {
public:
    // Neither pointer is owned.
    COracleCloudQueries(COracleCloudConnection* connection, COracleCloudParser* parser);
    ~COracleCloudQueries();
    COracleCloudQueries(const COracleCloudQueries&) = delete;
    COracleCloudQueries& operator=(const COracleCloudQueries&) = delete;

    // No request; the record or list stays unchanged.
    bool GetClusterInfo(const std::string& name, const std::string& id, SClusterInfoLib& cluster, UINT64 mask);
    bool GetClusterInfoList(std::vector<SClusterInfoLib>& list, UINT64 mask);
    // No request: the host is named after name.
    bool GetHostInfo(const std::string& name, const std::string& id, SHostInfoLib& host, UINT64 mask);
    // One host per user container of the account's identity domain.
    bool GetHostInfoList(std::vector<SHostInfoLib>& list, UINT64 mask);
    // An id holding "/" is a full instance name; any other id is looked for
    // among all instances. The mask selects the IP address and the disks
    // (with their snapshots).
    bool GetVMInfo(const std::string& name, const std::string& id, SVMInfoLib& vm, UINT64 mask);
    // Clears the list first.
    bool GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64 mask);
    // The instances of one user of the account's identity domain.
    bool GetVMInfoListForUser(std::vector<SVMInfoLib>& list, const std::string& user, UINT64 mask);
    // Machine images; clears the list first.
    bool GetTemplateInfoList(std::vector<SVMInfoLib>& list, UINT64 mask, UINT64 mask2);
    bool GetTemplateInfo(const std::string& id, SVMInfoLib& record);
    // True with the record unchanged when the volume is not attached; false
    // when more than one attachment names it.
    bool GetStorageAttachmentForDisk(const std::string& volume, SStorageAttachmentInfoLib& attachment);
    // No request; the record stays unchanged.
    bool GetContainerInfo(const std::string& name, const std::string& id, SContainerInfoLib& container, UINT64 mask);
    // One container per identity-domain container listed below "instance".
    bool GetContainerInfoList(std::vector<SContainerInfoLib>& list, UINT64 mask);
    bool GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list);
    bool GetNetworkList(std::vector<SNetworkInfoLib>& list);
    // The status ("job_status", a text or one object) and the backup tag of
    // a database backup or restore job; response gets the reply. url: a path
    // relative to the service endpoint, or an absolute URL on the
    // connection's own server; any other host is refused unsent.
    bool QueryBackupRestoreJobStatus(std::string url, std::string& status, std::string& tag, std::string& response);
    // Mask 0: no request, true.
    bool GetIPAssocation(std::string& vcable, std::vector<SIPAssociationLib>& list, UINT64 mask);
    // Attachments of one instance (its full name); mask 0: no request, true.
    bool GetStorageAttachmentInfo(const std::string& unused, const std::string& instance,
                                  std::vector<SStorageAttachmentInfoLib>& list, UINT64 mask);
    // Mask 0: no request, true. Otherwise the first volume found under
    // disk.strName replaces the whole record (true with nothing found).
    bool GetVolumeInfo(SDiskInfoLib& disk, UINT64 mask);
    // Appends to each disk the snapshots of its volume.
    bool GetSnapshotInfo(std::vector<SDiskInfoLib>& disks);
    // An empty user list reads the snapshots of the account's own user.
    bool GetAllSnapshotsInfoForUsers(std::vector<SSnapshotInfoLib>& list, std::vector<std::string> users);
    // Clears the list first.
    bool GetKeyPairList(std::vector<SKeyPairInfoLib>& list);
    bool GetKeyInfoForKeyName(const std::string& name, SKeyPairInfoLib& key);
    // Clears the list first.
    bool GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>& list);
    bool GetSnapshotInfoForSnapshotName(const std::string& snapshot, SSnapshotInfoLib& info);
    // The JSON text of the one orchestration named instancePath + "_" + kind.
    bool GetOrchestrationForVM(const std::string& instancePath, const std::string& kind, std::string& orchestration);
    // The instance object as the service sends it.
    bool GetInstanceConfigJson(const std::string& instance, std::string& json);
    // Index for the next attachment of the instance: one above the largest
    // in use, 0 without any; -1 on failure or when no slot is left.
    int GetAvailableDiskIndexForVM(const std::string& instance);
    bool GetOrchestrationInfo(const std::string& name, SOrchestrationInfoLib& orchestration);
    // Lowest free disk slot 1 to 10 of the record, 0 when all are used; no request.
    int GetAvailableIndexPos(const SVMInfoLib& vm);
    // The names levels listings below root; entries already in names are
    // listed too. A failed listing is logged and skipped.
    bool GetResourceNamesFromURITraversal(const std::string& root, int levels, std::vector<std::string>& names);
    // The names in a directory listing of link.
    bool GetListFromLink(const std::string& link, std::vector<std::string>& names);
    // The database service's SSH credentials under link.
    bool GetListFromLink(const std::string& link, std::vector<SOracleSSHKeyLib>& keys);
    bool GetDBInstanceInfo(const std::string& name, SOracleDBInstanceInfoLib& db);
    bool GetDBInstanceList(std::vector<SOracleDBInstanceInfoLib>& list);
    bool GetComputeNodeList(const std::string& name, std::vector<SOracleDBComputeNodeLib>& list);
    bool GetSSHKeysList(std::vector<SOracleSSHKeyLib>& list);
    bool GetSSHKeyByName(const std::string& name, SOracleSSHKeyLib& key);

    // The generic fetches of COracleCloudClassicQueries, for the same records
    // but the Java and MySQL instances.
    template <typename T>
    bool GetListFromLink(const std::string& link, std::vector<T>& list, bool directory);
    template <typename T>
    bool GetObjectFromLink(const std::string& link, T& record);
    template <typename T>
    bool GetListFromURITraversal(const std::string& root, int levels, std::vector<T>& list);

    std::string getUser() { return pConnection->getUser(); }

protected:
    OtDebug oDebug;
    COracleCloudConnection* pConnection;
    COracleCloudParser* pParser;
};

}  // namespace OracleCloudSDKWrapper
