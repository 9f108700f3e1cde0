/*
 * Carries out instance operations on the Classic cloud by handing them to free routines in
 * internal::classic. _Call bundles the connection, the parser, this object and the wait settings,
 * and the members pass that bundle on with their own arguments. Powering on and off share one
 * state change, while deletion supplies a callback that leads back into this object. The two wait
 * settings are read at construction and picked up again whenever a bundle is built.
 */
#include "classic/OracleCloudClassicOperations.h"

#include "classic/internal/ClassicInstances.h"
#include "classic/internal/ClassicRequests.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

namespace classic = internal::classic;

COracleCloudClassicOperations::COracleCloudClassicOperations(COracleCloudBaseConnection* connection,
                                                             COracleCloudParser* parser)
    : COracleCloudBaseOperations(connection, parser) {
    // The timeout goes first here and the interval second; _Call hands them to PollTiming the
    // other way round.
    classic::ReadWaitSettings(nOperationTimeout, nOperationWaitTime);
}

COracleCloudClassicOperations::~COracleCloudClassicOperations() = default;

// Reaches the next operation, because _Call builds a new PollTiming from the field; the poll
// interval stays as it was.
void COracleCloudClassicOperations::SetOperationTimeout(unsigned int seconds) { nOperationTimeout = seconds; }

classic::Call<COracleCloudBaseConnection> COracleCloudClassicOperations::_Call(const char* func) {
    // Connection and parser must be non-null, as both are dereferenced here.
    return classic::Call<COracleCloudBaseConnection>{*pConnection,
                                                     *pParser,
                                                     *this,
                                                     oDebug,
                                                     func,
                                                     internal::PollTiming{nOperationWaitTime, nOperationTimeout},
                                                     classic::Stack::kCurrent};
}

// The argument is expanded inside the generated members, so __PRETTY_FUNCTION__ names the member
// that runs and not a shared helper.
OCSDK_DEFINE_CLASSIC_ROUTINES(COracleCloudClassicOperations, _Call(__PRETTY_FUNCTION__))

bool COracleCloudClassicOperations::DeployVM(SVMInfoLib& vm, const std::string& image) {
    return classic::DeployVM(_Call(__PRETTY_FUNCTION__), vm, image);
}

bool COracleCloudClassicOperations::prepareInstanceJson(const SVMInfoLib& vm, json_spirit::mObject& instance) {
    // Needs no _Call bundle: the log, the domain and vm are enough to fill instance.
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
    // Only id selects the instance. The callback captures this, so the delete runs through this
    // object's own DeleteObjectFromLink.
    return classic::DeleteInstance(_Call(__PRETTY_FUNCTION__), id, wait,
                                   [this](const std::string& path) { return DeleteObjectFromLink(path); });
}

}  // namespace OracleCloudSDKWrapper
