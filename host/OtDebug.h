#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/Export.h"

class OtDebugFileInstance;

// Log levels: 0 errors, 1 debug, 2..7 detail levels of DebugLvl.
class OCSDK_EXPORT OtDebug {
public:
    explicit OtDebug(OtDebugFileInstance* file = nullptr);
    virtual ~OtDebug();

    void Error(const char* func, const char* fmt, ...) const __attribute__((format(printf, 3, 4)));
    void Debug(const char* func, const char* fmt, ...) const __attribute__((format(printf, 3, 4)));
    void DebugLvl(const char* func, int level, const char* fmt, ...) const __attribute__((format(printf, 4, 5)));

    long long getJobId() const;

private:
    // Part of the host interface; lines go to the process-wide log here.
    [[maybe_unused]] OtDebugFileInstance* m_file;
};

class OCSDK_EXPORT OtEvent : public OtDebug {
public:
    OtEvent() = default;
};

namespace ocsdk {
namespace log {

struct Line {
    int level;         // 0 error, 1 debug, n DebugLvl(n)
    std::string func;  // calling function's signature text
    std::string text;  // formatted message
};

using Sink = std::function<void(const Line&)>;

// Lines above this level are dropped before formatting.
OCSDK_EXPORT void SetLevel(int level);
OCSDK_EXPORT int GetLevel();
// Whether a line of this level (clamped as DebugLvl clamps it) would be
// emitted; lets callers skip work done only for the log. No lock taken.
OCSDK_EXPORT bool Enabled(int level);
// A text holding "password" in any letter case is never logged.
OCSDK_EXPORT bool MentionsPassword(const std::string& text);
// Replaces the environment-chosen sink; an empty sink restores it.
OCSDK_EXPORT void SetSink(Sink sink);
// Re-reads OCSDK_LOG and OCSDK_LOG_LEVEL.
OCSDK_EXPORT void ReloadFromEnvironment();
OCSDK_EXPORT void SetJobId(long long id);

}  // namespace log
}  // namespace ocsdk
