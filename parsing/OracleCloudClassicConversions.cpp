// Classic Compute and Classic platform-service objects into records.

#include <limits>
#include <stdexcept>

#include "host/JTString.h"
#include "internal/Clamp.h"
#include "internal/Units.h"
#include "parsing/OracleCloudParser.h"

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace OracleCloudSDKWrapper {

namespace {

// A "size" text that is not a decimal number.
class SizeTextError : public std::invalid_argument {
public:
    SizeTextError() : std::invalid_argument("size text is not an unsigned decimal number") {}
};

// Decimal digits, a "-" in front for a negative size; a run too long for 64
// bits gives the largest value.
internal::SizeFit ParseSizeText(const std::string& text, uint64_t& value) {
    const uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const bool negative = !text.empty() && text[0] == '-';
    if (negative && text.size() == 1) throw SizeTextError();
    bool clamped = false;
    value = 0;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') throw SizeTextError();
        unsigned digit = static_cast<unsigned>(c - '0');
        clamped = clamped || value > (kMax - digit) / 10;
        value = clamped ? kMax : value * 10 + digit;
    }
    if (negative) return internal::SizeFit::kNegative;
    return clamped ? internal::SizeFit::kTooLarge : internal::SizeFit::kFits;
}

// An empty size text leaves the member as it was, and so does a negative one.
void ReadSize(const OtDebug& log, const mObject& obj, const char* key, uint64_t& member) {
    const std::string text = NqJson::GetStringValue(obj, key);
    if (text.empty()) return;
    uint64_t bytes = 0;
    const internal::SizeFit fit = ParseSizeText(text, bytes);
    internal::StoreSize(log, __PRETTY_FUNCTION__, key, fit, bytes, member);
}

// The segment before the last one of a path; "" with fewer than two "/".
std::string ParentSegment(const std::string& text) {
    size_t pos = text.rfind('/');
    if (pos == std::string::npos) return std::string();
    return COracleCloudParser::GetRSubStrFromLastSlash(text.substr(0, pos));
}

// The JSON text of a member object; an absent one gives the empty object's text.
std::string ObjectText(const mObject& obj, const char* key) {
    mObject inner;
    NqJson::FindObjectValue(obj, key, inner);
    return NqJson::Serialize(inner);
}

// Key-to-member tables, one per member type.
template <typename R>
struct TextField {
    const char* key;
    std::string R::*member;
};
template <typename R>
struct IntField {
    const char* key;
    int32_t R::*member;
};
template <typename R>
struct BoolField {
    const char* key;
    bool R::*member;
};
template <typename R>
struct StampField {
    const char* key;
    time_t R::*member;
};

template <typename R, size_t N>
void Read(const mObject& obj, R& rec, const TextField<R> (&fields)[N]) {
    for (const auto& f : fields) rec.*f.member = NqJson::GetStringValue(obj, f.key);
}
template <typename R, size_t N>
void Read(const mObject& obj, R& rec, const IntField<R> (&fields)[N]) {
    for (const auto& f : fields) rec.*f.member = NqJson::GetIntValue(obj, f.key);
}
template <typename R, size_t N>
void Read(const mObject& obj, R& rec, const BoolField<R> (&fields)[N]) {
    for (const auto& f : fields) rec.*f.member = NqJson::GetBoolValue(obj, f.key);
}
template <typename R, size_t N>
void Read(const mObject& obj, R& rec, const StampField<R> (&fields)[N], time_t (*parse)(const std::string&)) {
    for (const auto& f : fields) rec.*f.member = parse(NqJson::GetStringValue(obj, f.key));
}

// Classic object paths: the full path and its short name.
template <typename R>
void SetPathNames(R& rec, const std::string& fullName) {
    rec.strFullName = fullName;
    rec.strName = COracleCloudParser::GetRSubStrFromLastSlash(fullName);
}

}  // namespace

