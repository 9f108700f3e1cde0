/*
 * Answers HTTPS requests as a set of regional cloud service hosts, letting a route's handler run
 * only after the request's host and signature have been verified. Every handler registered through
 * Route is wrapped by guarded, so a request passes through gate, which calls check first. A
 * refusal is recorded and answered with 401; an accepted request takes the first matching scripted
 * reply, or else reaches its handler. Keys, queue, rejections and the verified count share
 * m_mutex, while the host set is filled in the constructor and only read here afterwards.
 */
#include "fakecloud/FakeOciCloud.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

#include "host/Clock.h"

namespace fakecloud {

namespace {

const char* const kServicePrefixes[] = {"iaas.", "identity.", "database.", "objectstorage.", "query."};

bool startsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal instead of throwing, and an empty prefix
    // matches every text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool methodMatches(const std::string& wanted, const std::string& method) {
    return wanted == "*" || strcasecmp(wanted.c_str(), method.c_str()) == 0;
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values
    // other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

const char* statusCode(int status) {
    switch (status) {
    case 400:
        return "InvalidParameter";
    case 401:
        return "NotAuthenticated";
    case 404:
        return "NotAuthorizedOrNotFound";
    case 409:
        return "Conflict";
    case 429:
        return "TooManyRequests";
    case 500:
        return "InternalServerError";
    case 503:
        return "ServiceUnavailable";
    default:
        return "Error";
    }
}

}  // namespace

// Derives the regions from the wildcard names in the test certificate, so that TLS to their hosts
// can succeed.
std::vector<std::string> FakeOciCloud::DefaultRegions() {
    std::vector<std::string> regions;
    const std::string suffix = std::string(".") + kDomain;
    for (const auto& name : TestCA::DefaultServerNames()) {
        // "*.<region>.oraclecloud.com"
        if (!startsWith(name, "*.") || name.size() <= 2 + suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // For "*.eu-frankfurt-1.oraclecloud.com", 32 characters less 2 for "*." and 16 for the
        // suffix leaves the 14 of "eu-frankfurt-1".
        std::string region = name.substr(2, name.size() - 2 - suffix.size());
        // A remainder with a dot, such as "a.b", is more than one label and is skipped.
        if (region.find('.') == std::string::npos) regions.push_back(region);
    }
    return regions;
}

std::vector<std::string> FakeOciCloud::ServiceHosts(const std::string& region) {
    std::vector<std::string> hosts;
    for (const char* prefix : kServicePrefixes) hosts.push_back(prefix + region + "." + kDomain);
    return hosts;
}

FakeOciCloud::FakeOciCloud(const TestCA& ca, const std::vector<std::string>& regions) : FakeServer(ca) {
    for (const auto& region : regions)
        for (const auto& host : ServiceHosts(region)) m_hosts.insert(host);
    // Unrouted requests are verified too before they get their 404.
    FakeServer::Route("*", "", guarded([](const RecordedRequest&, const Captures&) { return NotFound(); }));
}

std::vector<std::string> FakeOciCloud::HostNames() const {
    return std::vector<std::string>(m_hosts.begin(), m_hosts.end());
}

void FakeOciCloud::RegisterKey(const std::string& keyId, const std::string& publicPem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keys[keyId] = publicPem;
}

void FakeOciCloud::Route(const std::string& method, const std::string& pathPrefix, Handler handler) {
    // The qualified call reaches the base class; an unqualified one would come back here and
    // recurse without end.
    FakeServer::Route(method, pathPrefix, guarded(std::move(handler)));
}

void FakeOciCloud::Route(const std::string& method, const std::regex& pathPattern, Handler handler) {
    FakeServer::Route(method, pathPattern, guarded(std::move(handler)));
}

void FakeOciCloud::Enqueue(Reply reply, const std::string& method, const std::string& pathPrefix) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(Queued{method, pathPrefix, std::move(reply)});
}

void FakeOciCloud::EnqueueStatuses(const std::vector<int>& statuses, const std::string& method,
                                   const std::string& pathPrefix) {
    // Each status becomes a one-time reply, in list order: {503, 200} gives one error and then an
    // empty JSON object.
    for (int status : statuses)
        Enqueue(status < 300 ? Reply::Json(status, "{}")
                             : OciError(status, statusCode(status), "Scripted answer " + std::to_string(status)),
                method, pathPrefix);
}

std::vector<std::string> FakeOciCloud::Rejections() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rejections;
}

