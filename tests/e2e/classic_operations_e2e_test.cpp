// The Classic instance operations against the fake Classic tenancy over
// HTTPS: deployment from an image with its wait for "running", deletion
// until the instance answers 404, power and reboot, launch plans from a full
// record or a caller's text, and deployment through an orchestration. Every
// wait runs on the virtual clock; the tenancy moves one step per read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/OracleCloudClassicOperations.h"
#include "e2e/ClassicTenancyFixture.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Callers do not supply this pool. The operations add it to eth0 by themselves when the record has
// security lists, so it appears in the expected plans only.
const char kNatPool[] = "ippool:/oracle/public/ippool";

// Tests call an operation, then compare three things: the requests the tenancy served, the sleeps
// on the virtual clock and the tenancy's present contents. The member "state" is a snapshot from
// before the test and does not follow changes; Instance() and tenancy->Snapshot() give the present
// ones.
class ClassicOperationsE2ETest : public ClassicTenancyFixture {
protected:
    // Two running instances of the account's user, an SSH key, an IP network,
    // and a free bootable volume with a free data volume to launch from.
    void SetUp() override {
        // Goes first: the account used for the generated tenancy belongs to the cloud that the
        // base class sets up.
        ClassicTenancyFixture::SetUp();
        // One container with two instances.
        ClassicTenancyState s = GenerateClassicTenancy(cloud.account(), 1, 2);
        ClassicVolume boot;
        boot.name = s.Name("restore-boot");
        boot.bootable = true;
        boot.imagelist = s.images[0].name;
        ClassicVolume data;
        data.name = s.Name("restore-data");
        // Both volumes must be in the state before StartTenancy takes it. They have no attachment,
        // which leaves them free for a launch.
        s.volumes.push_back(boot);
        s.volumes.push_back(data);
        StartTenancy(s);
        ConnectCompute();
        // Needs the compute connection that ConnectCompute has just made, and keeps using it, as
        // it does the parser.
        ops.reset(new COracleCloudClassicOperations(compute.get(), &parser));
        state = tenancy->Snapshot();
        // Drops the requests recorded so far but keeps the resources, so that a test's list of
        // sent requests begins with its own first one.
        tenancy->Reset();
    }

    // Sets how many reads a launched resource needs to move one step, and the state an instance
    // ends in. With 2, a deployment that succeeds takes two GETs; an end state of "error" makes
    // the launch fail after it was accepted.
    void PollsPerStep(int polls, const std::string& instanceEnd = "running") {
        ChangeLifecycle([&](ClassicLifecycleOptions& o) {
            o.pollsPerStep = polls;
            o.instanceEndState = instanceEnd;
        });
    }

    // Gives the live instance with that label, or null; deleted ones are skipped. The pointer
    // leads to one shared copy, which the next successful call overwrites, so finish with one
    // result before asking for another.
    const ClassicInstance* Instance(const std::string& label) const {
        const ClassicTenancyState s = tenancy->Snapshot();
        for (const auto& vm : s.instances)
            if (vm.label == label && !vm.gone) {
                // The snapshot is a local that dies on return, so the match is copied into a
                // member before its address is given out.
                found = vm;
                return &found;
            }
        return nullptr;
    }

    // Expected sleeps of n polls at 5000 ms each. The operations sleep before every read, the
    // first included, so the number of sleeps equals the number of reads: two reads give {5000,
    // 5000}.
    std::vector<uint64_t> Sleeps(size_t n) const { return std::vector<uint64_t>(n, 5000); }

