/*
 * Offers the instance, storage and database operations of the legacy stack, mostly as thin calls
 * into the shared classic routines. LEGACY_CALL packs what such a routine needs: connection,
 * parser, this object, the log, the calling function's name and the wait settings, with the stack
 * marked as kLegacy. Deletes also hand over a callback to DeleteObjectFromLink. Power changes meet
 * in one method for instances and one for databases, which differ from call to call only in the
 * word they pass.
 */
#include "legacy/OracleCloudOperations.h"

#include "classic/internal/ClassicInstances.h"
#include "classic/internal/ClassicPlatformServices.h"
#include "classic/internal/ClassicRequests.h"
#include "classic/internal/ClassicStorage.h"
#include "internal/DeleteLink.h"
#include "parsing/OracleCloudParser.h"

namespace OracleCloudSDKWrapper {

namespace classic = internal::classic;
namespace paths = internal::classic_paths;

// The shared Classic routines for one call, logged under the calling
// function, with the legacy stack's rules.
#define LEGACY_CALL                                                                              \
    classic::Call<COracleCloudConnection> {                                                      \
        *pConnection, *pParser, *this, oDebug, __PRETTY_FUNCTION__,                              \
            internal::PollTiming{nOperationWaitTime, nOperationTimeout}, classic::Stack::kLegacy \
    }

// Neither pointer is owned: connection and parser must outlive this object's use of them, and
// neither may be null once an operation runs, because LEGACY_CALL dereferences both.
COracleCloudOperations::COracleCloudOperations(COracleCloudConnection* connection, COracleCloudParser* parser)
    : COracleCloudErrorHandler(parser),
      oDebug(nullptr),
      pConnection(connection),
      pParser(parser),
      nOperationTimeout(0),
      nOperationWaitTime(0) {
    // Runs after both fields are set to 0, so a setting that is not written here stays 0 rather
    // than undefined.
    classic::ReadWaitSettings(nOperationTimeout, nOperationWaitTime);
}

COracleCloudOperations::~COracleCloudOperations() {
    pConnection = nullptr;
    pParser = nullptr;
}

// LEGACY_CALL builds its PollTiming anew from the fields each time, so a new timeout counts from
// the next operation on. nOperationWaitTime is left as it was.
void COracleCloudOperations::SetOperationTimeout(unsigned int seconds) { nOperationTimeout = seconds; }

bool COracleCloudOperations::DeleteObjectFromLink(const std::string& path) {
    // The deletes below come back here through their callbacks, so a change affects instances,
    // volumes, snapshots, attachments and databases alike.
    return internal::DeleteLink(*pConnection, *this, path);
}

// LEGACY_CALL is handed over as macro text, so pConnection, oDebug and __PRETTY_FUNCTION__ are
// resolved inside whatever function the text lands in. It must therefore stay defined at this
// point and up to the last method that uses it.
OCSDK_DEFINE_CLASSIC_ROUTINES(COracleCloudOperations, LEGACY_CALL)

// Instances.

bool COracleCloudOperations::DeployVM(SVMInfoLib& vm, const std::string& image) {
    return classic::DeployVM(LEGACY_CALL, vm, image);
}

bool COracleCloudOperations::prepareInstanceJson(const SVMInfoLib& vm, json_spirit::mObject& instance) {
    // Gets no connection or parser, only the log, the function name, the domain, vm and the stack:
    // it fills instance and leaves sending it to others.
    return classic::InstanceObject(oDebug, __PRETTY_FUNCTION__, getDomain(), vm, classic::Stack::kLegacy, instance);
}

bool COracleCloudOperations::LaunchInstance(SVMInfoLib& vm) { return classic::LaunchInstance(LEGACY_CALL, vm); }

bool COracleCloudOperations::DeployVMFromLaunchPlan(const std::string& launchPlan, std::string& instanceId) {
    return classic::DeployVMFromLaunchPlan(LEGACY_CALL, launchPlan, instanceId);
}

bool COracleCloudOperations::DeployVMFromOrchestration(SVMInfoLib& vm, SOrchestrationInfoLib& orchestration) {
    return classic::DeployVMFromOrchestration(LEGACY_CALL, vm, orchestration);
}

bool COracleCloudOperations::RebootInstance(const std::string& instance) {
    return classic::RebootInstance(LEGACY_CALL, instance);
}

bool COracleCloudOperations::PowerOffInstance(const std::string& instance) {
    // The state words differ from the method names: switching off asks for "shutdown", switching
    // on for "running". The call is logged under changeInstancePowerState for both, since
    // LEGACY_CALL expands there.
    return changeInstancePowerState(instance, "shutdown");
}

bool COracleCloudOperations::PowerOnInstance(const std::string& instance) {
    return changeInstancePowerState(instance, "running");
}

bool COracleCloudOperations::changeInstancePowerState(const std::string& instance, const std::string& desiredState) {
    return classic::ChangePowerState(LEGACY_CALL, instance, desiredState);
}

// Only instance selects what is deleted; the first argument is ignored.
bool COracleCloudOperations::DeleteVM(const std::string&, const std::string& instance, bool wait) {
    return classic::DeleteInstance(LEGACY_CALL, instance, wait,
                                   [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

// Storage.

bool COracleCloudOperations::CreateVolume(SDiskInfoLib& disk, const std::string& owner) {
    return classic::CreateVolume(LEGACY_CALL, disk, owner);
}

bool COracleCloudOperations::CreateSnapshotForVolume(const std::string& volume, const std::string& description,
                                                     const std::string& name, SSnapshotInfoLib& snapshot) {
    // Volume, description and name are all strings and go on in this order, so the compiler does
    // not notice a swap.
    return classic::CreateSnapshot(LEGACY_CALL, volume, description, name, snapshot);
}

bool COracleCloudOperations::CreateVolumeFromSnapshot(const SSnapshotInfoLib& snapshot, SDiskInfoLib& disk) {
    return classic::CreateVolumeFromSnapshot(LEGACY_CALL, snapshot, disk);
}

bool COracleCloudOperations::CreateVolumeAttachmentToInstance(const SDiskInfoLib& disk, const SVMInfoLib& vm,
                                                              SStorageAttachmentInfoLib& attachment) {
    return classic::AttachVolume(LEGACY_CALL, disk, vm, attachment);
}

bool COracleCloudOperations::DeleteVolumeSnapshot(const std::string& snapshot) {
    // The path constant selects the kind of object; snapshots and volumes otherwise take the same
    // route with the same flag.
    return classic::DeleteStorageObject(LEGACY_CALL, paths::kStorageSnapshot, snapshot, true,
                                        [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

bool COracleCloudOperations::DeleteVolume(const std::string& volume) {
    return classic::DeleteStorageObject(LEGACY_CALL, paths::kStorageVolume, volume, true,
                                        [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

bool COracleCloudOperations::DeleteStorageAttachment(const SStorageAttachmentInfoLib& attachment) {
    // Only strName of attachment is used. The flag is false here, while snapshots and volumes pass
    // true, so a common helper for the three would have to keep it as a parameter.
    return classic::DeleteStorageObject(LEGACY_CALL, paths::kStorageAttachment, attachment.strName, false,
                                        [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

bool COracleCloudOperations::DoesVolumeExist(const std::string& name, const std::string& owner) {
    return classic::DoesVolumeExist(LEGACY_CALL, name, owner);
}

bool COracleCloudOperations::AreAllAttachmentsDeleted(const std::vector<std::string>& attachments) {
    return classic::AreAllAttachmentsDeleted(LEGACY_CALL, attachments);
}

bool COracleCloudOperations::MakeVolumeBootable(const SDiskInfoLib& disk) {
    return classic::MakeVolumeBootable(LEGACY_CALL, disk);
}

bool COracleCloudOperations::ClearDescriptionForVolume(const SDiskInfoLib& disk) {
    return classic::ClearVolumeDescription(LEGACY_CALL, disk);
}

// Database platform service.

bool COracleCloudOperations::CreateDBInstance(SOracleDBInstanceInfoLib& db) {
    return classic::CreateDatabase(LEGACY_CALL, db);
}

bool COracleCloudOperations::DeleteDBInstance(const SOracleDBInstanceInfoLib& db) {
    return classic::DeleteDatabase(LEGACY_CALL, db,
                                   [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

bool COracleCloudOperations::ScaleDBInstance(const SOracleDBInstanceInfoLib& db) {
    return classic::ScaleDatabase(LEGACY_CALL, db);
}

bool COracleCloudOperations::StartDBInstance(const SOracleDBInstanceInfoLib& db) {
    return DBInstancePowerOp("start", db);
}

bool COracleCloudOperations::StopDBInstance(const SOracleDBInstanceInfoLib& db) {
    return DBInstancePowerOp("stop", db);
}

bool COracleCloudOperations::RestartDBInstance(const SOracleDBInstanceInfoLib& db) {
    return DBInstancePowerOp("restart", db);
}

bool COracleCloudOperations::DBInstancePowerOp(const std::string& operation, const SOracleDBInstanceInfoLib& db) {
    // The operation word is the only difference between start, stop and restart, and it is passed
    // on as it is.
    return classic::DatabasePowerOp(LEGACY_CALL, operation, db);
}

// No options: nothing asks the service to keep the backup for ever.
bool COracleCloudOperations::BackupDBInstance(const SOracleDBInstanceInfoLib& db, std::string& response,
                                              std::string& jobLocation) {
    return classic::BackupDatabase(LEGACY_CALL, db, SPaaSBackupRestoreOptionsLib(), response, jobLocation);
}

bool COracleCloudOperations::RestoreDBInstance(const SOracleDBInstanceInfoLib& db, std::string& response,
                                               const std::string& tag, std::string& jobLocation) {
    SPaaSBackupRestoreOptionsLib options;
    options.strTag = tag;
    // An empty tag gives bLatest true; a tag such as "T1" gives strTag "T1" and bLatest false. The
    // two are thus never set together, and a caller without a tag gets the latest backup by
    // leaving it empty.
    options.bLatest = tag.empty();
    return classic::RestoreDatabase(LEGACY_CALL, db, options, response, jobLocation);
}

#undef LEGACY_CALL

}  // namespace OracleCloudSDKWrapper
