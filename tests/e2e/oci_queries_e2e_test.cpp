// The OCI queries end to end over HTTPS against the stateful fake tenancy, every signature verified.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/OciTenancyFixture.h"
#include "json/NqJson.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "records/OracleCloudConstants.h"

using namespace fakecloud;
using namespace ocsdk_test;
using namespace OracleCloudSDKWrapper;

namespace {

const std::string kHome = "us-phoenix-1";
const std::string kLondon = "uk-london-1";
const std::string kAd1 = "Uocm:PHX-AD-1", kAd2 = "Uocm:PHX-AD-2";
// Every page token of the fake starts with "++//", escaped on the way out.
const std::string kEscapedTokenStart = "page=%2B%2B%2F%2F";

// The id follows from the unique part alone, so a test can rebuild it with OciId without keeping
// the object. The parent decides where the compartment hangs: the tenancy id makes it a direct
// child, another compartment's id a nested one.
OciCompartment Compartment(const std::string& unique, const std::string& name, const std::string& parent) {
    return NewResource<OciCompartment>(OciId("compartment", unique), parent, name, "ACTIVE");
}

// An instance with an image and the first home availability domain. The id carries "phx" in any
// case, so a test that moves the instance to another region changes region and domain but keeps an
// id with the home key in it.
OciInstance Instance(const std::string& unique, const std::string& compartment, const std::string& state = "RUNNING") {
    OciInstance i = NewResource<OciInstance>(OciId("instance", unique, "phx"), compartment, "vm-" + unique, state);
    i.availabilityDomain = kAd1;
    i.imageId = OciId("image", "oraclelinux8", "phx");
    return i;
}

// Adds the query object to the tenancy fixture. A test builds its state, hands it to Serve and
// then calls the queries; the fake records what it served, which the tests compare with the
// expected operations, hosts and pages.
class OciQueriesE2E : public OciTenancyFixture {
protected:
    // Serves the state and connects to its tenancy; a page limit of 0 sends none.
    void Serve(OciTenancyState state, uint32_t pageLimit = 0) {
        // The limit is written to the settings before the connection and the queries are made, and
        // it decides the page arithmetic of a test: seven items with a limit of 2 take four
        // requests.
        if (pageLimit) config.Set("Hostbay", "nOCIPageLimit", std::to_string(pageLimit));
        StartTenancy(std::move(state));
        Connect(tenancyId);
    }

    // Queries over a new connection to the tenancy.
    void Connect(const std::string& tenancyOcid) {
        // The queries hold a plain pointer to the connection, which the base class replaces in its
        // Connect. They are dropped first so that they do not point at a connection that is gone.
        queries.reset();
        // The class name is needed here. This method hides the one of the base, so an unqualified
        // call would call itself without end.
        OciTenancyFixture::Connect(tenancyOcid);
        queries.reset(new COracleCloudInfrastructureQueries(conn.get(), &parser));
    }

    // As a member of the derived class this is destroyed before the base's connection, which it
    // points to.
    std::unique_ptr<COracleCloudInfrastructureQueries> queries;
};

// ---- connection check ----

TEST_F(OciQueriesE2E, CheckConnectionReadsTheTenancyOfTheConnection) {
    Serve(OciTenancyState::Basic());
    EXPECT_TRUE(queries->CheckConnection());
    // Comparing the whole list of operations also rules out extra requests: the check costs one
    // read of the tenancy and nothing else.
    ASSERT_EQ(tenancy->Operations(), std::vector<std::string>{"GetTenancy"});
    EXPECT_EQ(tenancy->Served()[0].target, "/20160918/tenancies/" + tenancyId);
    EXPECT_EQ(tenancy->Served()[0].service, "identity");
    EXPECT_EQ(tenancy->Served()[0].region, kHome);

    // A signer of a tenancy the cloud does not hold.
    Connect("ocid1.tenancy.oc1..aaaaunknown");
    // The signature of this signer is accepted, as ExpectAllVerified confirms; it is the lookup of
    // the tenancy that fails. The error text keeps the JSON quotes around the service's message.
    EXPECT_FALSE(queries->CheckConnection());
    EXPECT_EQ(queries->GetLastError(), "\"Authorization failed or requested resource not found.\"");
    ExpectAllVerified();
}

// ---- instance listings ----

TEST_F(OciQueriesE2E, VMListCoversEveryCompartmentPageByPageOnOneConnectionPerHost) {
    OciGenerateOptions options;
    // With every third instance terminated, two of the seven in each compartment drop out and five
    // remain. Three compartments and the one instance in the root give 3 * 5 + 1 = 16 expected
    // ids.
    options.terminatedEvery = 3;
    OciTenancyState state = GenerateTenancy(3, 7, options);
    // Only the tenancy's direct children are hosts: a grandchild's instances stay out.
    OciCompartment nested = Compartment("nested", "nested", state.compartments[0].id);
    state.compartments.push_back(nested);
    state.instances.push_back(Instance("innested", nested.id));
    state.instances.push_back(Instance("inroot", state.tenancy.id));
    // Built in the order the listing has to follow: the three direct children first, then the
    // root. The nested compartment is left out of the host list, so its instance is not expected.
    // The order counts, because the two vectors are compared element by element.
    std::vector<std::string> expected;
    for (const std::string& host :
         {state.compartments[0].id, state.compartments[1].id, state.compartments[2].id, state.tenancy.id})
        for (const auto& i : state.instances)
            if (i.compartmentId == host && i.lifecycleState != "TERMINATED") expected.push_back(i.id);
    ASSERT_EQ(expected.size(), 3u * 5u + 1u);
    Serve(std::move(state), 2);

    // GetVMInfoList replaces what the vector held, so the leftover entry must be gone afterwards.
    // GetVMInfoListForHost, in the next test, adds to the list instead.
    std::vector<SVMInfoLib> list(1);
    list[0].strId = "left over";
    ASSERT_TRUE(queries->GetVMInfoList(list, 0, ""));
    EXPECT_EQ(Ids(list), expected);
    for (const auto& vm : list) EXPECT_NE(vm.strLifecycleState, "TERMINATED");

    const auto pages = ServedOf("ListInstances");
    // The pages count all seven instances, the two terminated ones included: 3 * 4 + 1 = 13
    // requests. The service returns terminated instances and the client drops them, otherwise five
    // instances would fit into three pages.
    ASSERT_EQ(pages.size(), 3u * 4u + 1u);  // seven instances in pages of two, then the root's one
    size_t withToken = 0;
    for (const auto& p : pages) {
        EXPECT_EQ(p.status, 200) << p.target;
        EXPECT_NE(p.target.find("limit=2"), std::string::npos) << p.target;
        // The comparison adds 1 for a page whose address holds the escaped token and 0 otherwise.
        // Of 13 pages, the first of each of the four hosts has none, which leaves 9.
        withToken += p.target.find(kEscapedTokenStart) != std::string::npos;
    }
    EXPECT_EQ(withToken, pages.size() - 4);  // every page after each compartment's first
    ExpectAllVerified();

    // The compartments come from the identity host and the instances from the iaas host. Each host
    // sees a single connection, so the 13 listing requests share one instead of making a handshake
    // each.
    const auto connections = ConnectionsPerHost(cloud.Requests());
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections.at("identity.us-phoenix-1.oraclecloud.com").size(), 1u);
    EXPECT_EQ(connections.at("iaas.us-phoenix-1.oraclecloud.com").size(), 1u);
    EXPECT_EQ(cloud.AcceptedTlsConnections(), 2);
}

