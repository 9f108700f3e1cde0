// Classic Compute and Classic platform-service objects into records. Each
// conversion of a listed record is written once over an object view: of the
// value model (ValueObject) for the parser's virtual conversions, and of the
// parsed text (DocumentObject) for the keyed listings of the library's own
// parser, which never build the value model.

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

#include "host/JTString.h"
#include "internal/Clamp.h"
#include "internal/Units.h"
#include "json/internal/JsonDocument.h"
#include "parsing/OracleCloudParser.h"

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;
using OracleCloudSDKWrapper::internal::DocumentObject;
using OracleCloudSDKWrapper::internal::ValueObject;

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

// The parser's log, for the lines of the conversions.
struct ParserLog : COracleCloudParser {
    static const OtDebug& Of(const COracleCloudParser& parser) { return parser.*(&ParserLog::oEvent); }
};

// An empty size text leaves the member as it was, and so does a negative one.
template <typename Obj>
void ReadSize(const COracleCloudParser& parser, const Obj& obj, const char* key, uint64_t& member) {
    const std::string text = obj.String(key);
    if (text.empty()) return;
    uint64_t bytes = 0;
    const internal::SizeFit fit = ParseSizeText(text, bytes);
    internal::StoreSize(ParserLog::Of(parser), __PRETTY_FUNCTION__, key, fit, bytes, member);
}

// Where the last "/" of text[0, end) is, or npos; memrchr scans many bytes at a time.
size_t LastSlash(std::string_view text, size_t end) {
    const void* slash = end == 0 ? nullptr : memrchr(text.data(), '/', end);
    return slash ? static_cast<size_t>(static_cast<const char*>(slash) - text.data()) : std::string_view::npos;
}

