// The OCI query engine: page URLs and tokens, paged and search listings, regions, single lookups, existence, filters.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/RequestText.h"
#include "support/OciQueriesFixture.h"

using OracleCloudSDKWrapper::internal::IsSafeName;
using OracleCloudSDKWrapper::internal::IsSafeSearchLiteral;
using OracleCloudSDKWrapper::internal::NameRule;
using OracleCloudSDKWrapper::internal::QueryValue;

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Drives the OCI query engine against a scripted connection that hands back prepared replies and
// records what was asked, so the tests compare exact request paths, regions and bodies as well as
// results. A typical test queues replies, calls one query, then checks the return value, the
// filled list, the recorded requests, the last error and the captured log. Table tests build a new
// connection and engine for a case, so queued replies and last errors do not leak between rows;
// other tests share the fixture's pair, where the order of queued replies matters. The last tests
// turn to identifiers and query values, which must be checked or escaped before they become part
// of a request.
const std::string kTenancy = ScriptedConnection::kTenancy;
// Some expectations below spell this region out as us-phoenix-1 in the Describe() texts, so the
// scripted default cannot change without them.
const std::string kHome = ScriptedConnection::kRegion;
// Must differ from kHome, or the region tests could not tell a switched call from one that stayed.
// The disk existence test also spells it out as eu-frankfurt-1.
const std::string kOther = "eu-frankfurt-1";
const std::string kCompartment = "ocid1.compartment.oc1..aaaacomp";

