// Classic database, Java and MySQL platform-service operations over a
// scripted connection and the virtual clock, with the job locations they hand
// back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/OracleCloudClassicOperations.h"
#include "internal/ResponseHeader.h"
#include "parsing/OracleCloudParser.h"
#include "support/RequestAsserts.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudClassicConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// The server the scripted connection claims to be on. Job locations are judged against its scheme,
// host and port, so the accepted and refused URLs in JobLocationsOnlyOnTheConnectionsServer depend
// on this exact value.
const std::string kServer = "https://dbaas.oraclecloud.com";
// Shows up in two roles: as the storage password a create request falls back on, and as one of the
// texts the log tests search for. It has to be distinctive enough not to occur in a log by chance.
const std::string kConnectionPassword = "Conn-Secret-7";
// Has no leading slash, because recorded request paths have none, and does end in one, so that a
// service name can be appended directly. The constants below are built from this one and from
// kServer, which works because constants in one source file are initialised in order of
// declaration.
const std::string kDbPath = "paas/service/dbcs/api/v1.1/instances/dom/";
// Ends without a slash, which is the form the status polls use. The PUT, DELETE and power POST
// requests go to the same path with "/" added, and the scripted replies are matched on that
// difference.
const std::string kInstancePath = kDbPath + "db1";
const std::string kJavaPath = "paas/api/v1.1/instancemgmt/dom/services/jaas/instances/java1/";
const std::string kMySQLPath = "paas/api/v1.1/instancemgmt/dom/services/MySQLCS/instances/my1/";
// An absolute job URL on kServer. The slash after kServer is written out here because the path
// constants start without one.
const std::string kJob = kServer + "/paas/service/dbcs/api/v1.1/instances/dom/status/backup/job/42";

// A platform-service account "dom/user" on kServer with a password.
class PlatformConnection : public ScriptedConnection {
public:
    // Fills in the account directly instead of connecting, so no request is recorded before a test
    // makes its own. The domain "dom" becomes part of each instance path, and "user" is the name
    // sent as storage user when a record gives none.
    explicit PlatformConnection(COracleCloudParser* parser) : ScriptedConnection(parser) {
        strServer = kServer;
        strPassword = kConnectionPassword;
        SetClassicAccount("dom", "user", ORACLE_SERVICE_DATABASE_PAAS);
    }
};

// Builds the reply to a status poll. The status is pasted in without escaping, so it must not
// contain quotes or backslashes.
std::string Instance(const std::string& status) {
    return R"({"service_name":"db1","status":")" + status + R"(","identity_domain":"dom"})";
}

// An empty location leaves the whole header out instead of sending one without a value, which lets
// a test cover a reply that carries no job location at all.
ScriptedReply Accepted(const std::string& location, const std::string& body = "{}") {
    return ScriptedReply::Ok(body, location.empty() ? std::string() : "Location: " + location + "\r\n");
}

// A record that passes the checks of a create request. Its backup destination is "BOTH" with no
// storage user set, so unless a test changes that, the request carries the account's own user and
// password as storage credentials.
SOracleDBInstanceInfoLib Database() {
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db1";
    db.strDescription = "orders";
    db.strEdition = "EE";
    db.strLevel = "PAAS";
    db.strShape = "oc3";
    db.strSubscriptionType = "HOURLY";
    db.strVersion = "12.2.0.1";
    db.strVmPublicKeyText = "ssh-rsa AAAA";
    db.strBackupDestination = "BOTH";
    db.strCloudStorageContainer = "Storage-dom/backups";
    db.strAdminPassword = "Adm1n-Secret";
    db.strSid = "ORCL";
    db.nUsableStorage = 25;
    return db;
}

// The operations object holds plain pointers to conn and parser, so it is declared after both and
// destroyed before them. In the same way parser comes before conn, which is given its address on
// construction.
class ClassicPaaSOpsTest : public ::testing::Test {
protected:
    void SetUp() override { ops.reset(new COracleCloudClassicOperations(&conn, &parser)); }
    // Needs at least one recorded request, since back() on an empty list is undefined. After an
    // operation that polls, this is the last GET and not the request that started the operation.
    const RecordedRequest& Last() const { return conn.Requests().back(); }
    std::vector<std::string> Requests() const { return MethodsAndPaths(conn); }

    ScopedConfig config;
    // Waits run on this clock, so a test can reach an operation timeout without spending real
    // time, and can read back which sleeps were asked for.
    VirtualClock clock;
    COracleCloudParser parser;
    PlatformConnection conn{&parser};
    std::unique_ptr<COracleCloudClassicOperations> ops;
};

// ---- creation ----

