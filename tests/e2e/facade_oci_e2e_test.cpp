// The facade's listings, fills and image workflow end to end: a facade of
// type 2 builds its own OCI components and talks over HTTPS on loopback to
// the stateful fake tenancy, every request's signature verified.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/OciTenancyFixture.h"
#include "facade/OracleCloudWrapper.h"
#include "fakecloud/FakeOciTenancyOps.h"

using namespace fakecloud;
using namespace ocsdk_test;
using namespace OracleCloudSDKWrapper;

namespace {

// Each test gets its own fake tenancy of two generated compartments with three instances each, and
// a facade already connected to it. Expected names, counts and ids below follow from that layout,
// so a change to the generator's arguments in SetUp changes them too.
class FacadeOciE2E : public OciTenancyFixture {
protected:
    void SetUp() override {
        OciTenancyFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the steps below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        OciGenerateOptions options;
        options.windowsEvery = 0;
        options.stoppedEvery = 0;
        // With three instances per compartment this hits vm-0-2 and vm-1-2, which leaves two live
        // ones in each.
        options.terminatedEvery = 3;  // the third instance of each compartment
        StartTenancy(GenerateTenancy(2, 3, options));
        ops.reset(new FakeOciTenancyOps(*tenancy));
        // The key must be registered before Connect, under the same tenancy, user and fingerprint
        // that the login below joins with '|'.
        cloud.RegisterKey(tenancyId + "/" + kUser + "/" + kFingerprint, SharedKey().publicPem);
        facade.reset(new COracleCloudWrapper(ORACLE_CLOUD_TYPE_INFRASTRUCTURE));
        ASSERT_TRUE(facade->Connect(tenancyId, std::string(kUser) + "|" + kFingerprint + "|" + keyFile, PassPhrase(),
                                    ORACLE_SERVICE_IAAS))
            << facade->GetLastError();
        // Drops the requests made by Connect, so the counts and operation lists in the tests start
        // from nothing.
        tenancy->Reset();
    }

    void TearDown() override { ExpectAllVerified(); }

    // Repeated regions collapse in the set. Equality with a one-region set therefore says two
    // things: the operation was requested at least once, and no request of it went elsewhere.
    std::set<std::string> RegionsOf(const std::string& operation) const {
        std::set<std::string> out;
        for (const auto& s : ServedOf(operation)) out.insert(s.region);
        return out;
    }

