// The OCI connection against the local fake OCI cloud, which checks every
// request's HTTP signature the way the service does.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakecloud/ClientConfig.h"
#include "fakecloud/ConnectProxy.h"
#include "fakecloud/FakeOciCloud.h"
#include "fakecloud/TestCA.h"
#include "host/NQPlatformInfo.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace fakecloud;
using namespace ocsdk_test;
using OracleCloudSDKWrapper::COracleCloudInfrastructureConnection;
using OracleCloudSDKWrapper::EOracleServiceType;

namespace {

// Tenancy, user and fingerprint make up the key id under which the fake cloud knows this signer.
// SetUp registers exactly this triple, so a test that passes another fingerprint or tenancy to
// Connect signs under a name of its own.
const char kTenancy[] = "ocid1.tenancy.oc1..aaaatenancy";
const char kUser[] = "ocid1.user.oc1..aaaauser";
const char kFingerprint[] = "12:34:56:78:9a:bc:de:f0";
const char* const kPassPhrase = secrets::kKeyPassPhrase;
const std::string kIaasHost = "iaas.us-phoenix-1.oraclecloud.com";

// Joins the parts as tenancy/user/fingerprint. The result has to equal the key id the connection
// puts into its signatures, since the cloud looks the public key up by this text and answers a
// name it does not hold with "Unknown keyId".
std::string KeyId(const std::string& fingerprint = kFingerprint) {
    return std::string(kTenancy) + "/" + kUser + "/" + fingerprint;
}

// The body is captured by value, so the handler stays valid after the caller's temporary string is
// gone. Request and captures are ignored: whatever matches the route gets the same 200.
Handler Ok(const std::string& body = "{}") {
    return [body](const RecordedRequest&, const Captures&) { return Reply::Json(200, body); };
}

class OciConnectionE2E : public ::testing::Test {
protected:
    // The cloud starts first because its port goes into the client settings, and the CA file is
    // written before the settings name it. The registered public key and the key file on disk are
    // halves of one pair; with different pairs the signatures would not verify.
    void SetUp() override {
        ASSERT_TRUE(cloud.Start());
        caFile = dir.File("ca.pem");
        ASSERT_TRUE(TestCA::Shared().WriteCaPem(caFile));
        ConfigureClient(caFile, cloud.HostNames(), cloud.Port());
        cloud.RegisterKey(KeyId(), SharedTestKey().publicPem);
        keyFile = dir.Write("key.pem", SharedTestKey().privatePem);
    }

    // Made after the settings of a test, since the constructor reads them.
    COracleCloudInfrastructureConnection& Connection() {
        // The first call builds the connection and later calls return the same object, so region,
        // service and last outcome carry over within a test. A test that needs a fresh one calls
        // conn.reset() first.
        if (!conn) conn.reset(new COracleCloudInfrastructureConnection(nullptr));
        return *conn;
    }

    // Builds the user text as user|fingerprint|key file and appends |region only when one is
    // given, so Connect("uk-london-1") ends in "|uk-london-1" while Connect() has three parts. An
    // empty file stands for keyFile, which a test may point to another key before it calls this.
    bool Connect(const std::string& region = "", const std::string& file = std::string(),
                 const std::string& passPhrase = "", const std::string& fingerprint = kFingerprint,
                 const std::string& tenancy = kTenancy) {
        std::string userText = std::string(kUser) + "|" + fingerprint + "|" + (file.empty() ? keyFile : file);
        if (!region.empty()) userText += "|" + region;
        return Connection().connect(tenancy, userText, passPhrase, OracleCloudSDKWrapper::ORACLE_SERVICE_IAAS);
    }

    // Returns a copy of the newest request. With none recorded it returns a default record, so a
    // comparison on it fails in the test instead of reading back() of an empty vector.
    RecordedRequest Last() const {
        auto all = cloud.Requests();
        return all.empty() ? RecordedRequest() : all.back();
    }