TEST_F(ClassicPaaSOpsTest, CreateBodies) {
    // The members in front of the storage block. They are kept apart from params because the
    // storage members, when sent, belong between the two at the top level, while params goes
    // inside the "parameters" array.
    const std::string top = R"("serviceName":"db1","description":"orders","edition":"EE","level":"PAAS","shape":"oc3",)"
                            R"("subscriptionType":"HOURLY","version":"12.2.0.1","vmPublicKeyText":"ssh-rsa AAAA")";
    // Has no "listenerPort", because Database() leaves the port at its default and a default port
    // is not sent.
    const std::string params = R"("adminPassword":"Adm1n-Secret","sid":"ORCL","type":"db","usableStorage":25)";
    // One change to the record from Database() and the complete body expected for it. The change
    // is a plain function pointer, so the lambdas cannot capture anything and may use only their
    // argument and namespace-scope constants.
    struct Case {
        const char* what;
        void (*change)(SOracleDBInstanceInfoLib&);
        std::string body;
    };
    const std::vector<Case> cases = {
        {"no backups: no storage members", [](SOracleDBInstanceInfoLib& db) { db.strBackupDestination = "NONE"; },
         "{" + top + R"(,"parameters":[{"backupDestination":"NONE",)" + params + "}]}"},
        {"own storage user",
         [](SOracleDBInstanceInfoLib& db) {
             // With a storage user given, the record's own user and password are both sent, and
             // the connection's password stays out of the body.
             db.strCloudStorageUser = "backup.user";
             db.strCloudStoragePwd = "Stor-Secret";
         },
         "{" + top +
             R"(,"cloudStorageContainer":"Storage-dom/backups","cloudStorageUser":"backup.user",)"
             R"("cloudStoragePwd":"Stor-Secret","createStorageContainerIfMissing":true,)"
             R"("parameters":[{"backupDestination":"BOTH",)" +
             params + "}]}"},
        // Without a storage user the account's user and password stand in,
        // whatever storage password is given; any destination but "NONE"
        // (compared exactly) sends the storage members.
        {"account as storage user",
         [](SOracleDBInstanceInfoLib& db) {
             // The lower-case "none" is not equal to "NONE", so the storage block is sent: the
             // user is "user", the password is Conn-Secret-7, and "ignored" appears nowhere in the
             // body.
             db.strBackupDestination = "none";
             db.strCloudStoragePwd = "ignored";
         },
         "{" + top +
             R"(,"cloudStorageContainer":"Storage-dom/backups","cloudStorageUser":"user",)"
             R"("cloudStoragePwd":")" +
             kConnectionPassword +
             R"(","createStorageContainerIfMissing":true,"parameters":[{"backupDestination":"none",)" + params + "}]}"},
        {"options",
         [](SOracleDBInstanceInfoLib& db) {
             db.strBackupDestination = "NONE";
             db.nListenerPort = 1521;
             db.strCharset = "AL32UTF8";
             db.strNcharset = "AL16UTF16";
             // Each flag is sent as the string "yes" when set. When it is false the member is
             // absent, not "no", as the bodies of the other cases show.
             db.bRacDatabase = db.bDisasterRecovery = db.bFailoverDatabase = db.bGoldenGate = true;
             db.strTimezone = "UTC";
             // Zero is a value to send here: "usableStorage" goes out as the number 0, unlike a
             // listener port of -1, which drops its member.
             db.nUsableStorage = 0;
         },
         "{" + top +
             R"(,"parameters":[{"backupDestination":"NONE","adminPassword":"Adm1n-Secret","listenerPort":1521,)"
             R"("charset":"AL32UTF8","ncharset":"AL16UTF16","sid":"ORCL","type":"db","usableStorage":0,)"
             R"("isRac":"yes","disasterRecovery":"yes","failoverDatabase":"yes","goldenGate":"yes","timezone":"UTC"}]})"},
        {"negative listener port left out",
         [](SOracleDBInstanceInfoLib& db) {
             db.strBackupDestination = "NONE";
             db.nListenerPort = -1;
         },
         "{" + top + R"(,"parameters":[{"backupDestination":"NONE",)" + params + "}]}"},
        // "description" is sent also when empty.
        {"empty description",
         [](SOracleDBInstanceInfoLib& db) {
             db.strBackupDestination = "NONE";
             db.strDescription.clear();
         },
         R"({"serviceName":"db1","description":"","edition":"EE","level":"PAAS","shape":"oc3",)"
         R"("subscriptionType":"HOURLY","version":"12.2.0.1","vmPublicKeyText":"ssh-rsa AAAA",)"
         R"("parameters":[{"backupDestination":"NONE",)" +
             params + "}]}"},
        {"ibkup without a source",
         [](SOracleDBInstanceInfoLib& db) {
             db.strBackupDestination = "NONE";
             // The on-premises field stays empty, so neither kind of source is chosen:
             // "ibkup":"yes" goes out alone and the service ID set below is dropped.
             db.strIbkup = "yes";
             db.strIbkupServiceID = "unused";
         },
         "{" + top + R"(,"parameters":[{"backupDestination":"NONE",)" + params + R"(,"ibkup":"yes"}]})"},
        {"ibkup no",
         [](SOracleDBInstanceInfoLib& db) {
             db.strBackupDestination = "NONE";
             // Any "ibkup" value that is set is sent, but the source members follow only for
             // "yes", so the on-premises choice below has no effect.
             db.strIbkup = "no";
             db.strIbkupOnPremise = "yes";
         },
         "{" + top + R"(,"parameters":[{"backupDestination":"NONE",)" + params + R"(,"ibkup":"no"}]})"},
        {"ibkup from a cloud service",
         [](SOracleDBInstanceInfoLib& db) {
             db.strBackupDestination = "NONE";
             db.strIbkup = "yes";
             // "no" selects the cloud service as source. Only the service ID goes with it, and the
             // database ID, which belongs to the on-premises form, is dropped.
             db.strIbkupOnPremise = "no";
             db.strIbkupServiceID = "olddb";
             db.strIbkupDatabaseID = "unused";
         },
         "{" + top + R"(,"parameters":[{"backupDestination":"NONE",)" + params +
             R"(,"ibkup":"yes","ibkupOnPremise":"no","ibkupServiceID":"olddb"}]})"},
        {"ibkup on premises, empty members sent",
         [](SOracleDBInstanceInfoLib& db) {
             db.strBackupDestination = "NONE";
             db.strIbkup = "yes";
             // On premises, the database ID and the three storage members are sent even as empty
             // strings. The decryption key and the wallet content are different: they are left out
             // when empty, so this body has neither.
             db.strIbkupOnPremise = "yes";
         },
         "{" + top + R"(,"parameters":[{"backupDestination":"NONE",)" + params +
             R"(,"ibkup":"yes","ibkupOnPremise":"yes","ibkupDatabaseID":"","ibkupCloudStorageContainer":"",)"
             R"("ibkupCloudStoragePassword":"","ibkupCloudStorageUser":""}]})"},
        {"ibkup on premises with key and wallet",
         [](SOracleDBInstanceInfoLib& db) {
             db.strBackupDestination = "NONE";
             db.strIbkup = "yes";
             db.strIbkupOnPremise = "yes";
             db.strIbkupDatabaseID = "1234";
             db.strIbkupCloudStorageContainer = "Storage-dom/onprem";
             db.strIbkupCloudStoragePassword = "Ibkup-Secret";
             db.strIbkupCloudStorageUser = "u";
             // Being filled in is what brings these last two members into the body, next to the
             // four that the on-premises form sends in any case.
             db.strIbkupDecryptionKey = "Decrypt-Secret";
             db.strIbkupWalletFileContent = "Wallet-Secret";
         },
         "{" + top + R"(,"parameters":[{"backupDestination":"NONE",)" + params +
             R"(,"ibkup":"yes","ibkupOnPremise":"yes","ibkupDatabaseID":"1234",)"
             R"("ibkupCloudStorageContainer":"Storage-dom/onprem","ibkupCloudStoragePassword":"Ibkup-Secret",)"
             R"("ibkupCloudStorageUser":"u","ibkupDecryptionKey":"Decrypt-Secret",)"
             R"("ibkupWalletFileContent":"Wallet-Secret"}]})"},
    };
    // One scripted reply answers the POST of every case, since clearing the recorded requests does
    // not remove scripted replies.
    conn.On(HTTP_REQ_POST, kDbPath, ScriptedReply::Status(202));
    // "Running" ends the wait at the first poll, so the cases need no timeout of their own.
    conn.OnGet(kInstancePath, ScriptedReply::Ok(Instance("Running")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, front() would keep returning the POST of the first case, and later bodies
        // would be compared with the wrong request.
        conn.ClearRequests();
        // A fresh record for each case, because the change functions write to it and a create also
        // stores the instance's name and status in it.
        SOracleDBInstanceInfoLib db = Database();
        c.change(db);
        ASSERT_TRUE(ops->CreateDBInstance(db));
        EXPECT_EQ(conn.Requests().front().path, kDbPath);
        // The body is read from front() because the polls come after the POST, so the last request
        // is a GET.
        EXPECT_TRUE(SameJson(c.body, conn.Requests().front().body));
    }
}

