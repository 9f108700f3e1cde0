#pragma once

// The Classic cloud's protocol, written once for both Classic connections
// (COracleCloudClassicConnection and the legacy COracleCloudConnection): the
// Compute login and its cookie, the platform-service credentials and tenant
// header, URL composition, the exchange, the expiry test with its single
// new login, and what of a response reaches the log. The steps work on a
// Session of references to the calling connection's members; where a step
// calls another one of the connection (computeUrl, setCommonCurlHeaders,
// LogResponse, post, ...), it calls it on the connection, so each logs under
// its own signature and keeps what a derived class changes.

#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"
#include "host/JTString.h"
#include "host/NQLibCurl.h"
#include "host/NqcCrypto.h"
#include "host/OtDebug.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "records/OracleCloudConstants.h"
#include "transport/internal/ConnectionSteps.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic_protocol {

extern const char kLoginPath[];

// The members of one Classic connection that the protocol reads and writes.
struct Session {
    NQLibCurl& client;
    const OtDebug& log;
    bool& connected;
    std::string& server;
    std::string& user;
    std::string& password;
    bool logResponsesAtLevel0;
    bool& logAllCurlErrors;
    bool& loginPending;
    std::string& cookie;
    EOracleServiceType& serviceType;
    // Where the outcome of each request is kept; null when the client's
    // status of the last exchange is the connection's.
    SRequestOutcome* outcome;
    // Where a refusal of ours is kept; null when it is only logged.
    COracleCloudErrorHandler* lastError;
    // Whether the service types 8 and 9 are platform services like 2 (the
    // current stack) or not Classic at all (the legacy stack).
    bool otherPlatformServices;
};

// The database platform service (2), and 8 and 9 where the session takes
// them: credentials and tenant header instead of a login.
bool IsPlatformService(EOracleServiceType type, bool otherPlatformServices);

// The account path a Compute user logs in as: "/Compute-" in front unless
// the text holds it already.
OCSDK_EXPORT std::string ComputeAccountPath(const std::string& user);

// "Compute-dom" of the Compute account path "/Compute-dom/user"; "dom" of
// the platform-service user "dom/user"; empty without a "/".
OCSDK_EXPORT std::string IdentityDomain(const std::string& user, bool platformService);

// Server and path joined with one "/", with "https://" in front unless the
// server already starts with it in any letter case; logged under func.
void ComputeUrl(const OtDebug& log, const char* func, const std::string& server, const std::string& path,
                std::string& url);

// The user name after its last "/" and the password, as the credentials of
// the platform services.
bool AddCredentials(Session& s);

// HTTP 401 with the service's exact invalid-token body, Compute only.
bool IsSessionExpired(bool platformService, int64_t httpStatus, const std::string& response);

// The response of a request, unless the URL is one whose answers carry
// credentials or keys (login, instance management, SSH keys).
void LogClassicResponse(const Session& s, const char* func, const std::string& url, const std::string& response);

// {"password": "<password>", "user": "<user>"}, members in this order.
std::string LoginBody(const std::string& user, const std::string& password);

// The session cookie of a login answer's Set-Cookie lines, as clients keep
// it: the name=value pair of each line without its attributes ("Path",
// "Max-Age", ...), a later pair replacing an earlier one of the same name,
// joined with "; ". Empty when no line holds a pair.
OCSDK_EXPORT std::string SessionCookie(const std::vector<std::string>& setCookieLines);

// After a login that the service accepted: its cookie becomes the
// session's, and the login is done. Without one the login is refused, with
// an Error line and the last error, and stays pending.
template <class Conn>
bool TakeSessionCookie(Conn& conn, Session& s, const char* func) {
    std::vector<std::string> lines = conn.getHttpResponseHeaders("Set-Cookie");
    std::string cookie = SessionCookie(lines);
    for (std::string& line : lines) NqcCleanse(line);
    if (cookie.empty()) {
        s.loginPending = true;
        return Refusals{s.log, func, s.lastError}.Refuse(
            "Login to [" + NQLibCurl::UrlForLog(s.server) +
            "] was answered without a session cookie; the requests that follow would be refused");
    }
    NqcCleanse(s.cookie);
    s.cookie = cookie;
    NqcCleanse(cookie);
    s.loginPending = false;
    return true;
}

// Whether the re-login of connection is under way on this thread. Kept
// here, not in the connection, for the legacy connection has no member for
// it; one connection serves one thread at a time.
bool ReloginRunning(const void* connection);
class ReloginScope {
public:
    explicit ReloginScope(const void* connection);
    ~ReloginScope();
    ReloginScope(const ReloginScope&) = delete;
    ReloginScope& operator=(const ReloginScope&) = delete;

private:
    const void* m_previous;
};