TEST_F(OciQueriesE2E, ListingWhosePageThreeFailsKeepsTheFirstPages) {
    OciTenancyState state = OciTenancyState::Basic();
    state.compartments.push_back(Compartment("c", "c", state.tenancy.id));
    for (int i = 0; i < 7; ++i) state.instances.push_back(Instance("i" + std::to_string(i), state.compartments[0].id));
    const std::string compartment = state.compartments[0].id;
    Serve(std::move(state), 2);

    // Seven instances in pages of two make four pages. With 503 the listing stops at the third
    // request and keeps 2 * 2 = 4 items. With 500 the third page is asked for again after 2000 ms,
    // so there are 4 + 1 = 5 requests and all seven items.
    const struct {
        const char* name;
        int status;
        bool ok;
        size_t items;  // after the one already in the list
        int requests;  // of the listing, retries included
        std::vector<uint64_t> sleeps;
    } cases[] = {
        {"503 is not retried", 503, false, 4, 3, {}},
        {"500 is retried and the listing goes on", 500, true, 7, 5, {2000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        // Starts the operation counts anew for each row; otherwise the "third" ListInstances and
        // the expected number of requests would include those of the row before.
        tenancy->Reset();
        tenancy->FailRequest("ListInstances", 3, c.status, "Scripted", "Page three is down");
        std::vector<SVMInfoLib> list(1);
        list[0].strId = "earlier";
        EXPECT_EQ(queries->GetVMInfoListForHost(list, compartment, "", 0, ""), c.ok);
        ASSERT_EQ(list.size(), 1 + c.items);
        // Whether the listing fails or not, the entry that was in the list stays in front and the
        // new ones follow. On failure the caller is left with a partial list and a false result,
        // so the list alone does not tell whether it is complete.
        EXPECT_EQ(list[0].strId, "earlier");
        EXPECT_EQ(tenancy->Count("ListInstances"), c.requests);
        EXPECT_EQ(clock.SleepsMs(), c.sleeps);
        if (!c.ok) {
            EXPECT_EQ(queries->GetLastError(), "\"Page three is down\"");
        }
    }
    ExpectAllVerified();
}

TEST_F(OciQueriesE2E, RegionOverrideReachesTheOtherRegionAndIsRestored) {
    OciTenancyState state = OciTenancyState::Basic();
    state.compartments.push_back(Compartment("c", "c", state.tenancy.id));
    const std::string compartment = state.compartments[0].id;
    state.instances.push_back(Instance("home", compartment));
    // Both instances live in the same compartment and differ in their region. Only the region of
    // the request can therefore decide which of them is listed.
    OciInstance london = Instance("london", compartment);
    london.region = kLondon;
    london.availabilityDomain = "Uocm:LHR-AD-1";
    state.instances.push_back(london);
    Serve(std::move(state));

    std::vector<SVMInfoLib> list;
    ASSERT_TRUE(queries->GetVMInfoListForHost(list, compartment, "", 0, kLondon));
    EXPECT_EQ(Ids(list), std::vector<std::string>{london.id});
    EXPECT_EQ(list[0].strRegion, kLondon);
    // The override holds for one call. If the connection stayed in London, the next listing with
    // an empty region would return the wrong instance.
    EXPECT_EQ(conn->getRegion(), kHome);

    list.clear();
    ASSERT_TRUE(queries->GetVMInfoListForHost(list, compartment, "", 0, ""));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].strRegion, "phx");  // the service's short name for its oldest regions

    std::vector<SAvailabilityDomainInfoLib> ads;
    ASSERT_TRUE(queries->GetAvailabilityDomainList(ads, 0, tenancyId, kLondon));
    EXPECT_EQ(Names(ads), (std::vector<std::string>{"Uocm:LHR-AD-1", "Uocm:LHR-AD-2", "Uocm:LHR-AD-3"}));

    SVMInfoLib vm;
    // The failing case needs its own check: the home region has to come back when the service
    // answers 404 just as it does after a success.
    EXPECT_FALSE(queries->GetVMInfo("", OciId("instance", "missing", "lhr"), vm, 0, kLondon));
    EXPECT_EQ(conn->getRegion(), kHome);

    std::vector<std::string> hosts;
    for (const auto& r : cloud.Requests()) hosts.push_back(r.Header("Host"));
    // Four calls make exactly four requests, in this order. The third goes to the identity host of
    // London, which shows that the override applies to the region and leaves the choice of the
    // service to the call.
    EXPECT_EQ(hosts,
              (std::vector<std::string>{"iaas.uk-london-1.oraclecloud.com", "iaas.us-phoenix-1.oraclecloud.com",
                                        "identity.uk-london-1.oraclecloud.com", "iaas.uk-london-1.oraclecloud.com"}));
    ExpectAllVerified();
}

TEST_F(OciQueriesE2E, RegionTheConnectionRefusesSendsNothingAndFails) {
    OciTenancyState state = OciTenancyState::Basic();
    state.compartments.push_back(Compartment("c", "c", state.tenancy.id));
    const std::string compartment = state.compartments[0].id;
    state.instances.push_back(Instance("home", compartment));
    Serve(std::move(state));

    SVMInfoLib vm;
    std::vector<SVMInfoLib> list;
    std::vector<SNetworkInfoLib> networks;
    // Starts as true so that a refused call which reported the disk as missing would be noticed. A
    // false here could lead a caller to treat an existing disk as deleted.
    bool exists = true;
    // One row for each way a query reaches the cloud, since every path has to stop when the region
    // is refused. Going on would send the request to the current region and return its data as
    // that of another one.
    const struct {
        const char* name;
        std::function<bool(const std::string&)> call;
    } cases[] = {
        {"single",
         [&](const std::string& r) { return queries->GetVMInfo("", OciId("instance", "home", "phx"), vm, 0, r); }},
        {"paged", [&](const std::string& r) { return queries->GetVMInfoListForHost(list, compartment, "", 0, r); }},
        {"search", [&](const std::string& r) { return queries->GetNetworkList(networks, compartment, "", r); }},
        {"exists",
         [&](const std::string& r) { return queries->CheckIfDiskExists(OciId("volume", "v", "phx"), exists, r); }},
        // Each reads something in the current region before its listing.
        {"attachment",
         [&](const std::string& r) {
             SStorageAttachmentInfoLib a;
             bool notAttached = false;
             return queries->GetStorageAttachmentForDiskAndInstance(
                 OciId("volume", "v", "phx"), OciId("instance", "home", "phx"), a, notAttached, r);
         }},
        {"buckets",
         [&](const std::string& r) {
             std::vector<SStorageBucketInfoLib> buckets;
             return queries->GetBucketListForCompartment(buckets, compartment, 0, r);
         }},
    };
    for (const auto& c : cases) {
        // The three texts are a foreign host, a region with path segments behind it and one with
        // blanks in it.
        for (const std::string region : {"evil.example.com", "uk-london-1/../x", "uk london 1"}) {
            SCOPED_TRACE(std::string(c.name) + " " + region);
            // Plants an older error, so the check below proves that the refusal sets its own
            // message and does not leave the previous one standing.
            queries->SetLastError("an earlier failure");
            EXPECT_FALSE(c.call(region));
            // The count stays at zero through all rows, including the two whose call normally
            // begins with a read in the current region. The region has to be checked before that
            // first read.
            EXPECT_EQ(cloud.RequestCount(), 0u);
            EXPECT_EQ(conn->getRegion(), kHome);
            EXPECT_NE(queries->GetLastError().find("Refusing region"), std::string::npos) << queries->GetLastError();
        }
    }
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(exists);
    // The same calls in a region the connection takes reach the cloud.
    ASSERT_TRUE(queries->GetVMInfoListForHost(list, compartment, "", 0, kHome));
    EXPECT_EQ(list.size(), 1u);
    ExpectAllVerified();
}

