// Classic queries over a scripted Classic account: the "/" rule of list
// fetches, the container traversals, instance lookups with their details by
// mask, the slot helpers, the boot wait on the virtual clock, job status,
// the list key of the database service, and the names that are refused
// before any request.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classic/OracleCloudClassicQueries.h"
#include "parsing/OracleCloudParser.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Full name of four segments; the last one, "9d1", is the short id that Ids() reports for it.
// Scripted paths and the instance tree spell the same name out as literals, so a change here has
// to be made there too.
const char kInstance[] = "/Compute-acme/jdoe/web1/9d1";

// The scripted connection with a server, for the job-status URL rule.
class ClassicConnection : public ScriptedConnection {
public:
    using ScriptedConnection::ScriptedConnection;
    // Writes the inherited server text directly, with no checks, so a test can give it with or
    // without a scheme, a port or a base path.
    void SetServer(const std::string& server) { strServer = server; }
    // Replaces the whole account text. SetClassicAccount takes a domain and a user as separate
    // pieces, so this is the way to give an account that has fewer than two of them.
    void SetAccount(const std::string& account) { strUser = account; }
};

// {"result": [elements]} (or another key).
std::string Listing(const std::vector<std::string>& elements, const std::string& key = "result") {
    // Elements go in as raw JSON text, so a string element must already carry its quotes and an
    // object must be complete: {"1", "2"} gives {"result": [1, 2]}. An empty vector gives
    // {"result": []}, a valid listing that holds nothing.
    std::string out = "{\"" + key + "\": [";
    for (size_t i = 0; i < elements.size(); ++i) out += (i ? ", " : "") + elements[i];
    return out + "]}";
}

// Adds quotes and escapes nothing, so a name holding a quote or a backslash would break the JSON
// around it.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A directory listing of names.
std::string Directory(const std::vector<std::string>& names) {
    // Directory listings hold plain strings where object listings hold JSON objects;
    // {"/Compute-acme/"} becomes {"result": ["/Compute-acme/"]}. The names keep their final "/",
    // as the traversals expect of a container.
    std::vector<std::string> quoted;
    for (const std::string& n : names) quoted.push_back(Quoted(n));
    return Listing(quoted);
}

// The default vcable is the one whose IP association ClassicVMInfoTest scripts, so the address
// step finds its reply without further arguments. An empty vcable makes an instance for which no
// address can be asked.
std::string InstanceJson(const std::string& name, const std::string& state, const std::string& ip = "",
                         const std::string& vcable = "/Compute-acme/jdoe/vc1") {
    return R"({"name": ")" + name + R"(", "shape": "oc3", "state": ")" + state + R"(", "ip": ")" + ip +
           R"(", "vcable_id": ")" + vcable + R"("})";
}

// The index also names the attachment: index 3 gives "/Compute-acme/jdoe/att3". The volume goes in
// as given, which lets tests name one that does not exist or cannot be used in a path.
std::string AttachmentJson(int index, const std::string& volume) {
    return R"({"index": )" + std::to_string(index) + R"(, "storage_volume_name": ")" + volume +
           R"(", "name": "/Compute-acme/jdoe/att)" + std::to_string(index) + R"(", "state": "attached"})";
}

// One flag for each recorded request, in sending order, so the result lines up entry by entry with
// conn.Paths().
std::vector<bool> DirectoryFlags(const ScriptedConnection& conn) {
    std::vector<bool> out;
    for (const RecordedRequest& r : conn.Requests()) out.push_back(r.directoryListing);
    return out;
}

// Shared ground of the tests here: an account "acme" with user "jdoe", a scripted connection, the
// queries that run over it and a capture of the log. GoogleTest builds a new fixture for each
// test, so scripts, recorded requests and the last error do not carry over from one test to the
// next; within a test they do, unless it clears them.
class ClassicQueriesTest : public ::testing::Test {
protected:
    ClassicQueriesTest() { conn.SetClassicAccount("acme", "jdoe"); }

    // Fills the fixture's own connection. The static overload serves tests that build a separate
    // connection for each case.
    void ScriptInstanceTree() { ScriptInstanceTree(conn); }
    // Two domain containers, three user containers, one instance in each.
    static void ScriptInstanceTree(ScriptedConnection& conn) {
        // Keys carry the final "/" because list fetches send it. The first two levels answer with
        // names and the third with instance objects, whose ids in walk order are 9d1, 7a2 and 3c4;
        // several tests rely on that order.
        conn.OnGet("instance/", ScriptedReply::Ok(Directory({"/Compute-acme/", "/Compute-beta/"})));
        conn.OnGet("instance/Compute-acme/",
                   ScriptedReply::Ok(Directory({"/Compute-acme/jdoe/", "/Compute-acme/ann/"})));
        conn.OnGet("instance/Compute-beta/", ScriptedReply::Ok(Directory({"/Compute-beta/bob/"})));
        conn.OnGet("instance/Compute-acme/jdoe/",
                   ScriptedReply::Ok(Listing({InstanceJson("/Compute-acme/jdoe/web1/9d1", "running")})));
        conn.OnGet("instance/Compute-acme/ann/",
                   ScriptedReply::Ok(Listing({InstanceJson("/Compute-acme/ann/db1/7a2", "running")})));
        conn.OnGet("instance/Compute-beta/bob/",
                   ScriptedReply::Ok(Listing({InstanceJson("/Compute-beta/bob/app/3c4", "stopped")})));
    }

    // Declaration order matters: the connection takes the parser's address and the queries take
    // both, so each is built after what it points to and destroyed before it.
    COracleCloudParser parser;
    ClassicConnection conn{&parser};
    COracleCloudClassicQueries q{&conn, &parser};
    LogCapture log;
};

// ---- list fetches: the "/" rule, the directory flag and the list key ----

TEST_F(ClassicQueriesTest, ListFetchAppendsSlashUnlessTheLastSlashEndsTheLink) {
    struct Case {
        std::string link, sent;
    };
    // Each row pairs the link as the caller gives it with the path that must go out. The empty
    // link is the exception to the rule: it is still sent, but gets no "/".
    const Case cases[] = {
        {"shape", "shape/"},
        {"shape/", "shape/"},
        {"network/v1/ipnetwork/Compute-acme/", "network/v1/ipnetwork/Compute-acme/"},
        {"storage/volume/Compute-acme/jdoe/vol1", "storage/volume/Compute-acme/jdoe/vol1/"},
        // A link ending in a query value gets "/" after the value.
        {"ip/association/Compute-acme/jdoe/?vcable=/Compute-acme/jdoe/vc1",
         "ip/association/Compute-acme/jdoe/?vcable=/Compute-acme/jdoe/vc1/"},
        {"", ""},
    };
    // One empty listing answers any path, so each row can be sent without being scripted.
    conn.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok(Listing({})); });
    for (const Case& c : cases) {
        conn.ClearRequests();
        std::vector<SInstanceShapeInfoLib> shapes;
        std::vector<std::string> names;
        std::vector<SOracleSSHKeyLib> keys;
        EXPECT_TRUE(q.GetListFromLink(c.link, shapes, false)) << c.link;
        EXPECT_TRUE(q.GetListFromLink(c.link, names)) << c.link;
        q.GetListFromLink(c.link, keys);  // no "items" in the reply
        // Three calls were made, one for each overload, so the path must appear three times. The
        // flags below follow the order of the calls: shapes, names, keys.
        EXPECT_EQ(std::vector<std::string>(3, c.sent), conn.Paths()) << c.link;
        // Only the names form asks for a directory listing.
        EXPECT_EQ((std::vector<bool>{false, true, false}), DirectoryFlags(conn)) << c.link;
    }
}

// Each overload adds to what the list already holds, and the SSH key form reads "items" where the
// others read "result".
TEST_F(ClassicQueriesTest, ListsAppendAndReadTheirKeys) {
    conn.OnGet("shape/", ScriptedReply::Ok(Listing({R"({"name": "/oracle/public/oc3", "cpus": 1})"})));
    conn.OnGet("dir/", ScriptedReply::Ok(Directory({"/Compute-acme/a/", "/Compute-acme/b/"})));
    conn.OnGet("keys/", ScriptedReply::Ok(Listing({R"({"computeKeyName": "k1"})"}, "items")));

    // Starts with one blank entry, so the shape that was read must land at index 1. Its full name
    // "/oracle/public/oc3" is cut to the last segment, "oc3".
    std::vector<SInstanceShapeInfoLib> shapes(1);
    EXPECT_TRUE(q.GetInstanceShapeList(shapes, "ignored", "ignored"));
    ASSERT_EQ(2u, shapes.size());
    EXPECT_EQ("oc3", shapes[1].strName);

    std::vector<std::string> names{"kept"};
    EXPECT_TRUE(q.GetListFromLink("dir", names));
    EXPECT_EQ((std::vector<std::string>{"kept", "/Compute-acme/a/", "/Compute-acme/b/"}), names);

    std::vector<SOracleSSHKeyLib> keys;
    EXPECT_TRUE(q.GetListFromLink("keys", keys));
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ("k1", keys[0].strComputeKeyName);

    // A failed GET leaves the list as it was.
    EXPECT_FALSE(q.GetListFromLink("missing", names));
    // One entry from the start plus two from "dir/" make three; the failed fetch neither adds to
    // them nor clears them.
    EXPECT_EQ(3u, names.size());
}

