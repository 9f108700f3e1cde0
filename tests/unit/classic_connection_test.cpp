// Classic connection logic over a scripted exchange: user texts and identity
// domains, the login body, re-login on an expired session, URL forming,
// response logging and refused header values.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "parsing/OracleCloudParser.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"
#include "internal/TransportFailure.h"
#include "legacy/OracleCloudConnection.h"
#include "transport/OracleCloudClassicConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const std::string kExpired = R"({"message": "Authorization token is invalid"})";
const std::string kServer = "https://compute.uscom-central-1.oraclecloud.com";
// A login the service accepts: 204 with a session cookie.
const std::string kLoginCookie = "Set-Cookie: nimbula=session-token-1; Path=/; Max-Age=1800\r\n";

ScriptedReply LoginAccepted(std::string headers = kLoginCookie) {
    ScriptedReply reply = ScriptedReply::Status(204);
    reply.headers = std::move(headers);
    return reply;
}

// Gives tests the connection's state.
class OpenClassicConnection : public COracleCloudClassicConnection {
public:
    using COracleCloudClassicConnection::bConnected;
    using COracleCloudClassicConnection::bLoginPending;
    using COracleCloudClassicConnection::bLogResponsesAtLevel0;
    using COracleCloudClassicConnection::COracleCloudClassicConnection;
    using COracleCloudClassicConnection::nServiceType;
    using COracleCloudClassicConnection::strServer;
    using COracleCloudClassicConnection::strSessionCookie;
};

// The connection's own request logic over scripted exchanges.
class ScriptedClassicConnection : public ScriptedExchange<OpenClassicConnection> {
public:
    // Unscripted logins are accepted with a session cookie, every other
    // unscripted exchange succeeds with an empty object.
    explicit ScriptedClassicConnection(COracleCloudParser* parser) : ScriptedExchange(parser) {
        SetFallback([](const RecordedRequest& r) {
            return r.path == "authenticate/" ? LoginAccepted() : ScriptedReply::Ok("{}");
        });
    }

    // Whether a login was pending at each exchange.
    std::vector<bool> loginPending;

protected:
    void Exchanged(const RecordedRequest&, bool) override { loginPending.push_back(bLoginPending); }
};

class ClassicConnectionTest : public ::testing::Test {
protected:
    ScopedConfig config;
    COracleCloudParser parser;
};

TEST_F(ClassicConnectionTest, UserTextsAndIdentityDomains) {
    struct Case {
        EOracleServiceType type;
        const char* user;
        const char* wantUser;
        const char* wantDomain;
    } cases[] = {
        {ORACLE_SERVICE_COMPUTE_CLASSIC, "dom/jane", "/Compute-dom/jane", "Compute-dom"},
        {ORACLE_SERVICE_COMPUTE_CLASSIC, "/Compute-dom/jane", "/Compute-dom/jane", "Compute-dom"},
        {ORACLE_SERVICE_COMPUTE_CLASSIC, "jane", "/Compute-jane", ""},
        // Taken as already prefixed: "/Compute-" occurs somewhere in it.
        {ORACLE_SERVICE_COMPUTE_CLASSIC, "x/Compute-dom/jane", "x/Compute-dom/jane", "/Compute-dom"},
        {ORACLE_SERVICE_DATABASE_PAAS, "dom/jane", "dom/jane", "dom"},
        {ORACLE_SERVICE_DATABASE_PAAS, "jane", "jane", ""},
        {ORACLE_SERVICE_PAAS_OTHER_1, "a/b/jane", "a/b/jane", "a/b"},
        {ORACLE_SERVICE_PAAS_OTHER_2, "dom/jane", "dom/jane", "dom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.user);
        ScriptedClassicConnection conn(&parser);
        EXPECT_EQ(conn.getIdentityDomain(), "");
        ASSERT_TRUE(conn.connect(kServer, c.user, "pw", c.type));
        EXPECT_EQ(conn.getUser(), c.wantUser);
        EXPECT_EQ(conn.getIdentityDomain(), c.wantDomain);
        EXPECT_EQ(conn.getServer(), kServer);
        EXPECT_EQ(conn.getPwd(), "pw");
        EXPECT_EQ(conn.getService(), c.type);
        EXPECT_FALSE(conn.bLoginPending);
        if (c.type == ORACLE_SERVICE_COMPUTE_CLASSIC) {
            ASSERT_EQ(conn.Requests().size(), 1u);
            EXPECT_EQ(conn.Requests()[0].body, std::string(R"({"password": "pw", "user": ")") + c.wantUser + "\"}");
        } else {
            EXPECT_TRUE(conn.Requests().empty());
        }
    }
}

TEST_F(ClassicConnectionTest, LoginBodyBytes) {
    ScriptedClassicConnection conn(&parser);
    LogCapture log;
    ASSERT_TRUE(conn.connect(kServer, "dom/ja\"ne", "p\"a\\s\ns\x01", ORACLE_SERVICE_COMPUTE_CLASSIC));
    ASSERT_EQ(conn.Requests().size(), 1u);
    EXPECT_EQ(conn.Requests()[0].method, HTTP_REQ_POST);
    EXPECT_EQ(conn.Requests()[0].path, "authenticate/");
    EXPECT_TRUE(conn.loginPending[0]);
    EXPECT_EQ(conn.Requests()[0].body, R"({"password": "p\"a\\s\ns\u0001", "user": "/Compute-dom/ja\"ne"})");
    EXPECT_FALSE(log.Contains("p\"a\\s")) << log.Text();
}