// ---- search ----

TEST_F(OciQueriesE2E, NetworkSearchPagesThroughNetworksAndTheirSubnets) {
    OciTenancyState state = OciTenancyState::Basic();
    state.compartments.push_back(Compartment("c", "c", state.tenancy.id));
    const std::string compartment = state.compartments[0].id;
    for (int v = 0; v < 3; ++v) {
        state.vcns.push_back(NewResource<OciVcn>(OciId("vcn", "v" + std::to_string(v), "phx"), compartment,
                                                 "vcn" + std::to_string(v), "AVAILABLE"));
    }
    // Adds a subnet to the network with the given index. An empty domain makes it a regional
    // subnet, which belongs to all domains of its region and so has to pass any domain filter.
    auto subnet = [&](const std::string& unique, int vcn, const std::string& ad) {
        OciSubnet s = NewResource<OciSubnet>(OciId("subnet", unique, "phx"), compartment, unique, "AVAILABLE");
        s.vcnId = state.vcns[static_cast<size_t>(vcn)].id;
        s.availabilityDomain = ad;
        state.subnets.push_back(s);
    };
    subnet("regional", 0, "");
    subnet("ad1", 0, kAd1);
    subnet("ad2", 0, kAd2);
    subnet("other-ad1", 1, kAd1);
    subnet("other-ad1b", 1, kAd1);
    Serve(std::move(state), 2);

    std::vector<SNetworkInfoLib> networks;
    // Asking for the first domain keeps the regional subnet and those of that domain, and drops
    // "ad2". A network without a matching subnet stays in the result with an empty list, as "vcn2"
    // shows.
    ASSERT_TRUE(queries->GetNetworkList(networks, compartment, kAd1, ""));
    ASSERT_EQ(Names(networks), (std::vector<std::string>{"vcn0", "vcn1", "vcn2"}));
    auto subnetNames = [](const SNetworkInfoLib& n) {
        std::vector<std::string> out;
        for (const auto& s : n.vecSubnets) out.push_back(s.strDisplayName);
        return out;
    };
    EXPECT_EQ(subnetNames(networks[0]), (std::vector<std::string>{"regional", "ad1"}));
    EXPECT_EQ(subnetNames(networks[1]), (std::vector<std::string>{"other-ad1", "other-ad1b"}));
    EXPECT_TRUE(networks[2].vecSubnets.empty());

    // Two pages of networks; subnet pages 2, 1 and 1.
    std::vector<std::string> queriesSent;
    std::vector<RecordedRequest> searches;
    for (const auto& r : cloud.Requests()) searches.push_back(r);
    ASSERT_EQ(searches.size(), 6u);
    // The token travels in the address, so the search text must not change between pages. A token
    // belongs to the search that produced it.
    EXPECT_EQ(searches[0].body, searches[1].body);  // the same body for every page
    EXPECT_NE(searches[1].target.find(kEscapedTokenStart), std::string::npos) << searches[1].target;
    for (const auto& r : searches) {
        EXPECT_EQ(r.Header("Host"), "query.us-phoenix-1.oraclecloud.com");
        json_spirit::mObject body;
        ASSERT_TRUE(NqJson::Unserialize(r.body, body)) << r.body;
        EXPECT_EQ(body.size(), 2u);
        EXPECT_EQ(NqJson::GetStringValue(body, "type"), "Structured");
        queriesSent.push_back(NqJson::GetStringValue(body, "query"));
    }
    // The search names the network but no availability domain. The service therefore returns all
    // three subnets of "vcn0", which takes two pages of two, and the client removes "ad2"
    // afterwards.
    const std::string bySubnet = "query Subnet resources where vcnId = '";
    EXPECT_EQ(queriesSent,
              (std::vector<std::string>{"query Vcn resources", "query Vcn resources",
                                        bySubnet + networks[0].strId + "'", bySubnet + networks[0].strId + "'",
                                        bySubnet + networks[1].strId + "'", bySubnet + networks[2].strId + "'"}));

    networks.clear();
    // An empty domain switches the filter off, so the subnet of the second domain is listed too.
    ASSERT_TRUE(queries->GetNetworkList(networks, compartment, "", ""));
    EXPECT_EQ(subnetNames(networks[0]), (std::vector<std::string>{"regional", "ad1", "ad2"}));
    ExpectAllVerified();
}

// ---- one instance with everything linked to it ----

class OciDetailFillE2E : public OciQueriesE2E {
protected:
    // The base sets up the cloud first. The ids are copied into members while the state is still
    // here, because the last step moves it into the tenancy.
    void SetUp() override {
        OciQueriesE2E::SetUp();
        OciTenancyState state = OciTenancyState::Basic();
        state.compartments.push_back(Compartment("c", "c", state.tenancy.id));
        c = state.compartments[0].id;
        const std::string windowsImage = state.images[1].id;

        // A copy of a stock image that is still readable but in state DELETED, as an instance may
        // outlive the image it was launched from.
        OciImage deleted = state.images[0];
        deleted.id = OciId("image", "deletedcustom", "phx");
        deleted.compartmentId = c;
        deleted.lifecycleState = "DELETED";
        state.images.push_back(deleted);

        OciInstance vm = Instance("win", c);
        vm.imageId = windowsImage;
        vm.shape = "VM.Standard.E4.Flex";
        // Fractional values on purpose, so that the test shows how they are turned into the whole
        // numbers of the record.
        vm.ocpus = 2.5;
        vm.memoryInGBs = 15.9;
        vm.initialUser = "opc";
        vm.initialPassword = kPassword;
        winId = vm.id;
        state.instances.push_back(vm);
        OciInstance old = Instance("old", c);
        old.imageId = deleted.id;
        oldId = old.id;
        state.instances.push_back(old);

        // Three VNIC attachments, the middle one detached.
        const char* publicIps[] = {"129.146.1.1", "129.146.2.2", "129.146.3.3"};
        // The attachment with n == 1 is detached, yet its VNIC exists and has a public address. If
        // the state were not looked at, that VNIC would turn up in the list instead of causing an
        // error.
        for (int n = 0; n < 3; ++n) {
            OciVnic vnic = NewResource<OciVnic>(OciId("vnic", "win" + std::to_string(n), "phx"), c, "", "AVAILABLE");
            vnic.privateIp = "10.0.0." + std::to_string(n + 2);
            vnic.publicIp = publicIps[n];
            vnic.hostnameLabel = "win" + std::to_string(n);
            state.vnics.push_back(vnic);
            OciVnicAttachment a = NewResource<OciVnicAttachment>(
                OciId("vnicattachment", "win" + std::to_string(n), "phx"), c, "", n == 1 ? "DETACHED" : "ATTACHED");
            a.instanceId = winId;
            a.vnicId = vnic.id;
            state.vnicAttachments.push_back(a);
        }
        // A data volume over iSCSI, a detached one, and the boot volume.
        for (int n = 0; n < 2; ++n) {
            // The volume with n == 1 is detached and must not appear among the disks. The boot
            // volume has a listing and a record type of its own, so it is added separately below.
            OciVolume v = NewResource<OciVolume>(OciId("volume", "win" + std::to_string(n), "phx"), c, "", "AVAILABLE");
            v.availabilityDomain = kAd1;
            v.sizeInGBs = 100;
            state.volumes.push_back(v);
            OciVolumeAttachment a = NewResource<OciVolumeAttachment>(
                OciId("volumeattachment", "win" + std::to_string(n), "phx"), c, "", n == 0 ? "ATTACHED" : "DETACHED");
            a.availabilityDomain = kAd1;
            a.instanceId = winId;
            a.volumeId = v.id;
            a.iqn = "iqn.2015-12.com.oracleiaas:win" + std::to_string(n);
            state.volumeAttachments.push_back(a);
        }
        OciBootVolume boot = NewResource<OciBootVolume>(OciId("bootvolume", "win", "phx"), c, "", "AVAILABLE");
        boot.availabilityDomain = kAd1;
        boot.sizeInGBs = 256;
        state.bootVolumes.push_back(boot);
        OciBootVolumeAttachment ba =
            NewResource<OciBootVolumeAttachment>(OciId("bootvolumeattachment", "win", "phx"), c, "", "ATTACHED");
        ba.availabilityDomain = kAd1;
        ba.instanceId = winId;
        ba.bootVolumeId = boot.id;
        state.bootVolumeAttachments.push_back(ba);
        Serve(std::move(state));
    }

