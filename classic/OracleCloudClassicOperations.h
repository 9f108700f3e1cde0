#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"
#include "interfaces/OracleCloudBaseOperations.h"
#include "json/json_spirit.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

namespace internal {
namespace classic {
template <class Connection>
struct Call;
}  // namespace classic
}  // namespace internal

// Write side of the Classic cloud: Compute instances, launch plans,
// orchestrations, storage volumes, snapshots and attachments, and the
// database, Java and MySQL platform services. The wait timeout and poll
// interval come from "nOracleCloudOperationTimeout" and
// "nOracleCloudOperationWaitTime"; SetOperationTimeout changes the timeout.
class OCSDK_EXPORT COracleCloudClassicOperations : public COracleCloudBaseOperations {
public:
    // Neither pointer is owned.
    COracleCloudClassicOperations(COracleCloudBaseConnection* connection, COracleCloudParser* parser);
    ~COracleCloudClassicOperations() override;

    // Instances.
    bool DeployVM(SVMInfoLib& vm, const std::string& image) override;
    bool DeleteVM(const std::string& name, const std::string& id, bool wait, bool preserveBootVolume) override;
    bool PowerOffInstance(const std::string& instance) override;
    bool PowerOnInstance(const std::string& instance) override;

    // Storage.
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
    bool MakeVolumeBootable(const SDiskInfoLib& disk) override;
    bool ClearDescriptionForVolume(const SDiskInfoLib& disk) override;
    bool DoesVolumeExist(const std::string& name, const std::string& owner) override;

    // Orchestrations, launch plans, reboots.
    bool DeployVMFromOrchestration(SVMInfoLib& vm, SOrchestrationInfoLib& orchestration) override;
    bool DeployVMFromLaunchPlan(const std::string& launchPlan, std::string& instanceId) override;
    bool LaunchInstance(SVMInfoLib& vm) override;
    bool RebootInstance(const std::string& instance) override;

    // Database, Java and MySQL platform services.
    bool CreateDBInstance(SOracleDBInstanceInfoLib& db) override;
    bool DeleteDBInstance(const SOracleDBInstanceInfoLib& db) override;
    bool ScaleDBInstance(const SOracleDBInstanceInfoLib& db) override;
    bool StartDBInstance(const SOracleDBInstanceInfoLib& db) override;
    bool StopDBInstance(const SOracleDBInstanceInfoLib& db) override;
    bool RestartDBInstance(const SOracleDBInstanceInfoLib& db) override;
    using COracleCloudBaseOperations::BackupDBInstance;
    using COracleCloudBaseOperations::DeleteDBBackup;
    using COracleCloudBaseOperations::RestoreDBInstance;
    bool BackupDBInstance(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib& options,
                          std::string& response, std::string& jobLocation) override;
    bool RestoreDBInstance(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib& options,
                           std::string& response, std::string& jobLocation) override;
    bool DeleteDBBackup(const SOracleDBInstanceInfoLib& db, const SPaaSBackupRestoreOptionsLib& options,
                        std::string& response, std::string& jobLocation) override;
    bool BackupJavaInstance(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                            std::string& response, std::string& jobLocation) override;
    bool RestoreJavaInstance(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                             std::string& response, std::string& jobLocation) override;
    bool DeleteJavaBackup(const SJavaInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                          std::string& response, std::string& jobLocation) override;
    bool BackupMySQLInstance(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                             std::string& response, std::string& jobLocation) override;
    bool RestoreMySQLInstance(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                              std::string& response, std::string& jobLocation) override;
    bool DeleteMySQLBackup(const SMySQLInstanceInfoLib& instance, const SPaaSBackupRestoreOptionsLib& options,
                           std::string& response, std::string& jobLocation) override;

    void SetOperationTimeout(unsigned int seconds) override;

    // The instance object of a launch plan; false (logged) without a
    // bootable disk at index 1.
    bool prepareInstanceJson(const SVMInfoLib& vm, json_spirit::mObject& instance);
    // PUT of the desired state; no wait.
    bool changeInstancePowerState(const std::string& instance, const std::string& desiredState);
    // POST of a lifecycle operation ("start", "stop", "restart").
    bool DBInstancePowerOp(const std::string& operation, const SOracleDBInstanceInfoLib& db);

    // Polls path until a GET answers HTTP 404 or the timeout passes.
    bool WaitForLinkTo404(const std::string& path);
    // Request routines: a failure keeps the service's message as the last
    // error.
    bool PutObjectToLink(const std::string& path, const std::string& text);
    bool PostObjectToLink(const std::string& path, const std::string& text);
    bool PostObjectToLinkAndGetResult(const std::string& path, const std::string& text, std::string& reply);
    // As above, with the reply parsed into record. Instantiated for
    // SSnapshotInfoLib, SDiskInfoLib, SStorageAttachmentInfoLib,
    // SOrchestrationInfoLib and SRebootInstanceReqInfoLib.
    template <typename T>
    bool PostObjectToLinkAndGetResult(const std::string& path, const std::string& text, T& record);
    // Instantiated for SDiskInfoLib.
    template <typename T>
    bool PutObjectToLinkAndGetResult(const std::string& path, const std::string& text, T& record);
    // Sleeps the poll interval, then reads path, until the record's state is
    // endState (copied into record, nothing else is), "error" or
    // "terminal_error", a read fails or the timeout passes. Instantiated for
    // SVMInfoLib, SDiskInfoLib, SStorageAttachmentInfoLib,
    // SOrchestrationInfoLib, SRebootInstanceReqInfoLib and
    // SOracleDBInstanceInfoLib.
    template <typename T>
    bool WaitForObjectToReachEndState(const std::string& path, T& record, const std::string& endState);

private:
    // The connection, parser, last error, log and wait settings for one call
    // of the shared Classic routines, logged under func.
    internal::classic::Call<COracleCloudBaseConnection> _Call(const char* func);
};

}  // namespace OracleCloudSDKWrapper
