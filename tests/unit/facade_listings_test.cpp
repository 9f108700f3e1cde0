// The facade's listings with steps of their own: fills by detail mask, the
// instance search and refresh, sorted listings, key lookup, availability
// domains of a tenancy, object storage and the image-import check.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "facade/OracleCloudWrapper.h"
#include "facade/internal/WrapperParts.h"
#include "parsing/OracleCloudParser.h"
#include "support/ScriptedComponents.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

using Args = std::vector<std::string>;

const EOracleCloudType kClassic = ORACLE_CLOUD_TYPE_CLASSIC;
const EOracleCloudType kOci = ORACLE_CLOUD_TYPE_INFRASTRUCTURE;

// Serves any record type that has both strId and strName; every other field keeps its default.
// Records without an id of their own here, such as Domain, Key and Group, get separate helpers.
template <class T>
T Named(const std::string& id, const std::string& name) {
    T r;
    r.strId = id;
    r.strName = name;
    return r;
}

SHostInfoLib Host(const std::string& id, const std::string& name) { return Named<SHostInfoLib>(id, name); }
SVMInfoLib Vm(const std::string& id, const std::string& name) { return Named<SVMInfoLib>(id, name); }

SDiskInfoLib Disk(const std::string& id) {
    SDiskInfoLib d;
    d.strId = id;
    return d;
}

SAvailabilityDomainInfoLib Domain(const std::string& name) {
    SAvailabilityDomainInfoLib d;
    d.strName = name;
    return d;
}

// The id is derived from the name, so Network("zeta") has the id "net-zeta" and networks with
// different names never share an id.
SNetworkInfoLib Network(const std::string& name) { return Named<SNetworkInfoLib>("net-" + name, name); }

// The key text has a default because most tests look only at names; the public key test passes its
// own texts.
SKeyPairInfoLib Key(const std::string& name, const std::string& key = "ssh-rsa AAAA") {
    SKeyPairInfoLib k;
    k.strName = name;
    k.strKey = key;
    return k;
}

SSecurityGroupInfoLib Group(const std::string& name) {
    SSecurityGroupInfoLib g;
    g.strName = name;
    return g;
}

// CPU count and memory are set apart from each other so that a test can give shapes whose order by
// one differs from their order by the other.
SInstanceShapeInfoLib Shape(const std::string& name, int cpus, int ram) {
    SInstanceShapeInfoLib s;
    s.strName = name;
    s.nCpus = cpus;
    s.nRamInMB = ram;
    return s;
}

// Keeps the order of the list, since the sorting test compares the result element by element.
std::vector<std::string> ShapeNames(const std::vector<SInstanceShapeInfoLib>& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s.strName);
    return out;
}

// ---- Hosts ----