    // Members are destroyed in reverse order, the facade first and then ops, both before the base
    // fixture's tenancy that ops was built on.
    VirtualClock clock;
    std::unique_ptr<FakeOciTenancyOps> ops;
    std::unique_ptr<COracleCloudWrapper> facade;
};

// These ids have to match the ones the generator gives its compartments; the host listing test
// compares them directly.
const std::string kCompartment0 = OciId("compartment", "genc0");
const std::string kCompartment1 = OciId("compartment", "genc1");

// ---- hosts ----

TEST_F(FacadeOciE2E, HostListingFillsInstancesAndSortedNetworksAsTheMaskSays) {
    std::vector<SHostInfoLib> hosts;
    ASSERT_TRUE(facade->GetHostInfoList(hosts, "", VM_PROP_HOST_VM_LIST | VM_PROP_HOST_NW_LIST, ""))
        << facade->GetLastError();
    // The tenancy is its own root compartment, without instances here.
    ASSERT_EQ(Ids(hosts), (std::vector<std::string>{kCompartment0, kCompartment1, tenancyId}));
    // Terminated instances are not listed.
    EXPECT_EQ(Names(hosts[0].vecVMs), (std::vector<std::string>{"vm-0-0", "vm-0-1"}));
    EXPECT_EQ(Names(hosts[1].vecVMs), (std::vector<std::string>{"vm-1-0", "vm-1-1"}));
    EXPECT_TRUE(hosts[2].vecVMs.empty());
    for (const SHostInfoLib& host : hosts) {
        // An empty list would let the order check below pass without comparing anything. That
        // check asks that no entry sorts before its predecessor, so equal neighbours are allowed.
        ASSERT_FALSE(host.vecNetworks.empty()) << host.strName;
        for (size_t i = 1; i < host.vecNetworks.size(); ++i)
            EXPECT_FALSE(SNetworkInfoLib::SNetworkInfoLibCompare(host.vecNetworks[i], host.vecNetworks[i - 1]));
    }
    // One request per compartment, the root's included, although it returns no instances.
    EXPECT_EQ(TargetsOf("ListInstances").size(), 3u);

    // Without the two host bits only the compartments are read.
    tenancy->Reset();
    // Emptied so that the size of 3 below can come from the second call alone.
    hosts.clear();
    // The mask is not zero but holds neither host bit, so this also shows that the particular bits
    // decide and not merely a non-zero mask.
    ASSERT_TRUE(facade->GetHostInfoList(hosts, "", VM_PROP_VM_DISK_LIST, ""));
    EXPECT_EQ(hosts.size(), 3u);
    EXPECT_TRUE(hosts[0].vecVMs.empty());
    EXPECT_EQ(tenancy->Count("ListInstances"), 0);
    EXPECT_EQ(tenancy->Count("SearchResources"), 0);
    EXPECT_EQ(tenancy->Count("ListSubnets"), 0);
}

TEST_F(FacadeOciE2E, OneHostWithItsInstances) {
    SHostInfoLib host;
    // The name is left empty: the id alone finds the compartment, and its name comes back in the
    // record. The network bit is absent, hence the empty network list below.
    ASSERT_TRUE(facade->GetHostInfo("", kCompartment1, "Uocm:PHX-AD-1", host, VM_PROP_HOST_VM_LIST, ""));
    EXPECT_EQ(host.strName, "compartment-1");
    EXPECT_EQ(Names(host.vecVMs), (std::vector<std::string>{"vm-1-0", "vm-1-1"}));
    EXPECT_TRUE(host.vecNetworks.empty());
}

// ---- data centres ----

TEST_F(FacadeOciE2E, DataCentresAreTheSubscribedRegionsWithTheirDetailsAsked) {
    std::vector<SDataCenterInfoLib> dcs;
    ASSERT_TRUE(facade->GetDCInfoList(dcs, VM_PROP_HOST_NW_LIST, 0, "")) << facade->GetLastError();
    ASSERT_EQ(Names(dcs), (std::vector<std::string>{"us-phoenix-1"}));
    // OCI has neither key pairs nor security lists to give: both stay empty.
    EXPECT_TRUE(dcs[0].vecKeyPairs.empty());
    EXPECT_TRUE(dcs[0].vecSecurityGroups.empty());
    // The whole list of operations is compared, so a further request made for the network bit
    // would fail here.
    EXPECT_EQ(tenancy->Operations(), (std::vector<std::string>{"ListRegionSubscriptions"}));
}

// ---- instances ----

TEST_F(FacadeOciE2E, ARefreshOfAnInstanceGivesTheSameDisksAsTheFirstFill) {
    std::vector<SVMInfoLib> vms;
    ASSERT_TRUE(facade->GetVMInfoListForHost(vms, kCompartment0, "", 0, ""));
    ASSERT_EQ(vms.size(), 2u);
    ASSERT_TRUE(facade->FillVMInfoListDetails(vms, VM_PROP_VM_DISK_LIST, "")) << facade->GetLastError();
    for (const SVMInfoLib& vm : vms) {
        SCOPED_TRACE(vm.strName);
        ASSERT_EQ(vm.vecDisks.size(), 2u);  // one block volume and the boot volume
        EXPECT_EQ(vm.nAttachedVolumeCount, 2);
    }
    // Copied before the refill, because the next call rewrites the list. The comparison covers
    // order as well as content.
    const std::vector<std::string> first = Ids(vms[0].vecDisks);
    // The record already holds two disks. A refill that appended without clearing would leave
    // four, and the extra network bit must not disturb the disks either.
    ASSERT_TRUE(facade->FillVMInfoDetails(vms[0], VM_PROP_VM_DISK_LIST | VM_PROP_VM_NW_LIST, ""));
    EXPECT_EQ(Ids(vms[0].vecDisks), first);
    EXPECT_EQ(vms[0].nAttachedVolumeCount, 2);
    EXPECT_EQ(vms[0].vecVnics.size(), 1u);
}

// The record's own id and region as the arguments: the instance read into
// the record writes the service's short region name ("phx") over the region
// asked for, and the detail requests still go to the region asked for.
TEST_F(FacadeOciE2E, AnInstanceReadIntoItsOwnRecordWithItsOwnRegionAndId) {
    std::vector<SVMInfoLib> vms;
    ASSERT_TRUE(facade->GetVMInfoListForHost(vms, kCompartment0, "", 0, ""));
    ASSERT_FALSE(vms.empty());
    SVMInfoLib vm = vms[0];
    vm.strRegion = "us-phoenix-1";
    tenancy->Reset();
    // Name, id and region are all members of the record being written, so the call must not depend
    // on them after its first write to vm. The two region checks below show both sides: the record
    // ends with "phx", the attachments were asked for in "us-phoenix-1".
    ASSERT_TRUE(facade->GetVMInfo(vm.strName, vm.strId, vm, VM_PROP_VM_DISK_LIST, vm.strRegion))
        << facade->GetLastError();
    EXPECT_EQ(vm.strRegion, "phx");
    EXPECT_EQ(vm.vecDisks.size(), 2u);
    EXPECT_EQ(RegionsOf("ListVolumeAttachments"), (std::set<std::string>{"us-phoenix-1"}));
}

TEST_F(FacadeOciE2E, DoesVMExistSearchesTheHostOrTheWholeTenancy) {
    std::vector<SVMInfoLib> matches;
    bool exists = false;
    ASSERT_TRUE(facade->DoesVMExist("vm-1-1", matches, kCompartment1, "", exists));
    EXPECT_TRUE(exists);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].strUserAccount, kCompartment1);

    exists = false;
    // A miss is not a failure: the call returns true and reports it through exists. The list is
    // deliberately kept from the first search, and its final size of 1 shows that neither miss
    // added an entry.
    ASSERT_TRUE(facade->DoesVMExist("vm-1-1", matches, kCompartment0, "", exists));
    EXPECT_FALSE(exists);
    ASSERT_TRUE(facade->DoesVMExist("vm-0-2", matches, "", "", exists));  // terminated
    EXPECT_FALSE(exists);
    EXPECT_EQ(matches.size(), 1u);
}