size_t FakeOciCloud::VerifiedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_verified;
}

Reply FakeOciCloud::OciError(int status, const std::string& code, const std::string& message) {
    return Reply::Json(status, "{\"code\": " + jsonString(code) + ", \"message\": " + jsonString(message) + "}");
}

Reply FakeOciCloud::Page(int status, std::string body, const std::string& nextPage) {
    Reply r = Reply::Json(status, std::move(body));
    if (!nextPage.empty()) r.Header("opc-next-page", nextPage);
    return r;
}

Handler FakeOciCloud::guarded(Handler handler) {
    // The lambda copies the handler but holds only a pointer to this cloud, so the routes must not
    // run after it is destroyed.
    return [this, handler](const RecordedRequest& request, const Captures& captures) {
        return gate(request, captures, handler);
    };
}

// Returns an empty string for an accepted request, otherwise the reason for refusing it.
std::string FakeOciCloud::check(const RecordedRequest& request) {
    // The request line as it came over the wire, not as the HTTP layer decoded it.
    std::string method = request.method, target = request.target;
    if (!request.raw.empty()) {
        std::string line = request.raw.substr(0, request.raw.find("\r\n"));
        // The target lies between the first and the last space: "GET /a%20b HTTP/1.1" gives
        // "/a%20b", still encoded as the client signed it. A single space makes both positions
        // equal and leaves no target.
        size_t s1 = line.find(' '), s2 = line.rfind(' ');
        if (s1 == std::string::npos || s2 == s1) return "Malformed request line";
        method = line.substr(0, s1);
        target = line.substr(s1 + 1, s2 - s1 - 1);
    }
    if (request.HeaderCount("host") != 1) return "The request carries no single Host header";
    const std::string host = lower(request.Header("host"));
    if (!m_hosts.count(host)) return "Host [" + host + "] is not a service host of this cloud";
    // Without a server name from the TLS layer this comparison is skipped.
    if (!request.serverName.empty() && lower(request.serverName) != host)
        return "Host [" + host + "] differs from the TLS server name [" + request.serverName + "]";

    // Copying the keys lets the signature be verified without holding the mutex.
    PublicKeyMap keys;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        keys = m_keys;
    }
    SignatureCheck result =
        VerifyOciSignature(method, target, ToHeaderMap(request.headers), request.body, keys, ocsdk::clock::Now());
    return result.ok ? std::string() : result.message;
}

Reply FakeOciCloud::gate(const RecordedRequest& request, const Captures& captures, const Handler& handler) {
    std::string refusal = check(request);
    std::unique_lock<std::mutex> lock(m_mutex);
    // A refused request leaves the queue untouched, so a scripted reply waits for the next request
    // that verifies.
    if (!refusal.empty()) {
        m_rejections.push_back(refusal);
        return OciError(401, "NotAuthenticated", refusal);
    }
    ++m_verified;
    // The oldest matching entry wins, not simply the front one: with a GET entry queued before a
    // "*" entry with an empty prefix, a POST takes the second and the first stays.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (methodMatches(it->method, request.method) && startsWith(request.path, it->prefix)) {
            // The reply is moved out before erase destroys its entry.
            Reply reply = std::move(it->reply);
            m_queue.erase(it);
            return reply;
        }
    }
    // Handlers may call back into the cloud (keys, queue), so not under the lock.
    lock.unlock();
    return handler(request, captures);
}

}  // namespace fakecloud
