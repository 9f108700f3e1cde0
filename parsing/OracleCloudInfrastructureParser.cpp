#include "parsing/OracleCloudInfrastructureParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/NqJson.h"
#include "internal/Clamp.h"

using json_spirit::mObject;

namespace OracleCloudSDKWrapper {

namespace {

// One key of an OCI reply and the record member it fills.
template <typename Record>
struct SFieldMap {
    const char* szKey;
    std::variant<std::string Record::*, bool Record::*, int32_t Record::*, std::vector<std::string> Record::*> member;
};

// Reads every key of the table into its member, in table order. String
// arrays go through the parser's list template, which skips non-strings.
template <typename Record, size_t N>
void ReadFields(COracleCloudParser& parser, const mObject& obj, Record& rec, const SFieldMap<Record> (&table)[N]) {
    for (const SFieldMap<Record>& field : table) {
        const std::string key = field.szKey;
        std::visit(
            [&](auto member) {
                using Member = std::remove_reference_t<decltype(rec.*member)>;
                if constexpr (std::is_same<Member, std::string>::value) {
                    rec.*member = NqJson::GetStringValue(obj, key);
                } else if constexpr (std::is_same<Member, bool>::value) {
                    rec.*member = NqJson::GetBoolValue(obj, key);
                } else if constexpr (std::is_same<Member, int32_t>::value) {
                    rec.*member = NqJson::GetIntValue(obj, key);
                } else {
                    parser.ConvertNestedListString(obj, key, rec.*member);
                }
            },
            field.member);
    }
}

using VM = SVMInfoLib;
const SFieldMap<VM> kInstanceLeadFields[] = {
    {"availabilityDomain", &VM::strAvailabilityDomain},
    {"compartmentId", &VM::strUserAccount},
    {"lifecycleState", &VM::strLifecycleState},
    {"lifecycleState", &VM::strState},
    {"shape", &VM::strShape},
};
const SFieldMap<VM> kInstanceTailFields[] = {
    {"displayName", &VM::strName},
    {"launchMode", &VM::strLaunchMode},
    {"region", &VM::strRegion},
};

using Container = SContainerInfoLib;
const SFieldMap<Container> kCompartmentFields[] = {
    {"name", &Container::strName},
    {"id", &Container::strId},
    {"description", &Container::strDescription},
    {"lifecycleState", &Container::strLifecycleState},
    {"compartmentId", &Container::strCompartmentId},
};

using Network = SNetworkInfoLib;
const SFieldMap<Network> kVcnFields[] = {
    {"displayName", &Network::strName},
    {"id", &Network::strId},
    {"vcnDomainName", &Network::strIpAddressPrefix},
};
const SFieldMap<Network> kVcnSearchItemFields[] = {
    {"displayName", &Network::strName},
    {"identifier", &Network::strId},
};

using DbInstance = SOracleDBInstanceInfoLib;
const SFieldMap<DbInstance> kDbSystemAsInstanceFields[] = {
    {"id", &DbInstance::strDatabaseId},
    {"availabilityDomain", &DbInstance::strComputeSiteName},
    {"backupSubnetId", &DbInstance::strIbkup},
    {"compartmentId", &DbInstance::strCloudStorageContainer},
    {"cpuCoreCount", &DbInstance::nNumIpReservations},
    {"databaseEdition", &DbInstance::strEdition},
    {"displayName", &DbInstance::strName},
    {"hostname", &DbInstance::strServiceName},
    {"lifecycleState", &DbInstance::strStatus},
    {"listenerPort", &DbInstance::nListenerPort},
    {"nodeCount", &DbInstance::nNumNodes},
    {"shape", &DbInstance::strShape},
    {"subnetId", &DbInstance::strSid},
};

using Image = SImageInfoLib;
const SFieldMap<Image> kImageFields[] = {
    {"baseImageId", &Image::strBaseImageId},
    {"id", &Image::strId},
    {"displayName", &Image::strDisplayName},
    {"operatingSystem", &Image::strOperatingSystem},
    {"compartmentId", &Image::strCompartmentId},
    {"operatingSystemVersion", &Image::strOperatingSystemVersion},
    {"createImageAllowed", &Image::bCreateImageAllowed},
    {"timeCreated", &Image::strTimeCreated},
    {"lifecycleState", &Image::strLifecycleState},
    {"launchMode", &Image::strLaunchMode},
};

using Subnet = SSubnetInfoLib;
const SFieldMap<Subnet> kSubnetFields[] = {
    {"availabilityDomain", &Subnet::strAvailabilityDomain},
    {"cidrBlock", &Subnet::strCidrBlock},
    {"compartmentId", &Subnet::strCompartmentId},
    {"dhcpOptionsId", &Subnet::strDhcpOptionsId},
    {"displayName", &Subnet::strDisplayName},
    {"dnsLabel", &Subnet::strDnsLabel},
    {"id", &Subnet::strId},
    {"lifecycleState", &Subnet::strLifecycleState},
    {"prohibitPublicIpOnVnic", &Subnet::bProhibitPublicIpOnVnic},
    {"routeTableId", &Subnet::strRouteTableId},
    {"securityListIds", &Subnet::vecSecurityListIds},
    {"subnetDomainName", &Subnet::strSubnetDomainName},
    {"vcnId", &Subnet::strVcnId},
    {"virtualRouterIp", &Subnet::strVirtualRouterIp},
    {"virtualRouterMac", &Subnet::strVirtualRouterMac},
    {"timeCreated", &Subnet::strTimeCreated},
};
const SFieldMap<Subnet> kSubnetSearchItemFields[] = {
    {"identifier", &Subnet::strId},
    {"displayName", &Subnet::strDisplayName},
    {"availabilityDomain", &Subnet::strAvailabilityDomain},
};

using Region = SRegionInfoLib;
const SFieldMap<Region> kRegionFields[] = {
    {"regionKey", &Region::strRegionKey},
    {"regionName", &Region::strRegionName},
    {"status", &Region::strStatus},
    {"isHomeRegion", &Region::bIsHomeRegion},
};

using AvailabilityDomain = SAvailabilityDomainInfoLib;
const SFieldMap<AvailabilityDomain> kAvailabilityDomainFields[] = {
    {"name", &AvailabilityDomain::strName},
    {"compartmentId", &AvailabilityDomain::strCompartmentId},
};

using Credentials = SInstanceCredentialsInfoLib;
const SFieldMap<Credentials> kCredentialsFields[] = {
    {"username", &Credentials::strUserName},
    {"password", &Credentials::strPassword},
};

// The service sends an object under "freeformTags"; the string reader
// yields the empty text for it.
using Tenancy = STenancyInfoLib;
const SFieldMap<Tenancy> kTenancyFields[] = {
    {"id", &Tenancy::strId},
    {"name", &Tenancy::strName},
    {"homeRegionKey", &Tenancy::strHomeRegionKey},
    {"description", &Tenancy::strDescription},
    {"freeformTags", &Tenancy::strFreeformTags},
};

using VnicAttachment = SVnicAttachmentInfoLib;
const SFieldMap<VnicAttachment> kVnicAttachmentFields[] = {
    {"id", &VnicAttachment::strId},
    {"displayName", &VnicAttachment::strDisplayName},
    {"availabilityDomain", &VnicAttachment::strAvailabilityDomain},
    {"compartmentId", &VnicAttachment::strCompartmentId},
    {"instanceId", &VnicAttachment::strInstanceId},
    {"vnicId", &VnicAttachment::strVnicId},
    {"lifecycleState", &VnicAttachment::strLifecycleState},
};

using Vnic = SVNicInfoLib;
const SFieldMap<Vnic> kVnicFields[] = {
    {"id", &Vnic::strId},
    {"privateIp", &Vnic::strPrivateIp},
    {"subnetId", &Vnic::strSubnetId},
    {"hostnameLabel", &Vnic::strName},
    {"macAddress", &Vnic::strMacAddress},
    {"publicIp", &Vnic::strPublicIp},
};

using BootVolumeAttachment = SBootVolumeAttachmentInfo;
const SFieldMap<BootVolumeAttachment> kBootVolumeAttachmentFields[] = {
    {"id", &BootVolumeAttachment::strId},
    {"displayName", &BootVolumeAttachment::strDisplayName},
    {"instanceId", &BootVolumeAttachment::strInstanceId},
    {"bootVolumeId", &BootVolumeAttachment::strBootVolumeId},
    {"lifecycleState", &BootVolumeAttachment::strLifecycleState},
};

using Bucket = SStorageBucketInfoLib;
const SFieldMap<Bucket> kBucketFields[] = {
    {"name", &Bucket::strName},
    {"compartmentId", &Bucket::strCompartmentId},
};

using ApiError = SAPIErrorInfoLib;
const SFieldMap<ApiError> kApiErrorFields[] = {
    {"code", &ApiError::strCode},
    {"message", &ApiError::strMessage},
};

using DbBackup = SOCIDbBackupInfoLib;
const SFieldMap<DbBackup> kDbBackupFields[] = {
    {"availabilityDomain", &DbBackup::strAvailabilityDomain},
    {"compartmentId", &DbBackup::strCompartmentId},
    {"databaseId", &DbBackup::strDatabaseId},
    {"displayName", &DbBackup::strDisplayName},
    {"id", &DbBackup::strId},
    {"lifecycleDetails", &DbBackup::strLifecycleDetails},
    {"lifecycleState", &DbBackup::strLifecycleState},
    {"timeEnded", &DbBackup::strTimeEnded},
    {"timeStarted", &DbBackup::strTimeStarted},
    {"type", &DbBackup::strType},
};

using DbHome = SOCIDbHomeInfoLib;
const SFieldMap<DbHome> kDbHomeFields[] = {
    {"compartmentId", &DbHome::strCompartmentId},
    {"dbSystemId", &DbHome::strDbSystemId},
    {"dbVersion", &DbHome::strDbVersion},
    {"displayName", &DbHome::strDisplayName},
    {"id", &DbHome::strId},
    {"lastPatchHistoryEntryId", &DbHome::strLastPatchHistoryEntryId},
    {"lifecycleState", &DbHome::strLifecycleState},
    {"timeCreated", &DbHome::strTimeCreated},
};

using DbSystem = SOCIDbSystemInfoLib;
const SFieldMap<DbSystem> kDbSystemFields[] = {
    {"availabilityDomain", &DbSystem::strAvailabilityDomain},
    {"backupSubnetId", &DbSystem::strBackupSubnetId},
    {"clusterName", &DbSystem::strClusterName},
    {"compartmentId", &DbSystem::strCompartmentId},
    {"cpuCoreCount", &DbSystem::nCpuCoreCount},
    {"databaseEdition", &DbSystem::strDatabaseEdition},
    {"dataStoragePercentage", &DbSystem::nDataStoragePercentage},
    {"dataStorageSizeInGBs", &DbSystem::nDataStorageSizeInGBs},
    {"diskRedundancy", &DbSystem::strDiskRedundancy},
    {"displayName", &DbSystem::strDisplayName},
    {"domain", &DbSystem::strDomain},
    {"hostname", &DbSystem::strHostname},
    {"id", &DbSystem::strId},
    {"lastPatchHistoryEntryId", &DbSystem::strLastPatchHistoryEntryId},
    {"licenseModel", &DbSystem::strLicenseModel},
    {"lifecycleDetails", &DbSystem::strLifecycleDetails},
    {"lifecycleState", &DbSystem::strLifecycleState},
    {"listenerPort", &DbSystem::nListenerPort},
    {"nodeCount", &DbSystem::nNodeCount},
    {"recoStorageSizeInGB", &DbSystem::nRecoStorageSizeInGB},
    {"scanDnsRecordId", &DbSystem::strScanDnsRecordId},
    {"scanIpIds", &DbSystem::vecScanIpIds},
    {"sshPublicKeys", &DbSystem::vecSshPublicKeys},
    {"vipIds", &DbSystem::vecVipIds},
    {"shape", &DbSystem::strShape},
    {"subnetId", &DbSystem::strSubnetId},
    {"timeCreated", &DbSystem::strTimeCreated},
    {"version", &DbSystem::strVersion},
};

using Database = SOCIDatabaseInfoLib;
const SFieldMap<Database> kDatabaseLeadFields[] = {
    {"characterSet", &Database::strCharacterSet},
    {"compartmentId", &Database::strCompartmentId},
};
const SFieldMap<Database> kDatabaseTailFields[] = {
    {"dbHomeId", &Database::strDbHomeId},
    {"dbName", &Database::strDbName},
    {"dbUniqueName", &Database::strDbUniqueName},
    {"dbWorkload", &Database::strDbWorkload},
    {"id", &Database::strId},
    {"lifecycleDetails", &Database::strLifecycleDetails},
    {"lifecycleState", &Database::strLifecycleState},
    {"ncharacterSet", &Database::strNcharacterSet},
    {"pdbName", &Database::strPdbName},
    {"timeCreated", &Database::strTimeCreated},
};

using DbNode = SOCIDbNodeInfoLib;
const SFieldMap<DbNode> kDbNodeFields[] = {
    {"backupVnicId", &DbNode::strBackupVnicId},
    {"dbSystemId", &DbNode::strDbSystemId},
    {"hostname", &DbNode::strHostname},
    {"id", &DbNode::strId},
    {"lifecycleState", &DbNode::strLifecycleState},
    {"softwareStorageSizeInGB", &DbNode::nSoftwareStorageSizeInGB},
    {"timeCreated", &DbNode::strTimeCreated},
    {"vnicId", &DbNode::strVnicId},
};

}  // namespace

COracleCloudInfrastructureParser::COracleCloudInfrastructureParser() = default;

COracleCloudInfrastructureParser::~COracleCloudInfrastructureParser() = default;

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SVMInfoLib& rec) {
    ReadFields(*this, obj, rec, kInstanceLeadFields);

    if (const mObject* shapeConfig = NqJson::FindObject(obj, "shapeConfig")) {
        rec.nOcpus = internal::ClampCast<int32_t>(NqJson::GetFloatValue(*shapeConfig, "ocpus"));
        // Megabytes are 32-bit figures; they saturate where they would wrap.
        uint32_t memoryInGBs = internal::ClampCast<uint32_t>(NqJson::GetFloatValue(*shapeConfig, "memoryInGBs"));
        rec.ullMemoryInMB = internal::ClampCast<uint32_t>(static_cast<uint64_t>(memoryInGBs) * 1024u);
    }

    // Only the top-level image id; the nested source details are not read.
    rec.strImageId = NqJson::GetStringValue(obj, "imageId");
    rec.strId = NqJson::GetStringValue(obj, "id");
    // An image listed as a template; the flag is never cleared here.
    if (rec.strId.find(".image.") != std::string::npos) rec.bIsTemplate = true;
    rec.strFullName = NqJson::GetStringValue(obj, "id");

    // The primary interface's subnet, appended on every conversion.
    SVNicInfoLib vnic;
    vnic.strSubnetId = NqJson::GetStringValue(obj, "subnetId");
    rec.vecVnics.push_back(std::move(vnic));

    ReadFields(*this, obj, rec, kInstanceTailFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SContainerInfoLib& rec) {
    ReadFields(*this, obj, rec, kCompartmentFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SInstanceShapeInfoLib& rec) {
    rec.strName = NqJson::GetStringValue(obj, "shape");
    rec.strUri = NqJson::GetStringValue(obj, "shape");
    rec.nCpus = getNumCPUFromOCIShape(rec.strName);
    rec.nRamInMB = internal::ClampCast<int32_t>(static_cast<int64_t>(getMemoryInGBsFromOCIShape(rec.strName)) * 1024);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SNetworkInfoLib& rec) {
    ReadFields(*this, obj, rec, kVcnFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SDiskInfoLib& rec) {
    rec.strCompartmentId = NqJson::GetStringValue(obj, "compartmentId");
    rec.strName = NqJson::GetStringValue(obj, "displayName");
    // Boot volumes may report megabytes, block volumes gigabytes.
    const int64_t sizeInMBs = NqJson::GetIntValue(obj, "sizeInMBs");
    const int64_t sizeInGBs = NqJson::GetIntValue(obj, "sizeInGBs");
    rec.ullSizeInBytes = static_cast<uint64_t>(sizeInMBs != 0 ? sizeInMBs * (int64_t(1) << 20)
                                                              : sizeInGBs * (int64_t(1) << 30));
    rec.strAvailabilityDomain = NqJson::GetStringValue(obj, "availabilityDomain");
    rec.strId = NqJson::GetStringValue(obj, "id");
    rec.strStatus = NqJson::GetStringValue(obj, "lifecycleState");
    rec.strFullName = rec.strId;
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SSnapshotInfoLib& rec) {
    rec.strId = NqJson::GetStringValue(obj, "id");
    rec.strFullName = NqJson::GetStringValue(obj, "id");
    rec.strName = NqJson::GetStringValue(obj, "displayName");
    rec.tTimeCreated = ParseTimestamp(NqJson::GetStringValue(obj, "timeCreated"));
    rec.strStatus = NqJson::GetStringValue(obj, "lifecycleState");
    // Megabytes on OCI, kept as sent.
    rec.ullSize = static_cast<uint64_t>(static_cast<int64_t>(NqJson::GetIntValue(obj, "sizeInMBs")));
    rec.strVolume = NqJson::GetStringValue(obj, "volumeId");
    if (rec.strVolume.empty()) rec.strVolume = NqJson::GetStringValue(obj, "bootVolumeId");
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SStorageAttachmentInfoLib& rec) {
    rec.strInstanceName = NqJson::GetStringValue(obj, "instanceId");
    rec.strVolumeName = NqJson::GetStringValue(obj, "volumeId");
    if (rec.strVolumeName.empty()) rec.strVolumeName = NqJson::GetStringValue(obj, "bootVolumeId");
    rec.strState = NqJson::GetStringValue(obj, "lifecycleState");
    rec.strName = NqJson::GetStringValue(obj, "displayName");
    rec.strId = NqJson::GetStringValue(obj, "id");
    rec.strAttachmentType = NqJson::GetStringValue(obj, "attachmentType");
    // Only iSCSI attachments carry target details.
    if (rec.strAttachmentType != "iscsi") return true;
    rec.strIpv4 = NqJson::GetStringValue(obj, "ipv4");
    rec.strIqn = NqJson::GetStringValue(obj, "iqn");
    rec.strPort = std::to_string(NqJson::GetIntValue(obj, "port"));
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SOracleDBInstanceInfoLib& rec) {
    ReadFields(*this, obj, rec, kDbSystemAsInstanceFields);
    rec.tCreationTime = ParseTimestamp(NqJson::GetStringValue(obj, "timeCreated"));
    rec.strVersion = NqJson::GetStringValue(obj, "version");
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SImageInfoLib& rec) {
    ReadFields(*this, obj, rec, kImageFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SSubnetInfoLib& rec) {
    ReadFields(*this, obj, rec, kSubnetFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SRegionInfoLib& rec) {
    ReadFields(*this, obj, rec, kRegionFields);
    // The region listing names these "key" and "name"; only subscriptions use
    // the "region" prefix, so fall back to keep region records from coming back blank.
    if (obj.find("regionKey") == obj.end()) rec.strRegionKey = NqJson::GetStringValue(obj, "key");
    if (obj.find("regionName") == obj.end()) rec.strRegionName = NqJson::GetStringValue(obj, "name");
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SAvailabilityDomainInfoLib& rec) {
    ReadFields(*this, obj, rec, kAvailabilityDomainFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SInstanceCredentialsInfoLib& rec) {
    ReadFields(*this, obj, rec, kCredentialsFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, STenancyInfoLib& rec) {
    ReadFields(*this, obj, rec, kTenancyFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SVnicAttachmentInfoLib& rec) {
    ReadFields(*this, obj, rec, kVnicAttachmentFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SVNicInfoLib& rec) {
    ReadFields(*this, obj, rec, kVnicFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SBootVolumeAttachmentInfo& rec) {
    ReadFields(*this, obj, rec, kBootVolumeAttachmentFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SStorageBucketInfoLib& rec) {
    ReadFields(*this, obj, rec, kBucketFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SAPIErrorInfoLib& rec) {
    ReadFields(*this, obj, rec, kApiErrorFields);
    return true;
}

// Given a database's nested "dbBackupConfig" object, reads the flag of the
// same name inside it.
bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SOCIDbBackupConfigLib& rec) {
    // The service reports the flag as "autoBackupEnabled"; the older name wins when present.
    rec.bDbBackupConfig = obj.count("dbBackupConfig") ? NqJson::GetBoolValue(obj, "dbBackupConfig")
                                                      : NqJson::GetBoolValue(obj, "autoBackupEnabled");
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SOCIDbBackupInfoLib& rec) {
    ReadFields(*this, obj, rec, kDbBackupFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SOCIDbHomeInfoLib& rec) {
    ReadFields(*this, obj, rec, kDbHomeFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SOCIDbSystemInfoLib& rec) {
    ReadFields(*this, obj, rec, kDbSystemFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SOCIDatabaseInfoLib& rec) {
    ReadFields(*this, obj, rec, kDatabaseLeadFields);
    ConvertNestedObject(obj, "dbBackupConfig", rec.oDbBackupConfig);
    ReadFields(*this, obj, rec, kDatabaseTailFields);
    return true;
}

bool COracleCloudInfrastructureParser::Convert(const mObject& obj, SOCIDbNodeInfoLib& rec) {
    ReadFields(*this, obj, rec, kDbNodeFields);
    return true;
}

bool COracleCloudInfrastructureParser::ConvertQueryItem(const mObject& obj, SNetworkInfoLib& rec) {
    ReadFields(*this, obj, rec, kVcnSearchItemFields);
    return true;
}

bool COracleCloudInfrastructureParser::ConvertQueryItem(const mObject& obj, SSubnetInfoLib& rec) {
    ReadFields(*this, obj, rec, kSubnetSearchItemFields);
    return true;
}

}  // namespace OracleCloudSDKWrapper