// Builds the JSON array of a region reply. Names go in unescaped, so they must not hold quotes or
// backslashes. An empty list gives "[]", and {"a","b"} gives two objects in that order, both with
// the key "K".
std::string Regions(std::initializer_list<const char*> names) {
    std::string out = "[";
    for (const char* n : names) {
        // The opening bracket alone makes the size 1, so the first object gets no comma and the
        // later ones do.
        if (out.size() > 1) out += ",";
        out += std::string(R"({"regionName":")") + n + R"(","regionKey":"K"})";
    }
    return out + "]";
}

// Keeps order and duplicates, so a comparison with the result also catches pages appended in the
// wrong order or a row added twice.
std::vector<std::string> Names(const std::vector<SRegionInfoLib>& regions) {
    std::vector<std::string> out;
    for (const auto& r : regions) out.push_back(r.strRegionName);
    return out;
}

// Adds nothing to the base fixture but gives the tests their suite name. The parser, conn, config
// and queries used below come from the base.
class OciQueriesTest : public OciQueriesFixture {};

// ---- page URLs and next-page tokens ----

TEST_F(OciQueriesTest, PageUrlsFollowLimitAndHeaderToken) {
    // The list of expected paths serves twice: as the exact requests and, because both scripted
    // pages hold one row, as the number of rows read.
    struct Case {
        uint32_t limit;
        bool withCompartment;  // a base URL that already has a query string
        std::string firstHeaders;
        std::vector<std::string> expected;
    };
    // This base already has a question mark, so limit and page must be joined with "&". For the
    // regions URL the first added parameter takes "?" and a later one "&".
    const std::string ads = "/20160918/availabilityDomains?compartmentId=" + kCompartment;
    const std::vector<Case> cases = {
        {0, false, "", {"/20160918/regions"}},
        {0, false, "opc-next-page: T\r\n", {"/20160918/regions", "/20160918/regions?page=T"}},
        {50, false, "", {"/20160918/regions?limit=50"}},
        {50, false, "opc-next-page: T\r\n", {"/20160918/regions?limit=50", "/20160918/regions?limit=50&page=T"}},
        {50, true, "", {ads + "&limit=50"}},
        {50, true, "opc-next-page: T\r\n", {ads + "&limit=50", ads + "&limit=50&page=T"}},
        {0, true, "OPC-Next-Page:  T2 \n", {ads, ads + "&page=T2"}},
        // A token that needs escaping goes out as urlEncode renders it.
        {0, false, "opc-next-page: a b/c==\r\n", {"/20160918/regions", "/20160918/regions?page=a%20b%2Fc%3D%3D"}},
        // No colon, or another header only: the listing ends after this page.
        {0, false, "opc-next-page T\r\n", {"/20160918/regions"}},
        {0, false, "opc-request-id: X\r\n", {"/20160918/regions"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstHeaders + " limit " + std::to_string(c.limit));
        // Declared first, so it is destroyed after the connection and the engine that are built
        // while the setting is in place.
        ScopedConfig scoped;
        ScriptedConnection connection(&parser);
        // Limit 0 leaves the setting absent here; an explicit "0" is covered by the next test.
        if (c.limit) scoped.Set("Hostbay", "nOCIPageLimit", std::to_string(c.limit));
        COracleCloudInfrastructureQueries q(&connection, &parser);
        // An unrelated header goes ahead of the one under test, so finding the token requires
        // looking past the first header line.
        connection.Then(ScriptedReply::Ok(Regions({"a"}), "opc-request-id: r1\r\n" + c.firstHeaders));
        // This page is queued even where one request is expected. An engine that wrongly went on
        // would then show it as an extra path and an extra row, not as a failed call.
        connection.Then(ScriptedReply::Ok(Regions({"b"})));
        std::vector<SRegionInfoLib> regions;
        std::vector<SAvailabilityDomainInfoLib> domains;
        // The availability domain call gets region bodies too. That is enough, since just the
        // number of rows is compared.
        bool ok = c.withCompartment ? q.GetAvailabilityDomainList(domains, 0, kCompartment, "")
                                    : q.GetRegionInfoList(regions, 0);
        EXPECT_TRUE(ok);
        EXPECT_EQ(c.expected, connection.Paths());
        EXPECT_EQ(c.expected.size(), c.withCompartment ? domains.size() : regions.size());
    }
}

TEST_F(OciQueriesTest, PageLimitAboveTheServicesLargestPageIsCut) {
    struct Case {
        const char* configured;  // null: absent
        std::string url;
        bool logged;
    };
    // 1000 and 1001 are the two sides of the bound: 1000 goes out as it is with no log line, 1001
    // goes out as 1000 with one. 4294967295 is the largest 32-bit unsigned value. Absent and "0"
    // both send no limit parameter.
    const std::vector<Case> cases = {
        {nullptr, "/20160918/regions", false},          {"0", "/20160918/regions", false},
        {"1", "/20160918/regions?limit=1", false},      {"1000", "/20160918/regions?limit=1000", false},
        {"1001", "/20160918/regions?limit=1000", true}, {"4294967295", "/20160918/regions?limit=1000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured ? c.configured : "absent");
        ScopedConfig scoped;
        if (c.configured) scoped.Set("Hostbay", "nOCIPageLimit", c.configured);
        LogCapture log;
        ScriptedConnection connection(&parser);
        COracleCloudInfrastructureQueries q(&connection, &parser);
        connection.Then(ScriptedReply::Ok("[]"));
        std::vector<SRegionInfoLib> regions;
        EXPECT_TRUE(q.GetRegionInfoList(regions, 0));
        EXPECT_EQ(std::vector<std::string>{c.url}, connection.Paths());
        // The message quotes the configured value, not the one used: for 1001 it begins
        // "nOCIPageLimit 1001 is more than".
        EXPECT_EQ(c.logged, log.Contains(std::string("nOCIPageLimit ") + (c.configured ? c.configured : "") +
                                         " is more than the largest page of 1000: using 1000"))
            << log.Text();
    }
}

// ---- paged listing failures ----

TEST_F(OciQueriesTest, FailedThirdPageKeepsEarlierPagesAndSetsLastErrorByBody) {
    struct Case {
        ScriptedReply third;
        std::string lastError;
        bool parseErrorLogged;
    };
    // The message taken from an error body keeps its JSON quotes, hence "\"boom\"". A body that
    // cannot be parsed fails the listing through the log alone and leaves the last error as it
    // was.
    const std::vector<Case> cases = {
        {ScriptedReply::Status(500, R"({"code":"InternalError","message":"boom"})"), "\"boom\"", false},
        {ScriptedReply::Status(500), "earlier", false},  // an empty body keeps the last error
        {ScriptedReply::Ok("<html>"), "earlier", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastError);
        ScriptedConnection connection(&parser);
        COracleCloudInfrastructureQueries q(&connection, &parser);
        // A known earlier text tells a last error that was left alone from one that was cleared.
        q.SetLastError("earlier");
        connection.Then(ScriptedReply::Ok(Regions({"p1a", "p1b"}), "opc-next-page: t2\r\n"))
            .Then(ScriptedReply::Ok(Regions({"p2a", "p2b"}), "opc-next-page: t3\r\n"))
            .Then(c.third);
        // The list starts with an entry of the caller's own. It must survive in front, because the
        // listing appends and does not clear; a failed call therefore leaves a partly filled list,
        // and callers have to go by the return value.
        std::vector<SRegionInfoLib> regions(1);
        regions[0].strRegionName = "kept";
        LogCapture log;
        EXPECT_FALSE(q.GetRegionInfoList(regions, 0));
        EXPECT_EQ((std::vector<std::string>{"kept", "p1a", "p1b", "p2a", "p2b"}), Names(regions));
        EXPECT_EQ(3u, connection.Requests().size());
        // The token of page two leads to the third request, so the failing page is the one asked
        // for with t3.
        EXPECT_EQ("/20160918/regions?page=t3", connection.Requests().back().path);
        EXPECT_EQ(c.lastError, q.GetLastError());
        EXPECT_EQ(c.parseErrorLogged, log.Contains("Failed to parse query result"));
    }
}

TEST_F(OciQueriesTest, RepeatedPageTokenStopsAndFailsTheListing) {
    const std::string repeated = "The service sent a page token of this listing again: stopping the listing";
    struct Case {
        const char* name;
        bool search;
        std::vector<std::string> tokens;  // the next-page token each page carries, "" for none
        bool result;
    };
    // Traced for t1, t2, t1: the first request has no token and gets t1, the second asks page=t1
    // and gets t2, the third asks page=t2 and gets t1 again. The listing stops there after three
    // requests, and the fourth queued reply stays unread.
    const std::vector<Case> cases = {
        {"second page repeats the first token", false, {"t1", "t1", ""}, false},
        {"third page repeats the second token", false, {"t1", "t2", "t2", ""}, false},
        {"an earlier token again, not in a row", false, {"t1", "t2", "t1", ""}, false},
        {"search whose third page names the first token", true, {"t1", "t2", "t1", ""}, false},
        {"search whose second page repeats its token", true, {"t1", "t1", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConnection connection(&parser);
        COracleCloudInfrastructureQueries q(&connection, &parser);
        // Page i holds one item named after its index, so the length of the list equals the number
        // of pages read.
        for (size_t i = 0; i < c.tokens.size(); ++i) {
            const std::string name = "p" + std::to_string(i);
            const std::string headers = c.tokens[i].empty() ? "" : "opc-next-page: " + c.tokens[i] + "\r\n";
            connection.Then(ScriptedReply::Ok(
                c.search ? R"({"items":[{"identifier":")" + name + R"("}]})" : Regions({name.c_str()}), headers));
        }
        LogCapture log;
        std::vector<SRegionInfoLib> regions;
        std::vector<SNetworkInfoLib> networks;
        const bool ok = c.search ? q.GetNetworkList(networks, kCompartment, "", "") : q.GetRegionInfoList(regions, 0);
        EXPECT_EQ(c.result, ok);
        // The pages read before the repeat stay in the list.
        const size_t pages = c.result ? c.tokens.size() : c.tokens.size() - 1;
        // For the search rows this also proves that a failed network listing ends the call before
        // a subnet search is sent, as those would add to the count.
        EXPECT_EQ(pages, connection.Requests().size());
        EXPECT_EQ(pages, c.search ? networks.size() : regions.size());
        EXPECT_EQ(c.result ? "" : repeated, q.GetLastError());
        EXPECT_EQ(!c.result, log.Contains(repeated)) << log.Text();
    }
}

// A service that pages round a cycle of tokens for ever costs one page more
// than the cycle, not the page bound; each listing starts its own record.
TEST_F(OciQueriesTest, PageTokenCycleStopsAfterOnePageMoreThanItsLength) {
    // Doubles as request counter and token source: the replies carry t0, t1, t2 and then t0 again.
    // The fourth reply is where the repeat shows, and its row is still kept.
    size_t sent = 0;
    conn.SetFallback([&sent](const RecordedRequest&) {
        const std::string token = "t" + std::to_string(sent++ % 3);
        return ScriptedReply::Ok(Regions({token.c_str()}), "opc-next-page: " + token + "\r\n");
    });
    LogCapture log;
    for (int listing = 0; listing < 2; ++listing) {
        // Restarting the counter makes the second listing see the same tokens. If the record of
        // seen tokens outlived a listing, this one would stop at its first page with one row
        // instead of four.
        sent = 0;
        std::vector<SRegionInfoLib> regions;
        EXPECT_FALSE(queries->GetRegionInfoList(regions, 0));
        EXPECT_EQ(4u, sent);
        EXPECT_EQ((std::vector<std::string>{"t0", "t1", "t2", "t0"}), Names(regions));
        EXPECT_EQ("The service sent a page token of this listing again: stopping the listing", queries->GetLastError());
    }
    EXPECT_EQ(8u, conn.Requests().size());
    // The fourth request follows the third reply, so its token is t2; the repeated t0 is not
    // requested again.
    EXPECT_EQ("/20160918/regions?page=t2", conn.Requests().back().path);
}

TEST_F(OciQueriesTest, ListingStopsAndFailsAfterAHundredThousandPages) {
    size_t sent = 0;
    conn.SetFallback([&sent](const RecordedRequest&) {
        // A new number for each reply keeps the repeated-token check out of play, so that the page
        // bound is what ends this listing.
        return ScriptedReply::Ok("[]", "opc-next-page: t" + std::to_string(++sent) + "\r\n");
    });
    LogCapture log(0);
    std::vector<SRegionInfoLib> regions;
    EXPECT_FALSE(queries->GetRegionInfoList(regions, 0));
    EXPECT_EQ(100000u, sent);
    // The first request carries no token and request n carries t(n-1), so the 100000th asks for
    // t99999. The token t100000 in its reply is not followed.
    EXPECT_EQ("/20160918/regions?page=t99999", conn.Requests().back().path);
    EXPECT_EQ("Stopping a listing after 100000 pages", queries->GetLastError());
    EXPECT_TRUE(log.Contains("Stopping a listing after 100000 pages"));
}

// ---- search listing ----

TEST_F(OciQueriesTest, SearchPostsTheSameStructuredBodyForEveryPage) {
    // The limit has to be set before Make() for the search URLs below to show limit=2.
    config.Set("Hostbay", "nOCIPageLimit", "2");
    Make();
    conn.Then(ScriptedReply::Ok(R"({"items":[{"identifier":"v1","displayName":"one"}]})", "opc-next-page: N\r\n"))
        .Then(ScriptedReply::Ok(R"({"items":[{"identifier":"v2","displayName":"two"}]})"));
    // The two queued replies go to the network pages; this one answers what follows, one subnet
    // search for v1 and one for v2.
    conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok(R"({"items":[]})"); });
    LogCapture log;
    std::vector<SNetworkInfoLib> vcns;
    ASSERT_TRUE(queries->GetNetworkList(vcns, kCompartment, "", ""));
    ASSERT_EQ(2u, vcns.size());
    EXPECT_EQ("v1", vcns[0].strId);
    EXPECT_EQ("two", vcns[1].strName);

    const auto& r = conn.Requests();
    ASSERT_EQ(4u, r.size());  // two pages of networks, one subnet search each
    const std::string vcnBody = R"({"query":"query Vcn resources","type":"Structured"})";
    EXPECT_EQ("POST 10 us-phoenix-1 /20180409/resources?limit=2", r[0].Describe());
    // Limit and token travel in the URL even though the search is a POST, so the body can stay
    // identical from page to page.
    EXPECT_EQ("POST 10 us-phoenix-1 /20180409/resources?limit=2&page=N", r[1].Describe());
    EXPECT_EQ(vcnBody, r[0].body);
    EXPECT_EQ(vcnBody, r[1].body);
    // The subnet search comes third, after both network pages: the network listing is finished
    // before subnets are looked up. The network identifier sits inside single quotes, which is why
    // identifiers holding a quote are refused.
    EXPECT_EQ(R"({"query":"query Subnet resources where vcnId = 'v1'","type":"Structured"})", r[2].body);
    EXPECT_TRUE(log.Contains("Query: [query Vcn resources]"));
}

TEST_F(OciQueriesTest, SubnetsOfOtherAvailabilityDomainsAreDropped) {
    // The last subnet names no availability domain. It spans them all and must pass whatever
    // filter is given.
    const std::string subnets = R"({"items":[
        {"identifier":"s-ad1","availabilityDomain":"Uocm:PHX-AD-1"},
        {"identifier":"s-ad2","availabilityDomain":"Uocm:PHX-AD-2"},
        {"identifier":"s-regional"}]})";
    // The lambda refers to the local string, so this reply can serve requests only while the test
    // body runs.
    conn.SetFallback([&](const RecordedRequest&) { return ScriptedReply::Ok(subnets); });
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"phx-ad-1", {"s-ad1", "s-regional"}},  // compared without case, as a part of the name
        {"", {"s-ad1", "s-ad2", "s-regional"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // One queued reply per row answers the network search; the subnet search after it falls
        // through to the fixed answer above.
        conn.Then(ScriptedReply::Ok(R"({"items":[{"identifier":"v1"}]})"));
        std::vector<SNetworkInfoLib> vcns;
        ASSERT_TRUE(queries->GetNetworkList(vcns, kCompartment, c.first, ""));
        ASSERT_EQ(1u, vcns.size());
        EXPECT_EQ(c.second, Ids(vcns[0].vecSubnets));
    }
}

