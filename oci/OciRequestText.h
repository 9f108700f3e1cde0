#pragma once

// Checks and encodings for outside values that go into OCI request texts.
// A value taken from a caller or a reply must never add a path segment, a
// query argument or a clause of a search query.

#include <initializer_list>
#include <string>

#include "host/Export.h"
#include "host/OtDebug.h"

namespace OracleCloudSDKWrapper {

// False when the value cannot stand as one path segment: it holds "/", "?",
// "#", "%", "\", white space or a control character, or is "." or "..".
// The empty value passes.
OCSDK_EXPORT bool IsSafePathSegment(const std::string& value);

// The value percent-encoded for a query string; the RFC 3986 unreserved
// characters (letters, digits, "-", ".", "_", "~") stay as they are.
OCSDK_EXPORT std::string QueryValue(const std::string& value);

// False when the value holds a quote or a backslash, so that it cannot end
// the quoted literal of a search query.
OCSDK_EXPORT bool IsSafeSearchLiteral(const std::string& value);

// IsSafePathSegment over every value; the first refused one is logged as an
// Error under func.
OCSDK_EXPORT bool CheckPathSegments(const OtDebug& log, const char* func,
                                    std::initializer_list<std::string> values);

// IsSafeSearchLiteral with the same logging.
OCSDK_EXPORT bool CheckSearchLiteral(const OtDebug& log, const char* func, const std::string& value);

}  // namespace OracleCloudSDKWrapper
