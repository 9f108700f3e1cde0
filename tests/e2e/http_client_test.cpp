// The HTTP client against the local HTTPS fake cloud: bytes on the wire,
// status and header handling, connection reuse, TLS checks, routing, proxy
// tunnelling and what reaches the log.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "fakecloud/ClientConfig.h"
#include "fakecloud/ConnectProxy.h"
#include "fakecloud/FakeServer.h"
#include "fakecloud/TestCA.h"
#include "host/NQLibCurl.h"
#include "support/TestSecrets.h"
#include "support/TestSupport.h"

using namespace fakecloud;
using namespace ocsdk_test;

namespace {

// The tests address the client by this real-looking name while ConfigureClient routes it to a
// loopback port. URL, Host header, SNI and certificate check therefore see the name, and only the
// socket goes elsewhere.
const std::string kHost = "iaas.us-phoenix-1.oraclecloud.com";
const std::string kBase = "https://" + kHost;
const std::string kOtherHost = "evil.example.com";  // routed locally, absent from the certificate

// A loopback port with nothing listening on it.
int ClosedPort() {
    // The port field stays zero from the initialiser, so bind makes the kernel pick a free port
    // and getsockname reads back which one. Without that second call the function would return 0.
    // The socket is closed without ever calling listen, so a later connect finds nobody there.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Fixture holding one fake server and one client per test. Members are destroyed in reverse order
// of declaration, so the client goes first, then the server, then the directory with the CA file,
// and the configuration last. Keep that order when adding members, because the client depends on
// the ones above it.
class HttpClientTest : public ::testing::Test {
protected:
    // The order matters: the port is known only once the server has started, the CA file must
    // exist before the configuration names it, and the client is initialised last, against the
    // finished configuration.
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        caFile = dir.File("ca.pem");
        ASSERT_TRUE(TestCA::Shared().WriteCaPem(caFile));
        RouteTo(server.Port());
        ASSERT_TRUE(client.NQLibCurlInit("Content-Type: application/json", true, true));
    }

    // Changes the configuration only, for both host names at once. Tests that reroute in
    // mid-course call NQLibCurlInit again before the next request.
    void RouteTo(int port) { ConfigureClient(caFile, {kHost, kOtherHost}, port); }

    // Frees the header list first, so nothing from an earlier call in the same test slips into
    // this request. A header the client refuses fails the test here, which is why tests of refused
    // headers talk to the client directly. The result is the client's own verdict: true for the
    // 2xx answers used in these tests, false for other statuses and for transport failures.
    bool Send(HTTP_REQ_TYPE type, const std::string& path, const std::string& body = std::string(),
              const std::vector<std::string>& headers = {}, const std::string& base = kBase) {
        client.NQLibCurlFreeHttpHeaderList();
        for (const auto& h : headers) EXPECT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_LINE, h)) << h;
        // The body goes as pointer and length, so NUL bytes survive. Base and path are simply
        // joined, so a test can pass a complete URL as base with an empty path.
        return client.NQLibCurlSendHttpReqLog(type, base + path, body.data(), body.size(), false, true);
    }

    // The body of the last response, or "<none>" when the client holds none.
    std::string Body() const {
        size_t n = 0;
        const char* p = client.GetHttpResponse(n);
        return p ? std::string(p, n) : "<none>";
    }

    // Returns an empty record when nothing has arrived, since back() on an empty vector is
    // undefined. The comparison in the test then fails instead of the process.
    RecordedRequest Last() const {
        auto all = server.Requests();
        return all.empty() ? RecordedRequest() : all.back();
    }

    ScopedConfig config;
    TempDir dir;
    std::string caFile;
    FakeServer server{TestCA::Shared()};
    NQLibCurl client;
};

// Setting both headers explicitly keeps the expected bytes independent of the defaults of the
// libcurl in use.
const std::vector<std::string> kCallerHeaders = {"User-Agent: ocsdk-test/1", "Accept: application/json"};

