#include "classic/internal/ClassicPlatformServices.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic {

using json_spirit::mArray;
using json_spirit::mObject;

namespace {

// Yes-or-no values of these bodies are texts, not JSON booleans.
const char kTrue[] = "true";
const char kYes[] = "yes";

void SetIfNotEmpty(mObject& body, const char* key, const std::string& value) {
    if (!value.empty()) body[key] = value;
}

void SetIfTrue(mObject& body, const char* key, bool flag) {
    if (flag) body[key] = kTrue;
}

// The one element of "parameters" in a creation body.
mObject CreationParameters(const SOracleDBInstanceInfoLib& db) {
    mObject p;
    p["backupDestination"] = db.strBackupDestination;
    p["adminPassword"] = db.strAdminPassword;
    if (db.nListenerPort > 0) p["listenerPort"] = db.nListenerPort;
    SetIfNotEmpty(p, "charset", db.strCharset);
    SetIfNotEmpty(p, "ncharset", db.strNcharset);
    p["sid"] = db.strSid;
    p["type"] = "db";
    p["usableStorage"] = db.nUsableStorage;
    if (db.bRacDatabase) p["isRac"] = kYes;
    if (db.bDisasterRecovery) p["disasterRecovery"] = kYes;
    if (db.bFailoverDatabase) p["failoverDatabase"] = kYes;
    if (db.bGoldenGate) p["goldenGate"] = kYes;
    SetIfNotEmpty(p, "timezone", db.strTimezone);
    SetIfNotEmpty(p, "ibkup", db.strIbkup);
    // Created from an existing backup: a cloud one named by its service, an
    // on-premises one by its database and storage.
    if (db.strIbkup == kYes && !db.strIbkupOnPremise.empty()) {
        p["ibkupOnPremise"] = db.strIbkupOnPremise;
        if (db.strIbkupOnPremise != kYes) {
            p["ibkupServiceID"] = db.strIbkupServiceID;
        } else {
            p["ibkupDatabaseID"] = db.strIbkupDatabaseID;
            p["ibkupCloudStorageContainer"] = db.strIbkupCloudStorageContainer;
            p["ibkupCloudStoragePassword"] = db.strIbkupCloudStoragePassword;
            p["ibkupCloudStorageUser"] = db.strIbkupCloudStorageUser;
            SetIfNotEmpty(p, "ibkupDecryptionKey", db.strIbkupDecryptionKey);
            SetIfNotEmpty(p, "ibkupWalletFileContent", db.strIbkupWalletFileContent);
        }
    }
    return p;
}

}  // namespace

bool ServicePath(const Refusals& refusals, const std::string& domain, const char* root, const char* kind,
                 const std::string& service, const char* suffix, std::string& path) {
    if (!CheckNames(refusals, NameRule::kSegment, {domain}, true)) return false;
    std::string prefix = std::string(root) + "/" + domain + "/";
    if (kind) prefix += std::string(kind) + "/";
    return BuildPath(refusals, prefix, service, NameRule::kSegment, path, suffix);
}

mObject DatabaseCreationBody(const SOracleDBInstanceInfoLib& db, const std::string& accountUser,
                             const std::string& accountPassword) {
    mObject body;
    body["serviceName"] = db.strServiceName;
    body["description"] = db.strDescription;
    body["edition"] = db.strEdition;
    body["level"] = db.strLevel;
    body["shape"] = db.strShape;
    body["subscriptionType"] = db.strSubscriptionType;
    body["version"] = db.strVersion;
    body["vmPublicKeyText"] = db.strVmPublicKeyText;
    if (db.strBackupDestination != "NONE") {
        body["cloudStorageContainer"] = db.strCloudStorageContainer;
        if (db.strCloudStorageUser.empty()) {
            const size_t slash = accountUser.rfind('/');
            body["cloudStorageUser"] = slash == std::string::npos ? accountUser : accountUser.substr(slash + 1);
            body["cloudStoragePwd"] = accountPassword;
        } else {
            body["cloudStorageUser"] = db.strCloudStorageUser;
            body["cloudStoragePwd"] = db.strCloudStoragePwd;
        }
        body["createStorageContainerIfMissing"] = true;
    }
    body["parameters"] = mArray{CreationParameters(db)};
    return body;
}

mObject DatabaseScaleBody(const SOracleDBInstanceInfoLib& db) {
    mObject body;
    if (!db.strAdditionalStorage.empty()) {
        body["additionalStorage"] = db.strAdditionalStorage;
        SetIfNotEmpty(body, "usage", db.strUsage);
    }
    SetIfNotEmpty(body, "shape", db.strShape);
    SetIfNotEmpty(body, "componentInstanceName", db.strComponentInstanceName);
    return body;
}

mObject DatabasePowerBody(const std::string& operation, const SOracleDBInstanceInfoLib& db) {
    mObject body;
    body["lifecycleState"] = operation;
    SetIfNotEmpty(body, "vmName", db.strComputeSiteName);
    return body;
}

mObject DatabaseBackupBody(const SPaaSBackupRestoreOptionsLib& options) {
    mObject body;
    SetIfTrue(body, "keepForever", options.bKeepForever);
    return body;
}

bool DatabaseRecoveryBody(const OtDebug& log, const char* func, const SPaaSBackupRestoreOptionsLib& options,
                          mObject& body) {
    if (!options.strTag.empty())
        body["tag"] = options.strTag;
    else if (options.bLatest)
        body["latest"] = "";
    else if (!options.strScn.empty())
        body["scn"] = options.strScn;
    else if (!options.strTimestamp.empty())
        body["timestamp"] = options.strTimestamp;
    else {
        log.Error(func, "The Request should contain valid restore input parmeters. tag/latest/scn/timestamp");
        return false;
    }
    return true;
}

mObject JavaBackupBody(const SPaaSBackupRestoreOptionsLib& options) {
    mObject body;
    SetIfNotEmpty(body, "notes", options.strNotes);
    SetIfTrue(body, "databaseIncluded", options.bDatabaseIncluded);
    SetIfTrue(body, "full", options.bFull);
    SetIfTrue(body, "keepForever", options.bKeepForever);
    return body;
}

mObject JavaRestoreBody(const SPaaSBackupRestoreOptionsLib& options) {
    mObject body;
    SetIfNotEmpty(body, "backupId", options.strBackupId);
    SetIfNotEmpty(body, "notes", options.strNotes);
    // "forcScaleIn" is the service's own spelling.
    SetIfTrue(body, "forcScaleIn", options.bForceScaleIn);
    SetIfTrue(body, "pauseOTD", options.bPauseOTD);
    SetIfTrue(body, "resetBinaries", options.bResetBinaries);
    SetIfTrue(body, "restoreConfig", options.bRestoreConfig);
    return body;
}

mObject MySQLBackupBody(const SPaaSBackupRestoreOptionsLib& options) {
    mObject body;
    SetIfNotEmpty(body, "notes", options.strNotes);
    SetIfTrue(body, "keepForever", options.bKeepForever);
    return body;
}

mObject MySQLRestoreBody(const SPaaSBackupRestoreOptionsLib& options) {
    mObject body;
    SetIfNotEmpty(body, "notes", options.strNotes);
    SetIfNotEmpty(body, "backupId", options.strBackupId);
    SetIfNotEmpty(body, "restoreId", options.strRestoreId);
    SetIfNotEmpty(body, "restoreType", options.strRestoreType);
    return body;
}

mObject BackupDeletionBody(const SPaaSBackupRestoreOptionsLib& options) {
    mObject body;
    SetIfNotEmpty(body, "backupId", options.strBackupId);
    return body;
}

}  // namespace classic
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