TEST_F(ClassicConnectionTest, RefusedLoginKeepsTheServiceMessage) {
    ScriptedClassicConnection conn(&parser);
    conn.Then(ScriptedReply::Status(401, R"({"message": "Incorrect username or password"})"));
    EXPECT_FALSE(conn.connect(kServer, "dom/jane", "wrong", ORACLE_SERVICE_COMPUTE_CLASSIC));
    EXPECT_EQ(conn.GetLastError(), R"("Incorrect username or password")");
    EXPECT_EQ(conn.Requests().size(), 1u);
    // Still marked connected with the login pending: the next request goes
    // out as a login, without a cookie.
    EXPECT_TRUE(conn.bConnected);
    EXPECT_TRUE(conn.bLoginPending);
}

// The session cookie is kept as clients keep it: the name=value pair of
// every Set-Cookie line of the login answer, without attributes; a login
// answered without one fails, and stays pending.
TEST_F(ClassicConnectionTest, SessionCookieOfTheLoginAnswer) {
    struct Case {
        const char* name;
        std::string headers;
        const char* cookie;  // nullptr: the login fails
    } cases[] = {
        {"one line", "Set-Cookie: nimbula=t1\r\n", "nimbula=t1"},
        {"with attributes", "Set-Cookie: nimbula=t1; Path=/; Max-Age=1800; Secure; HttpOnly\r\n", "nimbula=t1"},
        {"two lines, the session's second",
         "Set-Cookie: lb-route=r7; Path=/; Secure\r\nX-Other: 1\r\nSet-Cookie: nimbula=t1; Path=/\r\n",
         "lb-route=r7; nimbula=t1"},
        {"two lines, the session's first", "Set-Cookie: nimbula=t1; Path=/\r\nSet-Cookie: lb-route=r7\r\n",
         "nimbula=t1; lb-route=r7"},
        {"a later pair of the same name wins", "Set-Cookie: nimbula=old\r\nset-cookie: nimbula=t2; Path=/\r\n",
         "nimbula=t2"},
        {"blanks and letter case", "SET-COOKIE:  nimbula = t1 ;path=/\r\n", "nimbula=t1"},
        {"blank before the colon, line end only", "Set-Cookie : nimbula=t1\n", "nimbula=t1"},
        {"lines without a pair are skipped", "Set-Cookie: ; Path=/\r\nSet-Cookie: =x\r\nSet-Cookie: nimbula=t1\r\n",
         "nimbula=t1"},
        {"no Set-Cookie line", "", nullptr},
        {"only another header", "Set-Cookie2: nimbula=t1\r\nX-Set-Cookie: a=b\r\n", nullptr},
        {"no pair", "Set-Cookie: ; Path=/\r\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClassicConnection conn(&parser);
        conn.Then(LoginAccepted(c.headers));
        conn.SetLastError("previous");
        LogCapture log(7);
        EXPECT_EQ(conn.connect(kServer, "dom/jane", "pw", ORACLE_SERVICE_COMPUTE_CLASSIC), c.cookie != nullptr);
        EXPECT_EQ(conn.strSessionCookie, c.cookie ? c.cookie : "");
        EXPECT_EQ(conn.bLoginPending, c.cookie == nullptr);
        const std::string refusal =
            "Login to [" + kServer +
            "] was answered without a session cookie; the requests that follow would be refused";
        EXPECT_EQ(conn.GetLastError(), c.cookie ? "previous" : refusal);
        EXPECT_EQ(log.ContainsAt(0, refusal), c.cookie == nullptr) << log.Text();
        for (const char* secret : {"t1", "t2", "r7"}) {
            EXPECT_FALSE(log.Contains(secret)) << log.Text();
        }
    }
}

TEST_F(ClassicConnectionTest, UnsupportedServiceType) {
    ScriptedClassicConnection conn(&parser);
    LogCapture log;
    EXPECT_FALSE(conn.connect(kServer, "dom/jane", "pw", ORACLE_SERVICE_IAAS));
    EXPECT_TRUE(log.Contains("Received unsupported service type [3]")) << log.Text();
    EXPECT_EQ(conn.getServer(), kServer);
    EXPECT_EQ(conn.getService(), ORACLE_SERVICE_IAAS);
    EXPECT_EQ(conn.getUser(), "");
    EXPECT_FALSE(conn.bConnected);
    EXPECT_TRUE(conn.Requests().empty());
}

TEST_F(ClassicConnectionTest, ReloginOnExpiredSession) {
    const ScriptedReply ok = ScriptedReply::Ok(R"({"result": []})");
    const ScriptedReply loginOk = LoginAccepted();
    const ScriptedReply expired = ScriptedReply::Status(401, kExpired);
    struct Case {
        const char* name;
        EOracleServiceType type;
        std::vector<ScriptedReply> answers;
        bool wantOk;
        std::vector<std::string> wantPaths;
        const char* wantLog;
    } cases[] = {
        {"expired, logged in again, repeated",
         ORACLE_SERVICE_COMPUTE_CLASSIC,
         {expired, loginOk, ok},
         true,
         {"instance/", "authenticate/", "instance/"},
         "Reconnecting to server as HTTP session expired"},
        {"second expiry is returned as failure",
         ORACLE_SERVICE_COMPUTE_CLASSIC,
         {expired, loginOk, expired},
         false,
         {"instance/", "authenticate/", "instance/"},
         nullptr},
        {"login of the re-login expired too",
         ORACLE_SERVICE_COMPUTE_CLASSIC,
         {expired, expired},
         false,
         {"instance/", "authenticate/"},
         "Reconnect to server has failed!"},
        {"other 401 body",
         ORACLE_SERVICE_COMPUTE_CLASSIC,
         {ScriptedReply::Status(401, R"({"message": "Authorization token is invalid" })")},
         false,
         {"instance/"},
         nullptr},
        {"expiry body with another status",
         ORACLE_SERVICE_COMPUTE_CLASSIC,
         {ScriptedReply::Status(403, kExpired)},
         false,
         {"instance/"},
         nullptr},
        {"expiry body on success",
         ORACLE_SERVICE_COMPUTE_CLASSIC,
         {ScriptedReply::Ok(kExpired)},
         true,
         {"instance/"},
         nullptr},
        {"new login answered without a cookie",
         ORACLE_SERVICE_COMPUTE_CLASSIC,
         {expired, LoginAccepted("")},
         false,
         {"instance/", "authenticate/"},
         "Reconnect to server has failed!"},
        {"platform service", ORACLE_SERVICE_DATABASE_PAAS, {expired}, false, {"instance/"}, nullptr},
        {"other platform service", ORACLE_SERVICE_PAAS_OTHER_2, {expired}, false, {"instance/"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClassicConnection conn(&parser);
        ASSERT_TRUE(conn.connect(kServer, "dom/jane", "pw", c.type));
        std::string login = conn.Requests().empty() ? std::string() : conn.Requests()[0].body;
        conn.ClearRequests();
        conn.loginPending.clear();
        for (const ScriptedReply& a : c.answers) conn.Then(a);
        LogCapture log;
        std::string response;
        EXPECT_EQ(conn.get("instance/", response), c.wantOk);
        EXPECT_EQ(conn.Paths(), c.wantPaths);
        if (c.wantLog) {
            EXPECT_TRUE(log.Contains(c.wantLog)) << log.Text();
        }
        bool relogged = c.wantPaths.size() > 1;
        EXPECT_EQ(log.Contains("Reconnecting to server as HTTP session expired"), relogged) << log.Text();
        if (!relogged) continue;
        // The re-login repeats the first login exactly, as a login.
        EXPECT_EQ(conn.Requests()[1].method, HTTP_REQ_POST);
        EXPECT_EQ(conn.Requests()[1].body, login);
        EXPECT_TRUE(conn.loginPending[1]);
        if (c.wantPaths.size() == 3) {
            EXPECT_FALSE(conn.loginPending[2]);
            EXPECT_EQ(response, c.answers[2].body);
        }
    }
}

TEST_F(ClassicConnectionTest, ComputedUrls) {
    struct Case {
        const char* server;
        const char* path;
        const char* want;
    } cases[] = {
        {"https://h.example.com", "storage/volume/", "https://h.example.com/storage/volume/"},
        {"https://h.example.com/", "storage/volume/", "https://h.example.com/storage/volume/"},
        {"HTTPS://h.example.com", "a", "HTTPS://h.example.com/a"},
        {"h.example.com", "a", "https://h.example.com/a"},
        {"", "a", "https://a"},
    };
    OpenClassicConnection conn(&parser);
    for (const auto& c : cases) {
        std::string url = "stale";
        EXPECT_TRUE(conn.computeUrl(c.server, c.path, url));
        EXPECT_EQ(url, c.want) << c.server;
    }
}

TEST_F(ClassicConnectionTest, ResponseLogging) {
    struct Case {
        const char* url;
        const char* response;
        bool logged;
    } cases[] = {
        {"https://h/instance/", R"({"name": "vm1"})", true},
        {"https://h/authenticate/", R"({"name": "vm1"})", false},
        {"https://h/paas/api/v1.1/instancemgmt/dom/services/jaas/instances", "{}", false},
        {"https://h/sshkey/Compute-dom/", "{}", false},
        {"https://h/instance/", R"({"adminPassWord": "x"})", false},
        {"https://h/instance/", "PASSWORD", false},
    };
    OpenClassicConnection conn(&parser);
    for (int level0 = 0; level0 < 2; ++level0) {
        conn.bLogResponsesAtLevel0 = level0 != 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.url);
            LogCapture log;
            conn.LogResponse(c.url, c.response);
            if (!c.logged) {
                EXPECT_TRUE(log.Lines().empty()) << log.Text();
                continue;
            }
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].level, level0 ? 0 : 2);
            EXPECT_EQ(log.Lines()[0].text, std::string("Response from [") + c.url + "]:\n" + c.response + " ");
        }
    }
}

