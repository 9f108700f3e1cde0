#pragma once

// Compute Classic collections, relative to the service endpoint. Object
// names are full paths beginning with "/" and follow a collection without a
// separator. Keep the entries in alphabetical order.

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic_paths {

constexpr char kInstance[] = "instance";
constexpr char kLaunchPlan[] = "launchplan";
constexpr char kOrchestration[] = "platform/v1/orchestration";
constexpr char kRebootInstanceRequest[] = "rebootinstancerequest";

}  // namespace classic_paths
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
