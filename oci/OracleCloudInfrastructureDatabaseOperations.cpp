// Database backups and restores, and database systems.
#include <string>

#include "oci/OracleCloudInfrastructureOperations.h"
#include "oci/internal/OciOperationRequest.h"
#include "oci/internal/OciPaths.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

using json_spirit::mObject;

// ---- database backups and restores ----

bool COracleCloudInfrastructureOperations::BackupDBInstance(SOCIDatabaseInfoLib& database,
                                                            const SPaaSBackupRestoreOptionsLib& options,
                                                            std::string& response) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    mObject body;
    body["databaseId"] = database.strId;
    body["displayName"] = options.strDisplayName;
    if (!req.PostJson(ORACLE_SERVICE_DATABASE, internal::kOciDbBackups.prefix, body,
                      "The Request json could not be formed for creating db backup", response))
        return false;
    // The reply goes into a local record first, so a reply that cannot be parsed leaves
    // oLastBackup as it was, even though the request itself succeeded.
    SOCIDbBackupInfoLib backup;
    if (!pParser->ParseObject(response, backup)) return false;
    // DeleteDBBackup takes its id from this member, so a new backup replaces the one that can be
    // deleted through this record.
    database.oLastBackup = backup;
    return true;
}

bool COracleCloudInfrastructureOperations::RestoreDBInstance(SOCIDatabaseInfoLib& database,
                                                             const SPaaSBackupRestoreOptionsLib& options,
                                                             std::string& response) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    if (!req.Path(internal::kOciDatabases.prefix, database.strId, path, internal::kOciRestoreAction)) return false;
    // One restore point: latest, then SCN, then time; none restores as the
    // service defaults.
    mObject body;
    // The chain sends at most one member. With bLatest set and strScn "1234", the body holds just
    // "latest", and as the string "true", not as a JSON boolean.
    if (options.bLatest)
        body["latest"] = "true";
    else if (!options.strScn.empty())
        body["databaseSCN"] = options.strScn;
    else if (!options.strTimestamp.empty())
        body["timestamp"] = options.strTimestamp;
    if (!req.PostJson(ORACLE_SERVICE_DATABASE, path, body,
                      "The Request json could not be formed for restoring db backup", response))
        return false;
    SOCIDatabaseInfoLib restored;
    if (!pParser->ParseObject(response, restored)) return false;
    // The whole record is overwritten, oLastBackup included. A caller that still means to delete a
    // backup must keep its id before restoring.
    database = restored;
    return true;
}

// A restored record carries no backup: without an id the path would name
// the backups collection itself, so nothing is sent.
bool COracleCloudInfrastructureOperations::DeleteDBBackup(SOCIDatabaseInfoLib& database,
                                                          const SPaaSBackupRestoreOptionsLib& /*options*/,
                                                          std::string& response) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    if (!req.Path(internal::kOciDbBackups.prefix, database.oLastBackup.strId, path, internal::kOciBackupDeletion))
        return false;
    // The call goes straight to the connection, not through req.Delete, so the service is selected
    // first and a failure is taken from the reply below.
    pConnection->setService(ORACLE_SERVICE_DATABASE);
    if (pConnection->del(path, std::string(), response)) return true;
    SetLastErrorFromResponse(response);
    return false;
}

// ---- database systems ----

bool COracleCloudInfrastructureOperations::CreateDBInstance(SOracleDBInstanceInfoLib& dbSystem) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    mObject database;
    // The body nests three levels: database inside dbHome inside body. Assigning an mObject copies
    // it, so each inner object must be complete before it is placed in the outer one.
    database["adminPassword"] = dbSystem.strAdminPassword;
    database["characterSet"] = dbSystem.strCharset;
    database["dbName"] = dbSystem.strServiceName;
    database["ncharacterSet"] = dbSystem.strNcharset;
    database["pdbName"] = dbSystem.strDemoPdb;
    mObject dbHome;
    dbHome["database"] = database;
    dbHome["dbVersion"] = dbSystem.strVersion;
    mObject body;
    // Several values come from members with other names: the compartment from
    // strCloudStorageContainer, the availability domain from strComputeSiteName and the subnet
    // from strComponentInstanceName.
    body["availabilityDomain"] = dbSystem.strComputeSiteName;
    body["compartmentId"] = dbSystem.strCloudStorageContainer;
    body["cpuCoreCount"] = dbSystem.nNumNodes;
    body["databaseEdition"] = dbSystem.strEdition;
    body["dbHome"] = dbHome;
    body["hostname"] = dbSystem.strName;
    body["shape"] = dbSystem.strShape;
    body["sshPublicKeys"] = dbSystem.strVmPublicKeyText;
    body["subnetId"] = dbSystem.strComponentInstanceName;
    // The body carries the administrator password: it is never logged here.
    std::string reply;
    if (!req.PostJson(ORACLE_SERVICE_DATABASE, internal::kOciDbSystems.prefix, body,
                      "The Request json could not be formed for create db instance", reply))
        return false;
    SOracleDBInstanceInfoLib created;
    if (!pParser->ParseObject(reply, created)) return false;
    // The id is handed over before the path check and the wait, so the caller can name the new
    // system. An empty id in the reply does not erase one the caller already had.
    if (!created.strDatabaseId.empty()) dbSystem.strDatabaseId = created.strDatabaseId;
    // A reply without an id names no system to wait for.
    std::string path;
    // The path uses the reply's id, not dbSystem's: with an old id in the record and none in the
    // reply, waiting on dbSystem's would follow the wrong system.
    if (!req.Path(internal::kOciDbSystems.prefix, created.strDatabaseId, path)) return false;
    // The system exists once accepted; a slow provisioning does not undo that.
    WaitForObjectToReachEndState(path, dbSystem, "AVAILABLE", "");
    // The result of the wait is dropped, so true means accepted with an id, not that "AVAILABLE"
    // was reached.
    return true;
}

bool COracleCloudInfrastructureOperations::DeleteDBInstance(const SOracleDBInstanceInfoLib& dbSystem) {
    const internal::OciRequest req{*this, *pConnection, oDebug, __PRETTY_FUNCTION__};
    std::string path;
    // The && keeps the delete from being sent when Path refuses the id. Nothing waits here, so
    // true does not mean that the system is gone.
    return req.Path(internal::kOciDbSystems.prefix, dbSystem.strDatabaseId, path) &&
           req.Delete(ORACLE_SERVICE_DATABASE, path);
}

}  // namespace OracleCloudSDKWrapper
