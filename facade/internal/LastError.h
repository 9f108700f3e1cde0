#pragma once

// The facade's rule for a component's failure: a false answer replaces the
// facade's last-error text with the component's own; a true one leaves it.

#include <string>

#include "interfaces/OracleCloudErrorHandler.h"

namespace OracleCloudSDKWrapper {
namespace internal {

inline bool KeepLastError(bool ok, const COracleCloudErrorHandler& component, std::string& lastError) {
    if (!ok) lastError = component.GetLastError();
    return ok;
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
