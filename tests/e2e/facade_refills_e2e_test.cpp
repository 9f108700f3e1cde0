// Refreshing records end to end, on both generations against their fake
// clouds: a second fill with any detail bit gives the whole record the first
// gave, although the lookups append what they read to the record's lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/FacadeClouds.h"
#include "support/ScriptedComponents.h"

using namespace ocsdk_test;
using namespace OracleCloudSDKWrapper;

namespace {

// Each test runs once per generation, with its own fake clouds and connected facade. The tests
// fill a record, keep its text, fill it again with the same mask and compare.
class FacadeRefillsE2E : public ::testing::TestWithParam<Generation> {
protected:
    void SetUp() override {
        ASSERT_TRUE(clouds.Start(GetParam()));
        facade.reset(new COracleCloudWrapper(FacadeClouds::TypeOf(GetParam())));
        ASSERT_TRUE(clouds.Connect(*facade, GetParam())) << facade->GetLastError();
    }

    // Each bit alone, then all of them.
    static std::vector<UINT64> Masks() {
        // Gives 65 masks. Bits without a known meaning are included, so they too must leave a
        // refilled record unchanged.
        std::vector<UINT64> masks;
        // The cast comes before the shift because a plain int could not hold the higher bits.
        for (int bit = 0; bit < 64; ++bit) masks.push_back(UINT64(1) << bit);
        masks.push_back(VM_PROP_ALL);
        return masks;
    }

    // The facade is declared last and so destroyed first, while the clouds it talks to still
    // exist.
    VirtualClock clock;
    FacadeClouds clouds;
    std::unique_ptr<COracleCloudWrapper> facade;
};

TEST_P(FacadeRefillsE2E, AnInstanceFilledTwiceIsTheRecordFilledOnce) {
    std::vector<SVMInfoLib> vms;
    // Mask 0 asks for no details, which leaves them to the fills under test.
    ASSERT_TRUE(facade->GetVMInfoList(vms, 0, "")) << facade->GetLastError();
    ASSERT_FALSE(vms.empty());
    for (UINT64 mask : Masks()) {
        SCOPED_TRACE(mask);
        // A fresh copy per mask, so details from an earlier mask cannot hide or cause a
        // difference.
        SVMInfoLib vm = vms[0];
        ASSERT_TRUE(facade->FillVMInfoDetails(vm, mask, "")) << facade->GetLastError();
        const std::string once = RecordText(vm);
        ASSERT_TRUE(facade->FillVMInfoDetails(vm, mask, "")) << facade->GetLastError();
        EXPECT_EQ(RecordText(vm), once);
    }
}

TEST_P(FacadeRefillsE2E, AHostAndADataCentreFilledTwiceAreTheRecordsFilledOnce) {
    std::vector<SHostInfoLib> hosts;
    // As for instances, both listings are read without details, and each mask starts from copies
    // of their first records.
    ASSERT_TRUE(facade->GetHostInfoList(hosts, "", 0, "")) << facade->GetLastError();
    std::vector<SDataCenterInfoLib> dcs;
    ASSERT_TRUE(facade->GetDCInfoList(dcs, 0, 0, "")) << facade->GetLastError();
    ASSERT_FALSE(hosts.empty());
    ASSERT_FALSE(dcs.empty());
    for (UINT64 mask : Masks()) {
        SCOPED_TRACE(mask);
        SHostInfoLib host = hosts[0];
        ASSERT_TRUE(facade->FillHostInfoDetails(host, "", mask, "")) << facade->GetLastError();
        const std::string hostOnce = RecordText(host);
        ASSERT_TRUE(facade->FillHostInfoDetails(host, "", mask, "")) << facade->GetLastError();
        EXPECT_EQ(RecordText(host), hostOnce);

        SDataCenterInfoLib dc = dcs[0];
        // The call takes two masks; both get the same value, so a bit is tried in both positions
        // at once.
        ASSERT_TRUE(facade->FillDCInfoDetails(dc, mask, mask, "")) << facade->GetLastError();
        const std::string dcOnce = RecordText(dc);
        ASSERT_TRUE(facade->FillDCInfoDetails(dc, mask, mask, "")) << facade->GetLastError();
        EXPECT_EQ(RecordText(dc), dcOnce);
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, FacadeRefillsE2E, ::testing::Values(Generation::kOci, Generation::kClassic),
                         [](const auto& info) {
                             // The suffix becomes part of the test name, which googletest requires
                             // to be unique within the suite.
                             return std::string(info.param == Generation::kOci ? "Oci" : "Classic");
                         });

}  // namespace
