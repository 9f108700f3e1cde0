// The current and the legacy Classic stacks against the fake Classic cloud
// over HTTPS, on the virtual clock: one table of the behaviour they share
// (login and re-login, the "/" rule, traversals, waits, deploy and delete
// bodies, refusals, secrets kept out of the log), then the places where the
// legacy stack differs, read from the stack traits.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/ClassicStacks.h"
#include "json/json_spirit.h"
#include "support/RequestAsserts.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

using fakecloud::RecordedRequest;

// Plain compute media type. The tests expect it as the Content-Type of logins and launch plans and
// as the Accept of object reads; Tree serves its object table for it.
const char kComputeType[] = "application/oracle-compute-v3+json";
// Tree compares the Accept header with this string exactly, so a directory read sent under another
// type is looked up among the objects and usually ends in a 404.
const char kDirectoryType[] = "application/oracle-compute-v3+directory+json";
// Last segment of VmFullName(). Deploy tests expect it back as strId, which shows that the id is
// taken from the end of the name in the reply.
const char kVmId[] = "3f1c2a9e-0b7d-4a55-9c1e-5d2f0a6b7c8d";

// Elements go in as they are, so they must already be JSON: {"1", "2"} gives {"result": [1, 2]},
// and an empty vector gives {"result": []}. Launch plan replies pass "instances" as the key.
std::string Listing(const std::vector<std::string>& elements, const std::string& key = "result") {
    std::string out = "{\"" + key + "\": [";
    for (size_t i = 0; i < elements.size(); ++i) out += (i ? ", " : "") + elements[i];
    return out + "]}";
}

// Names are quoted but not escaped, so they must hold no quote or backslash.
std::string Directory(const std::vector<std::string>& names) {
    std::vector<std::string> quoted;
    for (const std::string& n : names) quoted.push_back("\"" + n + "\"");
    return Listing(quoted);
}

// Shape and label are the same for every instance. Tests that expect names such as "web" or "db"
// therefore prove that the name was read from the full name and not from the label.
std::string Instance(const std::string& fullName, const std::string& state) {
    return R"({"name": ")" + fullName + R"(", "shape": "oc3", "state": ")" + state + R"(", "label": "vm1"})";
}

Reply Ok(const std::string& body) { return Reply::Json(200, body); }

// Answers GETs below prefix from two tables: directory listings under the
// directory media type, object lists under the plain one; 404 otherwise.
Handler Tree(std::map<std::string, std::string> directories, std::map<std::string, std::string> objects) {
    // Both maps are copied into the handler. A test that erases an entry from its own map
    // afterwards must route a new Tree before the change can be seen.
    return [directories, objects](const RecordedRequest& r, const Captures&) {
        const auto& table = r.Header("Accept") == kDirectoryType ? directories : objects;
        // The whole path must match, trailing slash included: "/instance/ops" does not find
        // "/instance/ops/".
        const auto it = table.find(r.path);
        return it == table.end() ? FakeServer::NotFound() : Ok(it->second);
    };
}

// Answers the states in order, the last one for ever.
Handler States(std::vector<Reply> replies) {
    // The position lives behind a shared pointer so that copies of the handler advance together,
    // and it is atomic so that two requests at once would take different positions.
    auto next = std::make_shared<std::atomic<size_t>>(0);
    return [replies, next](const RecordedRequest&, const Captures&) {
        const size_t i = (*next)++;
        // The index is held at the last reply: with two replies, successive calls use 0, 1, 1, 1.
        // The vector must not be empty, since size() - 1 would then wrap round and the bound would
        // be lost.
        return replies[std::min(i, replies.size() - 1)];
    };
}

// Fixture for one stack. It adds a sample VM and a scripted launch to the connection, cloud, clock
// and query objects of ClassicStackTest. The base depends on the template parameter, so its
// members have to be reached through "this->" in here and in the typed tests.
template <class Stack>
class ClassicStacksE2E : public ClassicStackTest<Stack> {
protected:
    // Carries no disk and no interface, which is enough for the DeployVM tests, where the image is
    // passed as a separate argument.
    SVMInfoLib Vm() const {
        SVMInfoLib vm;
        vm.strName = "vm1";
        vm.strShape = "oc3";
        vm.strUserAccount = this->cloud.account().user;
        return vm;
    }
    // With a bootable disk in slot 1, as a launch plan needs.
    SVMInfoLib BootableVm() const {
        // The launch plan test expects this disk twice in the body: as storage attachment
        // {"index": 1, "volume": ".../boot"} and, being bootable, as "boot_order": [1].
        SVMInfoLib vm = Vm();
        SDiskInfoLib boot;
        boot.nIndex = 1;
        boot.bBootable = true;
        boot.strFullName = this->Account() + "/boot";
        vm.vecDisks.push_back(boot);
        return vm;
    }
    // Account() begins with "/", so the result can be put straight after a resource such as
    // "/instance".
    std::string VmFullName() const { return this->Account() + "/vm1/" + kVmId; }

    // A launch plan that creates vm1, then polls answering the states given.
    void ServeLaunch(const std::string& planPath, std::vector<std::string> states) {
        // The POST answers "starting" whatever states were asked for. A final state found in the
        // VM afterwards must therefore have come from a poll.
        this->cloud.RouteCompute("POST", planPath, [this](const RecordedRequest&, const Captures&) {
            return Reply::Json(201, Listing({Instance(VmFullName(), "starting")}, "instances"));
        });
        // A new list and a new States counter are made on each call, so a test that calls this
        // again starts from its first state. The last state repeats, which lets a single
        // "starting" stand for an instance that never gets ready.
        std::vector<Reply> replies;
        for (const std::string& s : states) replies.push_back(Ok(Instance(VmFullName(), s)));
        this->cloud.RouteCompute("GET", "/instance" + VmFullName(), States(replies));
    }
    // Counts the polls since the last ClearRequests(), so tests with several rounds clear the
    // record before each one.
    size_t Polls() const {
        size_t n = 0;
        for (const auto& r : this->Sent())
            if (r.method == "GET" && r.path == "/instance" + VmFullName()) ++n;
        return n;
    }
};

