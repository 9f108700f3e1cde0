// Classic volume, snapshot and attachment operations over a scripted
// connection and the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/OracleCloudClassicOperations.h"
#include "parsing/OracleCloudParser.h"
#include "support/RequestAsserts.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const uint64_t GB = uint64_t(1) << 30;
const std::string kAccount = "/Compute-dom/user";
const std::string kVolume = kAccount + "/vol1";
const std::string kVolumePath = "storage/volume" + kVolume;
const std::string kAttachment = kAccount + "/web1/att1";
const std::string kAttachmentPath = "storage/attachment" + kAttachment;
const std::string kNotFound = R"({"message": "no such object"})";

std::string Volume(const std::string& name, const std::string& status, const std::string& extra = std::string()) {
    return R"({"name":")" + name + R"(","status":")" + status + R"(","size":"10737418240")" + extra + "}";
}

std::string Attachment(const std::string& state) {
    return R"({"name":")" + kAttachment + R"(","state":")" + state + R"(","index":2,"storage_volume_name":")" +
           kVolume + R"(","instance_name":")" + kAccount + R"(/web1/abc"})";
}

class ClassicStorageOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.SetClassicAccount("dom", "user");
        ops.reset(new COracleCloudClassicOperations(&conn, &parser));
    }
    const RecordedRequest& Last() const { return conn.Requests().back(); }
    std::vector<std::string> Requests() const { return MethodsAndPaths(conn); }

    ScopedConfig config;
    VirtualClock clock;
    COracleCloudParser parser;
    ScriptedConnection conn{&parser};
    std::unique_ptr<COracleCloudClassicOperations> ops;
};

// ---- creation ----

TEST_F(ClassicStorageOpsTest, CreateVolumeBodyAndWait) {
    struct Case {
        uint64_t bytes;
        std::string property, owner, size, sentProperty, sentName;
        std::string description = "data";
    };
    const std::vector<Case> cases = {
        {10 * GB, "", "", "10G", "/oracle/public/storage/default", kAccount + "/vol1"},
        // Whole GB round up: a volume never comes out smaller than asked.
        {GB + GB / 2, "/oracle/public/storage/latency", "", "2G", "/oracle/public/storage/latency", kAccount + "/vol1"},
        {1, "", "other", "1G", "/oracle/public/storage/default", "/Compute-dom/other/vol1"},
        // "description" is sent also when empty.
        {0, "", "", "0G", "/oracle/public/storage/default", kAccount + "/vol1", ""},
        // Beyond 32 bits of GB.
        {(uint64_t(1) << 32) * GB, "", "", "4294967296G", "/oracle/public/storage/default", kAccount + "/vol1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        conn.ClearRequests();
        const std::string created = c.sentName;
        conn.Replace(HTTP_REQ_POST, "storage/volume/", ScriptedReply::Ok(Volume(created, "Initializing")));
        conn.Replace(HTTP_REQ_GET, "storage/volume" + created, ScriptedReply::Ok(Volume(created, "Initializing")));
        conn.On(HTTP_REQ_GET, "storage/volume" + created, ScriptedReply::Ok(Volume(created, "Online")));

        SDiskInfoLib disk;
        disk.strName = "vol1";
        disk.strDescription = c.description;
        disk.ullSizeInBytes = c.bytes;
        disk.strStorageProperty = c.property;
        ASSERT_TRUE(ops->CreateVolume(disk, c.owner));
        EXPECT_TRUE(SameJson(R"({"size":")" + c.size + R"(","properties":[")" + c.sentProperty + R"("],"name":")" +
                                 c.sentName + R"(","description":")" + c.description + R"("})",
                             conn.Requests().front().body));
        EXPECT_EQ(Requests(), (std::vector<std::string>{"POST storage/volume/", "GET storage/volume" + created,
                                                        "GET storage/volume" + created}));
        EXPECT_EQ(disk.strFullName, created);
        EXPECT_EQ(disk.strStatus, "Online");
    }
}

