#pragma once

// Measuring pieces shared by the listing benchmarks: the standalone fake
// cloud as a child process, client CPU and peak memory from rusage, the
// server's CPU from /proc, phase clocks, the rounds of a run and their
// medians, PASS/FAIL lines, argument parsing and a run in a child process of
// its own.

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/JTString.h"

namespace bench {

inline bool ParseNumber(const std::string& text, long low, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < low) return false;
    out = v;
    return true;
}

// The value of "--name=value" when arg is that option.
inline bool OptionValue(const std::string& arg, const char* name, std::string& value) {
    const size_t len = std::strlen(name);
    if (arg.compare(0, len, name) != 0) return false;
    value = arg.substr(len);
    return true;
}

// A comma-separated list of numbers of at least low; false when empty or malformed.
inline bool ParseNumbers(const std::string& text, long low, std::vector<long>& out) {
    std::vector<std::string> pieces;
    JTString::Split(text, ",", pieces);
    out.clear();
    for (const auto& p : pieces) {
        long n = 0;
        if (!ParseNumber(p, low, n)) return false;
        out.push_back(n);
    }
    return !out.empty();
}

inline long PeakRssKb() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User and system CPU of this process: the client, since the server is a child.
inline double CpuSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// User and system CPU of another process so far, from /proc; 0 when unknown.
inline double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What the fake cloud's "fakecloud stats" line reports, cumulative.
struct ServerStats {
    long tlsConnections = 0;
    long requests = 0;
    long rejected = 0;
    std::map<std::string, long> connectionsPerHost;

    static bool Parse(const std::string& line, ServerStats& out) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word != "fakecloud" || !(in >> word) || word != "stats") return false;
        while (in >> word) {
            size_t eq = word.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
            if (key == "tls_connections")
                out.tlsConnections = std::atol(value.c_str());
            else if (key == "requests")
                out.requests = std::atol(value.c_str());
            else if (key == "rejected")
                out.rejected = std::atol(value.c_str());
            else if (key == "hosts") {
                std::vector<std::string> hosts;
                JTString::Split(value, ",", hosts);
                for (const auto& h : hosts) {
                    size_t colon = h.rfind(':');
                    if (colon != std::string::npos)
                        out.connectionsPerHost[h.substr(0, colon)] = std::atol(h.c_str() + colon + 1);
                }
            }
        }
        return true;
    }

    // What happened between before and this.
    ServerStats Since(const ServerStats& before) const {
        ServerStats d;
        d.tlsConnections = tlsConnections - before.tlsConnections;
        d.requests = requests - before.requests;
        d.rejected = rejected - before.rejected;
        for (const auto& h : connectionsPerHost) {
            auto it = before.connectionsPerHost.find(h.first);
            long n = h.second - (it == before.connectionsPerHost.end() ? 0 : it->second);
            if (n > 0) d.connectionsPerHost[h.first] = n;
        }
        return d;
    }
};

// The standalone fake cloud as a child process, talked to through its stdout
// and signals; stopped when this goes away.
class FakeCloudProcess {
public:
    ~FakeCloudProcess() { Stop(); }

    // args: everything after the program name.
    bool Start(const std::string& exe, const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            // Gone with the benchmark, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<const char*> argv = {exe.c_str()};
            for (const std::string& a : args) argv.push_back(a.c_str());
            argv.push_back(nullptr);
            execv(exe.c_str(), const_cast<char* const*>(argv.data()));
            std::fprintf(stderr, "cannot run %s: %s\n", exe.c_str(), std::strerror(errno));
            _exit(127);
        }
        close(fds[1]);
        m_out = fds[0];
        std::string line;
        // Generating a large tenancy takes a while.
        return ReadLine(line, 120000) && line.compare(0, 16, "fakecloud ready ") == 0;
    }

    bool Stats(ServerStats& stats) {
        if (m_pid <= 0 || kill(m_pid, SIGUSR1) != 0) return false;
        std::string line;
        return ReadLine(line, 10000) && ServerStats::Parse(line, stats);
    }

    double CpuSeconds() const { return m_pid > 0 ? ProcessCpuSeconds(m_pid) : 0; }

    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_out >= 0) close(m_out);
        m_out = -1;
    }

private:
    bool ReadLine(std::string& line, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            struct pollfd p = {m_out, POLLIN, 0};
            int ready = poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            char chunk[4096];
            ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) return false;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

// A new folder below /tmp, removed with everything in it when this goes away.
struct TempFolder {
    std::string path;