// The segment before the last one of a path; "" with fewer than two "/".
std::string ParentSegment(const std::string& text) {
    const size_t last = LastSlash(text, text.size());
    if (last == std::string_view::npos) return std::string();
    const size_t before = LastSlash(text, last);
    return before == std::string_view::npos ? std::string() : text.substr(before + 1, last - before - 1);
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
// The member type is part of the table type, so a row that pairs a key with a member of another
// type does not compile.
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

template <typename Obj, typename R, size_t N>
void ReadTable(const Obj& obj, R& rec, const TextField<R> (&fields)[N]) {
    for (const auto& f : fields) rec.*f.member = obj.String(f.key);
}
template <typename Obj, typename R, size_t N>
void ReadTable(const Obj& obj, R& rec, const IntField<R> (&fields)[N]) {
    for (const auto& f : fields) rec.*f.member = obj.Int(f.key);
}
template <typename Obj, typename R, size_t N>
void ReadTable(const Obj& obj, R& rec, const BoolField<R> (&fields)[N]) {
    for (const auto& f : fields) rec.*f.member = obj.Bool(f.key);
}
// The parser's timestamp rule.
struct Timestamps : COracleCloudParser {
    using COracleCloudParser::ParseTimestamp;
};
template <typename Obj, typename R, size_t N>
void ReadTable(const Obj& obj, R& rec, const StampField<R> (&fields)[N]) {
    for (const auto& f : fields) rec.*f.member = Timestamps::ParseTimestamp(obj.String(f.key));
}

// Classic object paths: the full path and its short name.
template <typename R>
void SetPathNames(R& rec, std::string_view fullName) {
    rec.strFullName.assign(fullName.data(), fullName.size());
    const size_t slash = LastSlash(fullName, fullName.size());
    if (slash == std::string_view::npos)
        rec.strName.clear();
    else
        rec.strName.assign(fullName.data() + slash + 1, fullName.size() - slash - 1);
}

// The third piece of a name split at every "/" (the empty piece before a
// leading "/" counted), when it has more than three: the user of
// "/Compute-dom/user/label/id".
bool ThirdPiece(const std::string& text, std::string& out) {
    const size_t first = text.find('/');
    const size_t second = first == std::string::npos ? first : text.find('/', first + 1);
    const size_t third = second == std::string::npos ? second : text.find('/', second + 1);
    if (third == std::string::npos) return false;
    out.assign(text, second + 1, third - second - 1);
    return true;
}

// String elements into records, as the text conversions make them.
void ReadText(std::string_view text, std::string& rec) { rec.assign(text.data(), text.size()); }
void ReadText(std::string_view text, SKeyPairInfoLib& rec) { SetPathNames(rec, text); }
void ReadText(std::string_view text, SSecurityGroupInfoLib& rec) { SetPathNames(rec, text); }

// Nested lists: on the value model through the parser's own templates, so
// that a derived parser's conversions are reached as ever; on a document,
// which only the library's own parser reads, straight.
template <typename R>
void ReadStringList(COracleCloudParser& parser, const ValueObject& obj, const char* key, std::vector<R>& out) {
    parser.ConvertNestedListString(obj.Map(), key, out);
}
template <typename R>
void ReadStringList(COracleCloudParser&, const DocumentObject& obj, const char* key, std::vector<R>& out) {
    const auto elements = obj.Array(key);
    if (!elements) return;
    for (simdjson::dom::element e : *elements) {
        std::string_view text;
        if (e.get_string().get(text) != simdjson::SUCCESS) continue;
        R rec;
        ReadText(text, rec);
        out.push_back(std::move(rec));
    }
}

// The first string element of the array under key, through the string
// conversion; out untouched when there is none.
void ReadFirstString(COracleCloudParser& parser, const ValueObject& obj, const char* key, std::string& out) {
    std::vector<std::string> texts;
    ReadStringList(parser, obj, key, texts);
    if (!texts.empty()) out = std::move(texts.front());
}
void ReadFirstString(COracleCloudParser&, const DocumentObject& obj, const char* key, std::string& out) {
    const auto elements = obj.Array(key);
    if (!elements) return;
    for (simdjson::dom::element e : *elements) {
        std::string_view text;
        if (e.get_string().get(text) != simdjson::SUCCESS) continue;
        ReadText(text, out);
        return;
    }
}

// One interface of a "networking" object: "eth0" gives the security lists,
// every other one a VNIC named after its IP network.
template <typename Obj>
void ReadInterface(COracleCloudParser& parser, std::string_view name, const Obj& nic, std::vector<SVNicInfoLib>& vnics,
                   std::vector<SSecurityGroupInfoLib>& secGroups) {
    if (name == "eth0") {
        ReadStringList(parser, nic, "seclists", secGroups);
        return;
    }
    SVNicInfoLib vnic;
    vnic.strId = nic.String("ipnetwork");
    vnic.strName = COracleCloudParser::GetRSubStrFromLastSlash(vnic.strId);
    vnics.push_back(std::move(vnic));
}

void ReadNetworking(COracleCloudParser& parser, const ValueObject& obj, SVMInfoLib& rec) {
    if (const mObject* networking = NqJson::FindObject(obj.Map(), "networking"))
        parser.ExtractIPNetworksAndSecurity(*networking, rec.vecVnics, rec.vecSecurityGroups);
}
void ReadNetworking(COracleCloudParser& parser, const DocumentObject& obj, SVMInfoLib& rec) {
    const auto networking = obj.Object("networking");
    if (!networking) return;
    networking->ForEachMemberInKeyOrder([&](std::string_view name, const simdjson::dom::element& value) {
        simdjson::dom::object nic;
        if (value.get_object().get(nic) == simdjson::SUCCESS)
            ReadInterface(parser, name, DocumentObject(nic), rec.vecVnics, rec.vecSecurityGroups);
    });
}

template <typename Obj>
void Read(COracleCloudParser& parser, const Obj& obj, SDiskInfoLib& rec) {
    rec.nIndex = obj.Int("index");
    rec.strName = obj.String("storage_volume_name");
    rec.bBootable = obj.Bool("bootable");
    if (rec.strName.empty()) rec.strName = obj.String("volume");
    rec.strFullName = obj.String("name");
    rec.strUserAccount = ParentSegment(rec.strFullName);
    rec.strId = COracleCloudParser::GetRSubStrFromLastSlash(rec.strFullName);
    if (rec.strName.empty()) rec.strName = rec.strId;
    rec.strStatus = obj.String("status");
    ReadFirstString(parser, obj, "properties", rec.strStorageProperty);
    ReadSize(parser, obj, "size", rec.ullSizeInBytes);
    rec.strDescription = obj.String("description");
}

// An instance's "storage_attachments", as ReadStringList reads string lists.
void ReadDisks(COracleCloudParser& parser, const ValueObject& obj, std::vector<SDiskInfoLib>& out) {
    parser.ConvertNestedList(obj.Map(), "storage_attachments", out);
}
void ReadDisks(COracleCloudParser& parser, const DocumentObject& obj, std::vector<SDiskInfoLib>& out) {
    const auto elements = obj.Array("storage_attachments");
    if (!elements) return;
    out.reserve(out.size() + elements->size());
    for (simdjson::dom::element e : *elements) {
        simdjson::dom::object attachment;
        if (e.get_object().get(attachment) != simdjson::SUCCESS) continue;
        SDiskInfoLib disk;
        Read(parser, DocumentObject(attachment), disk);
        out.push_back(std::move(disk));
    }
}

// A Classic instance, or, without a shape, an image read as a template.
template <typename Obj>
void Read(COracleCloudParser& parser, const Obj& obj, SVMInfoLib& rec) {
    const std::string shape = obj.String("shape");
    const bool isTemplate = shape.empty();
    rec.strFullName = obj.String("name");
    rec.strId = COracleCloudParser::GetRSubStrFromLastSlash(rec.strFullName);
    if (isTemplate) {
        rec.strName = rec.strId;
        rec.bIsTemplate = true;
    } else {
        rec.strName = ParentSegment(rec.strFullName);
        rec.strIpAddress = obj.String("ip");
        rec.strState = obj.String("state");
        rec.strLifecycleState = rec.strState;
        rec.bIsTemplate = false;
        ReadStringList(parser, obj, "sshkeys", rec.vecKeyPairs);
        ReadNetworking(parser, obj, rec);
        rec.strShape = shape;
        if (const auto attributes = obj.Object("attributes")) {
            if (const auto userdata = attributes->Object("userdata")) {
                rec.bEnableRdp = userdata->Bool("enable_rdp");
                rec.strAdministratorPassword = userdata->String("administrator_password");
            }
        }
    }
    rec.strOperatingSystem = obj.String("platform");
    if (rec.strOperatingSystem == "windows")
        rec.strOperatingSystem = "Windows";
    else if (rec.strOperatingSystem == "linux")
        rec.strOperatingSystem = "Linux";
    rec.strVcableId = obj.String("vcable_id");
    if (!ThirdPiece(rec.strFullName, rec.strUserAccount)) rec.strUserAccount = obj.String("hostname");
    ReadDisks(parser, obj, rec.vecDisks);
}

template <typename Obj>
void Read(COracleCloudParser& parser, const Obj& obj, SSnapshotInfoLib& rec) {
    rec.strId = obj.String("snapshot_id");
    SetPathNames(rec, obj.String("name"));
    rec.tTimeCreated = Timestamps::ParseTimestamp(obj.String("start_timestamp"));
    rec.strStatus = obj.String("status");
    ReadSize(parser, obj, "size", rec.ullSize);
    rec.strVolume = obj.String("volume");
    rec.strDescription = obj.String("description");
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SContainerInfoLib& rec) {
    rec.strName = obj.String("name");
    const std::string id = obj.String("id");
    const size_t sep = id.find("::");
    rec.strId = sep == std::string::npos ? std::string() : id.substr(sep + 2);
    rec.strClusterUuid = obj.String("clusterUuid");
    rec.ullMaxCapacity = obj.UInt64("maxCapacity");
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SKeyPairInfoLib& rec) {
    SetPathNames(rec, obj.String("name"));
    rec.strKey = obj.String("key");
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SSecurityGroupInfoLib& rec) {
    SetPathNames(rec, obj.String("name"));
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SInstanceShapeInfoLib& rec) {
    rec.strName = COracleCloudParser::GetRSubStrFromLastSlash(obj.String("name"));
    if (rec.strName.empty()) rec.strName = COracleCloudParser::GetRSubStrFromLastSlash(obj.String("uri"));
    rec.strUri = obj.String("uri");
    rec.nCpus = internal::ClampCast<int32_t>(obj.Float("cpus"));
    rec.nRamInMB = obj.Int("ram");
    rec.nIo = obj.Int("io");
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SNetworkInfoLib& rec) {
    rec.strId = obj.String("name");
    rec.strName = COracleCloudParser::GetRSubStrFromLastSlash(rec.strId);
    rec.strIpAddressPrefix = obj.String("ipAddressPrefix");
    rec.bPublicNaptEnabled = obj.Bool("publicNaptEnabledFlag");
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SStorageAttachmentInfoLib& rec) {
    using R = SStorageAttachmentInfoLib;
    static const TextField<R> kTexts[] = {
        {"instance_name", &R::strInstanceName},
        {"state", &R::strState},
        {"name", &R::strName},
        {"storage_volume_name", &R::strVolumeName},
    };
    rec.nIndex = obj.Int("index");
    ReadTable(obj, rec, kTexts);
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SIPAssociationLib& rec) {
    rec.strIp = obj.String("ip");
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SRebootInstanceReqInfoLib& rec) {
    rec.strName = obj.String("name");
    rec.strState = obj.String("state");
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SOracleDBInstanceInfoLib& rec) {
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
    ReadTable(obj, rec, kTexts);
    ReadTable(obj, rec, kInts);
    ReadTable(obj, rec, kBools);
    ReadTable(obj, rec, kStamps);
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SOracleDBComputeNodeLib& rec) {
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
    ReadTable(obj, rec, kTexts);
    ReadTable(obj, rec, kStamps);
    rec.bInitialPrimary = obj.Bool("initialPrimary");
    rec.nListenerPort = obj.Int("listenerPort");
    rec.llStorageAllocated = static_cast<int64_t>(obj.Int("storageAllocated"));
}

template <typename Obj>
void Read(COracleCloudParser&, const Obj& obj, SOracleSSHKeyLib& rec) {
    using R = SOracleSSHKeyLib;
    static const TextField<R> kTexts[] = {
        {"computeKeyName", &R::strComputeKeyName},
        {"publicKey", &R::strPublicKey},
        {"description", &R::strDescription},
        {"serviceName", &R::strServiceName},
    };
    ReadTable(obj, rec, kTexts);
}

// The array under key of a top-level object straight from the parsed text,
// converted as ConvertList converts the value model's elements; handled
// stays false for a text that the document leaves to the value model.
template <typename T>
bool ReadKeyedDocumentList(COracleCloudParser& parser, const std::string& text, const std::string& key, void* list,
                           bool& handled) {
    std::vector<T>& out = *static_cast<std::vector<T>*>(list);
    internal::JsonDocument doc;
    handled = doc.Read(text);
    if (!handled) return false;
    const auto root = doc.RootObject();
    const auto elements = root ? root->Array(key) : std::nullopt;
    if (!elements) return false;
    // Room for the page at once, still growing by doubling across pages.
    const size_t needed = out.size() + elements->size();
    if (needed > out.capacity()) out.reserve(std::max(needed, 2 * out.capacity()));
    for (simdjson::dom::element e : *elements) {
        simdjson::dom::object obj;
        if (e.get_object().get(obj) != simdjson::SUCCESS) continue;
        // Filled where it stays; a conversion that throws leaves nothing behind.
        out.emplace_back();
        try {
            Read(parser, DocumentObject(obj), out.back());
        } catch (...) {
            out.pop_back();
            throw;
        }
    }
    return true;
}

struct SKeyedDocumentList {
    const std::type_info* record;
    bool (*read)(COracleCloudParser&, const std::string&, const std::string&, void*, bool&);
};

template <typename... T>
struct SKeyedDocumentLists {
    static constexpr SKeyedDocumentList kEntries[] = {{&typeid(T), &ReadKeyedDocumentList<T>}...};
};

// Every listed record whose conversion is written over an object view.
using KeyedDocumentLists =
    SKeyedDocumentLists<SVMInfoLib, SDiskInfoLib, SSnapshotInfoLib, SStorageAttachmentInfoLib, SIPAssociationLib,
                        SInstanceShapeInfoLib, SNetworkInfoLib, SContainerInfoLib, SKeyPairInfoLib,
                        SSecurityGroupInfoLib, SOracleDBInstanceInfoLib, SOracleDBComputeNodeLib, SOracleSSHKeyLib,
                        SRebootInstanceReqInfoLib>;

}  // namespace

