// The Classic connection against the local fake Classic cloud over HTTPS:
// login bytes and media type, cookie round trip, re-login on an expired
// session, platform-service credentials and tenant header, and what reaches
// the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakecloud/ClientConfig.h"
#include "fakecloud/FakeClassicCloud.h"
#include "fakecloud/TestCA.h"
#include "parsing/OracleCloudParser.h"
#include "support/TestSecrets.h"
#include "support/TestSupport.h"
#include "host/NQLibCurl.h"
#include "legacy/OracleCloudConnection.h"
#include "transport/OracleCloudClassicConnection.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Each test runs on a new object of this class, so request counts, sessions and routes start
// fresh. The connection is built unconnected: a test decides when to log in and with which
// password, then compares what the caller got back with what the cloud recorded. Tests of the
// platform services build their own connection and share the cloud and the parser.
class ClassicConnectionE2ETest : public ::testing::Test {
protected:
    // The cloud must be listening before its port is read for the client's routing. A failed
    // assertion here is fatal, and the test body is then not run.
    void SetUp() override {
        ASSERT_TRUE(cloud.Start());
        std::string caFile = dir.File("ca.pem");
        ASSERT_TRUE(TestCA::Shared().WriteCaPem(caFile));
        // Sends the real host names to the cloud's local port and makes the client trust the CA
        // file just written. Needed before the first connect, which would otherwise go to the real
        // hosts.
        ConfigureClient(caFile, FakeClassicCloud::HostNames(), cloud.Port());
        // What these tests ask of the cloud beyond the login: a listing, the
        // writes of one volume, and the platform services' instance paths.
        cloud.RouteCompute("GET", "/instance/", [](const RecordedRequest&, const Captures&) {
            // The expired-session test compares this empty listing byte for byte, as proof that
            // the repeated request got the normal answer.
            return Reply::Json(200, R"({"result": []})");
        });
        cloud.RouteCompute("PUT", "/storage/volume/x",
                           [](const RecordedRequest&, const Captures&) { return Reply::Json(200, "{}"); });
        // A 204 reply has no body, so the content type is cleared as well. The delete must count
        // this empty answer as a success.
        cloud.RouteCompute("DELETE", "/storage/volume/x", [](const RecordedRequest&, const Captures&) {
            Reply r;
            r.status = 204;
            r.contentType.clear();
            return r;
        });
        // The identity domain is part of the routed path, so for a domain "d" the second route is
        // "/paas/api/v1.1/instancemgmt/d". The "*" takes any method, as the tests both GET and
        // POST there.
        for (const char* prefix : {"/paas/service/dbcs/api/v1.1/instances/", "/paas/api/v1.1/instancemgmt/"})
            cloud.RoutePaaS("*", prefix + cloud.account().identityDomain,
                            [](const RecordedRequest&, const Captures&) { return Reply::Json(200, "{}"); });
    }

    // Returns the result instead of asserting it, so that refused logins can be tested too. The
    // account goes in as "domain/user".
    bool ConnectCompute(const std::string& password) {
        return conn.connect(FakeClassicCloud::ComputeEndpoint(),
                            cloud.account().identityDomain + "/" + cloud.account().user, password,
                            ORACLE_SERVICE_COMPUTE_CLASSIC);
    }

    // Copies of the requests with exactly this path, in the order they arrived; empty when there
    // were none. "/instance/" does not match a longer path such as "/instance/Compute-d/".
    std::vector<RecordedRequest> RequestsTo(const std::string& path) const {
        std::vector<RecordedRequest> found;
        for (const auto& r : cloud.Requests())
            if (r.path == path) found.push_back(r);
        return found;
    }

    // Members are destroyed in reverse order: the connection goes first, then the parser and the
    // cloud, and the configuration last.
    ScopedConfig config;
    TempDir dir;
    FakeClassicCloud cloud{TestCA::Shared()};
    COracleCloudParser parser;
    // Holds a pointer to the parser, so the parser must stay declared above it.
    COracleCloudClassicConnection conn{&parser};
};

