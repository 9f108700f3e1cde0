/*
 * Formats printf-style messages and sends them to one process-wide log, whose level and target are
 * read from the environment on first use. The OtDebug methods gather their arguments and pass them
 * to emit, which checks the level, formats the text, then takes the mutex and hands the line to
 * the sink or writes it to the file. OtDebug objects share that single state, so a change made by
 * a setter applies to lines from any of them.
 */
#include "host/OtDebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "host/JTString.h"

namespace {

struct LogState {
    std::mutex mutex;
    // Written under the mutex; read without it by Enabled().
    std::atomic<int> level{0};
    FILE* file = nullptr;  // owned when ownsFile
    bool ownsFile = false;
    ocsdk::log::Sink sink;
    long long jobId = 0;

    LogState() { loadEnv(); }
    ~LogState() { closeFile(); }

    void closeFile() {
        if (file && ownsFile) fclose(file);
        file = nullptr;
        ownsFile = false;
    }

    // Apart from the constructor, callers hold the mutex, because this swaps the file that emit
    // writes to.
    void loadEnv() {
        closeFile();
        int wanted = 0;
        if (const char* lv = getenv("OCSDK_LOG_LEVEL")) {
            char* end = nullptr;
            long v = strtol(lv, &end, 10);
            // Text without a leading number keeps level 0; "9" becomes 7, "-3" becomes 0 and
            // "3abc" counts as 3.
            if (end != lv) wanted = v < 0 ? 0 : (v > 7 ? 7 : static_cast<int>(v));
        }
        level.store(wanted);
        const char* target = getenv("OCSDK_LOG");
        if (!target || !*target || std::string(target) == "stderr") {
            file = stderr;
        } else {
            file = fopen(target, "a");
            ownsFile = file != nullptr;
            // ownsFile stays false for this fallback, so closeFile does not close stderr.
            if (!file) file = stderr;
        }
    }
};

// Built on first use so that logging from static constructors is safe.
LogState& state() {
    static LogState* s = new LogState();  // never destroyed: usable from static destructors
    return *s;
}

const char* levelName(int level) {
    switch (level) {
    case 0:
        return "ERROR";
    case 1:
        return "DEBUG";
    default:
        return "DEBUG";
    }
}

int clampLevel(int level) { return level < 0 ? 0 : (level > 7 ? 7 : level); }

void emit(int level, const char* func, const char* fmt, va_list ap) {
    LogState& s = state();
    // Checked before formatting, so a dropped line costs neither the formatting nor the lock.
    if (level > s.level.load()) return;
    ocsdk::log::Line line{level, func ? func : "", JTString::VFormat(fmt, ap)};
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink) {
        // The sink runs with the mutex held, and the mutex is not recursive, so a sink must not
        // call SetSink, SetLevel or anything else here that locks it.
        s.sink(line);
        return;
    }
    if (!s.file) return;
    time_t now = time(nullptr);
    struct tm tmv;
    gmtime_r(&now, &tmv);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tmv);
    // Detail levels carry their number, so level 3 prints as DEBUG3 while level 1 prints as plain
    // DEBUG.
    if (level >= 2)
        fprintf(s.file, "%s %s%d %s: %s\n", stamp, levelName(level), level, line.func.c_str(), line.text.c_str());
    else
        fprintf(s.file, "%s %s %s: %s\n", stamp, levelName(level), line.func.c_str(), line.text.c_str());
    fflush(s.file);
}

}  // namespace

OtDebug::OtDebug(OtDebugFileInstance* file) : m_file(file) {}
OtDebug::~OtDebug() = default;

void OtDebug::Error(const char* func, const char* fmt, ...) const {
    va_list ap;
    va_start(ap, fmt);
    emit(0, func, fmt, ap);
    va_end(ap);
}

void OtDebug::Debug(const char* func, const char* fmt, ...) const {
    va_list ap;
    va_start(ap, fmt);
    emit(1, func, fmt, ap);
    va_end(ap);
}

void OtDebug::DebugLvl(const char* func, int level, const char* fmt, ...) const {
    va_list ap;
    va_start(ap, fmt);
    // Out-of-range levels are pulled in rather than rejected: 9 is logged as 7, and -1 becomes 0
    // and so appears as ERROR.
    emit(clampLevel(level), func, fmt, ap);
    va_end(ap);
}

long long OtDebug::getJobId() const {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.jobId;
}

namespace ocsdk {
namespace log {

void SetLevel(int level) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.level = level;
}

int GetLevel() { return state().level.load(); }

bool Enabled(int level) { return clampLevel(level) <= state().level.load(); }

bool MentionsPassword(const std::string& text) { return JTString::FindString(text, "password", true); }

void SetSink(Sink sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

void ReloadFromEnvironment() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.loadEnv();
}

void SetJobId(long long id) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.jobId = id;
}

}  // namespace log
}  // namespace ocsdk