// Compares the complete raw request, so an additional, missing or reordered header fails as surely
// as a wrong value. POST, PUT and PATCH carry the content type given at initialisation and a
// length, while GET and DELETE carry neither.
TEST_F(HttpClientTest, SendsExactBytesPerMethod) {
    // The explicit length of 9 is needed because the string constructor would otherwise stop at
    // the NUL after "a". The bytes include a blank line, which must not be mistaken for the end of
    // the headers.
    const std::string binary("a\0b\xff\r\n\r\nz", 9);
    // Starts right behind the request target and ends after the Accept line without the closing
    // blank line. A GET adds just "\r\n", a POST first adds its Content-Type and Content-Length.
    const std::string head =
        " HTTP/1.1\r\nHost: " + kHost + "\r\nUser-Agent: ocsdk-test/1\r\nAccept: application/json\r\n";
    struct Case {
        HTTP_REQ_TYPE type;
        std::string path, body, wire;
    } cases[] = {
        {HTTP_REQ_GET, "/20160918/instances?limit=5", "", "GET /20160918/instances?limit=5" + head + "\r\n"},
        {HTTP_REQ_POST, "/v/items", "{\"a\": 1}",
         "POST /v/items" + head + "Content-Type: application/json\r\nContent-Length: 8\r\n\r\n{\"a\": 1}"},
        {HTTP_REQ_POST, "/v/empty", "",
         "POST /v/empty" + head + "Content-Type: application/json\r\nContent-Length: 0\r\n\r\n"},
        {HTTP_REQ_PUT, "/v/items/1", "{}",
         "PUT /v/items/1" + head + "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"},
        {HTTP_REQ_DELETE, "/v/items/1", "", "DELETE /v/items/1" + head + "\r\n"},
        {HTTP_REQ_PATCH, "/v/items/1", "{\"b\": 2}",
         "PATCH /v/items/1" + head + "Content-Type: application/json\r\nContent-Length: 8\r\n\r\n{\"b\": 2}"},
        {HTTP_REQ_POST, "/v/binary", binary,
         "POST /v/binary" + head + "Content-Type: application/json\r\nContent-Length: 9\r\n\r\n" + binary},
    };
    // One catch-all route answers 200 for the methods and paths below, so a false result can only
    // come from the client or the transport.
    server.Route("*", "/", [](const RecordedRequest&, const Captures&) { return Reply::Json(200, "{}"); });
    for (const auto& c : cases) {
        SCOPED_TRACE(NQLibCurl::GetHttpReqTypeString(c.type) + std::string(" ") + c.path);
        EXPECT_TRUE(Send(c.type, c.path, c.body, kCallerHeaders));
        RecordedRequest r = Last();
        EXPECT_EQ(r.raw, c.wire);
        EXPECT_EQ(r.body, c.body);
    }
}

TEST_F(HttpClientTest, ContentTypeComesFromInitAndCallerHeadersReplaceLibcurls) {
    // Initialises again with a lower-case name to show that the line goes out exactly as given,
    // and that it replaces the one from SetUp instead of being added to it.
    ASSERT_TRUE(client.NQLibCurlInit("content-type: application/oracle-compute-v3+json", true, true));
    // No reply is queued or routed, so the server answers 404 and Send returns false. The request
    // is recorded all the same, and this test looks at nothing else.
    EXPECT_FALSE(Send(HTTP_REQ_POST, "/c", "{}"));
    RecordedRequest post = Last();
    EXPECT_EQ(post.HeaderCount("Content-Type"), 1u);
    EXPECT_NE(post.raw.find("\r\ncontent-type: application/oracle-compute-v3+json\r\n"), std::string::npos) << post.raw;

    EXPECT_FALSE(Send(HTTP_REQ_GET, "/c"));
    EXPECT_FALSE(Last().HasHeader("Content-Type"));

    // Each of these headers has a value the client or libcurl would otherwise supply, apart from
    // Date. A count of 1 below proves replacement, where a duplicate would give 2. The Host header
    // differs from the URL, but the connection is still made for the name in the URL.
    const std::vector<std::string> own = {"Host: other.example", "User-Agent: curl/7.32.0", "Accept: text/plain",
                                          "Date: Thu, 01 Jan 2026 00:00:00 GMT", "Content-Type: text/x-own"};
    EXPECT_FALSE(Send(HTTP_REQ_PUT, "/c", "x", own));
    RecordedRequest put = Last();
    for (const auto& line : own) {
        std::string name = line.substr(0, line.find(':'));
        EXPECT_EQ(put.HeaderCount(name), 1u) << name;
        EXPECT_EQ(name + ": " + put.Header(name), line);
    }
}

TEST_F(HttpClientTest, LargeBodyGoesWithoutExpectContinue) {
    // For large HTTP/1.1 bodies libcurl by default sends "Expect: 100-continue" and holds the body
    // back until the peer agrees or a wait runs out. Three MiB is enough to trigger that, so the
    // missing header shows that the client turned it off.
    const std::string big(3 * 1024 * 1024, 'b');
    server.Enqueue(Reply::Json(201, "{}"));
    EXPECT_TRUE(Send(HTTP_REQ_POST, "/big", big));
    RecordedRequest r = Last();
    EXPECT_FALSE(r.HasHeader("Expect"));
    EXPECT_EQ(r.body, big);
}

TEST_F(HttpClientTest, PathIsSentAsGiven) {
    // By default libcurl resolves dot segments, which would turn /a/../b/./c into /b/c. The
    // escapes in the query must likewise be neither decoded nor encoded a second time.
    const std::string path = "/a/../b/./c//d?x=%2F&y=a%20b&z=%2e%2e";
    Send(HTTP_REQ_GET, path);
    EXPECT_EQ(Last().target, path);
}

