#pragma once

#include <ctime>
#include <map>
#include <string>

// Checks OCI HTTP signatures the way the service does, for the fake cloud.
namespace fakecloud {

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

using HeaderMap = std::multimap<std::string, std::string, NoCaseLess>;

// Copies any multimap-like header container (e.g. the HTTP server's).
template <class Headers>
HeaderMap ToHeaderMap(const Headers& headers) {
    return HeaderMap(headers.begin(), headers.end());
}

struct SignatureCheck {
    bool ok = false;
    std::string code;     // "NotAuthenticated" on failure
    std::string message;  // what did not match
    std::string keyId;    // the key that signed, once parsed
};

// keyId ("tenancy/user/fingerprint") -> PEM public key ("PUBLIC KEY").
using PublicKeyMap = std::map<std::string, std::string>;

// Allowed distance between the request's Date (or X-Date, when that is the
// one signed) and now.
constexpr long kMaxClockSkewSeconds = 300;

// target is the request target exactly as received (path and query).
// As the service: version="1" is required; "x-date" may be signed in place of
// "date"; a body method signs content-length, content-type (application/json)
// and x-content-sha256, except an object-storage PUT, which may leave them out
// and send any content type; body headers that are signed must match the body.
SignatureCheck VerifyOciSignature(const std::string& method, const std::string& target, const HeaderMap& headers,
                                  const std::string& body, const PublicKeyMap& keys, time_t now);

// Base64 (standard alphabet, padded) of the body's SHA-256, as "x-content-sha256" carries it.
std::string ContentSha256(const std::string& body);

// Parses an IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"); false when malformed.
bool ParseImfFixdate(const std::string& text, time_t& out);

}  // namespace fakecloud
