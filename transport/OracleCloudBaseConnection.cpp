#include "transport/OracleCloudBaseConnection.h"

#include "host/JTString.h"
#include "host/NQPlatformInfo.h"
#include "internal/RequestText.h"
#include "internal/Settings.h"

namespace OracleCloudSDKWrapper {

COracleCloudBaseConnection::COracleCloudBaseConnection(COracleCloudParser* parser)
    : COracleCloudErrorHandler(parser),
      pHttpClient(new NQLibCurl()),
      bConnected(false),
      oDebug(nullptr),
      bLogResponsesAtLevel0(false),
      bLogAllCurlErrors(false),
      nServiceType(static_cast<EOracleServiceType>(0)) {}

COracleCloudBaseConnection::~COracleCloudBaseConnection() {
    delete pHttpClient;
    pHttpClient = nullptr;
}

bool COracleCloudBaseConnection::connect(const std::string&, const std::string&, const std::string&,
                                         EOracleServiceType) {
    return false;
}

bool COracleCloudBaseConnection::checkConnection() { return false; }

bool COracleCloudBaseConnection::SetWebProxy(const std::string& host, const std::string& user,
                                             const std::string& password) {
    strProxyHost = host;
    strProxyUser = user;
    strProxyPassword = password;
    return true;
}

bool COracleCloudBaseConnection::get(const std::string& path, std::string& response, bool directoryListing,
                                     bool logErrors) {
    return sendReq(HTTP_REQ_GET, path, std::string(), response, directoryListing, logErrors);
}

bool COracleCloudBaseConnection::post(const std::string& path, const std::string& body, std::string& response) {
    return sendReq(HTTP_REQ_POST, path, body, response, false, true);
}

bool COracleCloudBaseConnection::del(const std::string& path, const std::string& body, std::string& response) {
    return sendReq(HTTP_REQ_DELETE, path, body, response, false, true);
}

bool COracleCloudBaseConnection::put(const std::string& path, const std::string& body, std::string& response) {
    return sendReq(HTTP_REQ_PUT, path, body, response, false, true);
}

void COracleCloudBaseConnection::appendQueryStringArgument(std::string& query, const std::string& argument) {
    query += query.empty() ? "?" : "&";
    query += argument;
}

std::string COracleCloudBaseConnection::getServer() const { return strServer; }
std::string COracleCloudBaseConnection::getUser() const { return strUser; }
std::string COracleCloudBaseConnection::getPwd() const { return strPassword; }
std::string COracleCloudBaseConnection::getIdentityDomain() const { return std::string(); }

int64_t COracleCloudBaseConnection::getLastHTTPErrorCode() const {
    return oLastOutcome.Answered() ? oLastOutcome.nHttpStatus : 0;
}

std::string COracleCloudBaseConnection::getHttpResponseHeader(const char* name) const {
    if (!name) return std::string();
    return pHttpClient->GetHttpResponseHeader(name);
}

EOracleServiceType COracleCloudBaseConnection::getService() const { return nServiceType; }
void COracleCloudBaseConnection::setService(const EOracleServiceType& serviceType) { nServiceType = serviceType; }
void COracleCloudBaseConnection::setRegion(const std::string&) {}
std::string COracleCloudBaseConnection::getRegion() const { return std::string(); }

void COracleCloudBaseConnection::recvResp(std::string& response) {
    size_t length = 0;
    const char* body = pHttpClient->GetHttpResponse(length, false);
    if (body)
        response.assign(body, length);
    else
        response.clear();
}

std::string COracleCloudBaseConnection::urlEncode(const std::string& value) {
    std::string escaped;
    pHttpClient->NQLibCurlUrlEscape(value, escaped);
    if (escaped.empty()) {
        oDebug.Error(__PRETTY_FUNCTION__, "Failed to encode [%s] - result empty", value.c_str());
        return value;
    }
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "Encoded [%s]=>[%s]", value.c_str(), escaped.c_str());
    return escaped;
}

std::string COracleCloudBaseConnection::textForLog(const std::string& text) {
    return ocsdk::log::MentionsPassword(text) ? std::string() : text;
}

std::string COracleCloudBaseConnection::urlForLog(const std::string& url) { return NQLibCurl::UrlForLog(url); }

void COracleCloudBaseConnection::recordOutcome(ERequestOutcome outcome, int64_t httpStatus) {
    oLastOutcome.eOutcome = outcome;
    oLastOutcome.nHttpStatus = outcome == REQUEST_OUTCOME_HTTP_STATUS ? httpStatus : 0;
}

bool COracleCloudBaseConnection::beginRequest(const char* func) {
    recordOutcome(REQUEST_OUTCOME_NOT_SENT);
    if (bConnected) return true;
    oDebug.Debug(func, "Error:Connect module has to be called before making any queries.");
    return false;
}

bool COracleCloudBaseConnection::checkRequestPath(const char* func, const std::string& path) {
    const char* refusal = NQLibCurl::UrlRefusal(path);
    if (!refusal) return true;
    return internal::Refusals{oDebug, func, this}.Refuse(std::string("Refused request path ") + refusal);
}

bool COracleCloudBaseConnection::appendHeader(const char* func, _http_hdr_type_ kind, const std::string& text,
                                              const char* errorText) {
    if (pHttpClient->NQLibCurlAppendHeader(kind, text)) return true;
    oDebug.Error(func, "%s", errorText);
    return false;
}

bool COracleCloudBaseConnection::exchange(HTTP_REQ_TYPE type, const std::string& url, const std::string& body,
                                          bool clientLogsErrors) {
    const bool ok =
        pHttpClient->NQLibCurlSendHttpReqLog(type, url, body.data(), body.size(), false, clientLogsErrors, nullptr);
    const int64_t status = pHttpClient->GetHttpErrorCode();
    if (status != 0)
        recordOutcome(REQUEST_OUTCOME_HTTP_STATUS, status);
    else
        recordOutcome(pHttpClient->LastRequestReachedNetwork() ? REQUEST_OUTCOME_TRANSPORT_FAILURE
                                                               : REQUEST_OUTCOME_NOT_SENT);
    return ok;
}

void COracleCloudBaseConnection::logApiFailure(const char* func, HTTP_REQ_TYPE type, const std::string& url,
                                               const std::string& shownBody) {
    oDebug.Error(func, "Error: API failed. operation [%d]. URL[%s]. Request [%s]", static_cast<int>(type),
                 urlForLog(url).c_str(), shownBody.c_str());
}

void COracleCloudBaseConnection::logResponseUnless(const char* func, const std::string& url,
                                                   const std::string& response,
                                                   std::initializer_list<const char*> unloggedPaths) {
    const int level = bLogResponsesAtLevel0 ? 0 : 2;
    // The searches below walk the whole body: only worth it for a line that is kept.
    if (!ocsdk::log::Enabled(level)) return;
    for (const char* path : unloggedPaths)
        if (url.find(path) != std::string::npos) return;
    // Initial instance credentials, platform-service passwords and the like.
    if (ocsdk::log::MentionsPassword(response)) return;
    oDebug.DebugLvl(func, level, "Response from [%s]:\n%s ", urlForLog(url).c_str(), response.c_str());
}

bool COracleCloudBaseConnection::readLogAllCurlErrors() {
    NQPlatformInfo config;
    bLogAllCurlErrors = internal::settings::Read(config, internal::settings::kLogAllCurlErrors) != 0;
    return bLogAllCurlErrors;
}

}  // namespace OracleCloudSDKWrapper
