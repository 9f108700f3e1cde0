// The Classic queries against the fake Classic tenancy over HTTPS: the
// instance walk with a session that ends half-way, one instance with its
// disks and snapshots, and the boot wait on the virtual clock (the tenancy's
// instances move one step per read, not per second).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/OracleCloudClassicQueries.h"
#include "e2e/ClassicTenancyFixture.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

class ClassicQueriesE2ETest : public ClassicTenancyFixture {
protected:
    // Two users of the domain, one instance each, with a boot and a data
    // volume, their attachments, a snapshot of the data volume and a public IP.
    void SetUp() override {
        ClassicTenancyFixture::SetUp();
        StartTenancy(GenerateClassicTenancy(cloud.account(), 2, 1));
        ConnectCompute();
        queries.reset(new COracleCloudClassicQueries(compute.get(), &parser));
        const ClassicTenancyState s = tenancy->Snapshot();
        own = s.instances[0];
        other = s.instances[1];
        tenancy->Reset();
        cloud.ClearRequests();
    }

    std::string OtherUser() const { return tenancy->Snapshot().users[1]; }

    VirtualClock clock;
    std::unique_ptr<COracleCloudClassicQueries> queries;
    ClassicInstance own, other;
};

// ---- the instance walk ----

TEST_F(ClassicQueriesE2ETest, ListingWhoseSessionEndsHalfWayLogsInOnceAndCompletes) {
    // The first user container's listing meets the end of the session.
    cloud.ExpireSessionAfter(2);
    std::vector<SVMInfoLib> vms(1);  // cleared first
    ASSERT_TRUE(queries->GetVMInfoList(vms, 0, ""));
    ASSERT_EQ(vms.size(), 2u);
    EXPECT_EQ(vms[0].strFullName, own.name);
    EXPECT_EQ(vms[0].strId, own.id);
    EXPECT_EQ(vms[0].strUserAccount, cloud.account().user);
    EXPECT_EQ(vms[1].strFullName, other.name);
    EXPECT_EQ(vms[1].strUserAccount, OtherUser());
    EXPECT_EQ(cloud.Logins(), 2);

    const std::string domain = "/instance/Compute-" + Domain() + "/";
    const std::string first = domain + cloud.account().user + "/", second = domain + OtherUser() + "/";
    struct Expected {
        std::string method, path, accept, cookie;
        int status;
    } expected[] = {
        {"GET", "/instance/", kComputeDirectoryType, "nimbula=session-5ecret-1", 200},
        {"GET", domain, kComputeDirectoryType, "nimbula=session-5ecret-1", 200},
        {"GET", first, kComputeType, "nimbula=session-5ecret-1", 401},
        {"POST", "/authenticate/", kComputeType, "", 204},
        {"GET", first, kComputeType, "nimbula=session-5ecret-2", 200},
        {"GET", second, kComputeType, "nimbula=session-5ecret-2", 200},
    };
    const std::vector<RecordedRequest> requests = cloud.Requests();
    ASSERT_EQ(requests.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].method, expected[i].method);
        EXPECT_EQ(requests[i].target, expected[i].path);
        EXPECT_EQ(requests[i].Header("Accept"), expected[i].accept);
        // Both cookies of the login go back, the session's after the route's.
        EXPECT_EQ(requests[i].Header("Cookie"),
                  expected[i].cookie.empty() ? std::string()
                                             : std::string(FakeClassicCloud::kRouteCookie) + "; " + expected[i].cookie);
    }
    EXPECT_EQ(requests[3].body, cloud.ExpectedLoginBody());
    // The tenancy saw each container once: the refused listing never reached it.
    EXPECT_EQ(tenancy->Count("ListInstances"), 2);
}

TEST_F(ClassicQueriesE2ETest, ASessionThatEndsAgainRightAfterTheReloginEndsTheListing) {
    cloud.ExpireSessionAfter(2, 2);
    std::vector<SVMInfoLib> vms;
    EXPECT_FALSE(queries->GetVMInfoList(vms, 0, ""));
    EXPECT_TRUE(vms.empty());
    EXPECT_EQ(cloud.Logins(), 2);  // one relogin, no loop
    // Nothing is asked after the failed container.
    const std::vector<RecordedRequest> requests = cloud.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[4].target, "/instance/Compute-" + Domain() + "/" + cloud.account().user + "/");
}

// ---- one instance with its details ----