// Every TYPED_TEST below runs once per stack in the list. TypeParam is the traits type: its static
// functions make the calls through one common form, and its constants say which behaviour to
// expect.
TYPED_TEST_SUITE(ClassicStacksE2E, ClassicStacks);

// --- Shared behaviour -------------------------------------------------------

TYPED_TEST(ClassicStacksE2E, LoginThenOneReloginPerExpiredSession) {
    ASSERT_TRUE(this->ConnectCompute());
    // Requests() includes the login, whereas Sent() and Targets() leave it out. That is why the
    // other tests can take Sent()[0] as the first call made after connecting.
    auto logins = this->cloud.Requests();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].target, "/authenticate/");
    EXPECT_EQ(logins[0].body, this->cloud.ExpectedLoginBody());
    EXPECT_EQ(logins[0].Header("Content-Type"), kComputeType);
    EXPECT_FALSE(logins[0].HasHeader("Cookie"));
    // For compute the user is the full account path and the identity domain is the container. A
    // platform service connection gives the account's plain identity domain instead.
    EXPECT_EQ(this->conn->getUser(), this->Account());
    EXPECT_EQ(this->conn->getIdentityDomain(), this->Container());

    this->cloud.RouteCompute("GET", "/shape/", [](const RecordedRequest&, const Captures&) {
        return Ok(R"({"result": [{"name": "/oracle/public/oc3", "cpus": 1.0, "ram": 7680}]})");
    });
    std::vector<SInstanceShapeInfoLib> shapes;
    ASSERT_TRUE(TypeParam::Shapes(*this->queries, shapes));
    ASSERT_EQ(shapes.size(), 1u);
    // The shape's full name "/oracle/public/oc3" is cut down to its last segment.
    EXPECT_EQ(shapes[0].strName, "oc3");
    EXPECT_NE(this->Sent().back().Header("Cookie").find(this->cloud.SessionCookie()), std::string::npos);

    // The expired request, the new login, the same request again.
    this->cloud.ClearRequests();
    // One expiry is armed after the record was cleared, so the three requests counted below are
    // exactly the rejected one, the login and the repeat.
    this->cloud.ExpireSessionOnce();
    LogCapture log;
    ASSERT_TRUE(TypeParam::Shapes(*this->queries, shapes));
    // Shapes adds to the vector without clearing it: one entry from the first fetch plus one from
    // the repeated request makes two. The rejected attempt adds nothing.
    EXPECT_EQ(shapes.size(), 2u);
    // ClearRequests() does not reset the login count, so this is the first connect plus one
    // re-login.
    EXPECT_EQ(this->cloud.Logins(), 2);
    EXPECT_TRUE(log.Contains("Reconnecting to server as HTTP session expired")) << log.Text();
    auto all = this->cloud.Requests();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].target, "/shape/");
    EXPECT_EQ(all[1].body, this->cloud.ExpectedLoginBody());
    EXPECT_EQ(all[2].target, "/shape/");
    // SessionCookie() is read after the re-login, so the repeat is checked against the cookie that
    // is current by then.
    EXPECT_NE(all[2].Header("Cookie").find(this->cloud.SessionCookie()), std::string::npos);

    // An expiry of the repeated request is a failure: one re-login only.
    this->cloud.Enqueue(Reply::Json(401, FakeClassicCloud::kExpiredTokenBody), "GET", "/shape/");
    // The first queued 401 meets the request and the second meets its repeat. A further repeat
    // would reach the routed shape list and succeed, so the false result below shows that there
    // was none.
    this->cloud.Enqueue(Reply::Json(401, FakeClassicCloud::kExpiredTokenBody), "GET", "/shape/");
    EXPECT_FALSE(TypeParam::Shapes(*this->queries, shapes));
    EXPECT_EQ(this->cloud.Logins(), 3);
    // Three requests from the round before, then the request, the third login and the repeat.
    EXPECT_EQ(this->cloud.RequestCount(), 6u);
}

TYPED_TEST(ClassicStacksE2E, LoginThatFailsAfterAnExpiryIsNotRetried) {
    ASSERT_TRUE(this->ConnectCompute());
    this->cloud.ExpireSessionOnce();
    // The login itself is answered with the expired-session body. It must not set off another
    // re-login, or the connection would go round in circles.
    this->cloud.Enqueue(Reply::Json(401, FakeClassicCloud::kExpiredTokenBody), "POST", "/authenticate/");
    // Clearing drops the recorded requests but not the queued reply or the armed expiry, so the
    // two requests counted below are the rejected query and the failed login.
    this->cloud.ClearRequests();
    LogCapture log;
    std::vector<SInstanceShapeInfoLib> shapes;
    EXPECT_FALSE(TypeParam::Shapes(*this->queries, shapes));
    EXPECT_TRUE(log.Contains("Reconnect to server has failed!")) << log.Text();
    EXPECT_EQ(this->cloud.RequestCount(), 2u);
}

