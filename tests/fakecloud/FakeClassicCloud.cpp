/*
 * Plays the server side of two HTTPS services, a cookie-session compute API and a
 * Basic-authenticated platform API, and lets test handlers run behind their access checks. A
 * request reaches a handler through the catch-all route or a route added later; on both paths
 * checkCompute or checkPaaS runs first, and a reply with a nonzero status stops it there. A login
 * adds a token to the live set, and compute requests must present one of those tokens until an
 * expiry removes it. Tokens, counters and the two service handlers share m_stateMutex, which is
 * not held while a handler runs.
 */
#include "fakecloud/FakeClassicCloud.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <initializer_list>
#include <utility>

#include "support/TestSecrets.h"

namespace fakecloud {

const char FakeClassicCloud::kComputeHost[] = "compute.uscom-central-1.oraclecloud.com";
const char FakeClassicCloud::kPaasHost[] = "dbaas.oraclecloud.com";
const char FakeClassicCloud::kExpiredTokenBody[] = "{\"message\": \"Authorization token is invalid\"}";
const char FakeClassicCloud::kRouteCookie[] = "compute-route=zone-b";

namespace {

const char kComputeType[] = "application/oracle-compute-v3+json";
const char kComputeDirectoryType[] = "application/oracle-compute-v3+directory+json";
// Each prefix ends in a slash, so what remains of a path after it starts directly with the
// identity domain.
const char* const kPaasPrefixes[] = {"/paas/service/dbcs/api/v1.1/instances/", "/paas/api/v1.1/instancemgmt/"};

// The result includes the surrounding quotes, so callers can splice it into a JSON text as it is.
// Passing the size keeps an embedded NUL from cutting the text short.
std::string jsonString(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string base64(const std::string& bytes) {
    // Four characters for every started group of three bytes, plus the NUL that EVP_EncodeBlock
    // writes. For 4 bytes that is 4 * 2 + 1 = 9; the call returns 8, and the resize below drops
    // the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// True when one "name=value" pair of a Cookie header equals pair.
bool cookieHeaderHolds(const std::string& header, const std::string& pair) {
    size_t start = 0;
    // With <=, an empty header or a trailing ';' still gives one last empty piece; start then
    // becomes size + 1 and the loop ends. Whole trimmed pairs are compared, so a token ending in
    // "-1" does not match a cookie whose token ends in "-12".
    while (start <= header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string::npos) end = header.size();
        if (trim(header.substr(start, end - start)) == pair) return true;
        start = end + 1;
    }
    return false;
}

Reply refusal(int status, const std::string& message) { return FakeClassicCloud::ClassicError(status, message); }

// The platform-service prefix the path starts with; empty for none.
std::string paasPrefixOf(const std::string& path) {
    for (const char* prefix : kPaasPrefixes)
        if (path.compare(0, std::string(prefix).size(), prefix) == 0) return prefix;
    return std::string();
}

bool hasBodyMethod(const std::string& method) { return method == "POST" || method == "PUT" || method == "PATCH"; }

std::string lower(std::string text) {
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A media type of the platform services: one of types, with at most the
// parameter "charset=utf-8" (any case, quoted or not), as the services
// document and take it.
bool platformMediaType(const std::string& value, std::initializer_list<const char*> types) {
    const size_t semicolon = value.find(';');
    // Without a semicolon the count is npos and the whole value is taken. The value is lowered but
    // the entries of types are not, so those must be written in lower case to match.
    const std::string type = lower(trim(value.substr(0, semicolon)));
    bool known = false;
    for (const char* t : types) known = known || type == t;
    if (!known) return false;
    if (semicolon == std::string::npos) return true;
    // Everything after the first semicolon counts as one parameter, so "application/json;
    // charset=utf-8; x=1" is refused, as is a bare trailing semicolon.
    std::string parameter = lower(trim(value.substr(semicolon + 1)));
    return parameter == "charset=utf-8" || parameter == "charset=\"utf-8\"";
}

const char kJsonType[] = "application/json";
// The documented request type of a database service creation.
const char kDbCreationType[] = "application/vnd.com.oracle.oracloud.provisioning.service+json";
// Must stay equal to an entry of kPaasPrefixes: checkPaaS compares it with what paasPrefixOf
// returned to recognise a creation.
const char kDbInstancesPrefix[] = "/paas/service/dbcs/api/v1.1/instances/";

}  // namespace

FakeClassicCloud::FakeClassicCloud(const TestCA& ca, Account account) : FakeServer(ca), m_account(std::move(account)) {
    // Login needs the route of its own below, because this one leads to checkCompute, which
    // demands a session cookie that a client has only after logging in.
    Route("*", "/", [this](const RecordedRequest& r, const Captures& c) { return serve(r, c); });
    Route("*", "/authenticate/", [this](const RecordedRequest& r, const Captures&) { return login(r); });
}

Reply FakeClassicCloud::ClassicError(int status, const std::string& message) {
    return Reply::Json(status, "{\"message\": " + jsonString(message) + "}");
}

Reply FakeClassicCloud::serve(const RecordedRequest& request, const Captures& captures) {
    // Any host other than the platform one is treated as compute, and checkCompute answers 404 if
    // it is not the compute host either.
    const bool paas = request.Header("Host") == kPaasHost;
    Reply refused = paas ? checkPaaS(request) : checkCompute(request);
    if (refused.status) return refused;
    Handler handler;
    {
        // The handler is copied under the lock and called after its release. A handler may
        // therefore call SessionCookie, Logins or ServeCompute, which take the same non-recursive
        // mutex, and may be replaced while a request is running.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        handler = paas ? m_paasHandler : m_computeHandler;
    }
    return handler ? handler(request, captures) : refusal(404, "Not found");
}

void FakeClassicCloud::ServeCompute(Handler handler) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_computeHandler = std::move(handler);
}

void FakeClassicCloud::ServePaaS(Handler handler) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_paasHandler = std::move(handler);
}

std::vector<std::string> FakeClassicCloud::HostNames() { return {kComputeHost, kPaasHost}; }

std::string FakeClassicCloud::ComputeUser() const {
    return "/Compute-" + m_account.identityDomain + "/" + m_account.user;
}

std::string FakeClassicCloud::PaasUser() const { return m_account.identityDomain + "/" + m_account.paasUser; }

std::string FakeClassicCloud::ExpectedLoginBody() const {
    return "{\"password\": " + jsonString(m_account.password) + ", \"user\": " + jsonString(ComputeUser()) + "}";
}

std::string FakeClassicCloud::SessionCookie() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_latestToken.empty() ? std::string() : "nimbula=" + m_latestToken;
}