    // Members are destroyed in reverse order: the connection goes first, then the cloud it talks
    // to, then the directory that holds its key file, and the configuration last. Keep conn at the
    // end when adding members.
    ScopedConfig config;
    TempDir dir;
    FakeOciCloud cloud{TestCA::Shared()};
    std::string caFile, keyFile;
    std::unique_ptr<COracleCloudInfrastructureConnection> conn;
};

TEST_F(OciConnectionE2E, SignedRequestsAreAcceptedForEveryMethod) {
    cloud.Route("*", "/20160918/", Ok("{\"id\": \"x\"}"));
    ASSERT_TRUE(Connect());
    // The rows run in order on one connection. The first path carries "%2B" in its query, to show
    // that an escaped value is signed and sent as it stands, neither decoded nor escaped a second
    // time.
    const struct {
        const char* name;
        HTTP_REQ_TYPE type;
        std::string path;
        std::string body;
    } cases[] = {
        {"GET with a query", HTTP_REQ_GET,
         "/20160918/instances?compartmentId=ocid1.compartment.oc1..c&limit=2&page=a%2Bb", ""},
        {"DELETE", HTTP_REQ_DELETE, "/20160918/volumes/ocid1.volume.oc1..v", ""},
        {"DELETE with a body", HTTP_REQ_DELETE, "/20160918/volumes/ocid1.volume.oc1..w", "{\"unused\": true}"},
        {"POST with a body", HTTP_REQ_POST, "/20160918/volumes", "{\"displayName\": \"v\", \"sizeInGBs\": 50}"},
        {"POST with an empty body", HTTP_REQ_POST, "/20160918/instances/ocid1.instance.oc1..i?action=STOP", ""},
        {"PUT with a body", HTTP_REQ_PUT, "/20160918/volumes/ocid1.volume.oc1..v", "{\"displayName\": \"w\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string response;
        ASSERT_TRUE(Connection().sendReq(c.type, c.path, c.body, response, false, true))
            << ::testing::PrintToString(cloud.Rejections());
        EXPECT_EQ(response, "{\"id\": \"x\"}");
        RecordedRequest r = Last();
        EXPECT_EQ(r.target, c.path);
        EXPECT_EQ(r.Header("Host"), kIaasHost);
        EXPECT_EQ(r.serverName, kIaasHost);
        EXPECT_EQ(r.Header("Accept"), "application/json");
        EXPECT_EQ(r.Header("Connection"), "Keep-Alive");
        // GET and DELETE carry no body digest, even when the caller hands in a body: the row with
        // {"unused": true} still expects no x-content-sha256. A POST with an empty body does need
        // one, with the digest of the empty text and a Content-Length of 0.
        bool bodyMethod = c.type != HTTP_REQ_GET && c.type != HTTP_REQ_DELETE;
        EXPECT_EQ(r.HasHeader("x-content-sha256"), bodyMethod);
        if (bodyMethod) {
            EXPECT_EQ(r.body, c.body);
            EXPECT_EQ(r.Header("x-content-sha256"), ContentSha256(c.body));
            EXPECT_EQ(r.Header("Content-Length"), std::to_string(c.body.size()));
            // Comparing the value would not notice a second Content-Length line, so the number of
            // lines is checked as well.
            EXPECT_EQ(r.HeaderCount("Content-Length"), 1u);
            EXPECT_EQ(r.Header("Content-Type"), "application/json");
        }
    }
    EXPECT_TRUE(cloud.Rejections().empty());
    // One verified request for each of the six rows, which also shows that no row was sent twice.
    // A new row has to raise this number.
    EXPECT_EQ(cloud.VerifiedCount(), 6u);
}

// Host is left out: libcurl puts it right after the request line.
TEST_F(OciConnectionE2E, HeaderLinesGoOutInOrder) {
    cloud.Route("POST", "/", Ok());
    ASSERT_TRUE(Connect());
    std::string response;
    ASSERT_TRUE(Connection().post("/20160918/volumes", "{\"a\": 1}", response));
    std::vector<std::string> ours;
    for (const auto& h : Last().headers) {
        // The outer loop walks the headers as received, so the result has the order on the wire
        // and not that of this list. A header sent twice would appear twice and fail the
        // comparison, and the names are compared with their exact letter case.
        for (const char* name : {"Accept", "Date", "Content-Length", "x-content-sha256", "Connection", "authorization"})
            if (h.first == name) ours.push_back(h.first);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"Accept", "Date", "Content-Length", "x-content-sha256", "Connection",
                                              "authorization"}));
}