TYPED_TEST(ClassicStacksE2E, ListFetchesAppendSlashUnlessTheLastSlashEndsTheLink) {
    ASSERT_TRUE(this->ConnectCompute());
    // Catch-all route with an empty result, so the list fetches succeed and the test can look at
    // nothing but the links.
    this->cloud.RouteCompute("GET", "/",
                             [](const RecordedRequest&, const Captures&) { return Ok(R"({"result": []})"); });
    const std::string account = this->Account();
    const std::string volume = account + "/vol1";

    std::vector<SInstanceShapeInfoLib> shapes;
    EXPECT_TRUE(TypeParam::Shapes(*this->queries, shapes));
    std::vector<SNetworkInfoLib> networks;
    EXPECT_TRUE(TypeParam::Networks(*this->queries, networks));
    // A query value is percent-encoded, "/" kept, and "/" follows it.
    std::string vcable = account + "/vc=1&x";
    std::vector<SIPAssociationLib> ips;
    EXPECT_TRUE(this->queries->GetIPAssocation(vcable, ips, VM_PROP_ALL));
    SDiskInfoLib disk;
    disk.strName = volume;
    EXPECT_TRUE(this->queries->GetVolumeInfo(disk, VM_PROP_ALL));
    SStorageAttachmentInfoLib attachment;
    EXPECT_TRUE(TypeParam::AttachmentForDisk(*this->queries, volume, attachment));
    // An object is read at its link unchanged.
    SOrchestrationInfoLib orchestration;
    // The result is left unchecked because the catch-all reply holds no orchestration; what counts
    // here is the link.
    this->queries->GetOrchestrationInfo(account + "/vm1_master", orchestration);

    const std::string c = this->Container();
    // Targets are compared whole and in call order, so an extra request fails too. "vc=1&x" has to
    // arrive as "vc%3D1%26x", or the "&" would start a second query parameter. The slash is also
    // added after a query string, while the orchestration link, read as one object, gets none.
    EXPECT_EQ(this->Targets(), (std::vector<std::string>{
                                   "GET /shape/",
                                   "GET /network/v1/ipnetwork/" + c + "/",
                                   "GET /ip/association" + account + "/?vcable=" + account + "/vc%3D1%26x/",
                                   "GET /storage/volume" + volume + "/",
                                   "GET /storage/attachment/" + c + "/?storage_volume_name=" + volume + "/",
                                   "GET /platform/v1/orchestration" + account + "/vm1_master",
                               }));
}

TYPED_TEST(ClassicStacksE2E, TraversalReadsEveryUserContainerAndKeepsWhatItRead) {
    ASSERT_TRUE(this->ConnectCompute());
    const std::string c = this->Container();
    // The first user name holds dots and an "@", which must pass through the path unchanged.
    const std::string u1 = "/" + c + "/jane.doe@example.com/", u2 = "/" + c + "/ops/";
    const std::string first = Instance(u1 + "web/1", "running"), second = Instance(u1 + "db/2", "running"),
                      third = Instance(u2 + "batch/3", "stopped");
    // The walk goes from "/instance/" to the container, then to the two user containers. These are
    // listed under the directory type, and each user container is then read for its objects under
    // the plain type.
    std::map<std::string, std::string> directories{{"/instance/", Directory({"/" + c + "/"})},
                                                   {"/instance/" + c + "/", Directory({u1, u2})}};
    std::map<std::string, std::string> objects{{"/instance" + u1, Listing({first, second})},
                                               {"/instance" + u2, Listing({third})}};
    this->cloud.RouteCompute("GET", "/instance/", Tree(directories, objects));

    std::vector<SVMInfoLib> vms(1);  // cleared first
    ASSERT_TRUE(TypeParam::VMInfoList(*this->queries, vms));
    // The name is the segment before the id: ".../web/1" gives "web". The order follows the
    // directory listing, then the order inside each container.
    EXPECT_EQ(Names(vms), (std::vector<std::string>{"web", "db", "batch"}));
    std::vector<std::string> accepts;
    for (const auto& r : this->Sent()) accepts.push_back(r.Header("Accept"));
    // Two directory passes, then one object read for each of the two user containers.
    EXPECT_EQ(accepts, (std::vector<std::string>{kDirectoryType, kDirectoryType, kComputeType, kComputeType}));

    // A failed last pass keeps the objects read before it.
    objects.erase("/instance" + u2);
    this->cloud.RouteCompute("GET", "/instance/", Tree(directories, objects));
    // The second user container now answers 404. The call returns false, yet the vector holds the
    // two instances of the first container, so false does not mean that the list is empty.
    EXPECT_FALSE(TypeParam::VMInfoList(*this->queries, vms));
    EXPECT_EQ(Names(vms), (std::vector<std::string>{"web", "db"}));

    // A failed second pass ends the walk before any object.
    directories.erase("/instance/" + c + "/");
    this->cloud.RouteCompute("GET", "/instance/", Tree(directories, objects));
    EXPECT_FALSE(TypeParam::VMInfoList(*this->queries, vms));
    // The two entries left by the previous call are gone as well, since the list is cleared at the
    // start of a walk.
    EXPECT_TRUE(vms.empty());

    // An id without "/" is looked for among all instances.
    this->cloud.RouteCompute(
        "GET", "/instance/",
        Tree({{"/instance/", Directory({"/" + c + "/"})}, {"/instance/" + c + "/", Directory({u1})}},
             {{"/instance" + u1, Listing({first, second})}}));
    SVMInfoLib vm;
    // "2" is compared with the id at the end of the name, so ".../db/2" is found, while "9"
    // matches nothing and gives false.
    EXPECT_TRUE(TypeParam::VMInfo(*this->queries, "2", vm, 0));
    EXPECT_EQ(vm.strFullName, u1 + "db/2");
    EXPECT_FALSE(TypeParam::VMInfo(*this->queries, "9", vm, 0));
}