    // A full record of an instance to restore, as a caller builds it: the
    // free volumes at 1 (bootable) and 2, the key, the security list and the
    // IP network with a fixed address.
    SVMInfoLib Restorable(const std::string& name) const {
        // RestorableJson below spells out the same values as JSON, so a change to either must be
        // made in both.
        SVMInfoLib vm;
        vm.strName = name;
        vm.strUserAccount = cloud.account().user;
        vm.strShape = "oc4";
        SDiskInfoLib boot, data;
        boot.strFullName = Name("restore-boot");
        // Launching requires the bootable disk at exactly this index; one test moves it to 3 to
        // see the launch refused.
        boot.nIndex = 1;
        boot.bBootable = true;
        data.strFullName = Name("restore-data");
        data.nIndex = 2;
        vm.vecDisks = {boot, data};
        vm.vecKeyPairs.resize(1);
        vm.vecKeyPairs[0].strFullName = state.sshKeys[0].name;
        vm.vecSecurityGroups.resize(1);
        vm.vecSecurityGroups[0].strFullName = state.secLists[0].name;
        vm.vecVnics.resize(1);
        // The network card's id field carries the full name of the IP network and becomes
        // "ipnetwork" of eth1, as eth0 is taken by the security lists.
        vm.vecVnics[0].strId = state.ipNetworks[0].name;
        vm.vecVnics[0].strPrivateIp = "192.168.0.10";
        return vm;
    }

    // The instance object that Restorable(name) becomes.
    std::string RestorableJson(const std::string& name) const {
        // Two parts have no field of their own in the record: "boot_order" [1] follows from the
        // bootable disk at index 1, and "nat" is added to eth0. The "name" is the full one and the
        // "label" the short one.
        return "{\"shape\": \"oc4\", \"name\": \"" + Name(name) + "\", \"label\": \"" + name +
               "\", \"storage_attachments\": [{\"index\": 1, \"volume\": \"" + Name("restore-boot") +
               "\"}, {\"index\": 2, \"volume\": \"" + Name("restore-data") +
               "\"}], \"boot_order\": [1], "
               "\"sshkeys\": [\"" +
               state.sshKeys[0].name + "\"], \"networking\": {\"eth0\": {\"seclists\": [\"" + state.secLists[0].name +
               "\"], \"nat\": \"" + kNatPool + "\"}, \"eth1\": {\"ipnetwork\": \"" + state.ipNetworks[0].name +
               "\", \"ip\": \"192.168.0.10\"}}}";
    }

    VirtualClock clock;
    std::unique_ptr<COracleCloudClassicOperations> ops;
    ClassicTenancyState state;
    // Mutable because Instance() is const, yet stores its result here.
    mutable ClassicInstance found;
};

// ---- deployment from an image ----

TEST_F(ClassicOperationsE2ETest, DeployFromAnImageWaitsUntilTheInstanceRuns) {
    // The first read still shows the instance on its way and the second shows it running, so one
    // read too few would return early.
    PollsPerStep(2);
    SVMInfoLib vm;
    vm.strName = "web9";
    vm.strShape = "oc4";
    vm.vecKeyPairs.resize(1);
    vm.vecKeyPairs[0].strFullName = state.sshKeys[0].name;
    vm.vecSecurityGroups.resize(1);
    vm.vecSecurityGroups[0].strName = "default";  // short names here, taken in the posting container
    vm.vecSecurityGroups[0].strFullName = state.secLists[0].name;
    ASSERT_TRUE(ops->DeployVM(vm, "OL_7.2_UEKR4_x86_64")) << ops->GetLastError();

    const ClassicInstance* created = Instance("web9");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(vm.strId, created->id);
    // The name starts with a slash, so this gives "instance/Compute-...", a path that can be
    // requested as it stands. LaunchInstance fills the same field with the bare name.
    EXPECT_EQ(vm.strFullName, "instance" + created->name);
    EXPECT_EQ(vm.strLifecycleState, "running");
    // A short image name gets the public container put in front; the Windows test passes the full
    // name, which stays as it is.
    EXPECT_EQ(created->imagelist, "/oracle/public/OL_7.2_UEKR4_x86_64");
    EXPECT_EQ(created->shape, "oc4");
    EXPECT_EQ(created->sshkeys, std::vector<std::string>{state.sshKeys[0].name});
    // The plan carried the short name "default"; the service resolved it to the full one.
    EXPECT_EQ(created->networking.at("eth0").seclists, std::vector<std::string>{state.secLists[0].name});
    EXPECT_FALSE(created->hasUserdata);

    // The launch plan, then one read per interval until "running".
    EXPECT_EQ(Sent(), (std::vector<std::string>{"POST /launchplan" + Account() + "/", "GET /instance" + created->name,
                                                "GET /instance" + created->name}));
    const ClassicServed plan = tenancy->ServedOf("CreateLaunchPlan").at(0);
    EXPECT_EQ(plan.accept, kComputeType);
    // Both sides are compared as canonical JSON, so spacing in the text below does not matter.
    EXPECT_EQ(plan.json, Canonical("{\"instances\": [{\"shape\": \"oc4\", \"imagelist\": "
                                   "\"/oracle/public/OL_7.2_UEKR4_x86_64\", \"name\": \"" +
                                   Name("web9") + "\", \"label\": \"web9\", \"sshkeys\": [\"" + state.sshKeys[0].name +
                                   "\"], \"networking\": {\"eth0\": {\"seclists\": [\"default\"], \"nat\": \"" +
                                   kNatPool + "\"}}}]}"));
    EXPECT_EQ(clock.SleepsMs(), Sleeps(2));
}