TEST_F(ClassicStorageOpsTest, CreatedVolumeStaysNamedWhenItsWaitFails) {
    conn.On(HTTP_REQ_POST, "storage/volume/", ScriptedReply::Ok(Volume(kVolume, "Initializing")));
    // The service writes a failed volume's status "Error": the wait stops at
    // the first poll, not at the timeout.
    conn.OnGet(kVolumePath, ScriptedReply::Ok(Volume(kVolume, "Error")));
    SDiskInfoLib disk;
    disk.strName = "vol1";
    EXPECT_FALSE(ops->CreateVolume(disk, ""));
    EXPECT_EQ(disk.strFullName, kVolume);
    EXPECT_EQ(disk.strStatus, "Initializing");
    EXPECT_EQ(Requests(), (std::vector<std::string>{"POST storage/volume/", "GET " + kVolumePath}));
    EXPECT_EQ(clock.SleepsMs().size(), 1u);

    // A refused POST keeps the service's message and waits on nothing.
    conn.ClearRequests();
    conn.Replace(HTTP_REQ_POST, "storage/volume/", ScriptedReply::Status(409, R"({"message": "exists"})"));
    EXPECT_FALSE(ops->CreateVolume(disk, ""));
    EXPECT_EQ(ops->GetLastError(), "\"exists\"");
    EXPECT_EQ(conn.Requests().size(), 1u);
}

TEST_F(ClassicStorageOpsTest, CreateSnapshotBodies) {
    const std::string snapshot = kVolume + "/snap1";
    conn.On(HTTP_REQ_POST, "storage/snapshot/",
            ScriptedReply::Ok(R"({"name":")" + snapshot + R"(","status":"creating","volume":")" + kVolume + "\"}"));
    struct Case {
        bool collocated;
        std::string name, body;
    };
    const std::vector<Case> cases = {
        {true, "snap1",
         R"({"volume":")" + kVolume +
             R"(","description":"nightly","property":"/oracle/private/storage/snapshot/collocated","name":")" +
             kVolume + R"(/snap1"})"},
        {false, "snap1",
         R"({"volume":")" + kVolume + R"(","description":"nightly","name":")" + kVolume + R"(/snap1"})"},
        // The name is not tested: the volume and "/" go out as they stand.
        {false, "", R"({"volume":")" + kVolume + R"(","description":"nightly","name":")" + kVolume + R"(/"})"},
    };
    for (const Case& c : cases) {
        SSnapshotInfoLib record;
        record.bCollocated = c.collocated;
        ASSERT_TRUE(ops->CreateSnapshotForVolume(kVolume, "nightly", c.name, record));
        EXPECT_EQ(Last().path, "storage/snapshot/");
        EXPECT_TRUE(SameJson(c.body, Last().body));
        EXPECT_EQ(record.strFullName, snapshot);
        EXPECT_EQ(record.strStatus, "creating");
    }
    EXPECT_TRUE(SSnapshotInfoLib().bCollocated);

    conn.ClearRequests();
    SSnapshotInfoLib record;
    LogCapture log;
    EXPECT_FALSE(ops->CreateSnapshotForVolume("", "nightly", "s", record));
    EXPECT_TRUE(log.Contains("Volume name is not specified for creation"));
    EXPECT_FALSE(ops->CreateSnapshotForVolume(kVolume, "", "s", record));
    EXPECT_TRUE(log.Contains("Volume description is not specified for creation"));
    EXPECT_TRUE(conn.Requests().empty());
}

