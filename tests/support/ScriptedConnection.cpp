#include "support/ScriptedConnection.h"

#include "host/JTString.h"

namespace ocsdk_test {

using OracleCloudSDKWrapper::COracleCloudParser;

namespace {

std::string Key(HTTP_REQ_TYPE method, const std::string& path) {
    return std::to_string(static_cast<int>(method)) + " " + path;
}

}  // namespace

std::string RecordedRequest::Describe() const {
    return JTString::Format("%s %d %s %s", NQLibCurl::GetHttpReqTypeString(method), static_cast<int>(service),
                            region.c_str(), path.c_str());
}

ScriptedReply ScriptedReply::Ok(std::string body, std::string headers) {
    ScriptedReply reply;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

ScriptedReply ScriptedReply::Status(int64_t status, std::string body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

ScriptedReply ScriptedReply::NotSent(std::string lastError) {
    ScriptedReply reply;
    reply.status = 0;
    reply.failureBeforeSend = std::move(lastError);
    return reply;
}

const char* const ScriptedConnection::kTenancy = "ocid1.tenancy.oc1..aaaatenancy";
const char* const ScriptedConnection::kRegion = "us-phoenix-1";

ScriptedConnection::ScriptedConnection(COracleCloudParser* parser, std::string tenancyId, std::string regionName)
    : COracleCloudBaseConnection(parser), tenancy(std::move(tenancyId)), region(std::move(regionName)) {
    bConnected = true;
    m_fallback = [](const RecordedRequest&) {
        return ScriptedReply::Status(404, R"({"code":"NotAuthorizedOrNotFound","message":"not scripted"})");
    };
}

void ScriptedConnection::SetClassicAccount(const std::string& identityDomain, const std::string& user,
                                           OracleCloudSDKWrapper::EOracleServiceType service) {
    const bool compute = service == OracleCloudSDKWrapper::ORACLE_SERVICE_COMPUTE_CLASSIC;
    tenancy = compute ? "Compute-" + identityDomain : identityDomain;
    strUser = compute ? "/Compute-" + identityDomain + "/" + user : identityDomain + "/" + user;
    region.clear();
    setService(service);
}

ScriptedConnection& ScriptedConnection::On(HTTP_REQ_TYPE method, const std::string& path, ScriptedReply reply) {
    m_keyed[Key(method, path)].push_back(std::move(reply));
    return *this;
}

ScriptedConnection& ScriptedConnection::Replace(HTTP_REQ_TYPE method, const std::string& path,
                                                ScriptedReply reply) {
    m_keyed.erase(Key(method, path));
    return On(method, path, std::move(reply));
}

ScriptedConnection& ScriptedConnection::Then(ScriptedReply reply) {
    m_sequence.push_back(std::move(reply));
    return *this;
}

void ScriptedConnection::SetFallback(std::function<ScriptedReply(const RecordedRequest&)> responder) {
    m_fallback = std::move(responder);
}

std::vector<std::string> ScriptedConnection::Described() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : m_requests) out.push_back(r.Describe());
    return out;
}

std::vector<std::string> ScriptedConnection::Paths() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : m_requests) out.push_back(r.path);
    return out;
}

ScriptedReply ScriptedConnection::NextReply(const RecordedRequest& request) {
    auto keyed = m_keyed.find(Key(request.method, request.path));
    if (keyed != m_keyed.end() && !keyed->second.empty()) {
        ScriptedReply reply = keyed->second.front();
        if (keyed->second.size() > 1) keyed->second.pop_front();
        return reply;
    }
    if (!m_sequence.empty()) {
        ScriptedReply reply = m_sequence.front();
        m_sequence.pop_front();
        return reply;
    }
    ++m_unscripted;
    return m_fallback(request);
}

bool ScriptedConnection::sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                                 std::string& response, bool directoryListing, bool logErrors) {
    return _sendReqFull(type, path, body, response, directoryListing, logErrors);
}

bool ScriptedConnection::_sendReqFull(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                                      std::string& response, bool directoryListing, bool) {
    RecordedRequest request{getService(), region, type, path, body, directoryListing};
    m_requests.push_back(request);
    const ScriptedReply reply = NextReply(request);
    m_lastHeaders.clear();
    response.clear();
    if (!reply.failureBeforeSend.empty()) {
        m_lastStatus = 0;
        recordOutcome(OracleCloudSDKWrapper::REQUEST_OUTCOME_NOT_SENT);
        SetLastError(reply.failureBeforeSend);
        return false;
    }
    m_lastStatus = reply.status;
    recordOutcome(reply.status == 0 ? OracleCloudSDKWrapper::REQUEST_OUTCOME_TRANSPORT_FAILURE
                                    : OracleCloudSDKWrapper::REQUEST_OUTCOME_HTTP_STATUS,
                  reply.status);
    response = reply.body;
    size_t start = 0;
    while (start < reply.headers.size()) {
        size_t end = reply.headers.find('\n', start);
        end = end == std::string::npos ? reply.headers.size() : end + 1;
        m_lastHeaders.push_back(reply.headers.substr(start, end - start));
        start = end;
    }
    return reply.status >= 200 && reply.status < 300;
}

std::string ScriptedConnection::getHttpResponseHeader(const char* name) const {
    if (!name || !*name) return std::string();
    for (const std::string& line : m_lastHeaders)
        if (JTString::StartsWith(line, name, true)) return line;
    return std::string();
}

}  // namespace ocsdk_test