TEST_F(ClassicPaaSOpsTest, CreateWaitsForRunningAndAnswersTrueWhateverTheWaitSays) {
    conn.On(HTTP_REQ_POST, kDbPath, ScriptedReply::Status(202));
    // Replies for the same method and path are served in the order they were added: the first poll
    // sees "In Progress" and goes on waiting, the second sees "Running" and stops. That makes the
    // two GET requests expected below.
    conn.OnGet(kInstancePath, ScriptedReply::Ok(Instance("In Progress")));
    conn.OnGet(kInstancePath, ScriptedReply::Ok(Instance("Running")));
    SOracleDBInstanceInfoLib db = Database();
    ASSERT_TRUE(ops->CreateDBInstance(db));
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"POST " + kDbPath, "GET " + kInstancePath, "GET " + kInstancePath}));
    // The wait fills the caller's record from the poll reply: "service_name" ends up in strName
    // and "status" in strStatus.
    EXPECT_EQ(db.strName, "db1");
    EXPECT_EQ(db.strStatus, "Running");

    // An error state or the timeout still answers true: the service has the
    // instance, and the caller's record names it.
    conn.Replace(HTTP_REQ_GET, kInstancePath, ScriptedReply::Ok(Instance("terminal_error")));
    // Resets the record so that "Running" from the first create cannot remain in strStatus. The
    // empty status checked below then shows that the error state is not copied into the record.
    db = Database();
    EXPECT_TRUE(ops->CreateDBInstance(db));
    EXPECT_EQ(db.strName, "db1");
    EXPECT_EQ(db.strStatus, "");
    ops->SetOperationTimeout(10);
    // The instance stays "In Progress" for every poll, so only the operation timeout set above can
    // end this wait.
    conn.Replace(HTTP_REQ_GET, kInstancePath, ScriptedReply::Ok(Instance("In Progress")));
    EXPECT_TRUE(ops->CreateDBInstance(db));

    // A refused POST keeps the message and waits on nothing.
    conn.ClearRequests();
    conn.Replace(HTTP_REQ_POST, kDbPath, ScriptedReply::Status(400, R"({"message": "bad shape"})"));
    db = Database();
    EXPECT_FALSE(ops->CreateDBInstance(db));
    // The message is kept in its JSON form, quotes included, so callers that show or compare the
    // last error have to expect them.
    EXPECT_EQ(ops->GetLastError(), "\"bad shape\"");
    EXPECT_EQ(db.strName, "");
    // Just the POST was sent, with no poll after it.
    EXPECT_EQ(conn.Requests().size(), 1u);
}

