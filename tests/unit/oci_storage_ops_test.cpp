// OCI volume, attachment, backup, database, image and object-storage
// operations over a scripted connection and the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/json_spirit.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// The type part of each identifier matters, because the operations choose between the boot and
// block endpoints by looking for ".bootvolume." in it. If a constant here loses its type part, the
// tests that use it will expect the wrong path.
const std::string kVolumeId = "ocid1.volume.oc1..vol";
const std::string kBootVolumeId = "ocid1.bootvolume.oc1..boot";
const std::string kAttachmentId = "ocid1.volumeattachment.oc1..att";
// Built from kAttachmentId, so it must stay below it: namespace-scope objects in one source file
// are initialised from top to bottom, and an earlier position would append a string that is not
// yet constructed.
const std::string kAttachmentPath = "/20160918/volumeAttachments/" + kAttachmentId;
const std::string kDatabaseId = "ocid1.database.oc1..db";
const std::string kDbSystemId = "ocid1.dbsystem.oc1..sys";

::testing::AssertionResult SameJson(const std::string& expected, const std::string& actual) {
    // Both texts are parsed into map-based values before they are compared, so member order and
    // whitespace do not count. Value types do count: "sizeInGBs":"1" and "sizeInGBs":1 are
    // different.
    json_spirit::mValue e, a;
    // A typing mistake in the expected text gets its own message, so that it is not mistaken for a
    // wrong request body.
    if (!json_spirit::read(expected, e)) return ::testing::AssertionFailure() << "bad expected JSON " << expected;
    if (!json_spirit::read(actual, a)) return ::testing::AssertionFailure() << "not JSON: [" << actual << "]";
    if (e == a) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << "\n  actual " << actual;
}

// Builds the service's JSON for one attachment in the given lifecycle state. The identifiers are
// fixed, so replies made for successive states describe the same attachment, and its id leads to
// kAttachmentPath.
std::string Attachment(const std::string& state, const std::string& type, bool withTarget = false) {
    std::string text = R"({"id":")" + kAttachmentId + R"(","displayName":"data1","lifecycleState":")" + state +
                       R"(","attachmentType":")" + type + R"(","instanceId":"ocid1.instance.oc1..vm","volumeId":")" +
                       kVolumeId + "\"";
    // The iSCSI target fields are optional, so that a reply can show the attachment before its
    // target is known. The port is a JSON number here, while the attach test expects it in the
    // record as the text "3260".
    if (withTarget) text += R"(,"ipv4":"169.254.2.2","port":3260,"iqn":"iqn.2015-12.com.oracleiaas:abc")";
    return text + "}";
}

// Wires the operations to a scripted connection and a parser. SetUp builds the operations object
// once per test; a test that changes a setting afterwards calls Make again, so that the object is
// constructed under the new value. Tests script their replies on the connection, call an
// operation, then compare the recorded requests and the caller's record.
class OciStorageOpsTest : public ::testing::Test {
protected:
    void SetUp() override { Make(); }
    void Make() { ops.reset(new COracleCloudInfrastructureOperations(&conn, &parser)); }

    // Gives the text that RecordedRequest::Describe is compared with: method, service number,
    // region and path, separated by spaces. The region is fixed, so a request sent to another
    // region fails the comparison too. In these tests 3 goes with volumes, attachments and images,
    // 4 with databases and their backups, and 7 with stored objects.
    std::string Req(const char* method, int service, const std::string& path) const {
        return std::string(method) + " " + std::to_string(service) + " " + ScriptedConnection::kRegion + " " + path;
    }
    // At least one request must have been recorded since the last ClearRequests, because back() on
    // an empty list is undefined.
    const RecordedRequest& Last() const { return conn.Requests().back(); }

    ScopedConfig config;
    // Records the waits requested by the polling loops, so a test can check the 30000 ms pauses
    // through SleepsMs without spending that time.
    VirtualClock clock;
    COracleCloudInfrastructureParser parser;
    ScriptedConnection conn{&parser};
    // Holds plain pointers to the connection and the parser. Members are destroyed in reverse
    // order of declaration, so keeping this one last means it goes before the two objects it
    // points to.
    std::unique_ptr<COracleCloudInfrastructureOperations> ops;
};

// ---- volumes ----

