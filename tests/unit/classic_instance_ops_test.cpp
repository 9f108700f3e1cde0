// Classic operations over a scripted Classic account, on the virtual clock:
// the wait settings, the request routines, both waits, the deploy, launch
// plan and orchestration bodies, reboot, power, delete, the names that never
// reach a request, and what reaches the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/OracleCloudClassicOperations.h"
#include "json/json_spirit.h"
#include "parsing/OracleCloudParser.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const std::string kUser = "/Compute-acme/jdoe@example.com";
// A full instance name ends in the identifier. Tests expect the part after the last "/" to become
// the caller's strId.
const std::string kVmFull = kUser + "/vm1/3f1c2a9e-0b7d-4a55-9c1e-5d2f0a6b7c8d";
// No "/" is added between the two parts, because a full name already starts with one: "instance" +
// "/Compute-acme/...".
const std::string kVmPath = "instance" + kVmFull;

// The shape here is oc4 while Vm() asks for oc3, and Vm() has no address. These differences let a
// test tell whether a routine copied the whole reply or only one field of it.
std::string VmReply(const std::string& state, const std::string& fullName = kVmFull) {
    return R"({"name":")" + fullName + R"(","shape":"oc4","state":")" + state +
           R"(","ip":"10.0.0.7","label":"vm1","platform":"linux"})";
}

// The instance is "starting" in each launch reply, so a state of "running" in a caller's record
// can only have come from a later poll.
std::string LaunchReply(const std::string& fullName = kVmFull) {
    return R"({"relationships":[],"instances":[)" + VmReply("starting", fullName) + "]}";
}

// The key is a parameter because the records differ: volumes and orchestrations report "status",
// reboot requests "state". The values are pasted in without escaping, so they must not hold quotes
// or backslashes.
std::string Named(const std::string& name, const std::string& stateKey, const std::string& state) {
    return R"({"name":")" + name + R"(",")" + stateKey + R"(":")" + state + R"("})";
}

// Comparing parsed values makes the order of object members irrelevant, while the order of array
// elements still counts. EXPECT is used because ASSERT cannot be used in a function that returns a
// value.
json_spirit::mValue Json(const std::string& text) {
    json_spirit::mValue v;
    EXPECT_TRUE(json_spirit::read(text, v)) << text;
    return v;
}

// It has no disks. That is enough for DeployVM, but prepareInstanceJson, LaunchInstance and
// DeployVMFromOrchestration fail until a test adds a bootable disk at index 1.
SVMInfoLib Vm() {
    SVMInfoLib vm;
    vm.strName = "vm1";
    vm.strShape = "oc3";
    vm.strUserAccount = "jdoe@example.com";
    return vm;
}

SDiskInfoLib Disk(int index, bool bootable, const std::string& name) {
    SDiskInfoLib d;
    d.nIndex = index;
    d.bBootable = bootable;
    d.strFullName = kUser + "/" + name;
    return d;
}

// The short and full names differ on purpose: DeployVM sends security lists by short name and
// prepareInstanceJson by full name, and the expected bodies tell the two apart.
SSecurityGroupInfoLib Group(const std::string& name) {
    SSecurityGroupInfoLib g;
    g.strName = name;
    g.strFullName = kUser + "/" + name;
    return g;
}

SKeyPairInfoLib Key(const std::string& name) {
    SKeyPairInfoLib k;
    k.strName = name;
    k.strFullName = kUser + "/" + name;
    return k;
}

// The network's full name goes into strId, which is what ends up as "ipnetwork". With an empty
// address the "ip" member is left out of the body.
SVNicInfoLib Vnic(const std::string& network, const std::string& ip) {
    SVNicInfoLib v;
    v.strId = kUser + "/" + network;
    v.strPrivateIp = ip;
    return v;
}

// The using declarations take over the base constructors and make the two wait settings readable
// from the tests without changing the class under test.
class TestOps : public COracleCloudClassicOperations {
public:
    using COracleCloudClassicOperations::COracleCloudClassicOperations;
    using COracleCloudClassicOperations::nOperationTimeout;
    using COracleCloudClassicOperations::nOperationWaitTime;
};

// Members are destroyed in reverse order, so ops goes first, while the connection and the parser
// it points to still exist. Keep ops last and conn after parser if you add members.
class ClassicInstanceOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.SetClassicAccount("acme", "jdoe@example.com");
        Make();
    }
    // Settings are picked up when the object is built, so a test that changes the configuration
    // must call this again. The connection stays the same, and so do its scripted replies and
    // recorded requests.
    void Make() { ops.reset(new TestOps(&conn, &parser)); }

    // The body of request i, parsed.
    json_spirit::mValue Body(size_t i) const { return Json(conn.Requests().at(i).body); }
    // Counts requests of every method since the last ClearRequests, so a POST followed by two
    // polls gives 3.
    size_t Count() const { return conn.Requests().size(); }

    ScopedConfig config;
    VirtualClock clock;
    COracleCloudParser parser;
    ScriptedConnection conn{&parser};
    std::unique_ptr<TestOps> ops;
};

// --- Settings -------------------------------------------------------------

TEST_F(ClassicInstanceOpsTest, WaitSettingsComeFromConfigurationAndTimeoutFromTheSetter) {
    // The values used when the test has configured nothing: give up after 900 seconds, sleep 5
    // seconds between polls. Several tests below rely on the 5.
    EXPECT_EQ(900u, ops->nOperationTimeout);
    EXPECT_EQ(5u, ops->nOperationWaitTime);

    // A configured zero is taken as it stands and is not replaced by the defaults of 900 and 5.
    config.Set("Hostbay", "nOracleCloudOperationTimeout", "0").Set("Hostbay", "nOracleCloudOperationWaitTime", "0");
    Make();
    EXPECT_EQ(0u, ops->nOperationTimeout);
    EXPECT_EQ(0u, ops->nOperationWaitTime);

    config.Set("Hostbay", "nOracleCloudOperationTimeout", "1200").Set("Hostbay", "nOracleCloudOperationWaitTime", "7");
    Make();
    // The setter wins over the configured 1200 but touches only the timeout; the wait time stays
    // at the configured 7.
    ops->SetOperationTimeout(60);
    EXPECT_EQ(60u, ops->nOperationTimeout);
    EXPECT_EQ(7u, ops->nOperationWaitTime);
}