TEST_F(ClassicStorageOpsTest, CreateVolumeFromSnapshot) {
    const std::string created = kAccount + "/restored";
    conn.On(HTTP_REQ_POST, "storage/volume/", ScriptedReply::Ok(Volume(created, "Initializing")));
    SSnapshotInfoLib snapshot;
    snapshot.strName = "snap1";
    snapshot.strFullName = kVolume + "/snap1";
    snapshot.ullSize = 20 * GB + 1;
    snapshot.strStatus = "completed";
    SDiskInfoLib disk;
    disk.strName = "restored";
    ASSERT_TRUE(ops->CreateVolumeFromSnapshot(snapshot, disk));
    EXPECT_TRUE(SameJson(
        R"({"name":")" + created + R"(","description":"volume to read data and backup for Zerlind","snapshot":")" +
            snapshot.strFullName + R"(","size":"21G","properties":["/oracle/public/storage/default"]})",
        Last().body));
    // No wait: the volume comes back while the service is still making it.
    EXPECT_EQ(conn.Requests().size(), 1u);
    EXPECT_EQ(disk.strFullName, created);
    EXPECT_EQ(disk.strStatus, "Initializing");

    // The disk's own storage property goes out in place of the default.
    SDiskInfoLib latency;
    latency.strName = "restored";
    latency.strStorageProperty = "/oracle/public/storage/latency";
    ASSERT_TRUE(ops->CreateVolumeFromSnapshot(snapshot, latency));
    EXPECT_TRUE(SameJson(
        R"({"name":")" + created + R"(","description":"volume to read data and backup for Zerlind","snapshot":")" +
            snapshot.strFullName + R"(","size":"21G","properties":["/oracle/public/storage/latency"]})",
        Last().body));

    conn.ClearRequests();
    LogCapture log;
    for (const char* status : {"Completed", "creating", ""}) {
        snapshot.strStatus = status;
        EXPECT_FALSE(ops->CreateVolumeFromSnapshot(snapshot, disk)) << status;
    }
    EXPECT_TRUE(log.Contains("Cannot create volume from snapshot [snap1] which is in [Completed] state"));
    EXPECT_TRUE(conn.Requests().empty());
}

TEST_F(ClassicStorageOpsTest, AttachmentBodyAndWait) {
    const std::string collection = "storage/attachment" + kAccount + "/";
    conn.On(HTTP_REQ_POST, collection, ScriptedReply::Ok(Attachment("attaching")));
    conn.OnGet(kAttachmentPath, ScriptedReply::Ok(Attachment("attaching")));
    conn.OnGet(kAttachmentPath, ScriptedReply::Ok(Attachment("attached")));
    SDiskInfoLib disk;
    disk.strId = kVolume;
    disk.nIndex = 2;
    SVMInfoLib vm;
    vm.strFullName = kAccount + "/web1/abc";
    bool limit = true;
    SStorageAttachmentInfoLib attachment;
    ASSERT_TRUE(ops->CreateVolumeAttachmentToInstance(disk, vm, limit, attachment));
    EXPECT_TRUE(
        SameJson(R"({"index":2,"storage_volume_name":")" + kVolume + R"(","instance_name":")" + vm.strFullName + "\"}",
                 conn.Requests().front().body));
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"POST " + collection, "GET " + kAttachmentPath, "GET " + kAttachmentPath}));
    EXPECT_EQ(attachment.strName, kAttachment);
    EXPECT_EQ(attachment.strState, "attached");
    EXPECT_TRUE(limit);
    EXPECT_EQ(clock.SleepsMs(), (std::vector<uint64_t>{5000, 5000}));
}

TEST_F(ClassicStorageOpsTest, AttachmentThatNeverAttachesTimesOutKeepingItsName) {
    ops->SetOperationTimeout(12);
    conn.On(HTTP_REQ_POST, "storage/attachment" + kAccount + "/", ScriptedReply::Ok(Attachment("attaching")));
    conn.OnGet(kAttachmentPath, ScriptedReply::Ok(Attachment("attaching")));
    SDiskInfoLib disk;
    SVMInfoLib vm;
    bool limit = false;
    SStorageAttachmentInfoLib attachment;
    LogCapture log;
    EXPECT_FALSE(ops->CreateVolumeAttachmentToInstance(disk, vm, limit, attachment));
    EXPECT_EQ(attachment.strName, kAttachment);
    EXPECT_TRUE(log.Contains("Timeout waiting for status end state for  [" + kAttachment + "]"));
    EXPECT_EQ(clock.SleepsMs().size(), 3u);
}

// ---- deletion ----