TEST_F(OciStorageOpsTest, CreateVolumeRoundsSizeUpAndChangesOnlyTheIds) {
    struct Case {
        uint64_t bytes;
        std::string compartment;
        std::string sizeText;
        std::string sentCompartment;
    };
    // One GB here is 2^30 bytes, 1073741824, and the request carries whole units of it.
    const uint64_t GB = uint64_t(1) << 30;
    // Any started GB counts as a full one: 1 byte becomes "1", 1.5 GB becomes "2", and one byte
    // less than 50 GB becomes "50", while exactly 1 GB stays "1" and zero stays "0". The row with
    // an empty compartment expects the fallback passed to CreateVolume, "owner", to be sent
    // instead.
    const std::vector<Case> cases = {
        {0, "c1", "0", "c1"},
        {1, "c1", "1", "c1"},
        {GB, "", "1", "owner"},
        {GB + GB / 2, "c1", "2", "c1"},
        {50 * GB - 1, "c1", "50", "c1"},
        // Beyond 32 bits of GB the size is not cut down.
        {(uint64_t(1) << 32) * GB, "c1", "4294967296", "c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeText);
        conn.ClearRequests();
        // The size of 9 matches none of the cases, so if the reply's size were copied into the
        // caller's record, the final byte-count check would fail.
        conn.On(HTTP_REQ_POST, "/20160918/volumes/",
                ScriptedReply::Ok(R"({"id":"ocid1.volume.oc1..new","lifecycleState":"PROVISIONING","sizeInGBs":9})"));
        conn.OnGet("/20160918/volumes/ocid1.volume.oc1..new",
                   ScriptedReply::Ok(R"({"id":"ocid1.volume.oc1..new","lifecycleState":"AVAILABLE"})"));
        SDiskInfoLib disk;
        disk.strName = "data";
        disk.strAvailabilityDomain = "AD-1";
        disk.strCompartmentId = c.compartment;
        disk.ullSizeInBytes = c.bytes;

        ASSERT_TRUE(ops->CreateVolume(disk, "owner"));
        // Creation is one POST followed by a read of the new volume, addressed by the id from the
        // POST reply. The first read already says AVAILABLE, so there is no second one.
        EXPECT_EQ((std::vector<std::string>{Req("POST", 3, "/20160918/volumes/"),
                                            Req("GET", 3, "/20160918/volumes/ocid1.volume.oc1..new")}),
                  conn.Described());
        // The size is sent as a JSON string, and the comparison would reject a bare number.
        EXPECT_TRUE(SameJson(R"({"availabilityDomain":"AD-1","compartmentId":")" + c.sentCompartment +
                                 R"(","displayName":"data","sizeInGBs":")" + c.sizeText + "\"}",
                             conn.Requests().front().body));
        EXPECT_EQ("ocid1.volume.oc1..new", disk.strId);
        EXPECT_EQ("ocid1.volume.oc1..new", disk.strFullName);
        // The replies carried PROVISIONING and then AVAILABLE, yet the status stays empty: the
        // caller's record takes over the identifier, not the state.
        EXPECT_EQ("", disk.strStatus);
        EXPECT_EQ(c.bytes, disk.ullSizeInBytes);
    }
}

// A volume that ends in a wrong state makes the call fail, but its id has already been stored,
// which lets the caller find or delete what was created.
TEST_F(OciStorageOpsTest, CreateVolumeThatTerminatesStillNamesTheVolume) {
    conn.On(HTTP_REQ_POST, "/20160918/volumes/", ScriptedReply::Ok(R"({"id":"v1","lifecycleState":"PROVISIONING"})"));
    conn.OnGet("/20160918/volumes/v1",
               ScriptedReply::Ok(R"({"id":"v1","displayName":"d","lifecycleState":"TERMINATED"})"));
    SDiskInfoLib disk;
    LogCapture log;
    EXPECT_FALSE(ops->CreateVolume(disk, "owner"));
    EXPECT_EQ("v1", disk.strId);
    EXPECT_EQ("", disk.strStatus);
    EXPECT_TRUE(log.Contains("went into invalid state[TERMINATED]"));
    // One pause is enough, because TERMINATED ends the wait at once instead of letting it run
    // until the timeout.
    EXPECT_EQ((std::vector<uint64_t>{30000}), clock.SleepsMs());
}

// ---- boot or block by identifier ----