TEST_F(ClassicQueriesE2ETest, InstanceWithDisksAndSnapshots) {
    SVMInfoLib vm;
    ASSERT_TRUE(queries->GetVMInfo("", own.name, vm, VM_PROP_VM_DISK_LIST | VM_PROP_VM_SNAPSHOT_LIST, ""));
    EXPECT_EQ(vm.strId, own.id);
    EXPECT_EQ(vm.strFullName, own.name);
    const ClassicTenancyState s = tenancy->Snapshot();
    EXPECT_EQ(vm.strIpAddress, s.ipAssociations[0].ip);  // the public address, not the private one
    EXPECT_NE(vm.strIpAddress, own.ip);
    EXPECT_EQ(vm.nAttachedVolumeCount, 2);
    ASSERT_EQ(vm.vecDisks.size(), 2u);
    const ClassicVolume& boot = s.volumes[0];
    const ClassicVolume& data = s.volumes[1];
    EXPECT_EQ(vm.vecDisks[0].strFullName, boot.name);
    EXPECT_EQ(vm.vecDisks[0].nIndex, 1);
    EXPECT_TRUE(vm.vecDisks[0].bBootable);
    EXPECT_EQ(vm.vecDisks[0].ullSizeInBytes, static_cast<UINT64>(boot.sizeBytes));
    EXPECT_TRUE(vm.vecDisks[0].vecSnapshots.empty());
    EXPECT_EQ(vm.vecDisks[1].strFullName, data.name);
    EXPECT_EQ(vm.vecDisks[1].nIndex, 2);
    EXPECT_EQ(vm.vecDisks[1].strStatus, "Online");
    ASSERT_EQ(vm.vecDisks[1].vecSnapshots.size(), 1u);
    EXPECT_EQ(vm.vecDisks[1].vecSnapshots[0].strFullName, data.name + "/daily");
    EXPECT_EQ(vm.vecDisks[1].vecSnapshots[0].strVolume, data.name);
    EXPECT_EQ(vm.vecDisks[1].vecSnapshots[0].strStatus, "completed");

    // One request per step, every name byte for byte in its path or query.
    const std::string domain = "/Compute-" + Domain() + "/";
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "GET /instance" + own.name + "/",
                          "GET /ip/association" + Account() + "/?vcable=" + own.vcableId + "/",
                          "GET /storage/attachment" + domain + "?instance_name=" + own.name + "/",
                          "GET /storage/volume" + boot.name + "/",
                          "GET /storage/volume" + data.name + "/",
                          "GET /storage/snapshot" + Account() + "/",
                      }));
    for (const auto& served : tenancy->Served()) EXPECT_EQ(served.accept, kComputeType) << served.target;

    // By its bare identifier the instance is looked for among all, and a
    // refresh gives the same disks.
    SVMInfoLib byId = vm;
    tenancy->Reset();
    ASSERT_TRUE(queries->GetVMInfo("", own.id, byId, VM_PROP_VM_DISK_LIST | VM_PROP_VM_SNAPSHOT_LIST, ""));
    EXPECT_EQ(byId.strFullName, own.name);
    ASSERT_EQ(byId.vecDisks.size(), 2u);
    EXPECT_EQ(byId.vecDisks[1].vecSnapshots.size(), 1u);
    EXPECT_EQ(tenancy->Count("ListInstanceNames"), 2);
    EXPECT_EQ(tenancy->Count("ListInstances"), 2);  // both user containers
}

// ---- the boot wait ----

struct BootCase {
    const char* name;
    std::string state;               // as seeded
    std::vector<std::string> steps;  // then one step per read
    int ipReads;                     // reads while running before the address arrives; < 0: never
    bool waitForIP;
    int timeoutSeconds;
    bool result;
    int polls;
    int sleeps;
    const char* message;  // logged on the way out; empty: none
};

class ClassicWaitForBootE2ETest : public ClassicQueriesE2ETest, public ::testing::WithParamInterface<BootCase> {};

TEST_P(ClassicWaitForBootE2ETest, PollsUntilBootedOrTimedOut) {
    const BootCase& c = GetParam();
    const std::string address = "10.16.9.9";
    tenancy->WithState([&](ClassicTenancyState& s) {
        ClassicInstance& vm = s.instances[0];
        vm.state = c.state;
        vm.ip.clear();
        vm.pendingIp = c.ipReads < 0 ? std::string() : address;
        vm.ipReadsLeft = c.ipReads;
        FakeClassicTenancy::Schedule(vm, c.steps, 1);
        return 0;
    });
    LogCapture log;
    // As a deployment leaves the record: its label and bare identifier.
    SVMInfoLib vm;
    vm.strName = own.label;
    vm.strId = own.id;
    EXPECT_EQ(queries->WaitForBoot(vm, c.timeoutSeconds, c.waitForIP, ""), c.result) << log.Text();
    EXPECT_EQ(tenancy->Count("ListInstances"), c.polls * 2);  // each poll walks both user containers
    EXPECT_EQ(clock.SleepsMs(), std::vector<uint64_t>(static_cast<size_t>(c.sleeps), 5000));
    EXPECT_EQ(vm.strFullName, own.name);
    if (c.result && c.waitForIP && c.ipReads >= 0) {
        EXPECT_EQ(vm.strIpAddress, address);
    }
    if (*c.message) {
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
    EXPECT_EQ(log.Contains("Waiting for VM [" + own.label + "] to boot"), c.polls > 1) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassicWaitForBootE2ETest,
    ::testing::Values(
        // Starting, running on the next read, the address one read later.
        BootCase{"AddressAfterRunning", "starting", {"starting", "running"}, 1, true, 600, true, 3, 3, ""},
        BootCase{"RunningIsEnoughWithoutAddress", "starting", {"starting", "running"}, 1, false, 600, true, 2, 2, ""},
        // Polls at 0, 5 and 10 s: past a 7 s timeout on the third.
        BootCase{"BootedWithoutAddressPastTheTimeout",
                 "running",
                 {},
                 -1,
                 true,
                 7,
                 true,
                 3,
                 3,
                 "has booted but did not obtain an IPaddress"},
        BootCase{"NeverRunsTimesOut", "starting", {}, -1, false, 7, false, 3, 2, "Timeout waiting for VM ["},
        // "running" once counts, whatever later reads say.
        BootCase{"RunningOnceStaysRunning",
                 "starting",
                 {"running", "stopping"},
                 -1,
                 true,
                 7,
                 true,
                 3,
                 3,
                 "has booted but did not obtain an IPaddress"}),
    [](const ::testing::TestParamInfo<BootCase>& info) { return std::string(info.param.name); });

}  // namespace
