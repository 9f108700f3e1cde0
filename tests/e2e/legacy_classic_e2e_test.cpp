// The legacy Classic classes end to end against the fake Classic tenancy:
// one listing with a new login in the middle, one instance's life from its
// launch plan to its deletion, and one database backup whose job is read
// with the legacy job-status query.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/ClassicStacks.h"
#include "fakecloud/FakeClassicTenancy.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

class LegacyClassicE2E : public ClassicStackTest<LegacyClassicStack> {
protected:
    void Serve(ClassicTenancyState state) { tenancy.reset(new FakeClassicTenancy(cloud, std::move(state))); }

    std::unique_ptr<FakeClassicTenancy> tenancy;
};

TEST_F(LegacyClassicE2E, ListingWithANewLoginInTheMiddle) {
    Serve(GenerateClassicTenancy(cloud.account(), 2, 2));
    ASSERT_TRUE(ConnectCompute());
    // The session ends at the listing of the second user container.
    tenancy->FailRequest("ListInstances", 2, Reply::Json(401, FakeClassicCloud::kExpiredTokenBody));

    std::vector<SVMInfoLib> vms;
    ASSERT_TRUE(queries->GetVMInfoList(vms, 0));
    std::vector<std::string> expected;
    for (const ClassicInstance& i : tenancy->Snapshot().instances) expected.push_back(i.name);
    std::vector<std::string> listed;
    for (const SVMInfoLib& vm : vms) listed.push_back(vm.strFullName);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(vms.size(), 4u);
    EXPECT_EQ(cloud.Logins(), 2);
    EXPECT_EQ(tenancy->Count("ListInstances"), 3);

    std::vector<SHostInfoLib> hosts;
    ASSERT_TRUE(queries->GetHostInfoList(hosts, 0));
    EXPECT_EQ(Names(hosts), tenancy->Snapshot().users);
}

TEST_F(LegacyClassicE2E, InstanceLifeFromLaunchPlanToDeletion) {
    Serve(ClassicTenancyState::Basic(cloud.account()));
    ASSERT_TRUE(ConnectCompute());
    SVMInfoLib vm;
    vm.strName = "vm1";
    vm.strShape = "oc3";
    SSecurityGroupInfoLib group;
    group.strName = "default";
    vm.vecSecurityGroups.push_back(group);
    ASSERT_TRUE(ops->DeployVM(vm, "OL_7.2_UEKR4_x86_64"));
    EXPECT_EQ(vm.strLifecycleState, "running");
    const std::string full = Account() + "/vm1/" + vm.strId;
    EXPECT_EQ(vm.strFullName, "instance" + full);

    // Looked up by its full name until its public address shows.
    SVMInfoLib found;
    for (int i = 0; i < 3 && found.strIpAddress.empty(); ++i)
        ASSERT_TRUE(queries->GetVMInfo("", full, found, VM_PROP_ALL));
    EXPECT_EQ(found.strState, "running");
    EXPECT_FALSE(found.strIpAddress.empty());
    EXPECT_EQ(found.nAttachedVolumeCount, 0);

    ASSERT_TRUE(ops->RebootInstance(full));
    ASSERT_TRUE(ops->PowerOffInstance(full));
    EXPECT_EQ(tenancy->WithState([&](ClassicTenancyState& s) {
        for (const ClassicInstance& i : s.instances)
            if (i.name == full) return i.desiredState;
        return std::string();
    }),
              "shutdown");
    ASSERT_TRUE(ops->DeleteVM("vm1", full, true));
    EXPECT_FALSE(queries->GetVMInfo("", full, found, 0));
    EXPECT_EQ(tenancy->Count("CreateLaunchPlan"), 1);
    EXPECT_EQ(tenancy->Count("DeleteInstance"), 1);
}

TEST_F(LegacyClassicE2E, DatabaseBackupAndItsJob) {
    Serve(GenerateClassicTenancy(cloud.account(), 1, 1));
    ASSERT_TRUE(ConnectPaaS());
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db1";
    std::string response, location;
    ASSERT_TRUE(ops->BackupDBInstance(db, response, location)) << response;
    EXPECT_EQ(tenancy->ServedOf("BackupDbInstance").at(0).body, "{}");
    ASSERT_GT(location.size(), 2u);
    EXPECT_EQ(location.substr(location.size() - 2), "\r\n");

    // The location is polled without its line end.
    location.resize(location.size() - 2);
    std::string status, tag;
    ASSERT_TRUE(queries->QueryBackupRestoreJobStatus(location, status, tag, response)) << response;
    EXPECT_EQ(status, "Succeeded");
    EXPECT_FALSE(tag.empty());
    ASSERT_TRUE(ops->RestoreDBInstance(db, response, tag, location)) << response;
    EXPECT_EQ(tenancy->ServedOf("RestoreDbInstance").at(0).json, "{\"tag\":\"" + tag + "\"}");
}

}  // namespace