// Success depends on the status alone, but a failed request keeps both its code and its body, so
// that callers can read the service's error message.
TEST_F(HttpClientTest, StatusDecidesTheResultAndTheBodyStaysReadable) {
    struct Case {
        int status;
        bool ok;
        std::string body;
    } cases[] = {
        {200, true, "{\"id\": 1}"},
        {201, true, "{}"},
        {204, true, ""},
        {404, false, "{\"code\": \"NotFound\"}"},
        {500, false, "{\"message\": \"boom\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Reply reply = Reply::Json(c.status, c.body);
        // An answer without a body is sent without a Content-Type too.
        if (c.body.empty()) reply.contentType.clear();
        server.Enqueue(reply);
        EXPECT_EQ(Send(HTTP_REQ_GET, "/s"), c.ok);
        EXPECT_EQ(client.GetHttpErrorCode(), c.status);
        EXPECT_EQ(Body(), c.body);
    }
}

// The body is handed over whole, announced or chunked, larger or smaller
// than the one before, and the client keeps no copy of it.
TEST_F(HttpClientTest, TakenBodiesAreWholeAndLeaveNothingBehind) {
    // The sizes go from 70000 bytes down to 9 and up again to 50000, all through one client and
    // one target string, so leftovers of a longer body would show behind a shorter one.
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool chunked;
    } cases[] = {
        {"announced", 200, std::string(70000, 'a'), false},
        {"smaller", 200, "{\"id\": 1}", false},
        {"chunked", 200, std::string(50000, 'c'), true},
        {"error body", 404, "{\"code\": \"NotFound\"}", false},
        {"empty", 204, "", false},
    };
    std::string taken = "stale";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = Reply::Json(c.status, c.body);
        if (c.body.empty()) reply.contentType.clear();
        // A chunk size other than 0 makes the server send chunks instead of announcing a length.
        // Here 50000 bytes make 12 chunks of 4096 and a last one of 848, which the client has to
        // join.
        if (c.chunked) reply.chunkSize = 4096;
        server.Enqueue(reply);
        Send(HTTP_REQ_GET, "/s");
        client.TakeHttpResponse(taken);
        EXPECT_EQ(taken, c.body);
        // Taking moves the body out of the client, so a second read finds none, even after the
        // 204.
        EXPECT_EQ(Body(), "<none>");
    }
    // Nothing to take after a request that got no answer.
    RouteTo(ClosedPort());
    // Initialises again so that the client works with the new route.
    ASSERT_TRUE(client.NQLibCurlInit("Content-Type: application/json", true, true));
    EXPECT_FALSE(Send(HTTP_REQ_GET, "/s"));
    client.TakeHttpResponse(taken);
    EXPECT_EQ(taken, "");
}

// A redirect counts as a failure and is left to the caller, who can still read its status and its
// Location header.
TEST_F(HttpClientTest, RedirectIsNotFollowed) {
    server.Enqueue(Reply::Json(302, "").Header("Location", kBase + "/elsewhere"));
    EXPECT_FALSE(Send(HTTP_REQ_GET, "/moved"));
    EXPECT_EQ(client.GetHttpErrorCode(), 302);
    // The lookup ignores case but returns the line as received: the server's spelling, the name
    // and the trailing CRLF included.
    EXPECT_EQ(client.GetHttpResponseHeader("location"), "Location: " + kBase + "/elsewhere\r\n");
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(Last().path, "/moved");
}

