#pragma once

// The Classic platform-service operations (database service instances, and
// backups and restores of database, Java and MySQL service instances),
// written once for both Classic stacks over the routines of
// ClassicRequests.h.

#include <stdexcept>
#include <string>

#include "classic/internal/ClassicInstances.h"
#include "classic/internal/ClassicPaths.h"
#include "classic/internal/ClassicReads.h"
#include "classic/internal/ClassicRequests.h"
#include "host/NqcCrypto.h"
#include "internal/ResponseHeader.h"
#include "json/NqJson.h"
#include "json/json_spirit.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic {

// <root>/<domain>/[<kind>/]<service><suffix>. The identity domain and the
// service name are one path segment each, and neither may be empty: the
// request would address a whole collection.
bool ServicePath(const Refusals& refusals, const std::string& domain, const char* root, const char* kind,
                 const std::string& service, const char* suffix, std::string& path);

// The database instance path of service, followed by suffix.
inline bool DatabasePath(const Refusals& refusals, const std::string& domain, const std::string& service,
                         const char* suffix, std::string& path) {
    return ServicePath(refusals, domain, classic_paths::kDbInstances, nullptr, service, suffix, path);
}

// The creation body of a database service instance. Without a storage user
// the account's own user (accountUser after its last "/") and password
// stand in. The body holds passwords, a decryption key and a wallet: it
// always carries "adminPassword", which keeps the whole text out of the
// connection's request and failure lines, and is never logged here.
json_spirit::mObject DatabaseCreationBody(const SOracleDBInstanceInfoLib& db, const std::string& accountUser,
                                          const std::string& accountPassword);
json_spirit::mObject DatabaseScaleBody(const SOracleDBInstanceInfoLib& db);
json_spirit::mObject DatabasePowerBody(const std::string& operation, const SOracleDBInstanceInfoLib& db);
json_spirit::mObject DatabaseBackupBody(const SPaaSBackupRestoreOptionsLib& options);
// The one recovery point: tag, latest, system change number or time stamp,
// the first one given; false (logged) when none is.
bool DatabaseRecoveryBody(const OtDebug& log, const char* func, const SPaaSBackupRestoreOptionsLib& options,
                          json_spirit::mObject& body);
json_spirit::mObject JavaBackupBody(const SPaaSBackupRestoreOptionsLib& options);
json_spirit::mObject JavaRestoreBody(const SPaaSBackupRestoreOptionsLib& options);
json_spirit::mObject MySQLBackupBody(const SPaaSBackupRestoreOptionsLib& options);
json_spirit::mObject MySQLRestoreBody(const SPaaSBackupRestoreOptionsLib& options);
// {"backupId": id}, or {} without one.
json_spirit::mObject BackupDeletionBody(const SPaaSBackupRestoreOptionsLib& options);

// Answers true whatever the wait for "Running" says: the service has taken
// the instance once the POST succeeded.
template <class C>
bool CreateDatabase(const Call<C>& call, SOracleDBInstanceInfoLib& db) {
    const std::string domain = call.connection.getIdentityDomain();
    std::string instance;
    // The instance is polled by its service name.
    if (!DatabasePath(call.refusals(), domain, db.strServiceName, "", instance)) return false;
    std::string password = call.connection.getPwd();
    std::string text, reply;
    const bool formed = FormBody(call.log, call.func, DatabaseCreationBody(db, call.connection.getUser(), password),
                                 "The Request json could not be formed for create instance", text);
    NqcCleanse(password);
    const bool posted =
        formed && Post(call, std::string(classic_paths::kDbInstances) + "/" + domain + "/", text, reply);
    NqcCleanse(text);
    if (!posted) return false;
    db.strName = db.strServiceName;
    WaitForEndState(call, instance, db, "Running");
    return true;
}

// Answers true once the DELETE succeeded, whatever the wait for 404 says.
template <class C, class Delete>
bool DeleteDatabase(const Call<C>& call, const SOracleDBInstanceInfoLib& db, Delete&& del) {
    std::string instance;
    if (!DatabasePath(call.refusals(), call.connection.getIdentityDomain(), db.strServiceName, "", instance) ||
        !del(instance + "/"))
        return false;
    WaitForLinkTo404(call, instance);
    return true;
}

template <class C>
bool ScaleDatabase(const Call<C>& call, const SOracleDBInstanceInfoLib& db) {
    std::string path, text, reply;
    return DatabasePath(call.refusals(), call.connection.getIdentityDomain(), db.strServiceName, "/", path) &&
           FormBody(call.log, call.func, DatabaseScaleBody(db),
                    "The Request json could not be formed for scale DB instance", text) &&
           Put(call, path, text, reply);
}

