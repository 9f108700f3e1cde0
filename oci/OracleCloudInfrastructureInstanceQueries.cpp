// Compute: instances with their detail fill, images as templates, shapes, keys.
#include <algorithm>
#include <iterator>

#include "host/JTString.h"
#include "internal/RequestText.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "oci/internal/OciPaths.h"
#include "oci/internal/OracleCloudInfrastructureQueryEngine.h"

namespace OracleCloudSDKWrapper {

namespace {

// Orders by name alone, byte by byte, so upper-case letters come before lower-case ones. It must
// compare the same member as the equality test below, or duplicates would not end up side by side.
bool comparatorSInstanceShapeinfoLibSort(const SInstanceShapeInfoLib& a, const SInstanceShapeInfoLib& b) {
    return a.strName < b.strName;
}

// Equality for std::unique, which compares neighbours only and so needs the list sorted by name
// first. Shapes that differ in other members but share a name count as one.
bool comparatorSInstanceShapeinfoLib(const SInstanceShapeInfoLib& a, const SInstanceShapeInfoLib& b) {
    return a.strName == b.strName;
}

// The members that every template view of an image carries; the listing and
// the single lookup each add their own.
void CopyImageAsTemplate(const SImageInfoLib& image, SVMInfoLib& entry) {
    // strFullName is left out on purpose of the two callers' differing views: the listing puts the
    // operating system version there, the single lookup the image id.
    entry.strName = image.strDisplayName;
    entry.strId = image.strId;
    entry.strOperatingSystem = image.strOperatingSystem;
    entry.strLaunchMode = image.strLaunchMode;
    entry.bIsTemplate = true;
}

}  // namespace

bool COracleCloudInfrastructureQueries::GetVMInfo(const std::string&, const std::string& id, SVMInfoLib& vm,
                                                  UINT64 mask, const std::string& region) {
    // The region may be vm's own member, which the reply overwrites.
    const std::string askedRegion = region;
    std::string path;
    if (!internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciInstances.prefix, id, path) ||
        !_GetSingleObject(path, ORACLE_SERVICE_IAAS, askedRegion, vm))
        return false;
    return _FillAdditionalVMDetails(vm, mask, askedRegion);
}

// Steps run in mask order; a failure in the guest or network step only
// leaves that step out, a failure to list the attachments fails the fill.
bool COracleCloudInfrastructureQueries::_FillAdditionalVMDetails(SVMInfoLib& vm, UINT64 mask,
                                                                 const std::string& region) {
    if (mask & VM_PROP_VM_GUEST_INFO) {
        vm.strOperatingSystem = _GetGuestOperatingSystem(vm.strImageId, region);
        if (JTString::FindString(vm.strOperatingSystem, "windows", true)) {
            std::string user, password;
            if (GetWindowsInstanceInitialCredentials(vm.strId, user, password, region))
                vm.strAdministratorPassword = password;
        }
    }

    // The listings below are narrowed to the instance by its id as the reply
    // gave it; without one they would list every instance's.
    const internal::Refusals refusals{oDebug, __PRETTY_FUNCTION__, this};
    if ((mask & (VM_PROP_VM_NW_LIST | VM_PROP_VM_DISK_LIST)) &&
        !internal::CheckOciFilters(refusals, {{"instanceId", vm.strId}}))
        return false;

    if (mask & VM_PROP_VM_NW_LIST) {
        // strUserAccount holds the instance's compartment.
        std::vector<SVnicAttachmentInfoLib> attachments;
        if (GetVnicAttachmentsInfoList(vm.strUserAccount, vm.strId, attachments, region)) {
            vm.vecVnics.clear();
            for (const SVnicAttachmentInfoLib& attachment : attachments) {
                if (attachment.strLifecycleState != "ATTACHED") continue;
                SVNicInfoLib vnic;
                if (!GetVNicInfolib(attachment.strVnicId, vnic, region)) continue;
                vm.vecVnics.push_back(vnic);
                vm.strIpAddress = vnic.strPublicIp;
            }
            vm.nVnicAttachmentCount = static_cast<int32_t>(attachments.size());
        }
    }

    if (mask & VM_PROP_VM_DISK_LIST) {
        std::vector<SStorageAttachmentInfoLib> attachments;
        if (!GetStorageAttachmentInfo(vm.strUserAccount, vm.strId, attachments, 0, region)) {
            oDebug.Error(__PRETTY_FUNCTION__, "Failed to get storage attachment info");
            return false;
        }
        SStorageAttachmentInfoLib bootAttachment;
        if (!GetBootVolumeAttachmentForInstance(vm.strId, vm.strAvailabilityDomain, vm.strUserAccount, bootAttachment,
                                                region)) {
            oDebug.Error(__PRETTY_FUNCTION__, "Failed to get storage attachment info");
            return false;
        }
        attachments.push_back(bootAttachment);
        // Disks already in the record stay in front.
        for (const SStorageAttachmentInfoLib& attachment : attachments) {
            if (attachment.strState != "ATTACHED") continue;
            SDiskInfoLib disk;
            if (!GetDiskInfo(attachment.strVolumeName, disk, 0, region)) continue;
            disk.strIscsiIpPort = JTString::Format("%s:%s", attachment.strIpv4.c_str(), attachment.strPort.c_str());
            disk.strIscsiIqn = attachment.strIqn;
            if (disk.strId.find(".bootvolume.") != std::string::npos) disk.bBootable = true;
            vm.vecDisks.push_back(disk);
        }
        vm.nAttachedVolumeCount = static_cast<int32_t>(vm.vecDisks.size());
    }
    return true;
}

