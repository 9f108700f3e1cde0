#pragma once

// Why the latest request of this thread got no answer (refused connection,
// name not found, TLS failure, deadline): the line of the HTTP client, kept
// by the connections' shared exchange step, which clears it when a request
// begins. A component whose request failed reads it through its last-error
// holder, whichever connection sent the request: nothing of it came back to
// be read as an error body.

#include <string>

#include "host/Export.h"

namespace OracleCloudSDKWrapper {
namespace internal {

OCSDK_EXPORT void SetThreadTransportFailure(const std::string& line);
// Empty when the latest request was answered, refused before it was sent,
// or is still to come.
OCSDK_EXPORT const std::string& ThreadTransportFailure();

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
