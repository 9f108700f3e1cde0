#pragma once

// Builds a facade over given components, so that its gates, copies and loops
// can be tested against scripted ones. Not installed.

#include <memory>

#include "facade/OracleCloudWrapper.h"

namespace OracleCloudSDKWrapper {
namespace internal {

struct OCSDK_EXPORT WrapperParts {
    // The facade owns the four components from here on.
    static std::unique_ptr<COracleCloudWrapper> Make(EOracleCloudType type, COracleCloudParser* parser,
                                                     COracleCloudBaseConnection* connection,
                                                     COracleCloudBaseQueries* queries,
                                                     COracleCloudBaseOperations* operations);
};

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
