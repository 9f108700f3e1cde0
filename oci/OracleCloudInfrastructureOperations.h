#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"
#include "interfaces/OracleCloudBaseOperations.h"
#include "json/json_spirit.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

// Write side of OCI: instances, volumes, attachments, backups, databases,
// images and object storage. The wait timeout and poll interval come from
// configuration ("nOCIOperationTimeout", "nOCIOperationWaitTime") and are
// fixed at construction; SetOperationTimeout changes nothing here.
class OCSDK_EXPORT COracleCloudInfrastructureOperations : public COracleCloudBaseOperations {
public:
    // Neither pointer is owned.
    COracleCloudInfrastructureOperations(COracleCloudBaseConnection* connection, COracleCloudParser* parser);
    ~COracleCloudInfrastructureOperations() override;

    // Instances.
    // The image goes into vm.strImageId first. Extra non-bootable disks are
    // created and attached after the launch; false when any of them failed.
    // Each volume made is named in its element of vm.vecDisks.
    bool DeployVM(SVMInfoLib& vm, const std::string& image) override;
    // name is not used on OCI.
    bool DeleteVM(const std::string& name, const std::string& id, bool wait, bool preserveBootVolume) override;
    bool PowerOffInstance(const std::string& instance) override;
    bool PowerOnInstance(const std::string& instance) override;
    // vm.strId takes the new id as soon as the launch is accepted, also when
    // the wait for "RUNNING" then fails.
    bool LaunchInstance(SVMInfoLib& vm) override;
    bool RebootInstance(const std::string& instance) override;
    // vm.strId takes the new id as soon as the launch is accepted; on success
    // the whole record becomes the new instance.
    bool DeployVMFromBootDisk(SVMInfoLib& vm, const std::string& bootVolume) override;
    bool AttachVnic(const SVMInfoLib& vm, const SVNicInfoLib& vnic) override;

    // Volumes, attachments and volume backups. A new volume's or
    // attachment's id reaches the caller's record as soon as the reply is
    // read, also when the wait then fails.
    bool CreateVolumeAttachmentToInstance(const SDiskInfoLib& disk, const SVMInfoLib& vm, bool& limitExceeded,
                                          SStorageAttachmentInfoLib& attachment) override;
    bool CreateVolume(SDiskInfoLib& disk, const std::string& owner) override;
    bool CreateSnapshotForVolume(const std::string& volume, const std::string& description, const std::string& name,
                                 SSnapshotInfoLib& snapshot) override;
    bool CreateVolumeFromSnapshot(const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk) override;
    bool DeleteVolumeSnapshot(const std::string& snapshot) override;
    bool DeleteVolume(const std::string& volume) override;
    bool DeleteStorageAttachment(const SStorageAttachmentInfoLib& attachment, bool wait) override;
    bool AreAllAttachmentsDeleted(const std::vector<std::string>& attachments) override;

    // Database systems and database backups. db.strDatabaseId takes the new
    // id once the reply is read; the wait's outcome does not change the answer.
    bool CreateDBInstance(SOracleDBInstanceInfoLib& db) override;
    bool DeleteDBInstance(const SOracleDBInstanceInfoLib& db) override;
    using COracleCloudBaseOperations::BackupDBInstance;
    using COracleCloudBaseOperations::DeleteDBBackup;
    using COracleCloudBaseOperations::RestoreDBInstance;
    bool BackupDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                          std::string& response) override;
    bool RestoreDBInstance(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                           std::string& response) override;
    bool DeleteDBBackup(SOCIDatabaseInfoLib& database, const SPaaSBackupRestoreOptionsLib& options,
                        std::string& response) override;

    // Images and object storage.
    bool UploadToObjectStorage(const std::string& ns, const std::string& bucket, const std::string& object,
                               const std::string& data) override;
    bool CreateImage(const std::string& ns, const std::string& bucket, const std::string& object,
                     SImageInfoLib& image) override;
    bool DeleteStorageObject(const std::string& ns, const std::string& bucket, const std::string& object) override;
    bool DeleteImage(const std::string& image) override;

    // The launch request of an instance from an image; false when the SSH
    // key text is not a readable key file (nothing is then sent).
    bool prepareInstanceJson(const SVMInfoLib& vm, json_spirit::mObject& body);
    // Sends an instance action and waits for the instance to reach endState.
    bool changeInstancePowerState(const std::string& instanceId, const std::string& action,
                                  const std::string& endState);

    bool GetStorageAttachmentInfo(const std::string& attachmentId, SStorageAttachmentInfoLib& attachment);
    bool CreateBootVolumeFromSnapshot(const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk);

    // Sleeps the poll interval, then reads path, until the record's state is
    // endState (copied into record, nothing else is), invalidState (empty
    // for none), a read fails or the timeout passes. Instantiated for
    // SVMInfoLib, SDiskInfoLib, SStorageAttachmentInfoLib,
    // SOracleDBInstanceInfoLib and SVnicAttachmentInfoLib.
    template <typename T>
    bool WaitForObjectToReachEndState(const std::string& path, T& record, const std::string& endState,
                                      const std::string& invalidState);
    // Polls every path until it answers HTTP 404 or reports deletedState.
    // Instantiated for SStorageAttachmentInfoLib.
    template <typename T>
    bool WaitForAllItemsToBeDeleted(std::vector<std::string> paths, const std::string& deletedState);

private:
    // Posts a launch body and waits for the new instance to run. created is
    // the instance as read from the reply; newId, when given, takes its id
    // as soon as the reply is read.
    bool _SubmitLaunch(const json_spirit::mObject& body, SVMInfoLib& created, std::string* newId);
};

}  // namespace OracleCloudSDKWrapper
