#pragma once

// The delete that every operations class of both generations and both
// Classic stacks shares.

#include <string>

#include "interfaces/OracleCloudErrorHandler.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// DELETE of the link with an empty body; a failure keeps the service's
// message as the last error. Connection is any connection with del.
template <class Connection>
bool DeleteLink(Connection& connection, COracleCloudErrorHandler& lastError, const std::string& link) {
    std::string response;
    if (connection.del(link, std::string(), response)) return true;
    lastError.SetLastErrorFromResponse(response);
    return false;
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