TEST_F(ClassicConnectionTest, RequestBeforeConnect) {
    COracleCloudClassicConnection conn(&parser);
    LogCapture log;
    std::string response = "untouched";
    EXPECT_FALSE(conn.get("instance/", response));
    EXPECT_EQ(response, "untouched");
    EXPECT_TRUE(log.Contains("Error:Connect module has to be called before making any queries.")) << log.Text();
    EXPECT_EQ(conn.getLastRequestOutcome().eOutcome, REQUEST_OUTCOME_NOT_SENT);
}

// A server URL with user-info keeps its password out of every line: the
// composed URL, the client's failure, the API failure and the response line.
TEST_F(ClassicConnectionTest, ServerUserInfoNeverReachesTheLog) {
    config.Set("Hostbay", "OracleCloudLogAllCurlError", "1");
    LogCapture log(7);
    COracleCloudClassicConnection conn(&parser);
    ASSERT_TRUE(conn.connect("https://jdoe:Url-5ecret@127.0.0.1:9", "dom/jane", "pw", ORACLE_SERVICE_DATABASE_PAAS));
    std::string response;
    EXPECT_FALSE(conn.get("paas/service/dbcs/api/v1.1/instances/dom", response));
    EXPECT_EQ(conn.getLastRequestOutcome().eOutcome, REQUEST_OUTCOME_TRANSPORT_FAILURE);
    EXPECT_EQ(conn.getLastHTTPErrorCode(), 0);
    EXPECT_TRUE(log.Contains("Computed URL [https://***@127.0.0.1:9/paas/")) << log.Text();
    EXPECT_TRUE(log.Contains("Error: API failed. operation [0]. URL[https://***@127.0.0.1:9/paas/")) << log.Text();
    EXPECT_FALSE(log.Contains("Url-5ecret")) << log.Text();
    EXPECT_FALSE(log.Contains("jdoe")) << log.Text();
}

