// OCI database backups and restores, and database systems, over a scripted connection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/OciOperationsFixture.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Drives database backups, restores and system creation through the fixture's operations object
// and checks both the request sent and the fields written back to the caller's struct. Replies are
// queued first, then the call is made, then the last or first recorded request is compared with
// the expected method, path and JSON body. Steps inside a test build on each other: a backup
// stores the id that the later deletion uses, and a created system stores the id that its own
// deletion uses.
const std::string kDatabaseId = "ocid1.database.oc1..db";
const std::string kDbSystemId = "ocid1.dbsystem.oc1..sys";

class OciDatabaseOpsTest : public OciOperationsFixture<> {};

// ---- database backups, restores and systems ----

TEST_F(OciDatabaseOpsTest, RestorePrecedenceLatestThenScnThenTimestamp) {
    struct Case {
        bool latest;
        std::string scn;
        std::string timestamp;
        std::string body;
    };
    // Each row drops the option that won the row before, so the next one in line shows. With
    // everything set, just "latest" is sent, and it goes out as the string "true", not as a JSON
    // boolean. With nothing set the body is an empty object and the call still goes ahead.
    const std::vector<Case> cases = {
        {true, "1234", "2024-01-02T03:04:05Z", R"({"latest":"true"})"},
        {false, "1234", "2024-01-02T03:04:05Z", R"({"databaseSCN":"1234"})"},
        {false, "", "2024-01-02T03:04:05Z", R"({"timestamp":"2024-01-02T03:04:05Z"})"},
        {false, "", "", "{}"},
    };
    const std::string reply = R"({"id":")" + kDatabaseId + R"(","dbName":"orcl","lifecycleState":"RESTORING"})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        conn.ClearRequests();
        // Queued without a method or path, so the address is checked by the Describe() comparison
        // below.
        conn.Then(ScriptedReply::Ok(reply));
        SOCIDatabaseInfoLib db;
        db.strId = kDatabaseId;
        // Seeded so that its removal can be seen: the reply has no backup in it, and the record
        // must end up without one.
        db.oLastBackup.strId = "ocid1.dbbackup.oc1..old";
        SPaaSBackupRestoreOptionsLib options;
        options.bLatest = c.latest;
        options.strScn = c.scn;
        options.strTimestamp = c.timestamp;
        std::string response;
        // On success the response string is the reply body unchanged, while the record is filled
        // from the parsed reply.
        ASSERT_TRUE(ops->RestoreDBInstance(db, options, response));
        EXPECT_EQ(Req("POST", 4, "/20160918/databases/" + kDatabaseId + "/actions/restore/"), Last().Describe());
        EXPECT_TRUE(SameJson(c.body, Last().body));
        EXPECT_EQ(reply, response);
        EXPECT_EQ("RESTORING", db.strLifecycleState);
        EXPECT_EQ("", db.oLastBackup.strId);
    }
}

TEST_F(OciDatabaseOpsTest, BackupThenDeleteItAndNothingToDeleteAfterARestore) {
    conn.On(HTTP_REQ_POST, "/20160918/backups/",
            ScriptedReply::Ok(R"({"id":"ocid1.dbbackup.oc1..b1","lifecycleState":"CREATING"})"));
    // Two replies for the same DELETE are used in turn: the first deletion succeeds and the second
    // gets the 404.
    conn.On(HTTP_REQ_DELETE, "/20160918/backups/ocid1.dbbackup.oc1..b1/", ScriptedReply::Ok(""));
    conn.On(HTTP_REQ_DELETE, "/20160918/backups/ocid1.dbbackup.oc1..b1/",
            ScriptedReply::Status(404, R"({"code":"NotFound","message":"no such backup"})"));
    SOCIDatabaseInfoLib db;
    db.strId = kDatabaseId;
    SPaaSBackupRestoreOptionsLib options;
    options.strDisplayName = "nightly";
    std::string response;

    ASSERT_TRUE(ops->BackupDBInstance(db, options, response));
    EXPECT_TRUE(SameJson(R"({"databaseId":")" + kDatabaseId + R"(","displayName":"nightly"})", Last().body));
    // The new backup's id lands in oLastBackup and not in the database's own strId; DeleteDBBackup
    // later takes its path from there.
    EXPECT_EQ("ocid1.dbbackup.oc1..b1", db.oLastBackup.strId);
    EXPECT_EQ("CREATING", db.oLastBackup.strLifecycleState);

    EXPECT_TRUE(ops->DeleteDBBackup(db, options, response));
    EXPECT_EQ(Req("DELETE", 4, "/20160918/backups/ocid1.dbbackup.oc1..b1/"), Last().Describe());
    EXPECT_EQ("", Last().body);
    // A successful deletion leaves the id in oLastBackup, so the same path is sent again and the
    // service's refusal comes back.
    EXPECT_FALSE(ops->DeleteDBBackup(db, options, response));
    // The last error keeps the JSON quotes around the message, whereas the response holds the
    // whole error body.
    EXPECT_EQ("\"no such backup\"", ops->GetLastError());
    EXPECT_EQ(R"({"code":"NotFound","message":"no such backup"})", response);

    // A restored record carries no backup: the deletion sends nothing.
    conn.On(HTTP_REQ_POST, "/20160918/databases/" + kDatabaseId + "/actions/restore/",
            ScriptedReply::Ok(R"({"id":")" + kDatabaseId + R"(","lifecycleState":"RESTORING"})"));
    ASSERT_TRUE(ops->RestoreDBInstance(db, options, response));
    // Counted just before the call, so an unchanged count proves the refusal came before any
    // request.
    const size_t sent = conn.Requests().size();
    EXPECT_FALSE(ops->DeleteDBBackup(db, options, response));
    EXPECT_EQ(sent, conn.Requests().size());
    EXPECT_EQ("Refusing an empty identifier: the request would address a whole collection", ops->GetLastError());
}

