#pragma once

#include <string>

#include "host/Export.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

namespace internal {
namespace classic_protocol {
struct Session;
}  // namespace classic_protocol
}  // namespace internal

// Classic cloud transport. Compute Classic logs in with a POST to
// "authenticate/" and sends the session cookie afterwards, logging in again
// once when the service reports the token as invalid; the platform services
// get the user's credentials and the identity domain with every request.
class OCSDK_EXPORT COracleCloudClassicConnection : public COracleCloudBaseConnection {
public:
    explicit COracleCloudClassicConnection(COracleCloudParser* parser);
    ~COracleCloudClassicConnection() override;

    bool connect(const std::string& server, const std::string& user, const std::string& password,
                 EOracleServiceType serviceType) override;
    std::string getIdentityDomain() const override;
    bool sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                 bool directoryListing, bool logErrors) override;
    bool _sendReqFull(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                      bool directoryListing, bool logErrors) override;
    void LogResponse(const std::string& url, const std::string& response) override;

    // Server and path joined with one "/", with "https://" in front unless
    // the server already starts with it in any letter case.
    bool computeUrl(const std::string& server, const std::string& path, std::string& url);
    // False only when a header value from outside (cookie, user, password,
    // tenant) was refused for holding CR, LF or NUL.
    bool setCommonCurlHeaders(bool directoryListing);
    bool addLoginCurlHeaders();
    // HTTP 401 with the service's exact invalid-token body, Compute only.
    bool IsSessionCookieExpired(const std::string& response);

protected:
    bool isPlatformService() const;
    // The members the shared Classic protocol works on.
    internal::classic_protocol::Session session();

    bool bLoginPending;
    std::string strSessionCookie;
};

}  // namespace OracleCloudSDKWrapper