TEST_F(ClassicOperationsE2ETest, WindowsDeployTurnsRemoteDesktopOnAndLogsNoPassword) {
    // Captures down to the finest detail level, since the password could surface in the dump of a
    // request body.
    LogCapture log(7);
    SVMInfoLib vm;
    vm.strName = "win9";
    vm.strShape = "oc3";
    vm.strAdministratorPassword = "Adm1n#Secret";
    ASSERT_TRUE(ops->DeployVM(vm, "/oracle/public/Win2012R2_x86_64")) << ops->GetLastError();
    // A record with no keys and no security lists leaves "sshkeys" and "networking" out altogether
    // instead of sending them empty. The password goes in the user data, next to the switch for
    // remote desktop.
    EXPECT_EQ(tenancy->ServedOf("CreateLaunchPlan").at(0).json,
              Canonical("{\"instances\": [{\"shape\": \"oc3\", \"imagelist\": \"/oracle/public/Win2012R2_x86_64\", "
                        "\"name\": \"" +
                        Name("win9") +
                        "\", \"label\": \"win9\", \"attributes\": {\"userdata\": "
                        "{\"enable_rdp\": true, \"administrator_password\": \"Adm1n#Secret\"}}}]}"));
    const ClassicInstance* created = Instance("win9");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->platform, "windows");
    EXPECT_TRUE(created->enableRdp);
    EXPECT_EQ(created->administratorPassword, "Adm1n#Secret");
    EXPECT_FALSE(log.Contains("Adm1n#Secret")) << log.Text();
}

TEST_F(ClassicOperationsE2ETest, DeployThatFailsInTheCloudStillNamesTheInstance) {
    // The service accepts the plan, and the very first read shows "error". That is an end state
    // too, so the wait stops after one read instead of polling on.
    PollsPerStep(1, "error");
    SVMInfoLib vm;
    vm.strName = "web9";
    vm.strShape = "oc3";
    LogCapture log;
    EXPECT_FALSE(ops->DeployVM(vm, "OL_7.2_UEKR4_x86_64"));
    const ClassicInstance* created = Instance("web9");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(vm.strId, created->id);  // the caller can find, and remove, what was made
    EXPECT_EQ(vm.strFullName, "instance" + created->name);
    EXPECT_TRUE(log.ContainsAt(0, "Error waiting for status to reach end state for [web9]")) << log.Text();
    EXPECT_EQ(tenancy->Count("GetInstance"), 1);

    // A launch plan the service refuses keeps its message and waits on nothing.
    SVMInfoLib bad;
    bad.strName = "web8";
    bad.strShape = "oc99";
    EXPECT_FALSE(ops->DeployVM(bad, "OL_7.2_UEKR4_x86_64"));
    // The service's message is kept as a JSON string, quotes included.
    EXPECT_EQ(ops->GetLastError(), "\"Shape oc99 does not exist\"");
    EXPECT_EQ(bad.strId, "");
    // Still the one read of the first deployment: the refused plan added none.
    EXPECT_EQ(tenancy->Count("GetInstance"), 1);
}

