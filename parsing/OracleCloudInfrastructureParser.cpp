#include "parsing/OracleCloudInfrastructureParser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "internal/Clamp.h"
#include "internal/Units.h"
#include "json/internal/JsonDocument.h"
#include "json/NqJson.h"

using json_spirit::mObject;
using OracleCloudSDKWrapper::internal::DocumentObject;
using OracleCloudSDKWrapper::internal::ValueObject;

namespace OracleCloudSDKWrapper {

namespace {

// One key of an OCI reply and the record member it fills.
template <typename Record>
struct SFieldMap {
    // Points at a string literal in the tables below, so the entry owns nothing and needs no
    // cleanup.
    const char* szKey;
    // The type of the member pointer selects the reader, so a table entry states no type of its
    // own. A member of another type, such as a 64-bit size, does not fit this variant and has to
    // be set by hand in a Read overload.
    std::variant<std::string Record::*, bool Record::*, int32_t Record::*, std::vector<std::string> Record::*> member;
};

// String lists and nested records: on the value model through the parser's
// own templates, so that a derived parser's conversions are reached as ever;
// on a document, which only the library's own parser reads, straight.
void ReadStrings(COracleCloudParser& parser, const ValueObject& obj, const char* key, std::vector<std::string>& out) {
    parser.ConvertNestedListString(obj.Map(), key, out);
}
// The unused parser parameter keeps both overloads callable in the same form, so ReadFields need
// not know which view it holds.
void ReadStrings(COracleCloudParser&, const DocumentObject& obj, const char* key, std::vector<std::string>& out) {
    obj.Strings(key, out);
}

// Reads every key of the table into its member, in table order. String
// arrays skip elements that are not strings.
template <typename Obj, typename Record, size_t N>
void ReadFields(COracleCloudParser& parser, const Obj& obj, Record& rec, const SFieldMap<Record> (&table)[N]) {
    // The table comes in as a reference to an array, so its length is part of the type and no end
    // marker is needed. One key may appear in several entries, each filling its own member.
    for (const SFieldMap<Record>& field : table) {
        // The generic lambda is compiled once for each alternative of the variant. The branches
        // must be if constexpr, because an assignment such as a string to a bool member would
        // otherwise have to compile too.
        std::visit(
            [&](auto member) {
                using Member = std::remove_reference_t<decltype(rec.*member)>;
                if constexpr (std::is_same<Member, std::string>::value) {
                    rec.*member = obj.String(field.szKey);
                } else if constexpr (std::is_same<Member, bool>::value) {
                    rec.*member = obj.Bool(field.szKey);
                } else if constexpr (std::is_same<Member, int32_t>::value) {
                    rec.*member = obj.Int(field.szKey);
                } else {
                    // Only string lists are left at this point. A new alternative in the variant
                    // would also land here and fail to compile until it gets a branch or a
                    // ReadStrings overload.
                    ReadStrings(parser, obj, field.szKey, rec.*member);
                }
            },
            field.member);
    }
}

using VM = SVMInfoLib;
// Read before the computed instance members. The one lifecycleState value goes to both
// strLifecycleState and strState, and the compartment id serves as the user account.
const SFieldMap<VM> kInstanceLeadFields[] = {
    {"availabilityDomain", &VM::strAvailabilityDomain},
    {"compartmentId", &VM::strUserAccount},
    {"lifecycleState", &VM::strLifecycleState},
    {"lifecycleState", &VM::strState},
    {"shape", &VM::strShape},
};
// Read after the computed members; these keys do not depend on anything set before them.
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
// The general network record is filled from a VCN here, and strIpAddressPrefix receives the VCN's
// domain name rather than an address range.
const SFieldMap<Network> kVcnFields[] = {
    {"displayName", &Network::strName},
    {"id", &Network::strId},
    {"vcnDomainName", &Network::strIpAddressPrefix},
};
// Search results carry the id under "identifier" instead of "id". Members without an entry here,
// such as strIpAddressPrefix, keep the value they had.
const SFieldMap<Network> kVcnSearchItemFields[] = {
    {"displayName", &Network::strName},
    {"identifier", &Network::strId},
};

using DbInstance = SOracleDBInstanceInfoLib;
// Presents a DB system as the general database instance record, whose member names do not follow
// the OCI keys: subnetId goes to strSid and compartmentId to strCloudStorageContainer. Go by the
// key when looking up what a member holds. The creation time and version are added by the Read
// overload for this record.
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
// Mixes the kinds of member: prohibitPublicIpOnVnic is read as a bool, securityListIds as a string
// list and the rest as strings. timeCreated stays the text that was sent.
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
// A search item fills just these three members, so a subnet found by search lacks details such as
// its CIDR block until it is read in full.
const SFieldMap<Subnet> kSubnetSearchItemFields[] = {
    {"identifier", &Subnet::strId},
    {"displayName", &Subnet::strDisplayName},
    {"availabilityDomain", &Subnet::strAvailabilityDomain},
};

using Region = SRegionInfoLib;
// These are the key names of a region subscription. The Read overload for regions covers the
// shorter names of the plain region listing.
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
// The interface's name is taken from its hostname label, not from a display name.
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
// Start and end times are kept as text here, whereas the snapshot and database instance records
// get theirs through ParseTimestamp.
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
// Counts, percentages and sizes are read as 32-bit integers in the unit that the key names, with
// no conversion to bytes.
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
// The database table is split in two so that the nested backup settings are read between the
// halves.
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

// ---- the conversions, each written once over an object view ----

// The records that their table alone fills.
const auto& FieldsOf(const SContainerInfoLib*) { return kCompartmentFields; }
// The pointer only picks the overload by its type and is not dereferenced. Returning a reference
// keeps the array's length, which ReadFields has to deduce.
const auto& FieldsOf(const SNetworkInfoLib*) { return kVcnFields; }
const auto& FieldsOf(const SImageInfoLib*) { return kImageFields; }
const auto& FieldsOf(const SSubnetInfoLib*) { return kSubnetFields; }
const auto& FieldsOf(const SAvailabilityDomainInfoLib*) { return kAvailabilityDomainFields; }
const auto& FieldsOf(const SInstanceCredentialsInfoLib*) { return kCredentialsFields; }
const auto& FieldsOf(const STenancyInfoLib*) { return kTenancyFields; }
const auto& FieldsOf(const SVnicAttachmentInfoLib*) { return kVnicAttachmentFields; }
const auto& FieldsOf(const SVNicInfoLib*) { return kVnicFields; }
const auto& FieldsOf(const SBootVolumeAttachmentInfo*) { return kBootVolumeAttachmentFields; }
const auto& FieldsOf(const SStorageBucketInfoLib*) { return kBucketFields; }
const auto& FieldsOf(const SAPIErrorInfoLib*) { return kApiErrorFields; }
const auto& FieldsOf(const SOCIDbBackupInfoLib*) { return kDbBackupFields; }
const auto& FieldsOf(const SOCIDbHomeInfoLib*) { return kDbHomeFields; }
const auto& FieldsOf(const SOCIDbSystemInfoLib*) { return kDbSystemFields; }
const auto& FieldsOf(const SOCIDbNodeInfoLib*) { return kDbNodeFields; }

// The trailing return type removes this overload for a record that has no FieldsOf table, leaving
// such records to the Read overloads below. Adding a plain record therefore takes a table and a
// FieldsOf line, with no new Read.
template <typename Obj, typename Record>
auto Read(COracleCloudParser& parser, const Obj& obj, Record& rec) -> decltype(FieldsOf(&rec), void()) {
    ReadFields(parser, obj, rec, FieldsOf(&rec));
}

// A size the service sent, count units of unit bytes, into member; a
// negative one leaves it as it was. Both generations share the rule.
void ReadSize(const char* key, double count, uint64_t unit, uint64_t& member) {
    static const OtEvent log;
    uint64_t bytes = 0;
    const internal::SizeFit fit = internal::BytesOfUnits(count, unit, bytes);
    internal::StoreSize(log, __PRETTY_FUNCTION__, key, fit, bytes, member);
}

// The parser's timestamp rule, for the conversions below.
struct Timestamps : COracleCloudParser {
    using COracleCloudParser::ParseTimestamp;
};

// Expects a fresh record: an earlier conversion into the same one would leave its template flag,
// its interfaces and, if the new reply has no shapeConfig, its OCPU and memory figures in place.
template <typename Obj>
void Read(COracleCloudParser& parser, const Obj& obj, SVMInfoLib& rec) {
    ReadFields(parser, obj, rec, kInstanceLeadFields);

    // Without this nested object, nOcpus and ullMemoryInMB are left as they were instead of being
    // worked out from the shape name.
    if (const auto shapeConfig = obj.Object("shapeConfig")) {
        rec.nOcpus = internal::ClampCast<int32_t>(shapeConfig->Float("ocpus"));
        // Megabytes are 32-bit figures; they saturate where they would wrap.
        uint32_t memoryInGBs = internal::ClampCast<uint32_t>(shapeConfig->Float("memoryInGBs"));
        // The product is formed in 64 bits before it is clamped. 16 GB gives 16384 MB, while
        // 4194304 GB gives 4294967296, one above the 32-bit maximum, and becomes 4294967295; a
        // 32-bit product would have wrapped to 0.
        rec.ullMemoryInMB = internal::ClampCast<uint32_t>(static_cast<uint64_t>(memoryInGBs) * 1024u);
    }

    // Only the top-level image id; the nested source details are not read.
    rec.strImageId = obj.String("imageId");
    // Must be read before the template test and the full name, which both use it. An OCID names
    // its resource type, so "ocid1.image.oc1..x" contains ".image." and marks a template, while
    // "ocid1.instance.oc1..x" does not.
    rec.strId = obj.String("id");
    // An image listed as a template; the flag is never cleared here.
    if (rec.strId.find(".image.") != std::string::npos) rec.bIsTemplate = true;
    rec.strFullName = rec.strId;

    // The primary interface's subnet, appended on every conversion.
    SVNicInfoLib vnic;
    // Only the subnet id is known from this reply. Addresses and the interface's own id come from
    // a separate VNIC reply, read through kVnicFields.
    vnic.strSubnetId = obj.String("subnetId");
    rec.vecVnics.push_back(std::move(vnic));

    ReadFields(parser, obj, rec, kInstanceTailFields);
}

// The reply is used only for the shape's name; processor count and memory are derived from that
// name by the two helper functions.
template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SInstanceShapeInfoLib& rec) {
    rec.strName = obj.String("shape");
    rec.strUri = rec.strName;
    rec.nCpus = getNumCPUFromOCIShape(rec.strName);
    // Widened before multiplying, so that a large figure clamps instead of overflowing: 320 GB
    // gives 327680 MB, and 2097152 GB would pass the int32_t maximum and becomes 2147483647.
    rec.nRamInMB = internal::ClampCast<int32_t>(static_cast<int64_t>(getMemoryInGBsFromOCIShape(rec.strName)) * 1024);
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SDiskInfoLib& rec) {
    rec.strCompartmentId = obj.String("compartmentId");
    rec.strName = obj.String("displayName");
    // Boot volumes may report megabytes, block volumes gigabytes.
    const double sizeInMBs = obj.Float("sizeInMBs");
    const bool inMBs = std::trunc(sizeInMBs) != 0;
    ReadSize(inMBs ? "sizeInMBs" : "sizeInGBs", inMBs ? sizeInMBs : obj.Float("sizeInGBs"),
             inMBs ? uint64_t(1) << 20 : uint64_t(1) << 30, rec.ullSizeInBytes);
    rec.strAvailabilityDomain = obj.String("availabilityDomain");
    rec.strId = obj.String("id");
    rec.strStatus = obj.String("lifecycleState");
    rec.strFullName = rec.strId;
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SSnapshotInfoLib& rec) {
    rec.strId = obj.String("id");
    rec.strFullName = rec.strId;
    rec.strName = obj.String("displayName");
    rec.tTimeCreated = Timestamps::ParseTimestamp(obj.String("timeCreated"));
    rec.strStatus = obj.String("lifecycleState");
    // Megabytes on OCI, kept as sent.
    ReadSize("sizeInMBs", obj.Float("sizeInMBs"), 1, rec.ullSize);
    rec.strVolume = obj.String("volumeId");
    if (rec.strVolume.empty()) rec.strVolume = obj.String("bootVolumeId");
}

// Handles block and boot volume attachments alike; the fields common to both are set before the
// attachment type decides whether to go on.
template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SStorageAttachmentInfoLib& rec) {
    rec.strInstanceName = obj.String("instanceId");
    rec.strVolumeName = obj.String("volumeId");
    // Boot volume attachments name their volume under another key, which is tried only when
    // volumeId gave nothing.
    if (rec.strVolumeName.empty()) rec.strVolumeName = obj.String("bootVolumeId");
    rec.strState = obj.String("lifecycleState");
    rec.strName = obj.String("displayName");
    rec.strId = obj.String("id");
    rec.strAttachmentType = obj.String("attachmentType");
    // Only iSCSI attachments carry target details.
    if (rec.strAttachmentType != "iscsi") return;
    // For other attachment types these three members keep their earlier values, so check
    // strAttachmentType before using them.
    rec.strIpv4 = obj.String("ipv4");
    rec.strIqn = obj.String("iqn");
    // The record holds the port as text, so the number 3260 becomes "3260". The result is never an
    // empty string, even for zero.
    rec.strPort = std::to_string(obj.Int("port"));
}