TEST_F(OciDatabaseOpsTest, CreateDBSystemSendsTheNestedBodyAndAnswersTrueAfterItsWait) {
    // Set ahead of Make(). With no time to wait, the single GET that still says PROVISIONING ends
    // the wait, which gives exactly two requests.
    config.Set("Hostbay", "nOCIOperationTimeout", "0");
    Make();
    conn.On(HTTP_REQ_POST, "/20160918/dbSystems/",
            ScriptedReply::Ok(R"({"id":")" + kDbSystemId + R"(","lifecycleState":"PROVISIONING","cpuCoreCount":2})"));
    conn.OnGet("/20160918/dbSystems/" + kDbSystemId,
               ScriptedReply::Ok(R"({"id":")" + kDbSystemId + R"(","lifecycleState":"PROVISIONING"})"));
    SOracleDBInstanceInfoLib sys;
    // Several fields feed a JSON key of another name: strComputeSiteName becomes
    // availabilityDomain, strCloudStorageContainer compartmentId, nNumNodes cpuCoreCount,
    // strServiceName dbName, strDemoPdb pdbName and strComponentInstanceName subnetId.
    sys.strComputeSiteName = "AD-1";
    sys.strCloudStorageContainer = "comp";
    sys.nNumNodes = 2;
    sys.nNumIpReservations = 8;  // where a read system keeps its core count: not sent
    sys.strEdition = "ENTERPRISE_EDITION";
    sys.strAdminPassword = "Adm1n#Secret";
    sys.strCharset = "AL32UTF8";
    sys.strServiceName = "orcl";
    sys.strNcharset = "AL16UTF16";
    sys.strDemoPdb = "pdb1";
    sys.strVersion = "19.0.0.0";
    sys.strName = "dbhost";
    sys.strShape = "VM.Standard2.2";
    sys.strVmPublicKeyText = "ssh-rsa AAAAB3 user@host";
    sys.strComponentInstanceName = "ocid1.subnet.oc1..sub";
    sys.strSid = "ocid1.subnet.oc1..read";  // where a read system keeps its subnet: not sent

    EXPECT_TRUE(ops->CreateDBInstance(sys));
    EXPECT_EQ((std::vector<std::string>{Req("POST", 4, "/20160918/dbSystems/"),
                                        Req("GET", 4, "/20160918/dbSystems/" + kDbSystemId)}),
              conn.Described());
    // Taken from the first request because the last one is the poll. dbVersion sits in dbHome
    // beside "database", not inside it.
    EXPECT_TRUE(SameJson(R"({"availabilityDomain":"AD-1","compartmentId":"comp","cpuCoreCount":2,
        "databaseEdition":"ENTERPRISE_EDITION",
        "dbHome":{"database":{"adminPassword":"Adm1n#Secret","characterSet":"AL32UTF8","dbName":"orcl",
                              "ncharacterSet":"AL16UTF16","pdbName":"pdb1"},"dbVersion":"19.0.0.0"},
        "hostname":"dbhost","shape":"VM.Standard2.2","sshPublicKeys":"ssh-rsa AAAAB3 user@host",
        "subnetId":"ocid1.subnet.oc1..sub"})",
                         conn.Requests().front().body));
    EXPECT_EQ(kDbSystemId, sys.strDatabaseId);
    EXPECT_EQ("", sys.strStatus);  // the wait ran out before "AVAILABLE"

    conn.On(HTTP_REQ_DELETE, "/20160918/dbSystems/" + kDbSystemId, ScriptedReply::Ok(""));
    // Addresses the system by the strDatabaseId that the create call stored, so this step depends
    // on the one above.
    EXPECT_TRUE(ops->DeleteDBInstance(sys));
    EXPECT_EQ(Req("DELETE", 4, "/20160918/dbSystems/" + kDbSystemId), Last().Describe());
}

}  // namespace