TEST_F(HttpClientTest, TransportFailureClearsTheLastAnswer) {
    // The first request fills status, body and headers, so the checks after the second one show
    // them being cleared and not merely never set.
    server.Enqueue(Reply::Json(404, "{\"code\": \"NotFound\"}").Header("opc-request-id", "r1"));
    EXPECT_FALSE(Send(HTTP_REQ_GET, "/x"));
    ASSERT_EQ(client.GetHttpErrorCode(), 404);

    RouteTo(ClosedPort());
    ASSERT_TRUE(client.NQLibCurlInit("Content-Type: application/json", true, true));
    LogCapture log(0);
    EXPECT_FALSE(Send(HTTP_REQ_POST, "/x", "{\"secret-body\": 1}"));
    EXPECT_EQ(client.GetHttpErrorCode(), 0);
    // Starts at a value no answer would leave there, which shows that the length is set to 0 along
    // with the null result.
    size_t n = 99;
    EXPECT_EQ(client.GetHttpResponse(n), nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(client.GetHttpResponseHeader("opc-request-id"), "");
    // The failure log names method and URL, never the body.
    EXPECT_TRUE(log.Contains("POST")) << log.Text();
    EXPECT_TRUE(log.Contains(kBase + "/x")) << log.Text();
    EXPECT_FALSE(log.Contains("secret-body")) << log.Text();
}

// A peer that drips a byte every 50 ms stays well above the low-speed limit:
// only the overall deadline ends the exchange.
TEST_F(HttpClientTest, TransferDeadlineEndsADrippingPeer) {
    // Must come before the initialisation on the next line, which makes the client work with the
    // new limit.
    config.Set("Hostbay", "nOracleCloudTransferTimeout", "1");
    ASSERT_TRUE(client.NQLibCurlInit("Content-Type: application/json", true, true));
    // 200 single-byte chunks at 50 ms apart take about 10 seconds, so the 1-second deadline
    // strikes after roughly 20 bytes, far from the end of the body.
    Reply drip = Reply::Json(200, std::string(200, 'x'));
    drip.chunkSize = 1;
    drip.dripMs = 50;
    // Both replies are tied to a method and a path, so the later request to /fast cannot be handed
    // the slow one.
    server.Enqueue(drip, "GET", "/slow");
    server.Enqueue(Reply::Json(200, "{}"), "GET", "/fast");
    LogCapture log(0);
    EXPECT_FALSE(Send(HTTP_REQ_GET, "/slow"));
    // The peer was in the middle of a 200 answer, yet the status reads 0 and the partial body is
    // dropped: a cut-off answer is never presented as a usable one.
    EXPECT_EQ(client.GetHttpErrorCode(), 0);
    EXPECT_EQ(Body(), "<none>");
    EXPECT_TRUE(client.LastRequestReachedNetwork());
    EXPECT_TRUE(log.Contains("Transfer not finished within [1] seconds (nOracleCloudTransferTimeout)")) << log.Text();
    // The same client works again straight after the timeout, without a new initialisation.
    EXPECT_TRUE(Send(HTTP_REQ_GET, "/fast"));
    EXPECT_EQ(Body(), "{}");
}

TEST_F(HttpClientTest, ResponseBodyAboveTheLimitIsAbandoned) {
    config.Set("Hostbay", "nOracleCloudMaxResponseMB", "1");
    ASSERT_TRUE(client.NQLibCurlInit("Content-Type: application/json", true, true));
    // The setting is in MB of 1048576 bytes and the limit is inclusive: 1048576 bytes are kept,
    // 1048577 are not. The chunked cases announce no length, so there the client can only judge by
    // counting what arrives.
    const size_t limit = 1024 * 1024;
    struct Case {
        const char* name;
        int status;
        size_t size;
        size_t chunkSize;  // 0: with a Content-Length
        bool kept;
    } cases[] = {
        {"exactly the limit", 200, limit, 0, true},
        {"one byte more", 200, limit + 1, 0, false},
        {"one byte more, chunked without a length", 200, limit + 1, 64 * 1024, false},
        {"far more, chunked", 200, 8 * limit, 64 * 1024, false},
        {"an error answer too", 500, limit + 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = Reply::Json(c.status, std::string(c.size, 'b'));
        reply.chunkSize = c.chunkSize;
        server.Enqueue(reply, "GET", "/big");
        LogCapture log(0);
        // An abandoned body makes the request fail even when the status was 200. The 500 case
        // shows that the limit comes before the status, as its code then reads 0 and not 500.
        EXPECT_EQ(Send(HTTP_REQ_GET, "/big"), c.kept && c.status == 200);
        if (c.kept) {
            EXPECT_EQ(Body().size(), c.size);
            continue;
        }
        EXPECT_EQ(client.GetHttpErrorCode(), 0);
        EXPECT_EQ(Body(), "<none>");
        EXPECT_TRUE(log.Contains("Response body larger than [1] MB abandoned (nOracleCloudMaxResponseMB)"))
            << log.Text();
    }
}

// Refused before anything is sent, in one short line that does not carry the URL.
TEST_F(HttpClientTest, OverlongUrlsAndFragmentsAreNotSent) {
    // With the 41 characters of kBase and the slash, this URL has 41 + 1 + 8192 = 8234 bytes, 42
    // above the limit.
    const std::string longPath = "/" + std::string(NQLibCurl::kMaxUrlLength, 'a');
    struct Case {
        std::string url;
        const char* logged;
    } cases[] = {
        {kBase + longPath, "Refused URL longer than 8192 bytes"},
        {kBase + "/20160918/instances/ocid1.i#frag", "Refused URL holding \"#\""},
        {kBase + "/x?q=1#", "Refused URL holding \"#\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        // Captures up to level 7, so the count of one line below also rules out additional
        // messages at the more detailed levels.
        LogCapture log(7);
        EXPECT_FALSE(Send(HTTP_REQ_GET, "", "", {}, c.url));
        EXPECT_EQ(client.GetHttpErrorCode(), 0);
        // Tells a refusal by the client from a transport failure: both leave the status at 0, but
        // only the latter may have reached the network.
        EXPECT_FALSE(client.LastRequestReachedNetwork());
        ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
        EXPECT_EQ(log.Lines()[0].level, 0);
        EXPECT_NE(log.Lines()[0].text.find(c.logged), std::string::npos) << log.Text();
        // A line under 200 characters cannot contain the URL of more than 8000.
        EXPECT_LT(log.Lines()[0].text.size(), 200u);
    }
    // The longest URL allowed still goes out.
    const std::string fits = kBase + "/" + std::string(NQLibCurl::kMaxUrlLength - kBase.size() - 1, 'a');
    ASSERT_EQ(fits.size(), NQLibCurl::kMaxUrlLength);
    EXPECT_FALSE(Send(HTTP_REQ_GET, "", "", {}, fits));
    // The 404 comes from the server, which has no route for this path. It proves that the URL went
    // out, and the count of 1 below shows that the refused ones did not.
    EXPECT_EQ(client.GetHttpErrorCode(), 404);
    EXPECT_EQ(server.RequestCount(), 1u);
}

// libcurl reads "Name:" with nothing behind it as an order to drop that header, and wants "Name;"
// for an empty one. Handing the lines over unchanged would lose them silently, and a value made of
// blanks and tabs is treated as empty too.
TEST_F(HttpClientTest, EmptyHeaderValuesGoOutAsEmptyHeaders) {
    server.Enqueue(Reply::Json(200, "{}"));
    ASSERT_TRUE(Send(HTTP_REQ_GET, "/e", "", {"X-ID-TENANT-NAME: ", "X-Bare:", "X-Blank: \t ", "X-Kept: v"}));
    RecordedRequest r = Last();
    for (const char* name : {"X-ID-TENANT-NAME", "X-Bare", "X-Blank"}) {
        EXPECT_EQ(r.HeaderCount(name), 1u) << name << "\n" << r.raw;
        EXPECT_EQ(r.Header(name), "") << name;
    }
    EXPECT_EQ(r.Header("X-Kept"), "v");
    EXPECT_NE(r.raw.find("\r\nX-ID-TENANT-NAME:"), std::string::npos) << r.raw;
}

// Callers may write the name in any case and with a trailing colon. Of the two X-Dup headers the
// first one wins, and a name that is absent or empty gives an empty string.
TEST_F(HttpClientTest, ResponseHeaderLookupIsRawFirstMatchWithoutCase) {
    server.Enqueue(Reply::Json(200, "{}")
                       .Header("opc-next-page", "PAGE2")
                       .Header("X-Dup", "first")
                       .Header("X-Dup", "second")
                       .Header("Set-Cookie", "sid=abc; Secure"));
    ASSERT_TRUE(Send(HTTP_REQ_GET, "/h"));
    struct Case {
        std::string name, line;
    } cases[] = {
        {"opc-next-page", "opc-next-page: PAGE2\r\n"},
        {"OPC-NEXT-PAGE", "opc-next-page: PAGE2\r\n"},
        {"x-dup", "X-Dup: first\r\n"},
        {"Set-Cookie:", "Set-Cookie: sid=abc; Secure\r\n"},
        {"opc-request-id", ""},
        {"HTTP/1.1", ""},  // the status line is not a header
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(client.GetHttpResponseHeader(c.name), c.line) << c.name;
}

// Initialising again must not throw the open connection away, or each re-login would pay for a new
// TLS handshake. The mixed methods also show that switching between them keeps the connection
// usable.
TEST_F(HttpClientTest, RequestsShareOneConnectionAcrossReinit) {
    server.Route("*", "/", [](const RecordedRequest&, const Captures&) { return Reply::Json(200, "{}"); });
    EXPECT_TRUE(Send(HTTP_REQ_GET, "/1"));
    EXPECT_TRUE(Send(HTTP_REQ_POST, "/2", "{}"));
    EXPECT_TRUE(Send(HTTP_REQ_DELETE, "/3"));
    // A connection's re-login initialises the client again.
    ASSERT_TRUE(client.NQLibCurlInit("Content-Type: application/json", true, true));
    EXPECT_TRUE(Send(HTTP_REQ_PUT, "/4", "{}"));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // Connection numbers start at 0, so this says that all four requests arrived on the first one.
    for (const auto& r : requests) EXPECT_EQ(r.connection, 0) << r.path;
    EXPECT_EQ(server.AcceptedTlsConnections(), 1);
}

TEST_F(HttpClientTest, ConnectToRoutesTheRealHostNameWithItsSni) {
    // The captured part of the path is echoed in the body, which ties the answer to the path that
    // was sent.
    server.Route("GET", std::regex("/20160918/tenancies/(.+)"), [](const RecordedRequest&, const Captures& m) {
        return Reply::Json(200, "{\"id\": \"" + m[1] + "\"}");
    });
    ASSERT_TRUE(Send(HTTP_REQ_GET, "/20160918/tenancies/ocid1.tenancy.oc1..aaa"));
    EXPECT_EQ(Body(), "{\"id\": \"ocid1.tenancy.oc1..aaa\"}");
    RecordedRequest r = Last();
    // The socket leads to a loopback port, but the TLS server name and the Host header still carry
    // the name from the URL.
    EXPECT_EQ(r.serverName, kHost);
    EXPECT_EQ(r.Header("Host"), kHost);
}

TEST_F(HttpClientTest, TlsFailsForUntrustedCaOrForeignHostName) {
    // Issued for the right host name, so the unknown issuer is the only thing wrong with this
    // certificate.
    TestCA untrusted({kHost}, "untrusted CA");
    FakeServer impostor(untrusted);
    ASSERT_TRUE(impostor.Start());
    // Each case breaks one part of the check while the rest stays valid: the issuer of the
    // certificate, the host name, or the CA file the client is given.
    struct Case {
        const char* what;
        std::string ca;
        int port;
        std::string base;
    } cases[] = {
        {"certificate from another CA", caFile, impostor.Port(), kBase},
        {"host name not in the certificate", caFile, server.Port(), "https://" + kOtherHost},
        {"system CAs only", "", server.Port(), kBase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Called directly because RouteTo would put the test CA file back in.
        ConfigureClient(c.ca, {kHost, kOtherHost}, c.port);
        ASSERT_TRUE(client.NQLibCurlInit("Content-Type: application/json", true, true));
        EXPECT_FALSE(Send(HTTP_REQ_GET, "/t", "", {}, c.base));
        EXPECT_EQ(client.GetHttpErrorCode(), 0);
    }
    // The handshake fails before any HTTP is sent, so neither server gets to see a request.
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(impostor.RequestCount(), 0u);
}

// The setters refuse such a value by returning false and leave the setting alone. NOSIGNAL can
// still be set to 1, so it is the value that is refused there and not the option.
TEST_F(HttpClientTest, VerificationAndSignalsCannotBeSwitchedOff) {
    EXPECT_FALSE(client.NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_SSL_VERIFYPEER, 0));
    EXPECT_FALSE(client.NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_SSL_VERIFYHOST, 0));
    EXPECT_FALSE(client.NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_NOSIGNAL, 0));
    EXPECT_TRUE(client.NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_NOSIGNAL, 1));
    // A text for a number option, or a number for a text one, is refused rather than crashing libcurl.
    EXPECT_FALSE(client.NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_PROXY, 1));
    EXPECT_FALSE(client.NQLibCurlSetAdditionalOptionsStringValue(CURLOPT_HTTPHEADER, "X: y"));
    // This option does take a string, so the refusal concerns what it would do: the list would let
    // plain HTTP through.
    EXPECT_FALSE(client.NQLibCurlSetAdditionalOptionsStringValue(CURLOPT_PROTOCOLS_STR, "http,https"));
    // Checks the effect and not just the return values: a host name missing from the certificate
    // still fails after the attempts above.
    EXPECT_FALSE(Send(HTTP_REQ_GET, "/v", "", {}, "https://" + kOtherHost));
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, RefusesLineBreaksInHeadersCredentialsAndUrls) {
    // 20 counts the NUL in the middle as well. Without the length the string would end at "X-Nul:
    // 1" and be an ordinary header.
    const std::string withNul("X-Nul: 1\0Injected: 1", 20);
    const std::string entries[] = {"X-A: 1\r\nInjected: 1", "X-A: 1\nInjected: 1", "X-A: 1\rInjected: 1", withNul};
    for (const auto& e : entries) {
        LogCapture log(0);
        client.NQLibCurlFreeHttpHeaderList();
        EXPECT_FALSE(client.NQLibCurlAppendHeader(HTTP_HDR_LINE, e));
        // The "jdoe:" prefix gives the entry the form of valid credentials, so only the control
        // character can be the reason for refusing it.
        EXPECT_FALSE(client.NQLibCurlAppendHeader(HTTP_HDR_CREDENTIALS, "jdoe:" + e));
        EXPECT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_LINE, "X-Kept: yes"));
        // Calls the client directly, as Send would free the list built above. The result is false
        // because of the server's 404; the request itself goes out with the one accepted header.
        EXPECT_FALSE(client.NQLibCurlSendHttpReqLog(HTTP_REQ_GET, kBase + "/r", nullptr, 0, false, false));
        // One line for each of the two refusals, and none for the 404 that follows. The lines must
        // not repeat the rejected text, as the last check of the loop shows.
        EXPECT_EQ(log.Lines().size(), 2u) << log.Text();
        RecordedRequest r = Last();
        EXPECT_EQ(r.Header("X-Kept"), "yes");
        EXPECT_FALSE(r.HasHeader("Injected"));
        EXPECT_FALSE(r.HasHeader("Authorization"));
        EXPECT_FALSE(log.Contains("Injected")) << log.Text();
    }
    size_t before = server.RequestCount();
    // A line break, a bare space and an empty URL are all stopped before sending, so the server's
    // request count stays where it was.
    for (const std::string& url : {kBase + "/r\r\nX: 1", kBase + "/a b", std::string()}) {
        EXPECT_FALSE(Send(HTTP_REQ_GET, "", "", {}, url));
        EXPECT_EQ(client.GetHttpErrorCode(), 0);
    }
    EXPECT_EQ(server.RequestCount(), before);
}