template <typename Obj>
void Read(COracleCloudParser& parser, const Obj& obj, SOracleDBInstanceInfoLib& rec) {
    ReadFields(parser, obj, rec, kDbSystemAsInstanceFields);
    rec.tCreationTime = Timestamps::ParseTimestamp(obj.String("timeCreated"));
    rec.strVersion = obj.String("version");
}

template <typename Obj>
void Read(COracleCloudParser& parser, const Obj& obj, SRegionInfoLib& rec) {
    ReadFields(parser, obj, rec, kRegionFields);
    // The region listing names these "key" and "name"; only subscriptions use
    // the "region" prefix, so fall back to keep region records from coming back blank.
    if (!obj.Has("regionKey")) rec.strRegionKey = obj.String("key");
    // Runs after the table, which would otherwise overwrite the fallback. Each key is tested
    // separately and for presence, not content: {"key": "FRA", "name": "eu-frankfurt-1"} fills
    // both members, but a regionKey that is present and empty stays empty.
    if (!obj.Has("regionName")) rec.strRegionName = obj.String("name");
}

// Given a database's nested "dbBackupConfig" object, reads the flag of the
// same name inside it.
template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SOCIDbBackupConfigLib& rec) {
    // The service reports the flag as "autoBackupEnabled"; the older name wins when present.
    rec.bDbBackupConfig = obj.Has("dbBackupConfig") ? obj.Bool("dbBackupConfig") : obj.Bool("autoBackupEnabled");
}

