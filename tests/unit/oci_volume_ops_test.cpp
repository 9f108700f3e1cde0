// OCI block and boot volumes, volume attachments and volume backups over a scripted connection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/OciOperationsFixture.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// The operations pick a REST path from the kind segment inside the identifier, so these values are
// inputs to the routing and not arbitrary labels. This one leads to the volumes and volumeBackups
// paths, while kBootVolumeId, with its ".bootvolume." segment, leads to bootVolumes and
// bootVolumeBackups. Changing a segment changes which requests the tests below must expect.
const std::string kVolumeId = "ocid1.volume.oc1..vol";
const std::string kBootVolumeId = "ocid1.bootvolume.oc1..boot";
const std::string kAttachmentId = "ocid1.volumeattachment.oc1..att";
const std::string kAttachmentPath = "/20160918/volumeAttachments/" + kAttachmentId;

// Builds the JSON of one attachment by plain concatenation, without escaping, so state and type
// must not contain quotes or backslashes. The iSCSI address, port and name appear only when
// withTarget is true, which lets a test script a reply that lacks them and a later one that has
// them. The port is a JSON number here.
std::string Attachment(const std::string& state, const std::string& type, bool withTarget = false) {
    std::string text = R"({"id":")" + kAttachmentId + R"(","displayName":"data1","lifecycleState":")" + state +
                       R"(","attachmentType":")" + type + R"(","instanceId":"ocid1.instance.oc1..vm","volumeId":")" +
                       kVolumeId + "\"";
    if (withTarget) text += R"(,"ipv4":"169.254.2.2","port":3260,"iqn":"iqn.2015-12.com.oracleiaas:abc")";
    return text + "}";
}

// The fixture supplies conn, ops, parser, config and clock. A test scripts replies on conn, calls
// a method of ops, then compares the recorded requests, the caller's record and the waits recorded
// by clock. Tests that need a new script for every row build their own connection and operations
// object from the same parser.
class OciVolumeOpsTest : public OciOperationsFixture<> {};

// ---- volumes ----

TEST_F(OciVolumeOpsTest, CreateVolumeRoundsSizeUpAndChangesOnlyTheIds) {
    // bytes and compartment go into the caller's record; sizeText and sentCompartment are what the
    // POST body must carry for them.
    struct Case {
        uint64_t bytes;
        std::string compartment;
        std::string sizeText;
        std::string sentCompartment;
    };
    const uint64_t GB = uint64_t(1) << 30;
    // A size is rounded up to whole units of 2^30 bytes: 1 byte gives 1, one and a half units give
    // 2, and 50 units less one byte give 50, while 0 stays 0. An empty compartment is replaced by
    // the owner passed to CreateVolume. The largest row is 2^62 bytes, which still fits in
    // uint64_t.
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
        // conn is shared by all rows, so the record has to be emptied here; otherwise front() and
        // Described() below would still show the requests of earlier rows.
        conn.ClearRequests();
        // The reply's size of 9 matches no row on purpose: if CreateVolume copied it into the
        // caller's record, the check on ullSizeInBytes would fail.
        conn.On(HTTP_REQ_POST, "/20160918/volumes/",
                ScriptedReply::Ok(R"({"id":"ocid1.volume.oc1..new","lifecycleState":"PROVISIONING","sizeInGBs":9})"));
        // The new id from the POST reply becomes the path of the poll, and AVAILABLE ends the wait
        // after this single GET.
        conn.OnGet("/20160918/volumes/ocid1.volume.oc1..new",
                   ScriptedReply::Ok(R"({"id":"ocid1.volume.oc1..new","lifecycleState":"AVAILABLE"})"));
        SDiskInfoLib disk;
        disk.strName = "data";
        disk.strAvailabilityDomain = "AD-1";
        disk.strCompartmentId = c.compartment;
        disk.ullSizeInBytes = c.bytes;

        // Asserted, because the checks that follow read the first request and the ids that a
        // successful call stores.
        ASSERT_TRUE(ops->CreateVolume(disk, "owner"));
        EXPECT_EQ((std::vector<std::string>{Req("POST", 3, "/20160918/volumes/"),
                                            Req("GET", 3, "/20160918/volumes/ocid1.volume.oc1..new")}),
                  conn.Described());
        // The size is expected as a JSON string, not a number.
        EXPECT_TRUE(SameJson(R"({"availabilityDomain":"AD-1","compartmentId":")" + c.sentCompartment +
                                 R"(","displayName":"data","sizeInGBs":")" + c.sizeText + "\"}",
                             conn.Requests().front().body));
        // The id is written to both strId and strFullName. The status stays empty although both
        // replies carry a lifecycleState, and the size keeps the caller's bytes instead of the
        // rounded figure.
        EXPECT_EQ("ocid1.volume.oc1..new", disk.strId);
        EXPECT_EQ("ocid1.volume.oc1..new", disk.strFullName);
        EXPECT_EQ("", disk.strStatus);
        EXPECT_EQ(c.bytes, disk.ullSizeInBytes);
    }
}

