#pragma once

// Reading a response header line as the connections give it.

#include <string>

#include "host/JTString.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// The value of a header line ("Location: <value>\r\n"): the text after
// "<name>:" and its blanks, trimmed. Empty when the line is not a header of
// that name (letters compared without case).
inline std::string HeaderValue(const std::string& line, const std::string& name) {
    if (line.size() <= name.size() || line[name.size()] != ':' || !JTString::StartsWith(line, name, true))
        return std::string();
    std::string value = line.substr(name.size() + 1);
    JTString::Trim(value, " \t\r\n");
    return value;
}

// The CR and LF characters that end a header line.
inline std::string HeaderLineEnd(const std::string& line) {
    const size_t last = line.find_last_not_of("\r\n");
    return line.substr(last == std::string::npos ? 0 : last + 1);
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
