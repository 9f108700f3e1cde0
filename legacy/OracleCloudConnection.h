#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"
#include "host/NQLibCurl.h"
#include "host/OtDebug.h"
#include "records/OracleCloudConstants.h"

namespace OracleCloudSDKWrapper {

class COracleCloudConnection;

namespace internal {
// The server given to connect, for the checks of job locations; the class
// itself offers no getServer.
std::string ServerOf(const COracleCloudConnection& connection);
}  // namespace internal

// The older Classic transport, held by COracleCloudQueries and
// COracleCloudOperations. It speaks the protocol of
// COracleCloudClassicConnection, but accepts only Compute Classic (1) and the
// database platform service (2), hands the login answer to the caller of
// connect and keeps no last error: a refusal logs an Error line and answers
// false. Nothing is virtual.
class OCSDK_EXPORT COracleCloudConnection {
public:
    COracleCloudConnection();
    ~COracleCloudConnection();
    COracleCloudConnection(const COracleCloudConnection&) = delete;
    COracleCloudConnection& operator=(const COracleCloudConnection&) = delete;

    // Compute Classic logs in and leaves the login answer (or the error body)
    // in response; the database service stores its credentials and leaves
    // response untouched.
    bool connect(const std::string& server, const std::string& user, const std::string& password, std::string& response,
                 EOracleServiceType serviceType);
    // Always false.
    bool checkConnection();

    bool get(const std::string& path, std::string& response, bool directoryListing = false, bool logErrors = true);
    bool post(const std::string& path, const std::string& body, std::string& response);
    bool put(const std::string& path, const std::string& body, std::string& response);
    bool del(const std::string& path, const std::string& body, std::string& response);

    // One logical request: the exchange, and one new login when a Compute
    // session has expired.
    bool sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                 bool directoryListing, bool logErrors);
    // One HTTP exchange.
    bool _sendReqFull(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                      bool directoryListing, bool logErrors);
    // The body the client holds for the last answer, or empty.
    void recvResp(std::string& response);
    // Server and path joined with one "/", with "https://" in front unless
    // the server already starts with it in any letter case.
    bool computeUrl(const std::string& server, const std::string& path, std::string& url);
    // False only when a header value from outside was refused for holding
    // CR, LF or NUL.
    bool setCommonCurlHeaders(bool directoryListing);
    bool addLoginCurlHeaders();
    void LogResponse(const std::string& url, const std::string& response);
    // "?" before the first argument, "&" before every later one.
    void appendQueryStringArgument(std::string& query, const std::string& argument);
    int64_t getLastHTTPErrorCode() const;
    // HTTP 401 with the service's exact invalid-token body, Compute only.
    bool IsSessionCookieExpired(const std::string& response);
    std::string getIdentityDomain() const;
    // The raw header line (name, colon, value, maybe the line end); empty
    // for a null name or when the last answer had no such header.
    std::string getHttpResponseHeader(const char* name = nullptr) const;
    // Every raw line of the last answer's header of that name, in order.
    std::vector<std::string> getHttpResponseHeaders(const char* name) const;

    std::string getUser() const { return strUser; }
    std::string getPwd() const { return strPassword; }
    EOracleServiceType getService() const { return nServiceType; }

protected:
    friend std::string internal::ServerOf(const COracleCloudConnection& connection);

    NQLibCurl* pHttpClient;
    bool bConnected;
    OtDebug oDebug;
    std::string strServer;
    std::string strUser;
    std::string strPassword;
    bool bLogResponsesAtLevel0;
    bool bLogAllCurlErrors;
    bool bLoginPending;
    std::string strSessionCookie;
    EOracleServiceType nServiceType;
};

}  // namespace OracleCloudSDKWrapper
