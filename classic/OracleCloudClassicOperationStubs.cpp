/*
 * Answers false at once to every storage, database, Java and MySQL call defined here. No method
 * reads an argument, contacts a service or keeps state, so the calls need no order and do not
 * affect one another. Output arguments come back exactly as the caller passed them, and no error
 * text is set, so the return value is the only signal. The parameters are unnamed because no body
 * uses them; a method that gets a real body has to name them first.
 */
#include "classic/OracleCloudClassicOperations.h"

// Storage and platform-service operations: not yet offered.

namespace OracleCloudSDKWrapper {

// The flag and the attachment record are outputs that stay untouched, so a caller must look at the
// return value before using either.
bool COracleCloudClassicOperations::CreateVolumeAttachmentToInstance(const SDiskInfoLib&, const SVMInfoLib&, bool&,
                                                                     SStorageAttachmentInfoLib&) {
    return false;
}
// The disk record is not const, yet nothing is written to it, not even an id.
bool COracleCloudClassicOperations::CreateVolume(SDiskInfoLib&, const std::string&) { return false; }
bool COracleCloudClassicOperations::CreateSnapshotForVolume(const std::string&, const std::string&,
                                                            const std::string&, SSnapshotInfoLib&) {
    return false;
}
// The snapshot is not looked at and the disk record keeps the caller's values.
bool COracleCloudClassicOperations::CreateVolumeFromSnapshot(const SSnapshotInfoLib&, SDiskInfoLib&) {
    return false;
}
bool COracleCloudClassicOperations::DeleteVolumeSnapshot(const std::string&) { return false; }
bool COracleCloudClassicOperations::DeleteVolume(const std::string&) { return false; }
bool COracleCloudClassicOperations::DeleteStorageAttachment(const SStorageAttachmentInfoLib&, bool) { return false; }
// False here is a fixed answer and says nothing about the attachments named in the list; a loop
// waiting for true would not end by itself.
bool COracleCloudClassicOperations::AreAllAttachmentsDeleted(const std::vector<std::string>&) { return false; }
bool COracleCloudClassicOperations::MakeVolumeBootable(const SDiskInfoLib&) { return false; }
bool COracleCloudClassicOperations::ClearDescriptionForVolume(const SDiskInfoLib&) { return false; }
// Gives the same false for every volume, so it cannot be taken as proof that a volume is absent.
bool COracleCloudClassicOperations::DoesVolumeExist(const std::string&, const std::string&) { return false; }

// The instance record is passed by reference but comes back unchanged.
bool COracleCloudClassicOperations::CreateDBInstance(SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudClassicOperations::DeleteDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudClassicOperations::ScaleDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudClassicOperations::StartDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudClassicOperations::StopDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
bool COracleCloudClassicOperations::RestartDBInstance(const SOracleDBInstanceInfoLib&) { return false; }
// The operation's name is not examined, so a known and an unknown one get the same answer.
bool COracleCloudClassicOperations::DBInstancePowerOp(const std::string&, const SOracleDBInstanceInfoLib&) {
    return false;
}
// Both strings keep what they held before the call; text left in them from an earlier call is not
// a result of this one.
bool COracleCloudClassicOperations::BackupDBInstance(const SOracleDBInstanceInfoLib&,
                                                     const SPaaSBackupRestoreOptionsLib&, std::string&,
                                                     std::string&) {
    return false;
}
bool COracleCloudClassicOperations::RestoreDBInstance(const SOracleDBInstanceInfoLib&,
                                                      const SPaaSBackupRestoreOptionsLib&, std::string&,
                                                      std::string&) {
    return false;
}
bool COracleCloudClassicOperations::DeleteDBBackup(const SOracleDBInstanceInfoLib&,
                                                   const SPaaSBackupRestoreOptionsLib&, std::string&, std::string&) {
    return false;
}
bool COracleCloudClassicOperations::BackupJavaInstance(const SJavaInstanceInfoLib&,
                                                       const SPaaSBackupRestoreOptionsLib&, std::string&,
                                                       std::string&) {
    return false;
}
// Nothing is restored or changed, whatever the options say.
bool COracleCloudClassicOperations::RestoreJavaInstance(const SJavaInstanceInfoLib&,
                                                        const SPaaSBackupRestoreOptionsLib&, std::string&,
                                                        std::string&) {
    return false;
}
bool COracleCloudClassicOperations::DeleteJavaBackup(const SJavaInstanceInfoLib&,
                                                     const SPaaSBackupRestoreOptionsLib&, std::string&,
                                                     std::string&) {
    return false;
}
bool COracleCloudClassicOperations::BackupMySQLInstance(const SMySQLInstanceInfoLib&,
                                                        const SPaaSBackupRestoreOptionsLib&, std::string&,
                                                        std::string&) {
    return false;
}
bool COracleCloudClassicOperations::RestoreMySQLInstance(const SMySQLInstanceInfoLib&,
                                                         const SPaaSBackupRestoreOptionsLib&, std::string&,
                                                         std::string&) {
    return false;
}
// As with the other backup calls, false comes without a reason in either string.
bool COracleCloudClassicOperations::DeleteMySQLBackup(const SMySQLInstanceInfoLib&,
                                                      const SPaaSBackupRestoreOptionsLib&, std::string&,
                                                      std::string&) {
    return false;
}

}  // namespace OracleCloudSDKWrapper
