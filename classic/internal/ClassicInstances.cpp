/*
 * Builds the JSON bodies that launch or orchestrate an instance and reads the new instance's
 * identifier from a launch-plan reply. There are two routes: DeployBody starts from an image and
 * returns a finished launch plan, while InstanceObject starts from existing disks and leaves the
 * wrapping to LaunchPlanBody or OrchestrationBody. FormBody comes last and turns a body into text.
 * Nothing here sends a request or keeps state between calls; the templates in the header do the
 * posting and waiting.
 */
#include "classic/internal/ClassicInstances.h"

#include "host/JTString.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic {

using json_spirit::mArray;
using json_spirit::mObject;

// These four need the extern declarations of the included header: a const array at namespace scope
// is otherwise local to its source file, and the header's templates could not link to it from
// elsewhere.
const char kLaunchNotFormed[] = "The Request json could not be formed for launching instance";
const char kOrchestrationNotFormed[] = "The Request json could not be formed for orchestration";
const char kRebootNotFormed[] = "The Request json could not be formed for rebooting instance";
const char kPowerNotFormed[] = "The Request json could not be formed for instance power state";

namespace {

const char kPublicIpPool[] = "ippool:/oracle/public/ippool";

// The member pointer lets one loop serve key pairs and security groups, by short or full name.
// Order is kept, and an empty vector gives an empty array, so callers test for that first when the
// key should be left out.
template <typename T>
mArray Names(const std::vector<T>& records, std::string T::*member) {
    mArray names;
    for (const T& r : records) names.push_back(r.*member);
    return names;
}

mObject SecurityListInterface(const std::vector<SSecurityGroupInfoLib>& groups,
                              std::string SSecurityGroupInfoLib::*member) {
    mObject nic;
    nic["seclists"] = Names(groups, member);
    nic["nat"] = kPublicIpPool;
    return nic;
}

}  // namespace

// text is overwritten even when the result is false.
bool FormBody(const OtDebug& log, const char* func, const mObject& body, const char* notFormed, std::string& text) {
    text = NqJson::Serialize(body);
    if (!text.empty()) return true;
    log.Error(func, "%s", notFormed);
    return false;
}

mObject DeployBody(const std::string& user, const SVMInfoLib& vm, const std::string& image) {
    mObject instance;
    instance["shape"] = vm.strShape;
    // An image starting with "/" is taken as a full path; any other gets the public prefix, so
    // "img1" becomes "/oracle/public/img1".
    instance["imagelist"] = (!image.empty() && image[0] == '/') ? image : "/oracle/public/" + image;
    // DeployVM later polls under the same user path and strName, so this name and that path have
    // to change together.
    instance["name"] = user + "/" + vm.strName;
    instance["label"] = vm.strName;
    if (!vm.vecKeyPairs.empty()) instance["sshkeys"] = Names(vm.vecKeyPairs, &SKeyPairInfoLib::strFullName);
    if (!vm.vecSecurityGroups.empty()) {
        // The short security-list names, as the service takes them here.
        mObject networking;
        networking["eth0"] = SecurityListInterface(vm.vecSecurityGroups, &SSecurityGroupInfoLib::strName);
        instance["networking"] = networking;
    }
    if (!vm.strAdministratorPassword.empty()) {
        // A Windows password comes with remote desktop, whatever bEnableRdp says.
        mObject userdata;
        userdata["enable_rdp"] = true;
        userdata["administrator_password"] = vm.strAdministratorPassword;
        mObject attributes;
        attributes["userdata"] = userdata;
        instance["attributes"] = attributes;
    }
    // The result is already wrapped in "instances"; passing it to LaunchPlanBody again would nest
    // one plan inside another.
    return LaunchPlanBody(instance);
}