// ---- deletion, scaling, power ----

TEST_F(ClassicPaaSOpsTest, DeleteWaitsFor404AndAnswersByTheDelete) {
    conn.On(HTTP_REQ_DELETE, kInstancePath + "/", ScriptedReply::Status(202));
    // "Terminating" keeps the wait going, and the 404 that follows is what tells it the instance
    // is gone. The 404 is the wanted outcome here, so its message does not turn the result into a
    // failure.
    conn.OnGet(kInstancePath, ScriptedReply::Ok(Instance("Terminating")));
    conn.OnGet(kInstancePath, ScriptedReply::Status(404, R"({"message": "gone"})"));
    SOracleDBInstanceInfoLib db = Database();
    EXPECT_TRUE(ops->DeleteDBInstance(db));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"DELETE " + kInstancePath + "/", "GET " + kInstancePath,
                                                    "GET " + kInstancePath}));

    // Now the instance never disappears and the wait runs into the timeout. The answer is still
    // true, because the service accepted the DELETE itself.
    ops->SetOperationTimeout(10);
    conn.Replace(HTTP_REQ_GET, kInstancePath, ScriptedReply::Ok(Instance("Terminating")));
    EXPECT_TRUE(ops->DeleteDBInstance(db));

    conn.ClearRequests();
    conn.Replace(HTTP_REQ_DELETE, kInstancePath + "/", ScriptedReply::Status(409, R"({"message": "busy"})"));
    EXPECT_FALSE(ops->DeleteDBInstance(db));
    EXPECT_EQ(ops->GetLastError(), "\"busy\"");
    // A refused DELETE is not followed by any poll.
    EXPECT_EQ(conn.Requests().size(), 1u);
}

TEST_F(ClassicPaaSOpsTest, ScaleBodies) {
    struct Case {
        // All values are strings, including the storage size, which is why the expected body holds
        // "100" in quotes and not a number.
        std::string storage, usage, shape, component, body;
    };
    // Empty fields are left out of the body. The usage describes the added storage and is sent
    // only along with it: "data" without a size gives "{}", while "100" with "data" gives both
    // members.
    const std::vector<Case> cases = {
        {"", "", "", "", "{}"},
        {"", "data", "", "", "{}"},
        {"100", "", "", "", R"({"additionalStorage":"100"})"},
        {"100", "data", "oc4", "DB",
         R"({"additionalStorage":"100","usage":"data","shape":"oc4","componentInstanceName":"DB"})"},
    };
    conn.On(HTTP_REQ_PUT, kInstancePath + "/", ScriptedReply::Status(202));
    for (const Case& c : cases) {
        // Starts from an empty record instead of Database(), whose shape "oc3" would otherwise be
        // part of each body.
        SOracleDBInstanceInfoLib db;
        db.strServiceName = "db1";
        db.strAdditionalStorage = c.storage;
        db.strUsage = c.usage;
        db.strShape = c.shape;
        db.strComponentInstanceName = c.component;
        EXPECT_TRUE(ops->ScaleDBInstance(db));
        EXPECT_EQ(Last().method, HTTP_REQ_PUT);
        EXPECT_TRUE(SameJson(c.body, Last().body));
    }
    // One request per case, so scaling returns once the PUT is accepted and does not poll the
    // instance.
    EXPECT_EQ(conn.Requests().size(), cases.size());
    conn.Replace(HTTP_REQ_PUT, kInstancePath + "/", ScriptedReply::Status(400, R"({"message": "no such shape"})"));
    EXPECT_FALSE(ops->ScaleDBInstance(Database()));
    EXPECT_EQ(ops->GetLastError(), "\"no such shape\"");
}

TEST_F(ClassicPaaSOpsTest, PowerOperations) {
    conn.On(HTTP_REQ_POST, kInstancePath + "/", ScriptedReply::Status(202));
    SOracleDBInstanceInfoLib db;
    // The compute site name is still empty for the start below, so that body has no "vmName". Once
    // the name is set, the stop and the restart carry it.
    db.strServiceName = "db1";
    EXPECT_TRUE(ops->StartDBInstance(db));
    EXPECT_TRUE(SameJson(R"({"lifecycleState":"start"})", Last().body));
    db.strComputeSiteName = "db1-vm1";
    EXPECT_TRUE(ops->StopDBInstance(db));
    EXPECT_TRUE(SameJson(R"({"lifecycleState":"stop","vmName":"db1-vm1"})", Last().body));
    EXPECT_TRUE(ops->RestartDBInstance(db));
    EXPECT_TRUE(SameJson(R"({"lifecycleState":"restart","vmName":"db1-vm1"})", Last().body));
    // No wait.
    EXPECT_EQ(Requests(), std::vector<std::string>(3, "POST " + kInstancePath + "/"));
    // Counting requests alone would miss a sleep without a poll, so the clock is checked as well.
    EXPECT_TRUE(clock.SleepsMs().empty());
}

