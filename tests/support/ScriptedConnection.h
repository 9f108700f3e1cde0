#pragma once

// In-process connections for logic tests of either generation: every
// exchange is recorded with the service and region in force when it was
// sent, and answered from a script instead of the network.
//
// ScriptedExchange<C> replaces only the HTTP exchange of a connection class
// C, so the real request logic of C (retries, re-login) runs over the
// script. ScriptedConnection is the base connection with one exchange per
// request; it speaks as an OCI connection until SetClassicAccount.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "internal/TransportFailure.h"
#include "transport/OracleCloudBaseConnection.h"

namespace ocsdk_test {

struct RecordedRequest {
    OracleCloudSDKWrapper::EOracleServiceType service;
    std::string region;
    HTTP_REQ_TYPE method;
    std::string path;  // with its query string, exactly as sent
    std::string body;
    bool directoryListing = false;
    bool logErrors = true;

    // "GET 3 us-phoenix-1 /20160918/instances/x": compact for table asserts.
    std::string Describe() const;
};

struct ScriptedReply {
    int64_t status = 200;
    std::string body;
    // Raw header lines as a client returns them, e.g. "opc-next-page: T\r\n".
    std::string headers;
    // Non-empty: the request fails before anything is sent (as a signing
    // failure does); the text becomes the connection's last error, the
    // status is 0, the body empty and the outcome "not sent". A status of 0
    // otherwise stands for a transport failure.
    std::string failureBeforeSend;

    static ScriptedReply Ok(std::string body, std::string headers = std::string());
    static ScriptedReply Status(int64_t status, std::string body = std::string());
    static ScriptedReply NotSent(std::string lastError);
};

// The replies and the record of one scripted connection.
class ExchangeScript {
public:
    ExchangeScript();

    // A reply for method and path. Replies for one key answer in order and
    // the last one keeps answering, so a resource can change state and stay.
    void On(HTTP_REQ_TYPE method, const std::string& path, ScriptedReply reply);
    // Drops what was scripted for the key, then as On.
    void Replace(HTTP_REQ_TYPE method, const std::string& path, ScriptedReply reply);
    // Replies, used once each in order, for requests that no key matches.
    void Then(ScriptedReply reply);
    // Answers whatever the above leave over; by default a 404 error body.
    void SetFallback(std::function<ScriptedReply(const RecordedRequest&)> responder);

    // Records the request, then picks its reply (a fallback sees the request
    // already recorded) and keeps the reply's status and header lines.
    ScriptedReply Answer(const RecordedRequest& request);

    const std::vector<RecordedRequest>& Requests() const { return m_requests; }
    std::vector<std::string> Described() const;
    std::vector<std::string> Paths() const;
    size_t UnscriptedCount() const { return m_unscripted; }
    void ClearRequests() { m_requests.clear(); }
    int64_t LastStatus() const { return m_lastStatus; }
    // First header line of the last answer that starts with the name, any letter case.
    std::string Header(const char* name) const;
    // Every header line of the last answer named name (before its colon, any letter case).
    std::vector<std::string> Headers(const char* name) const;

private:
    std::map<std::string, std::deque<ScriptedReply>> m_keyed;
    std::deque<ScriptedReply> m_sequence;
    std::function<ScriptedReply(const RecordedRequest&)> m_fallback;
    std::vector<RecordedRequest> m_requests;
    size_t m_unscripted = 0;
    int64_t m_lastStatus = 0;
    std::vector<std::string> m_lastHeaders;
};

// The reason a scripted reply of status 0 leaves, as the HTTP client's line.
extern const char kScriptedTransportFailure[];

template <class Connection>
class ScriptedExchange : public Connection {
public:
    using Connection::Connection;

    ScriptedExchange& On(HTTP_REQ_TYPE method, const std::string& path, ScriptedReply reply) {
        m_script.On(method, path, std::move(reply));
        return *this;
    }
    ScriptedExchange& OnGet(const std::string& path, ScriptedReply reply) {
        return On(HTTP_REQ_GET, path, std::move(reply));
    }
    ScriptedExchange& Replace(HTTP_REQ_TYPE method, const std::string& path, ScriptedReply reply) {
        m_script.Replace(method, path, std::move(reply));
        return *this;
    }
    ScriptedExchange& Then(ScriptedReply reply) {
        m_script.Then(std::move(reply));
        return *this;
    }
    void SetFallback(std::function<ScriptedReply(const RecordedRequest&)> responder) {
        m_script.SetFallback(std::move(responder));
    }