// "OracleCloudLogAllCurlError", read at every connect, makes both Classic
// connections log as Errors the failures that their callers asked to keep
// quiet (the existence probes that expect a 404).
TEST_F(ClassicConnectionTest, LogAllCurlErrorsIsReadAtEveryConnect) {
    CountingListener server;
    const std::string path = "paas/service/dbcs/api/v1.1/instances/dom";
    // Connects with the setting as given, then sends a quiet GET that fails.
    const std::function<void(const std::string&)> stacks[] = {
        [&](const std::string& setting) {
            config.Set("Hostbay", "OracleCloudLogAllCurlError", setting);
            COracleCloudClassicConnection conn(&parser);
            ASSERT_TRUE(conn.connect(server.Url(), "dom/jane", "pw", ORACLE_SERVICE_DATABASE_PAAS));
            // The setting counts as read at connect, not at the request.
            config.Set("Hostbay", "OracleCloudLogAllCurlError", setting == "0" ? "1" : "0");
            std::string response;
            EXPECT_FALSE(conn.get(path, response, false, false));
        },
        [&](const std::string& setting) {
            config.Set("Hostbay", "OracleCloudLogAllCurlError", setting);
            COracleCloudConnection conn;
            std::string response;
            ASSERT_TRUE(conn.connect(server.Url(), "dom/jane", "pw", response, ORACLE_SERVICE_DATABASE_PAAS));
            config.Set("Hostbay", "OracleCloudLogAllCurlError", setting == "0" ? "1" : "0");
            EXPECT_FALSE(conn.get(path, response, false, false));
        },
    };
    const char* const names[] = {"current", "legacy"};
    for (int stack = 0; stack < 2; ++stack) {
        for (const char* setting : {"0", "1", "7"}) {
            SCOPED_TRACE(std::string(names[stack]) + " connection, setting " + setting);
            LogCapture log;
            stacks[stack](setting);
            const bool all = std::string(setting) != "0";
            EXPECT_EQ(log.ContainsAt(0, "Error: API failed. operation [0]. URL[" + server.Url() + "/" + path + "]"),
                      all)
                << log.Text();
            EXPECT_EQ(log.ContainsAt(0, "HTTP request failed. method [GET]"), all) << log.Text();
            // Quiet, the failure is still at a debug level.
            EXPECT_TRUE(log.Contains("HTTP request failed. method [GET]")) << log.Text();
        }
    }
}