TEST_F(ClassicPaaSOpsTest, UnsafeOrEmptyServiceNamesSendNothing) {
    SPaaSBackupRestoreOptionsLib options;
    // Gives the restores a valid choice of backup. Without it they would fail for lack of restore
    // input, and the false results below would say nothing about the service name.
    options.bLatest = true;
    LogCapture log;
    for (const std::string& name :
         {std::string(), std::string("db1/backups"), std::string(".."), std::string("db 1"), std::string("db1?x")}) {
        SCOPED_TRACE(name);
        // The record is complete apart from its name, so the name is the only reason left for a
        // create to be refused.
        SOracleDBInstanceInfoLib db = Database();
        db.strServiceName = name;
        SJavaInstanceInfoLib java;
        java.strServiceName = name;
        SMySQLInstanceInfoLib mysql;
        mysql.strServiceName = name;
        std::string response, job;
        EXPECT_FALSE(ops->CreateDBInstance(db));
        EXPECT_FALSE(ops->DeleteDBInstance(db));
        EXPECT_FALSE(ops->ScaleDBInstance(db));
        EXPECT_FALSE(ops->StartDBInstance(db));
        EXPECT_FALSE(ops->BackupDBInstance(db, options, response, job));
        EXPECT_FALSE(ops->RestoreDBInstance(db, options, response, job));
        EXPECT_FALSE(ops->BackupJavaInstance(java, options, response, job));
        EXPECT_FALSE(ops->RestoreJavaInstance(java, options, response, job));
        EXPECT_FALSE(ops->DeleteJavaBackup(java, options, response, job));
        EXPECT_FALSE(ops->BackupMySQLInstance(mysql, options, response, job));
        EXPECT_FALSE(ops->RestoreMySQLInstance(mysql, options, response, job));
        EXPECT_FALSE(ops->DeleteMySQLBackup(mysql, options, response, job));
    }
    // A connection without an identity domain addresses no instance either.
    conn.SetClassicAccount("", "user", ORACLE_SERVICE_DATABASE_PAAS);
    // The service name "db1" is fine here, so the refusal comes from the empty domain, which is
    // also part of the instance path.
    EXPECT_FALSE(ops->StartDBInstance(Database()));
    // Covers the loop as well, since the recorded requests are not cleared anywhere in this test:
    // no refused call reached the connection.
    EXPECT_TRUE(conn.Requests().empty());
    EXPECT_NE(ops->GetLastError(), "");
}

// ---- database backups and restores ----

TEST_F(ClassicPaaSOpsTest, DatabaseBackupBodyAndJobLocation) {
    const std::string path = kInstancePath + "/backups/";
    conn.On(HTTP_REQ_POST, path, Accepted(kJob));
    SPaaSBackupRestoreOptionsLib options;
    // Both start with a value, which shows that a successful call overwrites them.
    std::string response = "old", job = "old";
    ASSERT_TRUE(ops->BackupDBInstance(Database(), options, response, job));
    EXPECT_TRUE(SameJson("{}", Last().body));
    EXPECT_EQ(response, "{}");
    // The header's value, without its name and line end.
    EXPECT_EQ(job, kJob);

    // The flag is sent as the string "true", not as a JSON boolean. When it is false the member is
    // absent, as the "{}" body above shows.
    options.bKeepForever = true;
    conn.Replace(HTTP_REQ_POST, path, Accepted(""));
    ASSERT_TRUE(ops->BackupDBInstance(Database(), options, response, job));
    EXPECT_TRUE(SameJson(R"({"keepForever":"true"})", Last().body));
    // job still held kJob from the call before, so a success without a Location header clears it
    // instead of leaving an outdated job behind.
    EXPECT_EQ(job, "");

    // A refusal: the error body in response, the job location untouched.
    conn.Replace(HTTP_REQ_POST, path, ScriptedReply::Status(409, R"({"message": "backup running"})"));
    job = "kept";
    EXPECT_FALSE(ops->BackupDBInstance(Database(), options, response, job));
    EXPECT_EQ(response, R"({"message": "backup running"})");
    EXPECT_EQ(job, "kept");
    EXPECT_EQ(ops->GetLastError(), "\"backup running\"");
}

TEST_F(ClassicPaaSOpsTest, RestorePrecedence) {
    const std::string path = kInstancePath + "/backups/recovery/";
    conn.On(HTTP_REQ_POST, path, Accepted(kJob));
    // The options given and the single member expected from them. Fields that lose to a stronger
    // one are filled in as well, because the order of choice shows only when several compete.
    struct Case {
        std::string tag, scn, timestamp;
        bool latest;
        std::string body;
    };
    // The order is tag, latest, scn, timestamp, and exactly one of them is sent. In the second
    // case the tag is empty, so the latest flag wins over scn "100" and the date, and it is sent
    // as a member with an empty string.
    const std::vector<Case> cases = {
        {"t1", "100", "2024-01-01", true, R"({"tag":"t1"})"},
        {"", "100", "2024-01-01", true, R"({"latest":""})"},
        {"", "100", "2024-01-01", false, R"({"scn":"100"})"},
        {"", "", "2024-01-01", false, R"({"timestamp":"2024-01-01"})"},
    };
    for (const Case& c : cases) {
        SPaaSBackupRestoreOptionsLib options;
        options.strTag = c.tag;
        options.strScn = c.scn;
        options.strTimestamp = c.timestamp;
        options.bLatest = c.latest;
        std::string response, job;
        ASSERT_TRUE(ops->RestoreDBInstance(Database(), options, response, job));
        EXPECT_EQ(Last().path, path);
        EXPECT_TRUE(SameJson(c.body, Last().body));
        EXPECT_EQ(job, kJob);
    }

    conn.ClearRequests();
    LogCapture log;
    std::string response, job;
    // With nothing to choose a backup by, the restore stops before sending anything. An empty body
    // is therefore not a way to ask for the latest backup.
    EXPECT_FALSE(ops->RestoreDBInstance(Database(), SPaaSBackupRestoreOptionsLib(), response, job));
    EXPECT_TRUE(log.Contains("The Request should contain valid restore input parmeters. tag/latest/scn/timestamp"));
    // Deleting a database backup is not offered.
    EXPECT_FALSE(ops->DeleteDBBackup(Database(), SPaaSBackupRestoreOptionsLib(), response, job));
    EXPECT_TRUE(conn.Requests().empty());
}