TEST_F(HttpClientTest, CredentialsGoAsBasicForOneRequestOnly) {
    server.Route("*", "/", [](const RecordedRequest&, const Captures&) { return Reply::Json(200, "{}"); });
    client.NQLibCurlFreeHttpHeaderList();
    // Only the first colon separates user and password, so the password here is "pa:ss word" and
    // has to arrive with its own colon and space intact.
    ASSERT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_CREDENTIALS, "jdoe:pa:ss word"));
    ASSERT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_LINE, "X-ID-TENANT-NAME: acme"));
    ASSERT_TRUE(client.NQLibCurlSendHttpReqLog(HTTP_REQ_GET, kBase + "/paas", nullptr, 0, false, true));
    RecordedRequest r = Last();
    EXPECT_EQ(r.Header("Authorization"), BasicAuthValue("jdoe:pa:ss word"));
    EXPECT_EQ(r.Header("X-ID-TENANT-NAME"), "acme");

    // Send frees the header list first, and the credentials must go with it. Otherwise they would
    // reach the next request, which may be meant for another service.
    EXPECT_TRUE(Send(HTTP_REQ_GET, "/next"));
    EXPECT_FALSE(Last().HasHeader("Authorization"));
}

// Secrets of every kind that a request or its answer may carry.
struct Secrets {
    std::string user = "jdoe-5ecret", password = "Pw-5ecret!", cookie = "cookie-5ecret", signature = "sig-5ecret",
                token = "token-5ecret", setCookie = "setcookie-5ecret", body = "body-5ecret";
    std::vector<std::string> All() const {
        // Basic credentials travel as Base64, so a search for the plain text alone would miss
        // them. substr(6) cuts off the leading "Basic " and leaves the encoded part.
        return {user,      password, BasicAuthValue(user + ":" + password).substr(6), cookie, signature, token,
                setCookie, body};
    }
};