TEST_F(OciConnectionE2E, FullUrlOfTheServiceHostIsSignedOverTheTargetSent) {
    cloud.Route("GET", "/20160918/shapes", Ok("[]"));
    ASSERT_TRUE(Connect());
    std::string response;
    // The caller passes a whole URL, but only path and query go into the request line. A signature
    // made over the whole URL would not match what the cloud receives, and the call would fail
    // here.
    ASSERT_TRUE(Connection().get("https://" + kIaasHost + "/20160918/shapes?limit=1", response))
        << ::testing::PrintToString(cloud.Rejections());
    EXPECT_EQ(Last().target, "/20160918/shapes?limit=1");
}

TEST_F(OciConnectionE2E, EachServiceAndRegionReachesItsHost) {
    cloud.Route("GET", "/", Ok());
    ASSERT_TRUE(Connect("uk-london-1"));
    // The region stays set from row to row, and an empty one keeps the current region. The first
    // five rows therefore use uk-london-1 from Connect, the sixth moves to Frankfurt and the last
    // to Tokyo. A row added at the end without a region would expect a Tokyo host.
    const struct {
        int type;
        const char* region;
        std::string host;
    } cases[] = {
        {3, "", "iaas.uk-london-1.oraclecloud.com"},
        {4, "", "database.uk-london-1.oraclecloud.com"},
        {6, "", "identity.uk-london-1.oraclecloud.com"},
        {7, "", "objectstorage.uk-london-1.oraclecloud.com"},
        {10, "", "query.uk-london-1.oraclecloud.com"},
        {3, "eu-frankfurt-1", "iaas.eu-frankfurt-1.oraclecloud.com"},
        {6, "ap-tokyo-1", "identity.ap-tokyo-1.oraclecloud.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        // The table holds plain numbers that are cast to the enum, so it also pins the numeric
        // values: 3 has to reach the iaas host and 7 the object storage host.
        Connection().setService(static_cast<EOracleServiceType>(c.type));
        if (*c.region) Connection().setRegion(c.region);
        std::string response;
        ASSERT_TRUE(Connection().get("/20160918/ping", response)) << ::testing::PrintToString(cloud.Rejections());
        EXPECT_EQ(Last().Header("Host"), c.host);
        EXPECT_EQ(Last().serverName, c.host);
    }
}

TEST_F(OciConnectionE2E, TheCloudRefusesWrongSigners) {
    cloud.Route("GET", "/", Ok());
    // Registers the public half of a second key under "ff:ff", while Connect goes on signing with
    // the private half of the first. The cloud then finds the key id and fails on the signature,
    // unlike "00:00", which it does not find at all.
    cloud.RegisterKey(KeyId("ff:ff"), SharedTestKey(1).publicPem);
    const struct {
        const char* name;
        std::string fingerprint;
        const char* reason;
    } cases[] = {
        {"unknown key", "00:00", "Unknown keyId"},
        {"signed with another key than the registered one", "ff:ff", "does not match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn.reset();
        // Connecting succeeds for both wrong signers, because nothing is sent at that point. The
        // refusal shows only with the first request, which is why the request count is taken after
        // this line.
        ASSERT_TRUE(Connect("", "", "", c.fingerprint));
        size_t before = cloud.RequestCount();
        std::string response;
        EXPECT_FALSE(Connection().get("/20160918/instances", response));
        EXPECT_EQ(Connection().getLastHTTPErrorCode(), 401);
        EXPECT_NE(response.find("\"code\": \"NotAuthenticated\""), std::string::npos) << response;
        EXPECT_EQ(cloud.RequestCount(), before + 1);  // 401 is not retried
        ASSERT_FALSE(cloud.Rejections().empty());
        EXPECT_NE(cloud.Rejections().back().find(c.reason), std::string::npos) << cloud.Rejections().back();
    }
    EXPECT_EQ(cloud.VerifiedCount(), 0u);
}

TEST_F(OciConnectionE2E, RetriesAfter429And500WithGrowingPauses) {
    VirtualClock clock;
    cloud.Route("GET", "/", Ok("{\"done\": 1}"));
    // Queued answers are used up before the route replies. The first attempt gets 429 and is
    // followed by a pause of 2000 ms, the second gets 500 and is followed by 4000 ms, and the
    // third reaches the route's 200: three requests and two pauses.
    cloud.EnqueueStatuses({429, 500}, "GET");
    ASSERT_TRUE(Connect());
    std::string response;
    ASSERT_TRUE(Connection().get("/20160918/instances", response));
    EXPECT_EQ(response, "{\"done\": 1}");
    EXPECT_EQ(clock.SleepsMs(), (std::vector<uint64_t>{2000, 4000}));
    EXPECT_EQ(cloud.VerifiedCount(), 3u);  // every attempt signed afresh

    // Seven answers of 429 cover the first attempt and its six retries. An eighth attempt would
    // reach the route, get 200 and make the call succeed, so the failure below shows where the
    // retries end.
    cloud.EnqueueStatuses(std::vector<int>(7, 429), "GET");
    EXPECT_FALSE(Connection().get("/20160918/instances", response));
    EXPECT_EQ(Connection().getLastHTTPErrorCode(), 429);
    EXPECT_NE(response.find("TooManyRequests"), std::string::npos) << response;
    // The clock and the cloud keep counting across both halves of the test: two pauses and three
    // requests came from the first call, six and seven from this one.
    EXPECT_EQ(clock.SleepsMs().size(), 2u + 6u);
    EXPECT_EQ(cloud.RequestCount(), 3u + 7u);
}

TEST_F(OciConnectionE2E, RequestNotSentAfterA429IsNotRetried) {
    VirtualClock clock;
    // The test deletes its key file later, so it works on a copy of its own. keyFile has to change
    // before Connect, which puts the path into the user text.
    keyFile = dir.Write("removable.pem", SharedTestKey().privatePem);
    cloud.EnqueueStatuses(std::vector<int>(7, 429), "GET");
    ASSERT_TRUE(Connect());
    std::string response;
    EXPECT_FALSE(Connection().get("/20160918/instances", response));
    ASSERT_EQ(clock.SleepsMs().size(), 6u);

    // With the file gone the next request cannot be signed, so it never leaves the client. The 429
    // of the previous call must not count for this one: a retry decision taken from that old
    // status would add six more pauses for a request that was not sent.
    std::remove(keyFile.c_str());
    EXPECT_FALSE(Connection().get("/20160918/instances", response));
    EXPECT_EQ(clock.SleepsMs().size(), 6u);
    // Status and response are both reset by the unsent request. A leftover 429 would tell the
    // caller that the service had answered.
    EXPECT_EQ(Connection().getLastHTTPErrorCode(), 0);
    EXPECT_EQ(response, "");
    EXPECT_EQ(cloud.RequestCount(), 7u);
}

TEST_F(OciConnectionE2E, NextPageHeaderIsReadable) {
    cloud.Enqueue(FakeOciCloud::Page(200, "[{\"id\": \"a\"}]", "page-2%3D"), "GET", "/20160918/instances");
    ASSERT_TRUE(Connect());
    std::string response;
    ASSERT_TRUE(Connection().get("/20160918/instances?limit=1", response));
    EXPECT_EQ(response, "[{\"id\": \"a\"}]");
    // The header comes back as its whole line, with name and line end. The 25 characters compared
    // are 15 for "opc-next-page: ", 9 for the token and 1 for the carriage return. The token keeps
    // its "%3D", so decoding or escaping it is left to the caller.
    EXPECT_EQ(Connection().getHttpResponseHeader("opc-next-page").compare(0, 25, "opc-next-page: page-2%3D\r"), 0)
        << Connection().getHttpResponseHeader("opc-next-page");
}

TEST_F(OciConnectionE2E, CallerTextCannotRedirectARequest) {
    cloud.Route("*", "/", Ok());
    // Every host a refused text names goes to a listener that must see no
    // connection, so that nothing is looked up or sent either.
    CountingListener elsewhere;
    const std::vector<std::string> refusedHosts = {
        "evil.example.com", kIaasHost + ".evil.example.com", "identity.us-phoenix-1.oraclecloud.com",
        "iaas.us-phoenix-1.evil.example.com", "identity.us-phoenix-1.evil.example.com"};
    // This replaces the routing that the fixture configured, so the cloud's own hosts have to be
    // listed again. Without the second part the request to "/20160918/ping" further down would not
    // reach the fake cloud.
    NQPlatformInfo::SetValue(
        "Hostbay", "sOracleCloudConnectTo",
        ConnectToSetting(refusedHosts, elsewhere.Port()) + "," + ConnectToSetting(cloud.HostNames(), cloud.Port()));
    LogCapture log;
    // Two checks are covered. A full URL must name the current service host exactly, so a prefix,
    // a user info part or another service of the same cloud does not pass. Any other text must
    // begin with "/", because ".evil.example.com/x" or "@evil.example.com/x" put behind the
    // service host would name a different host.
    const struct {
        const char* name;
        std::string path;
        const char* logged;
    } refused[] = {
        {"another host", "https://evil.example.com/20160918/instances", "Refused URL of a host other"},
        {"service host as a prefix", "https://" + kIaasHost + ".evil.example.com/x", "Refused URL of a host other"},
        {"service host as user info", "https://" + kIaasHost + "@evil.example.com/x", "Refused URL of a host other"},
        {"another service's host", "https://identity.us-phoenix-1.oraclecloud.com/x", "Refused URL of a host other"},
        {"text that extends the host", ".evil.example.com/x", "does not begin with \"/\""},
        {"text that replaces the host", "@evil.example.com/x", "does not begin with \"/\""},
    };
    ASSERT_TRUE(Connect());
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::string response;
        EXPECT_FALSE(Connection().get(c.path, response));
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
    EXPECT_EQ(cloud.RequestCount(), 0u);

    // A refused region leaves the request on the current host.
    Connection().setRegion("evil.example.com/x");
    std::string response;
    ASSERT_TRUE(Connection().get("/20160918/ping", response));
    EXPECT_EQ(Last().Header("Host"), kIaasHost);

    // A region in the user text is checked the same way.
    conn.reset();
    // After conn.reset() this builds a new connection and its connect fails, so the request that
    // follows has no signer and is not sent either. The count of 1 is the ping from before.
    EXPECT_FALSE(Connect("us-phoenix-1.evil.example.com"));
    EXPECT_FALSE(Connection().get("/20160918/ping", response));
    EXPECT_EQ(cloud.RequestCount(), 1u);
    EXPECT_EQ(elsewhere.Connections(), 0);
}

TEST_F(OciConnectionE2E, KeyIdWithALineBreakIsRefusedAtConnect) {
    LogCapture log;
    // The tenancy becomes part of the key id and so of the authorization header, where a line
    // break would start a header line of the caller's choosing. The refused text must not show up
    // in the log either, as the check for "X-Injected" makes sure.
    EXPECT_FALSE(Connect("", "", "", kFingerprint, std::string(kTenancy) + "\r\nX-Injected: 1"));
    std::string response;
    EXPECT_FALSE(Connection().get("/20160918/instances", response));
    EXPECT_TRUE(log.Contains("Refused the tenancy of the signing key")) << log.Text();
    EXPECT_TRUE(log.Contains("Error:Connect module has to be called before making any queries.")) << log.Text();
    EXPECT_FALSE(log.Contains("X-Injected")) << log.Text();
    EXPECT_EQ(cloud.RequestCount(), 0u);
}

TEST_F(OciConnectionE2E, ConnectProxySeesTheServiceHostAndCredentials) {
    const std::string proxyUser = secrets::kProxyUser, proxyPassword = secrets::kProxyPassword;
    // The proxy leads its tunnels to the cloud's local port, whatever host the client asks for.
    // That is how the request arrives although the tunnel names the real service host and port
    // 443.
    ConnectProxy proxy(cloud.Port());
    proxy.RequireCredentials(proxyUser + ":" + proxyPassword);
    ASSERT_TRUE(proxy.Start());
    // No local routing: the proxy alone reaches the cloud.
    NQPlatformInfo::ClearValue("Hostbay", "sOracleCloudConnectTo");
    cloud.Route("GET", "/", Ok());

    ASSERT_TRUE(Connection().SetWebProxy("http://127.0.0.1:" + std::to_string(proxy.Port()), proxyUser, proxyPassword));
    ASSERT_TRUE(Connect());
    std::string response;
    ASSERT_TRUE(Connection().get("/20160918/instances", response)) << ::testing::PrintToString(cloud.Rejections());
    auto tunnels = proxy.Tunnels();
    ASSERT_EQ(tunnels.size(), 1u);
    EXPECT_EQ(tunnels[0].authority, kIaasHost + ":443");
    EXPECT_EQ(tunnels[0].proxyAuthorization, BasicAuthValue(proxyUser + ":" + proxyPassword));
    EXPECT_TRUE(tunnels[0].accepted);
    EXPECT_EQ(Last().Header("Host"), kIaasHost);
}

TEST_F(OciConnectionE2E, ProxyWithoutCredentialsStillTunnels) {
    ConnectProxy proxy(cloud.Port());
    ASSERT_TRUE(proxy.Start());
    NQPlatformInfo::ClearValue("Hostbay", "sOracleCloudConnectTo");
    cloud.Route("GET", "/", Ok());
    ASSERT_TRUE(Connection().SetWebProxy("127.0.0.1:" + std::to_string(proxy.Port()), "", ""));
    ASSERT_TRUE(Connect());
    std::string response;
    ASSERT_TRUE(Connection().get("/20160918/instances", response));
    ASSERT_EQ(proxy.Tunnels().size(), 1u);
    EXPECT_EQ(proxy.Tunnels()[0].authority, kIaasHost + ":443");
    // The credentials option is still set, to ":".
    EXPECT_EQ(proxy.Tunnels()[0].proxyAuthorization, BasicAuthValue(":"));
}

// One connection: through a proxy, then direct after SetWebProxy("", "", ""),
// then through another proxy.
TEST_F(OciConnectionE2E, ProxyOnOffAndSwitched) {
    ConnectProxy first(cloud.Port()), second(cloud.Port());
    first.RequireCredentials(std::string(secrets::kProxyUser) + ":" + secrets::kProxyPassword);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    cloud.Route("GET", "/", Ok());
    std::string response;

    ASSERT_TRUE(Connection().SetWebProxy("127.0.0.1:" + std::to_string(first.Port()), secrets::kProxyUser,
                                         secrets::kProxyPassword));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Connection().get("/20160918/instances", response));
    ASSERT_EQ(first.Tunnels().size(), 1u);
    // Remembers which connection the cloud saw, so that the direct request can be shown to use
    // another one. Reusing the open tunnel would keep the traffic on the proxy after it was
    // switched off.
    const int proxied = Last().connection;

    // An empty address turns the proxy off. Unlike in the two proxy tests above, the local routing
    // is left in place here, and the direct request needs it to reach the cloud.
    ASSERT_TRUE(Connection().SetWebProxy("", "", ""));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Connection().get("/20160918/instances", response));
    // A new connection of its own, not the tunnel, and no new tunnel.
    EXPECT_NE(Last().connection, proxied);
    EXPECT_FALSE(Last().HasHeader("Proxy-Authorization"));
    EXPECT_EQ(first.Tunnels().size(), 1u);
    EXPECT_TRUE(second.Tunnels().empty());

    ASSERT_TRUE(Connection().SetWebProxy("127.0.0.1:" + std::to_string(second.Port()), "", ""));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Connection().get("/20160918/instances", response));
    ASSERT_EQ(second.Tunnels().size(), 1u);
    EXPECT_TRUE(second.Tunnels()[0].accepted);
    // Only ":" is sent, so the user and password given for the first proxy are not carried over to
    // the second.
    EXPECT_EQ(second.Tunnels()[0].proxyAuthorization, BasicAuthValue(":"));
    EXPECT_EQ(first.Tunnels().size(), 1u);
    EXPECT_EQ(cloud.RequestCount(), 3u);
}

