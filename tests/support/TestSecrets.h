#pragma once

// The secrets that the test fixtures hand to the library, kept in one place:
// fixtures take them from here, and the log sweep fails on any log line that
// holds one of them, or one noted at run time (key lines, session cookies,
// signatures, credentials as sent). No dependencies, so that the fake cloud
// and the sweep's checker share it with the tests.

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace ocsdk_test {
namespace secrets {

// Every fixed secret holds this mark: the sweep finds it in any form that
// keeps the mark (quoted, escaped, inside a longer text).
constexpr const char kMark[] = "5ecret";

constexpr const char kKeyPassPhrase[] = "Key-Pass-Phrase-5ecret";
// A quote and a backslash, so that escaped forms are tried too.
constexpr const char kClassicPassword[] = "S3cr\"et\\pw-5ecret";
constexpr const char kWrongPassword[] = "Wrong-Pw-5ecret";
constexpr const char kProxyUser[] = "Proxy-User-5ecret";
constexpr const char kProxyPassword[] = "Proxy-Pw-5ecret";
// The user of the Classic platform services, sent only in Basic credentials.
constexpr const char kPaasUser[] = "paas.admin-5ecret@example.com";

// The fixed secrets as given to the library.
inline std::vector<std::string> Fixed() {
    return {kKeyPassPhrase, kClassicPassword, kWrongPassword, kProxyUser, kProxyPassword, kPaasUser};
}

// The environment variable naming the file that Note appends to.
constexpr const char kNotedFileVariable[] = "OCSDK_TEST_SECRETS";
// Shorter texts are too common to look for.
constexpr size_t kShortestNoted = 8;

// Bytes to upload: the caller's data, which no log line may show. The mark
// recurs every 16 bytes, so that any piece of it shows.
inline std::string UploadBody(size_t size) {
    const std::string unit = std::string("uploaded-") + kMark + "|";
    std::string out;
    out.reserve(size + unit.size());
    while (out.size() < size) out += unit;
    out.resize(size);
    return out;
}

// Notes a secret made at run time, one a line, when a sweep asked for it;
// texts with a line break or NUL are noted piece by piece.
inline void Note(const std::string& secret) {
    const char* path = std::getenv(kNotedFileVariable);
    if (!path || !*path) return;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    FILE* file = std::fopen(path, "a");
    if (!file) return;
    size_t start = 0;
    while (start <= secret.size()) {
        size_t end = secret.find_first_of(std::string("\r\n\0", 3), start);
        if (end == std::string::npos) end = secret.size();
        if (end - start >= kShortestNoted) std::fprintf(file, "%s\n", secret.substr(start, end - start).c_str());
        start = end + 1;
    }
    std::fclose(file);
}

// Notes the secret parts of an authorization, proxy authorization or cookie
// value as sent: the credentials of a "Basic" value, the "signature" of an
// HTTP signature (its other parameters name the key, no secret), the value
// of each cookie.
inline void NoteCredential(const std::string& value) {
    if (value.compare(0, 6, "Basic ") == 0) {
        Note(value.substr(6));
        return;
    }
    const std::string signature = "signature=\"";
    const size_t at = value.find(signature);
    if (at != std::string::npos) {
        const size_t begin = at + signature.size();
        Note(value.substr(begin, value.find('"', begin) - begin));
        return;
    }
    // "name=value; other=value"
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        const size_t eq = value.find('=', start);
        if (eq < end) Note(value.substr(eq + 1, end - eq - 1));
        start = end + 1;
    }
}

}  // namespace secrets
}  // namespace ocsdk_test