bool COracleCloudParser::Convert(const mObject& obj, SVMInfoLib& rec) {
    const std::string shape = GetStringValue(obj, "shape");
    const bool isTemplate = shape.empty();
    rec.strFullName = GetStringValue(obj, "name");
    rec.strId = GetRSubStrFromLastSlash(rec.strFullName);
    if (isTemplate) {
        rec.strName = rec.strId;
        rec.bIsTemplate = true;
    } else {
        rec.strName = ParentSegment(rec.strFullName);
        rec.strIpAddress = GetStringValue(obj, "ip");
        rec.strState = GetStringValue(obj, "state");
        rec.strLifecycleState = rec.strState;
        rec.bIsTemplate = false;
        ConvertNestedListString(obj, "sshkeys", rec.vecKeyPairs);
        mObject networking;
        if (FindObjectValue(obj, "networking", networking))
            ExtractIPNetworksAndSecurity(networking, rec.vecVnics, rec.vecSecurityGroups);
        rec.strShape = shape;
        mObject attributes, userdata;
        if (FindObjectValue(obj, "attributes", attributes) && FindObjectValue(attributes, "userdata", userdata)) {
            rec.bEnableRdp = GetBoolValue(userdata, "enable_rdp");
            rec.strAdministratorPassword = GetStringValue(userdata, "administrator_password");
        }
    }
    rec.strOperatingSystem = GetStringValue(obj, "platform");
    if (rec.strOperatingSystem == "windows")
        rec.strOperatingSystem = "Windows";
    else if (rec.strOperatingSystem == "linux")
        rec.strOperatingSystem = "Linux";
    rec.strVcableId = GetStringValue(obj, "vcable_id");
    std::vector<std::string> pieces;
    JTString::Split(rec.strFullName, "/", pieces, 0);
    rec.strUserAccount = pieces.size() > 3 ? pieces[2] : GetStringValue(obj, "hostname");
    ConvertNestedList(obj, "storage_attachments", rec.vecDisks);
    return true;
}

bool COracleCloudParser::ExtractIPNetworksAndSecurity(const mObject& networking, std::vector<SVNicInfoLib>& vnics,
                                                      std::vector<SSecurityGroupInfoLib>& secGroups) {
    for (const auto& member : networking) {
        if (member.second.type() != json_spirit::obj_type) continue;
        const mObject& nic = member.second.get_obj();
        if (member.first == "eth0") {
            ConvertNestedListString(nic, "seclists", secGroups);
            continue;
        }
        SVNicInfoLib vnic;
        vnic.strId = GetStringValue(nic, "ipnetwork");
        vnic.strName = GetRSubStrFromLastSlash(vnic.strId);
        vnics.push_back(vnic);
    }
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SDiskInfoLib& rec) {
    rec.nIndex = GetIntValue(obj, "index");
    rec.strName = GetStringValue(obj, "storage_volume_name");
    rec.bBootable = GetBoolValue(obj, "bootable");
    if (rec.strName.empty()) rec.strName = GetStringValue(obj, "volume");
    rec.strFullName = GetStringValue(obj, "name");
    rec.strUserAccount = ParentSegment(rec.strFullName);
    rec.strId = GetRSubStrFromLastSlash(rec.strFullName);
    if (rec.strName.empty()) rec.strName = rec.strId;
    rec.strStatus = GetStringValue(obj, "status");
    std::vector<std::string> properties;
    ConvertNestedListString(obj, "properties", properties);
    if (!properties.empty()) rec.strStorageProperty = properties.front();
    ReadSize(oEvent, obj, "size", rec.ullSizeInBytes);
    rec.strDescription = GetStringValue(obj, "description");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SSnapshotInfoLib& rec) {
    rec.strId = GetStringValue(obj, "snapshot_id");
    SetPathNames(rec, GetStringValue(obj, "name"));
    rec.tTimeCreated = ParseTimestamp(GetStringValue(obj, "start_timestamp"));
    rec.strStatus = GetStringValue(obj, "status");
    ReadSize(oEvent, obj, "size", rec.ullSize);
    rec.strVolume = GetStringValue(obj, "volume");
    rec.strDescription = GetStringValue(obj, "description");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SContainerInfoLib& rec) {
    rec.strName = GetStringValue(obj, "name");
    const std::string id = GetStringValue(obj, "id");
    const size_t sep = id.find("::");
    rec.strId = sep == std::string::npos ? std::string() : id.substr(sep + 2);
    rec.strClusterUuid = GetStringValue(obj, "clusterUuid");
    rec.ullMaxCapacity = GetUInt64Value(obj, "maxCapacity");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SMessageInfoLib& rec) {
    auto it = obj.find("message");
    rec.strMessage = it == obj.end() || it->second.is_null() ? std::string() : json_spirit::write(it->second);
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SKeyPairInfoLib& rec) {
    SetPathNames(rec, GetStringValue(obj, "name"));
    rec.strKey = GetStringValue(obj, "key");
    return true;
}