void ExpectNoSecret(const LogCapture& log, const std::vector<std::string>& secrets) {
    for (const auto& s : secrets) EXPECT_FALSE(log.Contains(s)) << s << "\n" << log.Text();
}

TEST_F(HttpClientTest, TraceShowsHeadersButNoSecretsOrBodies) {
    Secrets s;
    // The handler holds a reference to s, so s has to stay alive for as long as requests are being
    // sent.
    server.Route("*", "/", [&s](const RecordedRequest&, const Captures&) {
        return Reply::Json(500, "{\"message\": \"" + s.body + "\"}")
            .Header("Set-Cookie", "sid=" + s.setCookie)
            .Header("X-Auth-Token", s.token);
    });
    LogCapture log(7);
    client.toggleTrace(true);
    client.NQLibCurlFreeHttpHeaderList();
    // Credentials and two secret headers go into one request, and the server's answer adds a
    // cookie, a token and a body. Traffic in both directions thus passes through the trace.
    ASSERT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_CREDENTIALS, s.user + ":" + s.password));
    ASSERT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_LINE, "Cookie: sid=" + s.cookie));
    ASSERT_TRUE(client.NQLibCurlAppendHeader(HTTP_HDR_LINE, "x-auth-token: " + s.token));
    EXPECT_FALSE(
        client.NQLibCurlSendHttpReqLog(HTTP_REQ_POST, kBase + "/login", s.body.data(), s.body.size(), false, true));
    // An Authorization header written by the caller has to be masked just like the one libcurl
    // builds from credentials.
    EXPECT_FALSE(Send(HTTP_REQ_GET, "/signed", "",
                      {"Authorization: Signature version=\"1\",signature=\"" + s.signature + "\""}));

    EXPECT_TRUE(log.Contains("> POST /login HTTP/1.1")) << log.Text();
    EXPECT_TRUE(log.Contains("Authorization: ***")) << log.Text();
    EXPECT_TRUE(log.Contains("Cookie: ***")) << log.Text();
    EXPECT_TRUE(log.Contains("Set-Cookie: ***")) << log.Text();
    EXPECT_TRUE(log.Contains("< HTTP/1.1 500")) << log.Text();
    // libcurl reports the user name in an informational line of its own, outside the headers, so
    // masking headers alone would let it through.
    EXPECT_TRUE(log.Contains("* Server auth using Basic with user '***'")) << log.Text();
    ExpectNoSecret(log, s.All());

    // Off again: nothing more is traced.
    client.toggleTrace(false);
    // Capture stays at level 7, so the silence that follows is due to the switch and not to the
    // log level.
    log.Clear();
    EXPECT_FALSE(Send(HTTP_REQ_GET, "/quiet"));
    EXPECT_FALSE(log.Contains("> GET /quiet")) << log.Text();
}