std::string COracleCloudInfrastructureQueries::_GetGuestOperatingSystem(const std::string& imageId,
                                                                        const std::string& region) {
    // An empty answer covers three cases: no image id, a failed lookup, and a deleted image, for
    // which GetTemplateInfo returns false. They are logged at debug level only, because the guest
    // step may be left out.
    if (imageId.empty()) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Image Id is empty");
        return std::string();
    }
    SVMInfoLib image;
    if (!GetTemplateInfo(imageId, image, region)) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Failed to obtain image info");
        return std::string();
    }
    return image.strOperatingSystem;
}

// The caller's list is emptied only once the compartments are known; the
// instances come without details and without the terminated ones.
bool COracleCloudInfrastructureQueries::GetVMInfoList(std::vector<SVMInfoLib>& list, UINT64 mask,
                                                      const std::string& region) {
    std::vector<SHostInfoLib> hosts;
    if (!GetHostInfoList(hosts, "", mask, region)) {
        oDebug.Error(__PRETTY_FUNCTION__, "Failed to get hostinfo list");
        return false;
    }
    list.clear();
    // Each compartment's records move into chunks of memory of their own as
    // soon as they are read, and its list is freed; the caller's list is
    // made once, at its exact size, so that the records are never held twice.
    // While only one compartment has instances, its list is kept to become
    // the list itself. A failed compartment leaves those before it in the list.
    internal::RecordChunks<SVMInfoLib> collected;
    std::vector<SVMInfoLib> only;
    bool ok = true;
    for (const SHostInfoLib& host : hosts) {
        std::vector<SVMInfoLib> instances;
        if (!GetVMInfoListForHost(instances, host.strId, host.strName, mask, region)) {
            oDebug.Error(__PRETTY_FUNCTION__, "Failed to get vmlist for compartment %s", host.strName.c_str());
            ok = false;
            break;
        }
        oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "Adding %d instances from compartment %s",
                        static_cast<int>(instances.size()), host.strName.c_str());
        if (instances.empty()) continue;
        if (only.empty() && collected.size() == 0) {
            only.swap(instances);
            continue;
        }
        if (!only.empty()) {
            collected.Append(only, internal::KeepEvery());
            std::vector<SVMInfoLib>().swap(only);
        }
        collected.Append(instances, internal::KeepEvery());
    }
    if (collected.size() == 0)
        list.swap(only);
    else
        collected.MoveInto(list);
    return ok;
}

// The filter runs over the whole list, entries the caller had included;
// the listed ones are dropped page by page already, so that they are never
// held all at once.
bool COracleCloudInfrastructureQueries::GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string& hostId,
                                                             const std::string&, UINT64, const std::string& region) {
    if (!internal::CheckOciFilters({oDebug, __PRETTY_FUNCTION__, this}, {{"compartmentId", hostId}}) ||
        !_GetPaginatedList(internal::OciInCompartment(internal::kOciInstances.path, hostId), ORACLE_SERVICE_IAAS,
                           region, list, [](const SVMInfoLib& vm) { return vm.strLifecycleState != "TERMINATED"; }))
        return false;
    _FilterDeletedItems(list, "TERMINATED");
    return true;
}

// json receives the answer body, the error body on failure.
bool COracleCloudInfrastructureQueries::GetInstanceConfigJson(const std::string& instance, std::string& json) {
    std::string path;
    // A refused id returns before the query, and json then keeps what the caller had in it.
    return internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciInstances.prefix, instance,
                                     path) &&
           _connectAndRunQuery(path, ORACLE_SERVICE_IAAS, "", json);
}

// The answer holds the initial password: it goes to the caller only.
bool COracleCloudInfrastructureQueries::GetWindowsInstanceInitialCredentials(const std::string& instanceId,
                                                                             std::string& user, std::string& password,
                                                                             const std::string& region) {
    std::string path;
    SInstanceCredentialsInfoLib credentials;
    if (!internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciInstances.prefix, instanceId,
                                   path, internal::kOciInitialCredentials) ||
        !_GetSingleObject(path, ORACLE_SERVICE_IAAS, region, credentials))
        return false;
    // Both outputs are written together and only after a successful read, so callers never see a
    // user without its password from another call.
    user = credentials.strUserName;
    password = credentials.strPassword;
    return true;
}