TEST_F(ClassicStorageOpsTest, DeletesAndTheirWaits) {
    const std::string snapshotPath = "storage/snapshot" + kVolume + "/snap1";
    conn.On(HTTP_REQ_DELETE, kVolumePath, ScriptedReply::Status(204));
    conn.OnGet(kVolumePath, ScriptedReply::Ok(Volume(kVolume, "Deleting")));
    conn.OnGet(kVolumePath, ScriptedReply::Status(500, R"({"message": "busy"})"));
    conn.OnGet(kVolumePath, ScriptedReply::Status(404, kNotFound));
    EXPECT_TRUE(ops->DeleteVolume(kVolume));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"DELETE " + kVolumePath, "GET " + kVolumePath, "GET " + kVolumePath,
                                                    "GET " + kVolumePath}));

    conn.ClearRequests();
    conn.On(HTTP_REQ_DELETE, snapshotPath, ScriptedReply::Status(204));
    conn.OnGet(snapshotPath, ScriptedReply::Status(404, kNotFound));
    EXPECT_TRUE(ops->DeleteVolumeSnapshot(kVolume + "/snap1"));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"DELETE " + snapshotPath, "GET " + snapshotPath}));

    // Detaching never waits, whatever the flag says.
    conn.ClearRequests();
    conn.On(HTTP_REQ_DELETE, kAttachmentPath, ScriptedReply::Status(204));
    SStorageAttachmentInfoLib attachment;
    attachment.strName = kAttachment;
    EXPECT_TRUE(ops->DeleteStorageAttachment(attachment, true));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"DELETE " + kAttachmentPath}));

    // A refused DELETE keeps the message and does not wait.
    conn.ClearRequests();
    conn.Replace(HTTP_REQ_DELETE, kVolumePath, ScriptedReply::Status(409, R"({"message": "volume in use"})"));
    EXPECT_FALSE(ops->DeleteVolume(kVolume));
    EXPECT_EQ(ops->GetLastError(), "\"volume in use\"");
    EXPECT_EQ(conn.Requests().size(), 1u);
}

TEST_F(ClassicStorageOpsTest, DeletionWaitGivesUpAfterTheTimeout) {
    ops->SetOperationTimeout(20);
    conn.On(HTTP_REQ_DELETE, kVolumePath, ScriptedReply::Status(204));
    conn.OnGet(kVolumePath, ScriptedReply::Ok(Volume(kVolume, "Deleting")));
    LogCapture log;
    EXPECT_FALSE(ops->DeleteVolume(kVolume));
    EXPECT_TRUE(log.Contains("Timeout waiting for [" + kVolumePath + "] to get deleted"));
    EXPECT_EQ(clock.SleepsMs().size(), 5u);
}

// ---- existence ----

TEST_F(ClassicStorageOpsTest, DoesVolumeExistAnswersByStatus) {
    struct Case {
        int64_t status;
        bool exists;
    };
    for (const Case& c : std::vector<Case>{{200, true}, {404, false}, {500, true}, {401, true}, {0, true}}) {
        SCOPED_TRACE(c.status);
        conn.Replace(HTTP_REQ_GET, kVolumePath, ScriptedReply::Status(c.status, kNotFound));
        ops->SetLastError("before");
        EXPECT_EQ(ops->DoesVolumeExist("vol1", ""), c.exists);
        EXPECT_EQ(ops->GetLastError(), c.exists ? "before" : "\"no such object\"");
        EXPECT_EQ(Last().path, kVolumePath);
    }
    conn.Replace(HTTP_REQ_GET, "storage/volume/Compute-dom/other/vol1", ScriptedReply::Ok(Volume(kVolume, "Online")));
    EXPECT_TRUE(ops->DoesVolumeExist("vol1", "other"));
    EXPECT_EQ(Last().path, "storage/volume/Compute-dom/other/vol1");
}

// ---- all attachments gone ----