TYPED_TEST(ClassicStacksE2E, DeployPostsTheLaunchPlanAndWaitsUntilRunning) {
    ASSERT_TRUE(this->ConnectCompute());
    const std::string account = this->Account();
    this->ServeLaunch("/launchplan" + account + "/", {"starting", "starting", "running"});
    SVMInfoLib vm = this->Vm();
    ASSERT_TRUE(this->ops->DeployVM(vm, "OL_7.2"));

    auto sent = this->Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].target, "/launchplan" + account + "/");
    EXPECT_EQ(sent[0].Header("Content-Type"), kComputeType);
    // A bare image name is looked for among the public images: "OL_7.2" is sent as
    // "/oracle/public/OL_7.2".
    EXPECT_TRUE(SameJson(R"({"instances": [{"shape": "oc3", "imagelist": "/oracle/public/OL_7.2",
        "name": ")" + account +
                             R"(/vm1", "label": "vm1"}]})",
                         sent[0].body));
    EXPECT_EQ(vm.strId, kVmId);
    // DeployVM leaves the resource in front of the name, as "instance/...". LaunchInstance, tested
    // further down, leaves the name without it, so code that takes either result has to handle
    // both forms.
    EXPECT_EQ(vm.strFullName, "instance" + this->VmFullName());
    EXPECT_EQ(vm.strLifecycleState, "running");
    EXPECT_EQ(this->Polls(), 3u);
    // Three polls go with three sleeps, so the wait sleeps before each poll, the first one
    // included. The clock is virtual, so no real time passes.
    EXPECT_EQ(this->clock.SleepsMs(), (std::vector<uint64_t>{5000, 5000, 5000}));
}

TYPED_TEST(ClassicStacksE2E, EndStateWaitStopsOnErrorAndAtTheTimeout) {
    ASSERT_TRUE(this->ConnectCompute());
    LogCapture log;
    SVMInfoLib vm;
    // States are compared without regard to case.
    for (const char* failed : {"error", "Error", "ERROR"}) {
        SCOPED_TRACE(failed);
        this->cloud.ClearRequests();
        log.Clear();
        // Routes match by prefix: "/launchplan/" also takes the POST that has the account after
        // it.
        this->ServeLaunch("/launchplan/", {"starting", failed});
        // DeployVM writes the id, name and state into the VM, so every round starts from a new
        // one.
        vm = this->Vm();
        EXPECT_FALSE(this->ops->DeployVM(vm, "/Compute-x/images/custom"));
        EXPECT_EQ(this->Polls(), 2u);
        EXPECT_TRUE(log.Contains("Error waiting for status to reach end state for [vm1]")) << log.Text();
        EXPECT_EQ(vm.strId, kVmId);  // the new instance stays reachable
    }
    this->cloud.ClearRequests();
    this->ServeLaunch("/launchplan/", {"starting", "Running"});
    vm = this->Vm();
    EXPECT_TRUE(this->ops->DeployVM(vm, "OL_7.2"));
    EXPECT_EQ(this->Polls(), 2u);
    // The service said "Running" but the VM holds "running": the state is stored in lower case.
    EXPECT_EQ(vm.strLifecycleState, "running");

    // 5 s between polls, more than 12 s after the start at the third.
    this->cloud.ClearRequests();
    log.Clear();
    this->ServeLaunch("/launchplan/", {"starting"});
    this->ops->SetOperationTimeout(12);
    vm = this->Vm();
    EXPECT_FALSE(this->ops->DeployVM(vm, "OL_7.2"));
    // Polls fall at 5, 10 and 15 s. At 10 s the limit of 12 is not yet passed, so one more
    // interval runs and the wait ends 3 s late.
    EXPECT_EQ(this->Polls(), 3u);
    EXPECT_TRUE(log.Contains("Timeout waiting for status end state for  [vm1]")) << log.Text();
}

TYPED_TEST(ClassicStacksE2E, DeleteSendsNoBodyAndWaitsFor404) {
    ASSERT_TRUE(this->ConnectCompute());
    const std::string path = "/instance" + this->VmFullName();
    // A DELETE that carries a body is answered 400, which turns the call's result to false. The
    // check on the body thus shows up in the first expectation below.
    this->cloud.RouteCompute("DELETE", path, [](const RecordedRequest& r, const Captures&) {
        return r.body.empty() ? Reply::Json(204, "") : Reply::Json(400, R"({"message": "body"})");
    });
    // The replies name the instance "x", so the wait has to go by the path it polls and the 404,
    // not by the name in the answer.
    this->cloud.RouteCompute(
        "GET", path, States({Ok(Instance("x", "stopping")), Ok(Instance("x", "stopping")), FakeServer::NotFound()}));
    LogCapture log;
    EXPECT_TRUE(TypeParam::DeleteVM(*this->ops, this->VmFullName(), true));
    // The 404 the wait expects is no Error line.
    if (!EveryFailureLogged()) {
        // Level 0 is the Error level. The check is left out when EveryFailureLogged() holds,
        // because the expected 404 may then be logged like any other failure.
        for (const auto& line : log.Lines()) EXPECT_NE(line.level, 0) << line.text;
    }
    EXPECT_EQ(this->Targets(),
              (std::vector<std::string>{"DELETE " + path, "GET " + path, "GET " + path, "GET " + path}));
    EXPECT_EQ(this->clock.SleepsMs().size(), 3u);

    // Without the wait only the DELETE goes out; a refused one never waits
    // and leaves the service's message.
    this->cloud.ClearRequests();
    EXPECT_TRUE(TypeParam::DeleteVM(*this->ops, this->VmFullName(), false));
    EXPECT_EQ(this->Targets(), (std::vector<std::string>{"DELETE " + path}));
    this->cloud.ClearRequests();
    // The queued reply is used once, ahead of the route that would have answered 204.
    this->cloud.Enqueue(Reply::Json(409, R"({"message": "busy"})"), "DELETE", path);
    EXPECT_FALSE(TypeParam::DeleteVM(*this->ops, this->VmFullName(), true));
    EXPECT_EQ(this->Targets(), (std::vector<std::string>{"DELETE " + path}));
    // The message is kept as JSON text, so the quotes around busy are part of the error string.
    EXPECT_EQ(this->ops->GetLastError(), R"("busy")");

    // An attachment is deleted without a wait.
    this->cloud.RouteCompute("DELETE", "/storage/attachment/",
                             [](const RecordedRequest&, const Captures&) { return Reply::Json(204, ""); });
    this->cloud.ClearRequests();
    SStorageAttachmentInfoLib attachment;
    attachment.strName = this->Account() + "/att1";
    EXPECT_TRUE(TypeParam::DeleteAttachment(*this->ops, attachment));
    EXPECT_EQ(this->Targets(), (std::vector<std::string>{"DELETE /storage/attachment" + attachment.strName}));
}