// ---- deletion ----

TEST_F(ClassicOperationsE2ETest, DeleteWaitsUntilTheInstanceAnswers404) {
    // A reference into the snapshot from the set-up, so the name stays usable after the instance
    // is gone.
    const ClassicInstance& vm = state.instances[0];
    // The third argument asks for the wait.
    ASSERT_TRUE(ops->DeleteVM("", vm.name, true, false)) << ops->GetLastError();
    // Two more reads show it stopping (deletePolls), the third answers 404.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"DELETE /instance" + vm.name, "GET /instance" + vm.name,
                                                "GET /instance" + vm.name, "GET /instance" + vm.name}));
    const auto served = tenancy->Served();
    EXPECT_EQ(served[0].body, "");
    EXPECT_EQ(served[0].accept, kComputeType);
    EXPECT_EQ(served[1].status, 200);
    // For a deletion this 404 is the success that ends the wait, although the same status is a
    // failure for other requests.
    EXPECT_EQ(served[3].status, 404);
    EXPECT_EQ(clock.SleepsMs(), Sleeps(3));
    EXPECT_EQ(Instance(vm.label), nullptr);
    // Deleted attachments stay in the snapshot with a mark, so the check is for the mark and not
    // for their absence.
    for (const auto& a : tenancy->Snapshot().attachments)
        if (a.instanceName == vm.name) {
            EXPECT_TRUE(a.gone) << a.name;
        }

    // Without the wait only the DELETE goes; an unknown instance keeps the
    // service's message and is not polled.
    tenancy->Reset();
    const ClassicInstance& second = state.instances[1];
    ASSERT_TRUE(ops->DeleteVM("", second.name, false, false)) << ops->GetLastError();
    EXPECT_EQ(Sent(), std::vector<std::string>{"DELETE /instance" + second.name});
    tenancy->Reset();
    // The same instance a second time: its name is known but it is gone, so the DELETE itself
    // fails and there is nothing to wait for.
    EXPECT_FALSE(ops->DeleteVM("", vm.name, true, false));
    EXPECT_EQ(ops->GetLastError(), "\"Instance " + vm.name + " does not exist\"");
    EXPECT_EQ(Sent(), std::vector<std::string>{"DELETE /instance" + vm.name});
}

// ---- power and reboot ----

TEST_F(ClassicOperationsE2ETest, PowerOffOnAndAHardReboot) {
    const ClassicInstance& vm = state.instances[0];
    ASSERT_TRUE(ops->PowerOffInstance(vm.name)) << ops->GetLastError();
    // Only the desired state is checked, as the operation returns once the service has accepted
    // the change.
    EXPECT_EQ(Instance(vm.label)->desiredState, "shutdown");
    // A reboot needs a running instance: the service's refusal is kept.
    EXPECT_FALSE(ops->RebootInstance(vm.name));
    EXPECT_EQ(ops->GetLastError(), "\"Instance " + vm.name + " is not running\"");
    ASSERT_TRUE(ops->PowerOnInstance(vm.name)) << ops->GetLastError();
    EXPECT_EQ(Instance(vm.label)->state, "starting");
    // No power operation waits.
    EXPECT_EQ(clock.SleepsMs(), Sleeps(0));
    std::string response;
    // Power-on does not wait and the tenancy moves only when read, so this GET takes the instance
    // from "starting" to "running". Without it the reboot below would be refused again.
    ASSERT_TRUE(compute->get("instance" + vm.name, response));
    EXPECT_EQ(Instance(vm.label)->state, "running");
    // The two power bodies, as parsed JSON, to the instance itself.
    std::vector<std::string> puts;
    // Keeps the PUTs only, leaving out the refused reboot's POST and the GET above. Their order,
    // shutdown and then running, is part of the comparison.
    for (const auto& p : tenancy->Served())
        if (p.method == "PUT") puts.push_back(p.target + " " + p.json);
    EXPECT_EQ(puts,
              (std::vector<std::string>{"/instance" + vm.name + " " + Canonical("{\"desired_state\": \"shutdown\"}"),
                                        "/instance" + vm.name + " " + Canonical("{\"desired_state\": \"running\"}")}));

    tenancy->Reset();
    ASSERT_TRUE(ops->RebootInstance(vm.name)) << ops->GetLastError();
    const ClassicTenancyState s = tenancy->Snapshot();
    // Exactly one: the reboot refused earlier left no request behind in the tenancy.
    ASSERT_EQ(s.rebootRequests.size(), 1u);
    const ClassicRebootRequest& reboot = s.rebootRequests[0];
    EXPECT_EQ(reboot.state, "complete");
    EXPECT_TRUE(reboot.hard);
    // Queued, processing, complete: two reads.
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"POST /rebootinstancerequest/", "GET /rebootinstancerequest" + reboot.name,
                                        "GET /rebootinstancerequest" + reboot.name}));
    // The operation takes only the instance's name, and asks for a hard reboot by itself.
    EXPECT_EQ(tenancy->ServedOf("CreateRebootInstanceRequest").at(0).json,
              Canonical("{\"hard\": true, \"instance\": \"" + vm.name + "\"}"));
    EXPECT_EQ(clock.SleepsMs(), Sleeps(2));
}