    static constexpr const char* kPassword = "Init-Pa55word-7!";
    std::string c, winId, oldId;
};

TEST_F(OciDetailFillE2E, EveryMaskBitFillsItsPartFromTheLinkedResources) {
    LogCapture log(7);
    SVMInfoLib vm;
    // Disks are added behind what the caller's record already holds, so the entry placed here has
    // to stay in front.
    vm.vecDisks.resize(1);
    vm.vecDisks[0].strId = "earlier";
    ASSERT_TRUE(
        queries->GetVMInfo("", winId, vm, VM_PROP_VM_GUEST_INFO | VM_PROP_VM_NW_LIST | VM_PROP_VM_DISK_LIST, ""));

    EXPECT_EQ(vm.strId, winId);
    EXPECT_EQ(vm.strUserAccount, c);
    EXPECT_EQ(vm.nOcpus, 2);
    // The gigabytes are cut to a whole number before they are scaled: 15.9 becomes 15, and 15 *
    // 1024 = 15360. Scaling first would give 16281. The 2.5 OCPUs are cut to 2 in the same way.
    EXPECT_EQ(vm.ullMemoryInMB, 15u * 1024u);
    EXPECT_EQ(vm.strOperatingSystem, "Windows");
    EXPECT_EQ(vm.strAdministratorPassword, kPassword);

    EXPECT_EQ(Ids(vm.vecVnics), (std::vector<std::string>{OciId("vnic", "win0", "phx"), OciId("vnic", "win2", "phx")}));
    EXPECT_EQ(vm.strIpAddress, "129.146.3.3");
    // The count covers all three attachments, the detached one included, while the list above
    // holds only the two attached VNICs. The two numbers are not interchangeable.
    EXPECT_EQ(vm.nVnicAttachmentCount, 3);

    ASSERT_EQ(Ids(vm.vecDisks),
              (std::vector<std::string>{"earlier", OciId("volume", "win0", "phx"), OciId("bootvolume", "win", "phx")}));
    // Gigabytes of the service become bytes by a shift of 30 bits: 100 GB gives 107374182400. The
    // 64-bit literal is needed, since the result does not fit into 32 bits.
    EXPECT_EQ(vm.vecDisks[1].ullSizeInBytes, 100ull << 30);
    EXPECT_EQ(vm.vecDisks[1].strIscsiIpPort, "169.254.2.2:3260");
    EXPECT_EQ(vm.vecDisks[1].strIscsiIqn, "iqn.2015-12.com.oracleiaas:win0");
    EXPECT_FALSE(vm.vecDisks[1].bBootable);
    EXPECT_TRUE(vm.vecDisks[2].bBootable);
    EXPECT_EQ(vm.vecDisks[2].ullSizeInBytes, 256ull << 30);
    EXPECT_EQ(vm.nAttachedVolumeCount, 3);

    // The order shows what depends on what. The image is read before the credentials, which are
    // asked for only on Windows. Both attachment listings come before the first volume is read,
    // and only the two attached VNICs are fetched, not the detached one.
    EXPECT_EQ(tenancy->Operations(),
              (std::vector<std::string>{"GetInstance", "GetImage", "GetInstanceInitialCredentials",
                                        "ListVnicAttachments", "GetVnic", "GetVnic", "ListVolumeAttachments",
                                        "ListBootVolumeAttachments", "GetVolume", "GetBootVolume"}));
    EXPECT_FALSE(log.Contains(kPassword)) << "the initial password reached the log";
    ExpectAllVerified();
}

TEST_F(OciDetailFillE2E, DeletedImageLeavesTheSystemEmptyWithoutCredentials) {
    SVMInfoLib vm;
    // A deleted image does not fail the call. The system stays empty, and since it is then not
    // known to be Windows, no request for credentials follows.
    ASSERT_TRUE(queries->GetVMInfo("", oldId, vm, VM_PROP_VM_GUEST_INFO, ""));
    EXPECT_EQ(vm.strOperatingSystem, "");
    EXPECT_EQ(tenancy->Operations(), (std::vector<std::string>{"GetInstance", "GetImage"}));

    tenancy->Reset();
    // With no mask bit set even the Windows instance costs a single request: image, network and
    // disks are read only when they are asked for.
    ASSERT_TRUE(queries->GetVMInfo("", winId, vm, 0, ""));
    EXPECT_EQ(tenancy->Operations(), std::vector<std::string>{"GetInstance"});
}

// ---- catalogue ----

TEST_F(OciQueriesE2E, IdentityCatalogueOverPagesOfOne) {
    OciTenancyState state = OciTenancyState::Basic();
    state.subscriptions.push_back({"LHR", kLondon, "READY"});
    state.compartments.push_back(Compartment("a", "A", state.tenancy.id));
    state.compartments.push_back(Compartment("b", "B", state.tenancy.id));
    state.compartments.push_back(Compartment("a1", "A1", state.compartments[0].id));
    const std::string a = state.compartments[0].id;
    // One item per page, so each listing with more than one entry has to follow its page tokens to
    // be complete.
    Serve(std::move(state), 1);

    std::vector<SRegionInfoLib> regions;
    ASSERT_TRUE(queries->GetRegionInfoList(regions, 0));
    ASSERT_EQ(regions.size(), 5u);
    for (const auto& r : regions) {
        EXPECT_FALSE(r.strRegionKey.empty());
        EXPECT_FALSE(r.strRegionName.empty());
    }

    std::vector<SRegionInfoLib> subscribed;
    ASSERT_TRUE(queries->GetSubscribedRegionInfoList(subscribed, 0));
    ASSERT_EQ(subscribed.size(), 2u);
    EXPECT_EQ(subscribed[0].strRegionName, kHome);
    EXPECT_EQ(subscribed[0].strRegionKey, "PHX");
    EXPECT_TRUE(subscribed[0].bIsHomeRegion);
    EXPECT_EQ(subscribed[1].strRegionName, kLondon);
    EXPECT_FALSE(subscribed[1].bIsHomeRegion);

    std::vector<SDataCenterInfoLib> dcs;
    ASSERT_TRUE(queries->GetDCInfoList(dcs, 0, 0, ""));
    // The data centers are the subscribed regions, not all five: the region name becomes their
    // name and the region key their id.
    EXPECT_EQ(Names(dcs), (std::vector<std::string>{kHome, kLondon}));
    EXPECT_EQ(Ids(dcs), (std::vector<std::string>{"PHX", "LHR"}));

    std::vector<SAvailabilityDomainInfoLib> ads;
    ASSERT_TRUE(queries->GetAvailabilityDomainList(ads, 0, tenancyId, ""));
    EXPECT_EQ(Names(ads), (std::vector<std::string>{kAd1, kAd2, "Uocm:PHX-AD-3"}));

    std::vector<SContainerInfoLib> containers;
    ASSERT_TRUE(queries->GetContainerInfoList(containers, "", 0, ""));
    // Direct children come first and the tenancy itself last, marked as root. "A1" is missing
    // because it hangs below "A" and not below the tenancy.
    EXPECT_EQ(Names(containers), (std::vector<std::string>{"A", "B", "fake-tenancy (root)"}));
    containers.clear();
    ASSERT_TRUE(queries->GetContainerInfoList(containers, a, 0, ""));
    // With a parent given the pattern is the same: its children and then the parent itself, under
    // its plain name.
    EXPECT_EQ(Names(containers), (std::vector<std::string>{"A1", "A"}));

    std::vector<SHostInfoLib> hosts;
    ASSERT_TRUE(queries->GetHostInfoList(hosts, "", 0, ""));
    EXPECT_EQ(Names(hosts), (std::vector<std::string>{"A", "B", "fake-tenancy (root)"}));

    // Two children in pages of one: a second page with a token each time.
    const auto pages = ServedOf("ListCompartments");
    ASSERT_GE(pages.size(), 2u);
    // The first page is asked for without any page argument; an empty one would not be the same
    // request.
    EXPECT_EQ(pages[0].target, "/20160918/compartments?compartmentId=" + tenancyId + "&limit=1");
    EXPECT_NE(pages[1].target.find(kEscapedTokenStart), std::string::npos) << pages[1].target;
    for (const auto& s : tenancy->Served()) EXPECT_EQ(s.status, 200) << s.target;
    ExpectAllVerified();
}

