// Classic platform services: database service instances, and backups and
// restores of database, Java and MySQL service instances.
#include "classic/OracleCloudClassicOperations.h"
#include "classic/internal/ClassicPlatformServices.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

namespace classic = internal::classic;
namespace paths = internal::classic_paths;
using classic::JobSource;

// db is taken by non-const reference, unlike in the other database members here, so the shared
// routine can write back into the caller's record.
bool COracleCloudClassicOperations::CreateDBInstance(SOracleDBInstanceInfoLib& db) {
    return classic::CreateDatabase(_Call(__PRETTY_FUNCTION__), db);
}

// The routine receives a callback for the delete request itself, which keeps that request on this
// object's DeleteObjectFromLink, the same arrangement as in DeleteVM.
bool COracleCloudClassicOperations::DeleteDBInstance(const SOracleDBInstanceInfoLib& db) {
    return classic::DeleteDatabase(_Call(__PRETTY_FUNCTION__), db,
                                   [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

// The target size travels inside db, as there is no separate argument for it; the caller fills the
// record before the call.
bool COracleCloudClassicOperations::ScaleDBInstance(const SOracleDBInstanceInfoLib& db) {
    return classic::ScaleDatabase(_Call(__PRETTY_FUNCTION__), db);
}

// Start, stop and restart differ only in the word given to DBInstancePowerOp, so a change to the
// request belongs there and reaches all three.
bool COracleCloudClassicOperations::StartDBInstance(const SOracleDBInstanceInfoLib& db) {
    return DBInstancePowerOp("start", db);
}

bool COracleCloudClassicOperations::StopDBInstance(const SOracleDBInstanceInfoLib& db) {
    return DBInstancePowerOp("stop", db);
}

bool COracleCloudClassicOperations::RestartDBInstance(const SOracleDBInstanceInfoLib& db) {
    return DBInstancePowerOp("restart", db);
}

// The operation word is passed on unchanged, with no check at this level. Because the bundle is
// made here, log entries carry this signature whichever of the three public members was called.
bool COracleCloudClassicOperations::DBInstancePowerOp(const std::string& operation,
                                                      const SOracleDBInstanceInfoLib& db) {
    return classic::DatabasePowerOp(_Call(__PRETTY_FUNCTION__), operation, db);
}

// The database jobs have routines of their own instead of StartJavaMySQLJob, so a change to the
// Java and MySQL path does not carry over to them.
bool COracleCloudClassicOperations::BackupDBInstance(const SOracleDBInstanceInfoLib& db,
                                                     const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                                     std::string& jobLocation) {
    return classic::BackupDatabase(_Call(__PRETTY_FUNCTION__), db, options, response, jobLocation);
}

// Takes the same option record as the backup; BackupDatabase and RestoreDatabase each read it in
// their own way, and the outputs are response and jobLocation in both.
bool COracleCloudClassicOperations::RestoreDBInstance(const SOracleDBInstanceInfoLib& db,
                                                      const SPaaSBackupRestoreOptionsLib& options,
                                                      std::string& response, std::string& jobLocation) {
    return classic::RestoreDatabase(_Call(__PRETTY_FUNCTION__), db, options, response, jobLocation);
}

// Deleting a database backup is not offered on Classic.
bool COracleCloudClassicOperations::DeleteDBBackup(const SOracleDBInstanceInfoLib&, const SPaaSBackupRestoreOptionsLib&,
                                                   std::string&, std::string&) {
    // No request goes out and neither output string is touched, so after this false a caller finds
    // in response and jobLocation whatever it put there.
    return false;
}

bool COracleCloudClassicOperations::BackupJavaInstance(const SJavaInstanceInfoLib& instance,
                                                       const SPaaSBackupRestoreOptionsLib& options,
                                                       std::string& response, std::string& jobLocation) {
    // Of the instance only strServiceName is read: for a service named svc1 the address pieces are
    // kJavaInstances, svc1 and "/backups/". The body is built from the options before
    // StartJavaMySQLJob is entered, and the sentence after it is the error text for a body that
    // could not be formed.
    return classic::StartJavaMySQLJob(_Call(__PRETTY_FUNCTION__), paths::kJavaInstances, instance.strServiceName,
                                      "/backups/", classic::JavaBackupBody(options),
                                      "The Request json could not be formed for backup Java instance",
                                      JobSource::kLocationHeader, response, jobLocation);
}

bool COracleCloudClassicOperations::RestoreJavaInstance(const SJavaInstanceInfoLib& instance,
                                                        const SPaaSBackupRestoreOptionsLib& options,
                                                        std::string& response, std::string& jobLocation) {
    // This is the one Java or MySQL job that passes kTargetUri; the other five pass
    // kLocationHeader. The choice decides where jobLocation is taken from, so it must not be
    // levelled with its neighbours when these calls are edited.
    return classic::StartJavaMySQLJob(_Call(__PRETTY_FUNCTION__), paths::kJavaInstances, instance.strServiceName,
                                      "/restoredbackups/", classic::JavaRestoreBody(options),
                                      "The Request json could not be formed for restore Java instance",
                                      JobSource::kTargetUri, response, jobLocation);
}

bool COracleCloudClassicOperations::DeleteJavaBackup(const SJavaInstanceInfoLib& instance,
                                                     const SPaaSBackupRestoreOptionsLib& options, std::string& response,
                                                     std::string& jobLocation) {
    // Deletion is also started as a job, under "/deletedbackups/", with the backup to delete
    // described in the body and not in the address.
    return classic::StartJavaMySQLJob(_Call(__PRETTY_FUNCTION__), paths::kJavaInstances, instance.strServiceName,
                                      "/deletedbackups/", classic::BackupDeletionBody(options),
                                      "The Request json could not be formed for delete Java backup",
                                      JobSource::kLocationHeader, response, jobLocation);
}

bool COracleCloudClassicOperations::BackupMySQLInstance(const SMySQLInstanceInfoLib& instance,
                                                        const SPaaSBackupRestoreOptionsLib& options,
                                                        std::string& response, std::string& jobLocation) {
    // The MySQL jobs use the same routine as the Java ones; kMySqlInstances and the MySQL body
    // builder are what turn the request towards the other service.
    return classic::StartJavaMySQLJob(_Call(__PRETTY_FUNCTION__), paths::kMySqlInstances, instance.strServiceName,
                                      "/backups/", classic::MySQLBackupBody(options),
                                      "The Request json could not be formed for backup MySQL instance",
                                      JobSource::kLocationHeader, response, jobLocation);
}

bool COracleCloudClassicOperations::RestoreMySQLInstance(const SMySQLInstanceInfoLib& instance,
                                                         const SPaaSBackupRestoreOptionsLib& options,
                                                         std::string& response, std::string& jobLocation) {
    // Unlike the Java restore, this one takes jobLocation from the Location header, although both
    // use "/restoredbackups/".
    return classic::StartJavaMySQLJob(_Call(__PRETTY_FUNCTION__), paths::kMySqlInstances, instance.strServiceName,
                                      "/restoredbackups/", classic::MySQLRestoreBody(options),
                                      "The Request json could not be formed for restore MySQL instance",
                                      JobSource::kLocationHeader, response, jobLocation);
}

bool COracleCloudClassicOperations::DeleteMySQLBackup(const SMySQLInstanceInfoLib& instance,
                                                      const SPaaSBackupRestoreOptionsLib& options,
                                                      std::string& response, std::string& jobLocation) {
    // BackupDeletionBody serves Java and MySQL alike, so a field added to it for one service is
    // sent to the other as well.
    return classic::StartJavaMySQLJob(_Call(__PRETTY_FUNCTION__), paths::kMySqlInstances, instance.strServiceName,
                                      "/deletedbackups/", classic::BackupDeletionBody(options),
                                      "The Request json could not be formed for deleting MySQL backup",
                                      JobSource::kLocationHeader, response, jobLocation);
}

}  // namespace OracleCloudSDKWrapper
