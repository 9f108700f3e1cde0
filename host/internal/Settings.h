#pragma once

// Every configuration key the library reads, with its built-in default.
// Numbers are read with the 32-bit reader, which writes only when the key
// exists, so a missing key keeps the default given here.

#include <cstdint>

#include "host/Export.h"

class NQPlatformInfo;

namespace OracleCloudSDKWrapper {
namespace internal {
namespace settings {

constexpr char kSection[] = "Hostbay";
constexpr char kBaseSection[] = "Base";

struct Number {
    const char* key;
    uint32_t defaultValue;
};

struct Text {
    const char* section;
    const char* key;
    const char* defaultValue;  // as the README shows it
};

// Classic operations (current and legacy stacks).
constexpr Number kClassicOperationTimeout{"nOracleCloudOperationTimeout", 900};
constexpr Number kClassicOperationWaitTime{"nOracleCloudOperationWaitTime", 5};
// OCI operations and queries.
constexpr Number kOciOperationTimeout{"nOCIOperationTimeout", 2400};
constexpr Number kOciOperationWaitTime{"nOCIOperationWaitTime", 30};
constexpr Number kOciPageLimit{"nOCIPageLimit", 0};
// The largest page the OCI services serve; a larger setting is cut to it.
constexpr uint32_t kOciPageLimitMax = 1000;
// OCI retries on HTTP 429 and 500.
constexpr Number kOciRetryInitialInterval{"nOCIRequestRetryInitialIntervalInSeconds", 2};
constexpr Number kOciMaximumRetryCount{"nOCIMaximumRequestRetryCount", 6};
constexpr Text kOciRetryMultiplier{kSection, "sOCIRequestRetryIntervalMultiplier", "2.0"};
constexpr Text kOciEndpointDomain{kSection, "sOCIEndpointDomain", "oraclecloud.com"};
// Every connect of every connection.
constexpr Number kLogAllCurlErrors{"OracleCloudLogAllCurlError", 0};
// HTTP client, re-read at every request.
constexpr Number kConnectTimeout{"nOracleCloudConnectTimeout", 60};
constexpr Number kLowSpeedTime{"nOracleCloudLowSpeedTime", 300};
// Longest time one exchange (an object upload too) may take, in seconds; 0: no limit.
constexpr Number kTransferTimeout{"nOracleCloudTransferTimeout", 1800};
// Largest response body kept, in MB; a larger one is abandoned. 0: no limit.
constexpr Number kMaxResponseMB{"nOracleCloudMaxResponseMB", 256};
constexpr Text kCAFile{kSection, "sOracleCloudCAFile", "system bundle"};
constexpr Text kConnectTo{kSection, "sOracleCloudConnectTo", "none"};
// Base folder of bare OCI key-file names.
constexpr Text kBaseHome{kBaseSection, "dBASEHOME", "none"};

// The default when the key is absent.
OCSDK_EXPORT uint32_t Read(NQPlatformInfo& config, const Number& setting);

// Every key above, for the README check.
struct Entry {
    const char* section;
    const char* key;
    const char* text;  // the default of a text setting, else nullptr
    uint32_t number;   // the default of a number setting
};
OCSDK_EXPORT const Entry* All(int& count);

}  // namespace settings
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