TEST_F(OciQueriesE2E, ShapesAndImagesAsTemplates) {
    OciTenancyState state = OciTenancyState::Basic();
    state.compartments.push_back(Compartment("c", "c", state.tenancy.id));
    const std::string c = state.compartments[0].id;
    OciImage custom = state.images[0];
    custom.id = OciId("image", "custom", "phx");
    custom.compartmentId = c;
    // The blank, "+", "/" and "&" each mean something else in a query. Sent unescaped, "&" would
    // end the name and begin a new argument, and the filter would look for another name.
    custom.displayName = "nightly build + patch/2 & more";
    custom.baseImageId = state.images[0].id;
    state.images.push_back(custom);
    OciImage deleted = custom;
    deleted.id = OciId("image", "deleted", "phx");
    deleted.displayName = "gone";
    deleted.lifecycleState = "DELETED";
    state.images.push_back(deleted);
    const std::string windows = state.images[1].id;
    Serve(std::move(state), 4);

    // Without a domain the service lists each shape once per domain.
    std::vector<SInstanceShapeInfoLib> shapes;
    ASSERT_TRUE(queries->GetInstanceShapeList(shapes, c, ""));
    // Each shape appears once although the service repeats it for each availability domain, so the
    // client has to merge the repeats, also where they arrive on different pages.
    EXPECT_EQ(Names(shapes), (std::vector<std::string>{"BM.Standard2.52", "VM.DenseIO2.8", "VM.Standard.E4.Flex",
                                                       "VM.Standard2.1", "VM.Standard2.2", "VM.Standard2.4"}));
    EXPECT_EQ(shapes[5].nCpus, 4);
    // Memory is given in megabytes: the 60 GB of this shape become 61440.
    EXPECT_EQ(shapes[5].nRamInMB, 60 * 1024);
    shapes.clear();
    ASSERT_TRUE(queries->GetInstanceShapeListForImage(shapes, c, windows, kAd1, ""));
    // Narrowing to the Windows image and one domain removes "VM.DenseIO2.8" from the six shapes
    // above.
    EXPECT_EQ(Names(shapes), (std::vector<std::string>{"BM.Standard2.52", "VM.Standard.E4.Flex", "VM.Standard2.1",
                                                       "VM.Standard2.2", "VM.Standard2.4"}));

    std::vector<SVMInfoLib> templates;
    ASSERT_TRUE(queries->GetTemplateInfoList(templates, c, 0, 0, ""));
    EXPECT_EQ(templates.size(), 4u);
    for (const auto& t : templates) EXPECT_TRUE(t.bIsTemplate);

    templates.clear();
    ASSERT_TRUE(queries->GetTemplateInfoListFilterByName(templates, "nightly build + patch/2 & more", c, 0, 0, ""));
    ASSERT_EQ(Ids(templates), std::vector<std::string>{OciId("image", "custom", "phx")});
    EXPECT_EQ(templates[0].strUserAccount, OciId("image", "oraclelinux8", "phx"));  // the base image
    EXPECT_EQ(templates[0].strFullName, "8");

    SVMInfoLib image;
    ASSERT_TRUE(queries->GetTemplateInfo(windows, image, ""));
    EXPECT_EQ(image.strOperatingSystem, "Windows");
    EXPECT_EQ(image.strLifecycleState, "AVAILABLE");
    SVMInfoLib untouched;
    // The service still answers for a deleted image, so the state has to be checked on the client.
    // The caller's record stays empty rather than being filled with an image that cannot be used.
    EXPECT_FALSE(queries->GetTemplateInfo(OciId("image", "deleted", "phx"), untouched, ""));
    EXPECT_EQ(untouched.strId, "");
    for (const auto& s : tenancy->Served()) EXPECT_EQ(s.status, 200) << s.target;
    ExpectAllVerified();
}

// Names beyond ASCII sent as \u escapes, as many JSON writers send them,
// come back as their letters.
TEST_F(OciQueriesE2E, EscapedNamesListAsTheirLetters) {
    // Checks the helper itself first. The first two characters fit into one escape each; the third
    // lies beyond 16 bits and needs a pair of them, which the reader has to join into a single
    // letter again.
    EXPECT_EQ(EscapeNonAscii("[\"Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80\"]"),
              "[\"Z\\u00fcrich \\u20ac \\ud83d\\ude00\"]");
    OciGenerateOptions options;
    options.nonAsciiNames = true;
    OciTenancyState state = GenerateTenancy(2, 5, options);
    state.escapeNonAscii = true;
    std::vector<std::string> expected;
    for (const auto& i : state.instances)
        if (i.lifecycleState != "TERMINATED") expected.push_back(i.displayName);
    ASSERT_EQ(expected.size(), 10u);
    // The literal is split on purpose. A hex escape takes all hex digits that follow it, so "\xAC"
    // directly before "0-0" would swallow the zero.
    EXPECT_EQ(expected.front(),
              "vm-Z\xC3\xBCrich-\xE2\x82\xAC"
              "0-0");
    Serve(std::move(state), 2);

    std::vector<SVMInfoLib> list;
    ASSERT_TRUE(queries->GetVMInfoList(list, 0, ""));
    std::vector<std::string> names;
    for (const auto& vm : list) names.push_back(vm.strName);
    EXPECT_EQ(names, expected);
    ExpectAllVerified();
}

