// Reads the log of a secrets sweep and fails when a line holds the mark of
// the fixtures' secrets, one of those secrets, or one noted at run time; and
// when the log shows that the sweep did not run as asked (no level-7 lines,
// no trace, a generation or the facade missing, nothing noted).
//   log_secrets_check <log file> <noted secrets file>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/TestSecrets.h"

namespace {

using ocsdk_test::secrets::kMark;

// A secret of at least kWindow bytes counts as leaked when a line holds any
// kWindow bytes of it that begin at a multiple of kStride, so any piece of
// kWindow + kStride - 1 bytes shows; shorter secrets must appear whole. Only
// the first kIndexed bytes of a long secret are indexed.
const size_t kWindow = 24;
const size_t kStride = 8;
const size_t kIndexed = 4096;

class SecretIndex {
public:
    void Add(const std::string& secret) {
        if (secret.size() < ocsdk_test::secrets::kShortestNoted || !m_all.insert(secret).second) return;
        if (secret.size() < kWindow) {
            m_short.push_back(secret);
            return;
        }
        const size_t end = std::min(secret.size(), kIndexed);
        for (size_t i = 0; i + kWindow <= end; i += kStride) m_windows.emplace(secret.substr(i, kWindow), secret);
    }
    size_t Size() const { return m_all.size(); }

    // A secret the line holds a piece of, or nullptr.
    const std::string* Find(const std::string& line) const {
        for (const std::string& s : m_short)
            if (line.find(s) != std::string::npos) return &s;
        for (size_t i = 0; i + kWindow <= line.size(); ++i) {
            auto it = m_windows.find(line.substr(i, kWindow));
            if (it != m_windows.end()) return &it->second;
        }
        return nullptr;
    }

private:
    std::set<std::string> m_all;
    std::vector<std::string> m_short;
    std::unordered_map<std::string, std::string> m_windows;  // a piece, and the secret it is of
};

std::string Shown(const std::string& text, size_t most = 200) {
    return text.size() <= most ? text : text.substr(0, most) + "...";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: log_secrets_check <log file> <noted secrets file>\n";
        return 2;
    }
    SecretIndex secrets;
    for (const std::string& s : ocsdk_test::secrets::Fixed()) secrets.Add(s);
    const size_t fixed = secrets.Size();
    std::ifstream noted(argv[2]);
    for (std::string line; std::getline(noted, line);) secrets.Add(line);

    std::ifstream log(argv[1]);
    if (!log) {
        std::cerr << "log_secrets_check: cannot read " << argv[1] << "\n";
        return 2;
    }
    // Lines that show the sweep ran as asked.
    struct Evidence {
        const char* what;
        const char* text;
        bool seen;
    } evidence[] = {
        {"a level-7 line", "DEBUG7 ", false},
        {"a traced request", "> GET /", false},
        {"the OCI connection", "COracleCloudInfrastructureConnection::", false},
        {"the Classic connection", "COracleCloudClassicConnection::", false},
        {"the facade", "COracleCloudWrapper::", false},
    };
    size_t lines = 0, leaks = 0;
    for (std::string line; std::getline(log, line);) {
        ++lines;
        for (Evidence& e : evidence) e.seen = e.seen || line.find(e.text) != std::string::npos;
        const std::string* secret = secrets.Find(line);
        const bool marked = line.find(kMark) != std::string::npos;
        if (!secret && !marked) continue;
        if (++leaks <= 20)
            std::cerr << "log line " << lines << " holds "
                      << (secret ? "[" + Shown(*secret, 80) + "]" : "the secrets' mark") << ":\n  " << Shown(line, 400)
                      << "\n";
    }
    bool ok = leaks == 0;
    if (!ok) std::cerr << "log_secrets_check: " << leaks << " log lines hold a secret\n";
    for (const Evidence& e : evidence) {
        if (e.seen) continue;
        std::cerr << "log_secrets_check: the log has no line of " << e.what << " (\"" << e.text
                  << "\"): the sweep did not run as asked\n";
        ok = false;
    }
    if (secrets.Size() == fixed) {
        std::cerr << "log_secrets_check: nothing was noted at run time\n";
        ok = false;
    }
    std::cout << "log_secrets_check: " << lines << " log lines, " << secrets.Size() << " secrets, "
              << (ok ? "clean" : "FAILED") << "\n";
    return ok ? 0 : 1;
}
