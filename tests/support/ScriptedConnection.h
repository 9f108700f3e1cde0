#pragma once

// An in-process connection for logic tests of either generation: every
// request is recorded with the service and region in force when it was sent,
// and answered from a script instead of the network. It speaks as an OCI
// connection until SetClassicAccount.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "transport/OracleCloudBaseConnection.h"

namespace ocsdk_test {

struct RecordedRequest {
    OracleCloudSDKWrapper::EOracleServiceType service;
    std::string region;
    HTTP_REQ_TYPE method;
    std::string path;  // with its query string, exactly as sent
    std::string body;
    bool directoryListing = false;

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

class ScriptedConnection : public OracleCloudSDKWrapper::COracleCloudBaseConnection {
public:
    static const char* const kTenancy;
    static const char* const kRegion;

    explicit ScriptedConnection(OracleCloudSDKWrapper::COracleCloudParser* parser,
                                std::string tenancy = kTenancy, std::string region = kRegion);

    // A reply for method and path. Replies for one key answer in order and
    // the last one keeps answering, so a resource can change state and stay.
    ScriptedConnection& On(HTTP_REQ_TYPE method, const std::string& path, ScriptedReply reply);
    ScriptedConnection& OnGet(const std::string& path, ScriptedReply reply) {
        return On(HTTP_REQ_GET, path, std::move(reply));
    }
    // Drops what was scripted for the key, then as On.
    ScriptedConnection& Replace(HTTP_REQ_TYPE method, const std::string& path, ScriptedReply reply);
    // Replies, used once each in order, for requests that no key matches.
    ScriptedConnection& Then(ScriptedReply reply);
    // Answers whatever the above leave over; by default a 404 error body.
    void SetFallback(std::function<ScriptedReply(const RecordedRequest&)> responder);

    const std::vector<RecordedRequest>& Requests() const { return m_requests; }
    std::vector<std::string> Described() const;
    // The paths with their query strings, in order.
    std::vector<std::string> Paths() const;
    // Requests answered by the fallback.
    size_t UnscriptedCount() const { return m_unscripted; }
    void ClearRequests() { m_requests.clear(); }

    bool sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body, std::string& response,
                 bool directoryListing, bool logErrors) override;
    bool _sendReqFull(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                      std::string& response, bool directoryListing, bool logErrors) override;
    void LogResponse(const std::string&, const std::string&) override {}

    // Speak as a Classic connection after a connect of this service type:
    // getIdentityDomain "Compute-<domain>" and getUser "/Compute-<domain>/<user>"
    // for Compute, the bare domain and "<domain>/<user>" for the platform
    // services.
    void SetClassicAccount(const std::string& identityDomain, const std::string& user,
                           OracleCloudSDKWrapper::EOracleServiceType service =
                               OracleCloudSDKWrapper::ORACLE_SERVICE_COMPUTE_CLASSIC);

    std::string getIdentityDomain() const override { return tenancy; }
    void setRegion(const std::string& value) override { region = value; }
    std::string getRegion() const override { return region; }
    int64_t getLastHTTPErrorCode() const override { return m_lastStatus; }
    // First header line of the last answer that starts with the name, any letter case.
    std::string getHttpResponseHeader(const char* name = nullptr) const override;

    std::string tenancy;
    std::string region;

private:
    ScriptedReply NextReply(const RecordedRequest& request);

    std::map<std::string, std::deque<ScriptedReply>> m_keyed;
    std::deque<ScriptedReply> m_sequence;
    std::function<ScriptedReply(const RecordedRequest&)> m_fallback;
    std::vector<RecordedRequest> m_requests;
    size_t m_unscripted = 0;
    int64_t m_lastStatus = 0;
    std::vector<std::string> m_lastHeaders;
};

}  // namespace ocsdk_test