TEST_F(ClassicConnectionE2ETest, LoginThenCookieOnEveryRequest) {
    ASSERT_TRUE(ConnectCompute(cloud.account().password));
    EXPECT_EQ(conn.getUser(), cloud.ComputeUser());
    EXPECT_EQ(conn.getIdentityDomain(), "Compute-" + cloud.account().identityDomain);

    auto logins = RequestsTo("/authenticate/");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].method, "POST");
    // The fake reads any JSON of these members; the library writes these bytes.
    EXPECT_EQ(logins[0].body, cloud.ExpectedLoginBody());
    EXPECT_EQ(logins[0].Header("Content-Type"), "application/oracle-compute-v3+json");
    EXPECT_EQ(logins[0].Header("Accept"), "application/oracle-compute-v3+json");
    EXPECT_EQ(logins[0].Header("User-Agent"), "curl/7.32.0");
    EXPECT_FALSE(logins[0].HasHeader("Cookie"));

    cloud.RouteCompute("GET", "/instance/", [](const RecordedRequest&, const Captures&) {
        return Reply::Json(200, R"({"result": [{"name": "/Compute-d/u/vm1"}]})");
    });
    std::string response;
    ASSERT_TRUE(conn.get("instance/Compute-" + cloud.account().identityDomain + "/", response));
    EXPECT_EQ(response, R"({"result": [{"name": "/Compute-d/u/vm1"}]})");
    ASSERT_TRUE(conn.get("instance/", response, true));
    ASSERT_TRUE(conn.put("storage/volume/x", R"({"size": "10G"})", response));
    ASSERT_TRUE(conn.del("storage/volume/x", "", response));

    auto all = cloud.Requests();
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 1; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].method + " " + all[i].target);
        EXPECT_EQ(all[i].HeaderCount("Cookie"), 1u);
        // Both cookies of the login's two Set-Cookie lines, without their attributes.
        EXPECT_EQ(all[i].Header("Cookie"), std::string(FakeClassicCloud::kRouteCookie) + "; " + cloud.SessionCookie());
        EXPECT_FALSE(all[i].HasHeader("Authorization"));
        EXPECT_FALSE(all[i].HasHeader("X-ID-TENANT-NAME"));
    }
    EXPECT_EQ(all[2].Header("Accept"), "application/oracle-compute-v3+directory+json");
    EXPECT_EQ(all[3].Header("Content-Type"), "application/oracle-compute-v3+json");
    EXPECT_EQ(all[4].method, "DELETE");
    EXPECT_EQ(all[4].body, "");
}

// The service reads the login body as JSON: the members in any order and
// spacing, escaped or not, are one login; what is not that object is refused.
TEST_F(ClassicConnectionE2ETest, LoginBodyIsReadAsJson) {
    const std::string user = cloud.ComputeUser(), password = cloud.account().password;
    // user with "@" written as an escape.
    std::string escapedUser = user;
    escapedUser.replace(escapedUser.find('@'), 1, "\\u0040");
    std::string escapedPassword;
    for (char ch : password) {
        if (ch == '"' || ch == '\\') escapedPassword += '\\';
        escapedPassword += ch;
    }
    const std::string u = "\"" + user + "\"", p = "\"" + escapedPassword + "\"";
    struct Case {
        const char* name;
        std::string body;
        std::string contentType;
        int status;
    } cases[] = {
        {"as the library writes it", cloud.ExpectedLoginBody(), "application/oracle-compute-v3+json", 204},
        {"user first, no blanks", "{\"user\":" + u + ",\"password\":" + p + "}", "application/oracle-compute-v3+json",
         204},
        {"blank lines and tabs", "\n{\n\t\"password\" :\t" + p + " ,\r\n  \"user\":" + u + "\n}\n",
         "application/oracle-compute-v3+json", 204},
        {"escaped user", "{\"user\": \"" + escapedUser + "\", \"password\": " + p + "}",
         "application/oracle-compute-v3+json", 204},
        {"wrong password", "{\"user\": " + u + ", \"password\": \"x\"}", "application/oracle-compute-v3+json", 401},
        {"other user", "{\"user\": \"/Compute-x/y\", \"password\": " + p + "}", "application/oracle-compute-v3+json",
         401},
        {"no password", "{\"user\": " + u + "}", "application/oracle-compute-v3+json", 400},
        {"password a number", "{\"user\": " + u + ", \"password\": 5}", "application/oracle-compute-v3+json", 400},
        {"not JSON", "user=" + user + "&password=" + password, "application/oracle-compute-v3+json", 400},
        {"an array", "[" + u + ", " + p + "]", "application/oracle-compute-v3+json", 400},
        {"plain JSON media type", cloud.ExpectedLoginBody(), "application/json", 415},
    };
    NQLibCurl client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(client.NQLibCurlInit("Content-Type: " + c.contentType, true, true));
        client.NQLibCurlFreeHttpHeaderList();
        const int logins = cloud.Logins();
        client.NQLibCurlSendHttpReqLog(HTTP_REQ_POST, FakeClassicCloud::ComputeEndpoint() + "/authenticate/",
                                       c.body.data(), c.body.size(), false, false);
        EXPECT_EQ(client.GetHttpErrorCode(), c.status);
        EXPECT_EQ(cloud.Logins(), logins + (c.status == 204 ? 1 : 0));
        EXPECT_EQ(client.GetHttpResponseHeaders("Set-Cookie").size(), c.status == 204 ? 2u : 0u);
    }
}

