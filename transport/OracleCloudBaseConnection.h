#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/Export.h"
#include "host/NQLibCurl.h"
#include "host/OtDebug.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "records/OracleCloudConstants.h"

namespace OracleCloudSDKWrapper {

class COracleCloudParser;

// What became of the last request.
enum ERequestOutcome : int {
    REQUEST_OUTCOME_NONE = 0,               // no request yet
    REQUEST_OUTCOME_NOT_SENT = 1,           // refused or failed before anything went out
    REQUEST_OUTCOME_TRANSPORT_FAILURE = 2,  // no HTTP answer: connection, TLS, deadline or size limit
    REQUEST_OUTCOME_HTTP_STATUS = 3,        // the service answered; nHttpStatus says how
};

struct OCSDK_EXPORT SRequestOutcome {
    ERequestOutcome eOutcome = REQUEST_OUTCOME_NONE;
    int64_t nHttpStatus = 0;  // only for REQUEST_OUTCOME_HTTP_STATUS

    bool Answered() const { return eOutcome == REQUEST_OUTCOME_HTTP_STATUS; }
    bool Answered(int64_t status) const { return Answered() && nHttpStatus == status; }
};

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
    // The status of the last answer; 0 when the last request got no answer.
    virtual int64_t getLastHTTPErrorCode() const;
    // What became of the last exchange of the last request (the last attempt
    // of a retried one).
    const SRequestOutcome& getLastRequestOutcome() const { return oLastOutcome; }
    // The raw header line (name, colon, value, maybe the line end); empty
    // for a null name or when the last answer had no such header.
    virtual std::string getHttpResponseHeader(const char* name = nullptr) const;
    // Every raw line of the last answer's header of that name (the text
    // before the colon, any letter case), in order; empty for a null name.
    virtual std::vector<std::string> getHttpResponseHeaders(const char* name) const;
    virtual EOracleServiceType getService() const;
    virtual void setService(const EOracleServiceType& serviceType);
    virtual void setRegion(const std::string& region);
    virtual std::string getRegion() const;

    // One logical request (a derived class may repeat the exchange).
    virtual bool sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                         bool directoryListing, bool logErrors) = 0;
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
    // A URL with its user-info (a password, say) masked, for log lines.
    static std::string urlForLog(const std::string& url);

    // Chores of every exchange, in the order _sendReqFull runs them.
    // Marks the request as not sent until the exchange says otherwise, and
    // refuses it before connect.
    bool beginRequest(const char* func);
    // Refuses, with an Error line and the last error, a path or URL that
    // would not reach the service as signed or given (see
    // NQLibCurl::UrlRefusal).
    bool checkRequestPath(const char* func, const std::string& path);
    // Appends one header entry; logs errorText when the client refuses it
    // (it refuses values holding CR, LF or NUL).
    bool appendHeader(const char* func, _http_hdr_type_ kind, const std::string& text, const char* errorText);
    // One exchange through the client; records its outcome and, when nothing
    // answered, makes the line naming the failure and the host the last error.
    bool exchange(HTTP_REQ_TYPE type, const std::string& url, const std::string& body, bool clientLogsErrors);
    // "Error: API failed. operation [%d]. URL[%s]. Request [%s]".
    void logApiFailure(const char* func, HTTP_REQ_TYPE type, const std::string& url, const std::string& shownBody);
    // "Response from [%s]:\n%s " at level 2 (0 with bLogResponsesAtLevel0),
    // unless the URL holds one of the unlogged paths or the response mentions
    // a password.
    void logResponseUnless(const char* func, const std::string& url, const std::string& response,
                           std::initializer_list<const char*> unloggedPaths);
    // "OracleCloudLogAllCurlError", read at every connect.
    bool readLogAllCurlErrors();
    void recordOutcome(ERequestOutcome outcome, int64_t httpStatus = 0);
    // Where the outcome of the last request is kept, for the shared steps of
    // an exchange.
    SRequestOutcome& lastOutcomeRecord() { return oLastOutcome; }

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

private:
    SRequestOutcome oLastOutcome;
};

}  // namespace OracleCloudSDKWrapper
