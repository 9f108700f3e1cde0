#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/Clock.h"
#include "host/NQPlatformInfo.h"
#include "host/OtDebug.h"

namespace ocsdk_test {

// The strId and the strName of each record, in order, for compact asserts.
template <class T>
std::vector<std::string> Ids(const std::vector<T>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.strId);
    return out;
}

template <class T>
std::vector<std::string> Names(const std::vector<T>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.strName);
    return out;
}

// Captures every log line up to a level while alive. In a secrets sweep
// (see TestSecrets.h) the log stays at level 7 and every line also goes to
// the sweep's log file.
class LogCapture {
public:
    explicit LogCapture(int level = 7);
    ~LogCapture();
    std::vector<ocsdk::log::Line> Lines() const;
    // True when any line's function or text contains needle.
    bool Contains(const std::string& needle) const;
    // True when a line of that level has needle in its text.
    bool ContainsAt(int level, const std::string& needle) const;
    // All lines joined, one per line, for assertions and failure messages.
    std::string Text() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<ocsdk::log::Line> m_lines;
    int m_level;
    int m_previousLevel;
};

// Whether the configuration has the connections log every failed request,
// also a 404 the caller expects ("OracleCloudLogAllCurlError"), as the
// secrets sweep does.
bool EveryFailureLogged();

// Virtual clock for the lifetime of the object; sleeps are recorded.
class VirtualClock {
public:
    explicit VirtualClock(time_t start = 1700000000);
    ~VirtualClock();
    std::vector<uint64_t> SleepsMs() const;
    uint64_t TotalSleptMs() const;
    time_t Now() const { return ocsdk::clock::Now(); }

private:
    mutable std::mutex m_mutex;
    std::vector<uint64_t> m_sleeps;
};

// Configuration values set for the lifetime of the object, cleared after.
class ScopedConfig {
public:
    ScopedConfig() { NQPlatformInfo::ClearAllValues(); }
    ~ScopedConfig() { NQPlatformInfo::ClearAllValues(); }
    ScopedConfig& Set(const std::string& section, const std::string& key, const std::string& value) {
        NQPlatformInfo::SetValue(section, key, value);
        return *this;
    }
};

// A fresh folder under the system temp dir, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string m_path;
};

// A TCP listener on 127.0.0.1 that counts the connections made to it and
// closes each at once: where nothing may be sent, host names routed here
// show a request that went out anyway, without a lookup of the real name.
// With holdConnections it keeps each open instead, silent, to the end: a
// peer that accepts and never answers.
class CountingListener {
public:
    explicit CountingListener(bool holdConnections = false);
    ~CountingListener();
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;

    int Port() const { return m_port; }
    // "https://127.0.0.1:<port>".
    std::string Url() const;
    int Connections() const { return m_connections.load(); }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::vector<int> m_held;
    std::thread m_thread;
};

}  // namespace ocsdk_test