TEST_F(HttpClientTest, TunnelsThroughConnectProxyWithCredentials) {
    const std::string proxyCredentials = "Proxy-User-5ecret:Proxy-5ecret";
    // The tunnel ends at the fake server, so TLS runs from the client right through the proxy.
    ConnectProxy proxy(server.Port());
    proxy.RequireCredentials(proxyCredentials);
    ASSERT_TRUE(proxy.Start());
    server.Route("GET", "/", [](const RecordedRequest&, const Captures&) { return Reply::Json(200, "{\"ok\": 1}"); });

    LogCapture log(7);
    client.toggleTrace(true);
    ASSERT_TRUE(client.NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_PROXYTYPE, CURLPROXY_HTTP));
    ASSERT_TRUE(client.NQLibCurlSetAdditionalOptionsStringValue(CURLOPT_PROXY,
                                                                "http://127.0.0.1:" + std::to_string(proxy.Port())));
    ASSERT_TRUE(client.NQLibCurlSetAdditionalOptionsStringValue(CURLOPT_PROXYUSERPWD, proxyCredentials));
    ASSERT_TRUE(Send(HTTP_REQ_GET, "/via-proxy"));
    EXPECT_EQ(Body(), "{\"ok\": 1}");
    // Settings made through the client outlive a new initialisation.
    ASSERT_TRUE(client.NQLibCurlInit("Content-Type: application/json", true, true));
    ASSERT_TRUE(Send(HTTP_REQ_GET, "/again"));

    auto tunnels = proxy.Tunnels();
    // Two requests and a new initialisation, but one tunnel: the connection through the proxy is
    // reused like a direct one.
    ASSERT_EQ(tunnels.size(), 1u);
    EXPECT_TRUE(tunnels[0].accepted);
    EXPECT_EQ(tunnels[0].proxyAuthorization, BasicAuthValue(proxyCredentials));
    RecordedRequest r = Last();
    EXPECT_EQ(r.serverName, kHost);
    // Proxy credentials belong to the CONNECT request alone. Inside the tunnel they would be
    // disclosed to the server.
    EXPECT_FALSE(r.HasHeader("Proxy-Authorization"));
    EXPECT_EQ(server.AcceptedTlsConnections(), 1);
    EXPECT_TRUE(log.Contains("* Proxy auth using Basic with user '***'")) << log.Text();
    // Looks for user, password and the encoded pair separately, since any one of them could show
    // up on its own.
    ExpectNoSecret(log, {"Proxy-User-5ecret", "Proxy-5ecret", BasicAuthValue(proxyCredentials).substr(6)});
}

