// The OCI instance operations: launch bodies and the SSH key rule, launches, deploys, power actions, deletes, VNICs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "json/json_spirit.h"
#include "support/OciOperationsFixture.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Exercises instance launches, deploys, power actions, deletions and VNIC attachment through
// scripted replies, checking request bodies, the sequence of polls and what is written to the
// caller's record. TestOps replaces the two storage steps with recorded answers, so deploys can be
// tested without volume traffic, while the launch and wait code is the real one. Tests with tables
// whose rows need different replies build their own connection and operations object per row; the
// others share the fixture's. Time goes through the fixture's clock, whose recorded sleeps show
// how often a wait paused.
const std::string kInstances = "/20160918/instances/";
const std::string kId = "ocid1.instance.oc1..i1";
const std::string kPath = kInstances + kId;

// The compartment, shape and subnet are fixed and differ from most callers' values, so a test can
// tell whether a field came from the reply or was left as the caller set it.
std::string Instance(const std::string& state, const std::string& id = kId, const std::string& name = "vm1") {
    return R"({"id":")" + id + R"(","displayName":")" + name + R"(","lifecycleState":")" + state +
           R"(","compartmentId":"ocid1.compartment.oc1..fromreply","shape":"VM.Standard2.1","subnetId":"sub-r"})";
}

// Parsing before comparing makes member order and spacing irrelevant. Text that does not parse
// marks the test as failed but still returns a value, so the caller carries on.
json_spirit::mValue Json(const std::string& text) {
    json_spirit::mValue v;
    EXPECT_TRUE(json_spirit::read(text, v)) << text;
    return v;
}

// The operations with the storage steps of DeployVM answered from a script.
class TestOps : public COracleCloudInfrastructureOperations {
public:
    using COracleCloudInfrastructureOperations::COracleCloudInfrastructureOperations;

    // Records the disk before changing it, so the tests see what DeployVM passed in. The size
    // after the push is the number of this call: with volumeFailsAt {false, true}, call 1 succeeds
    // with id "vol1", call 2 fails and leaves the id alone, and call 3 would succeed because the
    // list has run out.
    bool CreateVolume(SDiskInfoLib& disk, const std::string& owner) override {
        volumes.push_back(disk);
        owners.push_back(owner);
        const bool ok = volumes.size() > volumeFailsAt.size() || !volumeFailsAt[volumes.size() - 1];
        if (ok) disk.strId = "vol" + std::to_string(volumes.size());
        return ok;
    }
    // Follows the same call-number rule as CreateVolume. It leaves the limit flag and the
    // attachment record untouched and notes the pair as text such as "vol1->" plus the instance
    // id.
    bool CreateVolumeAttachmentToInstance(const SDiskInfoLib& disk, const SVMInfoLib& vm, bool&,
                                          SStorageAttachmentInfoLib&) override {
        attached.push_back(disk.strId + "->" + vm.strId);
        return attached.size() > attachFailsAt.size() || !attachFailsAt[attached.size() - 1];
    }

    // True at position i makes call i + 1 fail; an empty list lets all calls succeed.
    std::vector<bool> volumeFailsAt, attachFailsAt;
    std::vector<SDiskInfoLib> volumes;
    // owners runs parallel to volumes, with one entry per CreateVolume call.
    std::vector<std::string> owners, attached;
};

class OciInstanceOpsTest : public OciOperationsFixture<TestOps> {
protected:
    std::vector<std::string> Described() const { return conn.Described(); }
    // at() throws when too few requests were sent, so a missing request fails the test instead of
    // reading past the end.
    const RecordedRequest& Request(size_t i) const { return conn.Requests().at(i); }
    // Scripts one GET reply per state for path; the last keeps answering.
    void States(const std::string& path, const std::vector<std::string>& states) {
        for (const auto& s : states) conn.OnGet(path, ScriptedReply::Ok(Instance(s)));
    }
};

// ---- launch bodies ----

