#include "classic/OracleCloudClassicOperations.h"

#include "classic/internal/ClassicInstances.h"
#include "classic/internal/ClassicRequests.h"
#include "host/NQPlatformInfo.h"
#include "internal/Settings.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

namespace classic = internal::classic;
namespace settings = internal::settings;

// The record types the Classic operations read replies and poll with.
template bool COracleCloudClassicOperations::PostObjectToLinkAndGetResult<SSnapshotInfoLib>(const std::string&,
                                                                                            const std::string&,
                                                                                            SSnapshotInfoLib&);
template bool COracleCloudClassicOperations::PostObjectToLinkAndGetResult<SDiskInfoLib>(const std::string&,
                                                                                        const std::string&,
                                                                                        SDiskInfoLib&);
template bool COracleCloudClassicOperations::PostObjectToLinkAndGetResult<SStorageAttachmentInfoLib>(
    const std::string&, const std::string&, SStorageAttachmentInfoLib&);
template bool COracleCloudClassicOperations::PostObjectToLinkAndGetResult<SOrchestrationInfoLib>(
    const std::string&, const std::string&, SOrchestrationInfoLib&);
template bool COracleCloudClassicOperations::PostObjectToLinkAndGetResult<SRebootInstanceReqInfoLib>(
    const std::string&, const std::string&, SRebootInstanceReqInfoLib&);
template bool COracleCloudClassicOperations::PutObjectToLinkAndGetResult<SDiskInfoLib>(const std::string&,
                                                                                       const std::string&,
                                                                                       SDiskInfoLib&);
template bool COracleCloudClassicOperations::WaitForObjectToReachEndState<SVMInfoLib>(const std::string&,
                                                                                      SVMInfoLib&,
                                                                                      const std::string&);
template bool COracleCloudClassicOperations::WaitForObjectToReachEndState<SDiskInfoLib>(const std::string&,
                                                                                        SDiskInfoLib&,
                                                                                        const std::string&);
template bool COracleCloudClassicOperations::WaitForObjectToReachEndState<SStorageAttachmentInfoLib>(
    const std::string&, SStorageAttachmentInfoLib&, const std::string&);
template bool COracleCloudClassicOperations::WaitForObjectToReachEndState<SOrchestrationInfoLib>(
    const std::string&, SOrchestrationInfoLib&, const std::string&);
template bool COracleCloudClassicOperations::WaitForObjectToReachEndState<SRebootInstanceReqInfoLib>(
    const std::string&, SRebootInstanceReqInfoLib&, const std::string&);
template bool COracleCloudClassicOperations::WaitForObjectToReachEndState<SOracleDBInstanceInfoLib>(
    const std::string&, SOracleDBInstanceInfoLib&, const std::string&);

COracleCloudClassicOperations::COracleCloudClassicOperations(COracleCloudBaseConnection* connection,
                                                             COracleCloudParser* parser)
    : COracleCloudBaseOperations(connection, parser) {
    NQPlatformInfo config;
    nOperationTimeout = settings::Read(config, settings::kClassicOperationTimeout);
    nOperationWaitTime = settings::Read(config, settings::kClassicOperationWaitTime);
}

COracleCloudClassicOperations::~COracleCloudClassicOperations() = default;

void COracleCloudClassicOperations::SetOperationTimeout(unsigned int seconds) { nOperationTimeout = seconds; }

classic::Call<COracleCloudBaseConnection> COracleCloudClassicOperations::_Call(const char* func) {
    return classic::Call<COracleCloudBaseConnection>{
        *pConnection, *pParser, *this, oDebug, func, internal::PollTiming{nOperationWaitTime, nOperationTimeout},
        classic::Stack::kCurrent};
}

bool COracleCloudClassicOperations::PutObjectToLink(const std::string& path, const std::string& text) {
    std::string reply;
    return classic::Put(_Call(__PRETTY_FUNCTION__), path, text, reply);
}

bool COracleCloudClassicOperations::PostObjectToLink(const std::string& path, const std::string& text) {
    std::string reply;
    return classic::Post(_Call(__PRETTY_FUNCTION__), path, text, reply);
}

bool COracleCloudClassicOperations::PostObjectToLinkAndGetResult(const std::string& path, const std::string& text,
                                                                 std::string& reply) {
    return classic::Post(_Call(__PRETTY_FUNCTION__), path, text, reply);
}

template <typename T>
bool COracleCloudClassicOperations::PostObjectToLinkAndGetResult(const std::string& path, const std::string& text,
                                                                 T& record) {
    return classic::PostAndParse(_Call(__PRETTY_FUNCTION__), path, text, record);
}

template <typename T>
bool COracleCloudClassicOperations::PutObjectToLinkAndGetResult(const std::string& path, const std::string& text,
                                                                T& record) {
    return classic::PutAndParse(_Call(__PRETTY_FUNCTION__), path, text, record);
}

template <typename T>
bool COracleCloudClassicOperations::WaitForObjectToReachEndState(const std::string& path, T& record,
                                                                 const std::string& endState) {
    return classic::WaitForEndState(_Call(__PRETTY_FUNCTION__), path, record, endState);
}

bool COracleCloudClassicOperations::WaitForLinkTo404(const std::string& path) {
    return classic::WaitForLinkTo404(_Call(__PRETTY_FUNCTION__), path);
}

bool COracleCloudClassicOperations::DeployVM(SVMInfoLib& vm, const std::string& image) {
    return classic::DeployVM(_Call(__PRETTY_FUNCTION__), vm, image);
}

bool COracleCloudClassicOperations::prepareInstanceJson(const SVMInfoLib& vm, json_spirit::mObject& instance) {
    return classic::InstanceObject(oDebug, __PRETTY_FUNCTION__, getDomain(), vm, classic::Stack::kCurrent, instance);
}

bool COracleCloudClassicOperations::LaunchInstance(SVMInfoLib& vm) {
    return classic::LaunchInstance(_Call(__PRETTY_FUNCTION__), vm);
}

bool COracleCloudClassicOperations::DeployVMFromLaunchPlan(const std::string& launchPlan, std::string& instanceId) {
    return classic::DeployVMFromLaunchPlan(_Call(__PRETTY_FUNCTION__), launchPlan, instanceId);
}

bool COracleCloudClassicOperations::DeployVMFromOrchestration(SVMInfoLib& vm, SOrchestrationInfoLib& orchestration) {
    return classic::DeployVMFromOrchestration(_Call(__PRETTY_FUNCTION__), vm, orchestration);
}

bool COracleCloudClassicOperations::RebootInstance(const std::string& instance) {
    return classic::RebootInstance(_Call(__PRETTY_FUNCTION__), instance);
}

bool COracleCloudClassicOperations::PowerOffInstance(const std::string& instance) {
    return changeInstancePowerState(instance, "shutdown");
}

bool COracleCloudClassicOperations::PowerOnInstance(const std::string& instance) {
    return changeInstancePowerState(instance, "running");
}

bool COracleCloudClassicOperations::changeInstancePowerState(const std::string& instance,
                                                             const std::string& desiredState) {
    return classic::ChangePowerState(_Call(__PRETTY_FUNCTION__), instance, desiredState);
}

// name and preserveBootVolume mean nothing to Compute Classic.
bool COracleCloudClassicOperations::DeleteVM(const std::string&, const std::string& id, bool wait, bool) {
    return classic::DeleteInstance(_Call(__PRETTY_FUNCTION__), id, wait,
                                   [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

}  // namespace OracleCloudSDKWrapper