TEST_F(OciQueriesTest, NetworkListFailures) {
    {
        // The first search fails here, so this reply is the sole one used and nothing is left
        // queued for the next block.
        conn.Then(ScriptedReply::Status(500, R"({"message":"down"})"));
        LogCapture log;
        std::vector<SNetworkInfoLib> vcns;
        EXPECT_FALSE(queries->GetNetworkList(vcns, kCompartment, "", ""));
        EXPECT_TRUE(log.Contains("Failed to query VCNs"));
        EXPECT_EQ("\"down\"", queries->GetLastError());
    }
    {
        // The network is read but its subnet search fails, and that fails the whole call. The log
        // line carries the name and then the identifier of the network concerned.
        conn.Then(ScriptedReply::Ok(R"({"items":[{"identifier":"v1","displayName":"net"}]})"))
            .Then(ScriptedReply::Status(500));
        LogCapture log;
        std::vector<SNetworkInfoLib> vcns;
        EXPECT_FALSE(queries->GetNetworkList(vcns, kCompartment, "", ""));
        EXPECT_TRUE(log.Contains("Failed to get subnet list for network:[net][v1]"));
    }
}

// ---- region override ----

TEST_F(OciQueriesTest, RegionIsSwitchedForTheCallAndRestored) {
    // One query for each way the engine sends requests: a single object, a paged list and a
    // search. The region must be switched and put back in all three.
    struct Engine {
        const char* name;
        std::function<bool(COracleCloudInfrastructureQueries&, const std::string&)> call;
    };
    const std::vector<Engine> engines = {
        {"single",
         [](COracleCloudInfrastructureQueries& q, const std::string& region) {
             SContainerInfoLib c;
             return q.GetContainerInfo("", kCompartment, c, 0, region);
         }},
        {"paged",
         [](COracleCloudInfrastructureQueries& q, const std::string& region) {
             std::vector<SAvailabilityDomainInfoLib> ads;
             return q.GetAvailabilityDomainList(ads, 0, kCompartment, region);
         }},
        {"search",
         [](COracleCloudInfrastructureQueries& q, const std::string& region) {
             std::vector<SNetworkInfoLib> vcns;
             return q.GetNetworkList(vcns, kCompartment, "", region);
         }},
    };
    // sentIn is the region the request was recorded with, after is the region of the connection
    // once the call has returned.
    struct Case {
        std::string start, argument;
        bool fails;
        std::string sentIn, after;
        bool switched, restored;
    };
    // An empty argument and the current region both mean no switch and no log line. A failing call
    // restores the region just as a successful one does. With no region at the start, the new one
    // stays set and no reset is logged.
    const std::vector<Case> cases = {
        {kHome, "", false, kHome, kHome, false, false},    {kHome, kHome, false, kHome, kHome, false, false},
        {kHome, kOther, false, kOther, kHome, true, true}, {kHome, kOther, true, kOther, kHome, true, true},
        {"", kOther, false, kOther, kOther, true, false},  // nothing to go back to
    };
    // Matched to the engines by index, so the two lists must keep the same order: an object, an
    // array and a search result.
    const char* okBody[] = {"{}", "[]", R"({"items":[]})"};
    for (size_t e = 0; e < engines.size(); ++e) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(engines[e].name) + " start [" + c.start + "] arg [" + c.argument + "]" +
                         (c.fails ? " failing" : ""));
            ScriptedConnection connection(&parser, kTenancy, c.start);
            COracleCloudInfrastructureQueries q(&connection, &parser);
            connection.Then(c.fails ? ScriptedReply::Status(404, R"({"message":"gone"})")
                                    : ScriptedReply::Ok(okBody[e]));
            LogCapture log(2);
            EXPECT_EQ(!c.fails, engines[e].call(q, c.argument));
            // One request also for the search, since an empty result gives no network whose
            // subnets would be looked up.
            ASSERT_EQ(1u, connection.Requests().size());
            EXPECT_EQ(c.sentIn, connection.Requests()[0].region);
            EXPECT_EQ(c.after, connection.getRegion());
            EXPECT_EQ(c.switched, log.Contains("Region set to: " + kOther));
            EXPECT_EQ(c.restored, log.Contains("Region reset to: " + kHome));
            size_t switchLines = 0;
            // rfind with position 0 tests whether the line begins with "Region ", and the true or
            // false result is added as 1 or 0. The total catches a switch or reset logged twice,
            // or a message for another region, which the two Contains checks would miss.
            for (const auto& line : log.Lines()) switchLines += line.text.rfind("Region ", 0) == 0;
            EXPECT_EQ((c.switched ? 1u : 0u) + (c.restored ? 1u : 0u), switchLines);
        }
    }
}

