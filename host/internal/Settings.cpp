/*
 * Reads numeric settings with a fallback to their defaults, and lists number and text settings in
 * one uniform table for checking.
 */
#include "host/internal/Settings.h"

#include "host/NQPlatformInfo.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace settings {

uint32_t Read(NQPlatformInfo& config, const Number& setting) {
    // The default must be in place before the call, since getNumber leaves value alone when the
    // key is not found.
    uint32_t value = setting.defaultValue;
    config.getNumber(kSection, setting.key, &value);
    return value;
}

namespace {

// A null text marks an entry as a number; the overload for texts sets number to 0 instead.
constexpr Entry Of(const Number& n) { return Entry{kSection, n.key, nullptr, n.defaultValue}; }
constexpr Entry Of(const Text& t) { return Entry{t.section, t.key, t.defaultValue, 0}; }

const Entry kAll[] = {
    Of(kCAFile),
    Of(kConnectTo),
    Of(kConnectTimeout),
    Of(kLowSpeedTime),
    Of(kTransferTimeout),
    Of(kMaxResponseMB),
    Of(kOciEndpointDomain),
    Of(kOciPageLimit),
    Of(kOciOperationTimeout),
    Of(kOciOperationWaitTime),
    Of(kOciRetryInitialInterval),
    Of(kOciRetryMultiplier),
    Of(kOciMaximumRetryCount),
    Of(kClassicOperationTimeout),
    Of(kClassicOperationWaitTime),
    Of(kLogAllCurlErrors),
    Of(kBaseHome),
};

}  // namespace

const Entry* All(int& count) {
    // The count follows the array, so a new row needs no other change here.
    count = static_cast<int>(sizeof(kAll) / sizeof(kAll[0]));
    return kAll;
}

}  // namespace settings
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
