/*
 * Checks identifiers before they are put into a request path or a quoted search text, and
 * percent-encodes values; the two Check functions add a log line to the plain tests and stop at
 * the first refusal.
 */
#include "oci/OciRequestText.h"

#include "host/JTString.h"

namespace OracleCloudSDKWrapper {

bool IsSafePathSegment(const std::string& value) {
    // Only a whole value of dots is refused here, since it would act as a path step; "a..b"
    // passes.
    if (value == "." || value == "..") return false;
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 names, do not turn negative and
    // count as control characters.
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7f || c == ' ') return false;
        switch (c) {
        case '/':
        case '?':
        case '#':
        case '%':
        case '\\':
            return false;
        default:
            break;
        }
    }
    return true;
}

std::string QueryValue(const std::string& value) { return JTString::PercentEncode(value); }

bool IsSafeSearchLiteral(const std::string& value) { return value.find_first_of("'\"\\") == std::string::npos; }

// The refused value is shown encoded so that it cannot break the log line.
bool CheckPathSegments(const OtDebug& log, const char* func, std::initializer_list<std::string> values) {
    for (const std::string& value : values) {
        if (!IsSafePathSegment(value)) {
            log.Error(func, "Refusing identifier [%s]: not allowed in a request path", QueryValue(value).c_str());
            return false;
        }
    }
    return true;
}

bool CheckSearchLiteral(const OtDebug& log, const char* func, const std::string& value) {
    if (IsSafeSearchLiteral(value)) return true;
    log.Error(func, "Refusing identifier [%s]: not allowed in a search query", QueryValue(value).c_str());
    return false;
}

}  // namespace OracleCloudSDKWrapper