// A connection that keeps its region when asked for one with a dot, as the
// OCI connection keeps it for a region that is not a host-name label.
class RegionCheckingConnection : public ScriptedConnection {
public:
    using ScriptedConnection::ScriptedConnection;
    // Keeps the old region without a return value or an exception, so a caller learns of the
    // refusal only by reading the region back.
    void setRegion(const std::string& value) override {
        if (value.find('.') == std::string::npos) ScriptedConnection::setRegion(value);
    }
};

// Every query that takes a region: a region the connection refuses fails
// the call before anything is sent, also where the call reads something in
// the current region first, and the last error names the refusal in place
// of an earlier one.
TEST_F(OciQueriesTest, RegionTheConnectionRefusesFailsTheCallWithNothingSent) {
    using Call = std::function<bool(COracleCloudInfrastructureQueries&, const std::string&)>;
    // Well-formed identifiers, so that the region is the one argument that can make these calls
    // fail.
    const std::string i = "ocid1.instance.oc1.phx.i", v = "ocid1.volume.oc1.phx.v";
    // A query is covered here only if it has a row, so one that gains a region parameter needs a
    // new entry. The generic lambdas receive the engine and the region through the types fixed by
    // Call.
    const std::vector<std::pair<const char*, Call>> calls = {
        {"single",
         [&](auto& q, auto& region) {
             SVMInfoLib vm;
             return q.GetVMInfo("", i, vm, 0, region);
         }},
        {"paged",
         [](auto& q, auto& region) {
             std::vector<SAvailabilityDomainInfoLib> ads;
             return q.GetAvailabilityDomainList(ads, 0, kCompartment, region);
         }},
        {"search",
         [](auto& q, auto& region) {
             std::vector<SNetworkInfoLib> vcns;
             return q.GetNetworkList(vcns, kCompartment, "", region);
         }},
        {"exists",
         [&](auto& q, auto& region) {
             bool e = true;
             return q.CheckIfDiskExists(v, e, region);
         }},
        {"compartment",
         [](auto& q, auto& region) {
             SContainerInfoLib c;
             return q.GetContainerInfo("", kCompartment, c, 0, region);
         }},
        {"compartments",
         [](auto& q, auto& region) {
             std::vector<SContainerInfoLib> l;
             return q.GetContainerInfoList(l, "", 0, region);
         }},
        {"host",
         [](auto& q, auto& region) {
             SHostInfoLib h;
             return q.GetHostInfo("", kCompartment, h, 0, region);
         }},
        {"hosts",
         [](auto& q, auto& region) {
             std::vector<SHostInfoLib> l;
             return q.GetHostInfoList(l, "", 0, region);
         }},
        {"instances",
         [](auto& q, auto& region) {
             std::vector<SVMInfoLib> l;
             return q.GetVMInfoList(l, 0, region);
         }},
        {"instances of a compartment",
         [](auto& q, auto& region) {
             std::vector<SVMInfoLib> l;
             return q.GetVMInfoListForHost(l, kCompartment, "", 0, region);
         }},
        {"credentials",
         [&](auto& q, auto& region) {
             std::string u, p;
             return q.GetWindowsInstanceInitialCredentials(i, u, p, region);
         }},
        {"templates",
         [](auto& q, auto& region) {
             std::vector<SVMInfoLib> l;
             return q.GetTemplateInfoListFilterByName(l, "n", kCompartment, 0, 0, region);
         }},
        {"template",
         [](auto& q, auto& region) {
             SVMInfoLib t;
             return q.GetTemplateInfo("ocid1.image.oc1.phx.m", t, region);
         }},
        {"shapes",
         [](auto& q, auto& region) {
             std::vector<SInstanceShapeInfoLib> l;
             return q.GetInstanceShapeList(l, kCompartment, region);
         }},
        {"VNIC attachments",
         [&](auto& q, auto& region) {
             std::vector<SVnicAttachmentInfoLib> l;
             return q.GetVnicAttachmentsInfoList(kCompartment, i, l, region);
         }},
        {"VNIC",
         [](auto& q, auto& region) {
             SVNicInfoLib n;
             return q.GetVNicInfolib("ocid1.vnic.oc1.phx.n", n, region);
         }},
        {"disk",
         [&](auto& q, auto& region) {
             SDiskInfoLib d;
             return q.GetDiskInfo(v, d, 0, region);
         }},
        {"volume attachments",
         [&](auto& q, auto& region) {
             std::vector<SStorageAttachmentInfoLib> l;
             return q.GetStorageAttachmentInfo(kCompartment, i, l, 0, region);
         }},
        {"boot volume attachment",
         [&](auto& q, auto& region) {
             SStorageAttachmentInfoLib a;
             return q.GetBootVolumeAttachmentForInstance(i, "AD-1", kCompartment, a, region);
         }},
        // The instance is read in the current region before the listing.
        {"attachment of a volume to an instance",
         [&](auto& q, auto& region) {
             SStorageAttachmentInfoLib a;
             bool notAttached = false;
             return q.GetStorageAttachmentForDiskAndInstance(v, i, a, notAttached, region);
         }},
        // The namespace is read in the current region before the listing.
        {"buckets",
         [](auto& q, auto& region) {
             std::vector<SStorageBucketInfoLib> l;
             return q.GetBucketListForCompartment(l, kCompartment, 0, region);
         }},
    };
    for (const auto& call : calls) {
        // A full host name, a region with a suffix, and a lone dot: all hold a dot and are kept
        // out by the connection above.
        for (const std::string region : {"evil.example.com", "uk-london-1.x", "."}) {
            SCOPED_TRACE(std::string(call.first) + " " + region);
            RegionCheckingConnection connection(&parser);
            COracleCloudInfrastructureQueries q(&connection, &parser);
            // Any request sent by mistake would be answered, and the check for an empty request
            // list then reports it.
            connection.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok("[]"); });
            q.SetLastError("an earlier failure");
            LogCapture log;
            EXPECT_FALSE(call.second(q, region));
            EXPECT_TRUE(connection.Requests().empty()) << ::testing::PrintToString(connection.Described());
            // A refusal must leave the connection where it was, with no "Region set to" line
            // claiming a switch that did not happen.
            EXPECT_EQ(kHome, connection.getRegion());
            EXPECT_EQ("Refusing region [" + region + "]: the connection does not take it", q.GetLastError());
            EXPECT_TRUE(log.Contains("Refusing region [" + region + "]")) << log.Text();
            EXPECT_FALSE(log.Contains("Region set to"));
        }
    }
}