// Only the library's own Classic parser: a derived one may have replaced
// conversions, which the value model's templates reach.
bool COracleCloudParser::ParseKeyedListFromDocument(const std::string& text, const std::string& key, void* list,
                                                    const std::type_info& record, bool& handled) {
    handled = false;
    if (typeid(*this) != typeid(COracleCloudParser)) return false;
    for (const SKeyedDocumentList& entry : KeyedDocumentLists::kEntries)
        if (*entry.record == record) return entry.read(*this, text, key, list, handled);
    return false;
}

#define OCSDK_CLASSIC_CONVERT(Record)                                   \
    bool COracleCloudParser::Convert(const mObject& obj, Record& rec) { \
        Read(*this, ValueObject(obj), rec);                             \
        return true;                                                    \
    }
OCSDK_CLASSIC_CONVERT(SVMInfoLib)
OCSDK_CLASSIC_CONVERT(SDiskInfoLib)
OCSDK_CLASSIC_CONVERT(SSnapshotInfoLib)
OCSDK_CLASSIC_CONVERT(SContainerInfoLib)
OCSDK_CLASSIC_CONVERT(SKeyPairInfoLib)
OCSDK_CLASSIC_CONVERT(SSecurityGroupInfoLib)
OCSDK_CLASSIC_CONVERT(SInstanceShapeInfoLib)
OCSDK_CLASSIC_CONVERT(SNetworkInfoLib)
OCSDK_CLASSIC_CONVERT(SStorageAttachmentInfoLib)
OCSDK_CLASSIC_CONVERT(SIPAssociationLib)
OCSDK_CLASSIC_CONVERT(SRebootInstanceReqInfoLib)
OCSDK_CLASSIC_CONVERT(SOracleDBInstanceInfoLib)
OCSDK_CLASSIC_CONVERT(SOracleDBComputeNodeLib)
OCSDK_CLASSIC_CONVERT(SOracleSSHKeyLib)
#undef OCSDK_CLASSIC_CONVERT

