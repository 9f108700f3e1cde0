#pragma once

// Narrowing conversions of service figures that saturate instead of
// overflowing: the services may send values far outside the record's type.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace OracleCloudSDKWrapper {
namespace internal {

// Reals are truncated toward zero; NaN gives 0; out-of-range values give
// the nearest bound of To.
template <typename To, typename From>
To ClampCast(From value) {
    static_assert(std::is_integral<To>::value, "integral target only");
    using Limits = std::numeric_limits<To>;
    if constexpr (std::is_floating_point<From>::value) {
        if (std::isnan(value)) return 0;
        if (value <= static_cast<From>(Limits::min())) return Limits::min();
        if (value >= static_cast<From>(Limits::max())) return Limits::max();
        return static_cast<To>(value);
    } else {
        if constexpr (std::is_signed<From>::value) {
            if (value < 0) {
                if constexpr (!std::is_signed<To>::value) {
                    return 0;
                } else if (static_cast<intmax_t>(value) < static_cast<intmax_t>(Limits::min())) {
                    return Limits::min();
                }
                return static_cast<To>(value);
            }
        }
        if (static_cast<uintmax_t>(value) > static_cast<uintmax_t>(Limits::max())) return Limits::max();
        return static_cast<To>(value);
    }
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