// --- Request routines -----------------------------------------------------

TEST_F(ClassicInstanceOpsTest, RequestRoutinesKeepTheServiceMessageOnFailure) {
    conn.On(HTTP_REQ_PUT, "storage/volume/a", ScriptedReply::Status(400, R"({"message":"bad size"})"));
    EXPECT_FALSE(ops->PutObjectToLink("storage/volume/a", "{}"));
    // The message is kept as JSON text, so its quotes are part of the last error. The other tests
    // that check a service message expect the same.
    EXPECT_EQ("\"bad size\"", ops->GetLastError());

    // One scripted reply answers all three posts below: the last reply in a script is repeated for
    // further requests to that path.
    conn.On(HTTP_REQ_POST, "storage/volume/", ScriptedReply::Ok(R"({"name":"/Compute-acme/u/v","size":"1073741824"})"));
    std::string reply;
    EXPECT_TRUE(ops->PostObjectToLinkAndGetResult("storage/volume/", "{}", reply));
    EXPECT_EQ(R"({"name":"/Compute-acme/u/v","size":"1073741824"})", reply);
    EXPECT_TRUE(ops->PostObjectToLink("storage/volume/", "{}"));

    SDiskInfoLib disk;
    // This overload parses the reply into a record, where the string overload above hands back the
    // text unchanged.
    EXPECT_TRUE(ops->PostObjectToLinkAndGetResult("storage/volume/", "{}", disk));
    EXPECT_EQ("/Compute-acme/u/v", disk.strFullName);

    // A reply that does not parse fails and leaves the last error alone.
    conn.On(HTTP_REQ_PUT, "storage/volume/b", ScriptedReply::Ok("<html>"));
    EXPECT_FALSE(ops->PutObjectToLinkAndGetResult("storage/volume/b", "{}", disk));
    // "bad size" dates from the first request. The successful posts in between did not clear it
    // either, so the last error is meaningful only after a call that sets it.
    EXPECT_EQ("\"bad size\"", ops->GetLastError());

    conn.On(HTTP_REQ_POST, "storage/snapshot/", ScriptedReply::Status(409, R"({"message":"exists"})"));
    SSnapshotInfoLib snapshot;
    EXPECT_FALSE(ops->PostObjectToLinkAndGetResult("storage/snapshot/", "{}", snapshot));
    EXPECT_EQ("\"exists\"", ops->GetLastError());
}

// --- Waits ----------------------------------------------------------------

TEST_F(ClassicInstanceOpsTest, EndStateOnTheFirstPollCopiesOnlyTheState) {
    // The size and description in this reply are there to be ignored: the checks below fail if the
    // wait copies more than the status.
    conn.OnGet("storage/volume/v",
               ScriptedReply::Ok(R"({"name":"/Compute-acme/u/v","status":"Online","size":"9663676416",
                                                       "description":"from reply"})"));
    SDiskInfoLib disk;
    disk.strName = "mine";
    disk.strDescription = "caller";
    // Starting from a different status makes it visible that the wait wrote the new one.
    disk.strStatus = "Initializing";
    LogCapture log;
    EXPECT_TRUE(ops->WaitForObjectToReachEndState("storage/volume/v", disk, "Online"));
    EXPECT_EQ("Online", disk.strStatus);
    EXPECT_EQ("mine", disk.strName);
    EXPECT_EQ("caller", disk.strDescription);
    EXPECT_EQ(0u, disk.ullSizeInBytes);
    // One sleep although the first poll already succeeded: the wait sleeps before it polls, so
    // even an object that is ready costs 5 seconds of virtual time.
    EXPECT_EQ(std::vector<uint64_t>{5000}, clock.SleepsMs());
    // Logged on the last poll too.
    EXPECT_TRUE(log.Contains("Current  status : [Online], waiting for status to change"));
}

TEST_F(ClassicInstanceOpsTest, WaitOutcomes) {
    // One wait and its outcome. The replies in polls are served in order and the last one repeats,
    // so a single "queued" stands for an object that never finishes. A null line means that no log
    // text is checked.
    struct Case {
        const char* name;
        std::vector<ScriptedReply> polls;
        uint32_t timeout;
        bool result;
        size_t expectedPolls;
        const char* line;
        // A poll that got no answer says why; any other leaves the last error.
        const char* lastError = "before";
    };
    // The path holds the record's name after the collection. The log lines expected below show the
    // name alone, "/Compute-acme/u/r1".
    const std::string path = "rebootinstancerequest/Compute-acme/u/r1";
    auto state = [](const char* s) { return ScriptedReply::Ok(Named("/Compute-acme/u/r1", "state", s)); };
    const std::vector<Case> cases = {
        {"terminal error ends at once",
         {state("queued"), state("terminal_error")},
         900,
         false,
         2,
         "Error waiting for status to reach end state for [/Compute-acme/u/r1]"},
        {"error ends at once",
         {state("error")},
         900,
         false,
         1,
         "Error waiting for status to reach end state for [/Compute-acme/u/r1]"},
        // The service writes its states in more than one case.
        {"Error ends at once",
         {state("Error")},
         900,
         false,
         1,
         "Error waiting for status to reach end state for [/Compute-acme/u/r1]"},
        {"TERMINAL_ERROR ends at once",
         {state("TERMINAL_ERROR")},
         900,
         false,
         1,
         "Error waiting for status to reach end state for [/Compute-acme/u/r1]"},
        {"Complete is the end state", {state("queued"), state("Complete")}, 900, true, 2, nullptr},
        // Polls at 5, 10 and 15 seconds: only the third is past 12.
        {"pending until the timeout",
         {state("queued")},
         12,
         false,
         3,
         "Timeout waiting for status end state for  [/Compute-acme/u/r1]"},
        {"failed read ends without a line of its own",
         {ScriptedReply::Status(500, R"({"message":"x"})")},
         900,
         false,
         1,
         nullptr},
        {"reply that is not a record", {ScriptedReply::Ok("not json")}, 900, false, 1, nullptr},
        {"unanswered poll", {ScriptedReply::Status(0)}, 900, false, 1, nullptr, kScriptedTransportFailure},
        // A timeout above INT_MAX must not give up after one poll.
        {"timeout above INT_MAX", {state("queued"), state("queued"), state("complete")}, 0xFFFFFFF0u, true, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is shared by all cases. Without clearing, the poll count would add up
        // from case to case.
        conn.ClearRequests();
        // Replace drops what the previous case scripted for this path and On then appends. Using
        // On for the first reply as well would leave the previous case's replies at the front.
        conn.Replace(HTTP_REQ_GET, path, c.polls.front());
        for (size_t i = 1; i < c.polls.size(); ++i) conn.On(HTTP_REQ_GET, path, c.polls[i]);
        ops->SetOperationTimeout(c.timeout);
        // A marker instead of an empty string, so that a wait which clears the last error is
        // caught as well as one which overwrites it.
        ops->SetLastError("before");
        LogCapture log;
        SRebootInstanceReqInfoLib request;
        // The end state is passed in lower case, yet the case that replies "Complete" must
        // succeed: states are compared without regard to case.
        EXPECT_EQ(c.result, ops->WaitForObjectToReachEndState(path, request, "complete"));
        EXPECT_EQ(c.lastError, ops->GetLastError());
        EXPECT_EQ(c.expectedPolls, Count());
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        }
        // On success the record holds "complete" even where the service wrote "Complete". On
        // failure the state is not written, so a caller does not find "error" or "queued" there.
        EXPECT_EQ(c.result ? "complete" : "", request.strState);
    }
}