TYPED_TEST(ClassicStacksE2E, UnsafeAndEmptyNamesAreRefusedUnsent) {
    ASSERT_TRUE(this->ConnectCompute());
    // The login was recorded on connecting. It has to be cleared here for the zero below to mean
    // that nothing was sent.
    this->cloud.ClearRequests();
    LogCapture log;
    const std::string account = this->Account();
    // With ".." a server could resolve the path to another account's instance. The wait is asked
    // for as well, so neither the DELETE nor a poll may go out.
    EXPECT_FALSE(TypeParam::DeleteVM(*this->ops, account + "/../other/vm", true));
    EXPECT_NE(this->ops->GetLastError().find("Refusing identifier"), std::string::npos) << this->ops->GetLastError();
    EXPECT_FALSE(TypeParam::DeleteVM(*this->ops, "", false));
    // An unescaped "?" would end the path there and make the rest a query, so the request would
    // address "vm1" instead of the name given.
    EXPECT_FALSE(this->ops->PowerOffInstance(account + "/vm1?x"));
    EXPECT_FALSE(this->ops->RebootInstance("vm1"));  // not a full name
    SOrchestrationInfoLib orchestration;
    EXPECT_FALSE(this->queries->GetOrchestrationInfo(account + "/a b", orchestration));
    EXPECT_NE(this->queries->GetLastError().find("Refusing identifier"), std::string::npos);
    SVMInfoLib vm;
    // "%2e%2e" is ".." in percent-encoded form, so the check has to catch the encoded spelling as
    // well as the plain one.
    EXPECT_FALSE(TypeParam::VMInfo(*this->queries, account + "/vm1/%2e%2e", vm, 0));
    EXPECT_EQ(this->cloud.RequestCount(), 0u);
    EXPECT_TRUE(log.Contains("Refusing")) << log.Text();

    // A path the client could not send as given is refused by the
    // connection, and no earlier status is taken for its answer.
    std::string response;
    // A real 404 is produced first so that a stale status would be noticed: after the refused path
    // the code must be 0, not 404. The count of one below is this first request.
    this->cloud.Enqueue(FakeServer::NotFound(), "GET", "/gone");
    EXPECT_FALSE(this->conn->get("gone", response));
    EXPECT_EQ(this->conn->getLastHTTPErrorCode(), 404);
    EXPECT_FALSE(this->conn->get("a b", response));
    EXPECT_EQ(this->conn->getLastHTTPErrorCode(), 0);
    EXPECT_EQ(this->cloud.RequestCount(), 1u);
}

// Every detail level on, every failure logged: neither the password nor the
// session cookie shows up in the log.
TYPED_TEST(ClassicStacksE2E, NoSecretReachesTheLog) {
    // Set before the first connect so that failures during login are logged in full too.
    this->config.Set("Hostbay", "OracleCloudLogAllCurlError", "1");
    LogCapture log(7);
    // The wrong password contains the right one. If the attempted password were logged, the search
    // for the real one would find it.
    EXPECT_FALSE(this->ConnectCompute("wrong-" + this->cloud.account().password));
    ASSERT_TRUE(this->ConnectCompute());
    // Kept before the forced re-login, so that the cookie used before it and the one current at
    // the end are both searched for.
    const std::string cookie = this->cloud.SessionCookie();
    this->cloud.ExpireSessionOnce();
    std::vector<SInstanceShapeInfoLib> shapes;
    this->cloud.RouteCompute("GET", "/shape/", [](const RecordedRequest&, const Captures&) { return Ok("{}"); });
    TypeParam::Shapes(*this->queries, shapes);
    this->cloud.Enqueue(Reply::Json(400, R"({"message": "bad"})"), "POST", "/launchplan/");
    SVMInfoLib vm = this->Vm();
    // The administrator password equals the account's, so one search covers the login body and the
    // launch plan body.
    vm.strAdministratorPassword = this->cloud.account().password;
    EXPECT_FALSE(this->ops->DeployVM(vm, "OL_7.2"));

    const std::string text = log.Text();
    // Shows that the failure was really logged; otherwise an empty log would pass the search
    // below.
    EXPECT_TRUE(log.Contains("Error: API failed. operation [1]")) << text;
    for (const std::string& secret : {this->cloud.account().password, cookie, this->cloud.SessionCookie()}) {
        // Searching for an empty string succeeds at position 0, so a missing secret would be
        // reported as a leak. This stops the test with the true cause instead.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
    }
}

// --- Where the stacks differ --------------------------------------------------

TYPED_TEST(ClassicStacksE2E, PlatformServiceTypes8And9) {
    for (EOracleServiceType type : {ORACLE_SERVICE_PAAS_OTHER_1, ORACLE_SERVICE_PAAS_OTHER_2}) {
        SCOPED_TRACE(static_cast<int>(type));
        LogCapture log;
        // The result must equal the trait, and the next check demands the log line in exactly the
        // opposite case: a stack either connects or reports the type as unsupported.
        EXPECT_EQ(this->ConnectPaaS(type), TypeParam::kServiceTypes8And9);
        EXPECT_EQ(log.Contains("Received unsupported service type [" + std::to_string(static_cast<int>(type)) + "]"),
                  !TypeParam::kServiceTypes8And9)
            << log.Text();
    }
    EXPECT_TRUE(this->ConnectPaaS(ORACLE_SERVICE_DATABASE_PAAS));
    EXPECT_EQ(this->conn->getIdentityDomain(), this->cloud.account().identityDomain);
    // Connecting to a platform service sends no login, so after three attempts the server has
    // still seen nothing.
    EXPECT_EQ(this->cloud.RequestCount(), 0u);
}