TEST_F(OciQueriesE2E, VolumesBackupsAndAttachments) {
    OciTenancyState state = GenerateTenancy(1, 4);
    const std::string c = state.compartments[0].id;
    // A copy with an id of its own that the service still returns, in state TERMINATED. It serves
    // the existence check below, where a readable answer does not mean that the disk exists.
    OciVolume terminated = state.volumes[0];
    terminated.id = OciId("volume", "terminated", "phx");
    terminated.lifecycleState = "TERMINATED";
    state.volumes.push_back(terminated);
    const OciInstance vm = state.instances[0];
    const OciVolume volume = state.volumes[0];
    const OciBootVolume boot = state.bootVolumes[0];
    const OciVolumeBackup backup = state.volumeBackups[0];
    const OciBootVolumeBackup bootBackup = state.bootVolumeBackups[0];
    Serve(std::move(state), 1);

    const struct {
        std::string id;
        uint64_t bytes;
    } disks[] = {{volume.id, 50ull << 30}, {boot.id, 47ull << 30}};
    // One call reads both kinds of disk: only the id is filled in, and it is enough to tell a boot
    // volume from a data volume.
    for (const auto& d : disks) {
        SDiskInfoLib disk;
        disk.strId = d.id;
        ASSERT_TRUE(queries->GetVolumeInfo(disk, 0)) << d.id;
        EXPECT_EQ(disk.ullSizeInBytes, d.bytes);
        EXPECT_EQ(disk.strStatus, "AVAILABLE");
        EXPECT_EQ(disk.strCompartmentId, c);
    }

    const struct {
        std::string id;
        bool exists;
    } existence[] = {
        {volume.id, true}, {boot.id, true}, {terminated.id, false}, {OciId("volume", "never", "phx"), false}};
    for (const auto& e : existence) {
        // Starts as the opposite of the expected value, so a call that succeeds without setting
        // its output fails the test.
        bool exists = !e.exists;
        // The call succeeds in all four cases, as "does not exist" is an answer and not an error.
        // A terminated volume and an id the service never held both give false.
        ASSERT_TRUE(queries->CheckIfDiskExists(e.id, exists, "")) << e.id;
        EXPECT_EQ(exists, e.exists) << e.id;
    }

    SSnapshotInfoLib snapshot;
    ASSERT_TRUE(queries->GetSnapshotInfoForSnapshotName(backup.id, snapshot));
    EXPECT_EQ(snapshot.strVolume, volume.id);
    // Snapshot sizes are in megabytes while the disks above are in bytes: the same 50 GB read
    // 51200 here.
    EXPECT_EQ(snapshot.ullSize, 50u * 1024u);  // megabytes
    EXPECT_EQ(snapshot.strStatus, "AVAILABLE");
    ASSERT_TRUE(queries->GetSnapshotInfoForSnapshotName(bootBackup.id, snapshot));
    EXPECT_EQ(snapshot.strVolume, boot.id);

    std::vector<SStorageAttachmentInfoLib> attachments;
    ASSERT_TRUE(queries->GetStorageAttachmentInfo(c, "", attachments, 0, ""));
    // One attachment for each of the four instances, gathered from pages of one.
    EXPECT_EQ(attachments.size(), 4u);
    SStorageAttachmentInfoLib attachment;
    bool notAttached = false;
    ASSERT_TRUE(queries->GetStorageAttachmentForDiskAndInstance(volume.id, vm.id, attachment, notAttached, ""));
    EXPECT_EQ(attachment.strVolumeName, volume.id);
    EXPECT_EQ(attachment.strPort, "3260");
    EXPECT_FALSE(notAttached);
    // The service reads an empty volumeId as no filter: it would answer
    // every attachment of the instance. Refused before the instance is read.
    const size_t sent = cloud.RequestCount();
    SStorageAttachmentInfoLib none;
    EXPECT_FALSE(queries->GetStorageAttachmentForDiskAndInstance("", vm.id, none, notAttached, ""));
    EXPECT_EQ(cloud.RequestCount(), sent);
    EXPECT_EQ(none.strId, "");
    // A refusal must not look like the answer "not attached". A caller that relied on this flag
    // alone could otherwise take an attached disk for a free one.
    EXPECT_FALSE(notAttached);
    EXPECT_EQ(queries->GetLastError(), "Refusing an empty volumeId: the listing would not be narrowed by it");
    // The record filled by the earlier call is used again, so the boot volume's id has to
    // overwrite the data volume's.
    ASSERT_TRUE(queries->GetBootVolumeAttachmentForInstance(vm.id, vm.availabilityDomain, c, attachment, ""));
    EXPECT_EQ(attachment.strVolumeName, boot.id);
    EXPECT_EQ(attachment.strState, "ATTACHED");
    ExpectAllVerified();
}

TEST_F(OciQueriesE2E, NamespaceIsReadOnceAndBucketsArePaged) {
    OciTenancyState state = GenerateTenancy(2, 0);
    const std::string c = state.compartments[1].id;
    Serve(std::move(state), 1);

    std::string ns;
    ASSERT_TRUE(queries->GetNamespaceForTenant(ns));
    EXPECT_EQ(ns, "fakenamespace");
    std::vector<SStorageBucketInfoLib> buckets;
    ASSERT_TRUE(queries->GetBucketListForCompartment(buckets, c, 0, ""));
    EXPECT_EQ(Names(buckets), (std::vector<std::string>{"bucket-1-a", "bucket-1-b"}));
    // The listing reuses the namespace read by the first call, so there is one GetNamespace in
    // all. The two ListBuckets are the two pages of one bucket each.
    EXPECT_EQ(tenancy->Operations(), (std::vector<std::string>{"GetNamespace", "ListBuckets", "ListBuckets"}));
    EXPECT_EQ(ServedOf("ListBuckets")[0].target, "/n/fakenamespace/b/?compartmentId=" + c + "&limit=1");
    ExpectAllVerified();
}

TEST_F(OciQueriesE2E, DatabaseCatalogue) {
    OciTenancyState state = GenerateTenancy(2, 0);
    // The records with index 1 belong to the second compartment. A listing that ignored its
    // compartment would also return those of the first, and the comparisons with a single id would
    // fail.
    const std::string c = state.compartments[1].id;
    const OciDbSystem system = state.dbSystems[1];
    const OciDbHome home = state.dbHomes[1];
    const OciDatabase database = state.databases[1];
    const OciDbBackup backup = state.dbBackups[1];
    Serve(std::move(state));

    std::vector<SOCIDbSystemInfoLib> systems;
    ASSERT_TRUE(queries->GetDbSystemList(systems, c));
    ASSERT_EQ(Ids(systems), std::vector<std::string>{system.id});
    EXPECT_EQ(systems[0].vecSshPublicKeys, system.sshPublicKeys);
    EXPECT_EQ(systems[0].strHostname, system.hostname);

    std::vector<SOCIDbHomeInfoLib> homes;
    // Each level is narrowed by the id of the one above it: homes and nodes by the system,
    // databases by the home, backups by the database. The single records are then read by their
    // own id.
    ASSERT_TRUE(queries->GetDbHomeList(homes, c, system.id));
    EXPECT_EQ(Ids(homes), std::vector<std::string>{home.id});
    std::vector<SOCIDbNodeInfoLib> nodes;
    ASSERT_TRUE(queries->GetDbNodeList(nodes, c, system.id));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].strDbSystemId, system.id);

    std::vector<SOCIDatabaseInfoLib> databases;
    ASSERT_TRUE(queries->GetDatabaseList(databases, c, home.id));
    ASSERT_EQ(Ids(databases), std::vector<std::string>{database.id});
    EXPECT_EQ(databases[0].strDbName, database.dbName);
    // An empty home would not narrow the listing: refused unsent.
    databases.clear();
    const size_t sent = cloud.RequestCount();
    EXPECT_FALSE(queries->GetDatabaseList(databases, c, ""));
    EXPECT_EQ(queries->GetLastError(), "Refusing an empty dbHomeId: the listing would not be narrowed by it");
    EXPECT_EQ(cloud.RequestCount(), sent);

    SOCIDatabaseInfoLib one;
    ASSERT_TRUE(queries->GetDatabaseInfo(one, database.id));
    EXPECT_EQ(one.strDbHomeId, home.id);
    EXPECT_EQ(one.strDbUniqueName, database.dbUniqueName);

    std::vector<SOCIDbBackupInfoLib> backups;
    ASSERT_TRUE(queries->GetDbBackupList(backups, c, database.id));
    ASSERT_EQ(Ids(backups), std::vector<std::string>{backup.id});
    SOCIDbBackupInfoLib oneBackup;
    ASSERT_TRUE(queries->GetDbBackupInfo(oneBackup, backup.id));
    EXPECT_EQ(oneBackup.strDatabaseId, database.id);
    EXPECT_EQ(oneBackup.strTimeEnded, backup.timeEnded);
    ExpectAllVerified();
}

