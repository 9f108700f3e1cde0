/*
 * Supplies the byte and number checks that ReadJson relies on: UTF-8 validation before parsing,
 * the search for surrogates in decoded strings, and the conversion of number texts. The functions
 * share no state. When the reader refuses a number as too big, StandInLongNumbers rewrites the
 * working copy without moving a byte, so that on the second pass ReadJsonNumber still finds the
 * real digits at the same offset in the original text.
 */
#include "json/internal/JsonReading.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace OracleCloudSDKWrapper {
namespace internal {

namespace {

// from_chars reports success even when it stops early, as it does after the "12" of "12x", so the
// end pointer has to match as well.
bool ConvertedWhole(const std::from_chars_result& res, const char* end) {
    return res.ec == std::errc() && res.ptr == end;
}

// For a number text beyond the range of double: whether its magnitude is
// at least 1, so that it overflowed rather than underflowed. The text is
// not zero (zero is always in range).
bool AtLeastOne(const char* p, const char* end) {
    if (p != end && *p == '-') ++p;
    // Decimal exponent of the first non-zero digit of the mantissa.
    int64_t scale = 0;
    bool found = false;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        if (found)
            ++scale;
        else
            found = *p != '0';
    }
    if (p != end && *p == '.') {
        for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
            if (!found) {
                // Zeros right after the point push the first non-zero digit down: for "0.001"
                // scale ends at -3.
                --scale;
                found = *p != '0';
            }
        }
    }
    int64_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+')) ++p;
        // Any exponent this large is out of range whatever the mantissa.
        const int64_t kSaturated = int64_t(1) << 40;
        for (; p != end && *p >= '0' && *p <= '9'; ++p) exponent = std::min(exponent * 10 + (*p - '0'), kSaturated);
        if (negative) exponent = -exponent;
    }
    // "0.001e5" gives -3 + 5 = 2, so the magnitude is at least 1; "123.4e-400" gives 2 - 400 =
    // -398, an underflow.
    return scale + exponent >= 0;
}

}  // namespace

bool IsUtf8(const unsigned char* p, size_t n) {
    const uint64_t kHighBits = 0x8080808080808080ull;
    size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes are passed in one step. memcpy is used because p + i need not be
        // aligned for a 64-bit load.
        if (n - i >= 8) {
            uint64_t word;
            memcpy(&word, p + i, sizeof word);
            if (!(word & kHighBits)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would encode a surrogate.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            // After F0 a second byte below 90 would be overlong; after F4 one above 8F would
            // exceed U+10FFFF.
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            // Ends here for a stray continuation byte (80 to BF), for C0 and C1, which could only
            // begin overlong forms, and for F5 and above.
            return false;
        }
        // The length test comes first, so a sequence cut off at the end is refused before its
        // missing bytes are read.
        if (n - i < len || p[i + 1] < lo || p[i + 1] > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

bool HasLoneSurrogate(const char* s, size_t len) {
    // The last byte is left out of the search, so s[i + 1] below stays within the text.
    const void* hit = len > 1 ? memchr(s, 0xED, len - 1) : nullptr;
    while (hit) {
        const size_t i = static_cast<const char*>(hit) - s;
        // ED also begins ordinary characters: ED 95 9C is U+D55C and passes, while a second byte
        // of A0 or more means a surrogate. The cast matters where char is signed.
        if (static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
        hit = i + 2 < len ? memchr(s + i + 1, 0xED, len - i - 2) : nullptr;
    }
    return false;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumberChar(char c) { return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// The JSON grammar of a number: -? (0 | [1-9][0-9]*) (.[0-9]+)? ([eE][+-]?[0-9]+)?
bool IsJsonNumber(const char* p, const char* end) {
    if (p != end && *p == '-') ++p;
    if (p == end || !IsDigit(*p)) return false;
    if (*p++ == '0') {
        if (p != end && IsDigit(*p)) return false;
    } else {
        while (p != end && IsDigit(*p)) ++p;
    }
    if (p != end && *p == '.') {
        if (++p == end || !IsDigit(*p)) return false;
        while (p != end && IsDigit(*p)) ++p;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        if (++p != end && (*p == '+' || *p == '-')) ++p;
        if (p == end || !IsDigit(*p)) return false;
        while (p != end && IsDigit(*p)) ++p;
    }
    return p == end;
}

}  // namespace

void StandInLongNumbers(std::string& text) {
    const size_t n = text.size();
    bool inString = false;
    for (size_t i = 0; i < n;) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                i += 2;
                continue;
            }
            inString = c != '"';
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            ++i;
            continue;
        }
        if (c != '-' && !IsDigit(c)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && IsNumberChar(text[end])) ++end;
        const size_t sign = c == '-' ? 1 : 0;
        // Shorter numbers cannot leave the range of double. "1e999" becomes "0.000" and "-12.5"
        // becomes "-0.00"; a malformed run such as "1-2" stays as it is, so the reader still
        // refuses it.
        if (end - i >= 3 + sign && IsJsonNumber(text.data() + i, text.data() + end)) {
            text[i + sign] = '0';
            text[i + sign + 1] = '.';
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(i + sign + 2),
                      text.begin() + static_cast<std::ptrdiff_t>(end), '0');
        }
        // Moves past the whole run even when it was not replaced; otherwise the "1234" in a
        // malformed "01234" would be taken for a number of its own.
        i = end;
    }
}

JsonNumber ReadJsonNumber(const char* s, size_t len) {
    JsonNumber n;
    if (len == 0) return n;
    const char* end = s + len;
    // Without a point or exponent the text is tried as an integer first; "18446744073709551616" is
    // one too large for uint64 and falls through to the double conversion.
    if (std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
        // Integers keep 64 bits where they fit; wider ones become reals.
        if (*s == '-') {
            if (ConvertedWhole(std::from_chars(s, end, n.i), end)) {
                n.kind = 'i';
                return n;
            }
        } else if (ConvertedWhole(std::from_chars(s, end, n.u), end)) {
            n.kind = 'u';
            return n;
        }
    }
    const std::from_chars_result res = std::from_chars(s, end, n.d);
    if (res.ec == std::errc::result_out_of_range && res.ptr == end) {
        // from_chars gives the same error for overflow and underflow and leaves n.d unset, so the
        // value is chosen here: "1e999" becomes infinity, "-1e-400" becomes -0.0.
        n.d = AtLeastOne(s, end) ? std::numeric_limits<double>::infinity() : 0.0;
        if (*s == '-') n.d = -n.d;
    } else if (!ConvertedWhole(res, end)) {
        return n;
    }
    n.kind = 'r';
    return n;
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