// No wait: the instance reaches the state later.
template <class C>
bool DatabasePowerOp(const Call<C>& call, const std::string& operation, const SOracleDBInstanceInfoLib& db) {
    std::string path, text, reply;
    return DatabasePath(call.refusals(), call.connection.getIdentityDomain(), db.strServiceName, "/", path) &&
           FormBody(call.log, call.func, DatabasePowerBody(operation, db),
                    "The Request json could not be formed for DB instance power operation", text) &&
           Post(call, path, text, reply);
}

// jobLocation takes value when it is empty (the service named no job) or a
// job-status URL that the job-status queries would read, on the
// connection's own server. Any other value is logged and jobLocation left
// empty, as for a reply without a job: the service has accepted the job, and
// a caller told otherwise would start a second one.
template <class C>
void SetJobLocation(const Call<C>& call, const std::string& value, std::string& jobLocation) {
    std::string path;
    const bool usable =
        value.empty() || ClassicJobPath(call.refusals().LogOnly(), ServerOf(call.connection), value, path);
    jobLocation = usable ? value : std::string();
}

// The value of the "location" header; the legacy stack hands it back with
// the line end the header came with.
template <class C>
bool JobLocationFromHeader(const Call<C>& call, std::string& jobLocation) {
    const std::string line = call.connection.getHttpResponseHeader("location");
    SetJobLocation(call, HeaderValue(line, "location"), jobLocation);
    if (call.stack == Stack::kLegacy && !jobLocation.empty()) jobLocation += HeaderLineEnd(line);
    return true;
}

// POST that starts a job; the reply lands in response, also on failure. A
// null notFormed sends the body untested.
template <class C>
bool PostJob(const Call<C>& call, const std::string& path, const json_spirit::mObject& body, const char* notFormed,
             std::string& response) {
    std::string text;
    if (notFormed) {
        if (!FormBody(call.log, call.func, body, notFormed, text)) return false;
    } else {
        text = NqJson::Serialize(body);
    }
    return Post(call, path, text, response);
}

// A database backup or restore: POST to the instance path followed by
// suffix, the job from the "location" header.
template <class C>
bool StartDatabaseJob(const Call<C>& call, const SOracleDBInstanceInfoLib& db, const char* suffix,
                      const json_spirit::mObject& body, const char* notFormed, std::string& response,
                      std::string& jobLocation) {
    std::string path;
    return DatabasePath(call.refusals(), call.connection.getIdentityDomain(), db.strServiceName, suffix, path) &&
           PostJob(call, path, body, notFormed, response) && JobLocationFromHeader(call, jobLocation);
}

// The body is sent without the empty-text test.
template <class C>
bool BackupDatabase(const Call<C>& call, const SOracleDBInstanceInfoLib& db,
                    const SPaaSBackupRestoreOptionsLib& options, std::string& response, std::string& jobLocation) {
    return StartDatabaseJob(call, db, "/backups/", DatabaseBackupBody(options), nullptr, response, jobLocation);
}

template <class C>
bool RestoreDatabase(const Call<C>& call, const SOracleDBInstanceInfoLib& db,
                     const SPaaSBackupRestoreOptionsLib& options, std::string& response, std::string& jobLocation) {
    json_spirit::mObject body;
    return DatabaseRecoveryBody(call.log, call.func, options, body) &&
           StartDatabaseJob(call, db, "/backups/recovery/", body,
                            "The Request json could not be formed for restore DB instance", response, jobLocation);
}

// A Java or MySQL reply should be a JSON object; one that is not is logged
// and the call goes on. These replies stay out of the log, as the connection
// keeps them out.
inline bool JobReplyObject(const OtDebug& log, const char* func, const std::string& response,
                           json_spirit::mObject& reply) {
    try {
        if (NqJson::Unserialize(response, reply)) return true;
        log.Error(func, "The response [%s] is not in valid JSON format.", "");
    } catch (const std::runtime_error& e) {
        log.Error(func, "Catch. The response is not in valid JSON format.[%s]", e.what());
    }
    return false;
}

// Where a Java or MySQL job is read.
enum class JobSource { kLocationHeader, kTargetUri };

// A Java or MySQL backup, restore or backup deletion: POST to
// <instancemgmt>/<domain>/<kind>/<service><action>.
template <class C>
bool StartJavaMySQLJob(const Call<C>& call, const char* kind, const std::string& service, const char* action,
                       const json_spirit::mObject& body, const char* notFormed, JobSource source, std::string& response,
                       std::string& jobLocation) {
    std::string path;
    if (!ServicePath(call.refusals(), call.connection.getIdentityDomain(), classic_paths::kInstanceManagement, kind,
                     service, action, path) ||
        !PostJob(call, path, body, notFormed, response))
        return false;
    json_spirit::mObject reply;
    const bool parsed = JobReplyObject(call.log, call.func, response, reply);
    if (source == JobSource::kLocationHeader) return JobLocationFromHeader(call, jobLocation);
    SetJobLocation(call, parsed ? NqJson::GetStringValue(reply, "target_uri") : std::string(), jobLocation);
    return true;
}

}  // namespace classic
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
