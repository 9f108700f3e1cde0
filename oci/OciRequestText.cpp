#include "oci/OciRequestText.h"

namespace OracleCloudSDKWrapper {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

bool IsSafePathSegment(const std::string& value) {
    if (value == "." || value == "..") return false;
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

std::string QueryValue(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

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