TEST(FacadeHosts, GetHostInfoFetchesWhatTheMaskSelects) {
    // One row gives the mask, whether the stored host already has networks, and the exact sequence
    // of queries the facade must make for them.
    struct Case {
        const char* name;
        UINT64 mask;
        bool networksFilled;
        Args ops;
    };
    // The first row sets two other detail bits rather than none, which shows that only the
    // instance and network bits lead to further queries from a host lookup.
    const std::vector<Case> cases = {
        {"neither bit", VM_PROP_HOST_KEY_PAIR_LIST | VM_PROP_VM_DISK_LIST, false, {"GetHostInfo"}},
        {"instances", VM_PROP_HOST_VM_LIST, false, {"GetHostInfo", "GetVMInfoListForHost"}},
        {"networks", VM_PROP_HOST_NW_LIST, false, {"GetHostInfo", "GetNetworkList"}},
        {"networks already there", VM_PROP_HOST_NW_LIST, true, {"GetHostInfo"}},
        {"both",
         VM_PROP_HOST_VM_LIST | VM_PROP_HOST_NW_LIST,
         false,
         {"GetHostInfo", "GetVMInfoListForHost", "GetNetworkList"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new facade for each case starts with an empty call record, so Ops() holds this case's
        // calls and no others.
        ScriptedFacade f(kOci);
        SHostInfoLib stored = Host("ocid1.compartment.oc1..c", "dev");
        // Networks that come back with the host record itself make the network query unnecessary;
        // the facade must then leave them alone even though the mask has the network bit.
        if (c.networksFilled) stored.vecNetworks = {Network("kept")};
        f.queries->hosts = {stored};
        f.queries->vmsForHost[stored.strId] = {Vm("i1", "web")};
        // Given out of order on purpose: the facade has to turn zeta, Alpha, beta into Alpha,
        // beta, zeta.
        f.queries->networks = {Network("zeta"), Network("Alpha"), Network("beta")};

        SHostInfoLib host;
        ASSERT_TRUE(f->GetHostInfo("dev", "ocid1.compartment.oc1..c", "AD-1", host, c.mask, "r1"));
        EXPECT_EQ(f.script.Ops(), c.ops);
        EXPECT_EQ(f.script.ArgsOf("GetHostInfo")[0],
                  (Args{"dev", "ocid1.compartment.oc1..c", std::to_string(c.mask), "r1"}));
        // The argument checks index the first recorded call, so they run only when there was one.
        // Ops() has already settled whether there should be.
        if (f.script.Count("GetVMInfoListForHost")) {
            // The instance query takes the host's id before its name, the reverse of GetHostInfo,
            // and receives the whole mask rather than just the bit that triggered it.
            EXPECT_EQ(f.script.ArgsOf("GetVMInfoListForHost")[0],
                      (Args{"ocid1.compartment.oc1..c", "dev", std::to_string(c.mask), "r1"}));
            EXPECT_EQ(Ids(host.vecVMs), (Args{"i1"}));
        }
        // The network query gets the host id, the availability domain and the region, but no mask.
        // Its result is sorted by the facade before the caller sees it.
        if (f.script.Count("GetNetworkList")) {
            EXPECT_EQ(f.script.ArgsOf("GetNetworkList")[0], (Args{"ocid1.compartment.oc1..c", "AD-1", "r1"}));
            EXPECT_EQ(Names(host.vecNetworks), (Args{"Alpha", "beta", "zeta"}));
        } else if (c.networksFilled) {
            EXPECT_EQ(Names(host.vecNetworks), (Args{"kept"}));
        }
    }
}

// Each query in the chain is made to fail in turn; the call must return false and make no query
// after the failing one.
TEST(FacadeHosts, AFailedStepEndsTheFillWithFalse) {
    ScriptedFacade f(kOci);
    f.queries->hosts = {Host("c1", "one")};
    SHostInfoLib host;
    f.script.Fail("GetHostInfo");
    EXPECT_FALSE(f->GetHostInfo("one", "c1", "", host, VM_PROP_ALL, ""));
    EXPECT_EQ(f.script.Ops(), (Args{"GetHostInfo"}));

    // Drops the calls recorded so far, so the next Ops() check sees only what FillHostInfoDetails
    // does.
    f.script.Clear();
    // Instances are fetched before networks, so with every bit set a failure here must also keep
    // GetNetworkList from being called.
    f.script.Fail("GetVMInfoListForHost");
    EXPECT_FALSE(f->FillHostInfoDetails(host, "", VM_PROP_ALL, ""));
    EXPECT_EQ(f.script.Ops(), (Args{"GetVMInfoListForHost"}));

    // The network step's answer is the fill's.
    ScriptedFacade g(kOci);
    g.script.Fail("GetNetworkList");
    EXPECT_FALSE(g->FillHostInfoDetails(host, "", VM_PROP_HOST_NW_LIST, ""));
}

TEST(FacadeHosts, GetHostInfoListFillsEachHostWithoutAnAvailabilityDomainUntilOneFails) {
    ScriptedFacade f(kClassic);
    f.queries->hosts = {Host("", "alice"), Host("", "bob"), Host("", "carol")};
    f.queries->vmsForHost[""] = {Vm("/Compute-d/x/vm1", "vm1")};
    std::vector<SHostInfoLib> list;
    ASSERT_TRUE(f->GetHostInfoList(list, "/Compute-d/", VM_PROP_HOST_VM_LIST | VM_PROP_HOST_NW_LIST, "r1"));
    // The path prefix, the mask and the region reach the listing query unchanged; the fill of each
    // host follows from the same mask.
    EXPECT_EQ(f.script.ArgsOf("GetHostInfoList")[0],
              (Args{"/Compute-d/", std::to_string(VM_PROP_HOST_VM_LIST | VM_PROP_HOST_NW_LIST), "r1"}));
    EXPECT_EQ(f.script.Count("GetVMInfoListForHost"), 3u);
    for (const Args& args : f.script.ArgsOf("GetNetworkList")) EXPECT_EQ(args[1], "");
    // Index 1 on both levels: the second call, and its host name argument. It shows that the hosts
    // are filled in the order they were listed.
    EXPECT_EQ(f.script.ArgsOf("GetVMInfoListForHost")[1][1], "bob");

    ScriptedFacade g(kClassic);
    g.queries->hosts = f.queries->hosts;
    // The third argument picks which call fails, counted from one. With three hosts the second
    // fill fails, so exactly two instance queries are recorded and carol is never asked about.
    g.script.Fail("GetVMInfoListForHost", "", 2);
    list.clear();
    EXPECT_FALSE(g->GetHostInfoList(list, "", VM_PROP_HOST_VM_LIST, ""));
    EXPECT_EQ(g.script.Count("GetVMInfoListForHost"), 2u);
    // A failed fill does not take back the listing: all three hosts stay in the caller's list,
    // though the last of them has no details.
    EXPECT_EQ(list.size(), 3u);

    // When the listing itself fails there is nothing to fill, so no query for instances may
    // follow.
    ScriptedFacade h(kClassic);
    h.script.Fail("GetHostInfoList");
    EXPECT_FALSE(h->GetHostInfoList(list, "", VM_PROP_HOST_VM_LIST, ""));
    EXPECT_EQ(h.script.Ops(), (Args{"GetHostInfoList"}));
}

// ---- Instances ----

TEST(FacadeInstances, DoesVMExistListsTheHostOrEverythingAndAppendsEveryExactMatch) {
    ScriptedFacade f(kOci);
    // Two exact matches, one other name and one that differs only in case. "Web" must not match
    // "web", so i1 and i3 are the only hits.
    f.queries->vmsForHost["c1"] = {Vm("i1", "web"), Vm("i2", "db"), Vm("i3", "web"), Vm("i4", "Web")};
    f.queries->vms = {Vm("i9", "web")};

    // An entry from before the call shows that matches are appended and the list is not cleared.
    std::vector<SVMInfoLib> matches = {Vm("earlier", "x")};
    bool exists = false;
    ASSERT_TRUE(f->DoesVMExist("web", matches, "c1", "r1", exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(Ids(matches), (Args{"earlier", "i1", "i3"}));
    // The host id is passed as both id and name, because the caller gives only an id. Mask 0 asks
    // for no details, as the search needs only names.
    EXPECT_EQ(f.script.ArgsOf("GetVMInfoListForHost")[0], (Args{"c1", "c1", "0", "r1"}));

    // With no host given the search goes over the whole instance list instead. The same vector is
    // used again, so i9 lands behind the three entries already there.
    ASSERT_TRUE(f->DoesVMExist("web", matches, "", "r2", exists));
    EXPECT_EQ(f.script.ArgsOf("GetVMInfoList")[0], (Args{"0", "r2"}));
    EXPECT_EQ(Ids(matches), (Args{"earlier", "i1", "i3", "i9"}));

    // No match leaves exists as the caller set it.
    exists = true;
    // The call still returns true: finding nothing is not a failure. A caller must therefore set
    // exists to false beforehand, or an old true looks like a match.
    EXPECT_TRUE(f->DoesVMExist("none", matches, "c1", "", exists));
    EXPECT_TRUE(exists);

    // Only the listing of everything is made to fail, which is the path an empty host id takes.
    f.script.Fail("GetVMInfoList");
    exists = false;
    EXPECT_FALSE(f->DoesVMExist("web", matches, "", "", exists));
    EXPECT_FALSE(exists);
}

// Nothing is selected, so the call succeeds before it reaches any query and the record stays as
// the caller gave it.
TEST(FacadeInstances, FillVMInfoDetailsWithMaskZeroAsksNothing) {
    ScriptedFacade f(kOci);
    SVMInfoLib vm = Vm("i1", "web");
    EXPECT_TRUE(f->FillVMInfoDetails(vm, 0, "r1"));
    EXPECT_TRUE(f.script.Calls().empty());
}

TEST(FacadeInstances, FillVMInfoDetailsLooksTheRecordUpByItsOwnNameAndId) {
    ScriptedFacade f(kOci);
    SVMInfoLib stored = Vm("i1", "web");
    stored.strState = "RUNNING";
    f.queries->vms = {stored};
    // The caller's record has only a name and an id; its state is left unset so that RUNNING can
    // have come only from the query's answer.
    SVMInfoLib vm = Vm("i1", "web");
    EXPECT_TRUE(f->FillVMInfoDetails(vm, VM_PROP_VM_GUEST_INFO, "r1"));
    EXPECT_EQ(f.script.ArgsOf("GetVMInfo")[0], (Args{"web", "i1", std::to_string(VM_PROP_VM_GUEST_INFO), "r1"}));
    EXPECT_EQ(vm.strState, "RUNNING");
}

// The lookup fills lists by appending, so a refresh has to start from empty lists and put the old
// ones back if the query fails.
TEST(FacadeInstances, ARefreshWithTheDiskBitGivesTheSameDisksAsTheFirstFill) {
    ScriptedFacade f(kOci);
    SVMInfoLib stored = Vm("i1", "web");
    stored.vecDisks = {Disk("boot"), Disk("data")};
    f.queries->vms = {stored};

    SVMInfoLib vm = Vm("i1", "web");
    ASSERT_TRUE(f->FillVMInfoDetails(vm, VM_PROP_VM_DISK_LIST, ""));
    EXPECT_EQ(Ids(vm.vecDisks), (Args{"boot", "data"}));
    // The count follows the disks in the list: boot and data make 2.
    EXPECT_EQ(vm.nAttachedVolumeCount, 2);
    // The second fill works on a record that already holds two disks. If the new ones were added
    // to them, there would be four disks and a count to match; the network bit must not change
    // this either.
    ASSERT_TRUE(f->FillVMInfoDetails(vm, VM_PROP_VM_DISK_LIST | VM_PROP_VM_NW_LIST, ""));
    EXPECT_EQ(Ids(vm.vecDisks), (Args{"boot", "data"}));
    EXPECT_EQ(vm.nAttachedVolumeCount, 2);

    // A failed refresh keeps the disks it had.
    f.script.Fail("GetVMInfo");
    EXPECT_FALSE(f->FillVMInfoDetails(vm, VM_PROP_VM_DISK_LIST, ""));
    EXPECT_EQ(Ids(vm.vecDisks), (Args{"boot", "data"}));
    EXPECT_EQ(vm.nAttachedVolumeCount, 2);

    // Without the disk bit the record's disks are not touched.
    ScriptedFacade g(kOci);
    g.queries->vms = {stored};
    // The record comes over from the first facade with its two disks, and the stored one has two
    // as well, so a lookup that touched the list would show up as a longer one.
    EXPECT_TRUE(g->FillVMInfoDetails(vm, VM_PROP_VM_NW_LIST, ""));
    EXPECT_EQ(Ids(vm.vecDisks), (Args{"boot", "data"}));
}

TEST(FacadeInstances, FillVMInfoListDetailsStopsAtTheFirstFailure) {
    ScriptedFacade f(kOci);
    std::vector<SVMInfoLib> list = {Vm("i1", "a"), Vm("i2", "b"), Vm("i3", "c")};
    EXPECT_TRUE(f->FillVMInfoListDetails(list, VM_PROP_VM_GUEST_INFO, ""));
    EXPECT_EQ(f.script.Count("GetVMInfo"), 3u);

    f.script.Clear();
    // The second of three lookups fails, so the count stops at 2 and the third record is not asked
    // about.
    f.script.Fail("GetVMInfo", "", 2);
    EXPECT_FALSE(f->FillVMInfoListDetails(list, VM_PROP_VM_GUEST_INFO, ""));
    EXPECT_EQ(f.script.Count("GetVMInfo"), 2u);
}

// ---- Refreshing a record ----

// Every detail bit on both generations: a second fill gives the record the
// first gave, whole, although the lookups append to the lists they fill;
// a failed fill leaves the record as it was.
TEST(FacadeRefills, TwoFillsGiveTheSameRecordForEveryDetailBit) {
    // Every list in the stored record has at least one entry, so a fill that appended to an old
    // list would change the record's text.
    SVMInfoLib stored = Vm("i1", "web");
    stored.strState = "running";
    stored.vecDisks = {Disk("boot"), Disk("data")};
    stored.vecVnics.resize(1);
    stored.vecVnics[0].strSubnetId = "subnet-1";
    stored.vecKeyPairs = {Key("ops")};
    stored.vecSecurityGroups = {Group("default")};
    // Two cloud types times 64 bits gives 128 rounds, each with its own facade. Bits that select
    // nothing are included, since they too must leave a record stable.
    for (EOracleCloudType type : {kClassic, kOci}) {
        for (int bit = 0; bit < 64; ++bit) {
            // The one is widened to 64 bits before the shift; shifting a plain int by 32 or more
            // would be undefined.
            const UINT64 mask = UINT64(1) << bit;
            SCOPED_TRACE((type == kOci ? "OCI bit " : "Classic bit ") + std::to_string(bit));
            ScriptedFacade f(type);
            f.queries->vms = {stored};
            f.queries->vmsForHost["c1"] = {Vm("i1", "web"), Vm("i2", "db")};
            f.queries->networks = {Network("b"), Network("a")};
            f.queries->keyPairs = {Key("zed"), Key("adam")};
            f.queries->securityGroups = {Group("web"), Group("db")};

            SVMInfoLib vm = Vm("i1", "web");
            ASSERT_TRUE(f->FillVMInfoDetails(vm, mask, "r1"));
            // The text of the whole record is compared instead of single fields, so a change in a
            // field nobody thought of also fails the test.
            const std::string vmOnce = RecordText(vm);
            ASSERT_TRUE(f->FillVMInfoDetails(vm, mask, "r1"));
            EXPECT_EQ(RecordText(vm), vmOnce);

            SHostInfoLib host = Host("c1", "dev");
            ASSERT_TRUE(f->FillHostInfoDetails(host, "AD-1", mask, "r1"));
            const std::string hostOnce = RecordText(host);
            ASSERT_TRUE(f->FillHostInfoDetails(host, "AD-1", mask, "r1"));
            EXPECT_EQ(RecordText(host), hostOnce);

            SDataCenterInfoLib dc;
            dc.strName = "dom1";
            // The data centre fill takes two masks. The bit under test goes into both, so it is
            // tried in whichever one the facade looks at.
            ASSERT_TRUE(f->FillDCInfoDetails(dc, mask, mask, "r1"));
            const std::string dcOnce = RecordText(dc);
            ASSERT_TRUE(f->FillDCInfoDetails(dc, mask, mask, "r1"));
            EXPECT_EQ(RecordText(dc), dcOnce);

            // A lookup that fails gives the lists back.
            for (const char* op :
                 {"GetVMInfo", "GetVMInfoListForHost", "GetNetworkList", "GetKeyPairList", "GetSecurityGroupList"})
                f.script.Fail(op);
            // The return values are not checked, because they depend on the bit: a fill that needs
            // no query can still succeed. What has to hold for every bit is that the three records
            // are unchanged.
            f->FillVMInfoDetails(vm, mask, "r1");
            f->FillHostInfoDetails(host, "AD-1", mask, "r1");
            f->FillDCInfoDetails(dc, mask, mask, "r1");
            EXPECT_EQ(RecordText(vm), vmOnce);
            EXPECT_EQ(RecordText(host), hostOnce);
            EXPECT_EQ(RecordText(dc), dcOnce);
        }
    }
}

// Texts the caller keeps in the record or list a call fills are read as they
// were passed: a fill may rewrite them, and a list that grows moves them.
TEST(FacadeRefills, ArgumentsHeldInTheFilledRecordsAreReadAsPassed) {
    // The run function makes a call whose arguments live inside the record or list being filled;
    // check then looks at what the queries were given. It is null where run has already checked
    // all that matters.
    struct Case {
        const char* name;
        std::function<void(ScriptedFacade&)> run;
        std::function<void(ScriptedFacade&)> check;
    };
    const std::vector<Case> cases = {
        {"FillVMInfoListDetails with the first record's region",
         [](ScriptedFacade& f) {
             f.queries->vms = {Vm("i1", "a"), Vm("i2", "b")};  // no region: the fill empties the first's
             std::vector<SVMInfoLib> list = {Vm("i1", "a"), Vm("i2", "b")};
             // Only the first record has a region. Its own fill replaces it with a stored record
             // that has none, so the second lookup gets r1 only if the region was kept from before
             // the first fill.
             list[0].strRegion = "r1";
             EXPECT_TRUE(f->FillVMInfoListDetails(list, VM_PROP_VM_GUEST_INFO, list[0].strRegion));
         },
         [](ScriptedFacade& f) {
             // Index 3 is the region, after name, id and mask.
             for (const Args& a : f.script.ArgsOf("GetVMInfo")) EXPECT_EQ(a[3], "r1");
             EXPECT_EQ(f.script.Count("GetVMInfo"), 2u);
         }},
        {"GetHostInfo with names, domain and region of the host's record",
         [](ScriptedFacade& f) {
             f.queries->hosts = {Host("c1", "dev")};
             f.queries->networks = {Network("n")};
             SHostInfoLib host = Host("c1", "dev");
             // The two reserved fields serve only as storage inside the host being filled. The
             // stored host leaves them unset, so the lookup overwrites both before the later
             // queries need them.
             host.strReserved3 = "AD-1";
             host.strReserved4 = "r1";
             EXPECT_TRUE(f->GetHostInfo(host.strName, host.strId, host.strReserved3, host,
                                        VM_PROP_HOST_VM_LIST | VM_PROP_HOST_NW_LIST, host.strReserved4));
         },
         [](ScriptedFacade& f) {
             // Both queries run after the host record was replaced, so they show whether domain
             // and region still have the values passed in.
             EXPECT_EQ(f.script.ArgsOf("GetVMInfoListForHost")[0][3], "r1");
             EXPECT_EQ(f.script.ArgsOf("GetNetworkList")[0], (Args{"c1", "AD-1", "r1"}));
         }},
        {"DoesVMExist with the name of an earlier match",
         [](ScriptedFacade& f) {
             f.queries->vmsForHost["c1"] = {Vm("i1", "web"), Vm("i2", "db"), Vm("i3", "web")};
             std::vector<SVMInfoLib> matches = {Vm("earlier", "web")};
             // Asks for a capacity equal to the size, so that the first append is likely to move
             // the elements and with them the name being searched for.
             matches.shrink_to_fit();
             bool exists = false;
             EXPECT_TRUE(f->DoesVMExist(matches[0].strName, matches, "c1", "", exists));
             // Adding i1 can already move the list; i3 is found only if the name is still readable
             // for the comparisons after that.
             EXPECT_EQ(Ids(matches), (Args{"earlier", "i1", "i3"}));
         },
         nullptr},
        {"GetDCInfoList with the region named by a listed data centre",
         [](ScriptedFacade& f) {
             SDataCenterInfoLib listed;
             listed.strName = "r1";
             // The query appends two data centres to the one in the list, which makes three. The
             // region text sits in that first element, which moves if the list has to grow.
             f.queries->dataCenters = {listed, listed};
             std::vector<SDataCenterInfoLib> list = {listed};
             list.shrink_to_fit();
             EXPECT_TRUE(f->GetDCInfoList(list, VM_PROP_HOST_NW_LIST, 0, list[0].strName));
             // Three key pair queries are expected after this, not two: the fill goes over the
             // whole list, including the entry the caller already had.
             EXPECT_EQ(list.size(), 3u);
         },
         [](ScriptedFacade& f) { EXPECT_EQ(f.script.Count("GetKeyPairList"), 3u); }},
        {"GetAvailabilityDomainListForTenancy with the region named by a listed domain",
         [](ScriptedFacade& f) {
             f.queries->containers = {Named<SContainerInfoLib>("c1", "one"), Named<SContainerInfoLib>("c2", "two")};
             f.queries->domainsFor["c1"] = {Domain("AD-1")};
             f.queries->domainsFor["c2"] = {Domain("AD-2")};
             // The list's only entry supplies the region. Adding AD-1 from the first compartment
             // can move it before the second compartment is queried, and both queries must still
             // get r1.
             std::vector<SAvailabilityDomainInfoLib> list = {Domain("r1")};
             list.shrink_to_fit();
             EXPECT_TRUE(f->GetAvailabilityDomainListForTenancy(list, "", list[0].strName));
         },
         [](ScriptedFacade& f) {
             // The region is the last argument of this query, after the mask and the compartment.
             for (const Args& a : f.script.ArgsOf("GetAvailabilityDomainList")) EXPECT_EQ(a.back(), "r1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFacade f(kOci);
        c.run(f);
        // An empty std::function tests as false; calling it would throw.
        if (c.check) c.check(f);
    }
}

// ---- Data centres ----

TEST(FacadeDataCentres, TheNetworkBitFillsEveryDataCentresSortedKeysAndSecurityLists) {
    ScriptedFacade f(kClassic);
    SDataCenterInfoLib dc1, dc2;
    dc1.strName = "dom1";
    dc2.strName = "dom2";
    f.queries->dataCenters = {dc1, dc2};
    // The mixed case matters: sorted by plain character codes, capitals would come before all
    // small letters and "Default" would precede "db". The expected order db, Default, web ignores
    // case.
    f.queries->keyPairs = {Key("zed"), Key("Adam"), Key("mia")};
    f.queries->securityGroups = {Group("web"), Group("Default"), Group("db")};

    std::vector<SDataCenterInfoLib> list;
    // The first mask decides what is filled; the second, 9 here, is only followed through to the
    // listing query.
    ASSERT_TRUE(f->GetDCInfoList(list, VM_PROP_HOST_NW_LIST, 9, "r1"));
    EXPECT_EQ(f.script.ArgsOf("GetDCInfoList")[0], (Args{std::to_string(VM_PROP_HOST_NW_LIST), "9", "r1"}));
    ASSERT_EQ(list.size(), 2u);
    for (const SDataCenterInfoLib& dc : list) {
        EXPECT_EQ(Names(dc.vecKeyPairs), (Args{"Adam", "mia", "zed"}));
        EXPECT_EQ(Names(dc.vecSecurityGroups), (Args{"db", "Default", "web"}));
    }
    // The data centres are filled one after the other, keys before security lists, so the pair of
    // queries appears twice in this order.
    EXPECT_EQ(f.script.Ops(), (Args{"GetDCInfoList", "GetKeyPairList", "GetSecurityGroupList", "GetKeyPairList",
                                    "GetSecurityGroupList"}));
}

TEST(FacadeDataCentres, WithoutTheNetworkBitNothingMoreIsFetched) {
    ScriptedFacade f(kClassic);
    f.queries->dataCenters = {SDataCenterInfoLib()};
    std::vector<SDataCenterInfoLib> list;
    // The network bit is set in the second mask and a different bit in the first. Nothing more is
    // fetched, which shows that only the first mask selects the fill.
    ASSERT_TRUE(f->GetDCInfoList(list, VM_PROP_HOST_KEY_PAIR_LIST, VM_PROP_HOST_NW_LIST, ""));
    EXPECT_EQ(f.script.Ops(), (Args{"GetDCInfoList"}));
}

TEST(FacadeDataCentres, AFailedStepEndsTheFill) {
    ScriptedFacade f(kClassic);
    f.queries->dataCenters = {SDataCenterInfoLib(), SDataCenterInfoLib()};
    // The very first key pair query fails, so neither the security lists of that data centre nor
    // anything of the second one may be asked for.
    f.script.Fail("GetKeyPairList", "", 1);
    std::vector<SDataCenterInfoLib> list;
    EXPECT_FALSE(f->GetDCInfoList(list, VM_PROP_HOST_NW_LIST, 0, ""));
    EXPECT_EQ(f.script.Ops(), (Args{"GetDCInfoList", "GetKeyPairList"}));

    ScriptedFacade g(kClassic);
    g.queries->dataCenters = {SDataCenterInfoLib(), SDataCenterInfoLib()};
    // Here the keys of the first data centre succeed and its security lists fail, so the fill ends
    // one query later than above.
    g.script.Fail("GetSecurityGroupList", "", 1);
    list.clear();
    EXPECT_FALSE(g->GetDCInfoList(list, VM_PROP_HOST_NW_LIST, 0, ""));
    EXPECT_EQ(g.script.Ops(), (Args{"GetDCInfoList", "GetKeyPairList", "GetSecurityGroupList"}));

    ScriptedFacade h(kClassic);
    h.script.Fail("GetDCInfoList");
    EXPECT_FALSE(h->GetDCInfoList(list, VM_PROP_HOST_NW_LIST, 0, ""));
    EXPECT_EQ(h.script.Ops(), (Args{"GetDCInfoList"}));
}

// ---- Sorted listings ----

TEST(FacadeSortedListings, EachSortsOnlyWhatASuccessfulQueryGave) {
    // The call hands back the facade's answer and writes the names it found to order, so listings
    // of four record types can share one loop.
    struct Case {
        const char* op;
        std::function<bool(COracleCloudWrapper&, Args& order)> call;
        Args sorted, unsorted, args;
    };
    const std::vector<Case> cases = {
        {"GetKeyPairList",
         [](COracleCloudWrapper& w, Args& order) {
             std::vector<SKeyPairInfoLib> list;
             const bool ok = w.GetKeyPairList(list);
             order = Names(list);
             return ok;
         },
         {"b", "C", "d"},
         {"d", "b", "C"},
         {}},
        {"GetSecurityGroupList",
         [](COracleCloudWrapper& w, Args& order) {
             std::vector<SSecurityGroupInfoLib> list;
             const bool ok = w.GetSecurityGroupList(list, "r1");
             order = Names(list);
             return ok;
         },
         {"b", "C", "d"},
         {"d", "b", "C"},
         {}},
        {"GetNetworkList",
         [](COracleCloudWrapper& w, Args& order) {
             std::vector<SNetworkInfoLib> list;
             const bool ok = w.GetNetworkList(list, "c", "ad", "r1");
             order = Names(list);
             return ok;
         },
         {"b", "C", "d"},
         {"d", "b", "C"},
         {"c", "ad", "r1"}},
        {"GetInstanceShapeList",
         [](COracleCloudWrapper& w, Args& order) {
             std::vector<SInstanceShapeInfoLib> list;
             const bool ok = w.GetInstanceShapeList(list, "c", "r1");
             order = ShapeNames(list);
             return ok;
         },
         {"small", "medium", "large"},
         {"large", "small", "medium"},
         {"c", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        ScriptedFacade f(kOci);
        // The names come in the order d, b, C and must leave as b, C, d. Sorting by character code
        // would put the capital C first.
        f.queries->keyPairs = {Key("d"), Key("b"), Key("C")};
        f.queries->securityGroups = {Group("d"), Group("b"), Group("C")};
        f.queries->networks = {Network("d"), Network("b"), Network("C")};
        // The expected order small, medium, large follows the CPU counts 1, 2, 4. By memory it
        // would be medium, large, small, and by name large, medium, small, so neither can pass by
        // accident.
        f.queries->shapes = {Shape("large", 4, 1024), Shape("small", 1, 4096), Shape("medium", 2, 512)};
        Args order;
        ASSERT_TRUE(c.call(*f.facade, order));
        EXPECT_EQ(order, c.sorted);
        EXPECT_EQ(f.script.ArgsOf(c.op), (std::vector<Args>{c.args}));

        // The same facade now has this query fail, and the failure must reach the caller as false.
        f.script.Fail(c.op);
        EXPECT_FALSE(c.call(*f.facade, order));
    }
}

TEST(FacadeSortedListings, AFailedListingIsNotSorted) {
    // A query that appends and then fails: the facade leaves the order alone.
    class FailingAfterListing : public ScriptedQueries {
    public:
        using ScriptedQueries::ScriptedQueries;
        bool GetKeyPairList(std::vector<SKeyPairInfoLib>& list) override {
            // The inherited listing puts the keys into the list in their given order, and only
            // then is failure reported, so the facade has a filled list together with a false
            // answer.
            ScriptedQueries::GetKeyPairList(list);
            return false;
        }
    };
    // Declared before the facade, so it is destroyed after it; the parts below all take it.
    ComponentScript script;
    // The parts are put together by hand so that the failing queries class can take the place of
    // the usual one. The parser comes first because connection, queries and operations all need
    // it.
    COracleCloudParser* parser = new COracleCloudParser();
    auto* connection = new ScriptedFacadeConnection(script, parser);
    auto* queries = new FailingAfterListing(script, connection, parser);
    queries->keyPairs = {Key("d"), Key("b"), Key("C")};
    auto facade = internal::WrapperParts::Make(kClassic, parser, connection, queries,
                                               new ScriptedOperations(script, connection, parser));
    std::vector<SKeyPairInfoLib> list;
    EXPECT_FALSE(facade->GetKeyPairList(list));
    // The order is still the one the query gave; a sort would have made it b, C, d.
    EXPECT_EQ(Names(list), (Args{"d", "b", "C"}));
}

// ---- Public key ----

TEST(FacadeKeys, GetPublicKeyForKeyNameAnswersTheKeyTextOrSaysWhyNot) {
    ScriptedFacade f(kClassic);
    f.queries->keyPairs = {Key("/Compute-d/u/mine", "ssh-rsa AAAAmine"), Key("/Compute-d/u/blank", "")};
    LogCapture log;
    // A marker text that no stored key has, so any write to the output on a failed call would be
    // noticed.
    std::string key = "unchanged";

    EXPECT_FALSE(f->GetPublicKeyForKeyName("", key));
    EXPECT_TRUE(log.ContainsAt(1, "Cannot fetch public key as an empty key name was provided"));
    // An empty name is turned down before any query is made.
    EXPECT_TRUE(f.script.Calls().empty());

    // The first name has a record without a key text, the second has no record. Both give the same
    // result and the same log line.
    for (const char* name : {"/Compute-d/u/blank", "/Compute-d/u/missing"}) {
        EXPECT_FALSE(f->GetPublicKeyForKeyName(name, key));
        EXPECT_TRUE(log.ContainsAt(1, std::string("Failed to fetch public key for key [") + name + "]")) << log.Text();
    }
    // The loop has already made two lookups, so the third is the one for "mine". The key exists,
    // which means the false comes from the failed query alone.
    f.script.Fail("GetKeyInfoForKeyName", "", 3);
    EXPECT_FALSE(f->GetPublicKeyForKeyName("/Compute-d/u/mine", key));
    EXPECT_EQ(key, "unchanged");

    // The failure was set for the third lookup only, so the same name succeeds on the fourth.
    EXPECT_TRUE(f->GetPublicKeyForKeyName("/Compute-d/u/mine", key));
    EXPECT_EQ(key, "ssh-rsa AAAAmine");
}

// ---- Availability domains of a tenancy ----

TEST(FacadeDomains, EachAvailabilityDomainIsListedOnceWhateverTheNumberOfCompartments) {
    ScriptedFacade f(kOci);
    SContainerInfoLib c1, c2, c3;
    c1.strId = "c1";
    c2.strId = "c2";
    c3.strId = "c3";
    f.queries->containers = {c1, c2, c3};
    SAvailabilityDomainInfoLib ad1, ad2;
    ad1.strName = "AD-1";
    ad2.strName = "AD-2";
    for (const char* c : {"c1", "c2", "c3"}) {
        // Each compartment returns the same two domain names with its own id in them, so the
        // records differ between compartments although the domains are the same.
        ad1.strCompartmentId = ad2.strCompartmentId = c;
        f.queries->domainsFor[c] = {ad1, ad2};
    }

    std::vector<SAvailabilityDomainInfoLib> list;
    ASSERT_TRUE(f->GetAvailabilityDomainListForTenancy(list, "tenancy", "r1"));
    // Three compartments with two domains each give six records, which come down to two because
    // the name decides what counts as a repeat.
    EXPECT_EQ(Names(list), (Args{"AD-1", "AD-2"}));
    // The record met first is the one that is kept, so the compartment id is that of c1.
    EXPECT_EQ(list[0].strCompartmentId, "c1");
    EXPECT_EQ(f.script.ArgsOf("GetContainerInfoList")[0], (Args{"tenancy", "0", "r1"}));
    // Repeats are dropped from the results, not avoided in the queries: every compartment is still
    // asked, in the order listed.
    EXPECT_EQ(f.script.ArgsOf("GetAvailabilityDomainList"),
              (std::vector<Args>{{"0", "c1", "r1"}, {"0", "c2", "r1"}, {"0", "c3", "r1"}}));
}

TEST(FacadeDomains, AFailedStepCopiesTheQueriesMessage) {
    ScriptedFacade f(kOci);
    // The message has quotation marks of its own, and these must still be there in the facade's
    // last error: the text is copied, not reworded.
    f.script.Fail("GetContainerInfoList", "\"no compartments\"");
    std::vector<SAvailabilityDomainInfoLib> list;
    EXPECT_FALSE(f->GetAvailabilityDomainListForTenancy(list, "t", ""));
    EXPECT_EQ(f->GetLastError(), "\"no compartments\"");

    ScriptedFacade g(kOci);
    SContainerInfoLib c;
    c.strId = "c1";
    g.queries->containers = {c, c, c};
    // The second of three compartments fails. The count of 2 below shows that the third is not
    // queried.
    g.script.Fail("GetAvailabilityDomainList", "\"no domains\"", 2);
    EXPECT_FALSE(g->GetAvailabilityDomainListForTenancy(list, "t", ""));
    EXPECT_EQ(g->GetLastError(), "\"no domains\"");
    EXPECT_EQ(g.script.Count("GetAvailabilityDomainList"), 2u);
}

// ---- Object storage ----

TEST(FacadeObjectStorage, EachCallFindsTheNamespaceFirst) {
    struct Case {
        const char* op;
        std::function<bool(COracleCloudWrapper&)> call;
        Args args;
    };
    // Static storage lets the CreateImage lambda use it without a capture, since captures of a
    // local would otherwise be needed. All cases and rounds share this one object.
    static SImageInfoLib image;
    const std::vector<Case> cases = {
        {"UploadToObjectStorage",
         [](COracleCloudWrapper& w) { return w.UploadToObjectStorage("bkt", "disk.qcow2", "bytes"); },
         {"ns1", "bkt", "disk.qcow2", "bytes"}},
        {"CreateImage",
         [](COracleCloudWrapper& w) { return w.CreateImage("bkt", "disk.qcow2", image); },
         {"ns1", "bkt", "disk.qcow2"}},
        {"DeleteStorageObject",
         [](COracleCloudWrapper& w) { return w.DeleteStorageObject("bkt", "disk.qcow2"); },
         {"ns1", "bkt", "disk.qcow2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        ScriptedFacade f(kOci);
        f.queries->storageNamespace = "ns1";
        EXPECT_TRUE(c.call(*f.facade));
        // The namespace is looked up for each call and then passed as the first argument, ahead of
        // what the caller gave.
        EXPECT_EQ(f.script.Ops(), (Args{"GetNamespaceForTenant", c.op}));
        EXPECT_EQ(f.script.ArgsOf(c.op)[0], c.args);

        // The namespace lookup still works on this facade, so the error comes from the operation
        // itself, and its message becomes the facade's last error.
        f.script.Fail(c.op, "\"bucket not found\"");
        EXPECT_FALSE(c.call(*f.facade));
        EXPECT_EQ(f->GetLastError(), "\"bucket not found\"");

        ScriptedFacade g(kOci);
        // A failed namespace lookup is handled differently from a failed operation: it is logged,
        // its message is not copied to the last error, and the operation is not attempted.
        g.script.Fail("GetNamespaceForTenant", "\"not copied\"");
        LogCapture log;
        EXPECT_FALSE(c.call(*g.facade));
        EXPECT_TRUE(log.ContainsAt(0, "Could not obtain storage namespace for the tenant")) << log.Text();
        EXPECT_EQ(g->GetLastError(), "");
        EXPECT_EQ(g.script.Ops(), (Args{"GetNamespaceForTenant"}));
    }
}

TEST(FacadeObjectStorage, CreateImageWritesTheNewImageBack) {
    ScriptedFacade f(kOci);
    f.operations->createdImage.strId = "ocid1.image.oc1..new";
    f.operations->createdImage.strLifecycleState = "IMPORTING";
    // Starts out without an id, so the one checked below can only have been written by the call.
    SImageInfoLib image;
    ASSERT_TRUE(f->CreateImage("bkt", "disk.qcow2", image));
    EXPECT_EQ(image.strId, "ocid1.image.oc1..new");
}

// ---- Image import ----

TEST(FacadeImageImport, TheImagesStateSaysWhetherTheImportIsDone) {
    struct Case {
        const char* state;
        bool ok;
        bool completed;
    };
    // An image that is still importing is a successful answer with completed false; callers have
    // to read both values to tell "not yet" from "failed".
    for (const Case& c : {Case{"AVAILABLE", true, true}, Case{"IMPORTING", true, false}}) {
        SCOPED_TRACE(c.state);
        ScriptedFacade f(kOci);
        // Images are looked up through the template list, which uses the instance record type,
        // hence Vm() for an image.
        SVMInfoLib image = Vm("ocid1.image.oc1..i", "img");
        image.strLifecycleState = c.state;
        f.queries->templates = {image};
        // Starts as the opposite of the expected value, so the check passes only if the call
        // really writes it.
        bool completed = !c.completed;
        EXPECT_EQ(f->IsImageImportOperationCompleted("ocid1.image.oc1..i", completed, "r1"), c.ok);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(f.script.ArgsOf("GetTemplateInfo")[0], (Args{"ocid1.image.oc1..i", "r1"}));
    }
}

TEST(FacadeImageImport, AnyOtherStateIsAFailureWithAComposedTextAndNoLogLine) {
    ScriptedFacade f(kOci);
    SVMInfoLib image = Vm("ocid1.image.oc1..i", "img");
    image.strLifecycleState = "DISABLED";
    f.queries->templates = {image};
    LogCapture log;
    bool completed = true;
    EXPECT_FALSE(f->IsImageImportOperationCompleted("ocid1.image.oc1..i", completed, ""));
    // On failure the output keeps what the caller put in, here true, so it means nothing unless
    // the call returned true.
    EXPECT_TRUE(completed);
    // The facade builds this text itself from the image id and the state; the query succeeded and
    // has no message to copy.
    EXPECT_EQ(f->GetLastError(), "Image [ocid1.image.oc1..i] went into erroneous state [DISABLED] while importing.");
    EXPECT_TRUE(log.Lines().empty()) << log.Text();
}

TEST(FacadeImageImport, AFailedLookupCopiesTheQueriesMessage) {
    ScriptedFacade f(kOci);
    // Unlike an unexpected state, a lookup that fails has a message of its own, which is passed on
    // as it is.
    f.script.Fail("GetTemplateInfo", "\"image not found\"");
    bool completed = false;
    EXPECT_FALSE(f->IsImageImportOperationCompleted("ocid1.image.oc1..i", completed, ""));
    EXPECT_EQ(f->GetLastError(), "\"image not found\"");
}

TEST(FacadeImageImport, IsRefusedOnEveryTypeButTwo) {
    // The loop runs over plain numbers that are cast to the enum, so values are covered without
    // needing a name for each.
    for (int type : {0, 1, 3}) {
        SCOPED_TRACE(type);
        ScriptedFacade f(static_cast<EOracleCloudType>(type));
        LogCapture log;
        bool completed = false;
        EXPECT_FALSE(f->IsImageImportOperationCompleted("img", completed, ""));
        EXPECT_TRUE(log.ContainsAt(0, "NOT IMPLEMENTED")) << log.Text();
        // The type is checked first: the refusal is logged and no query is made.
        EXPECT_TRUE(f.script.Calls().empty());
    }
}

}  // namespace