// ---- single lookups: last error ----

TEST_F(OciQueriesTest, FailedSingleLookupTakesMessageOrConnectionError) {
    struct Case {
        ScriptedReply reply;
        std::string lastError;
    };
    // Three sources for the last error: the message of the reply body with its JSON quotes, the
    // connection's own text when nothing was sent, and an empty text for a bare 502. The last one
    // replaces "earlier", whereas a paged listing keeps the earlier text on an empty body.
    const std::vector<Case> cases = {
        {ScriptedReply::Status(404, R"({"code":"NotFound","message":"no such instance"})"), "\"no such instance\""},
        {ScriptedReply::NotSent("Invalid pass phrase for the private key"), "Invalid pass phrase for the private key"},
        {ScriptedReply::Status(502), ""},  // the connection's last error, empty here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastError);
        ScriptedConnection connection(&parser);
        COracleCloudInfrastructureQueries q(&connection, &parser);
        q.SetLastError("earlier");
        connection.Then(c.reply);
        SVMInfoLib vm;
        EXPECT_FALSE(q.GetVMInfo("", "ocid1.instance.oc1.phx.abc", vm, 0, ""));
        EXPECT_EQ(c.lastError, q.GetLastError());
    }
}

TEST_F(OciQueriesTest, CheckConnectionReadsTheTenancy) {
    // The replies are used in order, so the first check succeeds and the second gets the 401.
    conn.Then(ScriptedReply::Ok("{}")).Then(ScriptedReply::Status(401, R"({"message":"NotAuthenticated"})"));
    EXPECT_TRUE(queries->CheckConnection());
    EXPECT_FALSE(queries->CheckConnection());
    EXPECT_EQ("\"NotAuthenticated\"", queries->GetLastError());
    EXPECT_EQ("GET 6 us-phoenix-1 /20160918/tenancies/" + kTenancy, conn.Requests()[0].Describe());
}

