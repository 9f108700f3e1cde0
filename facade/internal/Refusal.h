#pragma once

// The facade's own refusals: nothing is sent, an Error line is logged and
// the text becomes the facade's last error.

#include <string>

#include "host/OtDebug.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "internal/RequestText.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// Runs check with the shared refusal reporting; a refusal's text becomes
// lastError. The answer is check's.
template <class Check>
bool RefusalInto(const OtDebug& log, const char* func, std::string& lastError, Check check) {
    COracleCloudErrorHandler refused;
    if (check(Refusals{log, func, &refused})) return true;
    lastError = refused.GetLastError();
    return false;
}

// False, after the refusal, unless name can stand in a request path: an
// empty one would address a whole collection. The default rule admits the
// names of both generations (Classic full names hold "/").
inline bool UsableName(const OtDebug& log, const char* func, const std::string& name, std::string& lastError,
                       NameRule rule = NameRule::kClassicName) {
    return RefusalInto(log, func, lastError, [&](const Refusals& r) { return CheckNames(r, rule, {name}, true); });
}

// Logs text as an Error line and keeps it as the last error; false.
inline bool Refuse(const OtDebug& log, const char* func, const std::string& text, std::string& lastError) {
    return RefusalInto(log, func, lastError, [&](const Refusals& r) { return r.Refuse(text); });
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