// ---- Java and MySQL ----

TEST_F(ClassicPaaSOpsTest, JavaAndMySQLPathsAndBodies) {
    // Every option these operations know is set, so each expected body shows which ones an
    // operation picks and which it ignores. The MySQL backup, for example, takes the notes and
    // keepForever but neither databaseIncluded nor full.
    SPaaSBackupRestoreOptionsLib all;
    all.strNotes = "weekly";
    all.strBackupId = "b7";
    all.strRestoreId = "r1";
    all.strRestoreType = "full";
    all.bDatabaseIncluded = all.bFull = all.bKeepForever = true;
    all.bForceScaleIn = all.bPauseOTD = all.bResetBinaries = all.bRestoreConfig = true;
    const SPaaSBackupRestoreOptionsLib none;
    SJavaInstanceInfoLib java;
    java.strServiceName = "java1";
    SMySQLInstanceInfoLib mysql;
    mysql.strServiceName = "my1";

    using Ops = COracleCloudClassicOperations;
    using Options = SPaaSBackupRestoreOptionsLib;
    using JavaOp = bool (Ops::*)(const SJavaInstanceInfoLib&, const Options&, std::string&, std::string&);
    using MySQLOp = bool (Ops::*)(const SMySQLInstanceInfoLib&, const Options&, std::string&, std::string&);
    // Exactly one of the two member pointers is set in each case. They need separate types because
    // the Java and MySQL operations take different instance records.
    struct Case {
        JavaOp java;
        MySQLOp mysql;
        std::string path, fullBody;
    };
    const std::vector<Case> cases = {
        {&Ops::BackupJavaInstance, nullptr, kJavaPath + "backups/",
         R"({"notes":"weekly","databaseIncluded":"true","full":"true","keepForever":"true"})"},
        {&Ops::RestoreJavaInstance, nullptr, kJavaPath + "restoredbackups/",
         R"({"backupId":"b7","notes":"weekly","forceScaleIn":"true","pauseOTD":"true","resetBinaries":"true","restoreConfig":"true"})"},
        {&Ops::DeleteJavaBackup, nullptr, kJavaPath + "deletedbackups/", R"({"backupId":"b7"})"},
        {nullptr, &Ops::BackupMySQLInstance, kMySQLPath + "backups/", R"({"notes":"weekly","keepForever":"true"})"},
        {nullptr, &Ops::RestoreMySQLInstance, kMySQLPath + "restoredbackups/",
         R"({"notes":"weekly","backupId":"b7","restoreId":"r1","restoreType":"full"})"},
        {nullptr, &Ops::DeleteMySQLBackup, kMySQLPath + "deletedbackups/", R"({"backupId":"b7"})"},
    };
    // Calls whichever operation the case names. It goes through ops.get() because unique_ptr has
    // no ->* operator.
    auto run = [&](const Case& c, const Options& options, std::string& job) {
        std::string response;
        return c.java ? (ops.get()->*c.java)(java, options, response, job)
                      : (ops.get()->*c.mysql)(mysql, options, response, job);
    };
    // Differs from kJob on purpose: the value that comes back tells whether it was read from the
    // reply or from the header.
    const std::string javaJob = kServer + "/paas/api/v1.1/activitylog/dom/job/9";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const bool targetUri = c.path == kJavaPath + "restoredbackups/";
        // The Java restore is given both a "target_uri" and a Location header with different jobs,
        // so the check below proves that the header is not used. The other operations get a body
        // without "target_uri".
        conn.Replace(HTTP_REQ_POST, c.path,
                     targetUri ? ScriptedReply::Ok(R"({"target_uri":")" + javaJob + "\"}", "Location: " + kJob + "\r\n")
                               : Accepted(kJob, R"({"status":"accepted"})"));
        std::string job;
        ASSERT_TRUE(run(c, all, job));
        EXPECT_EQ(Last().path, c.path);
        EXPECT_TRUE(SameJson(c.fullBody, Last().body));
        // The Java restore reads its job from the reply, the others from
        // the header.
        EXPECT_EQ(job, targetUri ? javaJob : kJob);
        // With no options set, each of these operations still sends an empty object and succeeds,
        // unlike the database restore, which insists on a choice.
        ASSERT_TRUE(run(c, none, job));
        EXPECT_TRUE(SameJson("{}", Last().body));
    }
}

