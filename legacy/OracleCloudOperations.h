#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"
#include "host/OtDebug.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "json/json_spirit.h"
#include "legacy/OracleCloudConnection.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {

class COracleCloudParser;

// The older form of COracleCloudClassicOperations over the legacy
// connection: the same requests, bodies, waits and messages, without virtual
// operations. It differs where its callers expect it to: a wait keeps
// polling through "terminal_error", every network interface of a launch
// plan carries "ip", an orchestration deploy hands the launched instance
// back, a database backup always sends an empty body, a restore goes by tag
// or to the latest backup, and job locations keep the header's line end.
// The wait timeout and poll interval come from
// "nOracleCloudOperationTimeout" and "nOracleCloudOperationWaitTime".
class OCSDK_EXPORT COracleCloudOperations : public COracleCloudErrorHandler {
public:
    // Neither pointer is owned.
    COracleCloudOperations(COracleCloudConnection* connection, COracleCloudParser* parser);
    ~COracleCloudOperations();
    COracleCloudOperations(const COracleCloudOperations&) = delete;
    COracleCloudOperations& operator=(const COracleCloudOperations&) = delete;

    void SetOperationTimeout(unsigned int seconds);
    // name is not read; with wait, polls until the instance answers 404.
    bool DeleteVM(const std::string& name, const std::string& instance, bool wait);
    // DELETE of the link with an empty body; a failure keeps the service's
    // message as the last error.
    bool DeleteObjectFromLink(const std::string& path);

    // Instances.
    bool DeployVM(SVMInfoLib& vm, const std::string& image);
    bool LaunchInstance(SVMInfoLib& vm);
    bool DeployVMFromLaunchPlan(const std::string& launchPlan, std::string& instanceId);
    // The instance object of a launch plan; false (logged) without a
    // bootable disk at index 1.
    bool prepareInstanceJson(const SVMInfoLib& vm, json_spirit::mObject& instance);
    // After the orchestration is active, vm becomes the instance it
    // launched, when the reply named one.
    bool DeployVMFromOrchestration(SVMInfoLib& vm, SOrchestrationInfoLib& orchestration);
    bool RebootInstance(const std::string& instance);
    bool PowerOffInstance(const std::string& instance);
    bool PowerOnInstance(const std::string& instance);
    // PUT of the desired state; no wait.
    bool changeInstancePowerState(const std::string& instance, const std::string& desiredState);

    // Storage.
    bool CreateVolume(SDiskInfoLib& disk, const std::string& owner);
    bool CreateSnapshotForVolume(const std::string& volume, const std::string& description, const std::string& name,
                                 SSnapshotInfoLib& snapshot);
    bool CreateVolumeFromSnapshot(const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk);
    bool CreateVolumeAttachmentToInstance(const SDiskInfoLib& disk, const SVMInfoLib& vm,
                                          SStorageAttachmentInfoLib& attachment);
    bool DeleteVolumeSnapshot(const std::string& snapshot);
    bool DeleteVolume(const std::string& volume);
    // Never waits: AreAllAttachmentsDeleted tells when it is gone.
    bool DeleteStorageAttachment(const SStorageAttachmentInfoLib& attachment);
    bool DoesVolumeExist(const std::string& name, const std::string& owner);
    bool AreAllAttachmentsDeleted(const std::vector<std::string>& attachments);
    bool MakeVolumeBootable(const SDiskInfoLib& disk);
    bool ClearDescriptionForVolume(const SDiskInfoLib& disk);

    // Database platform service.
    bool CreateDBInstance(SOracleDBInstanceInfoLib& db);
    bool DeleteDBInstance(const SOracleDBInstanceInfoLib& db);
    bool ScaleDBInstance(const SOracleDBInstanceInfoLib& db);
    bool StartDBInstance(const SOracleDBInstanceInfoLib& db);
    bool StopDBInstance(const SOracleDBInstanceInfoLib& db);
    bool RestartDBInstance(const SOracleDBInstanceInfoLib& db);
    // POST of a lifecycle operation ("start", "stop", "restart").
    bool DBInstancePowerOp(const std::string& operation, const SOracleDBInstanceInfoLib& db);
    // An empty body; jobLocation is the "location" header's value with the
    // header's line end.
    bool BackupDBInstance(const SOracleDBInstanceInfoLib& db, std::string& response, std::string& jobLocation);
    // To the backup tagged tag, or to the latest one when tag is empty;
    // jobLocation as for BackupDBInstance.
    bool RestoreDBInstance(const SOracleDBInstanceInfoLib& db, std::string& response, const std::string& tag,
                           std::string& jobLocation);

    // The request routines and waits of COracleCloudClassicOperations, with
    // the same record instances; the end-state wait ends early on "error"
    // only.
    bool WaitForLinkTo404(const std::string& path);
    bool PutObjectToLink(const std::string& path, const std::string& text);
    bool PostObjectToLink(const std::string& path, const std::string& text);
    bool PostObjectToLinkAndGetResult(const std::string& path, const std::string& text, std::string& reply);
    template <typename T>
    bool PostObjectToLinkAndGetResult(const std::string& path, const std::string& text, T& record);
    template <typename T>
    bool PutObjectToLinkAndGetResult(const std::string& path, const std::string& text, T& record);
    template <typename T>
    bool WaitForObjectToReachEndState(const std::string& path, T& record, const std::string& endState);

    // The connection's account path and identity domain.
    std::string getUser() { return pConnection->getUser(); }
    std::string getDomain() { return pConnection->getIdentityDomain(); }

protected:
    OtDebug oDebug;
    COracleCloudConnection* pConnection;
    COracleCloudParser* pParser;
    // Limits of the wait loops, in seconds.
    uint32_t nOperationTimeout;
    uint32_t nOperationWaitTime;
};

}  // namespace OracleCloudSDKWrapper