TEST_F(ClassicStorageOpsTest, AreAllAttachmentsDeletedPollsOnlyWhatRemains) {
    const std::string other = kAccount + "/web1/att2";
    conn.OnGet(kAttachmentPath, ScriptedReply::Status(404, kNotFound));
    conn.OnGet("storage/attachment" + other, ScriptedReply::Ok(Attachment("detaching")));
    conn.OnGet("storage/attachment" + other, ScriptedReply::Ok(Attachment("detaching")));
    conn.OnGet("storage/attachment" + other, ScriptedReply::Status(404, kNotFound));
    LogCapture log;
    EXPECT_TRUE(ops->AreAllAttachmentsDeleted({kAttachment, other}));
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"GET " + kAttachmentPath, "GET storage/attachment" + other,
                                        "GET storage/attachment" + other, "GET storage/attachment" + other}));
    EXPECT_EQ(clock.SleepsMs().size(), 3u);
    EXPECT_TRUE(log.Contains("0/2 attachments have been detached so far"));
    EXPECT_TRUE(log.Contains("1/2 attachments have been detached so far"));

    // Nothing to check: true at once, no sleep.
    conn.ClearRequests();
    EXPECT_TRUE(ops->AreAllAttachmentsDeleted({}));
    EXPECT_TRUE(conn.Requests().empty());
    EXPECT_EQ(clock.SleepsMs().size(), 3u);
    EXPECT_TRUE(log.Contains("No attachments have been provided to check status"));
}

TEST_F(ClassicStorageOpsTest, AreAllAttachmentsDeletedIsBoundedByTheTimeout) {
    ops->SetOperationTimeout(30);
    // Any answer but 404, failures included, keeps the attachment listed.
    conn.OnGet(kAttachmentPath, ScriptedReply::Ok(Attachment("attached")));
    conn.OnGet(kAttachmentPath, ScriptedReply::Status(500, R"({"message": "busy"})"));
    LogCapture log;
    EXPECT_FALSE(ops->AreAllAttachmentsDeleted({kAttachment}));
    // Polls at 5, 10, ... 35 s: the first one past the timeout ends it.
    EXPECT_EQ(clock.SleepsMs().size(), 7u);
    EXPECT_TRUE(log.Contains("Timeout waiting for attachments to get deleted: 0/1 detached"));
}

// ---- refused names ----

TEST_F(ClassicStorageOpsTest, UnsafeOrEmptyNamesSendNothing) {
    LogCapture log;
    SStorageAttachmentInfoLib attachment;
    SDiskInfoLib disk;
    disk.strDescription = "d";
    const std::vector<std::string> names = {"",
                                            "vol1",
                                            kAccount + "/../other/vol1",
                                            kAccount + "/v?x=1",
                                            kAccount + "/v#1",
                                            kAccount + "/v%2e",
                                            kAccount + "/v 1",
                                            kAccount + "/v\\1",
                                            kAccount + "/v\n1"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ops->SetLastError("");
        attachment.strName = name;
        disk.strFullName = name;
        EXPECT_FALSE(ops->DeleteVolume(name));
        EXPECT_FALSE(ops->DeleteVolumeSnapshot(name));
        EXPECT_FALSE(ops->DeleteStorageAttachment(attachment, false));
        EXPECT_FALSE(ops->AreAllAttachmentsDeleted({kAttachment, name}));
        EXPECT_FALSE(ops->MakeVolumeBootable(disk));
        EXPECT_FALSE(ops->ClearDescriptionForVolume(disk));
        EXPECT_NE(ops->GetLastError(), "");
    }
    // A refused name is no answer about the volume: false, with the reason
    // as the last error and an Error line, so that a caller waiting for a
    // deletion does not read it as gone.
    struct Probe {
        std::string name, owner;
    };
    for (const Probe& p :
         std::vector<Probe>{{"", ""}, {"../x", ""}, {"v?1", ""}, {"vol1", "a/b"}, {"vol1", ".."}, {"vol1", "o 1"}}) {
        SCOPED_TRACE(p.name + " " + p.owner);
        ops->SetLastError("");
        LogCapture probeLog;
        EXPECT_FALSE(ops->DoesVolumeExist(p.name, p.owner));
        EXPECT_EQ(ops->GetLastError().compare(0, 8, "Refusing"), 0) << ops->GetLastError();
        ASSERT_FALSE(probeLog.Lines().empty());
        EXPECT_EQ(probeLog.Lines()[0].level, 0);
    }
    EXPECT_TRUE(conn.Requests().empty());
}