// A request that nothing answers leaves one line naming the failure and the
// host as the connection's last error, and as this thread's transport failure
// for the component that sent it; neither the server's user-info nor the
// path or query is in it. The legacy connection, which keeps no last error,
// leaves the thread's.
TEST_F(ClassicConnectionTest, UnansweredRequestSaysWhy) {
    CountingListener server;
    const std::string host = "https://127.0.0.1:" + std::to_string(server.Port());
    const std::string server2 = "https://jdoe:Url-5ecret@127.0.0.1:" + std::to_string(server.Port());
    const std::string path = "paas/service/dbcs/api/v1.1/instances/dom?filter=q-5ecret";
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "current");
        std::string response;
        COracleCloudClassicConnection current(&parser);
        COracleCloudConnection old;
        current.SetLastError("an earlier failure");
        if (legacy) {
            ASSERT_TRUE(old.connect(server2, "dom/jane", "pw", response, ORACLE_SERVICE_DATABASE_PAAS));
            EXPECT_FALSE(old.get(path, response));
        } else {
            ASSERT_TRUE(current.connect(server2, "dom/jane", "pw", ORACLE_SERVICE_DATABASE_PAAS));
            EXPECT_FALSE(current.get(path, response));
        }
        const std::string line = internal::ThreadTransportFailure();
        EXPECT_EQ(line.rfind("No answer from [" + host + "]: ", 0), 0u) << line;
        EXPECT_GT(line.size(), host.size() + 20) << line;
        EXPECT_EQ(line.find("5ecret"), std::string::npos) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_EQ(current.GetLastError(), legacy ? "an earlier failure" : line);
        // A request that is refused before it goes out is no transport failure.
        if (legacy)
            EXPECT_FALSE(old.get("a b", response));
        else
            EXPECT_FALSE(current.get("a b", response));
        EXPECT_EQ(internal::ThreadTransportFailure(), "");
    }
}

