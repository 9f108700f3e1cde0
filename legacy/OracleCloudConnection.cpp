/*
 * Runs the older Classic transport as a thin layer over the shared protocol functions, which do
 * the logins, exchanges and headers. The calls that need connection state pass it in a Session
 * built for that call from this object's fields, so nothing but the object itself carries state
 * from one call to the next. get, post, put and del all go through sendReq, which also hands over
 * a way to log in again with the stored credentials. Those credentials are empty until a connect,
 * so connect comes before any request.
 */
#include "legacy/OracleCloudConnection.h"

#include "host/NqcCrypto.h"
#include "transport/internal/ClassicProtocol.h"

namespace OracleCloudSDKWrapper {

namespace protocol = internal::classic_protocol;

// The members the shared Classic protocol works on. Only Compute and the
// database platform service are Classic here; no outcome or last error is
// kept: the client's status is the connection's, and a refusal is logged.
#define LEGACY_SESSION                                                                                               \
    protocol::Session {                                                                                              \
        *pHttpClient, oDebug, bConnected, strServer, strUser, strPassword, bLogResponsesAtLevel0, bLogAllCurlErrors, \
            bLoginPending, strSessionCookie, nServiceType, nullptr, nullptr, false                                   \
    }

// Returns a copy, so a caller's string stays as it was when a later connect changes the server.
std::string internal::ServerOf(const COracleCloudConnection& connection) { return connection.strServer; }

// Service type 0 is neither of the two accepted services (1 and 2); it stands until a connect sets
// one.
COracleCloudConnection::COracleCloudConnection()
    : pHttpClient(new NQLibCurl()),
      bConnected(false),
      oDebug(nullptr),
      bLogResponsesAtLevel0(false),
      bLogAllCurlErrors(false),
      bLoginPending(true),
      nServiceType(static_cast<EOracleServiceType>(0)) {}

// The client is owned through a raw pointer, which is why the class forbids copying: two copies
// would delete it twice. The strings are cleansed here because members are destroyed only after
// this body ends.
COracleCloudConnection::~COracleCloudConnection() {
    NqcCleanse(strSessionCookie);
    NqcCleanse(strPassword);
    delete pHttpClient;
    pHttpClient = nullptr;
}

bool COracleCloudConnection::connect(const std::string& server, const std::string& user, const std::string& password,
                                     std::string& response, EOracleServiceType serviceType) {
    protocol::Session s = LEGACY_SESSION;
    // __PRETTY_FUNCTION__ expands here, so the shared code receives this method's signature and
    // not its own.
    return protocol::Connect(*this, s, __PRETTY_FUNCTION__, server, user, password, serviceType, response);
}

// Sends nothing and reads no state, so false does not mean that the session is down.
bool COracleCloudConnection::checkConnection() { return false; }

bool COracleCloudConnection::get(const std::string& path, std::string& response, bool directoryListing,
                                 bool logErrors) {
    // Only GET lets the caller choose directoryListing and logErrors; the other verbs pass false
    // and true.
    return sendReq(HTTP_REQ_GET, path, std::string(), response, directoryListing, logErrors);
}

bool COracleCloudConnection::post(const std::string& path, const std::string& body, std::string& response) {
    return sendReq(HTTP_REQ_POST, path, body, response, false, true);
}

bool COracleCloudConnection::put(const std::string& path, const std::string& body, std::string& response) {
    return sendReq(HTTP_REQ_PUT, path, body, response, false, true);
}

bool COracleCloudConnection::del(const std::string& path, const std::string& body, std::string& response) {
    return sendReq(HTTP_REQ_DELETE, path, body, response, false, true);
}

// The re-login's own login answer is not handed to anyone.
bool COracleCloudConnection::sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                                     std::string& response, bool directoryListing, bool logErrors) {
    protocol::Session s = LEGACY_SESSION;
    return protocol::SendRequest(
        *this, s, __PRETTY_FUNCTION__, type, path, body, response, directoryListing, logErrors, [this]() {
            std::string loginResponse;
            // The arguments refer to this object's own strings, so code reached from connect must
            // not clear a member before it has read the matching argument. The type is fixed
            // because only a Compute session expires.
            return connect(strServer, strUser, strPassword, loginResponse, ORACLE_SERVICE_COMPUTE_CLASSIC);
        });
}

bool COracleCloudConnection::_sendReqFull(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                                          std::string& response, bool directoryListing, bool logErrors) {
    protocol::Session s = LEGACY_SESSION;
    // No login callback goes along, unlike in sendReq.
    return protocol::Exchange(*this, s, __PRETTY_FUNCTION__, type, path, body, response, directoryListing, logErrors);
}

void COracleCloudConnection::recvResp(std::string& response) {
    internal::connection::ReadResponse(*pHttpClient, response);
}

bool COracleCloudConnection::computeUrl(const std::string& server, const std::string& path, std::string& url) {
    protocol::ComputeUrl(oDebug, __PRETTY_FUNCTION__, server, path, url);
    // The result is in url; the return value is true for every input.
    return true;
}

bool COracleCloudConnection::setCommonCurlHeaders(bool directoryListing) {
    protocol::Session s = LEGACY_SESSION;
    return protocol::SetHeaders(*this, s, __PRETTY_FUNCTION__, directoryListing);
}

bool COracleCloudConnection::addLoginCurlHeaders() {
    protocol::Session s = LEGACY_SESSION;
    return protocol::AddCredentials(s);
}

void COracleCloudConnection::LogResponse(const std::string& url, const std::string& response) {
    // The session here is a temporary that ends with the call, so the callee must not keep a
    // reference to it.
    protocol::LogClassicResponse(LEGACY_SESSION, __PRETTY_FUNCTION__, url, response);
}

void COracleCloudConnection::appendQueryStringArgument(std::string& query, const std::string& argument) {
    // Starting from an empty query, adding "a=1" and then "b=2" gives "?a=1&b=2".
    internal::connection::AppendQueryArgument(query, argument);
}

// Read from the client on each call, so a later exchange, including the new login inside sendReq,
// can replace it.
int64_t COracleCloudConnection::getLastHTTPErrorCode() const { return pHttpClient->GetHttpErrorCode(); }

bool COracleCloudConnection::IsSessionCookieExpired(const std::string& response) {
    // Combines the client's latest status with the given body, so response must come from that
    // same exchange.
    return protocol::IsSessionExpired(protocol::IsPlatformService(nServiceType, false), getLastHTTPErrorCode(),
                                      response);
}

std::string COracleCloudConnection::getIdentityDomain() const {
    return protocol::IdentityDomain(strUser, protocol::IsPlatformService(nServiceType, false));
}

std::string COracleCloudConnection::getHttpResponseHeader(const char* name) const {
    return internal::connection::ResponseHeader(*pHttpClient, name);
}

std::vector<std::string> COracleCloudConnection::getHttpResponseHeaders(const char* name) const {
    return internal::connection::ResponseHeaders(*pHttpClient, name);
}

#undef LEGACY_SESSION

}  // namespace OracleCloudSDKWrapper
