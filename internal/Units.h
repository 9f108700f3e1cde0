#pragma once

// Unit conversions of request values and of the sizes that the services
// send, shared by both cloud generations.

#include <cmath>
#include <cstdint>
#include <limits>

#include "host/OtDebug.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// Whole GB, rounded up so that no volume comes out smaller than asked.
inline uint64_t WholeGBRoundedUp(uint64_t bytes) {
    const uint64_t kGB = uint64_t(1) << 30;
    return bytes / kGB + (bytes % kGB != 0 ? 1 : 0);
}

// How a size that a service sent came out in bytes.
enum class SizeFit { kFits, kNegative, kTooLarge };

// count units of unit bytes, truncated toward zero, into bytes. A count
// below zero leaves bytes untouched (kNegative); bytes beyond 64 bits give
// the largest value (kTooLarge).
inline SizeFit BytesOfUnits(double count, uint64_t unit, uint64_t& bytes) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    if (!(count > -1.0)) return SizeFit::kNegative;
    const double whole = std::trunc(count);
    if (whole >= 18446744073709551616.0 || (unit != 0 && static_cast<uint64_t>(whole) > kMax / unit)) {
        bytes = kMax;
        return SizeFit::kTooLarge;
    }
    bytes = static_cast<uint64_t>(whole) * unit;
    return SizeFit::kFits;
}

// Stores bytes into member unless the size was negative; a size that was
// negative or clamped is logged under func with the key it came from.
inline void StoreSize(const OtDebug& log, const char* func, const char* key, SizeFit fit, uint64_t bytes,
                      uint64_t& member) {
    switch (fit) {
    case SizeFit::kNegative:
        log.Error(func, "Negative size in [%s]: the size is left as it was", key);
        return;
    case SizeFit::kTooLarge:
        log.Error(func, "Size in [%s] does not fit in 64 bits of bytes: using %llu", key,
                  static_cast<unsigned long long>(bytes));
        break;
    case SizeFit::kFits:
        break;
    }
    member = bytes;
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
