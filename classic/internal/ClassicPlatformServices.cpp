#include "classic/internal/ClassicPlatformServices.h"

#include <initializer_list>

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic {

using json_spirit::mArray;
using json_spirit::mObject;

namespace {

// Yes-or-no values of these bodies are texts, not JSON booleans.
const char kTrue[] = "true";
const char kYes[] = "yes";

// An empty value adds no key at all, so the service sees an absent member and not "".
void SetIfNotEmpty(mObject& body, const char* key, const std::string& value) {
    if (!value.empty()) body[key] = value;
}

using Options = SPaaSBackupRestoreOptionsLib;

// One member of a backup or restore body: a text sent when not empty, or a
// flag sent as "true" when set.
struct OptionMember {
    // Exactly one of text and flag is set; Text() and Flag() keep it so. OptionsBody reads flag
    // only when text is null, so an entry with both null would dereference a null member pointer.
    const char* key;
    std::string Options::*text;
    bool Options::*flag;
};

OptionMember Text(const char* key, std::string Options::*text) { return {key, text, nullptr}; }
OptionMember Flag(const char* key, bool Options::*flag) { return {key, nullptr, flag}; }

// Options that are empty or false add nothing, so options with none of the listed members set give
// {}. A cleared flag is left out, not sent as "false".
mObject OptionsBody(const Options& options, std::initializer_list<OptionMember> members) {
    mObject body;
    for (const OptionMember& m : members) {
        if (m.text)
            SetIfNotEmpty(body, m.key, options.*m.text);
        else if (options.*m.flag)
            body[m.key] = kTrue;
    }
    return body;
}

// The one element of "parameters" in a creation body.
mObject CreationParameters(const SOracleDBInstanceInfoLib& db) {
    mObject p;
    p["backupDestination"] = db.strBackupDestination;
    p["adminPassword"] = db.strAdminPassword;
    // A port of zero or below is left out; usableStorage further down is sent whatever its value.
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
        // Only the exact text "yes" selects the on-premises members. Any other non-empty text,
        // such as "no" or "Yes", sends the service ID instead.
        if (db.strIbkupOnPremise != kYes) {
            p["ibkupServiceID"] = db.strIbkupServiceID;
        } else {
            p["ibkupDatabaseID"] = db.strIbkupDatabaseID;
            p["ibkupCloudStorageContainer"] = db.strIbkupCloudStorageContainer;
            p["ibkupCloudStoragePassword"] = db.strIbkupCloudStoragePassword;
            p["ibkupCloudStorageUser"] = db.strIbkupCloudStorageUser;
            // The key and the wallet are optional; the four members above are sent even when
            // empty.
            SetIfNotEmpty(p, "ibkupDecryptionKey", db.strIbkupDecryptionKey);
            SetIfNotEmpty(p, "ibkupWalletFileContent", db.strIbkupWalletFileContent);
        }
    }
    return p;
}

}  // namespace

bool ServicePath(const Refusals& refusals, const std::string& domain, const char* root, const char* kind,
                 const std::string& service, const char* suffix, std::string& path) {
    if (!CheckServiceDomain(refusals, domain)) return false;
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
    // Only the exact text "NONE" leaves the storage members out; an empty destination still sends
    // them.
    if (db.strBackupDestination != "NONE") {
        body["cloudStorageContainer"] = db.strCloudStorageContainer;
        // User and password are chosen as a pair: a storage user given by the caller goes with the
        // caller's storage password, even an empty one, and never with the account's.
        if (db.strCloudStorageUser.empty()) {
            // "/Compute-dom/user" gives "user"; an account without "/" is used whole.
            const size_t slash = accountUser.rfind('/');
            body["cloudStorageUser"] = slash == std::string::npos ? accountUser : accountUser.substr(slash + 1);
            body["cloudStoragePwd"] = accountPassword;
        } else {
            body["cloudStorageUser"] = db.strCloudStorageUser;
            body["cloudStoragePwd"] = db.strCloudStoragePwd;
        }
        // A real JSON boolean, unlike the flags sent as kTrue or kYes.
        body["createStorageContainerIfMissing"] = true;
    }
    body["parameters"] = mArray{CreationParameters(db)};
    return body;
}

// The usage describes the added storage, so it is sent only along with it: a usage without
// strAdditionalStorage is dropped. With nothing set the body is {}.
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

// The operation is passed on as given. The node comes from strComputeSiteName, and without one the
// body names no node.
mObject DatabasePowerBody(const std::string& operation, const SOracleDBInstanceInfoLib& db) {
    mObject body;
    body["lifecycleState"] = operation;
    SetIfNotEmpty(body, "vmName", db.strComputeSiteName);
    return body;
}

// Without bKeepForever this is {}, a valid request: BackupDatabase passes a null notFormed, so
// PostJob serializes it directly.
mObject DatabaseBackupBody(const Options& options) {
    return OptionsBody(options, {Flag("keepForever", &Options::bKeepForever)});
}

// Only the first option given is sent: with both a tag and an SCN the body holds just the tag.
// Members are added to body without clearing it, so the caller passes an empty one. On false body
// is unchanged, and RestoreDatabase stops before any request.
bool DatabaseRecoveryBody(const OtDebug& log, const char* func, const Options& options, mObject& body) {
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

// The notes are sent as text and the three flags only when set.
mObject JavaBackupBody(const Options& options) {
    return OptionsBody(options,
                       {Text("notes", &Options::strNotes), Flag("databaseIncluded", &Options::bDatabaseIncluded),
                        Flag("full", &Options::bFull), Flag("keepForever", &Options::bKeepForever)});
}

mObject JavaRestoreBody(const Options& options) {
    return OptionsBody(
        options, {Text("backupId", &Options::strBackupId), Text("notes", &Options::strNotes),
                  Flag("forceScaleIn", &Options::bForceScaleIn), Flag("pauseOTD", &Options::bPauseOTD),
                  Flag("resetBinaries", &Options::bResetBinaries), Flag("restoreConfig", &Options::bRestoreConfig)});
}

// Takes the notes and keepForever alone; databaseIncluded and full belong to the Java body and are
// ignored here.
mObject MySQLBackupBody(const Options& options) {
    return OptionsBody(options, {Text("notes", &Options::strNotes), Flag("keepForever", &Options::bKeepForever)});
}

// Texts only, each sent as given: the restore type is not checked against a list of known values.
mObject MySQLRestoreBody(const Options& options) {
    return OptionsBody(options,
                       {Text("notes", &Options::strNotes), Text("backupId", &Options::strBackupId),
                        Text("restoreId", &Options::strRestoreId), Text("restoreType", &Options::strRestoreType)});
}

// The ID travels in the body of a POST, since StartJavaMySQLJob starts backup deletions as jobs
// too.
mObject BackupDeletionBody(const Options& options) {
    return OptionsBody(options, {Text("backupId", &Options::strBackupId)});
}

}  // namespace classic
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