bool InstanceObject(const OtDebug& log, const char* func, const std::string& domain, const SVMInfoLib& vm, Stack stack,
                    mObject& instance) {
    instance["shape"] = vm.strShape;
    // domain and strUserAccount come without slashes: "acme", "joe" and "vm1" give
    // "/acme/joe/vm1".
    instance["name"] = "/" + domain + "/" + vm.strUserAccount + "/" + vm.strName;
    instance["label"] = vm.strName;
    mArray attachments;
    // 0 means no boot disk found yet, which cannot clash with a real result because only slot 1 is
    // accepted. With a single bootable disk in slot 2 it stays 0 and the call fails below.
    int bootIndex = 0;
    for (const SDiskInfoLib& disk : vm.vecDisks) {
        mObject attachment;
        attachment["index"] = disk.nIndex;
        attachment["volume"] = disk.strFullName;
        attachments.push_back(attachment);
        // Only a bootable disk in slot 1 boots the instance.
        if (bootIndex == 0 && disk.bBootable && disk.nIndex == 1) bootIndex = disk.nIndex;
    }
    instance["storage_attachments"] = attachments;
    // By now instance is partly filled, so a caller must not use it after false.
    if (bootIndex == 0) {
        log.Error(func, "No bootable volumes found for instance [%s]", vm.strName.c_str());
        return false;
    }
    // The braces make a one-element array holding the index, here [1]; parentheses would take the
    // number as a size and give a null element.
    instance["boot_order"] = mArray{bootIndex};
    if (!vm.vecKeyPairs.empty()) instance["sshkeys"] = Names(vm.vecKeyPairs, &SKeyPairInfoLib::strFullName);

    mObject networking;
    // One counter numbers both kinds of interface. With security groups and two vnics the names
    // are eth0, eth1 and eth2; without groups the vnics start at eth0.
    int counter = 0;
    if (!vm.vecSecurityGroups.empty())
        networking[JTString::Format("%s%d", "eth", counter++)] =
            SecurityListInterface(vm.vecSecurityGroups, &SSecurityGroupInfoLib::strFullName);
    for (const SVNicInfoLib& vnic : vm.vecVnics) {
        mObject nic;
        nic["ipnetwork"] = vnic.strId;
        if (!vnic.strPrivateIp.empty() || stack == Stack::kLegacy) nic["ip"] = vnic.strPrivateIp;
        networking[JTString::Format("%s%d", "eth", counter++)] = nic;
    }
    instance["networking"] = networking;

    mObject userdata;
    // Unlike in DeployBody, a password alone does not turn on remote desktop here; the flag
    // decides.
    if (vm.bEnableRdp) userdata["enable_rdp"] = true;
    if (!vm.strAdministratorPassword.empty()) userdata["administrator_password"] = vm.strAdministratorPassword;
    if (!userdata.empty()) {
        mObject attributes;
        attributes["userdata"] = userdata;
        instance["attributes"] = attributes;
    }
    return true;
}

mObject LaunchPlanBody(const mObject& instance) {
    mObject body;
    body["instances"] = mArray{instance};
    return body;
}

mObject OrchestrationBody(const mObject& instance, time_t now, long long jobId) {
    mObject object;
    object["template"] = instance;
    object["label"] = NqJson::GetStringValue(instance, "label");
    object["type"] = "Instance";
    mObject body;
    body["desired_state"] = "active";
    body["objects"] = mArray{object};
    // "/acme/joe/vm1" becomes "/acme/joe/vm1_master". GetOrchestrationForVM looks for the instance
    // path, "_" and a kind, so the suffix is what kind "master" finds.
    body["name"] = NqJson::GetStringValue(instance, "name") + "_master";
    body["description"] = JTString::Format("Zerlind restored orchestration created at %ld for job id %lld",
                                           static_cast<long>(now), jobId);
    return body;
}

bool LaunchPlanInstanceId(const std::string& reply, std::string& id) {
    mObject obj;
    try {
        if (!NqJson::Unserialize(reply, obj)) return false;
    } catch (const std::runtime_error&) {
        return false;
    }
    mArray instances;
    if (!NqJson::FindArrayValue(obj, "instances", instances) || instances.size() != 1) return false;
    // Checked first because get_obj throws on a value of another type, and this is outside the try
    // block.
    if (instances.front().type() != json_spirit::obj_type) return false;
    // Earlier failures leave id as it was, while a missing "id" empties it.
    id = NqJson::GetStringValue(instances.front().get_obj(), "id");
    return !id.empty();
}

}  // namespace classic
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
