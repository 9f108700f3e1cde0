#pragma once

// Unit conversions of request values shared by both cloud generations.

#include <cstdint>

namespace OracleCloudSDKWrapper {
namespace internal {

// Whole GB, rounded up so that no volume comes out smaller than asked.
inline uint64_t WholeGBRoundedUp(uint64_t bytes) {
    const uint64_t kGB = uint64_t(1) << 30;
    return bytes / kGB + (bytes % kGB != 0 ? 1 : 0);
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