// A login that the service accepts without a session cookie leaves nothing
// to send with the requests that follow: connect fails, and says why.
TEST_F(ClassicConnectionE2ETest, LoginAnsweredWithoutACookieFails) {
    const std::string refusal = "Login to [" + FakeClassicCloud::ComputeEndpoint() +
                                "] was answered without a session cookie; the requests that follow would be refused";
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy connection" : "current connection");
        Reply accepted;
        accepted.status = 204;
        accepted.contentType.clear();
        accepted.Header("Set-Cookie", "; Path=/");
        cloud.Enqueue(accepted, "POST", "/authenticate/");
        LogCapture log;
        const std::string user = cloud.account().identityDomain + "/" + cloud.account().user;
        if (legacy) {
            COracleCloudConnection old;
            std::string response;
            EXPECT_FALSE(old.connect(FakeClassicCloud::ComputeEndpoint(), user, cloud.account().password, response,
                                     ORACLE_SERVICE_COMPUTE_CLASSIC));
        } else {
            COracleCloudClassicConnection current(&parser);
            EXPECT_FALSE(current.connect(FakeClassicCloud::ComputeEndpoint(), user, cloud.account().password,
                                         ORACLE_SERVICE_COMPUTE_CLASSIC));
            EXPECT_EQ(current.GetLastError(), refusal);
        }
        EXPECT_TRUE(log.ContainsAt(0, refusal)) << log.Text();
    }
}

TEST_F(ClassicConnectionE2ETest, WrongPasswordIsRefused) {
    EXPECT_FALSE(ConnectCompute(secrets::kWrongPassword));
    // The error is the service's JSON string as received, with its quotes still around it.
    EXPECT_EQ(conn.GetLastError(), R"("Incorrect username or password")");
    // Counts accepted logins only; refused attempts show up in the recorded requests instead.
    EXPECT_EQ(cloud.Logins(), 0);
    // The login stays pending: the next request carries no cookie, and its
    // expiry answer leads to one more refused login.
    std::string response;
    EXPECT_FALSE(conn.get("instance/", response));
    auto gets = RequestsTo("/instance/");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_FALSE(gets[0].HasHeader("Cookie"));
    // One attempt came from the connect and one from the GET. A third would mean that a refused
    // login is tried again.
    EXPECT_EQ(RequestsTo("/authenticate/").size(), 2u);
    EXPECT_EQ(cloud.Logins(), 0);
}

TEST_F(ClassicConnectionE2ETest, ExpiredSessionLogsInOnceAndRepeats) {
    ASSERT_TRUE(ConnectCompute(cloud.account().password));
    std::string firstCookie = cloud.SessionCookie();
    cloud.ExpireSessionOnce();
    LogCapture log;
    std::string response;
    ASSERT_TRUE(conn.get("instance/", response));
    EXPECT_EQ(response, R"({"result": []})");
    EXPECT_EQ(cloud.Logins(), 2);
    EXPECT_TRUE(log.Contains("Reconnecting to server as HTTP session expired")) << log.Text();

    auto all = cloud.Requests();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].path, "/instance/");
    EXPECT_EQ(all[2].path, "/authenticate/");
    EXPECT_EQ(all[2].body, cloud.ExpectedLoginBody());
    EXPECT_FALSE(all[2].HasHeader("Cookie"));
    EXPECT_EQ(all[3].path, "/instance/");
    EXPECT_NE(cloud.SessionCookie(), firstCookie);
    EXPECT_EQ(all[1].Header("Cookie"), std::string(FakeClassicCloud::kRouteCookie) + "; " + firstCookie);
    EXPECT_EQ(all[3].Header("Cookie"), std::string(FakeClassicCloud::kRouteCookie) + "; " + cloud.SessionCookie());
}

TEST_F(ClassicConnectionE2ETest, SecondExpiryIsAFailure) {
    ASSERT_TRUE(ConnectCompute(cloud.account().password));
    // The request and its repetition after the new login both expire.
    cloud.Enqueue(Reply::Json(401, FakeClassicCloud::kExpiredTokenBody), "GET", "/instance/");
    // A queued reply goes before the route and serves one request, so two are needed to fail both
    // the GET and its repetition.
    cloud.Enqueue(Reply::Json(401, FakeClassicCloud::kExpiredTokenBody), "GET", "/instance/");
    std::string response;
    EXPECT_FALSE(conn.get("instance/", response));
    EXPECT_EQ(response, FakeClassicCloud::kExpiredTokenBody);
    // Both logins are accepted; only the GETs fail. With two GETs that makes four requests, so the
    // second expiry starts no third login, and the caller receives its body.
    EXPECT_EQ(cloud.Logins(), 2);
    EXPECT_EQ(cloud.RequestCount(), 4u);
}

