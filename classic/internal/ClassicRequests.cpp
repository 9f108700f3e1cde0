#include "classic/internal/ClassicRequests.h"

#include "host/NQPlatformInfo.h"
#include "host/internal/Settings.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic {

namespace {

const char kFailMessage[] = "Error waiting for status to reach end state for [%s]";

}  // namespace

const EndStateRules& EndStateRulesOf(Stack stack) {
    static const EndStateRules current{{"error", "terminal_error"}, kFailMessage, true, true};
    static const EndStateRules legacy{{"error"}, kFailMessage, true, true};
    return stack == Stack::kLegacy ? legacy : current;
}

void ReadWaitSettings(uint32_t& timeoutSeconds, uint32_t& intervalSeconds) {
    NQPlatformInfo config;
    timeoutSeconds = settings::Read(config, settings::kClassicOperationTimeout);
    intervalSeconds = settings::Read(config, settings::kClassicOperationWaitTime);
}

}  // namespace classic
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