TEST_F(OciStorageOpsTest, BootOrBlockIsToldByTheIdentifier) {
    // Each row wraps a different operation in the same call shape, so one loop can check the
    // request and body of all of them.
    struct Case {
        std::string what;
        std::function<bool(COracleCloudInfrastructureOperations&)> call;
        std::string request;
        std::string body;  // empty: a DELETE with an empty body
    };
    // These locals are captured by reference in the rows below, so they have to be declared before
    // the table and outlive the loop.
    SSnapshotInfoLib blockBackup, bootBackup;
    blockBackup.strId = "ocid1.volumebackup.oc1..b";
    bootBackup.strId = "ocid1.bootvolumebackup.oc1..b";
    SDiskInfoLib target;
    target.strName = "restored";
    target.strAvailabilityDomain = "AD-2";
    target.strCompartmentId = "comp";
    target.ullSizeInBytes = 1ull << 40;  // never sent: the backup decides the size
    const std::vector<Case> cases = {
        {"boot backup",
         [&](auto& o) {
             // The description "desc" is passed in but does not appear in the expected body, which
             // holds just the volume id and the display name.
             SSnapshotInfoLib s;
             return o.CreateSnapshotForVolume(kBootVolumeId, "desc", "bk", s);
         },
         Req("POST", 3, "/20160918/bootVolumeBackups/"),
         R"({"bootVolumeId":")" + kBootVolumeId + R"(","displayName":"bk"})"},
        {"block backup",
         [&](auto& o) {
             SSnapshotInfoLib s;
             return o.CreateSnapshotForVolume(kVolumeId, "desc", "bk", s);
         },
         Req("POST", 3, "/20160918/volumeBackups/"), R"({"volumeId":")" + kVolumeId + R"(","displayName":"bk"})"},
        // A backup id is not a volume id: "bootvolumebackup" lacks ".bootvolume.".
        {"backup id as volume",
         [&](auto& o) {
             SSnapshotInfoLib s;
             return o.CreateSnapshotForVolume(bootBackup.strId, "", "bk", s);
         },
         Req("POST", 3, "/20160918/volumeBackups/"),
         R"({"volumeId":")" + bootBackup.strId + R"(","displayName":"bk"})"},
        {"boot volume from backup",
         [&](auto& o) {
             // The operation takes the record by reference and may write to it, so each row works
             // on a copy and the next row still starts from the unchanged target.
             SDiskInfoLib d = target;
             return o.CreateVolumeFromSnapshot(bootBackup, d);
         },
         Req("POST", 3, "/20160918/bootVolumes/"),
         R"({"availabilityDomain":"AD-2","compartmentId":"comp","displayName":"restored",
             "sourceDetails":{"type":"bootVolumeBackup","id":"ocid1.bootvolumebackup.oc1..b"}})"},
        {"block volume from backup",
         [&](auto& o) {
             SDiskInfoLib d = target;
             return o.CreateVolumeFromSnapshot(blockBackup, d);
         },
         Req("POST", 3, "/20160918/volumes/"),
         R"({"availabilityDomain":"AD-2","compartmentId":"comp","displayName":"restored",
             "sourceDetails":{"type":"volumeBackup","id":"ocid1.volumebackup.oc1..b"}})"},
        {"delete boot volume", [&](auto& o) { return o.DeleteVolume(kBootVolumeId); },
         Req("DELETE", 3, "/20160918/bootVolumes/" + kBootVolumeId), ""},
        {"delete block volume", [&](auto& o) { return o.DeleteVolume(kVolumeId); },
         Req("DELETE", 3, "/20160918/volumes/" + kVolumeId), ""},
        {"delete boot backup", [&](auto& o) { return o.DeleteVolumeSnapshot(bootBackup.strId); },
         Req("DELETE", 3, "/20160918/bootVolumeBackups/" + bootBackup.strId), ""},
        {"delete block backup", [&](auto& o) { return o.DeleteVolumeSnapshot(blockBackup.strId); },
         Req("DELETE", 3, "/20160918/volumeBackups/" + blockBackup.strId), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn.ClearRequests();
        // Any request gets a successful answer, whatever its path. A wrongly chosen endpoint
        // therefore shows up in the comparison with the expected request and not as a failed call.
        conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok(R"({"id":"new"})"); });
        EXPECT_TRUE(c.call(*ops));
        // Exactly one request is expected: unlike CreateVolume, none of these calls goes on to
        // read the resource until it reaches a final state.
        ASSERT_EQ(1u, conn.Requests().size());
        EXPECT_EQ(c.request, Last().Describe());
        // Empty text is not a JSON document, so the deletions are compared as plain strings.
        if (c.body.empty())
            EXPECT_EQ("", Last().body);
        else
            EXPECT_TRUE(SameJson(c.body, Last().body));
    }
    EXPECT_TRUE(clock.SleepsMs().empty());
}

TEST_F(OciStorageOpsTest, FailedVolumeDeletionsKeepTheMessageAndLogTheirLine) {
    conn.SetFallback(
        [](const RecordedRequest&) { return ScriptedReply::Status(409, R"({"code":"Conflict","message":"in use"})"); });
    LogCapture log;
    EXPECT_FALSE(ops->DeleteVolume(kVolumeId));
    EXPECT_FALSE(ops->DeleteImage("ocid1.image.oc1..img"));
    EXPECT_EQ(Req("DELETE", 3, "/20160918/images/ocid1.image.oc1..img"), Last().Describe());
    // The message keeps its JSON quotation marks, because the error text is the value as written
    // in JSON and not the bare string.
    EXPECT_EQ("\"in use\"", ops->GetLastError());
    EXPECT_TRUE(log.Contains("Failed to sent delete volume request"));
    EXPECT_TRUE(log.Contains("Failed to sent delete image request"));
}

// ---- attachments ----