bool COracleCloudParser::ExtractIPNetworksAndSecurity(const mObject& networking, std::vector<SVNicInfoLib>& vnics,
                                                      std::vector<SSecurityGroupInfoLib>& secGroups) {
    for (const auto& member : networking)
        if (member.second.type() == json_spirit::obj_type)
            ReadInterface(*this, member.first, ValueObject(member.second.get_obj()), vnics, secGroups);
    return true;
}

bool COracleCloudParser::Convert(const std::string& text, SKeyPairInfoLib& rec) {
    ReadText(text, rec);
    return true;
}

bool COracleCloudParser::Convert(const std::string& text, SSecurityGroupInfoLib& rec) {
    ReadText(text, rec);
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SMessageInfoLib& rec) {
    auto it = obj.find("message");
    // Stores the value's JSON text, whatever its type, so a string message keeps its quotes: busy
    // is stored as "busy" with the quotation marks. A missing or null message gives an empty text.
    rec.strMessage = it == obj.end() || it->second.is_null() ? std::string() : json_spirit::write(it->second);
    return true;
}

bool COracleCloudParser::Convert(const mObject& obj, SOrchestrationInfoLib& rec) {
    rec.strName = GetStringValue(obj, "name");
    rec.strStatus = GetStringValue(obj, "status");
    mArray objects;
    // Only an orchestration with exactly one object gets an instance. With none or several, just
    // the name and status are set, and the result is still true.
    if (!FindArrayValue(obj, "objects", objects) || objects.size() != 1) return true;
    // An element of another type is a malformed reply: get_obj raises.
    mObject health, instance;
    // The instance lies at objects[0].health.object. If either step is missing, oInstance is not
    // touched.
    if (FindObjectValue(objects.front().get_obj(), "health", health) && FindObjectValue(health, "object", instance))
        Convert(instance, rec.oInstance);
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
    ReadTable(ValueObject(obj), rec, kTexts);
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
    ReadTable(ValueObject(obj), rec, kTexts);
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
    ReadTable(ValueObject(obj), rec, kTexts);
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
    ReadTable(ValueObject(obj), rec, kTexts);
    ReadTable(ValueObject(obj), rec, kBools);
    return true;
}

}  // namespace OracleCloudSDKWrapper