// The deadline ends a peer that drips its answer; the failure is no answer,
// so it is not retried.
TEST_F(OciConnectionE2E, DrippingAnswerEndsAtTheDeadlineWithoutRetry) {
    // Set before the first use of Connection(), whose constructor reads the setting; a later
    // change would come too late for this connection.
    config.Set("Hostbay", "nOracleCloudTransferTimeout", "1");
    VirtualClock clock;
    // 200 bytes sent one at a time every 50 ms would take 10 seconds, far beyond the deadline of 1
    // second. The status is 500 because a complete 500 is retried: the test shows that a cut-off
    // answer is not judged by its status.
    Reply drip = Reply::Json(500, std::string(200, ' '));
    drip.chunkSize = 1;
    drip.dripMs = 50;
    cloud.Enqueue(drip, "GET", "/20160918/instances");
    ASSERT_TRUE(Connect());
    LogCapture log(0);
    std::string response = "stale";
    EXPECT_FALSE(Connection().get("/20160918/instances", response));
    EXPECT_EQ(response, "");
    EXPECT_EQ(Connection().getLastRequestOutcome().eOutcome, OracleCloudSDKWrapper::REQUEST_OUTCOME_TRANSPORT_FAILURE);
    EXPECT_EQ(Connection().getLastHTTPErrorCode(), 0);
    EXPECT_TRUE(clock.SleepsMs().empty());
    EXPECT_EQ(cloud.RequestCount(), 1u);
    EXPECT_TRUE(log.Contains("(nOracleCloudTransferTimeout)")) << log.Text();
    // The connection says why, with the host and without the path.
    EXPECT_EQ(Connection().GetLastError(), "No answer from [https://" + kIaasHost +
                                               "]: Transfer not finished within [1] seconds "
                                               "(nOracleCloudTransferTimeout)");
}