TEST_F(ClassicInstanceOpsTest, DeletionWaitEndsOnTheFirst404) {
    // A failed read does not end this wait, unlike WaitForObjectToReachEndState, which gives up on
    // its first 500. Here both the 200 and the 500 mean "not gone yet" and only the 404 ends it.
    conn.OnGet(kVmPath, ScriptedReply::Ok(VmReply("stopping")))
        .OnGet(kVmPath, ScriptedReply::Status(500, R"({"message":"busy"})"))
        .OnGet(kVmPath, ScriptedReply::Status(404, R"({"message":"gone"})"));
    LogCapture log;
    EXPECT_TRUE(ops->WaitForLinkTo404(kVmPath));
    EXPECT_EQ(3u, Count());
    EXPECT_EQ((std::vector<uint64_t>{5000, 5000, 5000}), clock.SleepsMs());
    // The waiting line is counted exactly: three polls give three lines, so it is also written for
    // the poll that gets the 404.
    EXPECT_EQ(3u, [&] {
        size_t n = 0;
        for (const auto& line : log.Lines())
            if (line.text == "waiting for [" + kVmPath + "] to get deleted") ++n;
        return n;
    }());
    // Neither "busy" nor "gone" may show up here: errors met while polling for deletion are part
    // of the wait and are not reported to the caller.
    EXPECT_EQ("", ops->GetLastError());

    // Replace is needed because the script has run down to its 404, which would repeat and end the
    // second wait successfully.
    conn.Replace(HTTP_REQ_GET, kVmPath, ScriptedReply::Ok(VmReply("stopping")));
    ops->SetOperationTimeout(9);
    EXPECT_FALSE(ops->WaitForLinkTo404(kVmPath));
    EXPECT_TRUE(log.Contains("Timeout waiting for [" + kVmPath + "] to get deleted"));
}

// --- DeployVM ---------------------------------------------------------------

TEST_F(ClassicInstanceOpsTest, DeployBodies) {
    // setup changes a fresh Vm(), and image is passed to DeployVM as it is.
    struct Case {
        const char* name;
        std::function<void(SVMInfoLib&)> setup;
        std::string image;
        std::string instance;  // the one element of "instances"
    };
    // Written without braces so that each case can append its own members. The short name "vm1" is
    // the label, while "name" carries the account prefix.
    const std::string base = R"("shape":"oc3","label":"vm1","name":")" + kUser + R"(/vm1")";
    const std::vector<Case> cases = {
        {"bare", [](SVMInfoLib&) {}, "OL_7.2_UEKR4_x86_64",
         "{" + base + R"(,"imagelist":"/oracle/public/OL_7.2_UEKR4_x86_64"})"},
        {"image with a slash unchanged", [](SVMInfoLib&) {}, kUser + "/myimage",
         "{" + base + R"(,"imagelist":")" + kUser + R"(/myimage"})"},
        {"empty image", [](SVMInfoLib&) {}, "", "{" + base + R"(,"imagelist":"/oracle/public/"})"},
        {"keys by full name, security lists by short name with NAT",
         [](SVMInfoLib& vm) {
             vm.vecKeyPairs = {Key("k1"), Key("k2")};
             vm.vecSecurityGroups = {Group("default"), Group("web")};
         },
         "img",
         "{" + base + R"(,"imagelist":"/oracle/public/img","sshkeys":[")" + kUser + R"(/k1",")" + kUser +
             R"(/k2"],"networking":{"eth0":{"seclists":["default","web"],"nat":"ippool:/oracle/public/ippool"}}})"},
        {"password forces remote desktop",
         [](SVMInfoLib& vm) {
             // bEnableRdp is set to false explicitly, yet the expected body has enable_rdp true:
             // in DeployVM a password switches it on whatever the caller asked for.
             // prepareInstanceJson does not do this.
             vm.strAdministratorPassword = "Pa55w0rd!";
             vm.bEnableRdp = false;
         },
         "img",
         "{" + base +
             R"(,"imagelist":"/oracle/public/img","attributes":{"userdata":{"enable_rdp":true,"administrator_password":"Pa55w0rd!"}}})"},
        {"remote desktop alone sends nothing", [](SVMInfoLib& vm) { vm.bEnableRdp = true; }, "img",
         "{" + base + R"(,"imagelist":"/oracle/public/img"})"},
    };
    // DeployVM posts below the user's own path. LaunchInstance and DeployVMFromLaunchPlan post to
    // plain "launchplan/", so the two need separate scripts.
    const std::string launchPath = "launchplan" + kUser + "/";
    conn.On(HTTP_REQ_POST, launchPath, ScriptedReply::Ok(LaunchReply()));
    conn.OnGet(kVmPath, ScriptedReply::Ok(VmReply("running")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the recorded requests are dropped. The scripted replies stay and serve the next
        // case too.
        conn.ClearRequests();
        SVMInfoLib vm = Vm();
        c.setup(vm);
        // An image without "/" gets the public prefix, so "img" becomes "/oracle/public/img" and
        // an empty image becomes just "/oracle/public/". One with a "/" is sent unchanged.
        EXPECT_TRUE(ops->DeployVM(vm, c.image));
        // One launch and one poll. ASSERT stops here on a mismatch, because the next lines index
        // into the requests.
        ASSERT_EQ(2u, Count());
        EXPECT_EQ(launchPath, conn.Requests()[0].path);
        EXPECT_EQ(HTTP_REQ_POST, conn.Requests()[0].method);
        // The whole body is compared, so a member that a case does not expect fails the test just
        // as a missing one does.
        EXPECT_EQ(Json(R"({"instances":[)" + c.instance + "]}"), Body(0));
    }
}

