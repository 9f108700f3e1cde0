// OCI image imports from object storage, and object-storage uploads and deletions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/OciOperationsFixture.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Checks image import and deletion and object-storage upload and deletion by what reaches the
// scripted connection, what is left in the last error and what is logged. Names pass through two
// stages before a request goes out: empty, "." and ".." are refused, and other names are
// percent-encoded so that each stays one path segment. Tests that need the same answer for every
// request install a fallback reply, and those that check the log create the capture before the
// call.
class OciImageObjectOpsTest : public OciOperationsFixture<> {};

TEST_F(OciImageObjectOpsTest, FailedImageDeletionKeepsTheMessageAndLogsItsLine) {
    conn.SetFallback(
        [](const RecordedRequest&) { return ScriptedReply::Status(409, R"({"code":"Conflict","message":"in use"})"); });
    // Has to exist before the call whose line it is meant to catch.
    LogCapture log;
    EXPECT_FALSE(ops->DeleteImage("ocid1.image.oc1..img"));
    EXPECT_EQ(Req("DELETE", 3, "/20160918/images/ocid1.image.oc1..img"), Last().Describe());
    EXPECT_EQ("\"in use\"", ops->GetLastError());
    EXPECT_TRUE(log.Contains("Failed to sent delete image request"));
}

TEST_F(OciImageObjectOpsTest, CreateImageImportsTheObjectAndTakesTheReply) {
    conn.On(
        HTTP_REQ_POST, "/20160918/images",
        ScriptedReply::Ok(R"({"id":"ocid1.image.oc1..img","displayName":"imported","lifecycleState":"IMPORTING"})"));
    SImageInfoLib image;
    image.strCompartmentId = "comp";
    image.strDisplayName = "imported";
    // Sent in the request but absent from the reply, so it shows whether the record is replaced or
    // merged.
    image.strLaunchMode = "EMULATED";
    // Namespace, bucket and object name go into imageSourceDetails, while the other values come
    // from the record.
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

TEST_F(OciImageObjectOpsTest, ObjectNamesArriveEncodedAsOnePathSegment) {
    struct Case {
        std::string ns, bucket, object;
        std::string path;
    };
    // Letters, digits and "-", ".", "_", "~" stay as they are and the rest is percent-encoded, in
    // the namespace and bucket too. "dir/sub/disk.vmdk" becomes "dir%2Fsub%2Fdisk.vmdk", so its
    // slashes open no new segments, and a "?" in a name cannot start a query. In "100%~_-." just
    // the percent sign changes, giving "100%25~_-.".
    const std::vector<Case> cases = {
        {"ns", "bucket", "disk.vmdk", "/n/ns/b/bucket/o/disk.vmdk"},
        {"ns", "bucket", "dir/sub/disk.vmdk", "/n/ns/b/bucket/o/dir%2Fsub%2Fdisk.vmdk"},
        {"ns", "bucket", "x?delimiter=/&limit=1", "/n/ns/b/bucket/o/x%3Fdelimiter%3D%2F%26limit%3D1"},
        {"ns", "bucket", "part#2 of 3", "/n/ns/b/bucket/o/part%232%20of%203"},
        {"ns", "bucket", "../../20160918/instances/x", "/n/ns/b/bucket/o/..%2F..%2F20160918%2Finstances%2Fx"},
        {"my ns", "b/ucket", "100%~_-.", "/n/my%20ns/b/b%2Fucket/o/100%25~_-."},
    };
    static const char kContent[] = "line 1\r\nline 2\0tail";
    // The length is passed explicitly because the text has a NUL in the middle. sizeof is 20 with
    // the terminator, so 19 bytes are kept; building from the pointer alone would stop after 14.
    const std::string content(kContent, sizeof(kContent) - 1);
    conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok(""); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // The check below compares the full list of requests, so those of the previous row must
        // go.
        conn.ClearRequests();
        EXPECT_TRUE(ops->UploadToObjectStorage(c.ns, c.bucket, c.object, content));
        EXPECT_TRUE(ops->DeleteStorageObject(c.ns, c.bucket, c.object));
        EXPECT_EQ((std::vector<std::string>{Req("PUT", 7, c.path), Req("DELETE", 7, c.path)}), conn.Described());
        EXPECT_EQ(content, conn.Requests().front().body);
    }
}

// "." and ".." would be dot segments on the wire and name another resource.
TEST_F(OciImageObjectOpsTest, DotAndEmptyObjectStorageNamesAreRefused) {
    struct Case {
        std::string ns, bucket, object;
        std::string lastError;
    };
    const std::string dots = "]: not allowed in a request path";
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
    // If a bad name got through, this reply would make the call succeed and the EXPECT_FALSE
    // checks fail.
    conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok(""); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ns + "/" + c.bucket + "/" + c.object);
        ops->SetLastError("");
        LogCapture log;
        EXPECT_FALSE(ops->UploadToObjectStorage(c.ns, c.bucket, c.object, "data"));
        EXPECT_EQ(c.lastError, ops->GetLastError());
        // Cleared again so that the deletion's check cannot pass on the text the upload left
        // behind.
        ops->SetLastError("");
        EXPECT_FALSE(ops->DeleteStorageObject(c.ns, c.bucket, c.object));
        EXPECT_EQ(c.lastError, ops->GetLastError());
        EXPECT_TRUE(log.Contains(c.lastError)) << log.Text();
    }
    // Covers the whole table at once, so it has to come before the valid upload below.
    EXPECT_TRUE(conn.Requests().empty());
    // Dots inside a name are plain characters.
    EXPECT_TRUE(ops->UploadToObjectStorage("ns", "b", "...", "data"));
    EXPECT_EQ(Req("PUT", 7, "/n/ns/b/b/o/..."), Last().Describe());
}

TEST_F(OciImageObjectOpsTest, ObjectStorageFailuresKeepTheMessage) {
    conn.SetFallback([](const RecordedRequest&) {
        return ScriptedReply::Status(404, R"({"code":"BucketNotFound","message":"no bucket"})");
    });
    LogCapture log;
    // Empty content is not refused: the PUT goes out with an empty body and fails on the service's
    // answer.
    EXPECT_FALSE(ops->UploadToObjectStorage("ns", "b", "o", ""));
    EXPECT_EQ("", Last().body);
    EXPECT_EQ("\"no bucket\"", ops->GetLastError());
    EXPECT_FALSE(ops->DeleteStorageObject("ns", "b", "o"));
    // Stays false when the line is missing, so one check covers both its presence and its level.
    bool debugLine = false;
    for (const auto& line : log.Lines())
        if (line.text == "Failed to sent delete storage object request") debugLine = line.level == 1;
    EXPECT_TRUE(debugLine) << log.Text();
}

}  // namespace
