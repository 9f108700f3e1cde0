#include "host/JTString.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Every byte counts, a NUL like any other (the C functions stop at one).
bool sameNoCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}
}  // namespace

std::string JTString::VFormat(const char* fmt, va_list ap) {
    if (!fmt) return std::string();
    va_list copy;
    va_copy(copy, ap);
    char buf[512];
    int n = vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&out[0], out.size(), fmt, ap);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string JTString::Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = VFormat(fmt, ap);
    va_end(ap);
    return s;
}

void JTString::Split(const std::string& text, const std::string& sep, std::vector<std::string>& pieces, int) {
    pieces.clear();
    if (text.empty()) return;
    if (sep.empty()) {
        pieces.push_back(text);
        return;
    }
    size_t start = 0;
    while (true) {
        size_t pos = text.find(sep, start);
        if (pos == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, pos - start));
        start = pos + sep.size();
    }
}

void JTString::Trim(std::string& text, const char* chars) {
    if (!chars) return;
    size_t b = text.find_first_not_of(chars);
    if (b == std::string::npos) {
        text.clear();
        return;
    }
    size_t e = text.find_last_not_of(chars);
    text = text.substr(b, e - b + 1);
}

void JTString::ToLower(std::string& text) {
    for (char& c : text) c = lowerAscii(c);
}

void JTString::ToUpper(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

size_t JTString::Find(const std::string& text, const std::string& needle, bool ignoreCase) {
    if (!ignoreCase) return text.find(needle);
    if (needle.empty()) return 0;
    if (needle.size() > text.size()) return std::string::npos;
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < needle.size() && lowerAscii(text[i + j]) == lowerAscii(needle[j])) ++j;
        if (j == needle.size()) return i;
    }
    return std::string::npos;
}

bool JTString::FindString(const std::string& text, const std::string& needle, bool ignoreCase) {
    return Find(text, needle, ignoreCase) != std::string::npos;
}

int JTString::CompareNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

bool JTString::EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sameNoCase(a.data(), b.data(), a.size());
}

bool JTString::StartsWith(const std::string& text, const std::string& prefix, bool ignoreCase) {
    if (prefix.size() > text.size()) return false;
    if (!ignoreCase) return text.compare(0, prefix.size(), prefix) == 0;
    return sameNoCase(text.data(), prefix.data(), prefix.size());
}

std::string JTString::PercentEncode(const std::string& text, const char* keep) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || (c != 0 && keep && std::strchr(keep, c))) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

std::vector<std::string> CWzString::Tokenize(const std::string& text, const std::string& sep) {
    std::vector<std::string> out;
    JTString::Split(text, sep, out, 0);
    return out;
}

std::string JTPath::Append(const std::string& base, const std::string& name, int) {
    if (base.empty()) return name;
    if (name.empty()) return base;
    bool baseSlash = base.back() == '/';
    bool nameSlash = name.front() == '/';
    if (baseSlash && nameSlash) return base + name.substr(1);
    if (baseSlash || nameSlash) return base + name;
    return base + "/" + name;
}

// Straight into one buffer of the file's size: a key file read for every
// request costs a few system calls, and leaves no partial copies of itself
// in stream buffers or in memory freed while a text grew.
CWzError CWzFile::ReadWholeFile(const std::string& path, std::string& content) {
    content.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno ? errno : ENOENT;
        return CWzError(err, "Cannot open file [" + path + "]: " + strerror(err));
    }
    struct stat info;
    const size_t expected =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    size_t got = 0;
    bool failed = false;
    try {
        // One byte more than announced, to see the end without a second buffer.
        content.resize(expected + 1);
        for (;;) {
            if (got == content.size()) content.resize(got + std::max<size_t>(got, 4096));
            const ssize_t n = read(fd, &content[got], content.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            got += static_cast<size_t>(n);
        }
    } catch (...) {
        failed = true;
    }
    close(fd);
    content.resize(got);
    if (failed) return CWzError(EIO, "Cannot read file [" + path + "]");
    return CWzError();
}

CWzError CWzFile::WriteWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        int err = errno ? errno : EACCES;
        return CWzError(err, "Cannot create file [" + path + "]: " + strerror(err));
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) return CWzError(EIO, "Cannot write file [" + path + "]");
    return CWzError();
}