TEST_F(ClassicInstanceOpsTest, DeployTakesOnlyTheIdentifierAndPollsTheInstance) {
    conn.On(HTTP_REQ_POST, "launchplan" + kUser + "/", ScriptedReply::Ok(LaunchReply()));
    conn.OnGet(kVmPath, ScriptedReply::Ok(VmReply("starting"))).OnGet(kVmPath, ScriptedReply::Ok(VmReply("running")));
    SVMInfoLib vm = Vm();
    EXPECT_TRUE(ops->DeployVM(vm, "img"));
    EXPECT_EQ("3f1c2a9e-0b7d-4a55-9c1e-5d2f0a6b7c8d", vm.strId);
    // The caller gets the name with "instance" in front, ready to be used as a path.
    // LaunchInstance instead stores the plain full name, so the two results are not
    // interchangeable.
    EXPECT_EQ(kVmPath, vm.strFullName);
    EXPECT_EQ("running", vm.strLifecycleState);
    // The reply said oc4 and 10.0.0.7. The caller's shape and its empty address must survive,
    // since only the identifier, the name and the reached state are written.
    EXPECT_EQ("oc3", vm.strShape);
    EXPECT_EQ("", vm.strIpAddress);
    // The exact order matters: one launch, then a poll that sees "starting" and one that sees
    // "running".
    EXPECT_EQ((std::vector<std::string>{"POST 1  launchplan" + kUser + "/", "GET 1  " + kVmPath, "GET 1  " + kVmPath}),
              conn.Described());
}

TEST_F(ClassicInstanceOpsTest, DeployFailures) {
    const std::string launchPath = "launchplan" + kUser + "/";
    // Refused by the service: its message is the last error.
    conn.On(HTTP_REQ_POST, launchPath, ScriptedReply::Status(400, R"({"message":"Shape oc3 not found"})"));
    SVMInfoLib vm = Vm();
    // A marker that shows whether a failing call overwrites the identifier.
    vm.strId = "before";
    EXPECT_FALSE(ops->DeployVM(vm, "img"));
    EXPECT_EQ("\"Shape oc3 not found\"", ops->GetLastError());
    EXPECT_EQ(1u, Count());

    // No instance in the reply: nothing to wait on, and the old id stays.
    conn.Replace(HTTP_REQ_POST, launchPath, ScriptedReply::Ok(R"({"relationships":[],"instances":[]})"));
    conn.ClearRequests();
    LogCapture log;
    EXPECT_FALSE(ops->DeployVM(vm, "img"));
    EXPECT_EQ("before", vm.strId);
    EXPECT_EQ("", vm.strFullName);
    EXPECT_EQ(1u, Count());
    // No sleep means that the wait was never entered, rather than entered and left early.
    EXPECT_TRUE(clock.SleepsMs().empty());
    EXPECT_TRUE(log.Contains("New Instance info is empty"));

    // The instance exists once the reply is read: its id reaches the caller
    // even when the wait fails.
    conn.Replace(HTTP_REQ_POST, launchPath, ScriptedReply::Ok(LaunchReply()));
    conn.OnGet(kVmPath, ScriptedReply::Ok(VmReply("error")));
    EXPECT_FALSE(ops->DeployVM(vm, "img"));
    EXPECT_EQ("3f1c2a9e-0b7d-4a55-9c1e-5d2f0a6b7c8d", vm.strId);
    EXPECT_EQ(kVmPath, vm.strFullName);
    // The poll saw "error", but a failed wait does not write the state, so the caller learns of
    // the failure from the return value.
    EXPECT_EQ("", vm.strLifecycleState);
}

// --- prepareInstanceJson and LaunchInstance -------------------------------

