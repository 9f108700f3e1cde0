#include "host/Clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

struct ClockState {
    std::mutex mutex;
    bool virt = false;
    time_t now = 0;
    uint64_t subMs = 0;  // sub-second remainder of virtual sleeps
    std::function<void(const ocsdk::clock::SleepRecord&)> observer;
};

ClockState& st() {
    static ClockState* s = new ClockState();
    return *s;
}

}  // namespace

namespace ocsdk {
namespace clock {

time_t Now() {
    ClockState& s = st();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.virt) return s.now;
    }
    return time(nullptr);
}

void SleepMs(uint64_t ms, const char* file, int line) {
    ClockState& s = st();
    std::function<void(const SleepRecord&)> observer;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.virt) {
            uint64_t total = s.subMs + ms;
            s.now += static_cast<time_t>(total / 1000);
            s.subMs = total % 1000;
            observer = s.observer;
        }
    }
    if (observer) {
        observer(SleepRecord{ms, file, line});
        return;
    }
    if (IsVirtual()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void InstallVirtual(time_t start, std::function<void(const SleepRecord&)> observer) {
    ClockState& s = st();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.virt = true;
    s.now = start;
    s.subMs = 0;
    s.observer = std::move(observer);
}

void UninstallVirtual() {
    ClockState& s = st();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.virt = false;
    s.observer = nullptr;
}

bool IsVirtual() {
    ClockState& s = st();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.virt;
}

void Advance(uint64_t seconds) {
    ClockState& s = st();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.virt) s.now += static_cast<time_t>(seconds);
}

}  // namespace clock
}  // namespace ocsdk

void WZSLEEP_InTeRnAl(uint64_t ms, const char* file, int line) { ocsdk::clock::SleepMs(ms, file, line); }