TEST_F(OciInstanceOpsTest, LaunchBodyTable) {
    struct Case {
        const char* name;
        bool fromBootVolume;
        std::string shape;
        int32_t ocpus;
        // Divided by 1024 with the remainder dropped: 16384 gives "16" and 1536 gives "1".
        uint64_t memoryMb;
        int32_t bootGb;
        bool vnic;
        std::string keyText;
        std::string expected;
    };
    const std::string common =
        R"("availabilityDomain":"AD-1","compartmentId":"ocid1.compartment.oc1..c","displayName":"vm1")";
    const std::string image = R"("sourceDetails":{"sourceType":"image","imageId":"ocid1.image.oc1..img"})";
    // shapeConfig appears for the flexible shapes, whatever their case, and not for
    // "VM.Standard2.1" with the same CPU and memory figures. Its two values are sent as strings,
    // while bootVolumeSizeInGBs is a number and is left out at 0. A launch from a boot volume
    // ignores the size of 50 and the key text, since the disk already exists.
    const std::vector<Case> cases = {
        {"plain shape", false, "VM.Standard2.1", 2, 16384, 0, false, "",
         "{" + common + "," + image + R"(,"shape":"VM.Standard2.1"})"},
        {"flexible shape", false, "VM.Standard.E4.Flex", 2, 16384, 0, false, "",
         "{" + common + "," + image +
             R"(,"shape":"VM.Standard.E4.Flex","shapeConfig":{"ocpus":"2","memoryInGBs":"16"}})"},
        {"flexible shape in lower case, fraction of a GB dropped", false, "vm.standard.e4.flex", 1, 1536, 0, false, "",
         "{" + common + "," + image +
             R"(,"shape":"vm.standard.e4.flex","shapeConfig":{"ocpus":"1","memoryInGBs":"1"}})"},
        {"boot volume size as a number", false, "S", 0, 0, 50, false, "",
         "{" + common +
             R"(,"sourceDetails":{"sourceType":"image","imageId":"ocid1.image.oc1..img","bootVolumeSizeInGBs":50},)"
             R"("shape":"S"})"},
        {"subnet of the first VNIC", false, "S", 0, 0, 0, true, "",
         "{" + common + "," + image + R"(,"shape":"S","createVnicDetails":{"subnetId":"sub-1"}})"},
        {"key with CRLF line ends", false, "S", 0, 0, 0, false, PuttyKey("\r\n"),
         "{" + common + "," + image +
             R"(,"shape":"S","metadata":{"ssh_authorized_keys":"ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAAB rsa-key-20240101"}})"},
        // With bare line feeds the comment loses its last character.
        {"key with LF line ends", false, "S", 0, 0, 0, false, PuttyKey("\n"),
         "{" + common + "," + image +
             R"(,"shape":"S","metadata":{"ssh_authorized_keys":"ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAAB rsa-key-2024010"}})"},
        {"boot volume without VNIC", true, "S", 0, 0, 50, false, PuttyKey("\r\n"),
         "{" + common +
             R"(,"sourceDetails":{"sourceType":"bootVolume","bootVolumeId":"ocid1.bootvolume.oc1..bv"},)"
             R"("shape":"S"})"},
        {"boot volume with flexible shape and VNIC", true, "X.Flex", 4, 65536, 0, true, "",
         "{" + common +
             R"(,"sourceDetails":{"sourceType":"bootVolume","bootVolumeId":"ocid1.bootvolume.oc1..bv"},)"
             R"("shape":"X.Flex","shapeConfig":{"ocpus":"4","memoryInGBs":"64"},)"
             R"("createVnicDetails":{"assignPublicIp":true,"subnetId":"sub-1"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Request(0) below must be this row's POST, not the first one of the table.
        conn.ClearRequests();
        conn.On(HTTP_REQ_POST, kInstances, ScriptedReply::Ok(Instance("PROVISIONING")));
        States(kPath, {"RUNNING"});

        SVMInfoLib vm;
        vm.strName = "vm1";
        vm.strImageId = "ocid1.image.oc1..img";
        vm.strShape = c.shape;
        vm.nOcpus = c.ocpus;
        vm.ullMemoryInMB = c.memoryMb;
        vm.nBootVolumeSizeInGBs = c.bootGb;
        vm.strAvailabilityDomain = "AD-1";
        vm.strUserAccount = "ocid1.compartment.oc1..c";
        if (c.vnic) {
            SVNicInfoLib vnic;
            vnic.strSubnetId = "sub-1";
            // True in each VNIC row, yet just the boot volume launch sends assignPublicIp; the
            // image launch sends the subnet alone.
            vnic.bAssignPublicIp = true;
            vm.vecVnics.push_back(vnic);
        }
        if (!c.keyText.empty()) {
            SKeyPairInfoLib key;
            // strName carries the full text of the key file, from which the public part and the
            // comment are cut out.
            key.strName = c.keyText;
            vm.vecKeyPairs.push_back(key);
        }
        ASSERT_TRUE(c.fromBootVolume ? ops->DeployVMFromBootDisk(vm, "ocid1.bootvolume.oc1..bv")
                                     : ops->LaunchInstance(vm));
        ASSERT_GE(conn.Requests().size(), 1u);
        const RecordedRequest& post = Request(0);
        EXPECT_EQ(post.Describe(), "POST 3 us-phoenix-1 /20160918/instances/");
        EXPECT_TRUE(Json(post.body) == Json(c.expected)) << post.body << "\nexpected " << c.expected;
        // The public key alone may leave in the body; nothing from the private lines may be sent
        // along.
        EXPECT_EQ(post.body.find("PRIVATESECRET"), std::string::npos);
    }
}

TEST_F(OciInstanceOpsTest, KeyWithoutItsHeadersRefusesTheLaunch) {
    // The text must have the comment, then the public lines, then the private lines, each with its
    // line end. A key that breaks this stops the launch while the body is being formed, so no
    // request is sent and the id stays empty.
    const std::vector<std::string> keys = {
        "just some text",
        "Comment: c\r\nAAAA\r\nPrivate-Lines: 1\r\nX\r\n",                // no public lines
        "Comment: c\r\nPublic-Lines: 1\r\nAAAA\r\n",                      // no private lines
        "Public-Lines: 1\r\nAAAA\r\nComment: c\r\nPrivate-Lines: 1\r\n",  // comment after the public lines
        "Comment:Public-Lines: 1\r\nAAAA\r\nPrivate-Lines: 1\r\n",        // comment shorter than its line end
        "Comment: c\r\nPublic-Lines: 1",                                  // ends on the header line
        "Comment: c\r\nPublic-Lines: 1 Private-Lines: 1\r\n",             // no line after the header
    };
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        SVMInfoLib vm;
        vm.vecKeyPairs.resize(1);
        vm.vecKeyPairs[0].strName = key;
        LogCapture log;
        EXPECT_FALSE(ops->LaunchInstance(vm));
        EXPECT_TRUE(conn.Requests().empty());
        EXPECT_TRUE(log.Contains("The Request json could not be formed for launching instance")) << log.Text();
        EXPECT_TRUE(vm.strId.empty());
    }
    // An empty key text in the first key pair is no key at all.
    SVMInfoLib vm;
    // The second pair holds a usable key, yet no metadata is written: the first pair alone
    // decides.
    vm.vecKeyPairs.resize(2);
    vm.vecKeyPairs[1].strName = PuttyKey("\r\n");
    json_spirit::mObject body;
    // Builds the body without launching, so no reply has to be scripted.
    EXPECT_TRUE(ops->prepareInstanceJson(vm, body));
    EXPECT_EQ(body.count("metadata"), 0u);
}