TEST_F(ClassicPaaSOpsTest, JavaMySQLReplyThatIsNotJsonIsLoggedWithoutItsText) {
    // Not JSON, and with a phrase that can be searched for in the log afterwards.
    const std::string reply = "<html>private reply text</html>";
    conn.On(HTTP_REQ_POST, kMySQLPath + "backups/", ScriptedReply::Ok(reply, "Location: " + kJob + "\r\n"));
    conn.On(HTTP_REQ_POST, kJavaPath + "restoredbackups/", ScriptedReply::Ok(reply, "Location: " + kJob + "\r\n"));
    SMySQLInstanceInfoLib mysql;
    mysql.strServiceName = "my1";
    SJavaInstanceInfoLib java;
    java.strServiceName = "java1";
    LogCapture log;
    std::string response, job;
    EXPECT_TRUE(ops->BackupMySQLInstance(mysql, SPaaSBackupRestoreOptionsLib(), response, job));
    // The caller still gets the raw text. Only the log line leaves it out, showing empty brackets
    // in its place.
    EXPECT_EQ(response, reply);
    // The header does not depend on the body, so the job location survives a reply that cannot be
    // parsed.
    EXPECT_EQ(job, kJob);
    // No "target_uri" in a reply that does not parse: an empty location.
    job = "old";
    EXPECT_TRUE(ops->RestoreJavaInstance(java, SPaaSBackupRestoreOptionsLib(), response, job));
    EXPECT_EQ(job, "");
    EXPECT_TRUE(log.Contains("The response [] is not in valid JSON format."));
    EXPECT_FALSE(log.Contains("private reply text")) << log.Text();
}

// ---- job locations ----

TEST_F(ClassicPaaSOpsTest, JobLocationsOnlyOnTheConnectionsServer) {
    const std::string path = kInstancePath + "/backups/";
    struct Case {
        std::string location;
        bool accepted;
    };
    // An accepted location is handed on exactly as received, relative ones included. Host and
    // scheme are compared without regard to case, and port 443 counts as the https default, so
    // "DBaaS.oraclecloud.com:443" matches kServer. The host must match as a whole, so one that
    // merely begins with the server's name is refused, as are another port, plain http, a user
    // part, a URL without a path, and a path with a space.
    const std::vector<Case> cases = {
        {"paas/service/dbcs/api/v1.1/instances/dom/status/backup/job/42", true},
        {"/paas/service/dbcs/api/v1.1/instances/dom/status/backup/job/42", true},
        {kJob, true},
        {"https://DBaaS.oraclecloud.com:443/paas/job/42", true},
        {"HTTPS://dbaas.oraclecloud.com/paas/job/42", true},
        {"https://evil.example.com/paas/service/dbcs/api/v1.1/instances/dom/status/backup/job/42", false},
        {"https://dbaas.oraclecloud.com.evil.example.com/paas/job/42", false},
        {"https://dbaas.oraclecloud.com:8443/paas/job/42", false},
        {"http://dbaas.oraclecloud.com/paas/job/42", false},
        {"//evil.example.com/paas/job/42", false},
        {"https://user@dbaas.oraclecloud.com/paas/job/42", false},
        {"https://dbaas.oraclecloud.com", false},
        {"paas/job 1", false},
    };
    // The service has taken the job in every case: true, so that a caller
    // does not start a second one; a location on another server is not
    // handed on but logged, and the last error stays as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        conn.Replace(HTTP_REQ_POST, path, Accepted(c.location));
        // A marker: any operation that set or cleared the last error would replace it.
        ops->SetLastError("before");
        // Created anew for each case, so a refusal logged for one location cannot satisfy the
        // check for the next.
        LogCapture log;
        std::string response, job = "untouched";
        EXPECT_TRUE(ops->BackupDBInstance(Database(), SPaaSBackupRestoreOptionsLib(), response, job));
        // A refused location gives an empty string, not the old "untouched", so the caller cannot
        // mistake an earlier value for this job.
        EXPECT_EQ(job, c.accepted ? c.location : "");
        EXPECT_EQ(ops->GetLastError(), "before");
        EXPECT_EQ(log.Contains("Refusing job status URL ["), !c.accepted) << log.Text();
    }
    // The Error line names the refused URL; the Java restore's "target_uri"
    // follows the same rule.
    const std::string foreign = "https://evil.example.com/paas/api/v1.1/activitylog/dom/job/9";
    conn.Replace(HTTP_REQ_POST, kJavaPath + "restoredbackups/",
                 ScriptedReply::Ok(R"({"target_uri":")" + foreign + "\"}"));
    SJavaInstanceInfoLib java;
    java.strServiceName = "java1";
    LogCapture log;
    std::string response, job = "untouched";
    EXPECT_TRUE(ops->RestoreJavaInstance(java, SPaaSBackupRestoreOptionsLib(), response, job));
    EXPECT_EQ(job, "");
    EXPECT_TRUE(log.Contains("Refusing job status URL [" + foreign + "]: not on the connection's server"))
        << log.Text();
    // The marker is still the one set in the last round of the loop, so the Java restore has not
    // touched the last error either.
    EXPECT_EQ(ops->GetLastError(), "before");
}

