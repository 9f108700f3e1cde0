/*
 * Implements the Classic transport as a thin layer over the shared functions in protocol. Most
 * methods bundle the object's members into a protocol::Session and pass it on with the object
 * itself, so login state, cookie and last outcome live in this object while the request logic
 * lives in those functions. A request enters through sendReq, which also hands over a callback for
 * logging in again; _sendReqFull performs a single exchange.
 */
#include "transport/OracleCloudClassicConnection.h"

#include "host/NqcCrypto.h"
#include "transport/internal/ClassicProtocol.h"

namespace OracleCloudSDKWrapper {

namespace protocol = internal::classic_protocol;

COracleCloudClassicConnection::COracleCloudClassicConnection(COracleCloudParser* parser)
    : COracleCloudBaseConnection(parser), bLoginPending(true) {}

// Wipes the cookie and the password before their strings release the memory, so neither stays
// readable in freed storage.
COracleCloudClassicConnection::~COracleCloudClassicConnection() {
    NqcCleanse(strSessionCookie);
    NqcCleanse(strPassword);
}

// The initializers are positional and must keep the order of Session's fields. pHttpClient is
// dereferenced here, so it must point to a client before a method that builds a session runs.
protocol::Session COracleCloudClassicConnection::session() {
    return protocol::Session{*pHttpClient,
                             oDebug,
                             bConnected,
                             strServer,
                             strUser,
                             strPassword,
                             bLogResponsesAtLevel0,
                             bLogAllCurlErrors,
                             bLoginPending,
                             strSessionCookie,
                             nServiceType,
                             &lastOutcomeRecord(),
                             this,
                             true};
}

bool COracleCloudClassicConnection::isPlatformService() const {
    return protocol::IsPlatformService(nServiceType, true);
}

bool COracleCloudClassicConnection::connect(const std::string& server, const std::string& user,
                                            const std::string& password, EOracleServiceType serviceType) {
    protocol::Session s = session();
    // The login answer ends in this local string and is dropped; callers of connect see only the
    // result.
    std::string response;
    return protocol::Connect(*this, s, __PRETTY_FUNCTION__, server, user, password, serviceType, response);
}

std::string COracleCloudClassicConnection::getIdentityDomain() const {
    return protocol::IdentityDomain(strUser, isPlatformService());
}

// The result is true for every input; the URL comes back through url.
bool COracleCloudClassicConnection::computeUrl(const std::string& server, const std::string& path, std::string& url) {
    protocol::ComputeUrl(oDebug, __PRETTY_FUNCTION__, server, path, url);
    return true;
}

bool COracleCloudClassicConnection::addLoginCurlHeaders() {
    protocol::Session s = session();
    return protocol::AddCredentials(s);
}

bool COracleCloudClassicConnection::setCommonCurlHeaders(bool directoryListing) {
    protocol::Session s = session();
    return protocol::SetHeaders(*this, s, __PRETTY_FUNCTION__, directoryListing);
}

bool COracleCloudClassicConnection::_sendReqFull(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                                                 std::string& response, bool directoryListing, bool logErrors) {
    protocol::Session s = session();
    return protocol::Exchange(*this, s, __PRETTY_FUNCTION__, type, path, body, response, directoryListing, logErrors);
}

// Judges the status of the last answer, so ask before another request replaces that status.
bool COracleCloudClassicConnection::IsSessionCookieExpired(const std::string& response) {
    return protocol::IsSessionExpired(isPlatformService(), getLastHTTPErrorCode(), response);
}

bool COracleCloudClassicConnection::sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                                            std::string& response, bool directoryListing, bool logErrors) {
    protocol::Session s = session();
    // The callback passes this object's own strings to connect by reference, so connect must not
    // clear a member before it has read the matching argument. The service type is fixed to
    // Compute Classic, whatever nServiceType holds.
    return protocol::SendRequest(
        *this, s, __PRETTY_FUNCTION__, type, path, body, response, directoryListing, logErrors,
        [this]() { return connect(strServer, strUser, strPassword, ORACLE_SERVICE_COMPUTE_CLASSIC); });
}

void COracleCloudClassicConnection::LogResponse(const std::string& url, const std::string& response) {
    protocol::LogClassicResponse(session(), __PRETTY_FUNCTION__, url, response);
}

}  // namespace OracleCloudSDKWrapper