// The POST succeeds and the volume then turns TERMINATED during the wait. The call must return
// false yet leave the id in the record, so the caller can still tell which volume was created.
TEST_F(OciVolumeOpsTest, CreateVolumeThatTerminatesStillNamesTheVolume) {
    conn.On(HTTP_REQ_POST, "/20160918/volumes/", ScriptedReply::Ok(R"({"id":"v1","lifecycleState":"PROVISIONING"})"));
    conn.OnGet("/20160918/volumes/v1",
               ScriptedReply::Ok(R"({"id":"v1","displayName":"d","lifecycleState":"TERMINATED"})"));
    SDiskInfoLib disk;
    LogCapture log;
    EXPECT_FALSE(ops->CreateVolume(disk, "owner"));
    EXPECT_EQ("v1", disk.strId);
    EXPECT_EQ("", disk.strStatus);
    EXPECT_TRUE(log.Contains("went into invalid state[TERMINATED]"));
    // One sleep of 30 seconds shows that the poll comes after a pause and that TERMINATED ends the
    // wait at once, without running on to the timeout.
    EXPECT_EQ((std::vector<uint64_t>{30000}), clock.SleepsMs());
}

// ---- boot or block by identifier ----

TEST_F(OciVolumeOpsTest, BootOrBlockIsToldByTheIdentifier) {
    struct Case {
        std::string what;
        // Each row wraps a different method behind the same signature, so one loop can check the
        // routing of creation, restore and deletion alike.
        std::function<bool(COracleCloudInfrastructureOperations&)> call;
        std::string request;
        std::string body;  // empty: a DELETE with an empty body
    };
    // Only the ids are filled in, since they alone decide between the boot and block paths and the
    // sourceDetails type.
    SSnapshotInfoLib blockBackup, bootBackup;
    blockBackup.strId = "ocid1.volumebackup.oc1..b";
    bootBackup.strId = "ocid1.bootvolumebackup.oc1..b";
    SDiskInfoLib target;
    target.strName = "restored";
    target.strAvailabilityDomain = "AD-2";
    target.strCompartmentId = "comp";
    target.ullSizeInBytes = 1ull << 40;  // never sent: the backup decides the size
    // The description "desc" is passed to the snapshot calls but appears in no expected body. The
    // restore rows work on a copy of target, so whatever a call writes to its record cannot reach
    // another row. The lambdas capture locals by reference, which holds because they run inside
    // this test.
    const std::vector<Case> cases = {
        {"boot backup",
         [&](auto& o) {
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
        // One fallback answers every path, so a request sent to the wrong place still succeeds and
        // is caught by the comparison of its description. The reply has no lifecycleState, and
        // none is needed because these calls do not poll.
        conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok(R"({"id":"new"})"); });
        EXPECT_TRUE(c.call(*ops));
        // Exactly one request means that creating from a backup, unlike CreateVolume, returns
        // without waiting for the new resource.
        ASSERT_EQ(1u, conn.Requests().size());
        EXPECT_EQ(c.request, Last().Describe());
        if (c.body.empty())
            EXPECT_EQ("", Last().body);
        else
            EXPECT_TRUE(SameJson(c.body, Last().body));
    }
    // Checked after the loop, so it covers all rows together: not one of them slept.
    EXPECT_TRUE(clock.SleepsMs().empty());
}

