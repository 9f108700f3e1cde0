#include "transport/OracleCloudClassicConnection.h"

#include <cstdint>

#include "host/JTString.h"
#include "host/NqcCrypto.h"
#include "json/json_spirit.h"

namespace OracleCloudSDKWrapper {

namespace {

const char kLoginPath[] = "authenticate/";
const char kSetCookie[] = "Set-Cookie:";
const size_t kSetCookieLength = sizeof(kSetCookie) - 1;
// The fixed body of the service's answer to an expired session.
const char kExpiredTokenBody[] = "{\"message\": \"Authorization token is invalid\"}";

bool isPlatformServiceType(EOracleServiceType type) {
    return type == ORACLE_SERVICE_DATABASE_PAAS || type == ORACLE_SERVICE_PAAS_OTHER_1 ||
           type == ORACLE_SERVICE_PAAS_OTHER_2;
}

// {"password": "<password>", "user": "<user>"}, members in this order.
std::string loginBody(const std::string& user, const std::string& password) {
    return "{\"password\": " + json_spirit::write(json_spirit::mValue(password)) +
           ", \"user\": " + json_spirit::write(json_spirit::mValue(user)) + "}";
}

}  // namespace

COracleCloudClassicConnection::COracleCloudClassicConnection(COracleCloudParser* parser)
    : COracleCloudBaseConnection(parser), bLoginPending(true), bReloginInProgress(false) {}

COracleCloudClassicConnection::~COracleCloudClassicConnection() {
    NqcCleanse(strSessionCookie);
    NqcCleanse(strPassword);
}

bool COracleCloudClassicConnection::isPlatformService() const { return isPlatformServiceType(nServiceType); }

bool COracleCloudClassicConnection::connect(const std::string& server, const std::string& user,
                                            const std::string& password, EOracleServiceType serviceType) {
    // The re-login passes our own members; work on copies.
    const std::string serverText = server, userText = user;
    std::string passwordText = password;

    const char* contentType = isPlatformServiceType(serviceType) ? "Content-Type: application/json"
                                                                 : "Content-Type: application/oracle-compute-v3+json";
    if (!pHttpClient->NQLibCurlInit(contentType, true, true, nullptr)) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Failed to Initialize Curl Library");
        NqcCleanse(passwordText);
        return false;
    }
    readLogAllCurlErrors();

    strServer = serverText;
    nServiceType = serviceType;

    if (serviceType == ORACLE_SERVICE_COMPUTE_CLASSIC) {
        strUser = userText;
        strPassword = passwordText;
        NqcCleanse(passwordText);
        bConnected = true;
        if (strUser.find("/Compute-") == std::string::npos) strUser = "/Compute-" + strUser;
        bLoginPending = true;
        std::string body = loginBody(strUser, strPassword);
        std::string response;
        bool ok = post(kLoginPath, body, response);
        NqcCleanse(body);
        if (!ok) SetLastErrorFromResponse(response);
        return ok;
    }
    if (isPlatformServiceType(serviceType)) {
        strUser = userText;
        strPassword = passwordText;
        NqcCleanse(passwordText);
        bConnected = true;
        bLoginPending = false;
        return true;
    }
    NqcCleanse(passwordText);
    oDebug.Debug(__PRETTY_FUNCTION__, "Received unsupported service type [%d]", static_cast<int>(serviceType));
    return false;
}

std::string COracleCloudClassicConnection::getIdentityDomain() const {
    size_t last = strUser.rfind('/');
    if (strUser.empty() || last == std::string::npos) return std::string();
    if (isPlatformService()) return strUser.substr(0, last);
    // "/Compute-dom/user" gives "Compute-dom".
    return last <= 1 ? std::string() : strUser.substr(1, last - 1);
}

bool COracleCloudClassicConnection::computeUrl(const std::string& server, const std::string& path,
                                               std::string& url) {
    url = server;
    if (!url.empty() && url.back() != '/') url += "/";
    url += path;
    if (!JTString::StartsWith(server, "https://", true)) url = "https://" + url;
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "Computed URL [%s]", urlForLog(url).c_str());
    return true;
}

bool COracleCloudClassicConnection::addLoginCurlHeaders() {
    size_t last = strUser.rfind('/');
    std::string credentials = (last == std::string::npos ? strUser : strUser.substr(last + 1)) + ":" + strPassword;
    bool ok = pHttpClient->NQLibCurlAppendHeader(HTTP_HDR_CREDENTIALS, credentials);
    NqcCleanse(credentials);
    return ok;
}

