#pragma once

// Checks and encodings for outside values that go into request texts of
// either cloud generation. A value taken from a caller or a reply must never
// add a path segment, a query argument or a clause of a search query, and an
// empty name must never turn a request on one object into one on a whole
// collection.

#include <initializer_list>
#include <string>

#include "host/Export.h"
#include "host/OtDebug.h"

namespace OracleCloudSDKWrapper {

class COracleCloudErrorHandler;

namespace internal {

// What a name inserted into a path may hold.
enum class NameRule {
    // One path segment (OCI identifiers, object-storage names): no "/", "?",
    // "#", "%", "\", white space or control character, and not "." or "..".
    kSegment,
    // A Classic object name: "/" separates its containers, so it may hold
    // "/", but no ".." segment and none of the other characters above.
    kClassicName,
    // A Classic full name: a Classic name that begins with "/".
    kClassicFullName,
    // An object-storage name (namespace, bucket, object): any bytes, which
    // BuildPath percent-encodes into one segment; only "." and "..", dot
    // segments on the wire, are refused.
    kEncodedSegment,
};

// Whether the value may stand where the rule applies. The empty value passes
// (see BuildPath for the empty case).
OCSDK_EXPORT bool IsSafeName(const std::string& value, NameRule rule);

// Where a refusal is reported: the log, the calling function and, when the
// object has one, its last-error holder.
struct Refusals {
    const OtDebug& log;
    const char* func;
    COracleCloudErrorHandler* lastError = nullptr;

    // Error line under func and the same text as the last error; false.
    bool Refuse(const std::string& text) const;

    // The same place without the last error, for a refusal the call steps
    // over and goes on: its text must not become the message of a later,
    // unrelated failure.
    Refusals LogOnly() const { return Refusals{log, func, nullptr}; }
};

// prefix + name + suffix into path (the name percent-encoded under
// kEncodedSegment). Refuses (nothing written to path) a name that is empty
// or breaks the rule.
OCSDK_EXPORT bool BuildPath(const Refusals& refusals, const std::string& prefix, const std::string& name, NameRule rule,
                            std::string& path, const std::string& suffix = std::string());

// Each value checked as BuildPath checks its name, the empty value allowed
// unless nonEmpty is set; the first refused one is reported.
OCSDK_EXPORT bool CheckNames(const Refusals& refusals, NameRule rule, std::initializer_list<std::string> values,
                             bool nonEmpty = false);

// The value percent-encoded for an OCI query string; the RFC 3986 unreserved
// characters (letters, digits, "-", ".", "_", "~") stay as they are.
OCSDK_EXPORT std::string QueryValue(const std::string& value);

// The value percent-encoded for a Classic query string: as QueryValue, with
// "/", ":" and "@" kept too, so real Classic names go out byte for byte.
OCSDK_EXPORT std::string ClassicQueryValue(const std::string& value);

// The value as a log line may show it: percent-encoded, so that it cannot
// break the line, and cut after 256 bytes.
OCSDK_EXPORT std::string ForLog(const std::string& value);

// False when the value holds a quote or a backslash, so that it cannot end
// the quoted literal of a search query.
OCSDK_EXPORT bool IsSafeSearchLiteral(const std::string& value);
OCSDK_EXPORT bool CheckSearchLiteral(const Refusals& refusals, const std::string& value);

// Values longer than this are refused before any request.
constexpr size_t kMaxNameLength = 8192;

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