// ---- sorted listings and domains ----

TEST_F(FacadeOciE2E, ShapesComeSortedFromTheCurrentRegionWhateverRegionIsAsked) {
    std::vector<SInstanceShapeInfoLib> shapes;
    ASSERT_TRUE(facade->GetInstanceShapeList(shapes, kCompartment0, "eu-frankfurt-1")) << facade->GetLastError();
    // Guarantees at least three neighbouring pairs for the order check.
    ASSERT_GE(shapes.size(), 4u);
    for (size_t i = 1; i < shapes.size(); ++i)
        EXPECT_FALSE(SInstanceShapeInfoLib::SInstanceShapeInfoLibComapre(shapes[i], shapes[i - 1]))
            << shapes[i - 1].strName << " before " << shapes[i].strName;
    EXPECT_EQ(RegionsOf("ListShapes"), (std::set<std::string>{"us-phoenix-1"}));
    // Asking for another region must not switch the facade's current one.
    EXPECT_EQ(facade->GetDefaultRegion(), "us-phoenix-1");
}

TEST_F(FacadeOciE2E, EachAvailabilityDomainOfTheTenancyIsListedOnce) {
    std::vector<SAvailabilityDomainInfoLib> domains;
    ASSERT_TRUE(facade->GetAvailabilityDomainListForTenancy(domains, "", "")) << facade->GetLastError();
    // Three requests are answered, yet a domain's name appears once in the merged list.
    EXPECT_EQ(Names(domains), (std::vector<std::string>{"Uocm:PHX-AD-1", "Uocm:PHX-AD-2", "Uocm:PHX-AD-3"}));
    EXPECT_EQ(TargetsOf("ListAvailabilityDomains").size(), 3u);  // one per compartment, the root's too
}