// ---- volume updates ----

TEST_F(ClassicStorageOpsTest, MakeVolumeBootable) {
    SDiskInfoLib disk;
    disk.strFullName = kVolume;
    disk.strStorageProperty = "/oracle/public/storage/latency";
    disk.ullSizeInBytes = 12 * GB;
    disk.strDescription = "boot disk";
    struct Case {
        ScriptedReply reply;
        bool ok;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {ScriptedReply::Ok(Volume(kVolume, "Online", R"(,"bootable":true)")), true, ""},
        {ScriptedReply::Ok(Volume(kVolume, "Online", R"(,"bootable":false)")), false,
         "Changing the volume to bootable has failed, please check [" + kVolume + "] volume is bootable"},
        // Another volume's answer fails even when that one is bootable.
        {ScriptedReply::Ok(Volume(kAccount + "/vol2", "Online", R"(,"bootable":true)")), false,
         "the updated volume uri is inconsistent with the original uri"},
        {ScriptedReply::Ok("not json"), false, "Response for update request doesn't contain a volume object"},
        {ScriptedReply::Status(400, R"({"message": "bad size"})"), false,
         "Response for update request doesn't contain a volume object"},
    };
    for (const Case& c : cases) {
        conn.Replace(HTTP_REQ_PUT, kVolumePath, c.reply);
        LogCapture log;
        EXPECT_EQ(ops->MakeVolumeBootable(disk), c.ok) << c.logged;
        EXPECT_EQ(Last().path, kVolumePath);
        // The default property whatever the disk holds.
        EXPECT_TRUE(
            SameJson(R"({"bootable":true,"name":")" + kVolume +
                         R"(","properties":["/oracle/public/storage/default"],"size":"12G","description":"boot disk"})",
                     Last().body));
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
    }
    EXPECT_EQ(ops->GetLastError(), "\"bad size\"");
}

TEST_F(ClassicStorageOpsTest, ClearDescriptionKeepsTheDisksOwnSettings) {
    SDiskInfoLib disk;
    disk.strFullName = kVolume;
    disk.ullSizeInBytes = 3 * GB;
    disk.strDescription = "old";
    conn.On(HTTP_REQ_PUT, kVolumePath, ScriptedReply::Ok(Volume(kVolume, "Online", R"(,"description":"")")));
    for (bool bootable : {false, true}) {
        disk.bBootable = bootable;
        EXPECT_TRUE(ops->ClearDescriptionForVolume(disk));
        // The disk's own bootable flag, and its property even when empty.
        EXPECT_TRUE(SameJson(std::string(R"({"bootable":)") + (bootable ? "true" : "false") + R"(,"name":")" + kVolume +
                                 R"(","properties":[""],"size":"3G","description":""})",
                             Last().body));
    }

    conn.Replace(HTTP_REQ_PUT, kVolumePath, ScriptedReply::Ok(Volume(kVolume, "Online", R"(,"description":"old")")));
    LogCapture log;
    EXPECT_FALSE(ops->ClearDescriptionForVolume(disk));
    EXPECT_TRUE(log.Contains("Changing the description has failed for volume [" + kVolume + "]."));
    conn.Replace(HTTP_REQ_PUT, kVolumePath, ScriptedReply::Ok(Volume(kAccount + "/vol2", "Online")));
    EXPECT_FALSE(ops->ClearDescriptionForVolume(disk));
    EXPECT_TRUE(log.Contains("The updated volume uri is inconsistent with the original uri"));

    // Nothing to clear: no request.
    conn.ClearRequests();
    disk.strDescription.clear();
    EXPECT_TRUE(ops->ClearDescriptionForVolume(disk));
    EXPECT_TRUE(conn.Requests().empty());
}

}  // namespace