TEST_F(OciStorageOpsTest, AttachMatrix) {
    // Each row gives the reply to the POST, the replies to the reads that follow, and what must be
    // left in the caller's flag and record. An empty logged text means that the log is not checked
    // for that row.
    struct Case {
        std::string what;
        std::string typeIn;
        std::string diskName;
        ScriptedReply post;
        // Served in order for the attachment's path, with the last one repeated when the reads
        // outnumber the replies. The iSCSI success row relies on this: one scripted reply answers
        // two reads.
        std::vector<ScriptedReply> gets;
        // The limit flag is passed by reference. LimitExceeded sets it, and no outcome in the
        // table clears it, so a flag that enters as true is still true after a Conflict. Callers
        // that reuse the variable have to reset it themselves.
        bool limitIn;
        bool ok;
        bool limitOut;
        // Counts the POST as well. An iSCSI attachment costs three requests: the POST, the read
        // that finds ATTACHED and another read for the target address. A paravirtualized one has
        // no target to fetch and stops at two.
        size_t requests;
        std::string ipv4;   // of the caller's record afterwards
        std::string state;  // of the caller's record afterwards
        std::string logged;
    };
    // This differs from the other error in its code, which is what the flag must follow; a refused
    // attachment without that code leaves the flag as it was.
    const std::string limit = R"({"code":"LimitExceeded","message":"too many attachments"})";
    const std::string conflict = R"({"code":"Conflict","message":"busy"})";
    const std::vector<Case> cases = {
        {"limit exceeded", "", "data1", ScriptedReply::Status(400, limit), {}, false, false, true, 1, "", "", ""},
        {"other code", "", "data1", ScriptedReply::Status(409, conflict), {}, false, false, false, 1, "", "", ""},
        {"flag entering true stays",
         "",
         "data1",
         ScriptedReply::Status(409, conflict),
         {},
         true,
         false,
         true,
         1,
         "",
         "",
         ""},
        {"error body not JSON",
         "",
         "data1",
         ScriptedReply::Status(502, "<html>"),
         {},
         false,
         false,
         false,
         1,
         "",
         "",
         "Failed to parse error response"},
        {"iscsi read again for its target",
         "",
         "data1",
         ScriptedReply::Ok(Attachment("ATTACHING", "iscsi")),
         {ScriptedReply::Ok(Attachment("ATTACHED", "iscsi", true))},
         false,
         true,
         false,
         3,
         "169.254.2.2",
         "ATTACHED",
         "Assuming attachment type \"iscsi\" "},
        {"paravirtualized not read again",
         "paravirtualized",
         "",
         ScriptedReply::Ok(Attachment("ATTACHING", "paravirtualized")),
         {ScriptedReply::Ok(Attachment("ATTACHED", "paravirtualized"))},
         false,
         true,
         false,
         2,
         "",
         "ATTACHED",
         ""},
        {"failed second read",
         "iscsi",
         "data1",
         ScriptedReply::Ok(Attachment("ATTACHING", "iscsi")),
         {ScriptedReply::Ok(Attachment("ATTACHED", "iscsi", true)),
          ScriptedReply::Status(500, R"({"code":"InternalError","message":"later"})")},
         false,
         false,
         false,
         3,
         "",
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A connection and operations object of its own for each row keeps unused replies,
        // recorded requests and the last error from leaking into the next one.
        ScriptedConnection connection(&parser);
        COracleCloudInfrastructureOperations o(&connection, &parser);
        connection.On(HTTP_REQ_POST, "/20160918/volumeAttachments/", c.post);
        for (const ScriptedReply& r : c.gets) connection.OnGet(kAttachmentPath, r);
        SDiskInfoLib disk;
        disk.strId = kVolumeId;
        disk.strName = c.diskName;
        SVMInfoLib vm;
        vm.strId = "ocid1.instance.oc1..vm";
        SStorageAttachmentInfoLib attachment;
        attachment.strAttachmentType = c.typeIn;
        bool limitFlag = c.limitIn;
        LogCapture log;

        EXPECT_EQ(c.ok, o.CreateVolumeAttachmentToInstance(disk, vm, limitFlag, attachment));
        EXPECT_EQ(c.limitOut, limitFlag);
        // This must stop the test on a mismatch, because the loop below indexes the recorded
        // requests up to this count.
        ASSERT_EQ(c.requests, connection.Requests().size());
        // An empty type is sent as "iscsi", so the expected body and the caller's record both use
        // the value after that default.
        const std::string type = c.typeIn.empty() ? "iscsi" : c.typeIn;
        // A disk without a name leaves the displayName member out altogether; it is not sent as an
        // empty string.
        const std::string name = c.diskName.empty() ? "" : R"("displayName":")" + c.diskName + "\",";
        EXPECT_TRUE(SameJson("{\"instanceId\":\"ocid1.instance.oc1..vm\"," + name + "\"volumeId\":\"" + kVolumeId +
                                 "\",\"type\":\"" + type + "\"}",
                             connection.Requests().front().body));
        for (size_t i = 1; i < c.requests; ++i)
            EXPECT_EQ(Req("GET", 3, kAttachmentPath), connection.Requests()[i].Describe());
        // The assumed type stays in the caller's record whatever the outcome.
        EXPECT_EQ(type, attachment.strAttachmentType);
        // In the failed second read row the first read had already returned the address and
        // ATTACHED, yet both stay empty here. The record is filled in after the whole sequence has
        // succeeded, so a caller does not see half an attachment.
        EXPECT_EQ(c.ipv4, attachment.strIpv4);
        EXPECT_EQ(c.state, attachment.strState);
        if (c.ok) {
            EXPECT_EQ(kAttachmentId, attachment.strId);
        }
        if (!c.ipv4.empty()) {
            EXPECT_EQ("3260", attachment.strPort);
            EXPECT_EQ("iqn.2015-12.com.oracleiaas:abc", attachment.strIqn);
        }
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
        // Status 400 occurs in the limit row alone, so this checks that row's message, again with
        // its JSON quotes.
        if (c.post.status == 400) {
            EXPECT_EQ("\"too many attachments\"", o.GetLastError());
        }
    }
}

