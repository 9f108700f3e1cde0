#include "transport/OracleCloudBaseConnection.h"

#include "host/JTString.h"
#include "internal/RequestText.h"
#include "transport/internal/ConnectionSteps.h"

namespace OracleCloudSDKWrapper {

// The client exists from construction on, so methods that dereference pHttpClient need no null
// check even before connect. bConnected starts false, and beginRequest refuses requests until a
// derived connect has succeeded.
COracleCloudBaseConnection::COracleCloudBaseConnection(COracleCloudParser* parser)
    : COracleCloudErrorHandler(parser),
      pHttpClient(new NQLibCurl()),
      bConnected(false),
      oDebug(nullptr),
      bLogResponsesAtLevel0(false),
      bLogAllCurlErrors(false),
      nServiceType(static_cast<EOracleServiceType>(0)) {}

COracleCloudBaseConnection::~COracleCloudBaseConnection() {
    // This object is the sole owner, and copying is deleted so that the client cannot be deleted
    // twice. Derived destructors have already run by now, so they may still use the client.
    delete pHttpClient;
    pHttpClient = nullptr;
}

bool COracleCloudBaseConnection::connect(const std::string&, const std::string&, const std::string&,
                                         EOracleServiceType) {
    // The base class has no service to talk to: it ignores the arguments, leaves bConnected as it
    // is and reports failure.
    return false;
}

bool COracleCloudBaseConnection::checkConnection() { return false; }

// Only stores the values. COracleCloudInfrastructureConnection hands them to the client in its
// connect, so there a change needs another connect to take effect; an empty host means no proxy.
bool COracleCloudBaseConnection::SetWebProxy(const std::string& host, const std::string& user,
                                             const std::string& password) {
    strProxyHost = host;
    strProxyUser = user;
    strProxyPassword = password;
    return true;
}

bool COracleCloudBaseConnection::get(const std::string& path, std::string& response, bool directoryListing,
                                     bool logErrors) {
    // A GET goes out with an empty body, and it is the one verb whose caller chooses
    // directoryListing and logErrors; the other three pass false and true.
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
    internal::connection::AppendQueryArgument(query, argument);
}

std::string COracleCloudBaseConnection::getServer() const { return strServer; }
std::string COracleCloudBaseConnection::getUser() const { return strUser; }
std::string COracleCloudBaseConnection::getPwd() const { return strPassword; }
std::string COracleCloudBaseConnection::getIdentityDomain() const { return std::string(); }

int64_t COracleCloudBaseConnection::getLastHTTPErrorCode() const {
    // A status counts only together with the outcome that the service answered, so a timeout after
    // an earlier 404 reads as 0, not 404.
    return oLastOutcome.Answered() ? oLastOutcome.nHttpStatus : 0;
}

std::string COracleCloudBaseConnection::getHttpResponseHeader(const char* name) const {
    return internal::connection::ResponseHeader(*pHttpClient, name);
}

std::vector<std::string> COracleCloudBaseConnection::getHttpResponseHeaders(const char* name) const {
    return internal::connection::ResponseHeaders(*pHttpClient, name);
}

EOracleServiceType COracleCloudBaseConnection::getService() const { return nServiceType; }
void COracleCloudBaseConnection::setService(const EOracleServiceType& serviceType) { nServiceType = serviceType; }
// Ignored here, with getRegion returning empty text; the Infrastructure connection overrides both
// because its host name contains the region.
void COracleCloudBaseConnection::setRegion(const std::string&) {}
std::string COracleCloudBaseConnection::getRegion() const { return std::string(); }

void COracleCloudBaseConnection::recvResp(std::string& response) {
    internal::connection::ReadResponse(*pHttpClient, response);
}

std::string COracleCloudBaseConnection::urlEncode(const std::string& value) {
    std::string escaped;
    // Success is judged by the output alone: whenever escaped stays empty, the caller gets the
    // value back unescaped, and only the log tells the difference.
    pHttpClient->NQLibCurlUrlEscape(value, escaped);
    if (escaped.empty()) {
        oDebug.Error(__PRETTY_FUNCTION__, "Failed to encode [%s] - result empty", value.c_str());
        return value;
    }
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "Encoded [%s]=>[%s]", value.c_str(), escaped.c_str());
    return escaped;
}

std::string COracleCloudBaseConnection::textForLog(const std::string& text) {
    return internal::connection::TextForLog(text);
}

std::string COracleCloudBaseConnection::urlForLog(const std::string& url) { return NQLibCurl::UrlForLog(url); }

void COracleCloudBaseConnection::recordOutcome(ERequestOutcome outcome, int64_t httpStatus) {
    internal::connection::RecordOutcome(oLastOutcome, outcome, httpStatus);
}

bool COracleCloudBaseConnection::beginRequest(const char* func) {
    // Handing over oLastOutcome lets the shared step clear the previous request's result. Without
    // that, a request refused early could be taken for an answered one, and a retry loop would act
    // on an old status.
    return internal::connection::BeginRequest(*pHttpClient, &oLastOutcome, oDebug, func, bConnected);
}

bool COracleCloudBaseConnection::checkRequestPath(const char* func, const std::string& path) {
    // The Refusals object bundles the log, the caller's function name and this object as error
    // handler, so the log line carries the name of the method that asked for the check.
    return internal::connection::CheckRequestPath(internal::Refusals{oDebug, func, this}, path);
}

bool COracleCloudBaseConnection::appendHeader(const char* func, _http_hdr_type_ kind, const std::string& text,
                                              const char* errorText) {
    return internal::connection::AppendHeader(*pHttpClient, oDebug, func, kind, text, errorText);
}

bool COracleCloudBaseConnection::exchange(HTTP_REQ_TYPE type, const std::string& url, const std::string& body,
                                          bool clientLogsErrors) {
    return internal::connection::Exchange(*pHttpClient, &oLastOutcome, this, type, url, body, clientLogsErrors);
}

void COracleCloudBaseConnection::logApiFailure(const char* func, HTTP_REQ_TYPE type, const std::string& url,
                                               const std::string& shownBody) {
    internal::connection::LogApiFailure(oDebug, func, type, url, shownBody);
}

void COracleCloudBaseConnection::logResponseUnless(const char* func, const std::string& url,
                                                   const std::string& response,
                                                   std::initializer_list<const char*> unloggedPaths) {
    internal::connection::LogResponseUnless(oDebug, func, bLogResponsesAtLevel0, url, response, unloggedPaths);
}

bool COracleCloudBaseConnection::readLogAllCurlErrors() {
    bLogAllCurlErrors = internal::connection::ReadLogAllCurlErrors();
    // Stored and also returned, so that a connect can pass the value straight on to the client's
    // trace switch.
    return bLogAllCurlErrors;
}

}  // namespace OracleCloudSDKWrapper