// ---- identifiers from callers and replies ----

TEST_F(OciQueriesE2E, UnsafeIdentifiersAreRefusedBeforeAnyRequest) {
    OciTenancyState state = OciTenancyState::Basic();
    // A network whose identifier would end the quoted literal of the subnet search.
    state.vcns.push_back(
        NewResource<OciVcn>("ocid1.vcn.oc1.phx.x' || vcnId != '", state.tenancy.id, "hostile", "AVAILABLE"));
    Serve(std::move(state));

    // Placed into a path as it is, this id would climb out of the instances and end at the
    // tenancy, so the request would read another kind of resource under a valid signature.
    const std::string escape = "ocid1.instance.oc1.phx.x/../../tenancies/" + tenancyId;
    SVMInfoLib vm;
    SDiskInfoLib disk;
    disk.strId = "ocid1.volume.oc1.phx.v?compartmentId=other";
    SSnapshotInfoLib snapshot;
    SOCIDatabaseInfoLib database;
    SVMInfoLib image;
    const struct {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"instance id with dot segments", [&] { return queries->GetVMInfo("", escape, vm, 0, ""); }},
        {"volume id with a query", [&] { return queries->GetVolumeInfo(disk, 0); }},
        {"backup id with a fragment", [&] { return queries->GetSnapshotInfoForSnapshotName("b#frag", snapshot); }},
        {"image id with a slash", [&] { return queries->GetTemplateInfo("ocid1.image/../x", image, ""); }},
        {"database id with a blank", [&] { return queries->GetDatabaseInfo(database, "db x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = cloud.RequestCount();
        EXPECT_FALSE(c.call());
        // Refused on the client: the count shows that the service was not even asked, which a
        // false result alone would not tell apart from a 404.
        EXPECT_EQ(cloud.RequestCount(), before);
    }

    // A query value stays one argument: the service sees an unknown compartment.
    std::vector<SVMInfoLib> list;
    EXPECT_FALSE(queries->GetVMInfoListForHost(list, tenancyId + "&lifecycleState=RUNNING", "", 0, ""));
    ASSERT_EQ(tenancy->Operations(), std::vector<std::string>{"ListInstances"});
    // If the text were split at "&", the compartment would be the tenancy itself, which exists,
    // and the listing would have succeeded with a filter the caller slipped in.
    EXPECT_EQ(tenancy->Served()[0].status, 404);

    // The search finds the hostile network; its subnets are not searched.
    tenancy->Reset();
    std::vector<SNetworkInfoLib> networks;
    // The call fails as a whole although the search for networks succeeded, so an id from a reply
    // is checked just like one from a caller.
    EXPECT_FALSE(queries->GetNetworkList(networks, tenancyId, "", ""));
    EXPECT_EQ(tenancy->Operations(), std::vector<std::string>{"SearchResources"});
    ExpectAllVerified();
}

// ---- the fake's own contract, which the tests above rely on ----

TEST_F(OciQueriesE2E, TheTenancyAnswersLikeTheServiceToMalformedRequests) {
    OciTenancyState state = OciTenancyState::Basic();
    state.compartments.push_back(Compartment("c", "c", state.tenancy.id));
    const std::string c = state.compartments[0].id;
    for (int i = 0; i < 3; ++i) state.instances.push_back(Instance("i" + std::to_string(i), c));
    Serve(std::move(state));
    const std::string token = FakeOciTenancy::PageToken("ListInstances", 1);
    // The rows below depend on this beginning: "+" in a query is read as a blank, so a token sent
    // without escaping is not the same token any more. A token of plain letters would hide a
    // missing escape.
    ASSERT_EQ(token.compare(0, 4, "++//"), 0) << token;

    // The rows go straight through the connection, since the queries would not build such
    // requests. A route asked of the wrong service gives 404 like an unknown one, while bad
    // arguments give 400.
    const struct {
        const char* name;
        EOracleServiceType service;
        std::string path;
        int status;
        const char* code;
    } cases[] = {
        {"unknown route", ORACLE_SERVICE_IAAS, "/20160918/nothing", 404, "NotAuthorizedOrNotFound"},
        {"route of another service", ORACLE_SERVICE_IDENTITY, "/20160918/instances?compartmentId=" + c, 404,
         "NotAuthorizedOrNotFound"},
        {"missing compartment", ORACLE_SERVICE_IAAS, "/20160918/instances", 400, "MissingParameter"},
        {"empty compartment", ORACLE_SERVICE_IAAS, "/20160918/instances?compartmentId=", 400, "MissingParameter"},
        {"unknown argument", ORACLE_SERVICE_IAAS, "/20160918/instances?compartmentId=" + c + "&colour=red", 400,
         "InvalidParameter"},
        {"repeated argument", ORACLE_SERVICE_IAAS, "/20160918/instances?compartmentId=" + c + "&compartmentId=" + c,
         400, "InvalidParameter"},
        {"bad limit", ORACLE_SERVICE_IAAS, "/20160918/instances?compartmentId=" + c + "&limit=0", 400,
         "InvalidParameter"},
        {"token sent unescaped", ORACLE_SERVICE_IAAS, "/20160918/instances?compartmentId=" + c + "&page=" + token, 400,
         "InvalidParameter"},
        {"token of another listing", ORACLE_SERVICE_IAAS,
         "/20160918/instances?compartmentId=" + c +
             "&page=" + conn->urlEncode(FakeOciTenancy::PageToken("ListVolumes", 1)),
         400, "InvalidParameter"},
        {"unknown compartment", ORACLE_SERVICE_IAAS, "/20160918/instances?compartmentId=ocid1.compartment.oc1..none",
         404, "NotAuthorizedOrNotFound"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        conn->setService(t.service);
        std::string response;
        EXPECT_FALSE(conn->get(t.path, response));
        EXPECT_EQ(conn->getLastHTTPErrorCode(), t.status);
        json_spirit::mObject body;
        ASSERT_TRUE(NqJson::Unserialize(response, body)) << response;
        EXPECT_EQ(NqJson::GetStringValue(body, "code"), t.code);
        EXPECT_FALSE(NqJson::GetStringValue(body, "message").empty());
    }

    // The escaped token resumes the listing after the first item.
    conn->setService(ORACLE_SERVICE_IAAS);
    std::string response;
    ASSERT_TRUE(
        conn->get("/20160918/instances?compartmentId=" + c + "&limit=1&page=" + conn->urlEncode(token), response));
    json_spirit::mArray page;
    ASSERT_TRUE(NqJson::Unserialize(response, page));
    ASSERT_EQ(page.size(), 1u);
    // The token for position 1 skips "i0", and with a limit of 1 only "i1" is returned. The reply
    // then names position 2, in its raw form, which the client has to escape before sending it
    // back.
    EXPECT_EQ(NqJson::GetStringValue(page[0].get_obj(), "id"), OciId("instance", "i1", "phx"));
    EXPECT_NE(conn->getHttpResponseHeader("opc-next-page").find(FakeOciTenancy::PageToken("ListInstances", 2)),
              std::string::npos);
    ExpectAllVerified();
}

TEST_F(OciQueriesE2E, ALifecycleAdvancesOncePerReadUntilTheResourceIsGone) {
    OciTenancyState state = OciTenancyState::Basic();
    OciVolume v = NewResource<OciVolume>(OciId("volume", "new", "phx"), state.tenancy.id, "", "PROVISIONING");
    // Each read first moves to the next state and then answers, so the first read already uses up
    // the first entry. After the last entry the volume stays gone, which is why the fourth and
    // fifth read both give 404.
    v.upcomingStates = {"PROVISIONING", "AVAILABLE", "TERMINATING", OciResource::kGone};
    state.volumes.push_back(v);
    Serve(std::move(state));

    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        SDiskInfoLib disk;
        disk.strId = v.id;
        seen.push_back(queries->GetVolumeInfo(disk, 0) ? disk.strStatus : "404");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"PROVISIONING", "AVAILABLE", "TERMINATING", "404", "404"}));
    // A resource that is gone keeps its place in the state and is only marked, so positions in the
    // vector stay valid for a test.
    EXPECT_TRUE(tenancy->WithState([](OciTenancyState& s) { return s.volumes[0].gone; }));
}