TEST_F(OciStorageOpsTest, DetachWaitsAndCountsAMissingAttachmentAsGone) {
    // A 404 means the attachment is gone, which is the wanted result, so it counts as success both
    // on the first read and during the wait. Any other failed read, such as the 500, leaves the
    // state unknown and makes the call fail.
    struct Case {
        std::string what;
        std::vector<ScriptedReply> gets;
        bool ok;
        // The row that vanishes during the wait needs three reads from two replies: DETACHING,
        // then 404, then the repeated 404 that confirms it. The row that is already gone is
        // settled by its first read.
        size_t getsSent;
    };
    const std::vector<Case> cases = {
        {"already gone", {ScriptedReply::Status(404, R"({"code":"NotFound"})")}, true, 1},
        {"detaches",
         {ScriptedReply::Ok(Attachment("DETACHING", "iscsi")), ScriptedReply::Ok(Attachment("DETACHED", "iscsi"))},
         true,
         2},
        {"gone during the wait",
         {ScriptedReply::Ok(Attachment("DETACHING", "iscsi")), ScriptedReply::Status(404)},
         true,
         3},
        {"read fails", {ScriptedReply::Status(500, R"({"message":"x"})")}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConnection connection(&parser);
        COracleCloudInfrastructureOperations o(&connection, &parser);
        connection.On(HTTP_REQ_DELETE, kAttachmentPath, ScriptedReply::Ok(""));
        for (const ScriptedReply& r : c.gets) connection.OnGet(kAttachmentPath, r);
        SStorageAttachmentInfoLib attachment;
        attachment.strId = kAttachmentId;
        EXPECT_EQ(c.ok, o.DeleteStorageAttachment(attachment, true));
        // The extra one is the DELETE itself, which has to come before the reads.
        ASSERT_EQ(1 + c.getsSent, connection.Requests().size());
        EXPECT_EQ(Req("DELETE", 3, kAttachmentPath), connection.Requests().front().Describe());
    }
}

TEST_F(OciStorageOpsTest, AllAttachmentsDeletedByNotFoundOrDetachedState) {
    // Nothing to wait for counts as all deleted, and it must not cost a request.
    EXPECT_TRUE(ops->AreAllAttachmentsDeleted({}));
    EXPECT_TRUE(conn.Requests().empty());

    // The code differs from the NotFound used in the detach test, and one reply there has no body
    // at all, so the 404 status is what marks an attachment as deleted.
    conn.OnGet("/20160918/volumeAttachments/a1", ScriptedReply::Status(404, R"({"code":"NotAuthorizedOrNotFound"})"));
    conn.OnGet("/20160918/volumeAttachments/a2", ScriptedReply::Ok(R"({"id":"a2","lifecycleState":"DETACHING"})"));
    conn.OnGet("/20160918/volumeAttachments/a2", ScriptedReply::Ok(R"({"id":"a2","lifecycleState":"DETACHED"})"));
    EXPECT_TRUE(ops->AreAllAttachmentsDeleted({"a1", "a2"}));
    // The identifiers are worked through one after the other in list order: the first is settled
    // by one read, and the second is read again until it reports DETACHED.
    EXPECT_EQ((std::vector<std::string>{Req("GET", 3, "/20160918/volumeAttachments/a1"),
                                        Req("GET", 3, "/20160918/volumeAttachments/a2"),
                                        Req("GET", 3, "/20160918/volumeAttachments/a2")}),
              conn.Described());
    EXPECT_EQ((std::vector<uint64_t>{30000, 30000}), clock.SleepsMs());
}

// ---- database backups, restores and systems ----

TEST_F(OciStorageOpsTest, RestorePrecedenceLatestThenScnThenTimestamp) {
    // The service should receive a single restore point, so when several options are filled in,
    // the strongest wins and the others are dropped. The first row sets all three and sends just
    // latest, as the string "true"; with none set, the body is an empty object.
    struct Case {
        bool latest;
        std::string scn;
        std::string timestamp;
        std::string body;
    };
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
        // This reply is scripted without a path, so the path of the restore request is checked
        // separately below.
        conn.Then(ScriptedReply::Ok(reply));
        SOCIDatabaseInfoLib db;
        db.strId = kDatabaseId;
        // Set beforehand so that the last check can tell whether the restore cleared it. The reply
        // names no backup, and the record is replaced by what the reply holds.
        db.oLastBackup.strId = "ocid1.dbbackup.oc1..old";
        SPaaSBackupRestoreOptionsLib options;
        options.bLatest = c.latest;
        options.strScn = c.scn;
        options.strTimestamp = c.timestamp;
        std::string response;
        ASSERT_TRUE(ops->RestoreDBInstance(db, options, response));
        EXPECT_EQ(Req("POST", 4, "/20160918/databases/" + kDatabaseId + "/actions/restore/"), Last().Describe());
        EXPECT_TRUE(SameJson(c.body, Last().body));
        // The caller receives the reply text unchanged, besides the fields parsed into the record.
        EXPECT_EQ(reply, response);
        EXPECT_EQ("RESTORING", db.strLifecycleState);
        EXPECT_EQ("", db.oLastBackup.strId);
    }
}

TEST_F(OciStorageOpsTest, BackupThenDeleteItAndNothingToDeleteAfterARestore) {
    conn.On(HTTP_REQ_POST, "/20160918/backups/",
            ScriptedReply::Ok(R"({"id":"ocid1.dbbackup.oc1..b1","lifecycleState":"CREATING"})"));
    // Two replies for the same path are used up in order: the first deletion succeeds and the
    // second finds nothing.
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
    // This id links the two operations: the backup stores it in the record, and DeleteDBBackup
    // takes it from there.
    EXPECT_EQ("ocid1.dbbackup.oc1..b1", db.oLastBackup.strId);
    EXPECT_EQ("CREATING", db.oLastBackup.strLifecycleState);

    EXPECT_TRUE(ops->DeleteDBBackup(db, options, response));
    EXPECT_EQ(Req("DELETE", 4, "/20160918/backups/ocid1.dbbackup.oc1..b1/"), Last().Describe());
    EXPECT_EQ("", Last().body);
    // A successful deletion leaves the backup id in the record, so this repeated call still sends
    // a request and gets the 404.
    EXPECT_FALSE(ops->DeleteDBBackup(db, options, response));
    EXPECT_EQ("\"no such backup\"", ops->GetLastError());
    // On failure the response holds the complete reply body, while the last error holds just its
    // message.
    EXPECT_EQ(R"({"code":"NotFound","message":"no such backup"})", response);

    // A restored record carries no backup: the deletion sends nothing.
    conn.On(HTTP_REQ_POST, "/20160918/databases/" + kDatabaseId + "/actions/restore/",
            ScriptedReply::Ok(R"({"id":")" + kDatabaseId + R"(","lifecycleState":"RESTORING"})"));
    ASSERT_TRUE(ops->RestoreDBInstance(db, options, response));
    // Counted before the call so that the comparison shows the refusal happened without any
    // traffic. The restore emptied the backup id, and a path without one would point at the whole
    // backups collection.
    const size_t sent = conn.Requests().size();
    EXPECT_FALSE(ops->DeleteDBBackup(db, options, response));
    EXPECT_EQ(sent, conn.Requests().size());
    EXPECT_EQ("Refusing an empty identifier: the request would address a whole collection", ops->GetLastError());
}