TYPED_TEST(ClassicStacksE2E, LoginAnswerGoesToTheCallerOrTheLastError) {
    EXPECT_FALSE(this->ConnectCompute("wrong"));
    const std::string refusal = R"({"message": "Incorrect username or password"})";
    // "untouched" marks a string that the stack did not write to. The refusal text reaches the
    // caller's string where the trait says so.
    EXPECT_EQ(this->loginAnswer, TypeParam::kLoginAnswerToCaller ? refusal : "untouched");

    Reply answer = Ok(R"({"relationships": []})");
    answer.Header("Set-Cookie", "nimbula=abc; Path=/");
    // The queued answer takes the place of the fake's own login reply, so the body to compare with
    // is known to the letter.
    this->cloud.Enqueue(answer, "POST", "/authenticate/");
    this->loginAnswer = "untouched";
    EXPECT_TRUE(this->ConnectCompute());
    EXPECT_EQ(this->loginAnswer, TypeParam::kLoginAnswerToCaller ? answer.body : "untouched");

    // No login for the database service: the caller's text stays as it was.
    this->loginAnswer = "untouched";
    EXPECT_TRUE(this->ConnectPaaS());
    EXPECT_EQ(this->loginAnswer, "untouched");
}

TYPED_TEST(ClassicStacksE2E, ExpiredAnswerOfAPlatformServiceIsAPlainFailure) {
    ASSERT_TRUE(this->ConnectPaaS());
    const std::string path = "/paas/service/dbcs/api/v1.1/instances/" + this->cloud.account().identityDomain;
    // This is the same body that makes a compute connection log in again. Here it has to end the
    // call after one GET, without a login or a repeat.
    this->cloud.Enqueue(Reply::Json(401, FakeClassicCloud::kExpiredTokenBody), "GET", path);
    std::vector<SOracleDBInstanceInfoLib> dbs;
    EXPECT_FALSE(this->queries->GetDBInstanceList(dbs));
    EXPECT_EQ(this->Targets(), (std::vector<std::string>{"GET " + path + "/"}));

    this->cloud.RoutePaaS("GET", path, [](const RecordedRequest&, const Captures&) {
        return Ok(R"({"services": [{"service_name": "db1", "status": "Running"}]})");
    });
    EXPECT_TRUE(this->queries->GetDBInstanceList(dbs));
    ASSERT_EQ(dbs.size(), 1u);
    EXPECT_EQ(dbs[0].strServiceName, "db1");
    // The record was not cleared in between, so this covers the failed request as well as the good
    // one.
    for (const auto& r : this->Sent()) {
        EXPECT_EQ(r.Header("X-ID-TENANT-NAME"), this->cloud.account().identityDomain);
        EXPECT_EQ(r.Header("Accept"), "application/json");
    }
}

TYPED_TEST(ClassicStacksE2E, TerminalErrorStopsOnlyTheCurrentWait) {
    ASSERT_TRUE(this->ConnectCompute());
    // Bounds the stack that does not treat this state as final, since the scripted state repeats
    // for ever.
    this->ops->SetOperationTimeout(12);
    // Both rounds use the same operations object. The second must poll again just like the first,
    // so a stop in one wait may leave nothing behind that ends the next.
    for (const char* state : {"terminal_error", "Terminal_Error"}) {
        SCOPED_TRACE(state);
        this->cloud.ClearRequests();
        this->ServeLaunch("/launchplan/", {state});
        LogCapture log;
        SVMInfoLib vm = this->Vm();
        EXPECT_FALSE(this->ops->DeployVM(vm, "OL_7.2"));
        if (TypeParam::kStopsOnTerminalError) {
            EXPECT_EQ(this->Polls(), 1u);
            EXPECT_TRUE(log.Contains("Error waiting for status to reach end state for [vm1]")) << log.Text();
        } else {
            EXPECT_EQ(this->Polls(), 3u);
            EXPECT_TRUE(log.Contains("Timeout waiting for status end state for  [vm1]")) << log.Text();
        }
    }
}

TYPED_TEST(ClassicStacksE2E, LaunchPlanInterfacesAndTheirIp) {
    ASSERT_TRUE(this->ConnectCompute());
    this->ServeLaunch("/launchplan/", {"running"});
    const std::string account = this->Account();
    SVMInfoLib vm = this->BootableVm();
    SVNicInfoLib withIp, withoutIp;
    withIp.strId = account + "/net1";
    withIp.strPrivateIp = "10.0.0.5";
    withoutIp.strId = account + "/net2";
    // The order decides the interface names in the body: the first entry becomes eth0 and the
    // second eth1.
    vm.vecVnics = {withIp, withoutIp};
    ASSERT_TRUE(this->ops->LaunchInstance(vm));
    EXPECT_EQ(vm.strFullName, this->VmFullName());
    EXPECT_EQ(vm.strLifecycleState, "running");

    // The stacks differ for an interface without an address: one sends "ip": "", the other leaves
    // the key out.
    const std::string second = TypeParam::kEmptyIpSent ? R"({"ipnetwork": ")" + withoutIp.strId + R"(", "ip": ""})"
                                                       : R"({"ipnetwork": ")" + withoutIp.strId + R"("})";
    EXPECT_TRUE(SameJson(R"({"instances": [{"shape": "oc3", "name": "/)" + this->Container() + "/" +
                             this->cloud.account().user + R"(/vm1", "label": "vm1",
        "storage_attachments": [{"index": 1, "volume": ")" +
                             account + R"(/boot"}], "boot_order": [1],
        "networking": {"eth0": {"ipnetwork": ")" +
                             withIp.strId + R"(", "ip": "10.0.0.5"}, "eth1": )" + second + "}}]}",
                         this->Sent().at(0).body));
}