TEST_F(ClassicInstanceOpsTest, InstanceObjectCases) {
    // expected is also given for the failing cases, because prepareInstanceJson leaves a partly
    // filled object behind when it returns false.
    struct Case {
        const char* name;
        std::function<void(SVMInfoLib&)> setup;
        bool result;
        std::string expected;
    };
    const std::string head = R"("shape":"oc3","label":"vm1","name":"/Compute-acme/jdoe@example.com/vm1")";
    // boot_order refers to the disk's index and not to its position in the list or its volume
    // name.
    const std::string boot = R"("storage_attachments":[{"index":1,"volume":")" + kUser + R"(/boot"}],"boot_order":[1])";
    auto bootDisk = [](SVMInfoLib& vm) { vm.vecDisks = {Disk(1, true, "boot")}; };
    const std::vector<Case> cases = {
        {"no disks", [](SVMInfoLib&) {}, false, "{" + head + R"(,"storage_attachments":[]})"},
        {"bootable disk at index 2 does not count", [](SVMInfoLib& vm) { vm.vecDisks = {Disk(2, true, "boot")}; },
         false, "{" + head + R"(,"storage_attachments":[{"index":2,"volume":")" + kUser + R"(/boot"}]})"},
        {"minimal", bootDisk, true, "{" + head + "," + boot + R"(,"networking":{}})"},
        {"two bootable disks at index 1 boot once",
         [](SVMInfoLib& vm) {
             // Each disk is attached in the order given, duplicates of index 1 included, but
             // boot_order must be [1] and not [1,1].
             vm.vecDisks = {Disk(1, true, "a"), Disk(1, true, "b"), Disk(2, false, "c")};
         },
         true,
         "{" + head + R"(,"storage_attachments":[{"index":1,"volume":")" + kUser + R"(/a"},{"index":1,"volume":")" +
             kUser + R"(/b"},{"index":2,"volume":")" + kUser + R"(/c"}],"boot_order":[1],"networking":{}})"},
        {"security lists by full name take eth0, networks follow",
         [&](SVMInfoLib& vm) {
             // The security lists occupy eth0, so net1 moves to eth1 and net2 to eth2. net2 has no
             // address and therefore gets no "ip" member.
             bootDisk(vm);
             vm.vecSecurityGroups = {Group("default")};
             vm.vecVnics = {Vnic("net1", "192.168.1.5"), Vnic("net2", "")};
             vm.vecKeyPairs = {Key("k1")};
         },
         true,
         "{" + head + "," + boot + R"(,"sshkeys":[")" + kUser + R"(/k1"],"networking":{"eth0":{"seclists":[")" + kUser +
             R"(/default"],"nat":"ippool:/oracle/public/ippool"},"eth1":{"ipnetwork":")" + kUser +
             R"(/net1","ip":"192.168.1.5"},"eth2":{"ipnetwork":")" + kUser + R"(/net2"}}})"},
        {"networks alone start at eth0",
         [&](SVMInfoLib& vm) {
             bootDisk(vm);
             // With no security group, eth0 is free and the first network takes it. The interface
             // number thus depends on whether the vm has groups.
             vm.vecVnics = {Vnic("net1", "")};
         },
         true, "{" + head + "," + boot + R"(,"networking":{"eth0":{"ipnetwork":")" + kUser + R"(/net1"}}})"},
        {"remote desktop and password",
         [&](SVMInfoLib& vm) {
             bootDisk(vm);
             // Unlike in DeployVM, enable_rdp follows the caller's flag here. The next case sets
             // the password alone and expects no enable_rdp member at all.
             vm.bEnableRdp = true;
             vm.strAdministratorPassword = "Pa55w0rd!";
         },
         true,
         "{" + head + "," + boot +
             R"(,"networking":{},"attributes":{"userdata":{"enable_rdp":true,"administrator_password":"Pa55w0rd!"}}})"},
        {"password without remote desktop",
         [&](SVMInfoLib& vm) {
             bootDisk(vm);
             vm.strAdministratorPassword = "Pa55w0rd!";
         },
         true,
         "{" + head + "," + boot +
             R"(,"networking":{},"attributes":{"userdata":{"administrator_password":"Pa55w0rd!"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVMInfoLib vm = Vm();
        c.setup(vm);
        json_spirit::mObject instance;
        LogCapture log;
        EXPECT_EQ(c.result, ops->prepareInstanceJson(vm, instance));
        // Without a boot disk the object must end after the attachments: it has no boot_order and
        // no networking, so a caller has to check the result before sending it.
        EXPECT_EQ(Json(c.expected), json_spirit::mValue(instance));
        // Checks both directions: the line is logged when the call fails and is absent when it
        // succeeds.
        EXPECT_EQ(!c.result, log.Contains("No bootable volumes found for instance [vm1]"));
    }
}

TEST_F(ClassicInstanceOpsTest, LaunchInstanceReplacesTheRecordAndWaits) {
    conn.On(HTTP_REQ_POST, "launchplan/", ScriptedReply::Ok(LaunchReply()));
    conn.OnGet(kVmPath, ScriptedReply::Ok(VmReply("running")));
    SVMInfoLib vm = Vm();
    vm.vecDisks = {Disk(1, true, "boot")};
    // A value the reply does not have. It must be gone afterwards, which shows that the record was
    // replaced and not merged.
    vm.strImageId = "caller's";
    json_spirit::mObject instance;
    // Has to run before LaunchInstance, which overwrites vm with the reply and so loses the disks
    // that the expected body is built from.
    ASSERT_TRUE(ops->prepareInstanceJson(vm, instance));
    EXPECT_TRUE(ops->LaunchInstance(vm));
    ASSERT_EQ(2u, Count());
    EXPECT_EQ(Json(R"({"instances":[)" + json_spirit::write(instance) + "]}"), Body(0));
    EXPECT_EQ("launchplan/", conn.Requests()[0].path);
    EXPECT_EQ(kVmPath, conn.Requests()[1].path);
    // The whole record is the reply's instance, with the reached state.
    EXPECT_EQ(kVmFull, vm.strFullName);
    EXPECT_EQ("oc4", vm.strShape);
    EXPECT_EQ("10.0.0.7", vm.strIpAddress);
    EXPECT_EQ("", vm.strImageId);
    EXPECT_EQ("running", vm.strLifecycleState);
}