TEST_F(FacadeOciE2E, BucketsAreListedInTheCurrentRegionWhateverRegionIsAsked) {
    std::vector<SStorageBucketInfoLib> buckets;
    ASSERT_TRUE(facade->GetBucketListForCompartment(buckets, kCompartment1, 0, "uk-london-1"));
    EXPECT_EQ(Names(buckets), (std::vector<std::string>{"bucket-1-a", "bucket-1-b"}));
    EXPECT_EQ(RegionsOf("ListBuckets"), (std::set<std::string>{"us-phoenix-1"}));
}

// ---- object storage and image import ----

TEST_F(FacadeOciE2E, UploadedObjectBecomesAnImageWhoseImportIsFollowedToTheEnd) {
    // The explicit length is needed because the literal contains NULs; without it the string would
    // end after the first 4 bytes. The 14 are 4 + 4 + 5 = 13 written characters plus the literal's
    // closing NUL. The comparison below thus shows that binary data arrives unchanged.
    const std::string bytes = std::string("QFI\xfb\0\0\0\3 disk", 14) + secrets::UploadBody(32);
    ASSERT_TRUE(facade->UploadToObjectStorage("bucket-0-a", "exports/web.qcow2", bytes)) << facade->GetLastError();
    ASSERT_TRUE(ops->HasObject("bucket-0-a", "exports/web.qcow2"));
    EXPECT_EQ(ops->Object("bucket-0-a", "exports/web.qcow2").bytes, bytes);

    // Read, changed and written back, so the other lifecycle options keep their values. Two polls
    // per step make the import outlast the first poll, which the check on polls relies on.
    OciLifecycleOptions lifecycle = ops->Options();
    lifecycle.pollsPerStep = 2;
    ops->SetOptions(lifecycle);
    SImageInfoLib image;
    image.strCompartmentId = kCompartment0;
    image.strDisplayName = "web";
    image.strLaunchMode = "PARAVIRTUALIZED";
    ASSERT_TRUE(facade->CreateImage("bucket-0-a", "exports/web.qcow2", image)) << facade->GetLastError();
    ASSERT_FALSE(image.strId.empty());
    // CreateImage writes the new id and state into the record passed in; the polls below need that
    // id.
    EXPECT_EQ(image.strLifecycleState, "IMPORTING");

    bool completed = false;
    int polls = 0;
    // The bound turns an import that never finishes into a failed check instead of an endless
    // loop. A poll that finds the import still running returns true with completed false.
    while (!completed && polls < 10) {
        ASSERT_TRUE(facade->IsImageImportOperationCompleted(image.strId, completed, "")) << facade->GetLastError();
        ++polls;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(polls, 1);
    // The namespace is read once and kept.
    EXPECT_EQ(tenancy->Count("GetNamespace"), 1);

    ASSERT_TRUE(facade->DeleteStorageObject("bucket-0-a", "exports/web.qcow2"));
    EXPECT_FALSE(ops->HasObject("bucket-0-a", "exports/web.qcow2"));
}

TEST_F(FacadeOciE2E, AnImportThatFailsInTheCloudIsReportedAsNotCompleted) {
    SImageInfoLib image;
    image.strCompartmentId = kCompartment0;
    image.strLaunchMode = "NATIVE";
    // Starting the import succeeds although the object was never uploaded; the failure shows up in
    // a later poll.
    ASSERT_TRUE(facade->CreateImage("bucket-0-a", "exports/missing.qcow2", image)) << facade->GetLastError();
    bool completed = false;
    bool ok = true;
    // Stops at a failed poll, at completion or after ten polls. A false ok separates a failed
    // import from one still running, where ok stays true.
    for (int polls = 0; ok && !completed && polls < 10; ++polls)
        ok = facade->IsImageImportOperationCompleted(image.strId, completed, "");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(completed);
}

TEST_F(FacadeOciE2E, ObjectStorageFailuresKeepTheServicesMessage) {
    EXPECT_FALSE(facade->UploadToObjectStorage("no-such-bucket", "x", "data"));
    // The expected text includes the quotation marks around the service's message.
    EXPECT_EQ(facade->GetLastError(), "\"Bucket no-such-bucket not found\"");
}

}  // namespace
