// The OCI lifecycle waits on the virtual clock: outcomes, sleeps, timeouts and their settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/OciOperationsFixture.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const std::string kPath = "/20160918/instances/ocid1.instance.oc1..i1";

// The state is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
// display name is fixed at vm1, the name that the expected log texts carry.
std::string Instance(const std::string& state) {
    return R"({"id":"ocid1.instance.oc1..i1","displayName":"vm1","lifecycleState":")" + state + R"("})";
}

std::string Attachment(const std::string& state) {
    return R"({"id":"va","displayName":"att","lifecycleState":")" + state + R"("})";
}

// The operations with their wait settings in reach.
class TestOps : public COracleCloudInfrastructureOperations {
public:
    using COracleCloudInfrastructureOperations::COracleCloudInfrastructureOperations;
    using COracleCloudInfrastructureOperations::nOperationTimeout;
    using COracleCloudInfrastructureOperations::nOperationWaitTime;
};

// Takes ops, conn, clock and parser from the fixture, with ops typed as TestOps so that both wait
// settings can be read directly.
class OciWaitsTest : public OciOperationsFixture<TestOps> {};

// ---- configuration ----

TEST_F(OciWaitsTest, WaitSettingsComeFromConfigurationOnly) {
    EXPECT_EQ(ops->nOperationTimeout, 2400u);
    EXPECT_EQ(ops->nOperationWaitTime, 30u);
    // The setter's 5 must not reach the limit used by these waits, which stays at 2400 s.
    ops->SetOperationTimeout(5);
    EXPECT_EQ(ops->nOperationTimeout, 2400u);

    // A configured 0 is a value of its own and must not fall back to the default of 2400 s.
    Configure("0", "7");
    EXPECT_EQ(ops->nOperationTimeout, 0u);
    EXPECT_EQ(ops->nOperationWaitTime, 7u);
}

// ---- end-state wait ----

