// Instances, orchestrations and database creation: the facade's steps that
// take more than one component call or check something of their own.
#include <map>
#include <string>
#include <vector>

#include "facade/OracleCloudWrapper.h"
#include "facade/internal/LastError.h"
#include "facade/internal/Refusal.h"
#include "host/JTString.h"
#include "interfaces/OracleCloudBaseOperations.h"
#include "interfaces/OracleCloudBaseQueries.h"
#include "parsing/OracleCloudParser.h"

namespace OracleCloudSDKWrapper {

using internal::KeepLastError;
using internal::UsableName;

namespace {

// Compares ids exactly and gives false for an empty list. An empty id would match a live disk
// whose own id is empty, so ReConfigureVM tests for an empty id before it calls this.
bool HasIdIn(const std::vector<SDiskInfoLib>& disks, const std::string& id) {
    for (const SDiskInfoLib& disk : disks)
        if (disk.strId == id) return true;
    return false;
}

}  // namespace

// Resolves the instance first and deletes it by the full name the lookup returned, not by the
// caller's text. The id check, the lookup and the full name check run in that order, and a failure
// in one of them returns false before a delete is sent. The unnamed flag has no effect.
bool COracleCloudWrapper::DeleteVM(const std::string& name, const std::string& id, bool /*flag*/,
                                   bool preserveBootVolume) {
    // Both generations look the instance up by its id alone.
    if (!UsableName(*this, __PRETTY_FUNCTION__, id, strLastError)) return false;
    SVMInfoLib vm;
    if (!GetVMInfo(name, id, vm, VM_PROP_VM_DISK_LIST, std::string())) return false;
    if (!UsableName(*this, __PRETTY_FUNCTION__, vm.strFullName, strLastError)) return false;
    // The deletion is always awaited.
    return KeepLastError(pOperations->DeleteVM(name, vm.strFullName, true, preserveBootVolume), *pOperations,
                         strLastError);
}

bool COracleCloudWrapper::DeployVM(SVMInfoLib& vm, const std::string& imageArg, const std::string& regionArg) {
    // Copies: the image and the region may be members of the record that the
    // deployment writes (its strImageId, its strRegion).
    const std::string image = imageArg;
    const std::string region = regionArg;
    SVMInfoLib templateRecord;
    if (!pQueries->GetTemplateInfo(image, templateRecord, region)) return false;
    if (!KeepLastError(pOperations->DeployVM(vm, templateRecord.strFullName), *pOperations, strLastError)) return false;
    // Read into a record of its own: the template's would mark the instance
    // as a template. A failed read leaves the caller's record as the
    // deployment left it, naming the new instance.
    SVMInfoLib deployed;
    if (!pQueries->GetVMInfo(vm.strName, vm.strId, deployed, 0, region)) return false;
    vm = deployed;
    return true;
}

// The checks run in a fixed order and the first failure is logged and ends them. The name comes
// first because the later messages print it. Nothing here writes strLastError, so a caller learns
// the reason from the log alone.
bool COracleCloudWrapper::ValidateInstanceInfoForRestore(const SVMInfoLib& vm) {
    const char* const func = __PRETTY_FUNCTION__;
    const char* const name = vm.strName.c_str();
    if (vm.strName.empty()) {
        Error(func, "Cannot launch Instance as instance name is absent");
        return false;
    }
    if (vm.strUserAccount.empty()) {
        Error(func, "Cannot launch Instance [%s] as user account is absent", name);
        return false;
    }
    if (vm.strShape.empty()) {
        Error(func, "Cannot launch Instance [%s] as instance shape is absent", name);
        return false;
    }
    // Volumes, their indexes and the boot volume are conditions for Classic only; on the other
    // type a record without disks passes.
    if (nCloudType == ORACLE_CLOUD_TYPE_CLASSIC) {
        if (vm.vecDisks.empty()) {
            Error(func, "Cannot launch Instance [%s] without any volumes", name);
            return false;
        }
        bool bootable = false;
        for (const SDiskInfoLib& disk : vm.vecDisks) {
            // Accepted indexes run from 1 to 10, so both 0 and 11 are refused. AttachVolume reads
            // a 0 from the index query as no free position, so 0 cannot name a real one.
            if (disk.nIndex < 1 || disk.nIndex > 10) {
                Error(func, "Cannot launch Instance [%s], invalid index [%d] for volume [%s]", name, disk.nIndex,
                      disk.strFullName.c_str());
                return false;
            }
            // The loop goes on after a bootable volume is found, because the indexes of the
            // remaining volumes still have to be checked.
            bootable = bootable || disk.bBootable;
        }
        if (!bootable) {
            Error(func, "Cannot launch Instance [%s], No bootable volume found", name);
            return false;
        }
        // Missing keys, security lists or networks do not stop a launch; they leave only a debug
        // line.
        if (vm.vecKeyPairs.empty()) Debug(func, "No SSH Keys will be added for instance [%s] ", name);
        if (vm.vecSecurityGroups.empty()) Debug(func, "No security lists will be added for instance [%s] ", name);
    }
    if (vm.vecVnics.empty()) Debug(func, "No network lists will be added for instance [%s] ", name);
    return true;
}

bool COracleCloudWrapper::LaunchInstance(SVMInfoLib& vm) {
    if (!ValidateInstanceInfoForRestore(vm)) return false;
    return KeepLastError(pOperations->LaunchInstance(vm), *pOperations, strLastError);
}

bool COracleCloudWrapper::DeployVMFromOrchestration(SVMInfoLib& vm) {
    const char* const func = __PRETTY_FUNCTION__;
    if (!ValidateInstanceInfoForRestore(vm)) return false;
    SOrchestrationInfoLib orchestration;
    if (!KeepLastError(pOperations->DeployVMFromOrchestration(vm, orchestration), *pOperations, strLastError)) {
        Error(func, "Failed to deploy Instance [%s] from orchestration. REASON : [%s]", vm.strName.c_str(),
              strLastError.c_str());
        return false;
    }
    // Read into a record of its own: the conversions append the instance's
    // disks, keys and security lists to what the deployment's reply gave.
    const std::string name = orchestration.strName;
    SOrchestrationInfoLib started;
    if (!KeepLastError(pQueries->GetOrchestrationInfo(name, started), *pQueries, strLastError)) {
        Error(func, "Orchestration [%s] is unavailable", name.c_str());
        return false;
    }
    if (started.oInstance.strFullName.empty()) {
        strLastError = JTString::Format("Instance [%s] could not be started under orchestration [%s]",
                                        vm.strName.c_str(), name.c_str());
        Debug(func, "%s", strLastError.c_str());
        return false;
    }
    vm = started.oInstance;
    Debug(func, "Started instance [%s][%s] under orchestration [%s]", vm.strName.c_str(), vm.strId.c_str(),
          name.c_str());
    return true;
}

// Creates and attaches the record's non-boot volumes that the live instance
// lacks. What was created and attached before a failure stays, and the
// record names it: a disk that already names a volume (an earlier try
// created it and wrote its id back) is attached, never created again.
bool COracleCloudWrapper::ReConfigureVM(SVMInfoLib& vm) {
    const char* const func = __PRETTY_FUNCTION__;
    // Disks and networks only: no guest details, so no Windows password is
    // fetched to be dropped.
    SVMInfoLib live;
    if (!GetVMInfo(vm.strName, vm.strId, live, VM_PROP_VM_DISK_LIST | VM_PROP_VM_NW_LIST, std::string())) {
        Error(func, "Fetching the instance details for instance [%s] has failed", vm.strName.c_str());
        return false;
    }
    for (SDiskInfoLib& disk : vm.vecDisks) {
        if (disk.bBootable) continue;
        if (!disk.strId.empty() && HasIdIn(live.vecDisks, disk.strId)) continue;
        if (disk.strName.empty()) {
            Error(func, "Disk name is empty , continuing with the next disk");
            continue;
        }
        if (disk.strId.empty() && !CreateVolume(disk, std::string())) {
            Error(func, "Creation of the disk failed.");
            return false;
        }
        bool noFreeSlot = false;
        const std::string volume = disk.strFullName.empty() ? disk.strId : disk.strFullName;
        if (!AttachVolume(volume, live.strId, noFreeSlot)) {
            if (noFreeSlot)
                Error(func, "No Free slot available to attach the disk to the instance [%s]", vm.strName.c_str());
            else
                Error(func, "Failed to attach disk to the instance [%s]", vm.strName.c_str());
            return false;
        }
    }
    return true;
}

bool COracleCloudWrapper::GetInstanceConfigurations(const std::string& instanceArg,
                                                    std::map<std::string, std::string>& configs) {
    const char* const func = __PRETTY_FUNCTION__;
    // The instance may be one of the texts of configs, which are replaced.
    const std::string instance = instanceArg;
    const bool classic = nCloudType != ORACLE_CLOUD_TYPE_INFRASTRUCTURE;
    if (instance.empty() || (classic && instance.find('/') == std::string::npos)) {
        Error(func, "Instance details are not present to fetch configs");
        return false;
    }
    std::string json;
    if (!pQueries->GetInstanceConfigJson(instance, json)) {
        Error(func, "Fetching custom VM Config file for instance [%s] has failed", instance.c_str());
        return false;
    }
    configs[".json"] = json;
    if (!classic) return true;

    const std::string prefix = instance.substr(0, instance.rfind('/'));
    // A failed fetch is logged and leaves what it filled, usually nothing.
    auto fetch = [&](const char* kind, std::string& text) {
        if (!pQueries->GetOrchestrationForVM(prefix, kind, text))
            Error(func, "Fetching the %s orchestration for instance [%s] has failed", kind, instance.c_str());
    };
    std::string master, storage, instanceText;
    fetch("master", master);
    fetch("storage", storage);
    fetch("instance", instanceText);
    configs["_master.json"] = master;
    configs["_instance.json"] = instanceText;
    configs["_storage.json"] = storage;
    return true;
}

// Takes the first instance found on the path and ignores further ones. The copy does not depend on
// the parser's verdict: vm may change although the result is false, and it stays as it was when
// nothing was found, even if the parser reports success.
bool COracleCloudWrapper::ReadInstanceOrchestration(const std::string& json, SVMInfoLib& vm) {
    std::vector<SVMInfoLib> found;
    const bool ok = pParser->ParseList(json, {"oplans", "objects", "instances"}, found);
    if (!found.empty()) vm = found.front();
    return ok;
}

bool COracleCloudWrapper::ReadInstanceConfig(const std::string& json, SVMInfoLib& vm) {
    // The text may be kept in a member of the record it is read into.
    const std::string text = json;
    return pParser->ParseObject(text, vm);
}

// A public key text given by the caller wins over the key name, and the lookup runs only when
// there is a name but no text. With both empty, the creation goes ahead without a key from here.
bool COracleCloudWrapper::CreateDBInstance(SOracleDBInstanceInfoLib& db) {
    if (!db.strSSHKeyName.empty() && db.strVmPublicKeyText.empty()) {
        SOracleSSHKeyLib key;
        if (!GetSSHKeyByName(db.strSSHKeyName, key)) {
            strLastError = JTString::Format("Failed to find SSH key with name %s. Error [%s]", db.strSSHKeyName.c_str(),
                                            pQueries->GetLastError().c_str());
            return false;
        }
        // The text is stored in the caller's record and stays there if the creation fails, so a
        // second call with the same record does not look the key up again.
        db.strVmPublicKeyText = key.strPublicKey;
    }
    return KeepLastError(pOperations->CreateDBInstance(db), *pOperations, strLastError);
}

}  // namespace OracleCloudSDKWrapper
