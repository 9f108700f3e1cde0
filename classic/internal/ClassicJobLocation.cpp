/*
 * Turns the location of a job, as a service reports it, into a checked path relative to the
 * connection's own endpoint. HeaderValue extracts the value from a header line; JobLocationPath
 * splits an absolute location, compares it with the configured server, strips the server's base
 * path and passes the rest to BuildPath. A location on a different server is refused, and the
 * caller's path is written only on success.
 */
#include "classic/internal/ClassicJobLocation.h"

#include <cctype>

#include "host/JTString.h"

namespace OracleCloudSDKWrapper {
namespace internal {

namespace {

const char kHttps[] = "https";

// Host names compare without case; the https port may be written or not.
std::string NormalAuthority(std::string authority) {
    // "HOST:443" and "host" both become "host"; any other port is kept and so must match.
    JTString::ToLower(authority);
    const std::string defaultPort = ":443";
    if (authority.size() > defaultPort.size() &&
        authority.compare(authority.size() - defaultPort.size(), defaultPort.size(), defaultPort) == 0)
        authority.resize(authority.size() - defaultPort.size());
    return authority;
}

struct Url {
    std::string scheme;
    std::string authority;
    std::string path;  // from the "/" after the authority, or empty
};

// rest is what follows "//": authority, then the path.
void SplitAuthority(const std::string& rest, Url& url) {
    // Without a slash the whole text is the authority. The path needs its own test, since substr
    // throws when started at npos.
    const size_t slash = rest.find('/');
    url.authority = rest.substr(0, slash);
    url.path = slash == std::string::npos ? std::string() : rest.substr(slash);
}

// "scheme://..." or "//..."; false for a relative reference.
bool ParseAbsolute(const std::string& text, const std::string& defaultScheme, Url& url) {
    // Tested first because "//host/x" has no scheme and would otherwise pass for a relative path.
    if (JTString::StartsWith(text, "//")) {
        url.scheme = defaultScheme;
        SplitAuthority(text.substr(2), url);
        return true;
    }
    const size_t sep = text.find("://");
    if (sep == std::string::npos || sep == 0) return false;
    for (size_t i = 0; i < sep; ++i) {
        const char c = text[i];
        if (!isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    url.scheme = text.substr(0, sep);
    SplitAuthority(text.substr(sep + 3), url);
    return true;
}

// The connection puts "https://" before a server written without it.
Url ServerUrl(const std::string& server) {
    Url url;
    url.scheme = kHttps;
    const std::string rest = JTString::StartsWith(server, "https://", true) ? server.substr(8) : server;
    // Trailing slashes are dropped so that the caller can add exactly one when comparing:
    // "host/api/" gives the path "/api".
    SplitAuthority(rest, url);
    while (!url.path.empty() && url.path.back() == '/') url.path.pop_back();
    return url;
}

}  // namespace

std::string HeaderValue(const std::string& line, const std::string& name) {
    // The colon must follow the name directly, so "Location" does not match "Location-Id: 5". The
    // size test keeps the index inside the line.
    if (!JTString::StartsWith(line, name, true) || line.size() <= name.size() || line[name.size()] != ':')
        return std::string();
    std::string value = line.substr(name.size() + 1);
    JTString::Trim(value, " \t\r\n");
    return value;
}

bool JobLocationPath(const Refusals& refusals, const std::string& server, const std::string& location,
                     std::string& path) {
    std::string relative;
    Url url;
    if (ParseAbsolute(location, kHttps, url)) {
        // With a server path of "/api", "/api/jobs/7" is accepted and ends as "jobs/7", while
        // "/apix/jobs/7" is refused because the comparison includes the slash.
        const Url own = ServerUrl(server);
        if (!JTString::EqualsNoCase(url.scheme, own.scheme) ||
            NormalAuthority(url.authority) != NormalAuthority(own.authority) ||
            (!own.path.empty() && !JTString::StartsWith(url.path, own.path + "/")))
            return refusals.Refuse("Refusing job location on another server than the connection's");
        relative = url.path.substr(own.path.size());
    } else {
        // A relative location is taken as already below the endpoint, so no base path is removed
        // from it.
        relative = location;
    }
    if (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
    std::string checked;
    if (!BuildPath(refusals, std::string(), relative, NameRule::kClassicName, checked)) return false;
    path = checked;
    return true;
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
