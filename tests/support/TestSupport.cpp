#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "host/JTString.h"
#include "host/internal/Settings.h"
#include "support/TestSecrets.h"

namespace ocsdk_test {

bool EveryFailureLogged() {
    NQPlatformInfo config;
    return OracleCloudSDKWrapper::internal::settings::Read(
               config, OracleCloudSDKWrapper::internal::settings::kLogAllCurlErrors) != 0;
}

namespace {

// The log file of a secrets sweep, which captured lines must reach too; none
// outside a sweep.
class SweepLog {
public:
    static SweepLog& Get() {
        static SweepLog* log = new SweepLog();  // kept to the end of the process
        return *log;
    }
    bool Active() const { return m_file != nullptr; }
    void Write(const ocsdk::log::Line& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::fprintf(m_file, "captured %d %s: %s\n", line.level, line.func.c_str(), line.text.c_str());
        // The file is never closed, so each line is flushed at once to be there for the sweep's
        // checker.
        std::fflush(m_file);
    }

private:
    SweepLog() {
        const char* noted = std::getenv(secrets::kNotedFileVariable);
        const char* file = std::getenv("OCSDK_LOG");
        // Both variables must be set and the log must be a real file. Otherwise, or when the open
        // fails, m_file stays null and Active() answers false.
        if (noted && *noted && file && *file && std::string(file) != "stderr") m_file = std::fopen(file, "a");
    }

    std::mutex m_mutex;
    FILE* m_file = nullptr;
};

}  // namespace

// The old level is read here, before the body changes it, for the destructor to restore.
LogCapture::LogCapture(int level) : m_level(level), m_previousLevel(ocsdk::log::GetLevel()) {
    SweepLog& sweep = SweepLog::Get();
    ocsdk::log::SetLevel(sweep.Active() ? 7 : level);
    ocsdk::log::SetSink([this, &sweep](const ocsdk::log::Line& line) {
        // In a sweep the logger keeps every line; the capture keeps those of
        // its level, as the logger would have.
        if (sweep.Active()) {
            sweep.Write(line);
            // With LogCapture(3) in a sweep, a line of level 5 reaches the sweep's file but not
            // m_lines.
            if (line.level > m_level) return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // The sink holds this, so it has to go before the members do.
    ocsdk::log::SetSink(nullptr);
    ocsdk::log::SetLevel(m_previousLevel);
}

std::vector<ocsdk::log::Line> LogCapture::Lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

bool LogCapture::Contains(const std::string& needle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& l : m_lines)
        if (l.text.find(needle) != std::string::npos || l.func.find(needle) != std::string::npos) return true;
    return false;
}

bool LogCapture::ContainsAt(int level, const std::string& needle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& l : m_lines)
        if (l.level == level && l.text.find(needle) != std::string::npos) return true;
    return false;
}

std::string LogCapture::Text() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string out;
    for (const auto& l : m_lines) out += std::to_string(l.level) + " " + l.func + ": " + l.text + "\n";
    return out;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

VirtualClock::VirtualClock(time_t start) {
    // The callback holds this as well; the destructor uninstalls the clock before m_sleeps is
    // destroyed.
    ocsdk::clock::InstallVirtual(start, [this](const ocsdk::clock::SleepRecord& r) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sleeps.push_back(r.ms);
    });
}

VirtualClock::~VirtualClock() { ocsdk::clock::UninstallVirtual(); }

std::vector<uint64_t> VirtualClock::SleepsMs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sleeps;
}

uint64_t VirtualClock::TotalSleptMs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    uint64_t t = 0;
    for (auto s : m_sleeps) t += s;
    return t;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ocsdk-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable buffer, and tmpl then holds the
    // real name.
    if (!mkdtemp(&tmpl[0])) throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
    std::string p = File(name);
    CWzFile::WriteWholeFile(p, content);
    return p;
}

CountingListener::CountingListener(bool holdConnections) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port is still 0 at bind, so the system picks a free one; getsockname then writes it into
    // addr.
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_fd, 16) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot listen on loopback");
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this, holdConnections] {
        while (!m_stopping) {
            pollfd p{m_fd, POLLIN, 0};
            // The 50 ms limit lets the loop look at m_stopping again, so the destructor does not
            // wait for a connection that never comes.
            if (poll(&p, 1, 50) <= 0) continue;
            int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            ++m_connections;
            if (holdConnections)
                m_held.push_back(client);
            else
                close(client);
        }
    });
}

CountingListener::~CountingListener() {
    m_stopping = true;
    // m_held has no lock: only the thread touches it until this join, and only the destructor
    // after it.
    m_thread.join();
    for (int fd : m_held) close(fd);
    close(m_fd);
}

std::string CountingListener::Url() const { return "https://127.0.0.1:" + std::to_string(m_port); }

}  // namespace ocsdk_test