int FakeClassicCloud::Logins() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_logins;
}

void FakeClassicCloud::ExpireSessionAfter(int after, int times) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // With after = 2 and times = 1, two requests with a live session pass and the third gets 401.
    // A new call overwrites what is left of an earlier one.
    m_expireAfter = after;
    m_expireTimes = times;
}

Reply FakeClassicCloud::login(const RecordedRequest& request) {
    if (request.method != "POST" || request.path != "/authenticate/" || request.Header("Host") != kComputeHost)
        return refusal(404, "Not found");
    if (request.Header("Content-Type") != kComputeType) return refusal(415, "Unsupported media type");
    rapidjson::Document body;
    body.Parse(request.body.c_str(), request.body.size());
    // Call this only once the body is known to be an object, since FindMember requires one; the
    // condition below tests IsObject first for that reason. A member that is not a string counts
    // as missing and leads to 400.
    const auto member = [&body](const char* name) -> const rapidjson::Value* {
        auto found = body.FindMember(name);
        return found != body.MemberEnd() && found->value.IsString() ? &found->value : nullptr;
    };
    if (body.HasParseError() || !body.IsObject() || !member("user") || !member("password"))
        return refusal(400, "Bad request");
    const auto equals = [](const rapidjson::Value* v, const std::string& text) {
        // Built from the stored length, so a value with an embedded NUL is compared in full.
        return std::string(v->GetString(), v->GetStringLength()) == text;
    };
    if (!equals(member("user"), ComputeUser()) || !equals(member("password"), m_account.password))
        return refusal(401, "Incorrect username or password");
    // Only an accepted login gets this far, so refused attempts change neither the count nor the
    // tokens. The growing serial makes each token distinct, and earlier ones stay in the set.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    ++m_logins;
    m_latestToken = std::string("session-") + ocsdk_test::secrets::kMark + "-" + std::to_string(++m_tokenSerial);
    m_tokens.insert(m_latestToken);
    ocsdk_test::secrets::Note(m_latestToken);
    Reply reply;
    reply.status = 204;
    reply.contentType.clear();
    reply.Header("Set-Cookie", std::string(kRouteCookie) + "; Path=/; Secure");
    reply.Header("Set-Cookie", "nimbula=" + m_latestToken + "; Path=/; Max-Age=1800; Secure; HttpOnly");
    return reply;
}