TEST_F(ClassicConnectionE2ETest, FailingReloginIsNotRetried) {
    ASSERT_TRUE(ConnectCompute(cloud.account().password));
    cloud.ExpireSessionOnce();
    // Queued after the first login, which would otherwise have taken it. The login is refused with
    // the same body that marks an expired session, so a client that treated it like any other
    // request would log in again without end.
    cloud.Enqueue(Reply::Json(401, FakeClassicCloud::kExpiredTokenBody), "POST", "/authenticate/");
    LogCapture log;
    std::string response;
    EXPECT_FALSE(conn.get("instance/", response));
    EXPECT_TRUE(log.Contains("Reconnect to server has failed!")) << log.Text();
    EXPECT_EQ(RequestsTo("/authenticate/").size(), 2u);
    // The first login, the expired GET and the failed new login; the GET is not repeated.
    EXPECT_EQ(cloud.RequestCount(), 3u);
}

TEST_F(ClassicConnectionE2ETest, PlatformServiceCredentialsAndTenant) {
    struct Case {
        EOracleServiceType type;
        std::string path;
    } cases[] = {
        {ORACLE_SERVICE_DATABASE_PAAS, "paas/service/dbcs/api/v1.1/instances/"},
        {ORACLE_SERVICE_PAAS_OTHER_1, "paas/api/v1.1/instancemgmt/"},
        {ORACLE_SERVICE_PAAS_OTHER_2, "paas/api/v1.1/instancemgmt/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Empties the record so that each case can count from zero.
        cloud.ClearRequests();
        COracleCloudClassicConnection paas(&parser);
        // The endpoint ends in a slash here and in the other tests it does not. The path check
        // below fails if the two parts were joined with a double slash.
        ASSERT_TRUE(
            paas.connect(FakeClassicCloud::PaasEndpoint() + "/", cloud.PaasUser(), cloud.account().password, c.type));
        // Connecting sends nothing for these service types: there is no session, and the
        // credentials travel with each request.
        EXPECT_EQ(cloud.RequestCount(), 0u);
        std::string path = c.path + cloud.account().identityDomain;
        std::string response;
        // A directory listing still asks for plain JSON here.
        EXPECT_TRUE(paas.get(path, response, true)) << response;
        EXPECT_TRUE(paas.post(path, R"({"serviceName": "db1"})", response)) << response;
        auto all = cloud.Requests();
        ASSERT_EQ(all.size(), 2u);
        for (const auto& r : all) {
            EXPECT_EQ(r.path, "/" + path);
            EXPECT_EQ(r.Header("X-ID-TENANT-NAME"), cloud.account().identityDomain);
            EXPECT_EQ(r.Header("Accept"), "application/json");
            EXPECT_TRUE(r.HasHeader("Authorization"));
            EXPECT_FALSE(r.HasHeader("Cookie"));
        }
        EXPECT_EQ(all[1].Header("Content-Type"), "application/json");
    }
}

// Connecting succeeds even with a bad identity, as nothing is checked until the first request.
// That request must then fail with 401 and hand its body to the caller.
TEST_F(ClassicConnectionE2ETest, PlatformServiceWithWrongIdentityIsRefused) {
    struct Case {
        const char* name;
        std::string user, password;
    } cases[] = {
        {"wrong password", cloud.PaasUser(), secrets::kWrongPassword},
        {"other tenant", "otherdomain/" + cloud.account().paasUser, cloud.account().password},
        {"no tenant", cloud.account().paasUser, cloud.account().password},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COracleCloudClassicConnection paas(&parser);
        ASSERT_TRUE(paas.connect(FakeClassicCloud::PaasEndpoint(), c.user, c.password, ORACLE_SERVICE_DATABASE_PAAS));
        std::string response;
        // The path names the right domain in all three cases, so the route exists and the refusal
        // can only come from the identity.
        EXPECT_FALSE(paas.get("paas/service/dbcs/api/v1.1/instances/" + cloud.account().identityDomain, response));
        EXPECT_EQ(paas.getLastHTTPErrorCode(), 401);
        EXPECT_EQ(response, R"({"message": "Unauthorized"})");
        // An empty domain still goes out, as an empty tenant header.
        const auto sent = cloud.Requests().back();
        EXPECT_EQ(sent.HeaderCount("X-ID-TENANT-NAME"), 1u) << sent.raw;
        // Only the "no tenant" case passes the bare user name, without "domain/" in front.
        if (c.user == cloud.account().paasUser) {
            EXPECT_EQ(sent.Header("X-ID-TENANT-NAME"), "");
        }
    }
}

// Nothing answers but the routes: an unknown path, and a platform-service
// path without its identity-domain segment, get the service's 404.
TEST_F(ClassicConnectionE2ETest, UnroutedRequestsAnswer404) {
    ASSERT_TRUE(ConnectCompute(cloud.account().password));
    std::string response;
    EXPECT_FALSE(conn.get("storage/snapshot/", response));
    EXPECT_EQ(conn.getLastHTTPErrorCode(), 404);
    EXPECT_EQ(response, R"({"message": "Not found"})");
    EXPECT_FALSE(conn.post("launchplan/", "{}", response));
    EXPECT_EQ(conn.getLastHTTPErrorCode(), 404);

    COracleCloudClassicConnection paas(&parser);
    ASSERT_TRUE(paas.connect(FakeClassicCloud::PaasEndpoint(), cloud.PaasUser(), cloud.account().password,
                             ORACLE_SERVICE_DATABASE_PAAS));
    // Routed on purpose without the domain, so that the 404 for this path below comes from the
    // cloud's own check and not from an unknown route.
    cloud.RoutePaaS("*", "/paas/service/dbcs/api/v1.1/instances/",
                    [](const RecordedRequest&, const Captures&) { return Reply::Json(200, "{}"); });
    // The first two end before the domain. The third has the domain but lies under "other", which
    // has no route.
    const std::vector<std::string> paths = {"paas/service/dbcs/api/v1.1/instances/", "paas/api/v1.1/instancemgmt/",
                                            "paas/service/dbcs/api/v1.1/other/" + cloud.account().identityDomain};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(paas.get(path, response));
        EXPECT_EQ(paas.getLastHTTPErrorCode(), 404);
        EXPECT_EQ(response, R"({"message": "Not found"})");
    }
}

