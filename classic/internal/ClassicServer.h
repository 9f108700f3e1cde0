#pragma once

// The server a Classic connection of either stack was connected to, for the
// checks that keep job locations on it. The legacy connection offers no
// getServer; its own overload reads the member.

#include <string>

#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

class COracleCloudConnection;

namespace internal {

inline std::string ServerOf(const COracleCloudBaseConnection& connection) { return connection.getServer(); }
std::string ServerOf(const COracleCloudConnection& connection);

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