Reply FakeClassicCloud::checkCompute(const RecordedRequest& request) {
    if (request.Header("Host") != kComputeHost) return refusal(404, "Not found");
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        const std::string cookie = request.Header("Cookie");
        // Any live token is accepted, not just the latest. A missing, unknown or ended one gets
        // the same 401 body as a forced expiry.
        auto live = m_tokens.begin();
        while (live != m_tokens.end() && !cookieHeaderHolds(cookie, "nimbula=" + *live)) ++live;
        if (live == m_tokens.end()) return Reply::Json(401, kExpiredTokenBody);
        // The countdown moves only while expiries are pending and only for requests with a live
        // session. It runs before the header checks below, so a request later refused with 406 or
        // 415 has still used up one step.
        if (m_expireTimes > 0 && m_expireAfter-- <= 0) {
            --m_expireTimes;
            // Undoes the decrement below zero, so with expiries left the next request with a live
            // session is ended at once.
            m_expireAfter = 0;
            // Compared before the erase, which invalidates the iterator. SessionCookie then
            // returns an empty string until the next login, even if older sessions are still live.
            if (*live == m_latestToken) m_latestToken.clear();
            m_tokens.erase(live);
            return Reply::Json(401, kExpiredTokenBody);
        }
    }
    std::string accept = request.Header("Accept");
    if (accept != kComputeType && accept != kComputeDirectoryType) return refusal(406, "Not acceptable");
    if (hasBodyMethod(request.method) && request.Header("Content-Type") != kComputeType)
        return refusal(415, "Unsupported media type");
    Reply pass;
    // Zero is the signal to go on: serve and the route wrappers return any other status to the
    // client unchanged.
    pass.status = 0;
    return pass;
}

Reply FakeClassicCloud::checkPaaS(const RecordedRequest& request) const {
    if (request.Header("Host") != kPaasHost) return refusal(404, "Not found");
    // Credentials are checked before the path, so a wrong password gives 401 even for an unknown
    // path or another domain. The tenant header must appear exactly once; a repeated one is
    // refused even with the right value.
    if (request.Header("Authorization") != "Basic " + base64(m_account.paasUser + ":" + m_account.password) ||
        request.HeaderCount("X-ID-TENANT-NAME") != 1 || request.Header("X-ID-TENANT-NAME") != m_account.identityDomain)
        return refusal(401, "Unauthorized");
    // Every resource lives below the identity domain: the path names it, and
    // it must be the tenant's own.
    const std::string prefix = paasPrefixOf(request.path);
    // For "/paas/api/v1.1/instancemgmt/usoracle12345/x" the rest is "usoracle12345/x" and the
    // domain "usoracle12345". Without a known prefix the rest is the whole path, which the next
    // check turns into 404.
    const std::string rest = request.path.substr(prefix.size());
    const std::string domain = rest.substr(0, rest.find('/'));
    if (prefix.empty() || domain.empty()) return refusal(404, "Not found");
    if (domain != m_account.identityDomain) return refusal(403, "Forbidden");
    if (!platformMediaType(request.Header("Accept"), {kJsonType})) return refusal(406, "Not acceptable");
    // The creation of a database service, a POST to its domain's instances,
    // also takes the service's vendor type.
    const bool dbCreation =
        request.method == "POST" && prefix == kDbInstancesPrefix && (rest == domain || rest == domain + "/");
    if (hasBodyMethod(request.method) &&
        !(dbCreation ? platformMediaType(request.Header("Content-Type"), {kJsonType, kDbCreationType})
                     : platformMediaType(request.Header("Content-Type"), {kJsonType})))
        return refusal(415, "Unsupported media type");
    Reply pass;
    pass.status = 0;
    return pass;
}

void FakeClassicCloud::RouteCompute(const std::string& method, const std::string& pathPrefix, Handler handler) {
    // The handler is captured by value because the route outlives this call. The check runs anew
    // on each request, so a session that ended in between is noticed.
    Route(method, pathPrefix, [this, handler](const RecordedRequest& r, const Captures& c) {
        Reply refused = checkCompute(r);
        return refused.status ? refused : handler(r, c);
    });
}

void FakeClassicCloud::RoutePaaS(const std::string& method, const std::string& pathPrefix, Handler handler) {
    Route(method, pathPrefix, [this, handler](const RecordedRequest& r, const Captures& c) {
        Reply refused = checkPaaS(r);
        return refused.status ? refused : handler(r, c);
    });
}

}  // namespace fakecloud