TEST_F(OciStorageOpsTest, CreateDBSystemSendsTheNestedBodyAndAnswersTrueAfterItsWait) {
    // With a timeout of zero the wait gives up after one read that still says PROVISIONING, which
    // brings out the case under test: an expired wait does not turn an accepted creation into a
    // failure.
    config.Set("Hostbay", "nOCIOperationTimeout", "0");
    Make();
    conn.On(HTTP_REQ_POST, "/20160918/dbSystems/",
            ScriptedReply::Ok(R"({"id":")" + kDbSystemId + R"(","lifecycleState":"PROVISIONING","cpuCoreCount":2})"));
    conn.OnGet("/20160918/dbSystems/" + kDbSystemId,
               ScriptedReply::Ok(R"({"id":")" + kDbSystemId + R"(","lifecycleState":"PROVISIONING"})"));
    SOracleDBInstanceInfoLib sys;
    // Several fields of this shared record travel under other names: the compute site becomes
    // availabilityDomain, the storage container compartmentId, the node count cpuCoreCount, the
    // service name dbName and the component instance name subnetId. Swapping two of them would
    // still compile, so the full body is compared below.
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
    EXPECT_TRUE(SameJson(R"({"availabilityDomain":"AD-1","compartmentId":"comp","cpuCoreCount":2,
        "databaseEdition":"ENTERPRISE_EDITION",
        "dbHome":{"database":{"adminPassword":"Adm1n#Secret","characterSet":"AL32UTF8","dbName":"orcl",
                              "ncharacterSet":"AL16UTF16","pdbName":"pdb1"},"dbVersion":"19.0.0.0"},
        "hostname":"dbhost","shape":"VM.Standard2.2","sshPublicKeys":"ssh-rsa AAAAB3 user@host",
        "subnetId":"ocid1.subnet.oc1..sub"})",
                         conn.Requests().front().body));
    // DeleteDBInstance builds its path from this field, so the record can be passed straight to
    // the deletion further down.
    EXPECT_EQ(kDbSystemId, sys.strDatabaseId);
    EXPECT_EQ("", sys.strStatus);  // the wait ran out before "AVAILABLE"

    conn.On(HTTP_REQ_DELETE, "/20160918/dbSystems/" + kDbSystemId, ScriptedReply::Ok(""));
    EXPECT_TRUE(ops->DeleteDBInstance(sys));
    EXPECT_EQ(Req("DELETE", 4, "/20160918/dbSystems/" + kDbSystemId), Last().Describe());
}

// ---- images and object storage ----

TEST_F(OciStorageOpsTest, CreateImageImportsTheObjectAndTakesTheReply) {
    conn.On(
        HTTP_REQ_POST, "/20160918/images",
        ScriptedReply::Ok(R"({"id":"ocid1.image.oc1..img","displayName":"imported","lifecycleState":"IMPORTING"})"));
    SImageInfoLib image;
    image.strCompartmentId = "comp";
    image.strDisplayName = "imported";
    image.strLaunchMode = "EMULATED";
    // The import is accepted while still in the IMPORTING state. There is no wait, and the POST
    // remains the last request.
    ASSERT_TRUE(ops->CreateImage("ns", "bucket", "disk.vmdk", image));
    EXPECT_EQ(Req("POST", 3, "/20160918/images"), Last().Describe());
    EXPECT_TRUE(SameJson(R"({"compartmentId":"comp","displayName":"imported","launchMode":"EMULATED",
        "imageSourceDetails":{"sourceType":"objectStorageTuple","namespaceName":"ns","bucketName":"bucket",
                              "objectName":"disk.vmdk","sourceImageType":"VMDK"}})",
                         Last().body));
    EXPECT_EQ("ocid1.image.oc1..img", image.strId);
    EXPECT_EQ("IMPORTING", image.strLifecycleState);
    EXPECT_EQ("", image.strLaunchMode);  // the whole record is the reply's
}

