/*
 * Supplies the default answers for cloud operations: nearly all return false at once, without
 * contacting the service or touching their arguments. A derived class replaces those it supports,
 * and virtual dispatch brings a call here when it has not. Some defaults also write a debug line,
 * while the rest refuse silently. The user, the domain and the delete by link do real work through
 * the connection, which must therefore be non-null and outlive this object.
 */
#include "interfaces/OracleCloudBaseOperations.h"

#include "internal/DeleteLink.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

// The parser is handed to the error handler base as well as kept here, so both work with the same
// one. Both limits start at 0, which is what the getters report until a derived class sets them.
COracleCloudBaseOperations::COracleCloudBaseOperations(COracleCloudBaseConnection* connection,
                                                       COracleCloudParser* parser)
    : COracleCloudErrorHandler(parser),
      oDebug(nullptr),
      pConnection(connection),
      pParser(parser),
      nOperationTimeout(0),
      nOperationWaitTime(0) {}

COracleCloudBaseOperations::~COracleCloudBaseOperations() {
    // The pointers are only cleared, not deleted, since their owner lies elsewhere. Derived
    // destructors have already run by now, so they could still use both.
    pConnection = nullptr;
    pParser = nullptr;
}

// The connection is dereferenced without a check, so an object built with a null connection cannot
// answer this or getDomain.
std::string COracleCloudBaseOperations::getUser() { return pConnection->getUser(); }
std::string COracleCloudBaseOperations::getDomain() { return pConnection->getIdentityDomain(); }