TEST_F(OciVolumeOpsTest, FailedVolumeDeletionKeepsTheMessageAndLogsItsLine) {
    conn.SetFallback(
        [](const RecordedRequest&) { return ScriptedReply::Status(409, R"({"code":"Conflict","message":"in use"})"); });
    // The capture has to exist before the call whose log line it is to hold.
    LogCapture log;
    EXPECT_FALSE(ops->DeleteVolume(kVolumeId));
    EXPECT_EQ(Req("DELETE", 3, "/20160918/volumes/" + kVolumeId), Last().Describe());
    // The message is taken from the error body with its JSON quotes still around it, so the
    // expected text includes them.
    EXPECT_EQ("\"in use\"", ops->GetLastError());
    EXPECT_TRUE(log.Contains("Failed to sent delete volume request"));
}

// ---- attachments ----

TEST_F(OciVolumeOpsTest, AttachMatrix) {
    // gets holds the replies to successive reads of the attachment, and requests counts the POST
    // plus those reads. limitIn and limitOut are the caller's flag before and after the call.
    struct Case {
        std::string what;
        std::string typeIn;
        std::string diskName;
        ScriptedReply post;
        std::vector<ScriptedReply> gets;
        bool limitIn;
        bool ok;
        bool limitOut;
        size_t requests;
        std::string ipv4;   // of the caller's record afterwards
        std::string state;  // of the caller's record afterwards
        std::string logged;
    };
    const std::string limit = R"({"code":"LimitExceeded","message":"too many attachments"})";
    const std::string conflict = R"({"code":"Conflict","message":"busy"})";
    // LimitExceeded raises the flag, and no other row clears or raises it. With iSCSI, one GET
    // sees ATTACHED and another fetches the target, making three requests with the POST;
    // paravirtualized stops at two. In the last row the first GET already carries the target, but
    // the second fails, so address and state stay empty: the record is filled from the second read
    // only.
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
        // The rows script different replies for the same attachment path, so each gets its own
        // connection and no leftover reply reaches the next. It is declared before the operations
        // object that points to it and therefore outlives it.
        ScriptedConnection connection(&parser);
        COracleCloudInfrastructureOperations o(&connection, &parser);
        connection.On(HTTP_REQ_POST, "/20160918/volumeAttachments/", c.post);
        // Replies to one path are served in the order they were added, and the last one repeats.
        // That is why the iSCSI row scripts one GET reply but makes two reads.
        for (const ScriptedReply& r : c.gets) connection.OnGet(kAttachmentPath, r);
        SDiskInfoLib disk;
        disk.strId = kVolumeId;
        disk.strName = c.diskName;
        SVMInfoLib vm;
        vm.strId = "ocid1.instance.oc1..vm";
        SStorageAttachmentInfoLib attachment;
        attachment.strAttachmentType = c.typeIn;
        // The call changes the flag through a reference, so it needs a variable of its own; the
        // row is const.
        bool limitFlag = c.limitIn;
        LogCapture log;

        EXPECT_EQ(c.ok, o.CreateVolumeAttachmentToInstance(disk, vm, limitFlag, attachment));
        EXPECT_EQ(c.limitOut, limitFlag);
        ASSERT_EQ(c.requests, connection.Requests().size());
        // An empty type is sent as "iscsi".
        const std::string type = c.typeIn.empty() ? "iscsi" : c.typeIn;
        // An empty disk name leaves displayName out of the body altogether instead of sending an
        // empty string.
        const std::string name = c.diskName.empty() ? "" : R"("displayName":")" + c.diskName + "\",";
        EXPECT_TRUE(SameJson("{\"instanceId\":\"ocid1.instance.oc1..vm\"," + name + "\"volumeId\":\"" + kVolumeId +
                                 "\",\"type\":\"" + type + "\"}",
                             connection.Requests().front().body));
        // Starts at 1 because request 0 is the POST; everything after it must be a read of the
        // attachment.
        for (size_t i = 1; i < c.requests; ++i)
            EXPECT_EQ(Req("GET", 3, kAttachmentPath), connection.Requests()[i].Describe());
        // The assumed type stays in the caller's record whatever the outcome.
        EXPECT_EQ(type, attachment.strAttachmentType);
        EXPECT_EQ(c.ipv4, attachment.strIpv4);
        EXPECT_EQ(c.state, attachment.strState);
        if (c.ok) {
            EXPECT_EQ(kAttachmentId, attachment.strId);
        }
        if (!c.ipv4.empty()) {
            // The number 3260 in the reply ends up as text in the record.
            EXPECT_EQ("3260", attachment.strPort);
            EXPECT_EQ("iqn.2015-12.com.oracleiaas:abc", attachment.strIqn);
        }
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
        // Status 400 occurs only in the limit row, so it serves to select that row's message.
        if (c.post.status == 400) {
            EXPECT_EQ("\"too many attachments\"", o.GetLastError());
        }
    }
}