// ---- existence test ----

TEST_F(OciQueriesTest, DiskExistenceReadsMissingAsAnswer) {
    struct Case {
        ScriptedReply reply;
        bool result;
        int exists;  // -1: the flag stays as it was
    };
    // 404, 400 and the state TERMINATED are answers: the call succeeds and reports no disk.
    // TERMINATING still counts as existing. A 500 or an unreadable body is no answer, so the call
    // fails and the flag must not be touched.
    const std::vector<Case> cases = {
        {ScriptedReply::Status(404, R"({"message":"x"})"), true, 0},
        {ScriptedReply::Status(400), true, 0},
        {ScriptedReply::Ok(R"({"id":"v","lifecycleState":"TERMINATED"})"), true, 0},
        {ScriptedReply::Ok(R"({"id":"v","lifecycleState":"AVAILABLE"})"), true, 1},
        {ScriptedReply::Ok(R"({"id":"v","lifecycleState":"TERMINATING"})"), true, 1},
        {ScriptedReply::Status(500, R"({"message":"x"})"), false, -1},
        {ScriptedReply::Ok("not json"), false, -1},
    };
    for (const Case& c : cases) {
        // Both starting values are needed. With false alone, a flag left untouched after a 500
        // could not be told from one set to "does not exist".
        for (bool preset : {false, true}) {
            SCOPED_TRACE(std::to_string(c.reply.status) + " " + c.reply.body);
            ScriptedConnection connection(&parser);
            COracleCloudInfrastructureQueries q(&connection, &parser);
            q.SetLastError("earlier");
            connection.Then(c.reply);
            bool exists = preset;
            EXPECT_EQ(c.result, q.CheckIfDiskExists("ocid1.volume.oc1.phx.v", exists, kOther));
            // -1 expects the preset back, 0 expects false and 1 expects true.
            EXPECT_EQ(c.exists < 0 ? preset : c.exists == 1, exists);
            // The existence test leaves the last error alone even when it fails, so callers cannot
            // take the cause of a 500 from there.
            EXPECT_EQ("earlier", q.GetLastError());
            // The region given stays set on the connection.
            EXPECT_EQ(kOther, connection.getRegion());
            EXPECT_EQ("GET 3 eu-frankfurt-1 /20160918/volumes/ocid1.volume.oc1.phx.v",
                      connection.Requests().at(0).Describe());
        }
    }
}