bool COracleCloudInfrastructureQueries::WaitForBoot(SVMInfoLib& vm, int, bool, const std::string& region) {
    std::string user, password;
    // Credentials that cannot be read do not change the answer; the record then keeps the password
    // it had.
    if (GetWindowsInstanceInitialCredentials(vm.strId, user, password, region)) vm.strAdministratorPassword = password;
    return true;
}

bool COracleCloudInfrastructureQueries::_GetImageList(std::vector<SImageInfoLib>& list, UINT64,
                                                      const std::string& compartment, const std::string& displayName,
                                                      const std::string& region) {
    if (!internal::CheckOciFilters({oDebug, __PRETTY_FUNCTION__, this}, {{"compartmentId", compartment}})) return false;
    std::string url = internal::OciInCompartment(internal::kOciImages.path, compartment);
    if (!displayName.empty()) url += "&displayName=" + internal::QueryValue(displayName);
    return _GetPaginatedList(url, ORACLE_SERVICE_IAAS, region, list);
}

bool COracleCloudInfrastructureQueries::GetTemplateInfoListFilterByName(std::vector<SVMInfoLib>& list,
                                                                        const std::string& name,
                                                                        const std::string& compartment, UINT64 mask,
                                                                        UINT64, const std::string& region) {
    std::vector<SImageInfoLib> images;
    if (!_GetImageList(images, mask, compartment, name, region)) return false;
    // Entries are appended and the caller's earlier ones stay. Here strUserAccount receives the
    // base image id, not a compartment as in instance records, so these entries must not be used
    // where a compartment is expected.
    for (const SImageInfoLib& image : images) {
        SVMInfoLib entry;
        CopyImageAsTemplate(image, entry);
        entry.strUserAccount = image.strBaseImageId;
        entry.strFullName = image.strOperatingSystemVersion;
        list.push_back(entry);
    }
    return true;
}

bool COracleCloudInfrastructureQueries::GetTemplateInfoList(std::vector<SVMInfoLib>& list,
                                                            const std::string& compartment, UINT64 mask, UINT64 mask2,
                                                            const std::string& region) {
    return GetTemplateInfoListFilterByName(list, "", compartment, mask, mask2, region);
}

// A deleted image leaves the record untouched.
bool COracleCloudInfrastructureQueries::GetTemplateInfo(const std::string& id, SVMInfoLib& record,
                                                        const std::string& region) {
    std::string path;
    SImageInfoLib image;
    if (!internal::OciResourcePath({oDebug, __PRETTY_FUNCTION__, this}, internal::kOciImages.prefix, id, path) ||
        !_GetSingleObject(path, ORACLE_SERVICE_IAAS, region, image))
        return false;
    // The service can still answer for a deleted image, so a successful read is not enough. The
    // test comes before the copy, which keeps the caller's record unchanged.
    if (image.strLifecycleState == "DELETED") {
        oDebug.Debug(__PRETTY_FUNCTION__, "The image [%s][%s] has been deleted.", image.strDisplayName.c_str(),
                     image.strId.c_str());
        return false;
    }
    CopyImageAsTemplate(image, record);
    record.strFullName = image.strId;
    record.strLifecycleState = image.strLifecycleState;
    return true;
}

// The whole list, earlier entries included, comes out sorted by name with
// one entry per name.
bool COracleCloudInfrastructureQueries::GetInstanceShapeListForImage(std::vector<SInstanceShapeInfoLib>& list,
                                                                     const std::string& compartment,
                                                                     const std::string& image,
                                                                     const std::string& availabilityDomain,
                                                                     const std::string& region) {
    if (!internal::CheckOciFilters({oDebug, __PRETTY_FUNCTION__, this}, {{"compartmentId", compartment}})) return false;
    std::string url = internal::OciInCompartment(internal::kOciShapes.path, compartment);
    if (!image.empty()) url += "&imageId=" + internal::QueryValue(image);
    if (!availabilityDomain.empty()) url += "&availabilityDomain=" + internal::QueryValue(availabilityDomain);
    if (!_GetPaginatedList(url, ORACLE_SERVICE_IAAS, region, list)) return false;
    std::sort(list.begin(), list.end(), comparatorSInstanceShapeinfoLibSort);
    list.erase(std::unique(list.begin(), list.end(), comparatorSInstanceShapeinfoLib), list.end());
    return true;
}

bool COracleCloudInfrastructureQueries::GetInstanceShapeList(std::vector<SInstanceShapeInfoLib>& list,
                                                             const std::string& compartment,
                                                             const std::string& region) {
    // The two empty strings leave out the image and availability domain filters, so the list is
    // limited by compartment alone.
    return GetInstanceShapeListForImage(list, compartment, "", "", region);
}

bool COracleCloudInfrastructureQueries::GetKeyPairList(std::vector<SKeyPairInfoLib>&) {
    oDebug.DebugLvl("COracleCloudInfrastructureQueries::GetKeyPairList", 3, "returning true");
    return true;
}

bool COracleCloudInfrastructureQueries::GetSecurityGroupList(std::vector<SSecurityGroupInfoLib>&) { return true; }

}  // namespace OracleCloudSDKWrapper