TEST_F(ClassicInstanceOpsTest, LaunchInstanceFailures) {
    SVMInfoLib vm = Vm();
    // With no boot disk the call fails while building the body, before anything is sent.
    EXPECT_FALSE(ops->LaunchInstance(vm));
    EXPECT_EQ(0u, Count());

    vm.vecDisks = {Disk(1, true, "boot")};
    conn.On(HTTP_REQ_POST, "launchplan/", ScriptedReply::Ok(R"({"instances":[]})"));
    LogCapture log;
    EXPECT_FALSE(ops->LaunchInstance(vm));
    EXPECT_TRUE(log.Contains("New Instance info is empty"));
    EXPECT_EQ(1u, Count());

    conn.Replace(HTTP_REQ_POST, "launchplan/", ScriptedReply::Status(400, R"({"message":"no quota"})"));
    // Reuses vm after the empty reply. Reaching the service again requires its boot disk, so this
    // also shows that the failed launch did not replace the caller's record.
    EXPECT_FALSE(ops->LaunchInstance(vm));
    EXPECT_EQ("\"no quota\"", ops->GetLastError());
}

// --- DeployVMFromLaunchPlan -----------------------------------------------

TEST_F(ClassicInstanceOpsTest, LaunchPlanReplies) {
    // id is the value expected afterwards: on a reply that cannot be used the caller's identifier
    // is emptied, not kept.
    struct Case {
        const char* name;
        std::string reply;
        bool result;
        std::string id;
    };
    const std::vector<Case> cases = {
        {"one instance with an id", R"({"instances":[{"id":"abc-1","name":"/x"}]})", true, "abc-1"},
        {"two instances", R"({"instances":[{"id":"a"},{"id":"b"}]})", false, ""},
        {"no instance", R"({"instances":[]})", false, ""},
        {"no instances member", R"({"relationships":[]})", false, ""},
        {"instance without id", R"({"instances":[{"name":"/x"}]})", false, ""},
        {"instance that is not an object", R"({"instances":["abc"]})", false, ""},
        {"not JSON", "<html>", false, ""},
    };
    const std::string plan = R"({"instances":[{"shape":"oc3","name":"/Compute-acme/u/vm","label":"vm"}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.ClearRequests();
        conn.Replace(HTTP_REQ_POST, "launchplan/", ScriptedReply::Ok(c.reply));
        // Must not survive any case. A reply with two instances is rejected as well, rather than
        // the first one being picked.
        std::string id = "stale";
        EXPECT_EQ(c.result, ops->DeployVMFromLaunchPlan(plan, id));
        EXPECT_EQ(c.id, id);
        // Exactly one request even on success: this routine returns the identifier and does not
        // wait for the instance to run.
        ASSERT_EQ(1u, Count());
        // Compared as text and not as parsed JSON, because the caller's plan must go out
        // unchanged.
        EXPECT_EQ(plan, conn.Requests()[0].body);
    }
}

TEST_F(ClassicInstanceOpsTest, LaunchPlanRefusalsKeepTheCallersId) {
    LogCapture log;
    std::string id = "kept";
    EXPECT_FALSE(ops->DeployVMFromLaunchPlan("", id));
    EXPECT_EQ(0u, Count());
    EXPECT_TRUE(log.Contains("Launch plan request body is empty"));

    conn.On(HTTP_REQ_POST, "launchplan/", ScriptedReply::Status(400, R"({"message":"bad plan"})"));
    // The identifier is emptied only once a successful reply is being read. An empty plan or a
    // refusal by the service leaves it as it was.
    EXPECT_FALSE(ops->DeployVMFromLaunchPlan(R"({"instances":[]})", id));
    EXPECT_EQ("kept", id);
    EXPECT_EQ("\"bad plan\"", ops->GetLastError());
}

// --- DeployVMFromOrchestration --------------------------------------------

