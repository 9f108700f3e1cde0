#pragma once

#include <cstdint>
#include <string>

#include "host/Export.h"
#include "host/NQLibCurl.h"
#include "host/OtDebug.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "records/OracleCloudConstants.h"

namespace OracleCloudSDKWrapper {

class COracleCloudParser;

// Transport of one cloud account: owns the HTTP client, keeps the identity
// given to connect and turns the four verbs into one sendReq.
class OCSDK_EXPORT COracleCloudBaseConnection : public COracleCloudErrorHandler {
public:
    explicit COracleCloudBaseConnection(COracleCloudParser* parser);
    virtual ~COracleCloudBaseConnection();
    COracleCloudBaseConnection(const COracleCloudBaseConnection&) = delete;
    COracleCloudBaseConnection& operator=(const COracleCloudBaseConnection&) = delete;

    virtual bool connect(const std::string& server, const std::string& user, const std::string& password,
                         EOracleServiceType serviceType);
    virtual bool checkConnection();
    virtual bool SetWebProxy(const std::string& host, const std::string& user, const std::string& password);

    virtual bool get(const std::string& path, std::string& response, bool directoryListing = false,
                     bool logErrors = true);
    virtual bool post(const std::string& path, const std::string& body, std::string& response);
    virtual bool del(const std::string& path, const std::string& body, std::string& response);
    virtual bool put(const std::string& path, const std::string& body, std::string& response);

    // "?" before the first argument, "&" before every later one.
    virtual void appendQueryStringArgument(std::string& query, const std::string& argument);

    virtual std::string getServer() const;
    virtual std::string getUser() const;
    virtual std::string getPwd() const;
    virtual std::string getIdentityDomain() const;
    virtual int64_t getLastHTTPErrorCode() const;
    // The raw header line (name, colon, value, maybe the line end); empty
    // for a null name or when the last answer had no such header.
    virtual std::string getHttpResponseHeader(const char* name = nullptr) const;
    virtual EOracleServiceType getService() const;
    virtual void setService(const EOracleServiceType& serviceType);
    virtual void setRegion(const std::string& region);
    virtual std::string getRegion() const;

    // One logical request (a derived class may repeat the exchange).
    virtual bool sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                         std::string& response, bool directoryListing, bool logErrors) = 0;
    // One HTTP exchange.
    virtual bool _sendReqFull(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                              std::string& response, bool directoryListing, bool logErrors) = 0;
    // The body the client holds for the last answer, or empty.
    virtual void recvResp(std::string& response);
    virtual void LogResponse(const std::string& url, const std::string& response) = 0;

    // Percent-encoded value; the value itself when escaping gives nothing.
    std::string urlEncode(const std::string& value);

protected:
    // A request or response text that mentions a password in any letter case
    // is shown as "" in log lines.
    static std::string textForLog(const std::string& text);

    NQLibCurl* pHttpClient;
    bool bConnected;
    OtDebug oDebug;
    std::string strServer;
    std::string strUser;
    std::string strPassword;
    bool bLogResponsesAtLevel0;
    bool bLogAllCurlErrors;
    EOracleServiceType nServiceType;
    std::string strProxyHost;
    std::string strProxyUser;
    std::string strProxyPassword;
};

}  // namespace OracleCloudSDKWrapper