TEST_F(HttpClientTest, RefusedProxyCredentialsFailTheRequest) {
    ConnectProxy proxy(server.Port());
    proxy.RequireCredentials(std::string(secrets::kProxyUser) + ":" + secrets::kProxyPassword);
    ASSERT_TRUE(proxy.Start());
    ASSERT_TRUE(client.NQLibCurlSetAdditionalOptionsStringValue(CURLOPT_PROXY,
                                                                "http://127.0.0.1:" + std::to_string(proxy.Port())));
    ASSERT_TRUE(client.NQLibCurlSetAdditionalOptionsStringValue(
        CURLOPT_PROXYUSERPWD, std::string(secrets::kProxyUser) + ":" + secrets::kWrongPassword));
    EXPECT_FALSE(Send(HTTP_REQ_GET, "/p"));
    // The status stays 0 because the service never answered; the proxy's refusal is not passed off
    // as the service's status.
    EXPECT_EQ(client.GetHttpErrorCode(), 0);
    EXPECT_EQ(Body(), "<none>");
    EXPECT_EQ(server.RequestCount(), 0u);
}

// The numbers are not contiguous: PATCH is 5, and 4 is a gap that gives "unknown", just like a
// negative value.
TEST(HttpClientNamesTest, RequestTypeNames) {
    struct Case {
        int type;
        std::string name;
    } cases[] = {{0, "GET"}, {1, "POST"}, {2, "PUT"}, {3, "DELETE"}, {5, "PATCH"}, {4, "unknown"}, {-1, "unknown"}};
    for (const auto& c : cases) EXPECT_EQ(NQLibCurl::GetHttpReqTypeString(c.type), c.name) << c.type;
}

// Works on bytes and not on characters: each byte outside the unreserved set becomes "%" and two
// upper-case hex digits. The length is taken from the string, so a NUL becomes %00 and does not
// end the input.
TEST(HttpClientNamesTest, UrlEscapeKeepsOnlyUnreserved) {
    NQLibCurl client;
    struct Case {
        std::string in, out;
        bool ok;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~", true},
        {"a b/c?d=e&f+g%", "a%20b%2Fc%3Fd%3De%26f%2Bg%25", true},
        {std::string("\0\xff\x7f", 3), "%00%FF%7F", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        // Starts with old content to show that the output is overwritten in each case. Empty input
        // returns false and still clears it.
        std::string out = "stale";
        EXPECT_EQ(client.NQLibCurlUrlEscape(c.in, out), c.ok) << c.out;
        EXPECT_EQ(out, c.out);
    }
}

}  // namespace