TEST_F(ClassicInstanceOpsTest, OrchestrationBodyAndWait) {
    // The orchestration is named after the vm with "_master" appended, under the same account
    // prefix.
    const std::string name = "/Compute-acme/jdoe@example.com/vm1_master";
    // The instance sits in objects[0].health.object of the creation reply. The polls below carry
    // only name and status, so anything known about the instance must come from here.
    const std::string reply = R"({"name":")" + name + R"(","status":"starting","objects":[{"health":{"object":)" +
                              VmReply("running") + "}}]}";
    conn.On(HTTP_REQ_POST, "platform/v1/orchestration/", ScriptedReply::Ok(reply));
    conn.OnGet("platform/v1/orchestration" + name, ScriptedReply::Ok(Named(name, "status", "starting")))
        .OnGet("platform/v1/orchestration" + name, ScriptedReply::Ok(Named(name, "status", "active")));
    // The job id becomes part of the description in the request body. It outlives the ops object,
    // so it is set back to 0 after the call to keep it out of later tests.
    ocsdk::log::SetJobId(4711);
    SVMInfoLib vm = Vm();
    vm.vecDisks = {Disk(1, true, "boot")};
    // The expected template is built from this copy, so a change that the call made to vm could
    // not leak into the expectation.
    const SVMInfoLib before = vm;
    SOrchestrationInfoLib orchestration;
    EXPECT_TRUE(ops->DeployVMFromOrchestration(vm, orchestration));
    ocsdk::log::SetJobId(0);

    json_spirit::mObject instance;
    ASSERT_TRUE(ops->prepareInstanceJson(before, instance));
    // The template is exactly what prepareInstanceJson produces. The time in the description can
    // be a fixed number only because the tests run on the virtual clock.
    const std::string expected = R"({"desired_state":"active","name":"/Compute-acme/jdoe@example.com/vm1_master",
        "description":"Zerlind restored orchestration created at 1700000000 for job id 4711",
        "objects":[{"label":"vm1","type":"Instance","template":)" +
                                 json_spirit::write(instance) + "}]}";
    EXPECT_EQ(Json(expected), Body(0));
    EXPECT_EQ((std::vector<std::string>{"POST 1  platform/v1/orchestration/", "GET 1  platform/v1/orchestration" + name,
                                        "GET 1  platform/v1/orchestration" + name}),
              conn.Described());
    // The creation reply said "starting", so this value comes from the second poll. The instance
    // checked next is still the one from the creation reply: polling updates only the status.
    EXPECT_EQ("active", orchestration.strStatus);
    EXPECT_EQ(kVmFull, orchestration.oInstance.strFullName);
    // The caller's vm is not changed.
    EXPECT_EQ(before.strFullName, vm.strFullName);
    EXPECT_EQ(before.strShape, vm.strShape);
}

TEST_F(ClassicInstanceOpsTest, OrchestrationWithoutBootDiskSendsNothing) {
    SVMInfoLib vm = Vm();
    // Bootable, but not at index 1, so it does not count as a boot disk.
    vm.vecDisks = {Disk(2, true, "boot")};
    SOrchestrationInfoLib orchestration;
    EXPECT_FALSE(ops->DeployVMFromOrchestration(vm, orchestration));
    EXPECT_EQ(0u, Count());
}

// --- Reboot, power, delete ------------------------------------------------

TEST_F(ClassicInstanceOpsTest, HardRebootWaitsForComplete) {
    // The wait follows the reboot request's own record and not the instance, so the path to poll
    // is built from the name in the POST reply.
    const std::string request = kUser + "/r-77";
    conn.On(HTTP_REQ_POST, "rebootinstancerequest/", ScriptedReply::Ok(Named(request, "state", "queued")));
    conn.OnGet("rebootinstancerequest" + request, ScriptedReply::Ok(Named(request, "state", "processing")))
        .OnGet("rebootinstancerequest" + request, ScriptedReply::Ok(Named(request, "state", "complete")));
    EXPECT_TRUE(ops->RebootInstance(kVmFull));
    EXPECT_EQ(Json(R"({"hard":true,"instance":")" + kVmFull + R"("})"), Body(0));
    // One POST and two polls, the second of which sees "complete".
    EXPECT_EQ(3u, Count());

    conn.Replace(HTTP_REQ_POST, "rebootinstancerequest/", ScriptedReply::Status(404, R"({"message":"no vm"})"));
    EXPECT_FALSE(ops->RebootInstance(kVmFull));
    EXPECT_EQ("\"no vm\"", ops->GetLastError());
}

TEST_F(ClassicInstanceOpsTest, PowerStatesArePutWithoutWaiting) {
    // The same "stopping" reply answers both calls, and power-on still succeeds: the result
    // depends on the request being accepted, not on the state in the reply.
    conn.On(HTTP_REQ_PUT, kVmPath, ScriptedReply::Ok(VmReply("stopping")));
    EXPECT_TRUE(ops->PowerOffInstance(kVmFull));
    EXPECT_TRUE(ops->PowerOnInstance(kVmFull));
    ASSERT_EQ(2u, Count());
    EXPECT_EQ("PUT 1  " + kVmPath, conn.Requests()[0].Describe());
    EXPECT_EQ(Json(R"({"desired_state":"shutdown"})"), Body(0));
    EXPECT_EQ(Json(R"({"desired_state":"running"})"), Body(1));
    EXPECT_TRUE(clock.SleepsMs().empty());

    conn.Replace(HTTP_REQ_PUT, kVmPath, ScriptedReply::Status(409, R"({"message":"busy"})"));
    EXPECT_FALSE(ops->PowerOffInstance(kVmFull));
    EXPECT_EQ("\"busy\"", ops->GetLastError());
}

TEST_F(ClassicInstanceOpsTest, DeleteWithAndWithoutWait) {
    // A 204 has no body, and the delete must count that as success.
    conn.On(HTTP_REQ_DELETE, kVmPath, ScriptedReply::Status(204));
    EXPECT_TRUE(ops->DeleteVM("vm1", kVmFull, false, true));
    EXPECT_EQ((std::vector<std::string>{"DELETE 1  " + kVmPath}), conn.Described());
    EXPECT_EQ("", conn.Requests()[0].body);

    conn.ClearRequests();
    conn.OnGet(kVmPath, ScriptedReply::Ok(VmReply("stopping"))).OnGet(kVmPath, ScriptedReply::Status(404));
    // The first name is empty here and "vm1" above, yet the path is the same: it is built from the
    // full name alone. With these flags the call polls until the 404.
    EXPECT_TRUE(ops->DeleteVM("", kVmFull, true, false));
    EXPECT_EQ((std::vector<std::string>{"DELETE 1  " + kVmPath, "GET 1  " + kVmPath, "GET 1  " + kVmPath}),
              conn.Described());

    // A refused delete never waits.
    conn.ClearRequests();
    conn.Replace(HTTP_REQ_DELETE, kVmPath, ScriptedReply::Status(409, R"({"message":"in use"})"));
    EXPECT_FALSE(ops->DeleteVM("", kVmFull, true, false));
    EXPECT_EQ(1u, Count());
    EXPECT_EQ("\"in use\"", ops->GetLastError());
}

// --- Names that never reach a request -------------------------------------

TEST_F(ClassicInstanceOpsTest, UnsafeAndEmptyNamesSendNothing) {
    using Operation = std::function<bool(const std::string&)>;
    // Every name in a table is tried with every operation in it: 12 full names with 4 operations
    // and 12 short names with 1, so 60 calls.
    struct Table {
        const char* rule;
        std::vector<std::string> names;
        std::vector<std::pair<const char*, Operation>> operations;
    };
    // Each of these would change the request if pasted into a path: ".." climbs out of the
    // account, "?" and "#" end the path, "%2F" can decode to a slash, and a line break could start
    // a new header.
    const std::vector<std::string> unsafe = {
        "/Compute-acme/u/../other/vm1", "/Compute-acme/u/..",
        "/Compute-acme/u/vm1?x=1",      "/Compute-acme/u/vm1#frag",
        "/Compute-acme/u/vm%2F1",       "/Compute-acme/u/vm 1",
        "/Compute-acme/u\\vm1",         "/Compute-acme/u/vm1\r\nX-Evil: 1",
        "/Compute-acme/u/vm1\t",
    };
    // A full name must be non-empty and start with "/", so "Compute-acme/u/vm1" is refused
    // although it is otherwise well formed.
    std::vector<std::string> fullNames = {"", "vm1", "Compute-acme/u/vm1"};
    fullNames.insert(fullNames.end(), unsafe.begin(), unsafe.end());
    // Short names may hold "/", nothing else of the above.
    std::vector<std::string> shortNames = {"", "..", "dir/../vm1"};
    // The leading "/" is cut off so that a name is refused for its bad part and not for starting
    // with a slash.
    for (const std::string& n : unsafe) shortNames.push_back(n.substr(1));
    const std::vector<Table> tables = {
        {"full name",
         fullNames,
         {{"DeleteVM", [&](const std::string& n) { return ops->DeleteVM("", n, true, false); }},
          {"PowerOffInstance", [&](const std::string& n) { return ops->PowerOffInstance(n); }},
          {"PowerOnInstance", [&](const std::string& n) { return ops->PowerOnInstance(n); }},
          {"RebootInstance", [&](const std::string& n) { return ops->RebootInstance(n); }}}},
        {"short name",
         shortNames,
         {{"DeployVM",
           [&](const std::string& n) {
               SVMInfoLib vm = Vm();
               vm.strName = n;
               return ops->DeployVM(vm, "img");
           }}}},
    };
    // Any request that does go out is answered with success, so a name that slips through shows up
    // in the request count and not as an unscripted path.
    conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok("{}"); });
    for (const Table& table : tables) {
        for (const auto& op : table.operations) {
            for (const std::string& name : table.names) {
                SCOPED_TRACE(std::string(op.first) + " " + table.rule + " [" + name + "]");
                // Earlier rounds leave a message behind. Without this reset the check for a
                // non-empty last error would pass even if the call set none.
                ops->SetLastError("");
                conn.ClearRequests();
                LogCapture log;
                EXPECT_FALSE(op.second(name));
                EXPECT_EQ(0u, Count());
                EXPECT_NE("", ops->GetLastError());
                bool refused = false;
                // find() == 0 means that the text begins with "Refusing"; the word further along
                // in a line does not count.
                for (const auto& line : log.Lines()) refused |= line.level == 0 && line.text.find("Refusing") == 0;
                EXPECT_TRUE(refused) << log.Text();
            }
        }
    }
}