TYPED_TEST(ClassicStacksE2E, OrchestrationDeployAndTheInstanceItLaunched) {
    ASSERT_TRUE(this->ConnectCompute());
    const std::string account = this->Account();
    const std::string name = account + "/vm1_master";
    // The launched instance is nested in the POST reply under objects, health, object. The status
    // replies routed next carry no objects, so the instance name expected below must come from
    // here and outlast the polls.
    this->cloud.RouteCompute(
        "POST", "/platform/v1/orchestration/", [this, name](const RecordedRequest&, const Captures&) {
            return Reply::Json(201, R"({"name": ")" + name + R"(", "status": "starting", "objects": [{"health":
            {"object": )" + Instance(this->VmFullName(), "starting") +
                                        "}}]}");
        });
    this->cloud.RouteCompute("GET", "/platform/v1/orchestration" + name,
                             States({Ok(R"({"name": ")" + name + R"(", "status": "starting"})"),
                                     Ok(R"({"name": ")" + name + R"(", "status": "active"})")}));
    SVMInfoLib vm = this->BootableVm();
    SOrchestrationInfoLib orchestration;
    ASSERT_TRUE(this->ops->DeployVMFromOrchestration(vm, orchestration));
    // An orchestration is ready at "active", unlike an instance, which is ready at "running".
    EXPECT_EQ(orchestration.strStatus, "active");
    EXPECT_EQ(orchestration.oInstance.strFullName, this->VmFullName());
    json_spirit::mValue body;
    ASSERT_TRUE(json_spirit::read(this->Sent().at(0).body, body));
    EXPECT_EQ(body.get_obj().at("name").get_str(),
              "/" + this->Container() + "/" + this->cloud.account().user + "/vm1_master");
    // Where the trait holds, the VM is overwritten with the launched instance. Its reply lists no
    // disks, so the boot disk given by the caller is gone afterwards. The other stack leaves the
    // VM as it was passed in, and the instance is found in the orchestration alone.
    if (TypeParam::kOrchestrationDeployFillsVm) {
        EXPECT_EQ(vm.strFullName, this->VmFullName());
        EXPECT_TRUE(vm.vecDisks.empty());
    } else {
        EXPECT_EQ(vm.strFullName, "");
        EXPECT_EQ(vm.vecDisks.size(), 1u);
    }
}

// Every location form the backup accepts is read back by the job-status
// query through the connection, which addresses its own server once.
TYPED_TEST(ClassicStacksE2E, BackupJobLocationOnTheOwnServerOnly) {
    ASSERT_TRUE(this->ConnectPaaS());
    const std::string db1 = "/paas/service/dbcs/api/v1.1/instances/" + this->cloud.account().identityDomain + "/db1";
    const std::string jobPath = db1 + "/status/backup/job/7";
    this->cloud.RoutePaaS("GET", jobPath, [](const RecordedRequest&, const Captures&) {
        return Reply::Json(200, R"({"job_status": "Succeeded", "message": ["Database backup completed with [T7]"]})");
    });
    const std::string host = FakeClassicCloud::kPaasHost;
    // Four forms of one address: the full URL, an upper-case scheme with the default HTTPS port
    // written out, a path from the root, and the same path without its first slash.
    for (const std::string& job : {FakeClassicCloud::PaasEndpoint() + jobPath, "HTTPS://" + host + ":443" + jobPath,
                                   jobPath, jobPath.substr(1)}) {
        SCOPED_TRACE(job);
        this->cloud.ClearRequests();
        this->cloud.Enqueue(Reply::Json(202, "").Header("Location", job), "POST", db1 + "/backups/");
        SOracleDBInstanceInfoLib db;
        db.strServiceName = "db1";
        std::string response, location;
        ASSERT_TRUE(TypeParam::Backup(*this->ops, db, response, location));
        EXPECT_EQ(this->Sent().at(0).body, "{}");
        // One stack hands the header value on with its line end. The location goes into JobStatus
        // unchanged below, so the query has to cope with the trailing "\r\n".
        EXPECT_EQ(location, TypeParam::kJobLocationKeepsLineEnd ? job + "\r\n" : job);
        std::string status;
        EXPECT_TRUE(TypeParam::JobStatus(*this->queries, location, status));
        EXPECT_EQ(status, "Succeeded");
        // All four forms must end in the same GET path, with the server's address neither doubled
        // nor left in the path.
        EXPECT_EQ(this->Targets(), (std::vector<std::string>{"POST " + db1 + "/backups/", "GET " + jobPath}));
    }

    // A job on another host is never handed on; the service has started
    // it all the same, so the backup answers true, as without a location.
    this->cloud.Enqueue(Reply::Json(202, "").Header("Location", "https://elsewhere.example.com/job/7"), "POST",
                        db1 + "/backups/");
    // Both this error text and the location start as "before": the refusal has to empty the
    // location but leave the last error alone, because the call itself succeeds.
    this->ops->SetLastError("before");
    LogCapture log;
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db1";
    std::string response, location = "before";
    EXPECT_TRUE(TypeParam::Backup(*this->ops, db, response, location));
    EXPECT_EQ(location, "");
    EXPECT_TRUE(
        log.Contains("Refusing job status URL [https://elsewhere.example.com/job/7]: not on the "
                     "connection's server"))
        << log.Text();
    EXPECT_EQ(this->ops->GetLastError(), "before");
    // The query keeps refusing it, unsent.
    this->cloud.ClearRequests();
    std::string status;
    EXPECT_FALSE(TypeParam::JobStatus(*this->queries, "https://elsewhere.example.com/job/7", status));
    EXPECT_TRUE(this->Sent().empty());
}

// --- The legacy stack's own forms -------------------------------------------

using LegacyE2E = ClassicStacksE2E<LegacyClassicStack>;