// ---- launch plans and orchestrations ----

TEST_F(ClassicOperationsE2ETest, LaunchFromAFullRecordWaitsForTheNewInstance) {
    PollsPerStep(2);
    SVMInfoLib vm = Restorable("restored1");
    ASSERT_TRUE(ops->LaunchInstance(vm)) << ops->GetLastError();
    const ClassicInstance* created = Instance("restored1");
    ASSERT_NE(created, nullptr);
    // The record is the launched instance now.
    EXPECT_EQ(vm.strId, created->id);
    // The bare name here, without the "instance" prefix that DeployVM puts in front.
    EXPECT_EQ(vm.strFullName, created->name);
    EXPECT_EQ(vm.strLifecycleState, "running");
    EXPECT_EQ(created->bootOrder, std::vector<int>{1});
    EXPECT_EQ(created->networking.at("eth1").ip, "192.168.0.10");

    // The plan is posted to the root container, while DeployVM posts to the account's own; the
    // full name inside the plan decides where the instance goes.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"POST /launchplan/", "GET /instance" + created->name,
                                                "GET /instance" + created->name}));
    EXPECT_EQ(tenancy->ServedOf("CreateLaunchPlan").at(0).json,
              Canonical("{\"instances\": [" + RestorableJson("restored1") + "]}"));
    // One for each volume of the record, the boot and the data one.
    int attached = 0;
    for (const auto& a : tenancy->Snapshot().attachments)
        if (!a.gone && a.instanceName == created->name) ++attached;
    EXPECT_EQ(attached, 2);

    // Without a bootable volume at index 1 nothing is sent.
    tenancy->Reset();
    SVMInfoLib noBoot = Restorable("restored2");
    // Leaves the disks at 3 and 2, so there is nothing at index 1 to boot from. The record is
    // refused before any request is made.
    noBoot.vecDisks[0].nIndex = 3;
    EXPECT_FALSE(ops->LaunchInstance(noBoot));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ClassicOperationsE2ETest, CallersLaunchPlanGoesOutUnchangedAndGivesTheNewId) {
    LogCapture log(7);
    // Written without spaces on purpose: parsing the plan and writing it out again would be likely
    // to change the text, and the comparison of the body would show it.
    const std::string plan = "{\"instances\":[{\"name\":\"" + Name("plan1") +
                             "\",\"shape\":\"oc3\",\"imagelist\":\"/oracle/public/Win2012R2_x86_64\","
                             "\"attributes\":{\"userdata\":{\"administrator_password\":\"Pl4n#Secret\"}}}]}";
    // Starts with a value so that the test sees it replaced, here by the new id and further down
    // by an empty string.
    std::string id = "stale";
    ASSERT_TRUE(ops->DeployVMFromLaunchPlan(plan, id)) << ops->GetLastError();
    const ClassicInstance* created = Instance("plan1");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(id, created->id);
    // No GET follows: this call returns when the plan is accepted and does not wait for "running".
    EXPECT_EQ(Sent(), std::vector<std::string>{"POST /launchplan/"});
    EXPECT_EQ(tenancy->ServedOf("CreateLaunchPlan").at(0).body, plan);  // byte for byte
    EXPECT_FALSE(log.Contains("Pl4n#Secret")) << log.Text();

    // A plan of two instances launches both but names no single one.
    const std::string two = "{\"instances\": [{\"name\": \"" + Name("plan2") +
                            "\", \"shape\": \"oc3\", \"imagelist\": \"/oracle/public/OL_7.2_UEKR4_x86_64\"}, "
                            "{\"name\": \"" +
                            Name("plan3") +
                            "\", \"shape\": \"oc3\", \"imagelist\": \"/oracle/public/OL_7.2_UEKR4_x86_64\"}]}";
    // False here does not mean that nothing was launched: both instances exist, as the last check
    // shows for one of them. The id is cleared so that the caller does not go on with the earlier
    // one.
    EXPECT_FALSE(ops->DeployVMFromLaunchPlan(two, id));
    EXPECT_EQ(id, "");
    EXPECT_NE(Instance("plan3"), nullptr);
}