// Every detail level on, every failure logged: neither the password nor the
// session cookie may show up anywhere in the log.
TEST_F(ClassicConnectionE2ETest, NoSecretReachesTheLog) {
    config.Set("Hostbay", "OracleCloudLogAllCurlError", "1");
    LogCapture log(7);
    // The wrong password contains the right one, so a log line showing this refused login would be
    // caught by the search for the real password.
    EXPECT_FALSE(ConnectCompute("wrong-" + cloud.account().password));
    ASSERT_TRUE(ConnectCompute(cloud.account().password));
    // Both sessions are searched for: this one, and the one opened after the expiry.
    std::string cookie = cloud.SessionCookie();
    cloud.ExpireSessionOnce();
    std::string response;
    ASSERT_TRUE(conn.get("instance/", response));
    cloud.Enqueue(Reply::Json(400, R"({"message": "bad"})"), "POST", "/instance/");
    // A failing request whose body holds the password: the case in which logging the request for
    // diagnosis would leak it.
    EXPECT_FALSE(conn.post("instance/", R"({"password": ")" + cloud.account().password + "\"}", response));

    COracleCloudClassicConnection paas(&parser);
    ASSERT_TRUE(paas.connect(FakeClassicCloud::PaasEndpoint(), cloud.PaasUser(), cloud.account().password,
                             ORACLE_SERVICE_DATABASE_PAAS));
    ASSERT_TRUE(paas.get("paas/service/dbcs/api/v1.1/instances/" + cloud.account().identityDomain, response));

    std::string text = log.Text();
    // Shows that the failure was captured, without which finding no secrets would prove nothing.
    EXPECT_TRUE(log.Contains("Error: API failed. operation [1]")) << text;
    EXPECT_FALSE(text.empty());
    std::string escapedPassword;
    // A password inside JSON has its quotes and backslashes escaped: a"b is written as a\"b, which
    // a search for the plain form would miss.
    for (char ch : cloud.account().password) {
        if (ch == '"' || ch == '\\') escapedPassword += '\\';
        escapedPassword += ch;
    }
    for (const std::string& secret : {cloud.account().password, escapedPassword, cookie, cloud.SessionCookie()}) {
        // An empty string is found at position 0 of any text, so the search below would mean
        // nothing for it.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
    }
    EXPECT_EQ(text.find(cloud.ExpectedLoginBody()), std::string::npos);
}

}  // namespace
