// The Classic platform services in the fake tenancy: the database service
// with its compute nodes, power, scaling, backups, recoveries and jobs; the
// SSH credentials; the Java and MySQL services with their backups, restores,
// backup deletions and jobs. Live paths and member names throughout.
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <regex>

#include "fakecloud/FakeBodyCheck.h"
#include "fakecloud/FakeClassicTenancyInternal.h"
#include "host/Clock.h"

namespace fakecloud {
namespace classic_internal {

namespace {

// Both prefixes end in "/", and the next path segment is the identity domain. They serve twice: as
// plain text when a URL is built and as the start of the patterns in routes(), so a change here
// moves both together.
const std::string kDbcs = "/paas/service/dbcs/api/v1.1/instances/";
const std::string kPsm = "/paas/api/v1.1/instancemgmt/";
// One path segment, captured; the optional final "/" the services ignore.
const std::string kSeg = "([^/]+)";
// This part has no group of its own, so adding it to a pattern leaves the capture numbers as they
// are.
const std::string kEnd = "/?";

Reply json(int status, const std::string& body) { return Reply::Json(status, body); }

// The domain in answers comes from the state, not from the request: routes() accepts any domain
// segment and does not capture it.
const std::string& domainOf(const Call& call) { return call.state.identityDomain; }

// The comparison is exact and case-sensitive, so "ee" does not pass for "EE".
bool oneOf(const std::string& value, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (value == a) return true;
    return false;
}

// An absent member passes. A present one must be exactly "yes" or "no", so "Yes" and "true" fail.
bool yesNo(const rapidjson::Value& body, const char* name) {
    return !BodyMember(body, name) || oneOf(BodyText(body, name), {"yes", "no"});
}

// Letters, digits and hyphens, from a letter, at most max characters.
bool serviceNameText(const std::string& s, size_t max) {
    // The test for empty text has to come first, because s[0] and s.back() need at least one
    // character. With a max of 50, "db-1" passes, while "1db" and "db-" fail. The cast keeps
    // isalpha defined for bytes above 127.
    if (s.empty() || s.size() > max || !std::isalpha(static_cast<unsigned char>(s[0])) || s.back() == '-') return false;
    for (char ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') return false;
    return true;
}

// Instances marked gone are passed over, so a deleted service's name can be created again. The
// pointer leads into the state's dbInstances vector and must not be kept across a push_back to it.
ClassicDbInstance* findDb(Call& call, const std::string& name) {
    for (auto& db : call.state.dbInstances)
        if (!db.gone && db.serviceName == name) return &db;
    return nullptr;
}

// Names are looked up within one kind, so a Java and a MySQL service may share a name without
// hiding each other. As in findDb, gone entries do not match.
ClassicPaasService* findService(Call& call, const std::string& kind, const std::string& name) {
    for (auto& s : call.state.paasServices)
        if (!s.gone && s.kind == kind && s.serviceName == name) return &s;
    return nullptr;
}

// Builds a tag such as "TAG20230602T010000-17" from the UTC time and a fresh number. The number
// keeps two backups started within the same second apart.
std::string backupTag(Call& call) {
    time_t now = ocsdk::clock::Now();
    struct tm tm;
    gmtime_r(&now, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "TAG%Y%m%dT%H%M%S", &tm);
    return buf + std::string("-") + call.NextNumber();
}

// ---- the database service ----

std::string dbJobPath(const Call& call, const ClassicDbJob& job) {
    // Operation and id stand in the order in which the GetDbJob route captures them, as in
    // ".../status/backup/job/17". getDbJob compares both, so this path and that pattern must
    // change together.
    return kDbcs + domainOf(call) + "/status/" + job.operation + "/job/" + job.id;
}

void writeDb(const Call& call, JsonOut& out, const ClassicDbInstance& db) {
    const std::string uri = PaasUrl(kDbcs + domainOf(call) + "/" + db.serviceName);
    out.Begin()
        .Str("service_name", db.serviceName)
        .Str("version", db.version)
        .Str("status", db.state)
        .Str("description", db.description)
        .Str("identity_domain", domainOf(call))
        .Str("creation_time", db.creationTime)
        .Str("last_modified_time", db.creationTime)
        .Str("created_by", db.createdBy)
        .Str("sm_plugin_version", "17.4.1-541")
        .Str("tools_version", "17.4.1-541")
        .Str("backup_supported_version", "12.2.0.1")
        .Str("service_uri", uri)
        .Str("database_id", "0")
        .Int("num_nodes", static_cast<int64_t>(db.nodes.size()))
        .Str("level", db.level)
        .Str("edition", db.edition)
        .Str("shape", db.shape)
        .Str("subscriptionType", db.subscriptionType)
        .Str("creation_job_id", db.creationJobId)
        .Int("num_ip_reservations", 1)
        .Str("backup_destination", db.backupDestination)
        .Str("cloud_storage_container", db.cloudStorageContainer)
        .Bool("failover_database", db.failoverDatabase)
        .Bool("rac_database", db.racDatabase)
        .Str("current_version", db.version + ".170718")
        .Str("sid", db.sid)
        .Str("pdbName", db.pdbName)
        .Str("demoPdb", "")
        .Int("listenerPort", db.listenerPort)
        .Str("timezone", db.timezone)
        .Str("charset", db.charset)
        .Str("ncharset", db.ncharset)
        .Bool("is_clone", false)
        .Str("clone_supported_version", "16.3.1")
        .Str("compute_site_name", db.computeSiteName)
        .Str("jaas_instances_using_service", "")
        .End();
}

// The node record has no creator or creation job, so both are taken from the service it belongs
// to.
void writeNode(const ClassicDbInstance& db, JsonOut& out, const ClassicDbNode& n) {
    // The form is host:port/pdb, for example "sales-1:1521/PDB1". The public variant below swaps
    // the host name for the reserved address.
    const std::string descriptor = n.hostname + ":" + std::to_string(n.listenerPort) + "/" + n.pdbName;
    out.Begin()
        .Str("status", n.status)
        .Str("creation_job_id", db.creationJobId)
        .Str("creation_time", n.creationTime)
        .Str("created_by", db.createdBy)
        .Str("shape", n.shape)
        .Str("sid", n.sid)
        .Str("pdbName", n.pdbName)
        .Int("listenerPort", n.listenerPort)
        .Str("connect_descriptor", descriptor)
        .Str("connect_descriptor_with_public_ip", n.reservedIP + ":" + std::to_string(n.listenerPort) + "/" + n.pdbName)
        .Bool("initialPrimary", n.initialPrimary)
        .Int("storageAllocated", n.storageAllocated)
        .Str("reservedIP", n.reservedIP)
        .Str("hostname", n.hostname)
        .End();
}

// The dates are constants, so the answer does not depend on the clock. The job does not record who
// started it; created_by is the user of the account in the current call.
void writeDbJob(const Call& call, JsonOut& out, const ClassicDbJob& job) {
    out.Begin()
        .Str("job_id", job.id)
        .Str("job_operation", job.operation)
        .Str("job_status", job.state)
        .Str("job_start_date", "2023-06-02T01:00:00Z")
        .Str("service_name", job.serviceName)
        .Str("identity_domain", domainOf(call))
        .Str("created_by", call.account.user)
        .Str("requestTime", "2023-06-02T01:00:00Z")
        .Strings("message", job.messages)
        .End();
}

std::string dbJson(const Call& call, const ClassicDbInstance& db) {
    JsonOut out;
    writeDb(call, out, db);
    return out.Text();
}

// Moves the database service one read on; the node status follows it.
bool readDb(ClassicDbInstance& db) {
    // Nodes have no lifecycle of their own. They take over the service's state here, so between
    // two reads of the service a node still shows the status of the last one.
    if (!Read(db)) return false;
    for (auto& n : db.nodes) n.status = db.state;
    return true;
}

// Reading is what moves a job on, and the effects of its end are applied by the read that reaches
// the end state. A backup's tag therefore becomes known to the service once someone has polled the
// job to "Succeeded", not when the backup is requested.
bool readDbJob(Call& call, ClassicDbJob& job) {
    // Read changes job.state in place, so the old state must be copied first. Comparing the two
    // makes the closing message and the tag appear once, however often a finished job is polled.
    const std::string before = job.state;
    if (!Read(job)) return false;
    if (before != job.state && job.state == "Succeeded") {
        if (job.operation == "backup") {
            job.messages.push_back("Database backup completed with [" + job.tag + "]");
            // The service is looked up by name at completion, since it may have been deleted while
            // the job ran. Then the tag is dropped, but the job still reports success.
            if (ClassicDbInstance* db = findDb(call, job.serviceName)) db->backupTags.push_back(job.tag);
        } else {
            job.messages.push_back("The " + job.operation + " of service [" + job.serviceName + "] has completed.");
        }
    } else if (before != job.state && job.state == "Failed") {
        // A failed job gets a closing message but records no tag, so restoreDb will not accept a
        // failed backup.
        job.messages.push_back("The " + job.operation + " of service [" + job.serviceName + "] has failed.");
    }
    return true;
}

// A job of the service; 202 with its absolute URL as "Location".
Reply startDbJob(Call& call, const std::string& operation, const std::string& serviceName, const std::string& first,
                 ClassicDbJob* out = nullptr) {
    // Every change to a database service goes through here to get its job. The job begins as
    // "InProgress" and ends in the state the options name, after the configured number of reads of
    // the job itself. Reads of the service do not move it.
    ClassicDbJob job;
    job.id = call.NextNumber();
    job.operation = operation;
    job.serviceName = serviceName;
    job.messages.push_back(first);
    // The tag is fixed at the start but stays inside the job until readDbJob sees it succeed.
    if (operation == "backup") job.tag = backupTag(call);
    Start(job, "InProgress", {call.options.dbJobEndState}, call.options.pollsPerStep);
    // The state receives a copy, and so does the caller through out. Later polls change the stored
    // job, not the caller's copy, which is good for the id but not for following progress.
    call.state.dbJobs.push_back(job);
    if (out) *out = job;
    JsonOut body;
    body.Begin()
        .Begin("details")
        .Str("message", first)
        .Str("jobId", job.id)
        .End()
        .Str("service_name", serviceName)
        .End();
    return Accepted(PaasUrl(dbJobPath(call, job)), body.Text());
}

// Describes which members a create request may carry and of which kind. Limits on the values, such
// as allowed editions or ranges, are left to createDb.
const std::vector<BodyField>& dbCreateFields() {
    // The inner list comes before fields because the "parameters" entry there is built from it.
    // Both are static, so they are built once and the returned reference stays valid.
    static const std::vector<BodyField> parameters = {
        Required("type", BodyKind::Text),
        Required("backupDestination", BodyKind::Text),
        Required("adminPassword", BodyKind::Text),
        Required("sid", BodyKind::Text),
        Required("usableStorage", BodyKind::NumberOrText),
        Optional("listenerPort", BodyKind::NumberOrText),
        Optional("charset", BodyKind::Text),
        Optional("ncharset", BodyKind::Text),
        Optional("pdbName", BodyKind::Text),
        Optional("timezone", BodyKind::Text),
        Optional("isRac", BodyKind::Text),
        Optional("disasterRecovery", BodyKind::Text),
        Optional("failoverDatabase", BodyKind::Text),
        Optional("goldenGate", BodyKind::Text),
        Optional("ibkup", BodyKind::Text),
        Optional("ibkupOnPremise", BodyKind::Text),
        Optional("ibkupServiceID", BodyKind::Text),
        Optional("ibkupDatabaseID", BodyKind::Text),
        Optional("ibkupCloudStorageContainer", BodyKind::Text),
        Optional("ibkupCloudStoragePassword", BodyKind::Text),
        Optional("ibkupCloudStorageUser", BodyKind::Text),
        Optional("ibkupDecryptionKey", BodyKind::Text),
        Optional("ibkupWalletFileContent", BodyKind::Text),
    };
    static const std::vector<BodyField> fields = {
        Required("serviceName", BodyKind::Text),
        Optional("description", BodyKind::Text),
        Required("edition", BodyKind::Text),
        Required("level", BodyKind::Text),
        Required("shape", BodyKind::Text),
        Required("subscriptionType", BodyKind::Text),
        Required("version", BodyKind::Text),
        Required("vmPublicKeyText", BodyKind::Text),
        Optional("cloudStorageContainer", BodyKind::Text),
        Optional("cloudStorageUser", BodyKind::Text),
        Optional("cloudStoragePwd", BodyKind::Text),
        Optional("createStorageContainerIfMissing", BodyKind::Flag),
        Required("parameters", BodyKind::Objects, parameters),
    };
    return fields;
}

// All checks run before anything is stored or a number is drawn, so a refused request leaves no
// service and no job behind. The first failing check decides the message, so their order is part
// of the behaviour.
Reply createDb(Call& call) {
    rapidjson::Document body;
    Reply refused;
    if (!ReadBody(call, dbCreateFields(), body, refused)) return refused;
    // Indexing "parameters" relies on ReadBody having accepted the body, because rapidjson does
    // not allow operator[] on a missing member.
    const auto& parameters = body["parameters"].GetArray();
    // This also guards parameters[0] below against an empty array.
    if (parameters.Size() != 1) return BadRequest("parameters must hold one database");
    const rapidjson::Value& p = parameters[0];
    ClassicDbInstance db;
    db.serviceName = BodyText(body, "serviceName");
    // "status" is refused as a name because job paths use that word in the segment where a service
    // path has its name; see dbJobPath.
    if (!serviceNameText(db.serviceName, 50) || db.serviceName == "status")
        return BadRequest("Invalid serviceName " + db.serviceName);
    // A service still being deleted counts as existing. Its name becomes free with the read that
    // marks it gone.
    if (findDb(call, db.serviceName)) return Conflict("Service " + db.serviceName + " already exists");
    db.edition = BodyText(body, "edition");
    if (!oneOf(db.edition, {"SE", "EE", "EE_HP", "EE_EP"})) return BadRequest("Invalid edition " + db.edition);
    db.level = BodyText(body, "level");
    if (!oneOf(db.level, {"PAAS", "BASIC"})) return BadRequest("Invalid level " + db.level);
    db.subscriptionType = BodyText(body, "subscriptionType");
    if (!oneOf(db.subscriptionType, {"HOURLY", "MONTHLY"}))
        return BadRequest("Invalid subscriptionType " + db.subscriptionType);
    db.shape = BodyText(body, "shape");
    bool shapeFound = false;
    // The shape must be one the state lists; scaleDb holds a later change to the same list.
    for (const auto& s : call.state.shapes) shapeFound = shapeFound || s.name == db.shape;
    if (!shapeFound) return BadRequest("Invalid shape " + db.shape);
    db.version = BodyText(body, "version");
    if (db.version.empty()) return BadRequest("version must not be empty");
    if (BodyText(body, "vmPublicKeyText").empty()) return BadRequest("vmPublicKeyText must not be empty");
    db.description = BodyText(body, "description");

    // From here on the members are those of the single "parameters" entry, not of the request's
    // top level.
    if (BodyText(p, "type") != "db") return BadRequest("parameters type must be db");
    db.backupDestination = BodyText(p, "backupDestination");
    if (!oneOf(db.backupDestination, {"NONE", "BOTH", "OSS"}))
        return BadRequest("Invalid backupDestination " + db.backupDestination);
    if (BodyText(p, "adminPassword").empty()) return BadRequest("adminPassword must not be empty");
    db.sid = BodyText(p, "sid");
    // serviceNameText allows inner hyphens, so they are ruled out separately. "ORCL" passes, while
    // "OR-CL" and a name of nine characters are refused.
    if (!serviceNameText(db.sid, 8) || db.sid.find('-') != std::string::npos)
        return BadRequest("Invalid sid " + db.sid);
    // Both limits are included, so 15 and 2048 pass. The cast below drops a fraction: 20.5 is
    // stored as 20.
    const double storage = BodyNumber(p, "usableStorage", 0);
    if (storage < 15 || storage > 2048) return BadRequest("usableStorage must be from 15 to 2048");
    db.usableStorage = static_cast<int>(storage);
    // Without the member, the port keeps the default the instance was constructed with. The same
    // holds for charset, ncharset and timezone below.
    if (BodyMember(p, "listenerPort")) {
        const double port = BodyNumber(p, "listenerPort", 0);
        if (port < 1024 || port > 65535) return BadRequest("Invalid listenerPort");
        db.listenerPort = static_cast<int>(port);
    }
    // These flags travel as text rather than as JSON booleans, so their values need checking here.
    // An absent flag passes, and the comparisons with "yes" below then give false.
    for (const char* flag : {"isRac", "disasterRecovery", "failoverDatabase", "goldenGate", "ibkup", "ibkupOnPremise"})
        if (!yesNo(p, flag)) return BadRequest(std::string(flag) + " must be yes or no");
    if (BodyMember(p, "charset")) db.charset = BodyText(p, "charset");
    if (BodyMember(p, "ncharset")) db.ncharset = BodyText(p, "ncharset");
    if (BodyMember(p, "timezone")) db.timezone = BodyText(p, "timezone");
    db.racDatabase = BodyText(p, "isRac") == "yes";
    db.failoverDatabase = BodyText(p, "failoverDatabase") == "yes";

    // With the destination "NONE" the storage members are neither required nor checked. With
    // "BOTH" or "OSS" all three must be present and the login must match.
    if (db.backupDestination != "NONE") {
        db.cloudStorageContainer = BodyText(body, "cloudStorageContainer");
        const std::string user = BodyText(body, "cloudStorageUser"), password = BodyText(body, "cloudStoragePwd");
        if (db.cloudStorageContainer.empty() || user.empty() || password.empty())
            return BadRequest("cloudStorageContainer, cloudStorageUser and cloudStoragePwd are required for backups");
        // User and password fall back separately. If the state sets a storage user but no storage
        // password, the expected pair is that user with the account's password.
        const std::string wantedUser = call.state.storageUser.empty() ? call.account.paasUser : call.state.storageUser;
        const std::string wantedPassword =
            call.state.storagePassword.empty() ? call.account.password : call.state.storagePassword;
        if (user != wantedUser || password != wantedPassword)
            return BadRequest("The cloud storage credentials are not valid");
    }
    db.createdBy = call.account.user;
    db.creationTime = Timestamp();
    // A RAC database gets two nodes, any other database one.
    db.nodes.assign(db.racDatabase ? 2 : 1, ClassicDbNode());
    // Host names count from 1 while the index counts from 0: service "sales" with two nodes gets
    // "sales-1", the initial primary, and "sales-2".
    for (size_t i = 0; i < db.nodes.size(); ++i) {
        db.nodes[i].hostname = db.serviceName + "-" + std::to_string(i + 1);
        db.nodes[i].shape = db.shape;
        db.nodes[i].sid = db.sid;
        db.nodes[i].listenerPort = db.listenerPort;
        db.nodes[i].initialPrimary = i == 0;
    }
    // The job is started before the instance is stored because the instance must carry the job's
    // id. Both are still local copies at this point, so creationJobId has to be set before the
    // push_back below.
    ClassicDbJob job;
    Reply reply = startDbJob(
        call, "create", db.serviceName,
        "Submitted job to create service [" + db.serviceName + "] in domain [" + domainOf(call) + "].", &job);
    db.creationJobId = job.id;
    // Service and job run on separate lifecycles with separate end states. Each advances on its
    // own reads, so a job can already be finished while the service still shows "In Progress".
    Start(db, "In Progress", {call.options.dbEndState}, call.options.pollsPerStep);
    call.state.dbInstances.push_back(db);
    return reply;
}

// A list counts as one read of each live service, just like a get, so polling the list also drives
// creations and deletions forward.
Reply listDbs(Call& call) {
    JsonOut out;
    out.Begin()
        .Str("uri", PaasUrl(kDbcs + domainOf(call)))
        .Str("service_type", "dbaas")
        .Str("implementation_version", "1.0")
        .BeginArray("services");
    // A service whose deletion completes on this very read is left out of the answer.
    for (auto& db : call.state.dbInstances)
        if (readDb(db)) writeDb(call, out, db);
    out.EndArray().End();
    return json(200, out.Text());
}

// The service the path names, read once when `read`; nullptr when absent.
ClassicDbInstance* dbOfPath(Call& call, bool read) {
    // captures[0] is the whole path, so the service name is captures[1]. Handlers that change the
    // service pass false for read, so that their request does not use up one of the polls a test
    // counts on.
    ClassicDbInstance* db = findDb(call, call.captures[1]);
    // The read itself can be the one that ends a deletion. The service then has to be reported as
    // absent, although findDb still saw it.
    if (db && read && !readDb(*db)) return nullptr;
    return db;
}

Reply getDb(Call& call) {
    ClassicDbInstance* db = dbOfPath(call, true);
    return db ? json(200, dbJson(call, *db)) : NotFoundReply("Service " + call.captures[1]);
}

// Listing the nodes does not advance the service. The node status is what the last get or list of
// the service left there.
Reply listNodes(Call& call) {
    ClassicDbInstance* db = dbOfPath(call, false);
    if (!db) return NotFoundReply("Service " + call.captures[1]);
    JsonOut out;
    out.BeginArray();
    for (const auto& n : db->nodes) writeNode(*db, out, n);
    out.EndArray();
    return json(200, out.Text());
}

// Checks run in the order existence, body, state: a malformed body is answered with 400 even when
// the service is stopped, and 409 is kept for a valid request at the wrong time.
Reply scaleDb(Call& call) {
    ClassicDbInstance* db = dbOfPath(call, false);
    if (!db) return NotFoundReply("Service " + call.captures[1]);
    rapidjson::Document body;
    static const std::vector<BodyField> fields = {
        Optional("shape", BodyKind::Text), Optional("additionalStorage", BodyKind::NumberOrText),
        Optional("usage", BodyKind::Text), Optional("componentInstanceName", BodyKind::Text)};
    Reply refused;
    if (!ReadBody(call, fields, body, refused)) return refused;
    // Presence is what counts here, not the value, so an empty shape text still goes through the
    // shape check and is refused there.
    const bool shape = BodyMember(body, "shape") != nullptr, storage = BodyMember(body, "additionalStorage") != nullptr;
    if (!shape && !storage) return BadRequest("A scale request names a shape or additionalStorage");
    if (BodyMember(body, "usage") && !storage) return BadRequest("usage applies to additionalStorage only");
    if (shape) {
        bool found = false;
        for (const auto& s : call.state.shapes) found = found || s.name == BodyText(body, "shape");
        if (!found) return BadRequest("Invalid shape " + BodyText(body, "shape"));
    }
    if (db->state != "Running") return Conflict("Service " + db->serviceName + " is not Running");
    // The new shape is visible at once, while the service is still in "Maintenance". Each node
    // holds its own copy of the shape, so the nodes must be updated with it.
    if (shape) {
        db->shape = BodyText(body, "shape");
        for (auto& n : db->nodes) n.shape = db->shape;
    }
    // Leaving "Running" right away makes a second scale, power or backup request fail with 409
    // until enough reads have brought the service back. That return does not depend on how the job
    // ends.
    Start(*db, "Maintenance", {"Running"}, call.options.pollsPerStep);
    // db is still valid inside this call, because startDbJob adds to the job list and not to the
    // list of instances.
    return startDbJob(call, "scale", db->serviceName, "Scaling service [" + db->serviceName + "].");
}

Reply powerDb(Call& call) {
    ClassicDbInstance* db = dbOfPath(call, false);
    if (!db) return NotFoundReply("Service " + call.captures[1]);
    rapidjson::Document body;
    static const std::vector<BodyField> fields = {Required("lifecycleState", BodyKind::Text),
                                                  Optional("vmName", BodyKind::Text)};
    Reply refused;
    if (!ReadBody(call, fields, body, refused)) return refused;
    const std::string op = BodyText(body, "lifecycleState");
    if (!oneOf(op, {"start", "stop", "restart"})) return BadRequest("Invalid lifecycleState " + op);
    const bool start = op == "start";
    // A start needs "Stopped"; stop and restart need "Running". In "Maintenance" all three are
    // refused, so a second stop sent straight after the first gets 409 naming that state.
    if (start ? db->state != "Stopped" : db->state != "Running")
        return Conflict("Service " + db->serviceName + " is " + db->state);
    // A restart passes through "Maintenance" like a stop, but ends in "Running" again.
    Start(*db, "Maintenance", {op == "stop" ? "Stopped" : "Running"}, call.options.pollsPerStep);
    return startDbJob(call, op, db->serviceName, "Submitted " + op + " of service [" + db->serviceName + "].");
}

// Unlike the other changes, a deletion does not look at the current state, so a stopped or failed
// service can be deleted too.
Reply deleteDb(Call& call) {
    ClassicDbInstance* db = dbOfPath(call, false);
    if (!db) return NotFoundReply("Service " + call.captures[1]);
    if (!call.request.body.empty()) return BadRequest("A DELETE takes no body");
    // Repeating the delete must not restart the countdown, or a client that retries would keep the
    // service alive. It still gets a 202 and a new job. With deletePolls at 2, two reads show
    // "Terminating" and the third answers 404.
    if (!IsDeleting(*db)) StartDeletion(*db, "Terminating", call.options.deletePolls);
    return startDbJob(call, "delete", db->serviceName, "Submitted delete of service [" + db->serviceName + "].");
}

Reply backupDb(Call& call) {
    ClassicDbInstance* db = dbOfPath(call, false);
    if (!db) return NotFoundReply("Service " + call.captures[1]);
    rapidjson::Document body;
    static const std::vector<BodyField> fields = {Optional("keepForever", BodyKind::FlagOrText),
                                                  Optional("backupTag", BodyKind::Text)};
    Reply refused;
    if (!ReadBody(call, fields, body, refused)) return refused;
    // The service stays "Running" during the backup; only the job moves. Several backups can
    // therefore run side by side, each with its own tag.
    if (db->state != "Running") return Conflict("Service " + db->serviceName + " is not Running");
    if (db->backupDestination == "NONE") return Conflict("Service " + db->serviceName + " has no backup destination");
    return startDbJob(call, "backup", db->serviceName, "Starting backup of service [" + db->serviceName + "].");
}

// Exactly one of "tag", "latest", "scn" and "timestamp"; "latest" stands
// alone, as a boolean or a string whose value is not read.
Reply restoreDb(Call& call) {
    ClassicDbInstance* db = dbOfPath(call, false);
    if (!db) return NotFoundReply("Service " + call.captures[1]);
    rapidjson::Document body;
    // The body is parsed directly instead of through ReadBody, because the rule here is about how
    // many members there are, not about a list of fields.
    body.Parse(call.request.body.c_str(), call.request.body.size());
    if (body.HasParseError() || !body.IsObject()) return BadRequest("The request body is not a JSON object");
    // This makes the MemberBegin calls below valid, since an empty object stops here. rapidjson
    // keeps repeated names, so {"tag":"a","tag":"b"} counts as two members and is refused as well.
    if (body.MemberCount() != 1) return BadRequest("A recovery names exactly one of tag, latest, scn and timestamp");
    const std::string key = body.MemberBegin()->name.GetString();
    const rapidjson::Value& value = body.MemberBegin()->value;
    if (!oneOf(key, {"tag", "latest", "scn", "timestamp"})) return BadRequest("Unknown member " + key);
    // "latest" may be a string or a boolean, the other three must be strings. This must precede
    // GetStringLength, which may be called on strings only.
    if (key == "latest" ? !(value.IsString() || value.IsBool()) : !value.IsString())
        return BadRequest(key + " must be a string");
    if (key != "latest" && value.GetStringLength() == 0) return BadRequest(key + " must not be empty");
    if (db->state != "Running") return Conflict("Service " + db->serviceName + " is not Running");
    const std::string tag = BodyText(body, "tag");
    // The known tags are those readDbJob recorded, so a backup has to be polled to "Succeeded"
    // before its tag is accepted. An scn or timestamp is taken as any non-empty string.
    if (key == "tag" && std::find(db->backupTags.begin(), db->backupTags.end(), tag) == db->backupTags.end())
        return BadRequest("No backup of service " + db->serviceName + " has the tag " + tag);
    if (key == "latest" && db->backupTags.empty()) return BadRequest("Service " + db->serviceName + " has no backup");
    return startDbJob(call, "recovery", db->serviceName, "Starting recovery of service [" + db->serviceName + "].");
}

Reply getDbJob(Call& call) {
    for (auto& job : call.state.dbJobs) {
        // The operation in the path must match as well as the id: a backup job asked for under
        // "/status/scale/job/" is answered with 404.
        if (job.gone || job.id != call.captures[2] || job.operation != call.captures[1]) continue;
        // The job is read before it is written, so the poll that completes it already shows the
        // end state and the closing message.
        if (!readDbJob(call, job)) break;
        JsonOut out;
        writeDbJob(call, out, job);
        return json(200, out.Text());
    }
    return NotFoundReply("Job " + call.captures[2]);
}

// Writes one item per stored key. The credential name and type are the same for all, so the
// service and compute key names tell the items apart.
Reply listCredentials(Call& call) {
    JsonOut out;
    out.Begin().BeginArray("items");
    for (const auto& c : call.state.sshCredentials)
        out.Begin()
            .Str("credName", "vmspublickey")
            .Str("credType", "SSH")
            .Str("computeKeyName", c.computeKeyName)
            .Str("publicKey", c.publicKey)
            .Str("description", c.description)
            .Str("serviceName", c.serviceName)
            .Str("identityDomain", domainOf(call))
            .End();
    out.EndArray().End();
    return json(200, out.Text());
}

// ---- Java and MySQL ----

std::string kindLabel(const std::string& kind) { return kind == ClassicPaasService::kJava ? "Java" : "MySQL"; }

// The kind is used as a path segment exactly as routes() uses it, which is why the href in an
// answer can be requested again.
std::string servicePath(const Call& call, const std::string& kind, const std::string& name) {
    return kPsm + domainOf(call) + "/services/" + kind + "/instances/" + name;
}

// Java and MySQL jobs share one path without service or operation, so getPaasJob finds them by id
// alone.
std::string paasJobPath(const Call& call, const ClassicPaasJob& job) {
    return kPsm + domainOf(call) + "/jobs/" + job.jobId;
}

// The two kinds share the first part of the object and differ in the names within it and in the
// closing members. Like writeDb, this does not count as a read.
void writeService(const Call& call, JsonOut& out, const ClassicPaasService& s) {
    const bool java = s.kind == ClassicPaasService::kJava;
    out.Begin()
        .Int("serviceId", s.serviceId)
        .Str("serviceName", s.serviceName)
        .Str("serviceType", java ? "JaaS" : "MySQLCS")
        .Str("domainName", domainOf(call))
        .Str("serviceVersion", s.serviceVersion)
        .Str("releaseVersion", s.releaseVersion)
        .Str("metaVersion", "17.4.5-1712011143")
        .Str("edition", s.edition)
        .Str("editionDisplayName", s.edition == "EE" ? "Enterprise Edition" : s.edition)
        .Str("serviceLevel", s.serviceLevel)
        .Str("serviceLevelDisplayName", "Oracle " + std::string(java ? "Java" : "MySQL") + " Cloud Service")
        .Str("meteringFrequency", "HOURLY")
        .Str("meteringFrequencyDisplayName", "Hourly")
        .Str("creator", s.creator)
        .Str("creationDate", s.creationDate)
        .Str("computeSiteName", s.computeSiteName)
        .Str("state", s.state)
        .Str("serviceStateDisplayName", s.state == "READY" ? "Ready" : s.state)
        .Str("href", PaasUrl(servicePath(call, s.kind, s.serviceName)))
        .Begin("attributes")
        .Str("BACKUP_DESTINATION", "BOTH")
        .End()
        .Begin("components")
        .Begin(java ? "WLS" : "mysql")
        .Str("serviceId", std::to_string(s.serviceId))
        .End()
        .End()
        .Begin("patching")
        .End();
    if (java) {
        out.Str("adminHostName", s.serviceName + "-wls-1")
            .Begin("allAssociations")
            .End()
            .Str("FMW_ROOT", "/u01/app/oracle/middleware")
            .Str("WLS_ROOT", "/u01/app/oracle/middleware/wlserver")
            .Str("keyComponentInstance", "WLS")
            .Int("totalSSDStorage", 85);
    } else {
        // Sizes and the port are text here, while totalSharedStorage is a number; clients see
        // these differing types as they stand.
        out.Str("BACKUP_DESTINATION", "BOTH")
            .Str("CLOUD_STORAGE_CONTAINER", "Storage-" + domainOf(call) + "/" + s.serviceName)
            .Str("DATA_VOLUME_SIZE", "25")
            .Str("LOCAL_BACKUP_VOLUME_MOUNT", "/u01/backup")
            .Str("LOCAL_BACKUP_VOLUME_SIZE", "50")
            .Str("MYSQL_PORT", "3306")
            .Int("totalSharedStorage", 75);
    }
    out.End();
}

void writePaasJob(const Call& call, JsonOut& out, const ClassicPaasJob& job) {
    // Any state other than "IN_PROGRESS" counts as done, so a failed job gets a completion date
    // too. That date equals the start date.
    const bool done = job.state != "IN_PROGRESS";
    const bool restore = job.operation == "restore";
    out.Begin()
        .Str("jobId", job.jobId)
        .Str("backupId", job.backupId)
        .Str("status", job.state)
        .Str("statusDetails", job.operation + " of " + job.serviceName + " " + job.state)
        .Str("initiatedBy", call.account.user)
        .Str("notes", job.notes)
        .Str("href", PaasUrl(paasJobPath(call, job)))
        .Str("storageContainer", "Storage-" + domainOf(call) + "/" + job.serviceName)
        .Bool("full", job.full)
        .Bool("local", false)
        .Bool("localCopy", false)
        .Bool("databaseIncluded", job.databaseIncluded)
        .Bool("staticDataIncluded", true)
        .Bool("configDataIncluded", true)
        .Bool("otdIncluded", false)
        .Str("fullInfo",
             kindLabel(job.kind) + " " + job.operation + " " + job.jobId + " of " + job.serviceName + ": " + job.state);
    // The two shapes name their dates differently. A backup deletion takes the second branch and
    // is written with the members of a backup.
    if (restore) {
        // A restore that named no restoreId reports its own job id in that place.
        out.Str("restoreId", job.restoreId.empty() ? job.jobId : job.restoreId)
            .Str("recoveryStartDate", job.startDate)
            .StrOrNull("recoveryCompleteDate", done ? job.startDate : std::string());
    } else {
        // A backup kept forever gets no expiration date. The two sizes agree: 1.2 times 1024 cubed
        // is 1288490188 bytes, rounded down.
        out.Str("backupStartDate", job.startDate)
            .StrOrNull("backupCompleteDate", done ? job.startDate : std::string())
            .Str("backupDate", job.startDate)
            .StrOrNull("expirationDate", job.keepForever ? std::string() : "2023-07-02T01:00:00Z")
            .Str("size", "1.2 GB")
            .Str("sizeInBytes", "1288490188");
    }
    out.End();
}

std::string paasJobJson(const Call& call, const ClassicPaasJob& job) {
    JsonOut out;
    writePaasJob(call, out, job);
    return out.Text();
}

// The service's list of backups changes when a poll sees the job complete, not when the job is
// requested. A new backup can therefore not be restored before its job was read to "COMPLETED". A
// completed restore leaves the service as it is.
bool readPaasJob(Call& call, ClassicPaasJob& job) {
    const std::string before = job.state;
    if (!Read(job)) return false;
    // Leaving when the state did not change keeps a finished job from adding its backup again on
    // each later poll. Failed jobs also leave here, without effect.
    if (before == job.state || job.state != "COMPLETED") return true;
    ClassicPaasService* s = findService(call, job.kind, job.serviceName);
    // The job outlives its service: with the service gone there is nothing to update, but the job
    // is still found.
    if (!s) return true;
    if (job.operation == "backup") {
        ClassicPaasBackup b;
        b.backupId = job.backupId;
        b.notes = job.notes;
        b.full = job.full;
        b.keepForever = job.keepForever;
        b.databaseIncluded = job.databaseIncluded;
        s->backups.push_back(b);
    } else if (job.operation == "deleteBackup") {
        // If no backup has this id any more, nothing is removed. That happens when two deletions
        // of one backup were accepted before the first completed.
        s->backups.erase(std::remove_if(s->backups.begin(), s->backups.end(),
                                        [&job](const ClassicPaasBackup& b) { return b.backupId == job.backupId; }),
                         s->backups.end());
    }
    return true;
}

// The instances under "services" and again under "result": the client
// reads the first on a database-service connection and the second on the
// two further platform-service types.
Reply listServices(Call& call, const std::string& kind) {
    // The services are gathered first and written twice afterwards. Reading them inside the loop
    // over the two keys would advance each lifecycle two reads per request, and the two arrays
    // could show different states.
    std::vector<ClassicPaasService*> listed;
    for (auto& s : call.state.paasServices)
        if (s.kind == kind && Read(s)) listed.push_back(&s);
    JsonOut out;
    out.Begin();
    for (const char* key : {"services", "result"}) {
        out.BeginArray(key);
        for (const ClassicPaasService* s : listed) writeService(call, out, *s);
        out.EndArray();
    }
    out.End();
    return json(200, out.Text());
}

Reply getService(Call& call, const std::string& kind) {
    ClassicPaasService* s = findService(call, kind, call.captures[1]);
    // Read is reached when the service was found, and its false, meaning the service is now gone,
    // is answered like an unknown name.
    if (!s || !Read(*s)) return NotFoundReply("Service " + call.captures[1]);
    JsonOut out;
    writeService(call, out, *s);
    return json(200, out.Text());
}

// A backup in another state than "COMPLETED" is treated as absent, so it can be neither restored
// nor deleted.
const ClassicPaasBackup* findBackup(const ClassicPaasService& s, const std::string& id) {
    for (const auto& b : s.backups)
        if (b.backupId == id && b.status == "COMPLETED") return &b;
    return nullptr;
}

// A backup, restore or backup deletion: 202 with the job's absolute URL as
// "Location", and for a restore also as "target_uri".
Reply startPaasJob(Call& call, const std::string& kind, const std::string& operation) {
    // One routine serves three operations and two kinds. The operation text given by routes()
    // selects the accepted fields, the checks and later, in readPaasJob, the effect.
    ClassicPaasService* s = findService(call, kind, call.captures[1]);
    if (!s) return NotFoundReply("Service " + call.captures[1]);
    const bool java = kind == ClassicPaasService::kJava;
    std::vector<BodyField> fields;
    if (operation == "backup") {
        fields = {Optional("notes", BodyKind::Text), Optional("keepForever", BodyKind::FlagOrText)};
        if (java) {
            fields.push_back(Optional("full", BodyKind::FlagOrText));
            fields.push_back(Optional("databaseIncluded", BodyKind::FlagOrText));
        }
    } else if (operation == "restore") {
        fields = {Optional("backupId", BodyKind::Text), Optional("notes", BodyKind::Text)};
        // The four flags are accepted for Java, while restoreId and restoreType below are for
        // MySQL.
        for (const char* flag : {"forceScaleIn", "pauseOTD", "resetBinaries", "restoreConfig"})
            if (java) fields.push_back(Optional(flag, BodyKind::FlagOrText));
        if (!java) {
            fields.push_back(Optional("restoreId", BodyKind::Text));
            fields.push_back(Optional("restoreType", BodyKind::Text));
        }
    } else {
        fields = {Required("backupId", BodyKind::Text)};
    }
    rapidjson::Document body;
    Reply refused;
    if (!ReadBody(call, fields, body, refused)) return refused;
    // The service stays "READY" while the job runs, so further jobs can be started before this one
    // ends.
    if (s->state != "READY") return Conflict("Service " + s->serviceName + " is not READY");

    ClassicPaasJob job;
    job.jobId = call.NextNumber();
    job.operation = operation;
    job.kind = kind;
    job.serviceName = s->serviceName;
    job.notes = BodyText(body, "notes");
    job.startDate = Timestamp();
    if (operation == "backup") {
        // A backup draws a second number, so its backup id differs from its job id. This id is
        // what a later restore or deletion has to name.
        job.backupId = call.NextNumber();
        job.full = BodyFlag(body, "full", false);
        job.keepForever = BodyFlag(body, "keepForever", false);
        job.databaseIncluded = BodyFlag(body, "databaseIncluded", false);
    } else {
        job.backupId = BodyText(body, "backupId");
        job.restoreId = BodyText(body, "restoreId");
        // A MySQL restore can pass without a backupId if it names a restoreId or a restoreType.
        if (operation == "restore" && job.backupId.empty() && job.restoreId.empty() &&
            BodyText(body, "restoreType").empty())
            return BadRequest("A restore names a backupId");
        // The backup is checked at the request, so an unknown id gives 404 here instead of a job
        // that fails later.
        if (!job.backupId.empty() && !findBackup(*s, job.backupId))
            return NotFoundReply("Backup " + job.backupId + " of service " + s->serviceName);
    }
    // The lifecycle must be set before the push_back, because the state stores a copy of the job.
    Start(job, "IN_PROGRESS", {call.options.paasJobEndState}, call.options.pollsPerStep);
    call.state.paasJobs.push_back(job);
    const std::string location = PaasUrl(paasJobPath(call, job));
    std::string reply = paasJobJson(call, job);
    if (operation == "restore") {
        // The job object is the common answer, so the restore's extra member is added by parsing
        // that text again. The location is copied with the document's allocator, so the added
        // value lives as long as the document.
        rapidjson::Document d;
        d.Parse(reply.c_str());
        d.AddMember("target_uri", rapidjson::Value(location.c_str(), d.GetAllocator()), d.GetAllocator());
        reply = Serialize(d);
    }
    return Accepted(location, reply);
}

// Serves jobs of both kinds. As in getDbJob, the job is read first, so the answer already reflects
// this poll.
Reply getPaasJob(Call& call) {
    for (auto& job : call.state.paasJobs) {
        if (job.gone || job.jobId != call.captures[1]) continue;
        if (!readPaasJob(call, job)) break;
        return json(200, paasJobJson(call, job));
    }
    return NotFoundReply("Job " + call.captures[1]);
}

// ---- the table ----

struct PaasRoute {
    // The name is handed back in Resolved and does not take part in the matching.
    std::string operation;
    std::string method;
    // The pattern has to match the whole path, and its groups become captures[1] onward. A new
    // group placed before an existing one would shift the indexes the handlers use.
    std::regex pattern;
    std::function<Reply(Call&)> run;
};

const std::vector<PaasRoute>& routes() {
    // The table is built on the first call and kept, so the patterns are compiled once.
    static const std::vector<PaasRoute> table = [] {
        // The domain segment is matched without a group, which makes the service name the first
        // capture.
        const std::string db = kDbcs + "[^/]+", psm = kPsm + "[^/]+";
        const std::string jaas = ClassicPaasService::kJava, mysql = ClassicPaasService::kMySQL;
        // A segment cannot contain "/", so ".../sales" and ".../sales/servers" match different
        // rows. Rows with the same pattern differ in their method, so their order does not matter.
        std::vector<PaasRoute> t = {
            {"ListDbInstances", "GET", std::regex(db + kEnd), listDbs},
            {"CreateDbInstance", "POST", std::regex(db + kEnd), createDb},
            {"GetDbInstance", "GET", std::regex(db + "/" + kSeg + kEnd), getDb},
            {"ScaleDbInstance", "PUT", std::regex(db + "/" + kSeg + kEnd), scaleDb},
            {"DbInstancePower", "POST", std::regex(db + "/" + kSeg + kEnd), powerDb},
            {"DeleteDbInstance", "DELETE", std::regex(db + "/" + kSeg + kEnd), deleteDb},
            {"ListDbComputeNodes", "GET", std::regex(db + "/" + kSeg + "/servers" + kEnd), listNodes},
            {"BackupDbInstance", "POST", std::regex(db + "/" + kSeg + "/backups" + kEnd), backupDb},
            {"RestoreDbInstance", "POST", std::regex(db + "/" + kSeg + "/backups/recovery" + kEnd), restoreDb},
            {"GetDbJob", "GET", std::regex(db + "/status/" + kSeg + "/job/" + kSeg + kEnd), getDbJob},
            {"ListSshCredentials", "GET", std::regex(psm + "/services/dbaas/credentials" + kEnd), listCredentials},
            {"GetPaasJob", "GET", std::regex(psm + "/jobs/" + kSeg + kEnd), getPaasJob},
        };
        for (const std::string& kind : {jaas, mysql}) {
            // The label goes into the operation names, giving "BackupJavaInstance" or
            // "DeleteMySQLBackup", while the kind itself goes into the path.
            const std::string label = kindLabel(kind), base = psm + "/services/" + kind + "/instances";
            // The lambdas must hold kind by value, because they run long after this loop and its
            // list have ended.
            t.push_back({"List" + label + "Instances", "GET", std::regex(base + kEnd),
                         [kind](Call& c) { return listServices(c, kind); }});
            t.push_back({"Get" + label + "Instance", "GET", std::regex(base + "/" + kSeg + kEnd),
                         [kind](Call& c) { return getService(c, kind); }});
            t.push_back({"Backup" + label + "Instance", "POST", std::regex(base + "/" + kSeg + "/backups" + kEnd),
                         [kind](Call& c) { return startPaasJob(c, kind, "backup"); }});
            t.push_back({"Restore" + label + "Instance", "POST",
                         std::regex(base + "/" + kSeg + "/restoredbackups" + kEnd),
                         [kind](Call& c) { return startPaasJob(c, kind, "restore"); }});
            t.push_back({"Delete" + label + "Backup", "POST", std::regex(base + "/" + kSeg + "/deletedbackups" + kEnd),
                         [kind](Call& c) { return startPaasJob(c, kind, "deleteBackup"); }});
        }
        return t;
    }();
    return table;
}

}  // namespace

// Picks the handler but does not run it. The captures are stored in call, so run must be given
// this same call afterwards.
Resolved ResolvePaaS(Call& call) {
    bool pathKnown = false;
    for (const auto& route : routes()) {
        std::smatch m;
        if (!std::regex_match(call.request.path, m, route.pattern)) continue;
        // Remembered before the method is compared, so that a known path with the wrong method
        // gives 405 and an unknown path 404. For example, a PUT on a job path gives 405.
        pathKnown = true;
        if (route.method != call.request.method) continue;
        call.captures.assign(m.begin(), m.end());
        Resolved r;
        r.operation = route.operation;
        r.run = route.run;
        return r;
    }
    Resolved r;
    // The operation stays empty here, which tells the caller to send this reply instead of calling
    // run.
    r.reply = pathKnown ? MethodNotAllowed() : ClassicError(404, "Resource " + call.request.path + " does not exist");
    return r;
}

}  // namespace classic_internal
}  // namespace fakecloud