TEST_F(OciWaitsTest, EndStateWaitTable) {
    struct Case {
        const char* name;
        const char* timeout;  // null: default
        const char* wait;
        std::vector<ScriptedReply> replies;
        std::string invalid;
        bool result;
        size_t sleeps;
        uint64_t sleepMs;
        std::string logged;
        // A poll that got no answer says why; any other leaves the last error.
        std::string lastError = "before";
    };
    auto ok = [](const std::string& s) { return ScriptedReply::Ok(Instance(s)); };
    const std::vector<Case> cases = {
        {"end state at first poll", nullptr, nullptr, {ok("RUNNING")}, "TERMINATED", true, 1, 30000, ""},
        {"end state after polls",
         nullptr,
         nullptr,
         {ok("PROVISIONING"), ok("PROVISIONING"), ok("RUNNING")},
         "TERMINATED",
         true,
         3,
         30000,
         "Current  status : [PROVISIONING], waiting for status to change"},
        {"invalid state",
         nullptr,
         nullptr,
         {ok("PROVISIONING"), ok("TERMINATED")},
         "TERMINATED",
         false,
         2,
         30000,
         "Resource [vm1] went into invalid state[TERMINATED], while waiting for status to reach end state"},
        {"no invalid state given", nullptr, nullptr, {ok("TERMINATED"), ok("RUNNING")}, "", true, 2, 30000, ""},
        // Polls at 30 .. 2400 s are within the limit; the one at 2430 s is not.
        {"default timeout",
         nullptr,
         nullptr,
         {ok("PROVISIONING")},
         "",
         false,
         81,
         30000,
         "Timeout waiting for status end state for  [vm1]"},
        {"timeout 0",
         "0",
         nullptr,
         {ok("PROVISIONING")},
         "",
         false,
         1,
         30000,
         "Timeout waiting for status end state for  [vm1]"},
        {"interval 0", nullptr, "0", {ok("PROVISIONING"), ok("RUNNING")}, "", true, 2, 0, ""},
        {"interval beyond 32-bit milliseconds",
         nullptr,
         "4294967295",
         {ok("RUNNING")},
         "",
         true,
         1,
         4294967295000ull,
         ""},
        {"failed poll",
         nullptr,
         nullptr,
         {ScriptedReply::Status(500, R"({"message":"boom"})")},
         "",
         false,
         1,
         30000,
         ""},
        {"poll reply not JSON", nullptr, nullptr, {ScriptedReply::Ok("<html/>")}, "", false, 1, 30000, ""},
        {"unanswered poll",
         nullptr,
         nullptr,
         {ScriptedReply::Status(0)},
         "",
         false,
         1,
         30000,
         "",
         kScriptedTransportFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedConfig localConfig;
        const size_t sleptBefore = clock.SleepsMs().size();
        ScriptedConnection localConn{&parser};
        if (c.timeout) localConfig.Set("Hostbay", "nOCIOperationTimeout", c.timeout);
        if (c.wait) localConfig.Set("Hostbay", "nOCIOperationWaitTime", c.wait);
        TestOps localOps(&localConn, &parser);
        for (const auto& r : c.replies) localConn.OnGet(kPath, r);
        localOps.SetLastError("before");
        LogCapture log;

        SVMInfoLib record;
        record.strName = "caller";
        record.strLifecycleState = "OLD";
        EXPECT_EQ(localOps.WaitForObjectToReachEndState(kPath, record, "RUNNING", c.invalid), c.result);

        EXPECT_EQ(SleepsSince(sleptBefore), std::vector<uint64_t>(c.sleeps, c.sleepMs));
        EXPECT_EQ(localConn.Requests().size(), c.sleeps);
        EXPECT_EQ(record.strLifecycleState, c.result ? "RUNNING" : "OLD");
        EXPECT_EQ(record.strName, "caller");
        EXPECT_TRUE(record.strId.empty());
        EXPECT_EQ(localOps.GetLastError(), c.lastError);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
    }
}

// ---- multi-item deletion wait ----

TEST_F(OciWaitsTest, DeletionWaitTable) {
    const std::string a = "/20160918/volumeAttachments/a";
    const std::string b = "/20160918/volumeAttachments/b";
    struct Case {
        const char* name;
        std::vector<ScriptedReply> aReplies, bReplies;
        bool result;
        size_t sleeps;
        std::vector<std::string> polled;
        std::string logged;
        std::string lastError = "before";
    };
    auto ok = [](const std::string& s) { return ScriptedReply::Ok(Attachment(s)); };
    const std::vector<Case> cases = {
        {"404 and deleted state in one pass",
         {ScriptedReply::Status(404, R"({"code":"NotFound","message":"x"})")},
         {ok("DETACHED")},
         true,
         1,
         {a, b},
         "All items deleted"},
        {"404 with an empty body", {ScriptedReply::Status(404)}, {ok("DETACHED")}, true, 1, {a, b}, ""},
        {"404 with an HTML body",
         {ScriptedReply::Status(404, "<html>gone</html>")},
         {ok("DETACHED")},
         true,
         1,
         {a, b},
         ""},
        {"gone items are not polled again",
         {ok("DETACHED")},
         {ok("DETACHING"), ok("DETACHED")},
         true,
         2,
         {a, b, b},
         ""},
        {"other failure stops the pass",
         {ScriptedReply::Status(500, "{}")},
         {ok("DETACHED")},
         false,
         1,
         {a},
         "Connection Error"},
        {"reply that does not parse",
         {ScriptedReply::Ok("not json")},
         {ok("DETACHED")},
         false,
         1,
         {a},
         "Error parsing the response JSON"},
        {"unanswered poll",
         {ScriptedReply::Status(0)},
         {ok("DETACHED")},
         false,
         1,
         {a},
         "Connection Error",
         kScriptedTransportFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t sleptBefore = clock.SleepsMs().size();
        ScriptedConnection localConn{&parser};
        TestOps localOps(&localConn, &parser);
        for (const auto& r : c.aReplies) localConn.OnGet(a, r);
        for (const auto& r : c.bReplies) localConn.OnGet(b, r);
        localOps.SetLastError("before");
        LogCapture log;
        EXPECT_EQ(localOps.WaitForAllItemsToBeDeleted<SStorageAttachmentInfoLib>({a, b}, "DETACHED"), c.result);
        EXPECT_EQ(localOps.GetLastError(), c.lastError);
        EXPECT_EQ(SleepsSince(sleptBefore).size(), c.sleeps);
        EXPECT_EQ(localConn.Paths(), c.polled);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
    }
}

TEST_F(OciWaitsTest, DeletionWaitEmptyListAndTimeout) {
    // With nothing to wait for, the answer is true before any sleep or request.
    EXPECT_TRUE(ops->WaitForAllItemsToBeDeleted<SStorageAttachmentInfoLib>({}, "DETACHED"));
    EXPECT_TRUE(clock.SleepsMs().empty());
    EXPECT_TRUE(conn.Requests().empty());

    // The limit is tested before each pass: passes start at 0, 30 and 60 s.
    Configure("60", nullptr);
    // This single reply serves all three passes, so the item never reaches DETACHED.
    conn.OnGet("/20160918/volumeAttachments/a", ScriptedReply::Ok(Attachment("ATTACHED")));
    LogCapture log;
    EXPECT_FALSE(
        ops->WaitForAllItemsToBeDeleted<SStorageAttachmentInfoLib>({"/20160918/volumeAttachments/a"}, "DETACHED"));
    // At 60 s the limit is reached but not exceeded, so a third pass runs; after its sleep the
    // clock stands at 90 s and the wait ends.
    EXPECT_EQ(clock.SleepsMs().size(), 3u);
    EXPECT_TRUE(log.Contains("Timeout waiting for all items to be deleted"));
    EXPECT_TRUE(log.Contains("Waiting for 1 item(s) to be deleted"));
}

}  // namespace