// ---- launching ----

TEST_F(OciInstanceOpsTest, LaunchSetsOnlyTheIdAndWaitsForRunning) {
    conn.On(HTTP_REQ_POST, kInstances, ScriptedReply::Ok(Instance("PROVISIONING")));
    // The first poll is not an end state, so the wait goes round again and ends on the second.
    States(kPath, {"PROVISIONING", "RUNNING"});
    SVMInfoLib vm;
    vm.strName = "mine";
    vm.strLifecycleState = "caller's";
    LogCapture log;
    ASSERT_TRUE(ops->LaunchInstance(vm));
    EXPECT_EQ(vm.strId, kId);
    // The reply says "vm1" and PROVISIONING and names a subnet. None of this may reach the record,
    // although the log line below does use the reply's name.
    EXPECT_EQ(vm.strName, "mine");
    EXPECT_EQ(vm.strLifecycleState, "caller's");
    EXPECT_TRUE(vm.vecVnics.empty());
    EXPECT_EQ(Described(), (std::vector<std::string>{"POST 3 us-phoenix-1 /20160918/instances/",
                                                     "GET 3 us-phoenix-1 " + kPath, "GET 3 us-phoenix-1 " + kPath}));
    // One sleep per poll, so the wait also pauses before its first read.
    EXPECT_EQ(clock.SleepsMs().size(), 2u);
    EXPECT_TRUE(log.Contains("Successfully submitted request to create VM:[vm1][" + kId + "]"));
}