// Refused requests say so in their outcome and never report the status of an
// earlier answer.
TEST_F(ClassicConnectionTest, RefusedPathsAreNotSent) {
    struct Case {
        std::string path;
        const char* logged;
    } cases[] = {
        {"storage/volume/Compute-dom/jane/v1#x", "Refused request path holding \"#\""},
        {"storage/volume/" + std::string(8192, 'v'), "Refused request path longer than 8192 bytes"},
        {"storage/volume/a b", "Refused request path holding blanks or control characters"},
    };
    CountingListener server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        COracleCloudClassicConnection conn(&parser);
        ASSERT_TRUE(conn.connect(server.Url(), "dom/jane", "pw", ORACLE_SERVICE_DATABASE_PAAS));
        LogCapture log(7);
        std::string response = "stale";
        EXPECT_FALSE(conn.get(c.path, response));
        EXPECT_EQ(response, "");
        EXPECT_EQ(conn.getLastRequestOutcome().eOutcome, REQUEST_OUTCOME_NOT_SENT);
        EXPECT_EQ(conn.GetLastError(), c.logged);
        ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
        EXPECT_EQ(log.Lines()[0].level, 0);
        EXPECT_EQ(log.Lines()[0].text, c.logged);
    }
    EXPECT_EQ(server.Connections(), 0);
}

// A value from outside that holds CR, LF or NUL would have its header line
// refused by the HTTP client; the request is then not sent at all.
TEST_F(ClassicConnectionTest, HeaderValuesWithLineBreaksAreRefused) {
    struct Case {
        const char* name;
        EOracleServiceType type;
        std::string user, password, cookie;
        const char* wantError;
    } cases[] = {
        {"tenant with CR LF", ORACLE_SERVICE_DATABASE_PAAS, "dom\r\nX-Injected: 1/jane", "pw", "",
         "Failed to set CURL X-ID-TENANT-NAME header"},
        {"user with LF", ORACLE_SERVICE_DATABASE_PAAS, "dom/ja\nne", "pw", "", "Failed to set CURL credentials"},
        {"password with NUL", ORACLE_SERVICE_PAAS_OTHER_1, "dom/jane", std::string("p\0w", 3), "",
         "Failed to set CURL credentials"},
        {"cookie with NUL", ORACLE_SERVICE_COMPUTE_CLASSIC, "/Compute-dom/jane", "pw", std::string(" nimbula=a\0b", 12),
         "Failed to set CURL Cookie header"},
        {"cookie with LF", ORACLE_SERVICE_COMPUTE_CLASSIC, "/Compute-dom/jane", "pw", " nimbula=a\nSet: x",
         "Failed to set CURL Cookie header"},
    };
    // The server a request would reach: it must see no connection at all.
    CountingListener server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenClassicConnection conn(&parser);
        if (c.type == ORACLE_SERVICE_COMPUTE_CLASSIC) {
            // A completed login without a request: only the cookie matters here.
            conn.bConnected = true;
            conn.bLoginPending = false;
            conn.nServiceType = c.type;
            conn.strServer = server.Url();
            conn.strSessionCookie = c.cookie;
        } else {
            ASSERT_TRUE(conn.connect(server.Url(), c.user, c.password, c.type));
        }
        LogCapture log;
        std::string response = "stale";
        EXPECT_FALSE(conn.get("paas/service/dbcs/api/v1.1/instances/dom", response));
        EXPECT_EQ(response, "");
        EXPECT_TRUE(log.Contains(c.wantError)) << log.Text();
        EXPECT_TRUE(log.Contains("Request not sent: a header value holds CR, LF or NUL")) << log.Text();
        // Nothing reached the HTTP client, and no secret reached the log.
        EXPECT_FALSE(log.Contains("HTTP request failed")) << log.Text();
        EXPECT_FALSE(log.Contains("nimbula")) << log.Text();
        EXPECT_FALSE(log.Contains(std::string("p\0w", 3))) << log.Text();
    }
    EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
