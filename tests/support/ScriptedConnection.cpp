#include "support/ScriptedConnection.h"

#include "host/JTString.h"

namespace ocsdk_test {

using OracleCloudSDKWrapper::COracleCloudParser;

const char kScriptedTransportFailure[] =
    "No answer from [https://scripted.example.com]: Failed to connect to scripted.example.com port 443: Connection "
    "refused";

namespace {

// The query string is part of the key, so a reply for "/x" does not answer "/x?page=2".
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
    // The member default is 200, so a request that never left needs its status set to 0 here.
    reply.status = 0;
    reply.failureBeforeSend = std::move(lastError);
    return reply;
}

ExchangeScript::ExchangeScript() {
    m_fallback = [](const RecordedRequest&) {
        return ScriptedReply::Status(404, R"({"code":"NotAuthorizedOrNotFound","message":"not scripted"})");
    };
}

void ExchangeScript::On(HTTP_REQ_TYPE method, const std::string& path, ScriptedReply reply) {
    m_keyed[Key(method, path)].push_back(std::move(reply));
}

void ExchangeScript::Replace(HTTP_REQ_TYPE method, const std::string& path, ScriptedReply reply) {
    // Without the erase, On would queue the new reply behind the old ones, which would still
    // answer first.
    m_keyed.erase(Key(method, path));
    On(method, path, std::move(reply));
}

void ExchangeScript::Then(ScriptedReply reply) { m_sequence.push_back(std::move(reply)); }

void ExchangeScript::SetFallback(std::function<ScriptedReply(const RecordedRequest&)> responder) {
    m_fallback = std::move(responder);
}

std::vector<std::string> ExchangeScript::Described() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : m_requests) out.push_back(r.Describe());
    return out;
}

std::vector<std::string> ExchangeScript::Paths() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : m_requests) out.push_back(r.path);
    return out;
}

ScriptedReply ExchangeScript::Answer(const RecordedRequest& request) {
    m_requests.push_back(request);
    ScriptedReply reply;
    auto keyed = m_keyed.find(Key(request.method, request.path));
    if (keyed != m_keyed.end() && !keyed->second.empty()) {
        reply = keyed->second.front();
        // With A and B queued, the calls get A, B, B: the front is copied, and popped only while
        // another waits behind it.
        if (keyed->second.size() > 1) keyed->second.pop_front();
    } else if (!m_sequence.empty()) {
        reply = m_sequence.front();
        // Popped even when it is the last, so a used-up sequence hands over to the fallback.
        m_sequence.pop_front();
    } else {
        // ClearRequests does not reset this count.
        ++m_unscripted;
        reply = m_fallback(request);
    }
    m_lastHeaders.clear();
    // A failure text wins over the status, which may still hold its default of 200.
    m_lastStatus = reply.failureBeforeSend.empty() ? reply.status : 0;
    size_t start = 0;
    while (start < reply.headers.size()) {
        size_t end = reply.headers.find('\n', start);
        // Steps past the newline so each line keeps its ending: "A: 1\r\nB: 2" splits into "A:
        // 1\r\n" and "B: 2".
        end = end == std::string::npos ? reply.headers.size() : end + 1;
        m_lastHeaders.push_back(reply.headers.substr(start, end - start));
        start = end;
    }
    return reply;
}

// Returns the whole line, name and line ending included. The match is by prefix, so "opc-next"
// also finds "opc-next-page: T".
std::string ExchangeScript::Header(const char* name) const {
    if (!name || !*name) return std::string();
    for (const std::string& line : m_lastHeaders)
        if (JTString::StartsWith(line, name, true)) return line;
    return std::string();
}

std::vector<std::string> ExchangeScript::Headers(const char* name) const {
    return NQLibCurl::FindResponseHeaders(m_lastHeaders, name ? name : "");
}

ScriptedBaseConnection::ScriptedBaseConnection(COracleCloudParser* parser) : ScriptedExchange(parser) {}

bool ScriptedBaseConnection::sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                                     std::string& response, bool directoryListing, bool logErrors) {
    ++m_sendReqs;
    // One exchange per call, with no retry, whatever the status.
    return _sendReqFull(type, path, body, response, directoryListing, logErrors);
}

const char* const ScriptedConnection::kTenancy = "ocid1.tenancy.oc1..aaaatenancy";
const char* const ScriptedConnection::kRegion = "us-phoenix-1";

ScriptedConnection::ScriptedConnection(COracleCloudParser* parser, std::string tenancyId, std::string regionName)
    : ScriptedBaseConnection(parser), tenancy(std::move(tenancyId)), region(std::move(regionName)) {
    bConnected = true;
}

void ScriptedConnection::SetClassicAccount(const std::string& identityDomain, const std::string& user,
                                           OracleCloudSDKWrapper::EOracleServiceType service) {
    const bool compute = service == OracleCloudSDKWrapper::ORACLE_SERVICE_COMPUTE_CLASSIC;
    tenancy = compute ? "Compute-" + identityDomain : identityDomain;
    strUser = compute ? "/Compute-" + identityDomain + "/" + user : identityDomain + "/" + user;
    // Requests recorded from here on carry an empty region until setRegion is called.
    region.clear();
    setService(service);
}

}  // namespace ocsdk_test
