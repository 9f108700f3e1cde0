#include "transport/OracleCloudBaseConnection.h"

#include "host/JTString.h"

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

int64_t COracleCloudBaseConnection::getLastHTTPErrorCode() const { return pHttpClient->GetHttpErrorCode(); }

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

}  // namespace OracleCloudSDKWrapper