TEST_F(ClassicOperationsE2ETest, OrchestrationDeployWaitsUntilActive) {
    PollsPerStep(2);
    // The job id ends up in the orchestration's description. It is process-wide, so it is set back
    // right after the call and before the assertion, which would leave the test on failure and
    // pass the id on to later tests.
    ocsdk::log::SetJobId(4711);
    SVMInfoLib vm = Restorable("orch1");
    // A copy to compare with, because the record is passed to the call directly.
    const SVMInfoLib before = vm;
    SOrchestrationInfoLib orchestration;
    const bool ok = ops->DeployVMFromOrchestration(vm, orchestration);
    ocsdk::log::SetJobId(0);
    ASSERT_TRUE(ok) << ops->GetLastError();

    const ClassicTenancyState s = tenancy->Snapshot();
    ASSERT_EQ(s.orchestrations.size(), 1u);
    const ClassicOrchestration& o = s.orchestrations[0];
    // The orchestration takes the instance's full name with "_master" added: ".../orch1" becomes
    // ".../orch1_master".
    EXPECT_EQ(o.name, Name("orch1") + "_master");
    EXPECT_EQ(o.state, "active");
    EXPECT_EQ(orchestration.strName, o.name);
    EXPECT_EQ(orchestration.strStatus, "active");
    const ClassicInstance* launched = Instance("orch1");
    ASSERT_NE(launched, nullptr);
    // The launched instance is reported through the orchestration record, since the caller's own
    // record gets no id.
    EXPECT_EQ(orchestration.oInstance.strFullName, launched->name);
    EXPECT_EQ(vm.strName, before.strName);  // the caller's record is left as it was
    EXPECT_EQ(vm.strId, "");

    // The wait reads the orchestration and not the instance: "active" is what ends it, on the
    // second read.
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"POST /platform/v1/orchestration/", "GET /platform/v1/orchestration" + o.name,
                                        "GET /platform/v1/orchestration" + o.name}));
    // The instance object is the same one a launch plan would carry, placed as the template of a
    // single object.
    EXPECT_EQ(tenancy->ServedOf("CreateOrchestration").at(0).json,
              Canonical("{\"desired_state\": \"active\", \"name\": \"" + Name("orch1") +
                        "_master\", \"description\": \"Zerlind restored orchestration created at 1700000000 for job "
                        "id 4711\", \"objects\": [{\"label\": \"orch1\", \"type\": \"Instance\", \"template\": " +
                        RestorableJson("orch1") + "}]}"));
    EXPECT_EQ(clock.SleepsMs(), Sleeps(2));
}

}  // namespace
