#pragma once

// What every fuzz target shares: a check that aborts (a finding for
// libFuzzer), and a log sink that takes every line at the most detailed level
// so that the formatting of log lines runs too.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "host/OtDebug.h"

#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Splits at the first line feed: the line before it and the rest after it.
// Without a line feed the whole text is the rest.
inline void SplitFirstLine(const std::string& text, std::string& first, std::string& rest) {
    const size_t lf = text.find('\n');
    first = lf == std::string::npos ? std::string() : text.substr(0, lf);
    rest = lf == std::string::npos ? text : text.substr(lf + 1);
}

// Every log line goes to check (when given) and nowhere else.
inline void CaptureLog(std::function<void(const ocsdk::log::Line&)> check = nullptr) {
    ocsdk::log::SetLevel(7);
    ocsdk::log::SetSink([check](const ocsdk::log::Line& line) {
        if (check) check(line);
    });
}

// The rule of the log: no line mentions a password in any letter case.
inline void CheckNoPasswordLine(const ocsdk::log::Line& line) { FUZZ_CHECK(!ocsdk::log::MentionsPassword(line.text)); }

}  // namespace fuzz