// Goes through the parser's template instead of calling Read directly, for the same reason as
// ReadStrings: a derived parser's conversion of the backup settings must still be used.
void ReadNested(COracleCloudParser& parser, const ValueObject& obj, const char* key, SOCIDbBackupConfigLib& rec) {
    parser.ConvertNestedObject(obj.Map(), key, rec);
}
// If the key yields no nested object, rec is left untouched. This is an ordinary function, so the
// Read overload it calls has to be declared above it.
void ReadNested(COracleCloudParser& parser, const DocumentObject& obj, const char* key, SOCIDbBackupConfigLib& rec) {
    if (const auto inner = obj.Object(key)) Read(parser, *inner, rec);
}

template <typename Obj>
void Read(COracleCloudParser& parser, const Obj& obj, SOCIDatabaseInfoLib& rec) {
    ReadFields(parser, obj, rec, kDatabaseLeadFields);
    // Fills the record embedded in the database record, so the caller gets the backup flag without
    // a second conversion.
    ReadNested(parser, obj, "dbBackupConfig", rec.oDbBackupConfig);
    ReadFields(parser, obj, rec, kDatabaseTailFields);
}

// Search items have their own key names, so they need a conversion apart from Read for the same
// record type.
template <typename Obj>
void ReadQueryItem(COracleCloudParser& parser, const Obj& obj, SNetworkInfoLib& rec) {
    ReadFields(parser, obj, rec, kVcnSearchItemFields);
}