bool COracleCloudClassicConnection::setCommonCurlHeaders(bool directoryListing) {
    pHttpClient->NQLibCurlFreeHttpHeaderList();

    std::string accept = isPlatformService()  ? "Accept: application/json"
                         : directoryListing ? "Accept: application/oracle-compute-v3+directory+json"
                                            : "Accept: application/oracle-compute-v3+json";
    if (!appendHeader(__PRETTY_FUNCTION__, HTTP_HDR_LINE, accept,
                      JTString::Format("Failed to set CURL Accept header[%s]", accept.c_str()).c_str()) ||
        !appendHeader(__PRETTY_FUNCTION__, HTTP_HDR_LINE, "User-Agent: curl/7.32.0",
                      "Failed to set CURL UserAgent header"))
        return true;
    if (bLoginPending) return true;

    // The values below come from the caller or the service; the client
    // refuses one holding a line break or NUL, and the request is then
    // refused rather than sent without its identity.
    if (nServiceType == ORACLE_SERVICE_COMPUTE_CLASSIC)
        return appendHeader(__PRETTY_FUNCTION__, HTTP_HDR_LINE, "Cookie:" + strSessionCookie,
                            "Failed to set CURL Cookie header");
    if (!addLoginCurlHeaders()) {
        oDebug.Error(__PRETTY_FUNCTION__, "Failed to set CURL credentials: user or password holds CR, LF or NUL");
        return false;
    }
    return appendHeader(__PRETTY_FUNCTION__, HTTP_HDR_LINE,
                        JTString::Format("X-ID-TENANT-NAME: %s", getIdentityDomain().c_str()),
                        "Failed to set CURL X-ID-TENANT-NAME header");
}

bool COracleCloudClassicConnection::_sendReqFull(HTTP_REQ_TYPE type, const std::string& path,
                                                 const std::string& body, std::string& response,
                                                 bool directoryListing, bool logErrors) {
    if (!beginRequest(__PRETTY_FUNCTION__)) return false;
    if (!checkRequestPath(__PRETTY_FUNCTION__, path)) {
        response.clear();
        return false;
    }
    std::string url;
    computeUrl(strServer, path, url);
    if (!setCommonCurlHeaders(directoryListing)) {
        oDebug.Error(__PRETTY_FUNCTION__,
                     "Request not sent: a header value holds CR, LF or NUL. operation [%d]. URL[%s]",
                     static_cast<int>(type), urlForLog(url).c_str());
        response.clear();
        return false;
    }
    if (bLogAllCurlErrors) logErrors = true;

    const bool ok = exchange(type, url, body, logErrors);
    if (ok && bLoginPending) {
        std::string cookie = pHttpClient->GetHttpResponseHeader(kSetCookie);
        if (cookie.size() > kSetCookieLength) {
            NqcCleanse(strSessionCookie);
            strSessionCookie = cookie.substr(kSetCookieLength);
            while (!strSessionCookie.empty() && (strSessionCookie.back() == '\r' || strSessionCookie.back() == '\n'))
                strSessionCookie.pop_back();
        }
        NqcCleanse(cookie);
        bLoginPending = false;
    }
    // The login body holds the password.
    if (!ok && logErrors)
        logApiFailure(__PRETTY_FUNCTION__, type, url, bLoginPending ? std::string() : textForLog(body));
    recvResp(response);
    LogResponse(url, response);
    return ok;
}

bool COracleCloudClassicConnection::IsSessionCookieExpired(const std::string& response) {
    return !isPlatformService() && getLastHTTPErrorCode() == 401 && response == kExpiredTokenBody;
}

bool COracleCloudClassicConnection::sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                                            std::string& response, bool directoryListing, bool logErrors) {
    bool ok = _sendReqFull(type, path, body, response, directoryListing, logErrors);
    if (ok || bReloginInProgress || !IsSessionCookieExpired(response)) return ok;

    oDebug.Debug(__PRETTY_FUNCTION__, "Reconnecting to server as HTTP session expired");
    bLoginPending = true;
    bReloginInProgress = true;
    bool relogged = connect(strServer, strUser, strPassword, ORACLE_SERVICE_COMPUTE_CLASSIC);
    bReloginInProgress = false;
    if (!relogged) {
        oDebug.Error(__PRETTY_FUNCTION__, "Reconnect to server has failed!");
        return false;
    }
    bLoginPending = false;
    return _sendReqFull(type, path, body, response, directoryListing, logErrors);
}

void COracleCloudClassicConnection::LogResponse(const std::string& url, const std::string& response) {
    // Responses of these paths carry credentials or keys.
    logResponseUnless(__PRETTY_FUNCTION__, url, response, {kLoginPath, "paas/api/v1.1/instancemgmt", "sshkey"});
}

}  // namespace OracleCloudSDKWrapper
