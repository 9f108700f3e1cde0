#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "host/Export.h"

// All sleeps and reads of the current time go through here so that tests
// can run minutes of waiting on a virtual clock.
namespace ocsdk {
namespace clock {

// Seconds since 1970 (real or virtual).
OCSDK_EXPORT time_t Now();
OCSDK_EXPORT void SleepMs(uint64_t ms, const char* file, int line);

struct SleepRecord {
    uint64_t ms;
    const char* file;
    int line;
};

// While installed, Now() answers the virtual time and SleepMs advances it
// without blocking; every sleep is reported to the observer.
OCSDK_EXPORT void InstallVirtual(time_t start, std::function<void(const SleepRecord&)> observer = {});
OCSDK_EXPORT void UninstallVirtual();
OCSDK_EXPORT bool IsVirtual();
// Moves the virtual clock forward without a sleep.
OCSDK_EXPORT void Advance(uint64_t seconds);

}  // namespace clock
}  // namespace ocsdk

OCSDK_EXPORT void WZSLEEP_InTeRnAl(uint64_t ms, const char* file, int line);
#define WZSLEEP(ms) WZSLEEP_InTeRnAl((ms), __FILE__, __LINE__)
