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

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