// The reply holds both possible keys with a different name under each, so the name that comes back
// tells which key was read. Only the database service type reads "services"; the two other types
// tried here read "result".
TEST_F(ClassicQueriesTest, DatabaseListKeyFollowsTheServiceType) {
    struct Case {
        EOracleServiceType service;
        std::string expectedName;
    };
    const Case cases[] = {{ORACLE_SERVICE_DATABASE_PAAS, "from-services"},
                          {ORACLE_SERVICE_COMPUTE_CLASSIC, "from-result"},
                          {ORACLE_SERVICE_PAAS_OTHER_1, "from-result"}};
    for (const Case& c : cases) {
        // The service type is set together with the account, so each type gets its own connection
        // and queries object.
        ClassicConnection connection(&parser);
        connection.SetClassicAccount("acme", "jdoe", c.service);
        COracleCloudClassicQueries queries(&connection, &parser);
        // The domain is asked of the connection, not spelled out, so the expected path holds
        // whatever domain the service type leads to.
        const std::string domain = connection.getIdentityDomain();
        connection.SetFallback([](const RecordedRequest&) {
            return ScriptedReply::Ok(R"({"services": [{"service_name": "from-services"}],)"
                                     R"( "result": [{"service_name": "from-result"}]})");
        });
        std::vector<SOracleDBInstanceInfoLib> list;
        EXPECT_TRUE(queries.GetDBInstanceList(list));
        ASSERT_EQ(1u, list.size());
        EXPECT_EQ(c.expectedName, list[0].strServiceName);
        EXPECT_EQ(std::vector<std::string>{"paas/service/dbcs/api/v1.1/instances/" + domain + "/"}, connection.Paths());
    }
}

// Paths of the queries that read one list or object, as sent.
TEST_F(ClassicQueriesTest, RequestPathsOfTheListingsAndLookups) {
    // A row holds the call, the one path it must send and whether that request asks for a
    // directory listing. The generic lambdas fit one std::function type because each returns bool
    // and takes the queries object by reference.
    struct Case {
        const char* what;
        std::function<bool(COracleCloudClassicQueries&)> call;
        std::string path;
        bool directory;
    };
    // The paths show two ways of reading one object. A lookup such as the snapshot sends the name
    // as it is, while the volume goes through a list fetch and therefore ends in "/".
    const std::vector<Case> cases = {
        {"hosts",
         [](auto& x) {
             std::vector<SHostInfoLib> l;
             return x.GetHostInfoList(l, "", 0, "");
         },
         "instance/Compute-acme/", true},
        {"containers",
         [](auto& x) {
             std::vector<SContainerInfoLib> l;
             return x.GetContainerInfoList(l, "", 0, "");
         },
         "instance/", true},
        {"user instances",
         [](auto& x) {
             std::vector<SVMInfoLib> l;
             // Of the two texts, the second one, "jdoe", ends up in the path; "id" does not appear
             // in it.
             return x.GetVMInfoListForHost(l, "id", "jdoe", 0, "");
         },
         "instance/Compute-acme/jdoe/", false},
        {"instance text",
         [](auto& x) {
             std::string j;
             return x.GetInstanceConfigJson(kInstance, j);
         },
         "instance/Compute-acme/jdoe/web1/9d1", false},
        {"networks",
         [](auto& x) {
             std::vector<SNetworkInfoLib> l;
             return x.GetNetworkList(l, "", "", "");
         },
         "network/v1/ipnetwork/Compute-acme/", false},
        {"snapshot",
         [](auto& x) {
             SSnapshotInfoLib s;
             return x.GetSnapshotInfoForSnapshotName("/Compute-acme/jdoe/s1", s);
         },
         "storage/snapshot/Compute-acme/jdoe/s1", false},
        {"key",
         [](auto& x) {
             SKeyPairInfoLib k;
             return x.GetKeyInfoForKeyName("/Compute-acme/jdoe/k1", k);
         },
         "sshkey/Compute-acme/jdoe/k1", false},
        {"orchestration",
         [](auto& x) {
             SOrchestrationInfoLib o;
             return x.GetOrchestrationInfo("/Compute-acme/jdoe/o1", o);
         },
         "platform/v1/orchestration/Compute-acme/jdoe/o1", false},
        {"volume",
         [](auto& x) {
             SDiskInfoLib d;
             d.strName = "/Compute-acme/jdoe/vol1";
             // The mask has to be non-zero, since mask 0 returns true without any request.
             return x.GetVolumeInfo(d, 1);
         },
         "storage/volume/Compute-acme/jdoe/vol1/", false},
        {"own snapshots",
         [](auto& x) {
             std::vector<SSnapshotInfoLib> l;
             // With an empty list of users the account's own user, "jdoe", is asked for.
             return x.GetAllSnapshotsInfoForUsers(l, {});
         },
         "storage/snapshot/Compute-acme/jdoe/", false},
        {"db instance",
         [](auto& x) {
             SOracleDBInstanceInfoLib d;
             return x.GetDBInstanceInfo("db1", d);
         },
         "paas/service/dbcs/api/v1.1/instances/Compute-acme/db1", false},
        {"compute nodes",
         [](auto& x) {
             std::vector<SOracleDBComputeNodeLib> l;
             return x.GetComputeNodeList("db1", l);
         },
         "paas/service/dbcs/api/v1.1/instances/Compute-acme/db1/servers/", false},
        {"ssh keys",
         [](auto& x) {
             std::vector<SOracleSSHKeyLib> l;
             return x.GetSSHKeysList(l);
         },
         "paas/api/v1.1/instancemgmt/Compute-acme/services/dbaas/credentials/", false},
        {"java",
         [](auto& x) {
             std::vector<SJavaInstanceInfoLib> l;
             return x.GetJavaInstanceList(l);
         },
         "paas/api/v1.1/instancemgmt/Compute-acme/services/jaas/instances/", false},
        {"mysql",
         [](auto& x) {
             std::vector<SMySQLInstanceInfoLib> l;
             return x.GetMySQLInstanceList(l);
         },
         "paas/api/v1.1/instancemgmt/Compute-acme/services/MySQLCS/instances/", false},
    };
    for (const Case& c : cases) {
        conn.ClearRequests();
        // The result is ignored on purpose: nothing is scripted for these paths, and the row is
        // about what was sent.
        c.call(q);
        // An ASSERT, because the next lines index the first request and must not run when there is
        // none. The exact count also shows that no call goes on to a second request here.
        ASSERT_EQ(1u, conn.Requests().size()) << c.what;
        EXPECT_EQ(c.path, conn.Requests()[0].path) << c.what;
        EXPECT_EQ(c.directory, conn.Requests()[0].directoryListing) << c.what;
    }
}

// Hosts, data centers, clusters and single containers are answered from the arguments and the
// account alone, so these calls work even when the service cannot be reached.
TEST_F(ClassicQueriesTest, GroupingsWithoutRequests) {
    SHostInfoLib host;
    EXPECT_TRUE(q.GetHostInfo("jdoe", "ignored", host, 0, ""));
    EXPECT_EQ("jdoe", host.strName);

    std::vector<SDataCenterInfoLib> dcs;
    EXPECT_TRUE(q.GetDCInfoList(dcs, 0, 0, ""));
    EXPECT_TRUE(q.GetDCInfoList(dcs, 0, 0, ""));
    // The second call adds the same data center again: the list is neither cleared nor checked for
    // duplicates, so a caller that reuses a list gets repeated entries.
    EXPECT_EQ((std::vector<std::string>{"Compute-acme", "Compute-acme"}), Names(dcs));

    SClusterInfoLib cluster;
    std::vector<SClusterInfoLib> clusters;
    SContainerInfoLib container;
    EXPECT_TRUE(q.GetClusterInfo("", "", cluster, 0));
    EXPECT_TRUE(q.GetClusterInfoList(clusters, "", 0));
    EXPECT_TRUE(q.GetContainerInfo("", "", container, 0, ""));
    EXPECT_TRUE(conn.Requests().empty());
}

// An account text of fewer than two pieces names no identity-domain
// container: no hosts, no request, and the list as it was.
TEST_F(ClassicQueriesTest, HostsOfAnAccountWithoutDomainContainer) {
    // No piece and one piece: neither can name a domain container and a user. The call still
    // returns true, so an empty answer here is not an error.
    for (const std::string account : {"", "jdoe"}) {
        SCOPED_TRACE(account);
        conn.SetAccount(account);
        // A named entry from the start tells a list left alone from one that was cleared.
        std::vector<SHostInfoLib> hosts(1);
        hosts[0].strName = "kept";
        EXPECT_TRUE(q.GetHostInfoList(hosts, "", 0, ""));
        EXPECT_EQ(std::vector<std::string>{"kept"}, Names(hosts));
        EXPECT_TRUE(conn.Requests().empty());
    }
}

// The name is the last segment of the directory entry and the id is the entry without its final
// "/": "/Compute-acme/jdoe/" gives name "jdoe" and id "/Compute-acme/jdoe".
TEST_F(ClassicQueriesTest, HostsAndContainersComeFromDirectoryNames) {
    conn.OnGet("instance/Compute-acme/", ScriptedReply::Ok(Directory({"/Compute-acme/jdoe/", "/Compute-acme/ann/"})));
    conn.OnGet("instance/", ScriptedReply::Ok(Directory({"/Compute-acme/"})));
    std::vector<SHostInfoLib> hosts;
    EXPECT_TRUE(q.GetHostInfoList(hosts, "", 0, ""));
    EXPECT_EQ((std::vector<std::string>{"jdoe", "ann"}), Names(hosts));
    EXPECT_EQ((std::vector<std::string>{"/Compute-acme/jdoe", "/Compute-acme/ann"}), Ids(hosts));

    std::vector<SContainerInfoLib> containers;
    EXPECT_TRUE(q.GetContainerInfoList(containers, "", 0, ""));
    EXPECT_EQ(std::vector<std::string>{"Compute-acme"}, Names(containers));
    EXPECT_EQ(std::vector<std::string>{"/Compute-acme"}, Ids(containers));
}

// ---- traversals ----