TEST_F(OciConnectionE2E, OutcomeOfEachKindOfRequest) {
    cloud.Route("GET", "/20160918/instances", Ok());
    // The 404 is queued for a single request, while the route for instances stays. It leaves a
    // status behind that the refused requests below must not report again.
    cloud.Enqueue(Reply::Json(404, R"({"code": "NotAuthorizedOrNotFound"})"), "GET", "/20160918/volumes");
    ASSERT_TRUE(Connect());
    std::string response;
    ASSERT_TRUE(Connection().get("/20160918/instances", response));
    EXPECT_TRUE(Connection().getLastRequestOutcome().Answered(200));
    EXPECT_FALSE(Connection().get("/20160918/volumes/v", response));
    EXPECT_TRUE(Connection().getLastRequestOutcome().Answered(404));
    EXPECT_EQ(Connection().getLastHTTPErrorCode(), 404);

    // Refused before signing: nothing sent, and the 404 before is not reported again.
    const struct {
        std::string path;
        const char* error;
    } refused[] = {
        {"/20160918/volumes/ocid1.volume#x", "Refused request path holding \"#\""},
        {"https://" + kIaasHost + "/20160918/volumes#x", "Refused request path holding \"#\""},
        {"/20160918/volumes/" + std::string(8192, 'v'), "Refused request path longer than 8192 bytes"},
    };
    // The last path is 18 + 8192 = 8210 bytes long, above the limit of 8192. The second row shows
    // that the check for "#" also covers a full URL whose host is accepted.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.error);
        // A new capture for each row, so that exactly one line is expected per refusal and it
        // equals the text of GetLastError.
        LogCapture log(7);
        EXPECT_FALSE(Connection().get(r.path, response));
        EXPECT_EQ(Connection().getLastRequestOutcome().eOutcome, OracleCloudSDKWrapper::REQUEST_OUTCOME_NOT_SENT);
        EXPECT_EQ(Connection().getLastHTTPErrorCode(), 0);
        EXPECT_EQ(Connection().GetLastError(), r.error);
        ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
        EXPECT_EQ(log.Lines()[0].text, r.error);
    }
    EXPECT_EQ(cloud.RequestCount(), 2u);
}