// The compartment index of the listings must never serve a stale state.
TEST_F(OciQueriesE2E, ListingsFollowEveryChangeToTheTenancy) {
    OciTenancyState state = OciTenancyState::Basic();
    state.compartments.push_back(Compartment("a", "a", state.tenancy.id));
    state.compartments.push_back(Compartment("b", "b", state.tenancy.id));
    const std::string a = state.compartments[0].id, b = state.compartments[1].id;
    for (const char* unique : {"a1", "a2", "a3"}) state.instances.push_back(Instance(unique, a));
    state.instances.push_back(Instance("b1", b));
    // Gone after its next read.
    state.instances[1].upcomingStates = {OciResource::kGone};
    Serve(std::move(state), 2);
    auto listed = [&](const std::string& compartment) {
        std::vector<SVMInfoLib> list;
        EXPECT_TRUE(queries->GetVMInfoListForHost(list, compartment, "", 0, ""));
        return Ids(list);
    };
    const std::string a1 = OciId("instance", "a1", "phx"), a2 = OciId("instance", "a2", "phx"),
                      a3 = OciId("instance", "a3", "phx"), b1 = OciId("instance", "b1", "phx"),
                      a4 = OciId("instance", "a4", "phx");
    // The listing still holds "a2", whose next single read ends its life: listing a resource does
    // not move its state on.
    EXPECT_EQ(listed(a), (std::vector<std::string>{a1, a2, a3}));
    EXPECT_EQ(listed(b), std::vector<std::string>{b1});

    // A read that ends a resource's life.
    SVMInfoLib vm;
    EXPECT_FALSE(queries->GetVMInfo("", a2, vm, 0, ""));
    EXPECT_EQ(listed(a), (std::vector<std::string>{a1, a3}));

    // A moved instance and a new one.
    tenancy->WithState([&](OciTenancyState& s) {
        s.instances[0].compartmentId = b;
        s.instances.push_back(Instance("a4", a));
    });
    EXPECT_EQ(listed(a), (std::vector<std::string>{a3, a4}));
    // The moved instance comes before "b1" because the listing follows the order of the state,
    // where it is still the first entry.
    EXPECT_EQ(listed(b), (std::vector<std::string>{a1, b1}));
    ExpectAllVerified();
}

TEST_F(OciQueriesE2E, CannedReadsRepeatTheFirstAnswerOfAGetAndStillVerifySignatures) {
    OciTenancyState state = OciTenancyState::Basic();
    state.compartments.push_back(Compartment("c", "c", state.tenancy.id));
    const std::string c = state.compartments[0].id;
    for (const char* unique : {"i1", "i2", "i3"}) state.instances.push_back(Instance(unique, c));
    Serve(std::move(state));
    tenancy->SetCannedReads(true);
    // The test calls the connection directly, without the queries that would otherwise choose the
    // service, so it has to be set by hand.
    conn->setService(ORACLE_SERVICE_IAAS);
    const std::string path = "/20160918/instances?compartmentId=" + c;
    struct Answer {
        std::string body, nextPage, requestId;
    };
    // Reads the headers straight after the request, because the connection keeps those of its
    // latest answer only.
    auto get = [&](const std::string& target) {
        Answer answer;
        EXPECT_TRUE(conn->get(target, answer.body));
        answer.nextPage = conn->getHttpResponseHeader("opc-next-page");
        answer.requestId = conn->getHttpResponseHeader("opc-request-id");
        return answer;
    };
    const Answer first = get(path + "&limit=2");
    ASSERT_FALSE(first.nextPage.empty());
    // Removing the first instance makes a fresh answer differ from the repeated one; with an
    // unchanged state the comparison would pass either way.
    tenancy->WithState([](OciTenancyState& s) { s.instances.erase(s.instances.begin()); });

    // The same GET: the first answer again, under a request id of its own.
    const Answer again = get(path + "&limit=2");
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(again.nextPage, first.nextPage);
    EXPECT_NE(again.requestId, first.requestId);
    // Another target reads the state as it is now.
    json_spirit::mArray now;
    ASSERT_TRUE(NqJson::Unserialize(get(path + "&limit=3").body, now));
    EXPECT_EQ(now.size(), 2u);
    // Repeated answers count as served requests too: the first, its repeat and the one with the
    // other limit.
    EXPECT_EQ(tenancy->Count("ListInstances"), 3);

    // A signer the cloud does not know is refused before any canned answer.
    COracleCloudInfrastructureConnection stranger(&parser);
    ASSERT_TRUE(
        stranger.connect(tenancyId, std::string(kUser) + "|00:00:00|" + keyFile, PassPhrase(), ORACLE_SERVICE_IAAS));
    std::string response;
    // Asks for the very target whose answer is kept. A 401 here shows that the signature is
    // checked before the kept answer is looked up.
    EXPECT_FALSE(stranger.get(path + "&limit=2", response));
    EXPECT_EQ(stranger.getLastHTTPErrorCode(), 401);
    EXPECT_EQ(cloud.Rejections().size(), 1u);
}

// ---- generated tenancies ----

TEST(OciGeneratedTenancy, LargeTenancyIsConsistent) {
    const OciTenancyState s = GenerateTenancy(10, 1000);
    ASSERT_EQ(s.compartments.size(), 10u);
    ASSERT_EQ(s.instances.size(), 10000u);
    std::set<std::string> instanceIds, ids;
    for (const auto& i : s.instances) instanceIds.insert(i.id);
    EXPECT_EQ(instanceIds.size(), s.instances.size());
    size_t windows = 0, terminated = 0;
    for (const auto& i : s.instances) {
        // Counts instances that have an initial user, which comes to one in five; the terminated
        // ones make up one in ten.
        windows += !i.initialUser.empty();
        terminated += i.lifecycleState == "TERMINATED";
    }
    EXPECT_EQ(windows, 2000u);
    EXPECT_EQ(terminated, 1000u);
    // An attachment that named an instance outside the tenancy would let a detail query run into a
    // 404 that no test had asked for.
    for (const auto& a : s.vnicAttachments) EXPECT_TRUE(instanceIds.count(a.instanceId)) << a.id;
    for (const auto& a : s.volumeAttachments) EXPECT_TRUE(instanceIds.count(a.instanceId)) << a.id;
    for (const auto& a : s.bootVolumeAttachments) {
        EXPECT_TRUE(instanceIds.count(a.instanceId)) << a.id;
        EXPECT_NE(a.bootVolumeId.find(".bootvolume."), std::string::npos);
    }
    // insert reports false in second for an id that is already there, so each duplicate volume id
    // is named on its own.
    for (const auto& v : s.volumes) EXPECT_TRUE(ids.insert(v.id).second) << v.id;
    EXPECT_EQ(s.dbSystems.size(), 10u);
    EXPECT_EQ(s.buckets.size(), 20u);
}

}  // namespace