TEST_F(OciInstanceOpsTest, LaunchFailures) {
    struct Case {
        const char* name;
        ScriptedReply post;
        std::vector<std::string> states;
        std::string idAfter;  // the caller learns the id once the instance exists
        // "before" is the seeded value and means that the call did not set the last error. Garbage
        // replies and invalid states are reported in the log alone.
        std::string lastError;
        std::string logged;
        size_t requests;
    };
    // The rows fail at successive stages: the POST is refused, its reply cannot be parsed, the
    // poll shows an invalid state, or the new id cannot be put into the poll's path. In the last
    // case "../other" is reported in its encoded form and no GET follows, so the count stays at 1.
    const std::vector<Case> cases = {
        {"launch refused",
         ScriptedReply::Status(400, R"({"code":"LimitExceeded","message":"no room"})"),
         {},
         "old",
         "\"no room\"",
         "",
         1},
        {"reply not JSON", ScriptedReply::Ok("garbage"), {}, "old", "before", "Failed to parse response JSON", 1},
        {"instance terminated while starting",
         ScriptedReply::Ok(Instance("PROVISIONING")),
         {"TERMINATED"},
         kId,
         "before",
         "went into invalid state[TERMINATED]",
         2},
        {"identifier that is not one path segment",
         ScriptedReply::Ok(Instance("PROVISIONING", "../other")),
         {},
         "../other",
         "Refusing identifier [..%2Fother]: not allowed in a request path",
         "Refusing identifier",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A connection per row keeps queued replies and request counts from running into the next
        // one.
        ScriptedConnection localConn{&parser};
        TestOps localOps(&localConn, &parser);
        localOps.SetLastError("before");
        localConn.On(HTTP_REQ_POST, kInstances, c.post);
        for (const auto& s : c.states) localConn.OnGet(kPath, ScriptedReply::Ok(Instance(s)));
        LogCapture log;
        SVMInfoLib vm;
        vm.strId = "old";
        EXPECT_FALSE(localOps.LaunchInstance(vm));
        EXPECT_EQ(vm.strId, c.idAfter);
        EXPECT_EQ(localOps.GetLastError(), c.lastError);
        EXPECT_EQ(localConn.Requests().size(), c.requests);
        // An empty text means the row makes no claim about the log.
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
    }
}

TEST_F(OciInstanceOpsTest, DeployFromBootDiskReplacesTheRecord) {
    conn.On(HTTP_REQ_POST, kInstances, ScriptedReply::Ok(Instance("PROVISIONING")));
    States(kPath, {"RUNNING"});
    SVMInfoLib vm;
    vm.strName = "vm1";
    vm.strUserAccount = "ocid1.compartment.oc1..c";
    // The reply has no image id, so this value disappears when the finished record takes the place
    // of the caller's.
    vm.strImageId = "kept?";
    ASSERT_TRUE(ops->DeployVMFromBootDisk(vm, "ocid1.bootvolume.oc1..bv"));
    EXPECT_EQ(vm.strId, kId);
    EXPECT_EQ(vm.strLifecycleState, "RUNNING");
    // The reply's compartment id is stored in strUserAccount, the same field that supplies
    // compartmentId in a launch body.
    EXPECT_EQ(vm.strUserAccount, "ocid1.compartment.oc1..fromreply");
    EXPECT_TRUE(vm.strImageId.empty());
    // The caller passed no VNIC; this one is made from the subnetId in the reply.
    ASSERT_EQ(vm.vecVnics.size(), 1u);
    EXPECT_EQ(vm.vecVnics[0].strSubnetId, "sub-r");

    // A failed wait leaves the caller's record alone but for the new id.
    conn.Replace(HTTP_REQ_GET, kPath, ScriptedReply::Ok(Instance("TERMINATED")));
    SVMInfoLib other;
    other.strName = "other";
    EXPECT_FALSE(ops->DeployVMFromBootDisk(other, "ocid1.bootvolume.oc1..bv"));
    EXPECT_EQ(other.strName, "other");
    EXPECT_EQ(other.strId, kId);
    EXPECT_TRUE(other.strLifecycleState.empty());
}

// ---- deploy from an image with extra disks ----

TEST_F(OciInstanceOpsTest, DeployVMTable) {
    struct Case {
        const char* name;
        std::vector<bool> disksBootable;
        std::vector<bool> volumeFails, attachFails;
        bool result;
        // Number of calls expected, failed ones included.
        size_t volumes, attachments;
    };
    // A failed attachment makes the result false but the loop goes on, so three disks still give 3
    // volumes and 3 attachments. A failed volume stops the deploy: with three disks and the second
    // failing, there are 2 volume calls and just 1 attachment. Bootable disks are skipped, so
    // {true, false, false} gives 2 of each.
    const std::vector<Case> cases = {
        {"only a boot disk", {true}, {}, {}, true, 0, 0},
        {"all disks attached", {true, false, false}, {}, {}, true, 2, 2},
        {"an attachment fails, the others go on", {false, false, false}, {}, {false, true, false}, false, 3, 3},
        {"the last attachment fails", {false, false}, {}, {false, true}, false, 2, 2},
        {"a volume cannot be created", {false, false, false}, {false, true}, {}, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConnection localConn{&parser};
        TestOps localOps(&localConn, &parser);
        localOps.volumeFailsAt = c.volumeFails;
        localOps.attachFailsAt = c.attachFails;
        localConn.On(HTTP_REQ_POST, kInstances, ScriptedReply::Ok(Instance("PROVISIONING")));
        localConn.OnGet(kPath, ScriptedReply::Ok(Instance("RUNNING")));

        SVMInfoLib vm;
        vm.strUserAccount = "comp";
        vm.strAvailabilityDomain = "AD-2";
        for (size_t i = 0; i < c.disksBootable.size(); ++i) {
            SDiskInfoLib d;
            d.strName = "disk" + std::to_string(i);
            // 1 GiB for the first disk, 2 GiB for the second and so on.
            d.ullSizeInBytes = (i + 1) << 30;
            // Must be overwritten by the VM's strUserAccount before the volume is requested; the
            // availability domain is taken from the VM in the same way.
            d.strCompartmentId = "ignored";
            d.bBootable = c.disksBootable[i];
            vm.vecDisks.push_back(d);
        }
        EXPECT_EQ(localOps.DeployVM(vm, "ocid1.image.oc1..img"), c.result);
        EXPECT_EQ(vm.strImageId, "ocid1.image.oc1..img");
        // Holds for the failing rows as well, because the instance was launched before the disks
        // were handled.
        EXPECT_EQ(vm.strId, kId);
        EXPECT_EQ(localOps.volumes.size(), c.volumes);
        EXPECT_EQ(localOps.attached.size(), c.attachments);
        for (size_t i = 0; i < localOps.volumes.size(); ++i) {
            const SDiskInfoLib& asked = localOps.volumes[i];
            EXPECT_EQ(asked.strCompartmentId, "comp");
            EXPECT_EQ(asked.strAvailabilityDomain, "AD-2");
            EXPECT_TRUE(asked.strId.empty());
            EXPECT_EQ(localOps.owners[i], "");
        }
        // Compares from the arrow on, so the check is about the instance and not about which
        // volume was attached.
        for (const auto& a : localOps.attached) EXPECT_EQ(a.substr(a.find("->")), "->" + kId);
    }
}

TEST_F(OciInstanceOpsTest, DeployVMSendsTheImageAndStopsWhenTheLaunchFails) {
    conn.On(HTTP_REQ_POST, kInstances, ScriptedReply::Status(500, R"({"message":"down"})"));
    SVMInfoLib vm;
    vm.vecDisks.resize(1);
    EXPECT_FALSE(ops->DeployVM(vm, "ocid1.image.oc1..img"));
    // The image id is written to the record before the launch, so it stays there when the launch
    // fails.
    EXPECT_EQ(vm.strImageId, "ocid1.image.oc1..img");
    EXPECT_TRUE(ops->volumes.empty());
    EXPECT_EQ(Json(Request(0).body).get_obj().at("sourceDetails").get_obj().at("imageId").get_str(),
              "ocid1.image.oc1..img");
}

// ---- power actions ----

TEST_F(OciInstanceOpsTest, PowerActions) {
    struct Case {
        bool (TestOps::*op)(const std::string&);
        std::string action, endState;
    };
    // The action goes into the query exactly as spelled, which includes the lower-case "reset".
    // Each operation waits for its own end state: STOPPED after a stop, RUNNING after a start or a
    // reset.
    const std::vector<Case> cases = {
        {&TestOps::PowerOffInstance, "STOP", "STOPPED"},
        {&TestOps::PowerOnInstance, "START", "RUNNING"},
        {&TestOps::RebootInstance, "reset", "RUNNING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ScriptedConnection localConn{&parser};
        TestOps localOps(&localConn, &parser);
        localConn.On(HTTP_REQ_POST, kPath + "?action=" + c.action, ScriptedReply::Ok(Instance("STOPPING")));
        // The first poll shows a state that ends none of the three waits, so a second GET is
        // needed.
        localConn.OnGet(kPath, ScriptedReply::Ok(Instance("STOPPING")));
        localConn.OnGet(kPath, ScriptedReply::Ok(Instance(c.endState)));
        // The inner parentheses are required, since a call binds more tightly than the member
        // pointer operator.
        EXPECT_TRUE((localOps.*c.op)(kId));
        EXPECT_EQ(localConn.Described(),
                  (std::vector<std::string>{"POST 3 us-phoenix-1 " + kPath + "?action=" + c.action,
                                            "GET 3 us-phoenix-1 " + kPath, "GET 3 us-phoenix-1 " + kPath}));
        EXPECT_EQ(localConn.Requests()[0].body, "");
    }

    conn.On(HTTP_REQ_POST, kPath + "?action=STOP", ScriptedReply::Status(409, R"({"message":"busy"})"));
    EXPECT_FALSE(ops->PowerOffInstance(kId));
    EXPECT_EQ(ops->GetLastError(), "\"busy\"");
    // A refused action is not polled.
    EXPECT_EQ(conn.Requests().size(), 1u);

    // Stopping never ends in an invalid state: only the timeout ends it.
    Configure("0", nullptr);
    conn.Replace(HTTP_REQ_POST, kPath + "?action=STOP", ScriptedReply::Ok(Instance("STOPPING")));
    // TERMINATED would fail a launch at once, but here the wait keeps going until the zero timeout
    // ends it, as the logged line shows.
    conn.Replace(HTTP_REQ_GET, kPath, ScriptedReply::Ok(Instance("TERMINATED")));
    LogCapture log;
    EXPECT_FALSE(ops->PowerOffInstance(kId));
    EXPECT_TRUE(log.Contains("Timeout waiting for status end state for  [vm1]"));
}

// ---- deleting ----

TEST_F(OciInstanceOpsTest, DeleteMatrix) {
    struct Case {
        const char* name;
        bool wait, preserve;
        ScriptedReply del;
        std::vector<ScriptedReply> gets;  // the read before the wait, the polls, the read after
        // nullptr leaves the setting untouched for the row.
        const char* timeout;
        bool result;
        size_t sleeps;
        // A refused DELETE sets it; the failed reads in this table leave "before" in place.
        std::string lastError;
    };
    auto ok = [](const std::string& s) { return ScriptedReply::Ok(Instance(s)); };
    const ScriptedReply deleted = ScriptedReply::Status(204);
    // With wait set, a read comes first: 404 means the instance is already gone and gives true
    // without a sleep, while another failure or unreadable JSON gives false. When the wait itself
    // fails or times out, a last read decides: true if the instance can still be read or is gone,
    // false if the read fails otherwise. So a timeout on TERMINATING still answers true.
    const std::vector<Case> cases = {
        {"no wait", false, false, deleted, {}, nullptr, true, 0, "before"},
        {"no wait, boot volume kept", false, true, deleted, {}, nullptr, true, 0, "before"},
        {"delete refused",
         true,
         false,
         ScriptedReply::Status(409, R"({"message":"conflict"})"),
         {},
         nullptr,
         false,
         0,
         "\"conflict\""},
        {"already gone", true, false, deleted, {ScriptedReply::Status(404)}, nullptr, true, 0, "before"},
        {"read fails otherwise", true, false, deleted, {ScriptedReply::Status(500, "{}")}, nullptr, false, 0, "before"},
        {"read does not parse", true, false, deleted, {ScriptedReply::Ok("nope")}, nullptr, false, 0, "before"},
        {"terminated after polls",
         true,
         true,
         deleted,
         {ok("TERMINATING"), ok("TERMINATING"), ok("TERMINATED")},
         nullptr,
         true,
         2,
         "before"},
        {"wait times out, still readable", true, false, deleted, {ok("TERMINATING")}, "0", true, 1, "before"},
        {"wait fails, then gone",
         true,
         false,
         deleted,
         {ok("TERMINATING"), ScriptedReply::Status(500, "{}"), ScriptedReply::Status(404)},
         nullptr,
         true,
         1,
         "before"},
        {"wait fails, then unreadable",
         true,
         false,
         deleted,
         {ok("TERMINATING"), ScriptedReply::Status(500, "{}")},
         nullptr,
         false,
         1,
         "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one row, so a timeout of "0" does not carry over to the next.
        ScopedConfig localConfig;
        // The clock is shared by the rows, so sleeps are counted from this mark.
        const size_t sleptBefore = clock.SleepsMs().size();
        if (c.timeout) localConfig.Set("Hostbay", "nOCIOperationTimeout", c.timeout);
        ScriptedConnection localConn{&parser};
        TestOps localOps(&localConn, &parser);
        localOps.SetLastError("before");
        const std::string deletePath = c.preserve ? kPath + "?preserveBootVolume=true" : kPath;
        localConn.On(HTTP_REQ_DELETE, deletePath, c.del);
        // Replies are used in order and the last one repeats, so the single 500 in "wait fails,
        // then unreadable" answers both the poll and the read after it.
        for (const auto& g : c.gets) localConn.OnGet(kPath, g);

        EXPECT_EQ(localOps.DeleteVM("ignored name", kId, c.wait, c.preserve), c.result);
        EXPECT_EQ(SleepsSince(sleptBefore).size(), c.sleeps);
        EXPECT_EQ(localOps.GetLastError(), c.lastError);
        ASSERT_GE(localConn.Requests().size(), 1u);
        EXPECT_EQ(localConn.Requests()[0].Describe(), "DELETE 3 us-phoenix-1 " + deletePath);
        EXPECT_EQ(localConn.Requests()[0].body, "");
        for (size_t i = 1; i < localConn.Requests().size(); ++i)
            EXPECT_EQ(localConn.Requests()[i].Describe(), "GET 3 us-phoenix-1 " + kPath);
        // Rows without a wait script no GET, so a stray read would be counted here.
        EXPECT_EQ(localConn.UnscriptedCount(), 0u);
    }
}

// ---- further VNIC ----

TEST_F(OciInstanceOpsTest, AttachVnicPostsAndWaitsForAttached) {
    const std::string created = R"({"id":"ocid1.vnicattachment.oc1..va","displayName":"nic2",)"
                                R"("lifecycleState":"ATTACHING"})";
    conn.On(HTTP_REQ_POST, "/20160918/vnicAttachments", ScriptedReply::Ok(created));
    conn.OnGet("/20160918/vnicAttachments/ocid1.vnicattachment.oc1..va",
               ScriptedReply::Ok(R"({"id":"ocid1.vnicattachment.oc1..va","lifecycleState":"ATTACHED"})"));
    SVMInfoLib vm;
    vm.strId = kId;
    SVNicInfoLib vnic;
    // bAssignPublicIp is not set, and the body must still carry it as false rather than leave it
    // out.
    vnic.strSubnetId = "sub-9";
    ASSERT_TRUE(ops->AttachVnic(vm, vnic));
    EXPECT_TRUE(Json(Request(0).body) == Json(R"({"instanceId":")" + kId +
                                              R"(","createVnicDetails":{"assignPublicIp":false,"subnetId":"sub-9"}})"))
        << Request(0).body;
    EXPECT_EQ(Described().back(), "GET 3 us-phoenix-1 /20160918/vnicAttachments/ocid1.vnicattachment.oc1..va");

    // The wait names the attachment by its display name.
    Configure("0", nullptr);
    // The poll now repeats ATTACHING, so the wait can end by its timeout alone.
    conn.Replace(HTTP_REQ_GET, "/20160918/vnicAttachments/ocid1.vnicattachment.oc1..va", ScriptedReply::Ok(created));
    LogCapture log;
    EXPECT_FALSE(ops->AttachVnic(vm, vnic));
    EXPECT_TRUE(log.Contains("Timeout waiting for status end state for  [nic2]")) << log.Text();

    // Valid JSON but an array, not an object, so no attachment can be read from it and the call
    // fails without a wait. The log capture from above is still active and catches the line.
    conn.Replace(HTTP_REQ_POST, "/20160918/vnicAttachments", ScriptedReply::Ok("[1,2]"));
    EXPECT_FALSE(ops->AttachVnic(vm, vnic));
    EXPECT_TRUE(log.Contains("Error while parsing json response"));
}

}  // namespace