TEST_F(OciConnectionE2E, TracingAtLevel7KeepsSecretsOutOfTheLog) {
    const std::string proxyCredentials = "Proxy-User-5ecret:Proxy-5ecret";
    ConnectProxy proxy(cloud.Port());
    proxy.RequireCredentials(proxyCredentials);
    ASSERT_TRUE(proxy.Start());
    NQPlatformInfo::ClearValue("Hostbay", "sOracleCloudConnectTo");
    config.Set("Hostbay", "OracleCloudLogAllCurlError", "1");
    cloud.Route("*", "/", [](const RecordedRequest&, const Captures&) {
        return Reply::Json(200, "{\"adminPassword\": \"Reply-5ecret\"}").Header("Set-Cookie", "session=Cookie-5ecret");
    });
    // An encrypted key file makes the pass phrase part of this run; with the plain key, its
    // absence from the log would prove nothing.
    keyFile = dir.Write("encrypted.pem", SharedTestKey().pkcs8Pem);

    // The capture begins before the proxy and the key are set, so whatever those two calls log is
    // searched as well.
    LogCapture log(7);
    ASSERT_TRUE(
        Connection().SetWebProxy("127.0.0.1:" + std::to_string(proxy.Port()), "Proxy-User-5ecret", "Proxy-5ecret"));
    ASSERT_TRUE(Connect("", "", kPassPhrase));
    std::string response;
    ASSERT_TRUE(Connection().get("/20160918/instances", response)) << ::testing::PrintToString(cloud.Rejections());
    ASSERT_TRUE(Connection().post("/20160918/instances", "{\"password\": \"Body-5ecret\"}", response));
    const std::string authorization = Last().Header("authorization");
    const std::string signature = authorization.substr(authorization.find("signature=\""));
    // Makes sure that a real signature was cut out of the header. Searching the log for a very
    // short text would say little about whether the signature had leaked.
    ASSERT_GT(signature.size(), 100u);

    // The trace has to be there first: with tracing off, every check for an absent secret would
    // pass without having tested anything.
    EXPECT_TRUE(log.Contains("> POST /20160918/instances")) << "tracing is off:\n" << log.Text();
    EXPECT_TRUE(log.Contains("Signing String: "));
    EXPECT_TRUE(log.Contains("Proxy auth using Basic with user '***'")) << log.Text();
    // substr(6) drops "Basic " and leaves the encoded credentials alone, so they are found even
    // where the log prints them without the scheme. The list covers both directions: what the
    // client sends and the cookie and body of the reply.
    for (const std::string& secret :
         {signature, std::string("Signature version"), std::string(kPassPhrase), std::string("Proxy-User-5ecret"),
          std::string("Proxy-5ecret"), BasicAuthValue(proxyCredentials).substr(6), std::string("Cookie-5ecret"),
          std::string("Body-5ecret"), std::string("Reply-5ecret")})
        EXPECT_FALSE(log.Contains(secret)) << secret << " in:\n" << log.Text();
}

}  // namespace