TEST(ResponseHeaderTest, HeaderValue) {
    EXPECT_EQ(internal::HeaderValue("Location:   https://h/p \r\n", "location"), "https://h/p");
    EXPECT_EQ(internal::HeaderValue("location:https://h/p", "location"), "https://h/p");
    EXPECT_EQ(internal::HeaderValue("Location-Extra: x\r\n", "location"), "");
    EXPECT_EQ(internal::HeaderValue("Location:\r\n", "location"), "");
    EXPECT_EQ(internal::HeaderValue("", "location"), "");
}

// ---- secrets ----

const std::vector<std::string> kSecrets = {"Adm1n-Secret", "Stor-Secret",    kConnectionPassword,
                                           "Ibkup-Secret", "Decrypt-Secret", "Wallet-Secret"};

// Makes a create request carry as many secrets as possible. Without an own storage user the
// connection's password is sent as storage password, so both settings of the flag are needed to
// get every entry of kSecrets into a request.
SOracleDBInstanceInfoLib DatabaseWithSecrets(bool ownStorageUser) {
    SOracleDBInstanceInfoLib db = Database();
    if (ownStorageUser) {
        db.strCloudStorageUser = "backup.user";
        db.strCloudStoragePwd = "Stor-Secret";
    }
    // Both "yes" values are required: without them the three secrets below would not be put into
    // the body, and their absence from the log would prove nothing.
    db.strIbkup = "yes";
    db.strIbkupOnPremise = "yes";
    db.strIbkupCloudStoragePassword = "Ibkup-Secret";
    db.strIbkupDecryptionKey = "Decrypt-Secret";
    db.strIbkupWalletFileContent = "Wallet-Secret";
    return db;
}

// Every platform-service operation, the ones that fail included.
void RunEveryOperation(COracleCloudClassicOperations& ops) {
    SPaaSBackupRestoreOptionsLib options;
    // The tag lets the database restore pass its input check, so that it sends a request and has
    // something to log.
    options.strTag = "t1";
    options.strBackupId = "b7";
    SJavaInstanceInfoLib java;
    java.strServiceName = "java1";
    SMySQLInstanceInfoLib mysql;
    mysql.strServiceName = "my1";
    std::string response, job;
    // The two rounds send "Stor-Secret" and the connection's password in turn. Results are ignored
    // here and below, because the callers let many of these operations fail.
    for (bool ownStorageUser : {true, false}) {
        SOracleDBInstanceInfoLib db = DatabaseWithSecrets(ownStorageUser);
        ops.CreateDBInstance(db);
    }
    const SOracleDBInstanceInfoLib db = DatabaseWithSecrets(false);
    ops.ScaleDBInstance(db);
    ops.StartDBInstance(db);
    ops.StopDBInstance(db);
    ops.RestartDBInstance(db);
    ops.BackupDBInstance(db, options, response, job);
    ops.RestoreDBInstance(db, options, response, job);
    ops.DeleteDBBackup(db, options, response, job);
    ops.BackupJavaInstance(java, options, response, job);
    ops.RestoreJavaInstance(java, options, response, job);
    ops.DeleteJavaBackup(java, options, response, job);
    ops.BackupMySQLInstance(mysql, options, response, job);
    ops.RestoreMySQLInstance(mysql, options, response, job);
    ops.DeleteMySQLBackup(mysql, options, response, job);
    ops.DeleteDBInstance(db);
}

void ExpectNoSecret(const LogCapture& log) {
    // An empty log contains no secrets either, so the search would pass without having tested
    // anything.
    ASSERT_FALSE(log.Lines().empty());
    for (const std::string& secret : kSecrets) EXPECT_FALSE(log.Contains(secret)) << secret << "\n" << log.Text();
}

TEST_F(ClassicPaaSOpsTest, LevelSevenLogHoldsNoSecret) {
    conn.On(HTTP_REQ_POST, kDbPath, ScriptedReply::Status(202));
    // Accepting the POST and answering the first poll with "In Progress" takes the create into its
    // wait, so the lines logged there are searched too.
    conn.OnGet(kInstancePath, ScriptedReply::Ok(Instance("In Progress")));
    conn.OnGet(kInstancePath, ScriptedReply::Ok(Instance("error")));
    // Requests without a scripted reply fail with a body that is not JSON, which brings the error
    // handling of the remaining operations into the log.
    conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Status(500, "not json"); });
    LogCapture log(7);
    RunEveryOperation(*ops);
    ExpectNoSecret(log);
}

// The connection's own request and failure lines: every request below fails
// on a port where nothing listens, and the failure line shows the request.
TEST(ClassicPaaSConnectionLogTest, LevelSevenLogHoldsNoSecret) {
    ScopedConfig config;
    VirtualClock clock;
    COracleCloudParser parser;
    COracleCloudClassicConnection connection(&parser);
    LogCapture log(7);
    // Succeeds although nothing listens on that port, so the failures come only from the requests
    // sent afterwards.
    ASSERT_TRUE(
        connection.connect("https://127.0.0.1:1", "dom/user", kConnectionPassword, ORACLE_SERVICE_DATABASE_PAAS));
    COracleCloudClassicOperations ops(&connection, &parser);
    RunEveryOperation(ops);
    // Proves that a failure line for the create request really was logged. Otherwise the search
    // for secrets could pass on a log that never showed a request.
    EXPECT_TRUE(log.Contains("Error: API failed. operation [1]. URL[https://127.0.0.1:1/" + kDbPath + "]"))
        << log.Text();
    ExpectNoSecret(log);
}

}  // namespace