// ---- lifecycle filters ----

TEST_F(OciQueriesTest, InstanceListingDropsTerminatedOnesAlsoFromTheCallersList) {
    // A terminated entry that the caller put in beforehand. It goes too, because the filter runs
    // over the whole list and not just over the rows read by this call.
    SVMInfoLib old;
    old.strId = "old";
    old.strLifecycleState = "TERMINATED";
    std::vector<SVMInfoLib> vms{old};
    conn.Then(ScriptedReply::Ok(R"([{"id":"a","lifecycleState":"RUNNING"},
                                    {"id":"b","lifecycleState":"TERMINATED"},
                                    {"id":"c","lifecycleState":"STOPPED"}])"));
    ASSERT_TRUE(queries->GetVMInfoListForHost(vms, kCompartment, "ignored", VM_PROP_ALL, ""));
    // Of four entries, "old" and "b" are terminated; "a" and "c" remain in reply order.
    ASSERT_EQ(2u, vms.size());
    EXPECT_EQ("a", vms[0].strId);
    EXPECT_EQ("c", vms[1].strId);
    EXPECT_EQ(1u, conn.Requests().size());  // no detail fill
}

TEST_F(OciQueriesTest, AttachmentOfDiskAndInstancePicksLastNotDetached) {
    const std::string instance = "ocid1.instance.oc1.phx.i";
    const std::string volume = "ocid1.volume.oc1.phx.v";
    // Must equal the requested path to the letter, including the slash before the question mark
    // and the order of the parameters, or the scripted reply is not found.
    const std::string listing = "/20160918/volumeAttachments/?compartmentId=" + kCompartment + "&volumeId=" + volume +
                                "&instanceId=" + instance;
    auto att = [](const char* id, const char* state) {
        return std::string(R"({"id":")") + id + R"(","lifecycleState":")" + state + R"("})";
    };
    struct Case {
        ScriptedReply reply;
        bool result;
        std::string id;
        bool notAttached;
        const char* error;
    };
    // With a1 and a3 attached and a2 detached, the last match a3 wins. notAttached turns true only
    // when the service answered and no live attachment was found; after a 500 it stays false, so a
    // caller can tell "not attached" from "not known".
    const std::vector<Case> cases = {
        {ScriptedReply::Ok("[" + att("a1", "ATTACHED") + "," + att("a2", "DETACHED") + "," + att("a3", "ATTACHED") +
                           "]"),
         true, "a3", false, nullptr},
        {ScriptedReply::Ok("[" + att("a1", "DETACHED") + "," + att("a2", "DETACHED") + "]"), false, "untouched", true,
         "Storage attachment not found in list"},
        {ScriptedReply::Ok("[]"), false, "untouched", true, "Storage attachment not found"},
        {ScriptedReply::Status(500), false, "untouched", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.body);
        ScriptedConnection connection(&parser);
        COracleCloudInfrastructureQueries q(&connection, &parser);
        // The caller passes no compartment. The listing URL needs one, and it comes from this
        // instance reply, which is why the instance is read first.
        connection.OnGet("/20160918/instances/" + instance,
                         ScriptedReply::Ok(R"({"id":")" + instance + R"(","compartmentId":")" + kCompartment + "\"}"));
        connection.OnGet(listing, c.reply);
        SStorageAttachmentInfoLib attachment;
        // A marker that shows whether a failed call wrote to the caller's structure; it must not.
        attachment.strId = "untouched";
        bool notAttached = false;
        LogCapture log;
        EXPECT_EQ(c.result,
                  q.GetStorageAttachmentForDiskAndInstance(volume, instance, attachment, notAttached, kOther));
        EXPECT_EQ(c.id, attachment.strId);
        EXPECT_EQ(c.notAttached, notAttached);
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error));
        }
        // The instance is read where the connection is; only the listing moves.
        ASSERT_EQ(2u, connection.Requests().size());
        EXPECT_EQ(kHome, connection.Requests()[0].region);
        EXPECT_EQ(kOther, connection.Requests()[1].region);
        EXPECT_EQ(kHome, connection.getRegion());
    }
}