TEST_F(OciStorageOpsTest, ObjectNamesArriveEncodedAsOnePathSegment) {
    struct Case {
        std::string ns, bucket, object;
        std::string path;
    };
    // Letters, digits and "-", "_", ".", "~" pass through, and other characters become %XX, so
    // "dir/sub/disk.vmdk" turns into "dir%2Fsub%2Fdisk.vmdk". Encoding the slash keeps a name
    // within its segment, and encoding "?" and "#" keeps it from starting a query or fragment. A
    // "%" already in a name becomes "%25", so it is not read as an escape.
    const std::vector<Case> cases = {
        {"ns", "bucket", "disk.vmdk", "/n/ns/b/bucket/o/disk.vmdk"},
        {"ns", "bucket", "dir/sub/disk.vmdk", "/n/ns/b/bucket/o/dir%2Fsub%2Fdisk.vmdk"},
        {"ns", "bucket", "x?delimiter=/&limit=1", "/n/ns/b/bucket/o/x%3Fdelimiter%3D%2F%26limit%3D1"},
        {"ns", "bucket", "part#2 of 3", "/n/ns/b/bucket/o/part%232%20of%203"},
        {"ns", "bucket", "../../20160918/instances/x", "/n/ns/b/bucket/o/..%2F..%2F20160918%2Finstances%2Fx"},
        {"my ns", "b/ucket", "100%~_-.", "/n/my%20ns/b/b%2Fucket/o/100%25~_-."},
    };
    static const char kContent[] = "line 1\r\nline 2\0tail";
    // The length is given explicitly because the content has a zero byte in the middle. The array
    // has 20 bytes, and dropping the literal's terminator leaves 19; constructing from the pointer
    // alone would stop after 14 and lose the tail.
    const std::string content(kContent, sizeof(kContent) - 1);
    conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok(""); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        conn.ClearRequests();
        EXPECT_TRUE(ops->UploadToObjectStorage(c.ns, c.bucket, c.object, content));
        EXPECT_TRUE(ops->DeleteStorageObject(c.ns, c.bucket, c.object));
        // Upload and deletion must encode alike, or an object stored under a special name could
        // not be deleted by that same name.
        EXPECT_EQ((std::vector<std::string>{Req("PUT", 7, c.path), Req("DELETE", 7, c.path)}), conn.Described());
        EXPECT_EQ(content, conn.Requests().front().body);
    }
}

// "." and ".." would be dot segments on the wire and name another resource.
TEST_F(OciStorageOpsTest, DotAndEmptyObjectStorageNamesAreRefused) {
    struct Case {
        std::string ns, bucket, object;
        std::string lastError;
    };
    const std::string dots = "]: not allowed in a request path";
    // Percent-encoding leaves dots alone, so it cannot make these names harmless and they have to
    // be refused. The rows put them in the namespace, bucket and object positions, because each
    // becomes a path segment of its own.
    const std::vector<Case> cases = {
        {".", "b", "o", "Refusing identifier [." + dots},
        {"..", "b", "o", "Refusing identifier [.." + dots},
        {"ns", ".", "o", "Refusing identifier [." + dots},
        {"ns", "..", "o", "Refusing identifier [.." + dots},
        {"ns", "b", ".", "Refusing identifier [." + dots},
        {"ns", "b", "..", "Refusing identifier [.." + dots},
        {"ns", "b", "", "Refusing an empty identifier: the request would address a whole collection"},
        {"", "b", "o", "Refusing an empty identifier: the request would address a whole collection"},
    };
    // Every request would succeed, so a false result below has to come from the check on the
    // names.
    conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok(""); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ns + "/" + c.bucket + "/" + c.object);
        // Cleared before each of the two calls, so that a message left by an earlier one cannot
        // satisfy the comparison.
        ops->SetLastError("");
        LogCapture log;
        EXPECT_FALSE(ops->UploadToObjectStorage(c.ns, c.bucket, c.object, "data"));
        EXPECT_EQ(c.lastError, ops->GetLastError());
        ops->SetLastError("");
        EXPECT_FALSE(ops->DeleteStorageObject(c.ns, c.bucket, c.object));
        EXPECT_EQ(c.lastError, ops->GetLastError());
        EXPECT_TRUE(log.Contains(c.lastError)) << log.Text();
    }
    EXPECT_TRUE(conn.Requests().empty());
    // Dots inside a name are plain characters.
    EXPECT_TRUE(ops->UploadToObjectStorage("ns", "b", "...", "data"));
    // Three dots are an ordinary name, not a dot segment, so the refusal must match whole names
    // and not look for dots.
    EXPECT_EQ(Req("PUT", 7, "/n/ns/b/b/o/..."), Last().Describe());
}

TEST_F(OciStorageOpsTest, ObjectStorageFailuresKeepTheMessage) {
    conn.SetFallback([](const RecordedRequest&) {
        return ScriptedReply::Status(404, R"({"code":"BucketNotFound","message":"no bucket"})");
    });
    LogCapture log;
    // Empty content is valid: the upload is still sent, with an empty body, and fails here because
    // of the reply.
    EXPECT_FALSE(ops->UploadToObjectStorage("ns", "b", "o", ""));
    EXPECT_EQ("", Last().body);
    EXPECT_EQ("\"no bucket\"", ops->GetLastError());
    EXPECT_FALSE(ops->DeleteStorageObject("ns", "b", "o"));
    bool debugLine = false;
    // Compares the whole line and its level, since a text search over the log would not show at
    // which level the line was written.
    for (const auto& line : log.Lines())
        if (line.text == "Failed to sent delete storage object request") debugLine = line.level == 1;
    EXPECT_TRUE(debugLine) << log.Text();
}

// ---- identifiers that would change the request ----