// The parameters are unnamed because nothing reads them: vm stays as the caller passed it. No last
// error is recorded here either, so a refusal looks to the caller like a failure without a
// message.
bool COracleCloudBaseOperations::DeployVM(SVMInfoLib&, const std::string&) { return false; }
bool COracleCloudBaseOperations::DeleteVM(const std::string&, const std::string&, bool, bool) { return false; }
bool COracleCloudBaseOperations::PowerOffInstance(const std::string&) { return false; }
bool COracleCloudBaseOperations::PowerOnInstance(const std::string&) { return false; }
// The bool reference is not written on this path, so a caller that reads it after a false result
// must have initialised it.
bool COracleCloudBaseOperations::CreateVolumeAttachmentToInstance(const SDiskInfoLib&, const SVMInfoLib&, bool&,
                                                                  SStorageAttachmentInfoLib&) {
    return false;
}
bool COracleCloudBaseOperations::CreateVolume(SDiskInfoLib&, const std::string&) { return false; }
// A false result leaves the snapshot record as it was, so its fields must not be read as those of
// a new snapshot.
bool COracleCloudBaseOperations::CreateSnapshotForVolume(const std::string&, const std::string&, const std::string&,
                                                         SSnapshotInfoLib&) {
    return false;
}
bool COracleCloudBaseOperations::CreateVolumeFromSnapshot(const SSnapshotInfoLib&, SDiskInfoLib&) { return false; }
bool COracleCloudBaseOperations::DeleteVolumeSnapshot(const std::string&) { return false; }
bool COracleCloudBaseOperations::DeleteVolume(const std::string&) { return false; }
bool COracleCloudBaseOperations::DeleteStorageAttachment(const SStorageAttachmentInfoLib&, bool) { return false; }
// False here means only that nothing was confirmed, not that attachments remain. A loop that polls
// until true would run to its own limit.
bool COracleCloudBaseOperations::AreAllAttachmentsDeleted(const std::vector<std::string>&) { return false; }
bool COracleCloudBaseOperations::MakeVolumeBootable(const SDiskInfoLib&) { return false; }
bool COracleCloudBaseOperations::ClearDescriptionForVolume(const SDiskInfoLib&) { return false; }
// A false from this default is no proof that the volume is absent, so it should not by itself lead
// to creating one.
bool COracleCloudBaseOperations::DoesVolumeExist(const std::string&, const std::string&) { return false; }
bool COracleCloudBaseOperations::DeployVMFromOrchestration(SVMInfoLib&, SOrchestrationInfoLib&) { return false; }
// The second string, which the header names instanceId, keeps its earlier content.
bool COracleCloudBaseOperations::DeployVMFromLaunchPlan(const std::string&, std::string&) { return false; }
bool COracleCloudBaseOperations::LaunchInstance(SVMInfoLib&) { return false; }
bool COracleCloudBaseOperations::RebootInstance(const std::string&) { return false; }
bool COracleCloudBaseOperations::CreateDBInstance(SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudBaseOperations::DeleteDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudBaseOperations::ScaleDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudBaseOperations::StartDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudBaseOperations::StopDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudBaseOperations::RestartDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
// Both output strings are left alone, so strings reused from an earlier call still hold that
// call's values. The same goes for the other PaaS backup, restore and delete defaults below.
bool COracleCloudBaseOperations::BackupDBInstance(const SOracleDBInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                  std::string&, std::string&) {
    return false;
}
bool COracleCloudBaseOperations::RestoreDBInstance(const SOracleDBInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                   std::string&, std::string&) {
    return false;
}
bool COracleCloudBaseOperations::DeleteDBBackup(const SOracleDBInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                std::string&, std::string&) {
    return false;
}
bool COracleCloudBaseOperations::BackupJavaInstance(const SJavaInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                    std::string&, std::string&) {
    return false;
}
bool COracleCloudBaseOperations::RestoreJavaInstance(const SJavaInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                     std::string&, std::string&) {
    return false;
}
bool COracleCloudBaseOperations::DeleteJavaBackup(const SJavaInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                  std::string&, std::string&) {
    return false;
}
bool COracleCloudBaseOperations::BackupMySQLInstance(const SMySQLInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                     std::string&, std::string&) {
    return false;
}
bool COracleCloudBaseOperations::RestoreMySQLInstance(const SMySQLInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                      std::string&, std::string&) {
    return false;
}
bool COracleCloudBaseOperations::DeleteMySQLBackup(const SMySQLInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                   std::string&, std::string&) {
    return false;
}
// This overload is told apart by its first parameter type and by having one output string instead
// of two. The database record is taken by non-const reference, so a temporary or const record does
// not bind to it.
bool COracleCloudBaseOperations::BackupDBInstance(SOCIDatabaseInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                  std::string&) {
    return false;
}
bool COracleCloudBaseOperations::RestoreDBInstance(SOCIDatabaseInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                   std::string&) {
    return false;
}
bool COracleCloudBaseOperations::DeleteDBBackup(SOCIDatabaseInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                std::string&) {
    return false;
}
// The value is discarded: after SetOperationTimeout(600) on an object that keeps this default,
// GetOperationTimeout still returns what it did before.
void COracleCloudBaseOperations::SetOperationTimeout(unsigned int) {}
bool COracleCloudBaseOperations::UploadToObjectStorage(const std::string&, const std::string&, const std::string&,
                                                       const std::string&) {
    // The signature text from __PRETTY_FUNCTION__ shows which operation was refused. The line has
    // level 1, so it is dropped at the default log level of 0 and the false result is then the
    // sole sign.
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
// The image record is not filled in, so no image identifier can be taken from it after this
// refusal.
bool COracleCloudBaseOperations::CreateImage(const std::string&, const std::string&, const std::string&,
                                             SImageInfoLib&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
bool COracleCloudBaseOperations::DeployVMFromBootDisk(SVMInfoLib&, const std::string&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
// False does not tell whether the object exists; nothing was asked of the service.
bool COracleCloudBaseOperations::DeleteStorageObject(const std::string&, const std::string&, const std::string&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
bool COracleCloudBaseOperations::DeleteImage(const std::string&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}
bool COracleCloudBaseOperations::AttachVnic(const SVMInfoLib&, const SVNicInfoLib&) {
    oDebug.Debug(__PRETTY_FUNCTION__, "NOT IMPLEMENTED");
    return false;
}

// DELETE of the link with an empty body; a failure keeps the service's
// message as the last error.
bool COracleCloudBaseOperations::DeleteObjectFromLink(const std::string& link) {
    // Passing this object as the error handler is what lets the helper record the failure where
    // the caller of this method will look for it.
    return internal::DeleteLink(*pConnection, *this, link);
}

}  // namespace OracleCloudSDKWrapper