TEST_F(ClassicQueriesTest, TraversalReadsEveryUserContainer) {
    // The walk goes level by level: both domain containers are listed before the first user
    // container is read. The order of ids and the order of paths checked below both follow from
    // that.
    ScriptInstanceTree();
    std::vector<SVMInfoLib> list(2);  // cleared first
    EXPECT_TRUE(q.GetVMInfoList(list, 0, "ignored"));
    EXPECT_EQ((std::vector<std::string>{"9d1", "7a2", "3c4"}), Ids(list));
    // 1 + d + u requests: the root, two domain containers, three user containers.
    EXPECT_EQ((std::vector<std::string>{"instance/", "instance/Compute-acme/", "instance/Compute-beta/",
                                        "instance/Compute-acme/jdoe/", "instance/Compute-acme/ann/",
                                        "instance/Compute-beta/bob/"}),
              conn.Paths());
    // The three container levels above the objects are asked for as directories; the user
    // containers are not, because their replies must hold whole instance objects.
    EXPECT_EQ((std::vector<bool>{true, true, true, false, false, false}), DirectoryFlags(conn));
}

// A failed request ends the walk of objects with false, but what was read before it stays in the
// list, so a caller that ignores the result would see a partial list.
TEST_F(ClassicQueriesTest, TraversalFailures) {
    struct Case {
        const char* what;
        std::string failing;
        std::vector<std::string> ids;
        size_t requests;
        const char* message;
    };
    // In the second pass no instance has been read yet, so the list is empty after the root, acme
    // and the failing beta. In the third pass those three listings and jdoe succeed and ann, the
    // fifth request, fails: 9d1 is kept and bob is not asked.
    const Case cases[] = {
        {"second pass", "instance/Compute-beta/", {}, 3, "failed to traverse children for [instance/Compute-beta/] "},
        {"third pass",
         "instance/Compute-acme/ann/",
         {"9d1"},
         5,
         "failed to retreive objects for [instance/Compute-acme/ann/] "},
    };
    for (const Case& c : cases) {
        // A new connection for each row keeps the replaced reply and the request count of one row
        // out of the next.
        ClassicConnection connection(&parser);
        connection.SetClassicAccount("acme", "jdoe");
        COracleCloudClassicQueries queries(&connection, &parser);
        ScriptInstanceTree(connection);
        // Has to follow ScriptInstanceTree, as it swaps the good reply set there for a failure.
        connection.Replace(HTTP_REQ_GET, c.failing, ScriptedReply::Status(500, R"({"message": "boom"})"));
        log.Clear();
        std::vector<SVMInfoLib> list;
        EXPECT_FALSE(queries.GetVMInfoList(list, 0, "")) << c.what;
        EXPECT_EQ(c.ids, Ids(list)) << c.what;
        EXPECT_EQ(c.requests, connection.Requests().size()) << c.what;
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
}

// A traversal needs a root to list and at least one level below it. One level, zero and a negative
// number are refused with a log line, before any request, and both lists stay as they were.
TEST_F(ClassicQueriesTest, TraversalNeedsTwoLevels) {
    for (int levels : {1, 0, -1}) {
        log.Clear();
        std::vector<SKeyPairInfoLib> list(1);
        std::vector<std::string> names{"kept"};
        EXPECT_FALSE(q.GetListFromURITraversal("sshkey", levels, list));
        EXPECT_FALSE(q.GetResourceNamesFromURITraversal("sshkey", levels, names));
        EXPECT_EQ(1u, list.size());
        EXPECT_EQ(std::vector<std::string>{"kept"}, names);
        EXPECT_TRUE(log.Contains("[" + std::to_string(levels) + "] is not a valid number of levels to traverse"));
    }
    EXPECT_TRUE(conn.Requests().empty());

    // Two levels: the root's children hold the objects.
    conn.OnGet("seclist/", ScriptedReply::Ok(Directory({"/Compute-acme/"})));
    // With two levels the root is listed once for names and each child is read at once as a list
    // of objects, so one child makes two requests.
    conn.OnGet("seclist/Compute-acme/", ScriptedReply::Ok(Listing({R"({"name": "/Compute-acme/jdoe/sl1"})"})));
    std::vector<SSecurityGroupInfoLib> lists;
    EXPECT_TRUE(q.GetListFromURITraversal("seclist", 2, lists));
    EXPECT_EQ(1u, lists.size());
    EXPECT_EQ((std::vector<std::string>{"seclist/", "seclist/Compute-acme/"}), conn.Paths());
}

// Unlike the walk of objects, the walk of names steps over a container that cannot be listed: it
// logs the failure, goes on with the next one and still returns true.
TEST_F(ClassicQueriesTest, NamesTraversalSkipsFailedListings) {
    ScriptInstanceTree();
    conn.Replace(HTTP_REQ_GET, "instance/Compute-acme/", ScriptedReply::Status(500));
    // An entry already in the list is listed with the root's children.
    conn.OnGet("instance/Compute-gamma/", ScriptedReply::Ok(Directory({"/Compute-gamma/zed/"})));
    // The list is input as well as output. The root's acme and beta are added after gamma, then
    // each of the three is listed; acme fails, so what remains is zed from gamma and bob from
    // beta. The names that were listed, gamma included, are replaced by their children.
    std::vector<std::string> names{"/Compute-gamma/"};
    EXPECT_TRUE(q.GetResourceNamesFromURITraversal("instance", 2, names));
    EXPECT_EQ((std::vector<std::string>{"/Compute-gamma/zed/", "/Compute-beta/bob/"}), names);
    EXPECT_EQ((std::vector<std::string>{"instance/", "instance/Compute-gamma/", "instance/Compute-acme/",
                                        "instance/Compute-beta/"}),
              conn.Paths());
    EXPECT_TRUE(log.Contains("failed to traverse children for [instance/Compute-acme/] "));
}

// A refusal the call steps over is logged, and the last error stays what it
// was; one that fails the call sets it.
TEST_F(ClassicQueriesTest, RefusalsThatTheCallGoesOnFromLeaveTheLastError) {
    // The first name would climb out of the instance tree. It is left out and the walk goes on
    // with acme, so the order also shows that a refusal does not hide the entries after it.
    conn.OnGet("instance/", ScriptedReply::Ok(Directory({"/../../authenticate/", "/Compute-acme/"})));
    conn.OnGet("instance/Compute-acme/", ScriptedReply::Ok(Directory({"/Compute-acme/jdoe/"})));
    // A marker text: as long as it can be read back, none of the calls in between has touched the
    // last error.
    q.SetLastError("before");
    std::vector<std::string> names;
    EXPECT_TRUE(q.GetResourceNamesFromURITraversal("instance", 2, names));
    EXPECT_EQ((std::vector<std::string>{"/Compute-acme/jdoe/"}), names);
    EXPECT_EQ((std::vector<std::string>{"instance/", "instance/Compute-acme/"}), conn.Paths());
    // The log shows the refused name percent-encoded, with each "/" written as %2F.
    EXPECT_TRUE(log.Contains("Refusing identifier [..%2F..%2Fauthenticate%2F]")) << log.Text();
    EXPECT_EQ("before", q.GetLastError());

    // An instance without a vcable has no address step; its details are read.
    conn.ClearRequests();
    log.Clear();
    // The last argument leaves the vcable empty, so there is nothing to ask the IP association for
    // and the next request is already the one for the attachments.
    conn.OnGet("instance/Compute-acme/jdoe/web1/9d1/",
               ScriptedReply::Ok(Listing({InstanceJson(kInstance, "running", "", "")})));
    conn.OnGet("storage/attachment/Compute-acme/?instance_name=/Compute-acme/jdoe/web1/9d1/",
               ScriptedReply::Ok(Listing({})));
    SVMInfoLib vm;
    EXPECT_TRUE(q.GetVMInfo("", kInstance, vm, VM_PROP_VM_DISK_LIST, ""));
    EXPECT_EQ((std::vector<std::string>{"instance/Compute-acme/jdoe/web1/9d1/",
                                        "storage/attachment/Compute-acme/?instance_name=/Compute-acme/jdoe/web1/9d1/"}),
              conn.Paths());
    EXPECT_TRUE(log.Contains("Refusing an empty identifier")) << log.Text();
    EXPECT_EQ("before", q.GetLastError());

    // An attachment that names an unusable volume keeps its disk unread.
    conn.Replace(HTTP_REQ_GET, "storage/attachment/Compute-acme/?instance_name=/Compute-acme/jdoe/web1/9d1/",
                 ScriptedReply::Ok(Listing({AttachmentJson(1, "/Compute-acme/jdoe/../x")})));
    EXPECT_TRUE(q.GetVMInfo("", kInstance, vm, VM_PROP_VM_DISK_LIST, ""));
    ASSERT_EQ(1u, vm.vecDisks.size());
    // The disk is still reported, under the name its attachment gives, so a caller can tell that
    // something is attached even though size and other details were not read.
    EXPECT_EQ("/Compute-acme/jdoe/../x", vm.vecDisks[0].strName);
    EXPECT_TRUE(log.Contains("Cannot find volume [/Compute-acme/jdoe/../x]")) << log.Text();
    EXPECT_EQ("before", q.GetLastError());
    // The requests were not cleared since the instance was first read, so this covers both
    // lookups: the unusable volume name was refused before anything was sent.
    for (const std::string& path : conn.Paths()) EXPECT_EQ(std::string::npos, path.find("storage/volume")) << path;

    // Asked for directly, the empty vcable fails the call and sets it.
    std::string empty;
    std::vector<SIPAssociationLib> ips;
    // The mask is non-zero, which makes the vcable necessary. The same empty value was merely
    // logged when GetVMInfo met it on the way; here it is the whole call, so the result is false
    // and the last error changes.
    EXPECT_FALSE(q.GetIPAssocation(empty, ips, VM_PROP_VM_DISK_LIST));
    EXPECT_NE("before", q.GetLastError());
}

// Containers are compared without regard to a final "/", and across the listings of one level, so
// a repeated name costs no second request and adds no duplicate instances.
TEST_F(ClassicQueriesTest, WalksAskForEachContainerOnce) {
    // Listings that name containers twice, within one listing (once without
    // its final "/") and across two.
    auto script = [](ScriptedConnection& c) {
        // Acme is named twice by the root. Below it jdoe appears with and without the final "/",
        // and bob is named by both acme and beta: seven names in all for four containers.
        c.OnGet("instance/", ScriptedReply::Ok(Directory({"/Compute-acme/", "/Compute-acme/", "/Compute-beta/"})));
        c.OnGet("instance/Compute-acme/",
                ScriptedReply::Ok(Directory({"/Compute-acme/jdoe/", "/Compute-acme/jdoe", "/Compute-beta/bob/"})));
        c.OnGet("instance/Compute-beta/", ScriptedReply::Ok(Directory({"/Compute-beta/bob/"})));
        c.OnGet("instance/Compute-acme/jdoe/",
                ScriptedReply::Ok(Listing({InstanceJson("/Compute-acme/jdoe/web1/9d1", "running")})));
        c.OnGet("instance/Compute-beta/bob/",
                ScriptedReply::Ok(Listing({InstanceJson("/Compute-beta/bob/app/3c4", "stopped")})));
    };
    script(conn);
    std::vector<SVMInfoLib> list;
    EXPECT_TRUE(q.GetVMInfoList(list, 0, ""));
    EXPECT_EQ((std::vector<std::string>{"9d1", "3c4"}), Ids(list));
    // The root and the four distinct containers make five requests, each container standing where
    // it was first named.
    EXPECT_EQ((std::vector<std::string>{"instance/", "instance/Compute-acme/", "instance/Compute-beta/",
                                        "instance/Compute-acme/jdoe/", "instance/Compute-beta/bob/"}),
              conn.Paths());

    // The names walk runs on its own connection, so its requests are recorded from zero.
    ClassicConnection again(&parser);
    again.SetClassicAccount("acme", "jdoe");
    COracleCloudClassicQueries queries(&again, &parser);
    script(again);
    std::vector<std::string> names;
    EXPECT_TRUE(queries.GetResourceNamesFromURITraversal("instance", 2, names));
    EXPECT_EQ((std::vector<std::string>{"instance/", "instance/Compute-acme/", "instance/Compute-beta/"}),
              again.Paths());
    // Dropping a repeated name is no refusal: the last error stays empty.
    EXPECT_EQ("", queries.GetLastError());
}

// A walk may send at most 100000 requests, directory listings included, and reaching the limit is
// a failure with its own message. This bounds a walk over a listing that is far too long or never
// ends.
TEST_F(ClassicQueriesTest, WalksStopAndFailAfterAHundredThousandRequests) {
    // A domain container naming more users than any account has.
    auto many = [](const std::string& prefix) {
        std::string body = "{\"result\": [";
        // Writes 100001 quoted names, numbered from 0, which is more than the limit allows to be
        // visited even if no other request were made.
        for (int i = 0; i < 100001; ++i) body += (i ? ",\"" : "\"") + prefix + std::to_string(i) + "/\"";
        return body + "]}";
    };
    // For objects, the root and one domain container use 2 requests, leaving 99998 for the users.
    // For names, the root uses 1 and leaves 99999 for the domain containers. Both must stop at the
    // same total.
    const std::string users = many("/Compute-acme/u"), domains = many("/Compute-d");
    const char* const stop = "Stopping a walk after 100000 requests";
    struct Case {
        const char* what;
        bool names;
    };
    for (const Case c : {Case{"objects", false}, Case{"names", true}}) {
        SCOPED_TRACE(c.what);
        ClassicConnection connection(&parser);
        connection.SetClassicAccount("acme", "jdoe");
        COracleCloudClassicQueries queries(&connection, &parser);
        // Containers below the long listing answer with an empty list, so nothing but the limit
        // can end the walk early.
        connection.SetFallback([&](const RecordedRequest& r) {
            if (r.path == "instance/") return ScriptedReply::Ok(c.names ? domains : Directory({"/Compute-acme/"}));
            if (r.path == "instance/Compute-acme/") return ScriptedReply::Ok(users);
            return ScriptedReply::Ok(Listing({}));
        });
        log.Clear();
        std::vector<SVMInfoLib> list;
        std::vector<std::string> names;
        EXPECT_FALSE(c.names ? queries.GetResourceNamesFromURITraversal("instance", 2, names)
                             : queries.GetVMInfoList(list, 0, ""));
        // Exactly the limit: the request that would go beyond it is not sent.
        EXPECT_EQ(100000u, connection.Requests().size());
        EXPECT_EQ(stop, queries.GetLastError());
        EXPECT_TRUE(log.Contains(stop));
    }
}

// ---- instance lookups and details by mask ----

class ClassicVMInfoTest : public ClassicQueriesTest {
protected:
    // The base constructor has already set the account, so these paths fit "acme" and "jdoe". They
    // follow the steps of a full lookup: instance, IP association by vcable, attachments by
    // instance, one volume for each attachment, then the snapshots of the user.
    ClassicVMInfoTest() {
        conn.OnGet("instance/Compute-acme/jdoe/web1/9d1/",
                   ScriptedReply::Ok(Listing({InstanceJson(kInstance, "running")})));
        conn.OnGet("ip/association/Compute-acme/jdoe/?vcable=/Compute-acme/jdoe/vc1/",
                   ScriptedReply::Ok(Listing({R"({"ip": "203.0.113.7"})"})));
        conn.OnGet("storage/attachment/Compute-acme/?instance_name=/Compute-acme/jdoe/web1/9d1/",
                   ScriptedReply::Ok(Listing(
                       {AttachmentJson(1, "/Compute-acme/jdoe/boot"), AttachmentJson(2, "/Compute-acme/jdoe/data")})));
        conn.OnGet("storage/volume/Compute-acme/jdoe/boot/",
                   ScriptedReply::Ok(Listing({R"({"name": "/Compute-acme/jdoe/boot", "size": "1024"})"})));
        // The data volume cannot be read: its disk stays as the attachment names it.
        conn.OnGet(
            "storage/snapshot/Compute-acme/jdoe/",
            ScriptedReply::Ok(Listing({R"({"name": "/Compute-acme/jdoe/s1", "volume": "/Compute-acme/jdoe/boot"})",
                                       R"({"name": "/Compute-acme/jdoe/s2", "volume": "/Compute-acme/jdoe/other"})"})));
    }
};

// Follows one lookup through its steps. A volume that cannot be read does not fail the call: the
// result is true and that disk keeps only what its attachment told.
TEST_F(ClassicVMInfoTest, DiskAndSnapshotMask) {
    SVMInfoLib vm;
    EXPECT_TRUE(q.GetVMInfo("ignored", kInstance, vm, VM_PROP_VM_DISK_LIST | VM_PROP_VM_SNAPSHOT_LIST, ""));
    EXPECT_EQ("9d1", vm.strId);
    EXPECT_EQ("203.0.113.7", vm.strIpAddress);
    // Counts the attachments, so it is 2 although just one of the volumes could be read.
    EXPECT_EQ(2, vm.nAttachedVolumeCount);
    ASSERT_EQ(2u, vm.vecDisks.size());
    // A volume that was read has its name cut to the last segment. The unread one below still
    // carries the full name from its attachment, so the two forms can stand side by side in one
    // record.
    EXPECT_EQ("boot", vm.vecDisks[0].strName);
    EXPECT_EQ(1024u, vm.vecDisks[0].ullSizeInBytes);
    // The index comes from the attachment and must survive the volume's data being read into the
    // same disk.
    EXPECT_EQ(1, vm.vecDisks[0].nIndex);
    EXPECT_EQ("/Compute-acme/jdoe/data", vm.vecDisks[1].strName);
    EXPECT_EQ(2, vm.vecDisks[1].nIndex);
    // Snapshots are matched to disks by volume name: s1 names the boot volume and lands there,
    // while s2 names a volume that no disk here has and is dropped.
    ASSERT_EQ(1u, vm.vecDisks[0].vecSnapshots.size());
    EXPECT_EQ("/Compute-acme/jdoe/s1", vm.vecDisks[0].vecSnapshots[0].strFullName);
    EXPECT_TRUE(vm.vecDisks[1].vecSnapshots.empty());
    EXPECT_TRUE(log.Contains("Cannot find volume [/Compute-acme/jdoe/data]")) << log.Text();
    // The unread disk has no user account: the domain container, which
    // holds every user's snapshots, is not listed for it.
    EXPECT_EQ(
        (std::vector<std::string>{"instance/Compute-acme/jdoe/web1/9d1/",
                                  "ip/association/Compute-acme/jdoe/?vcable=/Compute-acme/jdoe/vc1/",
                                  "storage/attachment/Compute-acme/?instance_name=/Compute-acme/jdoe/web1/9d1/",
                                  "storage/volume/Compute-acme/jdoe/boot/", "storage/volume/Compute-acme/jdoe/data/",
                                  "storage/snapshot/Compute-acme/jdoe/"}),
        conn.Paths());
}

// Counts the requests behind each mask. The disk bit makes five: the instance, the IP association,
// the attachments and two volumes. The snapshot bit alone makes two, because without disks there
// is no user whose snapshots could be listed.
TEST_F(ClassicVMInfoTest, MasksSelectTheDetails) {
    struct Case {
        UINT64 mask;
        size_t requests;
        size_t disks;
        std::string ip;
    };
    // Mask 0 reads no IP association; the snapshot bit alone reads no disks.
    const Case cases[] = {
        {0, 1, 0, ""}, {VM_PROP_VM_SNAPSHOT_LIST, 2, 0, "203.0.113.7"}, {VM_PROP_VM_DISK_LIST, 5, 2, "203.0.113.7"}};
    for (const Case& c : cases) {
        // Only the requests need clearing; the record is a new one for each mask, so no disks or
        // address are left from the row before.
        conn.ClearRequests();
        SVMInfoLib vm;
        EXPECT_TRUE(q.GetVMInfo("", kInstance, vm, c.mask, "")) << c.mask;
        EXPECT_EQ(c.requests, conn.Requests().size()) << c.mask;
        EXPECT_EQ(c.disks, vm.vecDisks.size()) << c.mask;
        EXPECT_EQ(c.ip, vm.strIpAddress) << c.mask;
    }
}

TEST_F(ClassicVMInfoTest, FailedStepsAndShortIds) {
    // The attachments cannot be read: false, the record filled as far as it got.
    conn.Replace(HTTP_REQ_GET, "storage/attachment/Compute-acme/?instance_name=/Compute-acme/jdoe/web1/9d1/",
                 ScriptedReply::Status(500));
    SVMInfoLib vm;
    // The instance was read before the attachments failed, so the id is set while the result is
    // false: callers must not take a filled record for success.
    EXPECT_FALSE(q.GetVMInfo("", kInstance, vm, VM_PROP_VM_DISK_LIST, ""));
    EXPECT_EQ("9d1", vm.strId);

    // A short id is looked for among all instances.
    ScriptInstanceTree();
    SVMInfoLib found;
    EXPECT_TRUE(q.GetVMInfo("", "3c4", found, 0, ""));
    EXPECT_EQ("/Compute-beta/bob/app/3c4", found.strFullName);
    SVMInfoLib missing;
    // A walk that ends without a match is a failure, and the record is left empty, not filled with
    // some other instance.
    EXPECT_FALSE(q.GetVMInfo("", "nope", missing, 0, ""));
    EXPECT_TRUE(missing.strId.empty());
}

// Where several answer, the first one listed is taken: the IP association,
// the volume of a disk and the instance of a short id.
TEST_F(ClassicVMInfoTest, SeveralMatchesTakeTheFirst) {
    conn.Replace(HTTP_REQ_GET, "ip/association/Compute-acme/jdoe/?vcable=/Compute-acme/jdoe/vc1/",
                 ScriptedReply::Ok(Listing({R"({"ip": "203.0.113.7"})", R"({"ip": "203.0.113.8"})"})));
    conn.Replace(HTTP_REQ_GET, "storage/volume/Compute-acme/jdoe/boot/",
                 ScriptedReply::Ok(Listing({R"({"name": "/Compute-acme/jdoe/boot", "size": "1024"})",
                                            R"({"name": "/Compute-acme/jdoe/boot2", "size": "2048"})"})));
    SVMInfoLib vm;
    EXPECT_TRUE(q.GetVMInfo("", kInstance, vm, VM_PROP_VM_DISK_LIST, ""));
    EXPECT_EQ("203.0.113.7", vm.strIpAddress);
    ASSERT_EQ(2u, vm.vecDisks.size());
    EXPECT_EQ("/Compute-acme/jdoe/boot", vm.vecDisks[0].strFullName);
    EXPECT_EQ(1024u, vm.vecDisks[0].ullSizeInBytes);

    // The same short id in two user containers: the first one walked.
    ScriptInstanceTree();
    // Bob's instance now has the id 9d1 as well. Acme is listed before beta, so the walk meets
    // jdoe's instance first.
    conn.Replace(HTTP_REQ_GET, "instance/Compute-beta/bob/",
                 ScriptedReply::Ok(Listing({InstanceJson("/Compute-beta/bob/app/9d1", "stopped")})));
    SVMInfoLib found;
    EXPECT_TRUE(q.GetVMInfo("", "9d1", found, 0, ""));
    EXPECT_EQ("/Compute-acme/jdoe/web1/9d1", found.strFullName);
}

// The detail steps go through the virtual operations.
TEST_F(ClassicVMInfoTest, DetailsUseTheVirtualOperations) {
    // Replaces two steps by stubs to show that GetVMInfo calls them through the virtual table, so
    // a derived class can change how volumes and snapshots are read.
    struct Counting : COracleCloudClassicQueries {
        using COracleCloudClassicQueries::COracleCloudClassicQueries;
        bool GetVolumeInfo(SDiskInfoLib& disk, UINT64) override {
            // Marks the disk with a value that no reply holds. Finding it in the result proves
            // that the stub was called with the disk already named from its attachment.
            disk.strId = "seen-" + disk.strName;
            return true;
        }
        bool GetSnapshotInfo(std::vector<SDiskInfoLib>&) override { return false; }
    } counting(&conn, &parser);
    SVMInfoLib vm;
    // The stub for snapshots returns false, and that becomes the result of the whole lookup,
    // although the disks were filled before it.
    EXPECT_FALSE(counting.GetVMInfo("", kInstance, vm, VM_PROP_VM_DISK_LIST | VM_PROP_VM_SNAPSHOT_LIST, ""));
    ASSERT_EQ(2u, vm.vecDisks.size());
    EXPECT_EQ("seen-/Compute-acme/jdoe/boot", vm.vecDisks[0].strId);
    for (const std::string& path : conn.Paths()) EXPECT_EQ(std::string::npos, path.find("storage/volume")) << path;
}

// An image name without a leading "/" is searched for by walking the image tree, which has the
// same three levels as the instance tree. The record found is marked as a template.
TEST_F(ClassicQueriesTest, TemplateLookupByShortId) {
    conn.OnGet("machineimage/", ScriptedReply::Ok(Directory({"/oracle/"})));
    conn.OnGet("machineimage/oracle/", ScriptedReply::Ok(Directory({"/oracle/public/"})));
    conn.OnGet(
        "machineimage/oracle/public/",
        ScriptedReply::Ok(Listing({R"({"name": "/oracle/public/OL7"})", R"({"name": "/oracle/public/W2016"})"})));
    SVMInfoLib image;
    EXPECT_TRUE(q.GetTemplateInfo("W2016", image, ""));
    EXPECT_TRUE(image.bIsTemplate);
    EXPECT_EQ("/oracle/public/W2016", image.strFullName);
    std::vector<SVMInfoLib> images;
    EXPECT_TRUE(q.GetTemplateInfoList(images, "", 0, 0, ""));
    EXPECT_EQ((std::vector<std::string>{"OL7", "W2016"}), Names(images));
}

// ---- attachments and slots ----

TEST_F(ClassicQueriesTest, AttachmentForDisk) {
    // The volume is looked for among the attachments of the whole domain container, not those of
    // one user.
    const std::string base = "storage/attachment/Compute-acme/?storage_volume_name=/Compute-acme/jdoe/";
    conn.OnGet(base + "none/", ScriptedReply::Ok(Listing({})));
    conn.OnGet(base + "one/", ScriptedReply::Ok(Listing({AttachmentJson(3, "/Compute-acme/jdoe/one")})));
    // Two attachments, whatever volume they name: the number of results decides here, not their
    // content.
    conn.OnGet(base + "two/", ScriptedReply::Ok(Listing({AttachmentJson(1, "x"), AttachmentJson(2, "x")})));

    SStorageAttachmentInfoLib attachment;
    attachment.strName = "untouched";
    // An unattached volume is a normal answer: the result is true and the record stays untouched,
    // so true alone does not tell a caller that an attachment was found.
    EXPECT_TRUE(q.GetStorageAttachmentForDisk("/Compute-acme/jdoe/none", attachment, ""));
    EXPECT_EQ("untouched", attachment.strName);
    EXPECT_TRUE(log.Contains("volume [/Compute-acme/jdoe/none] is not attached to any instance"));
    EXPECT_FALSE(q.GetStorageAttachmentForDisk("/Compute-acme/jdoe/two", attachment, ""));
    EXPECT_EQ("untouched", attachment.strName);
    EXPECT_TRUE(
        log.Contains("More than 1 matching storage attachements were found for volume [/Compute-acme/jdoe/two]"));
    EXPECT_TRUE(q.GetStorageAttachmentForDisk("/Compute-acme/jdoe/one", attachment, ""));
    EXPECT_EQ(3, attachment.nIndex);

    // Query values are percent-encoded; "/", ":" and "@" go out as they are.
    conn.ClearRequests();
    // "&", "=" and "+" become %26, %3D and %2B; sent as they are, they would split or alter the
    // query. No reply is scripted for this path, so the result is not looked at.
    q.GetStorageAttachmentForDisk("/Compute-acme/j@doe/a&b=c+d:1", attachment, "");
    EXPECT_EQ(std::vector<std::string>{"storage/attachment/Compute-acme/?storage_volume_name="
                                       "/Compute-acme/j@doe/a%26b%3Dc%2Bd:1/"},
              conn.Paths());
}

// The next index is the highest one in use plus one, and gaps are not filled: {1, 2, 5} gives 6,
// not 3. With nothing attached it is 0.
TEST_F(ClassicQueriesTest, AvailableDiskIndexForVM) {
    struct Case {
        std::vector<int> indexes;  // empty with fail: the request fails
        bool fail;
        int expected;
    };
    // The highest index given out is 9, so {8} still works and {9} gives -1. The largest int must
    // give -1 too, without overflowing when one is added. A failed request also gives -1, so the
    // caller cannot tell a full instance from an unreadable one.
    const Case cases[] = {{{}, false, 0},   {{1, 2, 5}, false, 6}, {{5, 2, 1}, false, 6},     {{8}, false, 9},
                          {{9}, false, -1}, {{10}, false, -1},     {{2147483647}, false, -1}, {{}, true, -1}};
    // The attachments are asked for in the instance's own user container, whereas GetVMInfo asks
    // in the domain container.
    const std::string path = "storage/attachment/Compute-acme/jdoe/?instance_name=/Compute-acme/jdoe/web1/9d1/";
    for (const Case& c : cases) {
        std::vector<std::string> elements;
        for (int index : c.indexes) elements.push_back(AttachmentJson(index, "v"));
        conn.Replace(HTTP_REQ_GET, path, c.fail ? ScriptedReply::Status(500) : ScriptedReply::Ok(Listing(elements)));
        conn.ClearRequests();
        EXPECT_EQ(c.expected, q.GetAvailableDiskIndexForVM(kInstance)) << testing::PrintToString(c.indexes);
        EXPECT_EQ(std::vector<std::string>{path}, conn.Paths());
    }
}

// Unlike the index above, this one is the lowest free position from 1 to 10, taken from the disks
// already in the record. Here 0 means that no position is free, while above 0 is a usable index.
TEST_F(ClassicQueriesTest, AvailableIndexPos) {
    struct Case {
        std::vector<int> indexes;
        int expected;
    };
    // Gaps count: {1, 2, 4} gives 3. Values outside 1 to 10 occupy nothing, so {0, 11, -3, 1}
    // gives 2. The order of the disks does not matter, as the last row, sorted downwards, shows.
    const Case cases[] = {{{}, 1},
                          {{1, 2, 4}, 3},
                          {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0},
                          {{0, 11, -3, 1}, 2},
                          {{10, 9, 8, 7, 6, 5, 4, 3, 2}, 1}};
    for (const Case& c : cases) {
        SVMInfoLib vm;
        for (int index : c.indexes) {
            SDiskInfoLib disk;
            disk.nIndex = index;
            vm.vecDisks.push_back(disk);
        }
        EXPECT_EQ(c.expected, q.GetAvailableIndexPos(vm)) << testing::PrintToString(c.indexes);
    }
    EXPECT_TRUE(conn.Requests().empty());
}

// ---- snapshots, orchestrations, SSH keys ----

TEST_F(ClassicQueriesTest, SnapshotsOfSeveralUsers) {
    conn.OnGet("storage/snapshot/Compute-acme/jdoe/",
               ScriptedReply::Ok(Listing({R"({"name": "/Compute-acme/jdoe/s1", "volume": "/Compute-acme/jdoe/v1"})"})));
    conn.OnGet("storage/snapshot/Compute-acme/ann/", ScriptedReply::Status(500));
    std::vector<SSnapshotInfoLib> list;
    // The first user that fails ends the loop: jdoe's snapshot stays in the list, ann's failure is
    // logged and bob is not asked, which leaves two requests.
    EXPECT_FALSE(q.GetAllSnapshotsInfoForUsers(list, {"jdoe", "ann", "bob"}));
    EXPECT_EQ(std::vector<std::string>{"s1"}, Names(list));
    EXPECT_EQ(2u, conn.Requests().size());
    EXPECT_TRUE(log.Contains("Failed to get snapshot infor for user [ann]"));

    // Accounts are asked once each, in order of first appearance.
    conn.ClearRequests();
    // Three disks with two accounts between them: jdoe appears twice but must be asked once. The
    // second disk has no full name, so no snapshot can match it.
    std::vector<SDiskInfoLib> disks(3);
    disks[0].strUserAccount = "jdoe";
    disks[0].strFullName = "/Compute-acme/jdoe/v1";
    disks[1].strUserAccount = "jdoe";
    disks[2].strUserAccount = "bob";
    disks[0].vecSnapshots.resize(1);
    conn.OnGet("storage/snapshot/Compute-acme/bob/", ScriptedReply::Ok(Listing({})));
    EXPECT_TRUE(q.GetSnapshotInfo(disks));
    EXPECT_EQ((std::vector<std::string>{"storage/snapshot/Compute-acme/jdoe/", "storage/snapshot/Compute-acme/bob/"}),
              conn.Paths());
    // The blank snapshot put there before the call plus s1: new ones are added and the old ones
    // are not cleared, so reading twice into the same disks would repeat them.
    EXPECT_EQ(2u, disks[0].vecSnapshots.size());
    EXPECT_TRUE(disks[1].vecSnapshots.empty());
}

// The kind is joined to the instance name with "_": "web1" and "instance" give "web1_instance".
// None and several are failures alike, since the caller wants the one orchestration that belongs
// to the instance.
TEST_F(ClassicQueriesTest, OrchestrationForVMNeedsExactlyOne) {
    const std::string path = "platform/v1/orchestration/Compute-acme/jdoe/web1_instance/";
    struct Case {
        ScriptedReply reply;
        bool ok;
    };
    const Case cases[] = {{ScriptedReply::Ok(Listing({})), false},
                          {ScriptedReply::Ok(Listing({R"({"name": "a"})", R"({"name": "b"})"})), false},
                          {ScriptedReply::Status(404), false},
                          {ScriptedReply::Ok(Listing({R"({"name": "a"})"})), true}};
    for (const Case& c : cases) {
        conn.Replace(HTTP_REQ_GET, path, c.reply);
        // A marker that must survive each failing row.
        std::string orchestration = "untouched";
        EXPECT_EQ(c.ok, q.GetOrchestrationForVM("/Compute-acme/jdoe/web1", "instance", orchestration));
        // The text is written out again from the parsed object, not copied from the reply, hence
        // no space after the colon.
        EXPECT_EQ(c.ok ? R"({"name":"a"})" : "untouched", orchestration);
    }
}

// The credentials are listed in full and searched by name on this side; there is no request for a
// single key.
TEST_F(ClassicQueriesTest, SSHKeyByName) {
    conn.OnGet("paas/api/v1.1/instancemgmt/Compute-acme/services/dbaas/credentials/",
               ScriptedReply::Ok(Listing(
                   {R"({"computeKeyName": "a", "publicKey": "A"})", R"({"computeKeyName": "b", "publicKey": "B"})"},
                   "items")));
    SOracleSSHKeyLib key;
    EXPECT_TRUE(q.GetSSHKeyByName("b", key));
    EXPECT_EQ("B", key.strPublicKey);
    // Of several keys of one name, the first listed.
    conn.Replace(HTTP_REQ_GET, "paas/api/v1.1/instancemgmt/Compute-acme/services/dbaas/credentials/",
                 ScriptedReply::Ok(Listing(
                     {R"({"computeKeyName": "b", "publicKey": "B1"})", R"({"computeKeyName": "b", "publicKey": "B2"})"},
                     "items")));
    EXPECT_TRUE(q.GetSSHKeyByName("b", key));
    EXPECT_EQ("B1", key.strPublicKey);
    EXPECT_FALSE(q.GetSSHKeyByName("c", key));
    // A name that is not found leaves the record as the previous lookup filled it, so the result
    // must be checked before the key is used.
    EXPECT_EQ("B1", key.strPublicKey);
}

// ---- WaitForBoot on the virtual clock ----

class WaitForBootTest : public ClassicQueriesTest {
protected:
    // The instance's user container answers these states in turn, the last one for good.
    void States(const std::vector<std::pair<std::string, std::string>>& states) {
        // The two upper listings are the same on each poll, so one reply each is enough; just the
        // last level changes from poll to poll.
        conn.OnGet("instance/", ScriptedReply::Ok(Directory({"/Compute-acme/"})));
        conn.OnGet("instance/Compute-acme/", ScriptedReply::Ok(Directory({"/Compute-acme/jdoe/"})));
        for (const auto& s : states)
            conn.OnGet("instance/Compute-acme/jdoe/",
                       ScriptedReply::Ok(Listing({InstanceJson(kInstance, s.first, s.second)})));
    }
    // Each poll walks the tree again with three requests. Counting the read of the user container,
    // the last of them, gives the number of polls that got through.
    size_t Polls() const {
        size_t n = 0;
        for (const std::string& p : conn.Paths()) n += p == "instance/Compute-acme/jdoe/";
        return n;
    }

    // Records the sleeps without really waiting, so a timeout of 600 costs the test no time.
    VirtualClock clock;
    // Name and id are enough to start a wait. The id equals the last segment of kInstance, and the
    // log messages show the name.
    SVMInfoLib vm = [] {
        SVMInfoLib v;
        v.strName = "web1";
        v.strId = "9d1";
        return v;
    }();
};

TEST_F(WaitForBootTest, ReadyAtOnceStillSleepsOnce) {
    States({{"running", "10.0.0.2"}});
    EXPECT_TRUE(q.WaitForBoot(vm, 600, true, ""));
    EXPECT_EQ(1u, Polls());
    // The pause of 5000 ms comes after the instance is found ready, so even the quickest wait
    // takes that long. The waiting message belongs to a longer wait and is not logged.
    EXPECT_EQ(std::vector<uint64_t>{5000}, clock.SleepsMs());
    EXPECT_EQ("10.0.0.2", vm.strIpAddress);
    EXPECT_FALSE(log.Contains("Waiting for VM"));
}

// The timeout is not looked at in the first cycle, so a timeout of 0 still polls twice. What it
// means depends on the state: running without an address is accepted with a message, not running
// is a failure.
TEST_F(WaitForBootTest, ZeroTimeoutEndsInTheSecondCycle) {
    struct Case {
        std::string state;
        bool ok;
        std::vector<uint64_t> sleeps;
        const char* message;
    };
    // Both rows sleep after the first poll. The running instance sleeps once more on its way out,
    // while the timeout returns at once.
    const Case cases[] = {{"running", true, {5000, 5000}, "VM [web1] has booted but did not obtain an IPaddress"},
                          {"starting", false, {5000}, "Timeout waiting for VM [web1] to boot"}};
    for (const Case& c : cases) {
        ClassicConnection connection(&parser);
        connection.SetClassicAccount("acme", "jdoe");
        COracleCloudClassicQueries queries(&connection, &parser);
        connection.OnGet("instance/", ScriptedReply::Ok(Directory({"/Compute-acme/"})));
        connection.OnGet("instance/Compute-acme/", ScriptedReply::Ok(Directory({"/Compute-acme/jdoe/"})));
        connection.OnGet("instance/Compute-acme/jdoe/", ScriptedReply::Ok(Listing({InstanceJson(kInstance, c.state)})));
        log.Clear();
        // The clock belongs to the fixture and keeps the sleeps of the earlier row, so this row's
        // part is cut out by position.
        const size_t sleptBefore = clock.SleepsMs().size();
        // A copy, since the wait writes what it reads into the record and the next row must start
        // from the same one.
        SVMInfoLib record = vm;
        EXPECT_EQ(c.ok, queries.WaitForBoot(record, 0, true, "")) << c.state;
        const std::vector<uint64_t> sleeps = clock.SleepsMs();
        EXPECT_EQ(c.sleeps, std::vector<uint64_t>(sleeps.begin() + sleptBefore, sleeps.end())) << c.state;
        // Two polls of three requests each: root, domain container, user container.
        EXPECT_EQ(6u, connection.Requests().size()) << c.state;
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_TRUE(log.Contains("Waiting for VM [web1] to boot"));
    }
}

// Having been seen running is remembered. The second poll already says "stopping", yet the wait
// goes on for an address, and the third poll brings it. The record shows the last state read, so
// true does not mean that the instance is still running.
TEST_F(WaitForBootTest, RunningOnceCountsAsRunning) {
    States({{"running", ""}, {"stopping", ""}, {"stopping", "10.0.0.9"}});
    EXPECT_TRUE(q.WaitForBoot(vm, 600, true, ""));
    EXPECT_EQ(3u, Polls());
    EXPECT_EQ("stopping", vm.strState);
    EXPECT_EQ(3u, clock.SleepsMs().size());
    size_t announced = 0;
    for (const auto& line : log.Lines()) announced += line.text == "Waiting for VM [web1] to boot";
    // The message is logged once for the whole wait, not once for each poll.
    EXPECT_EQ(1u, announced);
}

// Without the wish for an address, running is enough. Two polls with 5000 ms after each make the
// 10000 ms.
TEST_F(WaitForBootTest, WithoutIPTheFirstRunningPollEndsTheWait) {
    States({{"starting", ""}, {"running", ""}});
    EXPECT_TRUE(q.WaitForBoot(vm, 600, false, ""));
    EXPECT_EQ(2u, Polls());
    EXPECT_EQ(10000u, clock.TotalSleptMs());
}

// The state is compared without regard to case: "Running" ends the wait just as "running" does.
TEST_F(WaitForBootTest, RunningInAnyCaseCountsAsRunning) {
    States({{"starting", ""}, {"Running", ""}});
    EXPECT_TRUE(q.WaitForBoot(vm, 600, false, ""));
    EXPECT_EQ(2u, Polls());
}

// A lookup that fails is not tried again, however much of the timeout is left: false comes back at
// once, before the first sleep.
TEST_F(WaitForBootTest, FailedLookupEndsTheWait) {
    States({{"starting", ""}});
    conn.Replace(HTTP_REQ_GET, "instance/Compute-acme/", ScriptedReply::Status(500));
    EXPECT_FALSE(q.WaitForBoot(vm, 600, true, ""));
    EXPECT_TRUE(log.Contains("GetVMInfoForVM Failed for VM [web1]"));
    EXPECT_TRUE(clock.SleepsMs().empty());
}

// ---- job status ----

class JobStatusTest : public ClassicQueriesTest {
protected:
    // Job URLs are measured against this server; a test that needs another one sets it before the
    // call.
    JobStatusTest() { conn.SetServer("https://dbaas.example.com"); }
};

TEST_F(JobStatusTest, DatabaseJobFromRelativeAndOwnServerURLs) {
    // The tag is found in the text of the messages, between square brackets, and not in a member
    // of its own.
    const std::string job =
        R"({"job_status": "SUCCEEDED", "message": ["Starting", "Database backup completed with [TAG1] tag"]})";
    conn.SetFallback([&](const RecordedRequest&) { return ScriptedReply::Ok(job); });
    struct Case {
        std::string server, url, path;
    };
    // The server and the URL may be written differently and still agree: scheme and host are
    // compared without regard to case, a missing scheme stands for https and port 443 equals none.
    // A base path of the server, such as "/api/", is taken off the URL because the connection adds
    // it again.
    const Case cases[] = {
        {"https://dbaas.example.com", "paas/service/dbcs/api/v1.1/instances/acme/status/backup/job/1",
         "paas/service/dbcs/api/v1.1/instances/acme/status/backup/job/1"},
        {"https://dbaas.example.com", "https://dbaas.example.com/paas/job/2?x=1", "paas/job/2?x=1"},
        {"dbaas.example.com/", "HTTPS://DBaaS.Example.com:443/paas/job/3", "paas/job/3"},
        {"https://dbaas.example.com:8443/api/", "https://dbaas.example.com:8443/api/paas/job/4", "paas/job/4"},
        // A leading "/" names the path from the server's root: the server
        // is addressed once, never as "https://host//paas/...".
        {"https://dbaas.example.com", "/paas/job/5", "paas/job/5"},
        {"https://dbaas.example.com:8443/api/", "/api/paas/job/6", "paas/job/6"},
        // The line end the legacy operations keep from the header.
        {"https://dbaas.example.com", "/paas/job/7\r\n", "paas/job/7"},
        {"https://dbaas.example.com", "https://dbaas.example.com/paas/job/8\r\n", "paas/job/8"},
    };
    for (const Case& c : cases) {
        conn.SetServer(c.server);
        conn.ClearRequests();
        SOracleJobInfoLib status;
        EXPECT_TRUE(q.QueryBackupRestoreJobStatus(c.url, status)) << c.url;
        EXPECT_EQ(std::vector<std::string>{c.path}, conn.Paths()) << c.url;
        EXPECT_EQ("SUCCEEDED", status.strJobStatus);
        EXPECT_EQ("TAG1", status.strTag);
        // The whole reply is kept unchanged next to the parsed members.
        EXPECT_EQ(job, status.strResponse);
    }
}

TEST_F(JobStatusTest, ForeignOrMalformedURLsAreRefusedUnsent) {
    // Refused are another host, scheme or port, and hosts that merely begin like the server: with
    // "@" the real host is what follows it. A URL without a path is refused, and so are a space
    // and a line end in the middle; only one at the very end is taken off.
    const std::string urls[] = {
        "https://evil.example.net/paas/job/1",
        "http://dbaas.example.com/paas/job/1",
        "https://dbaas.example.com:444/paas/job/1",
        "https://dbaas.example.com@evil.example.net/paas/job/1",
        "https://dbaas.example.com.evil.example.net/paas/job/1",
        "//evil.example.net/paas/job/1",
        "https://dbaas.example.com/",
        "/",
        "paas/job/1\r\nX-Injected: 1",
        "paas/job 1",
        "",
    };
    for (const std::string& url : urls) {
        // Cleared for each URL, so a text found afterwards was set by this one and not by the row
        // before.
        q.SetLastError("");
        log.Clear();
        SOracleJobInfoLib job;
        SJavaMySQLJobInfoLib javaJob;
        EXPECT_FALSE(q.QueryBackupRestoreJobStatus(url, job)) << url;
        EXPECT_FALSE(q.QueryJavaMySQLBackupRestoreJobStatus(url, javaJob)) << url;
        EXPECT_FALSE(q.GetLastError().empty()) << url;
        EXPECT_FALSE(log.Lines().empty()) << url;
        EXPECT_EQ(0, log.Lines()[0].level) << url;
    }
    EXPECT_TRUE(conn.Requests().empty());
    // A server path that the URL leaves is refused too.
    conn.SetServer("https://dbaas.example.com/api");
    SOracleJobInfoLib job;
    // "/apix" begins with the letters of "/api" but is another segment. The base path has to match
    // up to a "/", in a full URL as well as in one that starts at the server's root.
    EXPECT_FALSE(q.QueryBackupRestoreJobStatus("https://dbaas.example.com/apix/job/1", job));
    EXPECT_FALSE(q.QueryBackupRestoreJobStatus("/apix/job/1", job));
    EXPECT_TRUE(conn.Requests().empty());
}

// What counts as a job is a successful reply that parses as JSON. A page of HTML fails although
// its status is good, and an error status fails although its body is JSON.
TEST_F(JobStatusTest, RepliesThatAreNoJob) {
    const std::string path = "paas/job/1";
    SOracleJobInfoLib job;
    conn.OnGet(path, ScriptedReply::Ok("<html>maintenance</html>"));
    EXPECT_FALSE(q.QueryBackupRestoreJobStatus(path, job));
    conn.Replace(HTTP_REQ_GET, path, ScriptedReply::Status(500, R"({"message": "x"})"));
    EXPECT_FALSE(q.QueryBackupRestoreJobStatus(path, job));
    // A JSON object without the expected members is still a (empty) job.
    conn.Replace(HTTP_REQ_GET, path, ScriptedReply::Ok("{}"));
    EXPECT_TRUE(q.QueryBackupRestoreJobStatus(path, job));
    // The last error is empty after the accepted reply, although two calls on the same object
    // failed before it.
    EXPECT_TRUE(q.GetLastError().empty());
}

TEST_F(JobStatusTest, JavaMySQLJob) {
    const std::string path = "paas/api/v1.1/instancemgmt/acme/services/jaas/instances/j1/backups/9";
    conn.OnGet(path, ScriptedReply::Ok(R"({"jobId": "9", "status": "COMPLETED", "fullInfo": "all of it"})"));
    // The same record is used for the three replies, so each check also shows what a call does to
    // values left from the one before.
    SJavaMySQLJobInfoLib job;
    EXPECT_TRUE(q.QueryJavaMySQLBackupRestoreJobStatus(path, job));
    EXPECT_EQ("9", job.strJobId);
    EXPECT_EQ("COMPLETED", job.strStatus);
    EXPECT_EQ("all of it", job.strFullInfo);
    // Without "fullInfo" the reply text gives way to the empty member.
    conn.Replace(HTTP_REQ_GET, path, ScriptedReply::Ok(R"({"jobId": "9"})"));
    EXPECT_TRUE(q.QueryJavaMySQLBackupRestoreJobStatus(path, job));
    EXPECT_TRUE(job.strFullInfo.empty());
    conn.Replace(HTTP_REQ_GET, path, ScriptedReply::Ok("not json"));
    EXPECT_FALSE(q.QueryJavaMySQLBackupRestoreJobStatus(path, job));
    // With a reply that cannot be parsed the full text stays in this member, so the caller can
    // still show what the service answered, even though the result is false.
    EXPECT_EQ("not json", job.strFullInfo);
}

// ---- names refused before any request ----

TEST_F(ClassicQueriesTest, UnsafeAndEmptyNamesAreRefusedUnsent) {
    // A row is a call with one bad name. It must return false before anything is sent, because
    // these names become part of a request path.
    struct Case {
        const char* what;
        std::function<bool(COracleCloudClassicQueries&)> call;
    };
    auto disk = [](const std::string& name) {
        SDiskInfoLib d;
        d.strName = name;
        return d;
    };
    // The rows cover empty names, "..", "?", "#", "%", spaces, backslashes and control characters.
    // The two disk index rows compare with -1, so that their failure also reads as false.
    const std::vector<Case> cases = {
        {"instance text, empty",
         [](auto& x) {
             std::string j;
             return x.GetInstanceConfigJson("", j);
         }},
        {"instance text, climbs",
         [](auto& x) {
             std::string j;
             return x.GetInstanceConfigJson("/a/../b", j);
         }},
        {"instance, not a full name",
         [](auto& x) {
             SVMInfoLib v;
             // Holds a "/" but does not start with one, so it is neither a full name nor a short
             // id to search for.
             return x.GetVMInfo("", "Compute-acme/x", v, 0, "");
         }},
        {"instance, query",
         [](auto& x) {
             SVMInfoLib v;
             return x.GetVMInfo("", "/Compute-acme/x?y=1", v, 0, "");
         }},
        {"image, fragment",
         [](auto& x) {
             SVMInfoLib v;
             return x.GetTemplateInfo("/oracle/public/a#b", v, "");
         }},
        {"user instances",
         [](auto& x) {
             std::vector<SVMInfoLib> l;
             return x.GetVMInfoListForHost(l, "", "a b", 0, "");
         }},
        {"user instances, empty",
         [](auto& x) {
             std::vector<SVMInfoLib> l;
             return x.GetVMInfoListForHost(l, "", "", 0, "");
         }},
        {"attachment, empty volume",
         [](auto& x) {
             SStorageAttachmentInfoLib a;
             return x.GetStorageAttachmentForDisk("", a, "");
         }},
        {"attachments, empty instance",
         [](auto& x) {
             std::vector<SStorageAttachmentInfoLib> l;
             return x.GetStorageAttachmentInfo("", "", l, 1);
         }},
        {"disk index, empty instance", [](auto& x) { return x.GetAvailableDiskIndexForVM("") != -1; }},
        {"disk index, control", [](auto& x) { return x.GetAvailableDiskIndexForVM("/a\nb") != -1; }},
        {"ip, empty vcable",
         [](auto& x) {
             std::string v;
             std::vector<SIPAssociationLib> l;
             return x.GetIPAssocation(v, l, 1);
         }},
        {"volume, empty",
         [&](auto& x) {
             SDiskInfoLib d = disk("");
             return x.GetVolumeInfo(d, 1);
         }},
        {"volume, short name",
         [&](auto& x) {
             SDiskInfoLib d = disk("vol1");
             // A short name is enough to find an instance or an image, but a volume has to be
             // given by its full name.
             return x.GetVolumeInfo(d, 1);
         }},
        {"snapshot, percent",
         [](auto& x) {
             SSnapshotInfoLib s;
             // The encoded form of ".." is refused for its "%", without being decoded first.
             return x.GetSnapshotInfoForSnapshotName("/a/%2e%2e/b", s);
         }},
        {"snapshot users, climbs",
         [](auto& x) {
             std::vector<SSnapshotInfoLib> l;
             return x.GetAllSnapshotsInfoForUsers(l, {".."});
         }},
        // The domain's container would hold every user's snapshots.
        {"snapshot users, empty",
         [](auto& x) {
             std::vector<SSnapshotInfoLib> l;
             return x.GetAllSnapshotsInfoForUsers(l, {""});
         }},
        {"ip, control",
         [](auto& x) {
             std::string v = "/a\nb";
             std::vector<SIPAssociationLib> l;
             return x.GetIPAssocation(v, l, 1);
         }},
        {"key, empty",
         [](auto& x) {
             SKeyPairInfoLib k;
             return x.GetKeyInfoForKeyName("", k);
         }},
        {"orchestration for vm, empty",
         [](auto& x) {
             std::string o;
             return x.GetOrchestrationForVM("", "instance", o);
         }},
        {"orchestration for vm, kind",
         [](auto& x) {
             std::string o;
             // The kind is joined into the same path as the instance name, so it is checked as
             // well: the instance name of this row is fine.
             return x.GetOrchestrationForVM("/a/b", "x/../../y", o);
         }},
        {"orchestration, backslash",
         [](auto& x) {
             SOrchestrationInfoLib o;
             return x.GetOrchestrationInfo("/a\\b", o);
         }},
        {"db, empty",
         [](auto& x) {
             SOracleDBInstanceInfoLib d;
             return x.GetDBInstanceInfo("", d);
         }},
        {"db, climbs",
         [](auto& x) {
             SOracleDBInstanceInfoLib d;
             return x.GetDBInstanceInfo("db/../../x", d);
         }},
        {"compute nodes, query",
         [](auto& x) {
             std::vector<SOracleDBComputeNodeLib> l;
             return x.GetComputeNodeList("db?x", l);
         }},
        {"names traversal, root",
         [](auto& x) {
             std::vector<std::string> l;
             return x.GetResourceNamesFromURITraversal("a?b", 2, l);
         }},
    };
    for (const Case& c : cases) {
        q.SetLastError("");
        log.Clear();
        EXPECT_FALSE(c.call(q)) << c.what;
        EXPECT_TRUE(conn.Requests().empty()) << c.what;
        // Stops the test here when nothing was logged, since the next lines read the first log
        // line.
        ASSERT_FALSE(log.Lines().empty()) << c.what;
        EXPECT_EQ(0, log.Lines()[0].level) << c.what;
        // Our own refusals keep their reason.
        EXPECT_EQ(log.Lines()[0].text, q.GetLastError()) << c.what;
    }
    // Mask 0 short cuts need no name.
    std::string none;
    std::vector<SIPAssociationLib> ips;
    std::vector<SStorageAttachmentInfoLib> attachments;
    SDiskInfoLib empty;
    // Mask 0 asks for no details, so these calls return true before they look at the name. The
    // same empty names were refused above with a mask of 1.
    EXPECT_TRUE(q.GetIPAssocation(none, ips, 0));
    EXPECT_TRUE(q.GetStorageAttachmentInfo("", "", attachments, 0));
    EXPECT_TRUE(q.GetVolumeInfo(empty, 0));
    EXPECT_TRUE(conn.Requests().empty());
}

// The identity domain of the platform-service paths is one non-empty
// segment: an empty one would list the collection root, one with "/" or
// ".." would leave the domain's own tree.
TEST_F(ClassicQueriesTest, PlatformServiceListingsRefuseAnUnsafeIdentityDomain) {
    // Seven calls whose paths carry the identity domain. The names they pass, "db1" and "k1", are
    // good ones, so a refusal can come from nothing but the domain.
    const std::vector<std::function<bool(COracleCloudClassicQueries&)>> calls = {
        [](auto& x) {
            std::vector<SOracleDBInstanceInfoLib> l;
            return x.GetDBInstanceList(l);
        },
        [](auto& x) {
            SOracleDBInstanceInfoLib d;
            return x.GetDBInstanceInfo("db1", d);
        },
        [](auto& x) {
            std::vector<SOracleDBComputeNodeLib> l;
            return x.GetComputeNodeList("db1", l);
        },
        [](auto& x) {
            std::vector<SOracleSSHKeyLib> l;
            return x.GetSSHKeysList(l);
        },
        [](auto& x) {
            SOracleSSHKeyLib k;
            return x.GetSSHKeyByName("k1", k);
        },
        [](auto& x) {
            std::vector<SJavaInstanceInfoLib> l;
            return x.GetJavaInstanceList(l);
        },
        [](auto& x) {
            std::vector<SMySQLInstanceInfoLib> l;
            return x.GetMySQLInstanceList(l);
        },
    };
    // With the database service type the identity domain follows the connection's tenancy, which
    // the loop sets directly to each bad value.
    conn.SetClassicAccount("acme", "jdoe", ORACLE_SERVICE_DATABASE_PAAS);
    for (const std::string domain : {"", "a/../b", "a/b", "..", "a b", "a?b"}) {
        conn.tenancy = domain;
        for (size_t i = 0; i < calls.size(); ++i) {
            // The calls have no names of their own, so a failure is reported with the domain and
            // the position in the list.
            SCOPED_TRACE(domain + " #" + std::to_string(i));
            q.SetLastError("");
            log.Clear();
            EXPECT_FALSE(calls[i](q));
            EXPECT_TRUE(conn.Requests().empty());
            EXPECT_TRUE(log.Contains("Refusing ")) << log.Text();
            EXPECT_FALSE(q.GetLastError().empty());
        }
    }
}

// A listing that names a container outside the tree stops the walk there.
TEST_F(ClassicQueriesTest, TraversalRefusesUnsafeNamesFromReplies) {
    // The good container stands first and is asked for before the bad name is reached, hence two
    // requests. The walk of objects then fails, whereas the walk of names steps over such an entry
    // and goes on.
    conn.OnGet("instance/", ScriptedReply::Ok(Directory({"/Compute-acme/", "/../../authenticate/"})));
    conn.OnGet("instance/Compute-acme/", ScriptedReply::Ok(Directory({})));
    std::vector<SVMInfoLib> list;
    EXPECT_FALSE(q.GetVMInfoList(list, 0, ""));
    EXPECT_EQ((std::vector<std::string>{"instance/", "instance/Compute-acme/"}), conn.Paths());
    // Here the refusal does end the call, so the reason has to be in the last error as well.
    EXPECT_FALSE(q.GetLastError().empty());
}

}  // namespace