    bool Make() {
        char folderTemplate[] = "/tmp/ocsdk-bench-XXXXXX";
        if (!mkdtemp(folderTemplate)) {
            std::perror("mkdtemp");
            return false;
        }
        path = folderTemplate;
        return true;
    }
    ~TempFolder() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct PhaseResult {
    double seconds = 0;
    double cpu = 0;  // client
    double serverCpu = 0;
    size_t records = 0;  // library only
    size_t bytes = 0;    // floor only
    ServerStats server;
};

// Wall and CPU time of one phase.
class PhaseClock {
public:
    PhaseClock() : m_start(std::chrono::steady_clock::now()), m_cpu(CpuSeconds()) {}
    void Stop(PhaseResult& r) const {
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        r.cpu = CpuSeconds() - m_cpu;
    }

private:
    std::chrono::steady_clock::time_point m_start;
    double m_cpu;
};

// The median round: the load of a shared machine moves single rounds, the
// best as much as the worst.
inline double Median(const std::vector<PhaseResult>& results, double PhaseResult::*member) {
    std::vector<double> values;
    for (const auto& r : results) values.push_back(r.*member);
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0) return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string HostsText(const ServerStats& s) {
    std::string text;
    for (const auto& h : s.connectionsPerHost)
        text += (text.empty() ? "" : ", ") + h.first.substr(0, h.first.find('.')) + " " + std::to_string(h.second);
    return text.empty() ? "none" : text;
}

inline bool OneConnectionPerHost(const ServerStats& s) {
    for (const auto& h : s.connectionsPerHost)
        if (h.second != 1) return false;
    return !s.connectionsPerHost.empty() && s.tlsConnections == static_cast<long>(s.connectionsPerHost.size());
}

inline void PrintPhase(const char* name, long round, const PhaseResult& r) {
    std::printf("  %-7s round %ld: wall %7.3f s  client CPU %7.3f s  server CPU %6.3f s  %5ld requests", name, round,
                r.seconds, r.cpu, r.serverCpu, r.server.requests);
    if (r.records) std::printf("  %7zu records", r.records);
    if (r.bytes) std::printf("  %10zu bytes", r.bytes);
    std::printf("  TLS connections %ld (%s)\n", r.server.tlsConnections, HostsText(r.server).c_str());
}

inline const char* Verdict(bool pass) { return pass ? "PASS" : "FAIL"; }

// What one run measures: the medians of its counted rounds, the memory
// figure of its first listing and the TLS connections of every listing.
struct RunFigures {
    long records = 0;                        // listed
    double libraryWall = 0, libraryCpu = 0;  // median rounds
    double floorWall = 0, floorCpu = 0;
    long rssBeforeKb = 0, rssAfterFirstKb = 0;
    double kbPerInstance = 0;  // peak memory growth of the first listing, per listed instance
    long firstLibraryRequests = 0;
    long rejected = 0;  // requests the server refused
    bool oneConnectionPerHost = false;
};

// Rounds 0 to rounds of the library and the floor taking turns, so that
// drift in the machine's load hits both. Round 0 warms both up and is not
// counted; its library listing, the first of the process, gives the memory
// figure. runLibrary and runFloor fill a PhaseResult and answer whether they
// ran. Every round is printed.
template <typename Library, typename Floor>
bool RunRounds(FakeCloudProcess& cloud, long rounds, Library runLibrary, Floor runFloor, RunFigures& figures) {
    ServerStats before, after;
    bool ok = cloud.Stats(before);
    std::vector<PhaseResult> library, floor;
    bool connectionsOk = true;
    figures.rssBeforeKb = figures.rssAfterFirstKb = PeakRssKb();
    for (long round = 0; ok && round <= rounds; ++round) {
        PhaseResult lib, base;
        double serverCpu = cloud.CpuSeconds();
        ok = runLibrary(lib) && cloud.Stats(after);
        lib.serverCpu = cloud.CpuSeconds() - serverCpu;
        lib.server = after.Since(before);
        before = after;
        // The floor keeps nothing, so the first listing sets the peak.
        if (round == 0) figures.rssAfterFirstKb = PeakRssKb();
        serverCpu = cloud.CpuSeconds();
        if (ok) ok = runFloor(base) && cloud.Stats(after);
        base.serverCpu = cloud.CpuSeconds() - serverCpu;
        base.server = after.Since(before);
        before = after;
        if (!ok) break;
        PrintPhase("library", round, lib);
        PrintPhase("floor", round, base);
        connectionsOk = connectionsOk && OneConnectionPerHost(lib.server) && OneConnectionPerHost(base.server);
        if (round == 0) {
            figures.firstLibraryRequests = lib.server.requests;
            continue;
        }
        library.push_back(lib);
        floor.push_back(base);
    }
    figures.rejected = after.rejected;
    if (!ok || library.empty()) return false;
    figures.libraryWall = Median(library, &PhaseResult::seconds);
    figures.libraryCpu = Median(library, &PhaseResult::cpu);
    figures.floorWall = Median(floor, &PhaseResult::seconds);
    figures.floorCpu = Median(floor, &PhaseResult::cpu);
    figures.records = static_cast<long>(library.front().records);
    figures.kbPerInstance =
        figures.records > 0 ? static_cast<double>(figures.rssAfterFirstKb - figures.rssBeforeKb) / figures.records : 0;
    figures.oneConnectionPerHost = connectionsOk;
    return true;
}

inline void PrintMedians(long rounds, const RunFigures& f) {
    std::printf(
        "  median of %ld: library wall %.3f s, CPU %.3f s; floor wall %.3f s, CPU %.3f s; ratios wall %.2f, CPU %.2f\n",
        rounds, f.libraryWall, f.libraryCpu, f.floorWall, f.floorCpu, f.libraryWall / f.floorWall,
        f.libraryCpu / f.floorCpu);
    std::printf("  peak RSS %ld KB before the first listing, %ld KB after it: %.2f KB per listed instance\n",
                f.rssBeforeKb, f.rssAfterFirstKb, f.kbPerInstance);
}

// Runs run on a copy of summary in a child process, so that its peak memory is its own;
// the summary (plain data with a bool ok) comes back through a pipe.
template <typename Summary, typename Run>
bool RunInChild(Summary& summary, Run run) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        Summary s = summary;
        run(s);
        std::fflush(stdout);
        const bool written = write(fds[1], &s, sizeof s) == static_cast<ssize_t>(sizeof s);
        _exit(written && s.ok ? 0 : 1);
    }
    close(fds[1]);
    const bool read = ::read(fds[0], &summary, sizeof summary) == static_cast<ssize_t>(sizeof summary);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return read && summary.ok;
}

}  // namespace bench
