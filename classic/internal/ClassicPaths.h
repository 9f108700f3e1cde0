#pragma once

// Classic collections, relative to the service endpoint. Object names are
// full paths beginning with "/" and follow a collection without a
// separator. Keep the entries in alphabetical order.

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic_paths {

constexpr char kDbInstances[] = "paas/service/dbcs/api/v1.1/instances";
constexpr char kDbSshCredentials[] = "services/dbaas/credentials";
constexpr char kInstance[] = "instance";
constexpr char kInstanceManagement[] = "paas/api/v1.1/instancemgmt";
constexpr char kIpAssociation[] = "ip/association";
constexpr char kIpNetwork[] = "network/v1/ipnetwork";
constexpr char kJavaInstances[] = "services/jaas/instances";
constexpr char kLaunchPlan[] = "launchplan";
constexpr char kMachineImage[] = "machineimage";
constexpr char kMySqlInstances[] = "services/MySQLCS/instances";
constexpr char kOrchestration[] = "platform/v1/orchestration";
constexpr char kRebootInstanceRequest[] = "rebootinstancerequest";
constexpr char kSecList[] = "seclist";
constexpr char kShape[] = "shape";
constexpr char kSshKey[] = "sshkey";
constexpr char kStorageAttachment[] = "storage/attachment";
constexpr char kStorageSnapshot[] = "storage/snapshot";
constexpr char kStorageVolume[] = "storage/volume";

}  // namespace classic_paths
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