    const std::vector<RecordedRequest>& Requests() const { return m_script.Requests(); }
    std::vector<std::string> Described() const { return m_script.Described(); }
    std::vector<std::string> Paths() const { return m_script.Paths(); }
    // Requests answered by the fallback.
    size_t UnscriptedCount() const { return m_script.UnscriptedCount(); }
    void ClearRequests() { m_script.ClearRequests(); }

    bool _sendReqFull(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                      bool directoryListing, bool logErrors) override {
        const RecordedRequest request{this->getService(), this->getRegion(), type, path, body,
                                      directoryListing,   logErrors};
        const ScriptedReply reply = m_script.Answer(request);
        response.clear();
        // As the real exchange keeps it; a status of 0 stands for no answer.
        const bool unanswered = reply.failureBeforeSend.empty() && reply.status == 0;
        OracleCloudSDKWrapper::internal::SetThreadTransportFailure(unanswered ? kScriptedTransportFailure
                                                                              : std::string());
        if (unanswered) this->SetLastError(kScriptedTransportFailure);
        bool ok = false;
        if (!reply.failureBeforeSend.empty()) {
            this->recordOutcome(OracleCloudSDKWrapper::REQUEST_OUTCOME_NOT_SENT);
            this->SetLastError(reply.failureBeforeSend);
        } else {
            this->recordOutcome(reply.status == 0 ? OracleCloudSDKWrapper::REQUEST_OUTCOME_TRANSPORT_FAILURE
                                                  : OracleCloudSDKWrapper::REQUEST_OUTCOME_HTTP_STATUS,
                                reply.status);
            response = reply.body;
            ok = reply.status >= 200 && reply.status < 300;
        }
        Exchanged(request, ok);
        return ok;
    }
    int64_t getLastHTTPErrorCode() const override { return m_script.LastStatus(); }
    std::string getHttpResponseHeader(const char* name = nullptr) const override { return m_script.Header(name); }
    std::vector<std::string> getHttpResponseHeaders(const char* name) const override { return m_script.Headers(name); }

protected:
    // After each exchange: lets a test finish what the real exchange does
    // besides sending (a login, say).
    virtual void Exchanged(const RecordedRequest&, bool /*ok*/) {}

private:
    ExchangeScript m_script;
};

// The base connection over a script: every request is one exchange.
class ScriptedBaseConnection : public ScriptedExchange<OracleCloudSDKWrapper::COracleCloudBaseConnection> {
public:
    explicit ScriptedBaseConnection(OracleCloudSDKWrapper::COracleCloudParser* parser);

    bool sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                 bool directoryListing, bool logErrors) override;
    void LogResponse(const std::string&, const std::string&) override {}
    // Calls of sendReq, each a logical request.
    size_t SendReqCount() const { return m_sendReqs; }

private:
    size_t m_sendReqs = 0;
};

class ScriptedConnection : public ScriptedBaseConnection {
public:
    static const char* const kTenancy;
    static const char* const kRegion;

    explicit ScriptedConnection(OracleCloudSDKWrapper::COracleCloudParser* parser, std::string tenancy = kTenancy,
                                std::string region = kRegion);

    // Speak as a Classic connection after a connect of this service type:
    // getIdentityDomain "Compute-<domain>" and getUser "/Compute-<domain>/<user>"
    // for Compute, the bare domain and "<domain>/<user>" for the platform
    // services.
    void SetClassicAccount(
        const std::string& identityDomain, const std::string& user,
        OracleCloudSDKWrapper::EOracleServiceType service = OracleCloudSDKWrapper::ORACLE_SERVICE_COMPUTE_CLASSIC);

    std::string getIdentityDomain() const override { return tenancy; }
    void setRegion(const std::string& value) override { region = value; }
    std::string getRegion() const override { return region; }

    std::string tenancy;
    std::string region;
};

}  // namespace ocsdk_test