TEST_F(LegacyE2E, JobStatusAsTextOrOneObject) {
    ASSERT_TRUE(ConnectPaaS());
    // Written without the first slash, as the query takes it; the queue and the expected targets
    // add the slash themselves.
    const std::string jobs = "paas/service/dbcs/api/v1.1/instances/" + cloud.account().identityDomain + "/db1/jobs/";
    // The tag is the text from the first "[" of the first message that reports a completed backup
    // up to the next "]", or to the end if there is none. So "[db1] Database backup completed with
    // [TAG4]" gives "db1". The status may be text or an array of one object, and the message list
    // must be there even if it is empty.
    struct Case {
        const char* name;
        std::string reply;
        bool ok;
        std::string status, tag;
    } cases[] = {
        {"text status, the first completed backup names the tag",
         R"({"job_status": "SUCCEEDED", "message": ["Starting backup", "Database backup completed with [TAG1] at 10:02",
             "Database backup completed with [TAG2]"]})",
         true, "SUCCEEDED", "TAG1"},
        {"one object", R"({"job_status": [{"state": "RUNNING"}], "message": []})", true, R"({"state":"RUNNING"})", ""},
        {"tag up to the end without ]",
         R"({"job_status": "SUCCEEDED", "message": ["Database backup completed with [TAG3"]})", true, "SUCCEEDED",
         "TAG3"},
        {"from the message's first [",
         R"({"job_status": "SUCCEEDED", "message": ["[db1] Database backup completed with [TAG4]"]})", true,
         "SUCCEEDED", "db1"},
        {"two objects", R"({"job_status": [{"a": 1}, {"b": 2}], "message": []})", false, "", ""},
        {"a number", R"({"job_status": 3, "message": []})", false, "", ""},
        {"no messages", R"({"job_status": "RUNNING"})", false, "", ""},
        {"not JSON", "<html>", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.Enqueue(Ok(c.reply), "GET", "/" + jobs);
        // The tag starts as "old" so that a successful reply without a completed backup is seen to
        // empty it.
        std::string status, tag = "old", response;
        EXPECT_EQ(queries->QueryBackupRestoreJobStatus(jobs + "1", status, tag, response), c.ok);
        // The raw reply is handed back even when it cannot be understood, as with "<html>".
        EXPECT_EQ(response, c.reply);
        if (!c.ok) continue;
        // An object status is compared as JSON, so spacing does not matter. front() needs a
        // non-empty string; the failing cases, whose status is empty, have already left the loop
        // body.
        if (c.status.front() == '{')
            EXPECT_TRUE(SameJson(c.status, status));
        else
            EXPECT_EQ(status, c.status);
        EXPECT_EQ(tag, c.tag);
    }

    // An absolute URL on the own server is read by its path; another host is
    // refused unsent.
    cloud.ClearRequests();
    cloud.Enqueue(Ok(R"({"job_status": "SUCCEEDED", "message": []})"), "GET", "/" + jobs);
    std::string status, tag, response;
    EXPECT_TRUE(queries->QueryBackupRestoreJobStatus(FakeClassicCloud::PaasEndpoint() + "/" + jobs + "2", status, tag,
                                                     response));
    EXPECT_EQ(Targets(), (std::vector<std::string>{"GET /" + jobs + "2"}));
    LogCapture log;
    EXPECT_FALSE(
        queries->QueryBackupRestoreJobStatus("https://elsewhere.example.com/" + jobs + "3", status, tag, response));
    // The one request is the accepted URL before it; the other host added none.
    EXPECT_EQ(cloud.RequestCount(), 1u);
    EXPECT_TRUE(log.Contains("not on the connection's server")) << log.Text();
}

TEST_F(LegacyE2E, RestoreGoesByTagOrToTheLatestBackup) {
    ASSERT_TRUE(ConnectPaaS());
    const std::string recovery =
        "/paas/service/dbcs/api/v1.1/instances/" + cloud.account().identityDomain + "/db1/backups/recovery/";
    const std::string job = FakeClassicCloud::PaasEndpoint() + "/paas/service/dbcs/api/v1.1/instances/" +
                            cloud.account().identityDomain + "/db1/jobs/8";
    cloud.RoutePaaS("POST", recovery, [job](const RecordedRequest&, const Captures&) {
        return Reply::Json(202, R"({"status": "accepted"})").Header("Location", job);
    });
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db1";
    std::string response, location;
    ASSERT_TRUE(ops->RestoreDBInstance(db, response, "TAG1", location));
    // An empty tag asks for the latest backup: the body becomes {"latest": ""} in place of {"tag":
    // "TAG1"}.
    ASSERT_TRUE(ops->RestoreDBInstance(db, response, "", location));
    EXPECT_EQ(response, R"({"status": "accepted"})");
    EXPECT_EQ(location, job + "\r\n");
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, recovery);
    EXPECT_TRUE(SameJson(R"({"tag": "TAG1"})", sent[0].body));
    EXPECT_TRUE(SameJson(R"({"latest": ""})", sent[1].body));
}

TEST_F(LegacyE2E, InstancesOfOneUser) {
    ASSERT_TRUE(ConnectCompute());
    cloud.RouteCompute("GET", "/instance/", [this](const RecordedRequest&, const Captures&) {
        return Ok(Listing({Instance(VmFullName(), "running")}));
    });
    LogCapture log;
    std::vector<SVMInfoLib> vms;
    // An empty user would leave the link pointing at the container itself, so the call is refused
    // before anything is sent.
    EXPECT_FALSE(queries->GetVMInfoListForUser(vms, "", 0));
    EXPECT_TRUE(log.Contains("Cannot fetch Instances with empty username")) << log.Text();
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(queries->GetVMInfoListForUser(vms, "ops", 0));
    // With the user known, the container is read directly in one request, without the directory
    // passes of the full walk.
    EXPECT_EQ(Targets(), (std::vector<std::string>{"GET /instance/" + Container() + "/ops/"}));
    EXPECT_EQ(Names(vms), (std::vector<std::string>{"vm1"}));
}

}  // namespace
