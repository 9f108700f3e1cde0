#pragma once

#include <cstddef>

namespace OracleCloudSDKWrapper {
namespace internal {

// Requests of one listing (pages of a page loop, containers of a directory
// walk) beyond which the service is taken to answer for ever: the listing
// stops there and fails.
constexpr size_t kMaxListingRequests = 100000;

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