template <typename Obj>
void ReadQueryItem(COracleCloudParser& parser, const Obj& obj, SSubnetInfoLib& rec) {
    ReadFields(parser, obj, rec, kSubnetSearchItemFields);
}

// A top-level array of objects straight from the parsed text, converted as
// ConvertList converts the value model's elements; handled stays false for
// a text that the document leaves to the value model.
template <typename T>
bool ReadDocumentList(COracleCloudParser& parser, const std::string& text, void* list, bool& handled) {
    // The element type was erased to void*, so the caller must pass a std::vector of exactly the
    // record type whose entry was chosen; the cast cannot check this.
    std::vector<T>& out = *static_cast<std::vector<T>*>(list);
    internal::JsonDocument doc;
    // handled separates the two meanings of a false result: with handled false the text was not
    // taken on here, with handled true it was, and the result of the array walk stands.
    handled = doc.Read(text);
    if (!handled) return false;
    // Records are appended, so whatever the list held before stays in front. The document is a
    // local that outlives the walk, which keeps the object views usable inside the callback.
    return doc.ForEachObjectOfArray([&](const DocumentObject& obj) {
        // Filled where it stays; a conversion that throws leaves nothing behind.
        out.emplace_back();
        // Only the record being filled is removed before the exception goes on to the caller;
        // records completed earlier in the same walk remain in the list.
        try {
            Read(parser, obj, out.back());
        } catch (...) {
            out.pop_back();
            throw;
        }
    });
}