// ---- identifiers in request texts ----

TEST(OciRequestTextTest, PathSegmentsSearchLiteralsAndQueryValues) {
    // An empty name passes, so this check does not tell a caller that an identifier is missing.
    // Two dots inside a name, as in the tenancy identifier, are fine; they are refused only when
    // they are the whole segment.
    for (const char* ok : {"", "ocid1.instance.oc1.phx.abc", "ocid1.tenancy.oc1..aaaa", "my-name_1~x", "a:b@c"})
        EXPECT_TRUE(IsSafeName(ok, NameRule::kSegment)) << ok;
    // Slash, question mark, hash and percent would change how the URL is split or decoded, and "."
    // and ".." are path steps.
    for (const char* bad : {"a/b", "a?b", "a#b", "a%2F", "a\\b", "a b", "a\tb", "a\r\nb", "a\x7f", ".", ".."})
        EXPECT_FALSE(IsSafeName(bad, NameRule::kSegment)) << bad;
    // The length is given because a plain C string would end at the zero byte and test just "a".
    EXPECT_FALSE(IsSafeName(std::string("a\0b", 3), NameRule::kSegment));

    EXPECT_TRUE(IsSafeSearchLiteral("ocid1.vcn.oc1.phx.abc"));
    // Quotes and backslash could end or alter the quoted literal of a search query.
    for (const char* bad : {"v' || 'x", "v\"", "v\\"}) EXPECT_FALSE(IsSafeSearchLiteral(bad)) << bad;

    EXPECT_EQ("ocid1.instance.oc1.phx.abc-_~", QueryValue("ocid1.instance.oc1.phx.abc-_~"));
    // Unescaped, this value would add a second limit parameter and cut the URL at the hash.
    EXPECT_EQ("C%26limit%3D1%23", QueryValue("C&limit=1#"));
    EXPECT_EQ("Uocm%3APHX-AD-1", QueryValue("Uocm:PHX-AD-1"));
    // A space becomes %20 and not a plus sign, and the two UTF-8 bytes of one letter are escaped
    // separately.
    EXPECT_EQ("Oracle%20Linux%2F%C3%A9", QueryValue("Oracle Linux/\xC3\xA9"));
}

TEST_F(OciQueriesTest, UnsafeValuesFromConnectionOrRepliesAreRefusedToo) {
    {
        // The tenancy identifier comes from the connection, not from the caller, and still has to
        // pass the path check: the slash in it stops both calls before a request is made.
        ScriptedConnection connection(&parser, "ocid1.tenancy.oc1..t/../x");
        COracleCloudInfrastructureQueries q(&connection, &parser);
        std::vector<SRegionInfoLib> regions;
        EXPECT_FALSE(q.CheckConnection());
        EXPECT_FALSE(q.GetSubscribedRegionInfoList(regions, 0));
        EXPECT_TRUE(connection.Requests().empty());
    }
    {
        // Namespace from the service: read, but never put into a path.
        conn.OnGet("/n", ScriptedReply::Ok("\"ns/../other\""));
        std::vector<SStorageBucketInfoLib> buckets;
        EXPECT_FALSE(queries->GetBucketListForCompartment(buckets, kCompartment, 0, ""));
        // Reading the namespace is the one request made; the bucket listing that would contain it
        // is not sent.
        EXPECT_EQ((std::vector<std::string>{"/n"}), conn.Paths());
    }
    {
        // A VCN identifier that would end the quoted literal of the subnet search.
        conn.ClearRequests();
        // Placed in the subnet search, this identifier would give where vcnId = 'v1' || name =
        // 'x'', a condition of its own in place of a plain value.
        conn.Then(ScriptedReply::Ok(R"({"items":[{"identifier":"v1' || name = 'x"}]})"));
        LogCapture log;
        std::vector<SNetworkInfoLib> vcns;
        EXPECT_FALSE(queries->GetNetworkList(vcns, kCompartment, "", ""));
        // The network search went out; the subnet search was refused while its text was being
        // made, and that fails the whole listing.
        EXPECT_EQ(1u, conn.Requests().size());
        EXPECT_TRUE(log.Contains("not allowed in a search query"));
    }
}

}  // namespace