TEST_F(OciVolumeOpsTest, DetachWaitsAndCountsAMissingAttachmentAsGone) {
    struct Case {
        std::string what;
        std::vector<ScriptedReply> gets;
        bool ok;
        size_t getsSent;
    };
    // getsSent counts reads only. The first read decides whether a wait is needed: a 404 means
    // gone, and a 500 fails the call without polling. When a poll gets a 404 or an error, one more
    // read follows, so "gone during the wait" makes three: the first read, the poll, and a last
    // one answered by the repeated 404.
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
        // A wait that fails still counts the detach as done while the
        // attachment reads: the service has taken the request.
        {"a poll fails, the attachment still reads",
         {ScriptedReply::Ok(Attachment("DETACHING", "iscsi")), ScriptedReply::Status(500, R"({"message":"x"})"),
          ScriptedReply::Ok(Attachment("DETACHING", "iscsi"))},
         true,
         3},
        // Polls at 30, 60 and 90 s of a 60 s timeout, then the last read.
        {"the wait times out, the attachment still reads",
         {ScriptedReply::Ok(Attachment("DETACHING", "iscsi"))},
         true,
         5},
    };
    // Set before any operations object is built, and it holds for all rows. The timeout row then
    // makes 1 first read, 3 polls and 1 last read, which gives its 5.
    config.Set("Hostbay", "nOCIOperationTimeout", "60");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedConnection connection(&parser);
        COracleCloudInfrastructureOperations o(&connection, &parser);
        // The DELETE succeeds in every row, so the result depends on the reads alone.
        connection.On(HTTP_REQ_DELETE, kAttachmentPath, ScriptedReply::Ok(""));
        for (const ScriptedReply& r : c.gets) connection.OnGet(kAttachmentPath, r);
        SStorageAttachmentInfoLib attachment;
        attachment.strId = kAttachmentId;
        EXPECT_EQ(c.ok, o.DeleteStorageAttachment(attachment, true));
        // The added 1 is the DELETE, which must also be the first request.
        ASSERT_EQ(1 + c.getsSent, connection.Requests().size());
        EXPECT_EQ(Req("DELETE", 3, kAttachmentPath), connection.Requests().front().Describe());
    }
}

TEST_F(OciVolumeOpsTest, AllAttachmentsDeletedByNotFoundOrDetachedState) {
    // An empty list counts as all deleted and must cost no request.
    EXPECT_TRUE(ops->AreAllAttachmentsDeleted({}));
    EXPECT_TRUE(conn.Requests().empty());

    // The code differs from the plain NotFound used for detaching, yet this 404 also counts as
    // deleted.
    conn.OnGet("/20160918/volumeAttachments/a1", ScriptedReply::Status(404, R"({"code":"NotAuthorizedOrNotFound"})"));
    // a2 is scripted twice, so it has to be read again until it reports DETACHED.
    conn.OnGet("/20160918/volumeAttachments/a2", ScriptedReply::Ok(R"({"id":"a2","lifecycleState":"DETACHING"})"));
    conn.OnGet("/20160918/volumeAttachments/a2", ScriptedReply::Ok(R"({"id":"a2","lifecycleState":"DETACHED"})"));
    EXPECT_TRUE(ops->AreAllAttachmentsDeleted({"a1", "a2"}));
    // a1 is read once and not asked for again while a2 is still detaching.
    EXPECT_EQ((std::vector<std::string>{Req("GET", 3, "/20160918/volumeAttachments/a1"),
                                        Req("GET", 3, "/20160918/volumeAttachments/a2"),
                                        Req("GET", 3, "/20160918/volumeAttachments/a2")}),
              conn.Described());
    // Three reads go with two sleeps of 30 seconds, so the pauses are not one per request.
    EXPECT_EQ((std::vector<uint64_t>{30000, 30000}), clock.SleepsMs());
}

}  // namespace