TEST_F(ClassicInstanceOpsTest, UnsafeNamesInRepliesAreNeverPolled) {
    // The instance exists: the reply's names reach the caller, but no poll
    // goes to a path they would break.
    conn.On(HTTP_REQ_POST, "launchplan/", ScriptedReply::Ok(LaunchReply(kUser + "/../../x/vm1/id")));
    SVMInfoLib vm = Vm();
    vm.vecDisks = {Disk(1, true, "boot")};
    EXPECT_FALSE(ops->LaunchInstance(vm));
    // The name is handed over exactly as received, so that the caller can still identify an
    // instance that now exists. Only the polling is given up.
    EXPECT_EQ(kUser + "/../../x/vm1/id", vm.strFullName);
    EXPECT_EQ(1u, Count());

    conn.On(HTTP_REQ_POST, "launchplan" + kUser + "/", ScriptedReply::Ok(LaunchReply(kUser + "/vm1/..")));
    conn.ClearRequests();
    vm = Vm();
    EXPECT_FALSE(ops->DeployVM(vm, "img"));
    // The identifier is the part after the last "/", which here is "..". It reaches the caller,
    // but the path built from this name is not requested.
    EXPECT_EQ("..", vm.strId);
    EXPECT_EQ(1u, Count());

    conn.On(HTTP_REQ_POST, "platform/v1/orchestration/",
            ScriptedReply::Ok(Named(kUser + "/vm1_master?all=1", "status", "starting")));
    conn.ClearRequests();
    vm = Vm();
    vm.vecDisks = {Disk(1, true, "boot")};
    SOrchestrationInfoLib orchestration;
    EXPECT_FALSE(ops->DeployVMFromOrchestration(vm, orchestration));
    EXPECT_EQ(kUser + "/vm1_master?all=1", orchestration.strName);
    EXPECT_EQ(1u, Count());

    // An empty name would make the poll path the bare collection, so the reboot has to fail after
    // its POST.
    conn.On(HTTP_REQ_POST, "rebootinstancerequest/", ScriptedReply::Ok(Named("", "state", "queued")));
    conn.ClearRequests();
    EXPECT_FALSE(ops->RebootInstance(kVmFull));
    EXPECT_EQ(1u, Count());
}

// --- The log --------------------------------------------------------------

TEST_F(ClassicInstanceOpsTest, AdministratorPasswordNeverReachesTheLog) {
    // An unusual string, so that finding it in the log cannot be a chance match with other text.
    const std::string password = "Xq7-Secr3t-Admin";
    LogCapture log(7);
    conn.On(HTTP_REQ_POST, "launchplan" + kUser + "/", ScriptedReply::Ok(LaunchReply()));
    // A "starting" poll followed by an "error" one takes DeployVM through both its waiting and its
    // failure logging.
    conn.OnGet(kVmPath, ScriptedReply::Ok(VmReply("starting"))).OnGet(kVmPath, ScriptedReply::Ok(VmReply("error")));
    SVMInfoLib vm = Vm();
    vm.strAdministratorPassword = password;
    EXPECT_FALSE(ops->DeployVM(vm, "img"));
    // Shows that the password was really sent. Without this, a DeployVM that dropped it would pass
    // the log check below.
    ASSERT_NE(std::string::npos, conn.Requests()[0].body.find(password));

    conn.On(HTTP_REQ_POST, "launchplan/", ScriptedReply::Status(400, R"({"message":"no"})"));
    // Without a boot disk the next two calls would return before sending a body, and their request
    // logging would go untested.
    vm.vecDisks = {Disk(1, true, "boot")};
    EXPECT_FALSE(ops->LaunchInstance(vm));
    conn.On(HTTP_REQ_POST, "platform/v1/orchestration/", ScriptedReply::Status(400, R"({"message":"no"})"));
    SOrchestrationInfoLib orchestration;
    EXPECT_FALSE(ops->DeployVMFromOrchestration(vm, orchestration));

    // Guards the next check: an empty log would contain no password either.
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_EQ(std::string::npos, log.Text().find(password)) << log.Text();
}

}  // namespace