// Pairs a record type with its list reader behind one common signature, so that readers for
// different vectors can sit in one array. The type is held by pointer because std::type_info
// cannot be copied.
struct SDocumentList {
    const std::type_info* record;
    bool (*read)(COracleCloudParser&, const std::string&, void*, bool&);
};

template <typename... T>
struct SDocumentLists {
    // The pack expansion makes one entry per listed type and takes both the key and the reader
    // from the same T, so the two cannot disagree and the cast in ReadDocumentList matches.
    static constexpr SDocumentList kEntries[] = {{&typeid(T), &ReadDocumentList<T>}...};
};

// Every record of an Infrastructure conversion.
using DocumentLists =
    SDocumentLists<SVMInfoLib, SContainerInfoLib, SInstanceShapeInfoLib, SNetworkInfoLib, SDiskInfoLib,
                   SSnapshotInfoLib, SStorageAttachmentInfoLib, SOracleDBInstanceInfoLib, SImageInfoLib, SSubnetInfoLib,
                   SRegionInfoLib, SAvailabilityDomainInfoLib, SInstanceCredentialsInfoLib, STenancyInfoLib,
                   SVnicAttachmentInfoLib, SVNicInfoLib, SBootVolumeAttachmentInfo, SStorageBucketInfoLib,
                   SAPIErrorInfoLib, SOCIDbBackupConfigLib, SOCIDbBackupInfoLib, SOCIDbHomeInfoLib, SOCIDbSystemInfoLib,
                   SOCIDatabaseInfoLib, SOCIDbNodeInfoLib>;

}  // namespace

COracleCloudInfrastructureParser::COracleCloudInfrastructureParser() = default;

COracleCloudInfrastructureParser::~COracleCloudInfrastructureParser() = default;

