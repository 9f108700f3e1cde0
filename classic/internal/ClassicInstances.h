#pragma once

// The Compute Classic instance operations (deploy from an image, launch
// plans, orchestrations, reboot, power, delete), written once for both
// Classic stacks over the routines of ClassicRequests.h.

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "classic/internal/ClassicPaths.h"
#include "classic/internal/ClassicRequests.h"
#include "host/Clock.h"
#include "json/NqJson.h"
#include "json/json_spirit.h"
#include "records/OracleCloudRecords.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic {

extern const char kLaunchNotFormed[];
extern const char kOrchestrationNotFormed[];
extern const char kRebootNotFormed[];
extern const char kPowerNotFormed[];

// The text of body into text; an empty text is logged under func with
// notFormed and must not be sent.
bool FormBody(const OtDebug& log, const char* func, const json_spirit::mObject& body, const char* notFormed,
              std::string& text);

// The launch-plan body of a deploy from an image, for the account path user.
json_spirit::mObject DeployBody(const std::string& user, const SVMInfoLib& vm, const std::string& image);

// The instance object of a launch plan or orchestration for identity domain
// container domain; false (logged) without a bootable disk at index 1. The
// legacy stack gives every network an "ip", empty or not.
bool InstanceObject(const OtDebug& log, const char* func, const std::string& domain, const SVMInfoLib& vm, Stack stack,
                    json_spirit::mObject& instance);

// {"instances": [instance]}.
json_spirit::mObject LaunchPlanBody(const json_spirit::mObject& instance);

// An orchestration that launches instance, described with the time and job.
json_spirit::mObject OrchestrationBody(const json_spirit::mObject& instance, time_t now, long long jobId);

// The identifier of the one instance of a launch-plan reply; false when the
// reply is not JSON, or has not exactly one instance object with an "id".
bool LaunchPlanInstanceId(const std::string& reply, std::string& id);

// "instance" + instance, the instance's full name checked.
inline bool InstancePath(const Refusals& refusals, const std::string& instance, std::string& path) {
    return BuildPath(refusals, classic_paths::kInstance, instance, NameRule::kClassicFullName, path);
}

// The instances of a launch-plan reply; false (logged when empty) unless it
// lists at least one.
template <class C>
bool ReadLaunchedInstances(const Call<C>& call, const std::string& reply, std::vector<SVMInfoLib>& created) {
    if (!call.parser.ParseList(reply, "instances", created)) return false;
    if (!created.empty()) return true;
    call.log.Error(call.func, "New Instance info is empty");
    return false;
}

template <class C>
bool DeployVM(const Call<C>& call, SVMInfoLib& vm, const std::string& image) {
    const Refusals refusals = call.refusals();
    // The instance is polled by its name once launched.
    if (!CheckNames(refusals, NameRule::kClassicName, {vm.strName}, true)) return false;
    const std::string user = call.connection.getUser();
    std::string text, reply;
    if (!FormBody(call.log, call.func, DeployBody(user, vm, image), kLaunchNotFormed, text)) return false;
    if (!Post(call, classic_paths::kLaunchPlan + user + "/", text, reply)) return false;
    std::vector<SVMInfoLib> created;
    // Nothing to wait on without an instance in the reply.
    if (!ReadLaunchedInstances(call, reply, created)) return false;
    vm.strId = created.front().strId;
    std::string path;
    if (!BuildPath(refusals, classic_paths::kInstance + user + "/" + vm.strName + "/", vm.strId, NameRule::kClassicName,
                   path))
        return false;
    vm.strFullName = path;
    return WaitForEndState(call, path, vm, "running");
}

template <class C>
bool LaunchInstance(const Call<C>& call, SVMInfoLib& vm) {
    json_spirit::mObject instance;
    if (!InstanceObject(call.log, call.func, call.connection.getIdentityDomain(), vm, call.stack, instance))
        return false;
    std::string text, reply;
    if (!FormBody(call.log, call.func, LaunchPlanBody(instance), kLaunchNotFormed, text)) return false;
    if (!Post(call, std::string(classic_paths::kLaunchPlan) + "/", text, reply)) return false;
    std::vector<SVMInfoLib> created;
    if (!ReadLaunchedInstances(call, reply, created)) return false;
    vm = created.front();
    std::string path;
    if (!InstancePath(call.refusals(), vm.strFullName, path)) return false;
    return WaitForEndState(call, path, vm, "running");
}

// The caller's launch plan goes out unchanged and is never logged.
template <class C>
bool DeployVMFromLaunchPlan(const Call<C>& call, const std::string& launchPlan, std::string& instanceId) {
    if (launchPlan.empty()) {
        call.log.Error(call.func, "Launch plan request body is empty");
        return false;
    }
    std::string reply;
    if (!Post(call, std::string(classic_paths::kLaunchPlan) + "/", launchPlan, reply)) return false;
    instanceId.clear();
    return LaunchPlanInstanceId(reply, instanceId);
}

template <class C>
bool DeployVMFromOrchestration(const Call<C>& call, SVMInfoLib& vm, SOrchestrationInfoLib& orchestration) {
    json_spirit::mObject instance;
    if (!InstanceObject(call.log, call.func, call.connection.getIdentityDomain(), vm, call.stack, instance))
        return false;
    std::string text;
    if (!FormBody(call.log, call.func, OrchestrationBody(instance, ocsdk::clock::Now(), call.log.getJobId()),
                  kOrchestrationNotFormed, text))
        return false;
    if (!PostAndParse(call, std::string(classic_paths::kOrchestration) + "/", text, orchestration)) return false;
    std::string path;
    if (!BuildPath(call.refusals(), classic_paths::kOrchestration, orchestration.strName, NameRule::kClassicFullName,
                   path))
        return false;
    if (!WaitForEndState(call, path, orchestration, "active")) return false;
    // The legacy stack hands the launched instance back in vm.
    if (call.stack == Stack::kLegacy && !orchestration.oInstance.strFullName.empty()) vm = orchestration.oInstance;
    return true;
}

template <class C>
bool RebootInstance(const Call<C>& call, const std::string& instance) {
    const Refusals refusals = call.refusals();
    if (!CheckNames(refusals, NameRule::kClassicFullName, {instance}, true)) return false;
    json_spirit::mObject body;
    body["hard"] = true;
    body["instance"] = instance;
    std::string text;
    if (!FormBody(call.log, call.func, body, kRebootNotFormed, text)) return false;
    SRebootInstanceReqInfoLib request;
    if (!PostAndParse(call, std::string(classic_paths::kRebootInstanceRequest) + "/", text, request)) return false;
    std::string path;
    if (!BuildPath(refusals, classic_paths::kRebootInstanceRequest, request.strName, NameRule::kClassicFullName, path))
        return false;
    return WaitForEndState(call, path, request, "complete");
}

// No wait: the instance reaches the state later.
template <class C>
bool ChangePowerState(const Call<C>& call, const std::string& instance, const std::string& desiredState) {
    std::string path;
    if (!InstancePath(call.refusals(), instance, path)) return false;
    json_spirit::mObject body;
    body["desired_state"] = desiredState;
    std::string text, reply;
    return FormBody(call.log, call.func, body, kPowerNotFormed, text) && Put(call, path, text, reply);
}

// del is the stack's shared delete of a path.
template <class C, class Delete>
bool DeleteInstance(const Call<C>& call, const std::string& instance, bool wait, Delete&& del) {
    std::string path;
    if (!InstancePath(call.refusals(), instance, path)) return false;
    if (!del(path)) return false;
    return !wait || WaitForLinkTo404(call, path);
}

}  // namespace classic
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
