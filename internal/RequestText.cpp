/*
 * Decides whether an outside value may enter a request path or a search query, and encodes it
 * where a rule or query calls for that. BuildPath and CheckNames share Check, which tests for
 * emptiness, then length, then the characters through IsSafeName. A failed test ends in
 * Refusals::Refuse, whose constant false the callers pass straight on. Values quoted in a refusal
 * go through ForLog first.
 */
#include "internal/RequestText.h"

#include "host/JTString.h"
#include "interfaces/OracleCloudErrorHandler.h"

namespace OracleCloudSDKWrapper {
namespace internal {

namespace {

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 names, do not compare as
// negative and get refused as control characters.
bool IsForbiddenChar(unsigned char c, bool slashAllowed) {
    if (c < 0x20 || c == 0x7f || c == ' ') return true;
    switch (c) {
    case '/':
        return !slashAllowed;
    case '?':
    case '#':
    case '%':
    case '\\':
        return true;
    default:
        return false;
    }
}

// A ".." between separators (or at either end) would climb out of the
// collection the path names.
bool HasDotDotSegment(const std::string& value) {
    size_t start = 0;
    for (;;) {
        const size_t end = value.find('/', start);
        // Whole segments are compared, so "a/../b" is caught at its second segment while "a..b"
        // passes. After a trailing "/" the last segment has length 0.
        const size_t len = (end == std::string::npos ? value.size() : end) - start;
        if (len == 2 && value.compare(start, 2, "..") == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

bool Check(const Refusals& refusals, NameRule rule, const std::string& value, bool nonEmpty) {
    if (value.empty()) {
        if (!nonEmpty) return true;
        return refusals.Refuse("Refusing an empty identifier: the request would address a whole collection");
    }
    // Only the size is reported here, not the value.
    if (value.size() > kMaxNameLength)
        return refusals.Refuse(
            JTString::Format("Refusing identifier of %zu bytes: longer than %zu", value.size(), kMaxNameLength));
    if (!IsSafeName(value, rule))
        return refusals.Refuse("Refusing identifier [" + ForLog(value) + "]: not allowed in a request path");
    return true;
}

}  // namespace

std::string ForLog(const std::string& value) {
    // Cutting before encoding counts raw bytes and cannot split a percent escape.
    if (value.size() > 256) return JTString::PercentEncode(value.substr(0, 256)) + "...";
    return JTString::PercentEncode(value);
}

bool IsSafeName(const std::string& value, NameRule rule) {
    // Percent-encoding leaves dots as they are, so these two names would reach the path unchanged;
    // other bytes are taken care of by QueryValue in BuildPath.
    if (rule == NameRule::kEncodedSegment) return value != "." && value != "..";
    const bool slashAllowed = rule != NameRule::kSegment;
    if (rule == NameRule::kSegment && (value == "." || value == "..")) return false;
    if (rule == NameRule::kClassicFullName && !value.empty() && value[0] != '/') return false;
    for (unsigned char c : value)
        if (IsForbiddenChar(c, slashAllowed)) return false;
    if (slashAllowed && HasDotDotSegment(value)) return false;
    return true;
}

bool Refusals::Refuse(const std::string& text) const {
    // The text may hold percent escapes from ForLog, so it is passed as an argument and never as
    // the format.
    log.Error(func, "%s", text.c_str());
    if (lastError) lastError->SetLastError(text);
    return false;
}

bool BuildPath(const Refusals& refusals, const std::string& prefix, const std::string& name, NameRule rule,
               std::string& path, const std::string& suffix) {
    if (!Check(refusals, rule, name, true)) return false;
    path = prefix + (rule == NameRule::kEncodedSegment ? QueryValue(name) : name) + suffix;
    return true;
}

bool CheckNames(const Refusals& refusals, NameRule rule, std::initializer_list<std::string> values, bool nonEmpty) {
    for (const std::string& value : values)
        if (!Check(refusals, rule, value, nonEmpty)) return false;
    return true;
}

std::string QueryValue(const std::string& value) { return JTString::PercentEncode(value); }

std::string ClassicQueryValue(const std::string& value) { return JTString::PercentEncode(value, "/:@"); }

bool IsSafeSearchLiteral(const std::string& value) { return value.find_first_of("'\"\\") == std::string::npos; }

bool CheckSearchLiteral(const Refusals& refusals, const std::string& value) {
    if (IsSafeSearchLiteral(value)) return true;
    return refusals.Refuse("Refusing identifier [" + ForLog(value) + "]: not allowed in a search query");
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