// Only the library's own parser: a derived one may have replaced conversions,
// which the value model's templates reach.
bool COracleCloudParser::ParseListFromDocument(const std::string& text, void* list, const std::type_info& record,
                                               bool& handled) {
    // Set before any return, so that both a derived parser and an unlisted record report the text
    // as not handled.
    handled = false;
    // Compares the exact dynamic type. A dynamic_cast would also accept derived classes, and their
    // own Convert overrides would then be bypassed.
    if (typeid(*this) != typeid(COracleCloudInfrastructureParser)) return false;
    // A linear search is enough for this short list. The type_info objects are compared by value,
    // since the same type may have several of them at different addresses across shared libraries.
    for (const SDocumentList& entry : DocumentLists::kEntries)
        if (*entry.record == record) return entry.read(*this, text, list, handled);
    return false;
}

// Defines one Convert overload that wraps the map in a view and runs the shared Read. It returns
// true whichever keys were present, so true does not mean that the record is complete.
#define OCSDK_OCI_CONVERT(Record)                                                     \
    bool COracleCloudInfrastructureParser::Convert(const mObject& obj, Record& rec) { \
        Read(*this, ValueObject(obj), rec);                                           \
        return true;                                                                  \
    }
// Lists the same records as DocumentLists. A new record needs a line here for the value model and
// an entry there for the direct route; with only this line, its lists are not read straight from
// the document.
OCSDK_OCI_CONVERT(SVMInfoLib)
OCSDK_OCI_CONVERT(SContainerInfoLib)
OCSDK_OCI_CONVERT(SInstanceShapeInfoLib)
OCSDK_OCI_CONVERT(SNetworkInfoLib)
OCSDK_OCI_CONVERT(SDiskInfoLib)
OCSDK_OCI_CONVERT(SSnapshotInfoLib)
OCSDK_OCI_CONVERT(SStorageAttachmentInfoLib)
OCSDK_OCI_CONVERT(SOracleDBInstanceInfoLib)
OCSDK_OCI_CONVERT(SImageInfoLib)
OCSDK_OCI_CONVERT(SSubnetInfoLib)
OCSDK_OCI_CONVERT(SRegionInfoLib)
OCSDK_OCI_CONVERT(SAvailabilityDomainInfoLib)
OCSDK_OCI_CONVERT(SInstanceCredentialsInfoLib)
OCSDK_OCI_CONVERT(STenancyInfoLib)
OCSDK_OCI_CONVERT(SVnicAttachmentInfoLib)
OCSDK_OCI_CONVERT(SVNicInfoLib)
OCSDK_OCI_CONVERT(SBootVolumeAttachmentInfo)
OCSDK_OCI_CONVERT(SStorageBucketInfoLib)
OCSDK_OCI_CONVERT(SAPIErrorInfoLib)
OCSDK_OCI_CONVERT(SOCIDbBackupConfigLib)
OCSDK_OCI_CONVERT(SOCIDbBackupInfoLib)
OCSDK_OCI_CONVERT(SOCIDbHomeInfoLib)
OCSDK_OCI_CONVERT(SOCIDbSystemInfoLib)
OCSDK_OCI_CONVERT(SOCIDatabaseInfoLib)
OCSDK_OCI_CONVERT(SOCIDbNodeInfoLib)
#undef OCSDK_OCI_CONVERT

bool COracleCloudInfrastructureParser::ConvertQueryItem(const mObject& obj, SNetworkInfoLib& rec) {
    // Query items are converted from the value model only; the document readers call Read, which
    // expects the full reply's key names.
    ReadQueryItem(*this, ValueObject(obj), rec);
    return true;
}

// Leaves all members but the id, display name and availability domain as they were, and reports
// true even if those keys are missing.
bool COracleCloudInfrastructureParser::ConvertQueryItem(const mObject& obj, SSubnetInfoLib& rec) {
    ReadQueryItem(*this, ValueObject(obj), rec);
    return true;
}

}  // namespace OracleCloudSDKWrapper