bool COracleCloudParser::Convert(const std::string& text, SKeyPairInfoLib& rec) {
    SetPathNames(rec, text);
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SSecurityGroupInfoLib& rec) {
    SetPathNames(rec, GetStringValue(obj, "name"));
    return true;
}

bool COracleCloudParser::Convert(const std::string& text, SSecurityGroupInfoLib& rec) {
    SetPathNames(rec, text);
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SInstanceShapeInfoLib& rec) {
    rec.strName = GetRSubStrFromLastSlash(GetStringValue(obj, "name"));
    if (rec.strName.empty()) rec.strName = GetRSubStrFromLastSlash(GetStringValue(obj, "uri"));
    rec.strUri = GetStringValue(obj, "uri");
    rec.nCpus = internal::ClampCast<int32_t>(GetFloatValue(obj, "cpus"));
    rec.nRamInMB = GetIntValue(obj, "ram");
    rec.nIo = GetIntValue(obj, "io");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SNetworkInfoLib& rec) {
    rec.strId = GetStringValue(obj, "name");
    rec.strName = GetRSubStrFromLastSlash(rec.strId);
    rec.strIpAddressPrefix = GetStringValue(obj, "ipAddressPrefix");
    rec.bPublicNaptEnabled = GetBoolValue(obj, "publicNaptEnabledFlag");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SStorageAttachmentInfoLib& rec) {
    using R = SStorageAttachmentInfoLib;
    static const TextField<R> kTexts[] = {
        {"instance_name", &R::strInstanceName},
        {"state", &R::strState},
        {"name", &R::strName},
        {"storage_volume_name", &R::strVolumeName},
    };
    rec.nIndex = GetIntValue(obj, "index");
    Read(obj, rec, kTexts);
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SIPAssociationLib& rec) {
    rec.strIp = GetStringValue(obj, "ip");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SRebootInstanceReqInfoLib& rec) {
    rec.strName = GetStringValue(obj, "name");
    rec.strState = GetStringValue(obj, "state");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SOrchestrationInfoLib& rec) {
    rec.strName = GetStringValue(obj, "name");
    rec.strStatus = GetStringValue(obj, "status");
    mArray objects;
    if (!FindArrayValue(obj, "objects", objects) || objects.size() != 1) return true;
    // An element of another type is a malformed reply: get_obj raises.
    mObject health, instance;
    if (FindObjectValue(objects.front().get_obj(), "health", health) && FindObjectValue(health, "object", instance))
        Convert(instance, rec.oInstance);
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SOracleDBInstanceInfoLib& rec) {
    using R = SOracleDBInstanceInfoLib;
    static const TextField<R> kTexts[] = {
        {"service_name", &R::strServiceName},
        {"version", &R::strVersion},
        {"status", &R::strStatus},
        {"description", &R::strDescription},
        {"identity_domain", &R::strIdentityDomain},
        {"created_by", &R::strCreatedBy},
        {"sm_plugin_version", &R::strSmPluginVersion},
        {"tools_version", &R::strToolsVersion},
        {"backup_supported_version", &R::strBackupSupportedVersion},
        {"service_uri", &R::strServiceUri},
        {"database_id", &R::strDatabaseId},
        {"level", &R::strLevel},
        {"edition", &R::strEdition},
        {"shape", &R::strShape},
        {"subscriptionType", &R::strSubscriptionType},
        {"creation_job_id", &R::strCreationJobId},
        {"backup_destination", &R::strBackupDestination},
        {"cloud_storage_container", &R::strCloudStorageContainer},
        {"current_version", &R::strCurrentVersion},
        {"sid", &R::strSid},
        {"demoPdb", &R::strDemoPdb},
        {"timezone", &R::strTimezone},
        {"charset", &R::strCharset},
        {"ncharset", &R::strNcharset},
        {"clone_supported_version", &R::strCloneSupportedVersion},
        {"compute_site_name", &R::strComputeSiteName},
        {"jaas_instances_using_service", &R::strJaasInstancesUsingService},
    };
    static const IntField<R> kInts[] = {
        {"num_nodes", &R::nNumNodes},
        {"num_ip_reservations", &R::nNumIpReservations},
        {"listenerPort", &R::nListenerPort},
    };
    static const BoolField<R> kBools[] = {
        {"failover_database", &R::bFailoverDatabase},
        {"rac_database", &R::bRacDatabase},
        {"is_clone", &R::bIsClone},
    };
    static const StampField<R> kStamps[] = {
        {"creation_time", &R::tCreationTime},
        {"last_modified_time", &R::tLastModifiedTime},
    };
    Read(obj, rec, kTexts);
    Read(obj, rec, kInts);
    Read(obj, rec, kBools);
    Read(obj, rec, kStamps, &ParseTimestamp);
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SOracleDBComputeNodeLib& rec) {
    using R = SOracleDBComputeNodeLib;
    static const TextField<R> kTexts[] = {
        {"connect_descriptor", &R::strConnectDescriptor},
        {"connect_descriptor_with_public_ip", &R::strConnectDescriptorWithPublicIp},
        {"created_by", &R::strCreatedBy},
        {"creation_job_id", &R::strCreationJobId},
        {"hostname", &R::strHostname},
        {"pdbName", &R::strPdbName},
        {"reservedIP", &R::strReservedIP},
        {"shape", &R::strShape},
        {"sid", &R::strSid},
        {"status", &R::strStatus},
    };
    static const StampField<R> kStamps[] = {{"creation_time", &R::tCreationTime}};
    Read(obj, rec, kTexts);
    Read(obj, rec, kStamps, &ParseTimestamp);
    rec.bInitialPrimary = GetBoolValue(obj, "initialPrimary");
    rec.nListenerPort = GetIntValue(obj, "listenerPort");
    rec.llStorageAllocated = static_cast<int64_t>(GetIntValue(obj, "storageAllocated"));
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SOracleSSHKeyLib& rec) {
    using R = SOracleSSHKeyLib;
    static const TextField<R> kTexts[] = {
        {"computeKeyName", &R::strComputeKeyName},
        {"publicKey", &R::strPublicKey},
        {"description", &R::strDescription},
        {"serviceName", &R::strServiceName},
    };
    Read(obj, rec, kTexts);
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SJavaMySQLInfoBaseLib& rec) {
    using R = SJavaMySQLInfoBaseLib;
    static const TextField<R> kTexts[] = {
        {"computeSiteName", &R::strComputeSiteName},
        {"creator", &R::strCreator},
        {"domainName", &R::strDomainName},
        {"edition", &R::strEdition},
        {"editionDisplayName", &R::strEditionDisplayName},
        {"metaVersion", &R::strMetaVersion},
        {"meteringFrequency", &R::strMeteringFrequency},
        {"meteringFrequencyDisplayName", &R::strMeteringFrequencyDisplayName},
        {"releaseVersion", &R::strReleaseVersion},
        {"serviceLevel", &R::strServiceLevel},
        {"serviceLevelDisplayName", &R::strServiceLevelDisplayName},
        {"serviceName", &R::strServiceName},
        {"serviceStateDisplayName", &R::strServiceStateDisplayName},
        {"serviceType", &R::strServiceType},
        {"serviceVersion", &R::strServiceVersion},
    };
    rec.strAttributes = ObjectText(obj, "attributes");
    rec.strComponents = ObjectText(obj, "components");
    Read(obj, rec, kTexts);
    rec.nServiceId = GetIntValue(obj, "serviceId");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SJavaInstanceInfoLib& rec) {
    using R = SJavaInstanceInfoLib;
    static const TextField<R> kTexts[] = {
        {"adminHostName", &R::strAdminHostName},
        {"creationDate", &R::strCreationDate},
        {"FMW_ROOT", &R::strFmwRoot},
        {"keyComponentInstance", &R::strKeyComponentInstance},
        {"state", &R::strState},
        {"WLS_ROOT", &R::strWlsRoot},
    };
    Convert(obj, static_cast<SJavaMySQLInfoBaseLib&>(rec));
    Read(obj, rec, kTexts);
    rec.strAllAssociations = ObjectText(obj, "allAssociations");
    rec.strPatching = ObjectText(obj, "patching");
    rec.nTotalSSDStorage = GetIntValue(obj, "totalSSDStorage");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SMySQLInstanceInfoLib& rec) {
    using R = SMySQLInstanceInfoLib;
    static const TextField<R> kTexts[] = {
        {"BACKUP_DESTINATION", &R::strBackupDestination},
        {"CLOUD_STORAGE_CONTAINER", &R::strCloudStorageContainer},
        {"DATA_VOLUME_SIZE", &R::strDataVolumeSize},
        {"LOCAL_BACKUP_VOLUME_MOUNT", &R::strLocalBackupVolumeMount},
        {"LOCAL_BACKUP_VOLUME_SIZE", &R::strLocalBackupVolumeSize},
        {"MYSQL_PORT", &R::strMysqlPort},
    };
    Convert(obj, static_cast<SJavaMySQLInfoBaseLib&>(rec));
    Read(obj, rec, kTexts);
    rec.strPatching = ObjectText(obj, "patching");
    rec.nTotalSharedStorage = GetIntValue(obj, "totalSharedStorage");
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SJavaMySQLJobInfoLib& rec) {
    using R = SJavaMySQLJobInfoLib;
    static const TextField<R> kTexts[] = {
        {"backupId", &R::strBackupId},
        {"backupStartDate", &R::strBackupStartDate},
        {"backupCompleteDate", &R::strBackupCompleteDate},
        {"backupDate", &R::strBackupDate},
        {"expirationDate", &R::strExpirationDate},
        {"initiatedBy", &R::strInitiatedBy},
        {"jobId", &R::strJobId},
        {"recoveryStartDate", &R::strRecoveryStartDate},
        {"recoveryCompleteDate", &R::strRecoveryCompleteDate},
        {"size", &R::strSize},
        {"sizeInBytes", &R::strSizeInBytes},
        {"tag", &R::strTag},
        {"status", &R::strStatus},
        {"statusDetails", &R::strStatusDetails},
        {"storageContainer", &R::strStorageContainer},
        {"href", &R::strHref},
        {"jobHistory", &R::strJobHistory},
        {"fullInfo", &R::strFullInfo},
    };
    static const BoolField<R> kBools[] = {
        {"full", &R::bFull},
        {"local", &R::bLocal},
        {"localCopy", &R::bLocalCopy},
        {"databaseIncluded", &R::bDatabaseIncluded},
        {"staticDataIncluded", &R::bStaticDataIncluded},
        {"configDataIncluded", &R::bConfigDataIncluded},
        {"otdIncluded", &R::bOtdIncluded},
    };
    Read(obj, rec, kTexts);
    Read(obj, rec, kBools);
    return true;
}

}  // namespace OracleCloudSDKWrapper
