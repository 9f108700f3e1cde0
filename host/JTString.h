#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "host/Export.h"

// String helpers of the host layer.
class OCSDK_EXPORT JTString {
public:
    // printf into a std::string of whatever length is needed.
    static std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static std::string VFormat(const char* fmt, va_list ap);

    // Splits at every occurrence of sep, keeping empty pieces ("/a//b" -> "", "a", "", "b").
    // An empty text gives no piece. flags is reserved and must be 0.
    static void Split(const std::string& text, const std::string& sep, std::vector<std::string>& pieces, int flags = 0);

    // Removes every leading and trailing character found in chars.
    static void Trim(std::string& text, const char* chars = " \t\r\n");

    static void ToLower(std::string& text);
    static void ToUpper(std::string& text);

    // True when needle occurs in text; ignoreCase folds ASCII letters.
    static bool FindString(const std::string& text, const std::string& needle, bool ignoreCase = false);
    // Position of needle or std::string::npos.
    static size_t Find(const std::string& text, const std::string& needle, bool ignoreCase = false);

    static int CompareNoCase(const std::string& a, const std::string& b);
    static bool EqualsNoCase(const std::string& a, const std::string& b);
    static bool StartsWith(const std::string& text, const std::string& prefix, bool ignoreCase = false);

    // CR or LF would start a new header line, NUL would cut it short.
    static bool HasLineBreakOrNul(const std::string& text) {
        return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
    }

    // Percent-encodes every byte but the RFC 3986 unreserved characters and
    // those in keep.
    static std::string PercentEncode(const std::string& text, const char* keep = nullptr);
};

class OCSDK_EXPORT CWzString {
public:
    // Splits at every separator, keeping empty fields ("a||b" gives three).
    static std::vector<std::string> Tokenize(const std::string& text, const std::string& sep);
};

class OCSDK_EXPORT JTPath {
public:
    // Joins base and name with exactly one "/" between them. flags must be 0.
    static std::string Append(const std::string& base, const std::string& name, int flags = 0);
};

class OCSDK_EXPORT CWzError {
public:
    CWzError() = default;
    explicit CWzError(int code, std::string text) : m_code(code), m_text(std::move(text)) {}
    bool IsError() const { return m_code != 0; }
    int Code() const { return m_code; }
    std::string AsString() const { return m_code ? m_text : std::string("Success"); }

private:
    int m_code = 0;
    std::string m_text;
};

class OCSDK_EXPORT CWzFile {
public:
    // Reads the whole file, binary-safe.
    static CWzError ReadWholeFile(const std::string& path, std::string& content);
    static CWzError WriteWholeFile(const std::string& path, const std::string& content);
};