TEST_F(OciStorageOpsTest, UnsafeIdentifiersAreRefusedBeforeAnyRequest) {
    using Call = std::function<bool(COracleCloudInfrastructureOperations&)>;
    std::string response;
    SPaaSBackupRestoreOptionsLib options;
    // Each row uses a character or form that could change the meaning of a path: slash, question
    // mark, hash, space, backslash, percent sign, line break or a bare "..". Unlike object names,
    // these identifiers are refused and not encoded.
    const std::vector<std::pair<std::string, Call>> cases = {
        {"volume", [](auto& o) { return o.DeleteVolume("ocid1.volume/../instances/x"); }},
        {"backup", [](auto& o) { return o.DeleteVolumeSnapshot("ocid1.volumebackup?x=1"); }},
        {"image", [](auto& o) { return o.DeleteImage("img#frag"); }},
        {"attachment",
         [](auto& o) {
             SStorageAttachmentInfoLib a;
             a.strId = "a b";
             return o.DeleteStorageAttachment(a, true);
         }},
        {"attachment read",
         [](auto& o) {
             SStorageAttachmentInfoLib a;
             return o.GetStorageAttachmentInfo("a\\b", a);
         }},
        {"one of several",
         [](auto& o) {
             // The first identifier is fine and the second is not. As no request may be recorded
             // at all, the whole list has to be checked before the first attachment is read.
             return o.AreAllAttachmentsDeleted({"a1", "a2%2F"});
         }},
        {"database",
         [&](auto& o) {
             SOCIDatabaseInfoLib d;
             d.strId = "db/actions";
             return o.RestoreDBInstance(d, options, response);
         }},
        {"db backup",
         [&](auto& o) {
             SOCIDatabaseInfoLib d;
             d.oLastBackup.strId = "b\n1";
             return o.DeleteDBBackup(d, options, response);
         }},
        {"db system",
         [](auto& o) {
             SOracleDBInstanceInfoLib s;
             s.strDatabaseId = "..";
             return o.DeleteDBInstance(s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        LogCapture log;
        EXPECT_FALSE(c.second(*ops));
        EXPECT_TRUE(log.Contains("not allowed in a request path")) << log.Text();
    }
    // No reply was scripted, so the calls above could also fail for lack of one; the empty request
    // list shows that they stopped earlier.
    EXPECT_TRUE(conn.Requests().empty());

    // An id from a reply goes into the wait path under the same rule; the
    // caller still learns it.
    conn.On(HTTP_REQ_POST, "/20160918/volumes/", ScriptedReply::Ok(R"({"id":"../../instances/x"})"));
    SDiskInfoLib disk;
    EXPECT_FALSE(ops->CreateVolume(disk, "owner"));
    // The creation was sent, but the follow-up read was not, because the returned id would have
    // led its path to another resource.
    EXPECT_EQ(1u, conn.Requests().size());
    EXPECT_EQ("../../instances/x", disk.strId);
}

// ---- secrets and object contents in the log ----

TEST_F(OciStorageOpsTest, NoPasswordKeyOrUploadedBodyInAnyLogLine) {
    // These texts are distinctive enough not to turn up in a log line by chance, so finding one
    // means that the value itself was written.
    const std::string password = "Adm1n-Pa55-Secret";
    const std::string sshKey = "ssh-rsa AAAAB3NzaSecretKeyText";
    const std::string content = "UPLOADED-CONTENT-7f3a";
    const std::string passPhrase = "key-pass-phrase-9";
    config.Set("Hostbay", "OracleCloudLogAllCurlError", "1");
    LogCapture log(7);
    SOracleDBInstanceInfoLib sys;
    sys.strAdminPassword = password;
    sys.strVmPublicKeyText = sshKey;

    // Through the scripted connection, on success and on failure.
    conn.On(HTTP_REQ_POST, "/20160918/dbSystems/", ScriptedReply::Status(400, R"({"message":"bad shape"})"));
    EXPECT_FALSE(ops->CreateDBInstance(sys));
    // Success and failure are scripted in turn for the same upload, because each outcome takes a
    // different logging path and neither may include the content.
    conn.On(HTTP_REQ_PUT, "/n/ns/b/b/o/o", ScriptedReply::Ok(""));
    conn.On(HTTP_REQ_PUT, "/n/ns/b/b/o/o", ScriptedReply::Status(500, R"({"message":"down"})"));
    EXPECT_TRUE(ops->UploadToObjectStorage("ns", "b", "o", content));
    EXPECT_FALSE(ops->UploadToObjectStorage("ns", "b", "o", content));

    // Through the OCI connection, which logs its requests at level 4; the
    // missing key file stops each request before anything is sent.
    COracleCloudInfrastructureConnection oci(&parser);
    // The second argument joins three parts with "|", the last being the key file's path.
    // Connecting succeeds although that file does not exist, so the failure comes later, when a
    // request needs the key.
    ASSERT_TRUE(oci.connect(ScriptedConnection::kTenancy, "ocid1.user.oc1..u|aa:bb|/nonexistent/dir/key.pem",
                            passPhrase, ORACLE_SERVICE_IAAS));
    COracleCloudInfrastructureOperations real(&oci, &parser);
    EXPECT_FALSE(real.UploadToObjectStorage("ns", "b", "o", content));
    EXPECT_FALSE(real.CreateDBInstance(sys));
    EXPECT_FALSE(real.DeleteVolume(kVolumeId));

    // Shows that request lines really were captured. Without these two checks the search for
    // secrets could pass on an empty log.
    EXPECT_TRUE(log.Contains("Request:: type: [2]")) << log.Text();
    EXPECT_TRUE(log.Contains("Request:: type: [3]")) << log.Text();
    for (const std::string& secret : {password, sshKey, content, passPhrase})
        EXPECT_FALSE(log.Contains(secret)) << secret << "\n" << log.Text();
}

}  // namespace
