/*
 * Supplies the non-template steps behind the connect, header, exchange and retry templates of the
 * Classic protocol. A Compute login posts the JSON body to the login path, and the cookie captured
 * from its answer then identifies later requests; platform services send credentials with each
 * request instead. Results land in the connection's own members through the Session references. A
 * per-thread marker keeps a login sent during a re-login from starting another.
 */
#include "transport/internal/ClassicProtocol.h"

#include "json/json_spirit.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic_protocol {

const char kLoginPath[] = "authenticate/";

namespace {

const char kSetCookie[] = "Set-Cookie:";
// Leaves out the terminating NUL that sizeof counts.
const size_t kSetCookieLength = sizeof(kSetCookie) - 1;
// The fixed body of the service's answer to an expired session.
const char kExpiredTokenBody[] = "{\"message\": \"Authorization token is invalid\"}";

// Only compared as an address, never dereferenced.
thread_local const void* tRelogin = nullptr;

}  // namespace

bool IsPlatformService(EOracleServiceType type, bool otherPlatformServices) {
    return type == ORACLE_SERVICE_DATABASE_PAAS ||
           (otherPlatformServices && (type == ORACLE_SERVICE_PAAS_OTHER_1 || type == ORACLE_SERVICE_PAAS_OTHER_2));
}

// "dom/joe" becomes "/Compute-dom/joe".
std::string ComputeAccountPath(const std::string& user) {
    return user.find("/Compute-") == std::string::npos ? "/Compute-" + user : user;
}

// For "/joe" the last slash is at 0, so last - 1 would wrap around; the last <= 1 test returns
// empty first.
std::string IdentityDomain(const std::string& user, bool platformService) {
    const size_t last = user.rfind('/');
    if (user.empty() || last == std::string::npos) return std::string();
    if (platformService) return user.substr(0, last);
    // "/Compute-dom/user" gives "Compute-dom".
    return last <= 1 ? std::string() : user.substr(1, last - 1);
}

void ComputeUrl(const OtDebug& log, const char* func, const std::string& server, const std::string& path,
                std::string& url) {
    url = server;
    if (!url.empty() && url.back() != '/') url += "/";
    url += path;
    if (!JTString::StartsWith(server, "https://", true)) url = "https://" + url;
    log.DebugLvl(func, 2, "Computed URL [%s]", NQLibCurl::UrlForLog(url).c_str());
}

// The joined text is wiped whether or not the client accepts it.
bool AddCredentials(Session& s) {
    const size_t last = s.user.rfind('/');
    std::string credentials = (last == std::string::npos ? s.user : s.user.substr(last + 1)) + ":" + s.password;
    const bool ok = s.client.NQLibCurlAppendHeader(HTTP_HDR_CREDENTIALS, credentials);
    NqcCleanse(credentials);
    return ok;
}

bool IsSessionExpired(bool platformService, int64_t httpStatus, const std::string& response) {
    return !platformService && httpStatus == 401 && response == kExpiredTokenBody;
}

void LogClassicResponse(const Session& s, const char* func, const std::string& url, const std::string& response) {
    connection::LogResponseUnless(s.log, func, s.logResponsesAtLevel0, url, response,
                                  {kLoginPath, "paas/api/v1.1/instancemgmt", "sshkey"});
}

// json_spirit quotes and escapes both values, so a quote in the password cannot end its string
// early.
std::string LoginBody(const std::string& user, const std::string& password) {
    return "{\"password\": " + json_spirit::write(json_spirit::mValue(password)) +
           ", \"user\": " + json_spirit::write(json_spirit::mValue(user)) + "}";
}

void CaptureCookie(Session& s) {
    std::string cookie = s.client.GetHttpResponseHeader(kSetCookie);
    if (cookie.size() > kSetCookieLength) {
        NqcCleanse(s.cookie);
        // A space after the colon stays: "Set-Cookie: a=b" gives " a=b", later sent as "Cookie:
        // a=b". Without a value, the previous cookie remains.
        s.cookie = cookie.substr(kSetCookieLength);
        while (!s.cookie.empty() && (s.cookie.back() == '\r' || s.cookie.back() == '\n')) s.cookie.pop_back();
    }
    NqcCleanse(cookie);
    s.loginPending = false;
}

bool ReloginRunning(const void* connection) { return connection && tRelogin == connection; }

ReloginScope::ReloginScope(const void* connection) : m_previous(tRelogin) { tRelogin = connection; }

// Restoring the previous marker, not null, keeps an enclosing scope's mark intact.
ReloginScope::~ReloginScope() { tRelogin = m_previous; }

}  // namespace classic_protocol
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