// connect: initialise the client with the content type of the service,
// read "OracleCloudLogAllCurlError", keep the identity, and log in to
// Compute (the login answer, or its error body, in loginResponse) or keep
// the platform-service credentials (loginResponse untouched). Any other
// service type logs Debug "Received unsupported service type [%d]".
template <class Conn>
bool Connect(Conn& conn, Session& s, const char* func, const std::string& server, const std::string& user,
             const std::string& password, EOracleServiceType type, std::string& loginResponse) {
    // The re-login passes the connection's own members; work on copies.
    const std::string serverText = server, userText = user;
    std::string passwordText = password;
    const bool platform = IsPlatformService(type, s.otherPlatformServices);
    const char* contentType =
        platform ? "Content-Type: application/json" : "Content-Type: application/oracle-compute-v3+json";
    if (!s.client.NQLibCurlInit(contentType, true, true, nullptr)) {
        s.log.Debug(func, "Failed to Initialize Curl Library");
        NqcCleanse(passwordText);
        return false;
    }
    s.logAllCurlErrors = connection::ReadLogAllCurlErrors();
    s.server = serverText;
    s.serviceType = type;

    if (type != ORACLE_SERVICE_COMPUTE_CLASSIC && !platform) {
        NqcCleanse(passwordText);
        s.log.Debug(func, "Received unsupported service type [%d]", static_cast<int>(type));
        return false;
    }
    s.user = userText;
    s.password = passwordText;
    NqcCleanse(passwordText);
    s.connected = true;
    s.loginPending = !platform;
    if (platform) return true;

    s.user = ComputeAccountPath(s.user);
    std::string body = LoginBody(s.user, s.password);
    const bool ok = conn.post(kLoginPath, body, loginResponse);
    NqcCleanse(body);
    if (ok) return TakeSessionCookie(conn, s, func);
    // The service's reason, also that of a re-login.
    if (s.lastError) s.lastError->SetLastErrorFromResponse(loginResponse);
    return false;
}

// setCommonCurlHeaders: Accept, User-Agent and, unless a login is pending,
// the cookie (Compute) or the credentials and "X-ID-TENANT-NAME" (platform
// services). False only when a header value from outside was refused.
template <class Conn>
bool SetHeaders(Conn& conn, Session& s, const char* func, bool directoryListing) {
    s.client.NQLibCurlFreeHttpHeaderList();
    const bool platform = IsPlatformService(s.serviceType, s.otherPlatformServices);
    const std::string accept = platform           ? "Accept: application/json"
                               : directoryListing ? "Accept: application/oracle-compute-v3+directory+json"
                                                  : "Accept: application/oracle-compute-v3+json";
    if (!connection::AppendHeader(s.client, s.log, func, HTTP_HDR_LINE, accept,
                                  JTString::Format("Failed to set CURL Accept header[%s]", accept.c_str()).c_str()) ||
        !connection::AppendHeader(s.client, s.log, func, HTTP_HDR_LINE, "User-Agent: curl/7.32.0",
                                  "Failed to set CURL UserAgent header"))
        return true;
    if (s.loginPending) return true;

    // The values below come from the caller or the service; the client
    // refuses one holding a line break or NUL, and the request is then
    // refused rather than sent without its identity.
    if (s.serviceType == ORACLE_SERVICE_COMPUTE_CLASSIC)
        return connection::AppendHeader(s.client, s.log, func, HTTP_HDR_LINE, "Cookie: " + s.cookie,
                                        "Failed to set CURL Cookie header");
    if (!conn.addLoginCurlHeaders()) {
        s.log.Error(func, "Failed to set CURL credentials: user or password holds CR, LF or NUL");
        return false;
    }
    return connection::AppendHeader(s.client, s.log, func, HTTP_HDR_LINE,
                                    JTString::Format("X-ID-TENANT-NAME: %s", conn.getIdentityDomain().c_str()),
                                    "Failed to set CURL X-ID-TENANT-NAME header");
}

// _sendReqFull: one exchange with the connection's URL and headers; the
// response (also an error body) is read and logged.
template <class Conn>
bool Exchange(Conn& conn, Session& s, const char* func, HTTP_REQ_TYPE type, const std::string& path,
              const std::string& body, std::string& response, bool directoryListing, bool logErrors) {
    if (!connection::BeginRequest(s.client, s.outcome, s.log, func, s.connected)) return false;
    if (!connection::CheckRequestPath(Refusals{s.log, func, s.lastError}, path)) {
        response.clear();
        return false;
    }
    std::string url;
    conn.computeUrl(s.server, path, url);
    if (!conn.setCommonCurlHeaders(directoryListing)) {
        s.log.Error(func, "Request not sent: a header value holds CR, LF or NUL. operation [%d]. URL[%s]",
                    static_cast<int>(type), NQLibCurl::UrlForLog(url).c_str());
        response.clear();
        return false;
    }
    if (s.logAllCurlErrors) logErrors = true;

    const bool ok = connection::Exchange(s.client, s.outcome, s.lastError, type, url, body, logErrors);
    // The login body holds the password.
    if (!ok && logErrors)
        connection::LogApiFailure(s.log, func, type, url,
                                  s.loginPending ? std::string() : connection::TextForLog(body));
    conn.recvResp(response);
    conn.LogResponse(url, response);
    return ok;
}

// sendReq: the exchange and, when a Compute session has expired, one new
// login through relogin() and one more exchange of the same request. The
// login that a re-login sends never starts another one.
template <class Conn, class Relogin>
bool SendRequest(Conn& conn, Session& s, const char* func, HTTP_REQ_TYPE type, const std::string& path,
                 const std::string& body, std::string& response, bool directoryListing, bool logErrors,
                 Relogin&& relogin) {
    const bool ok = conn._sendReqFull(type, path, body, response, directoryListing, logErrors);
    if (ok || ReloginRunning(&conn) || !conn.IsSessionCookieExpired(response)) return ok;

    s.log.Debug(func, "Reconnecting to server as HTTP session expired");
    s.loginPending = true;
    bool relogged;
    {
        const ReloginScope scope(&conn);
        relogged = relogin();
    }
    if (!relogged) {
        s.log.Error(func, "Reconnect to server has failed!");
        return false;
    }
    s.loginPending = false;
    return conn._sendReqFull(type, path, body, response, directoryListing, logErrors);
}

}  // namespace classic_protocol
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
