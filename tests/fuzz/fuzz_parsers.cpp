// Every parsing template over every record type, on the Classic and on the
// OCI parser. The first byte chooses the parser (lowest bit: 0 Classic,
// 1 OCI) and the record type (the other bits); the rest is the reply text.
//
// The templates never throw; a list template that answers true appended one
// record per object element of the array it found (per string element for
// the directory listing and ParseListAsStrings) and appends nothing to an
// array it did not find; the keyed ParseObject succeeds exactly when the list
// under its key converts to one record; no log line mentions a password.

#include <type_traits>
#include <vector>

#include "FuzzSupport.h"
#include "json/json_spirit.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "parsing/OracleCloudParser.h"
#include "records/OracleCloudRecords.h"

using namespace OracleCloudSDKWrapper;
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace {

// The text as the library's reader sees it.
struct Shape {
    bool read = false;
    mValue top;

    const mObject* Object() const { return read && top.type() == json_spirit::obj_type ? &top.get_obj() : nullptr; }
    const mArray* Array() const { return read && top.type() == json_spirit::array_type ? &top.get_array() : nullptr; }
};

const mArray* ArrayAt(const mObject* obj, const std::string& key) {
    if (!obj) return nullptr;
    auto it = obj->find(key);
    return it != obj->end() && it->second.type() == json_spirit::array_type ? &it->second.get_array() : nullptr;
}

size_t CountOf(const mArray* arr, json_spirit::Value_type type) {
    size_t n = 0;
    if (arr)
        for (const mValue& v : *arr) n += v.type() == type;
    return n;
}

// The array that the path form finds: each array steps into its last object
// element before the next key is looked up.
const mArray* ArrayAtPath(const Shape& shape, const std::vector<std::string>& path) {
    const mObject* current = shape.Object();
    const mArray* arr = nullptr;
    if (!current || path.empty()) return nullptr;
    for (const std::string& key : path) {
        arr = ArrayAt(current, key);
        if (!arr) return nullptr;
        for (const mValue& v : *arr)
            if (v.type() == json_spirit::obj_type) current = &v.get_obj();
    }
    return arr;
}

// Keys to try the keyed forms with: the usual ones and the array members of
// the top-level object.
std::vector<std::string> KeysOf(const Shape& shape) {
    std::vector<std::string> keys{"items", "result"};
    if (const mObject* obj = shape.Object())
        for (const auto& member : *obj)
            if (member.second.type() == json_spirit::array_type && keys.size() < 5) keys.push_back(member.first);
    return keys;
}

// A path down the first array member at each level, as long as there is one.
std::vector<std::string> PathOf(const Shape& shape) {
    std::vector<std::string> path;
    const mObject* current = shape.Object();
    while (current && path.size() < 4) {
        const mObject* next = nullptr;
        for (const auto& member : *current) {
            if (member.second.type() != json_spirit::array_type) continue;
            path.push_back(member.first);
            for (const mValue& v : member.second.get_array())
                if (v.type() == json_spirit::obj_type) next = &v.get_obj();
            break;
        }
        current = next;
    }
    if (path.empty()) path.push_back("items");
    return path;
}

template <typename T>
struct HasQueryForm
    : std::integral_constant<bool, std::is_same<T, SNetworkInfoLib>::value || std::is_same<T, SSubnetInfoLib>::value> {
};

template <typename T>
void CheckKeyedList(COracleCloudParser& parser, const Shape& shape, const std::string& text, const std::string& key) {
    std::vector<T> out(1);
    const bool ok = parser.ParseList(text, key, out);
    FUZZ_CHECK(!out.empty());
    const size_t added = out.size() - 1;
    if (std::is_same<T, SOracleDBComputeNodeLib>::value) {
        // A top-level array whatever the key.
        const size_t objects = CountOf(shape.Array(), json_spirit::obj_type);
        FUZZ_CHECK(added <= objects);
        if (ok) FUZZ_CHECK(shape.Array() && added == objects);
    } else if (std::is_same<T, SHostInfoLib>::value) {
        const mArray* arr = ArrayAt(shape.Object(), key);
        FUZZ_CHECK(added <= CountOf(arr, json_spirit::str_type));
        if (ok) FUZZ_CHECK(arr && added == arr->size() && added == CountOf(arr, json_spirit::str_type));
    } else {
        const mArray* arr = ArrayAt(shape.Object(), key);
        const size_t objects = CountOf(arr, json_spirit::obj_type);
        FUZZ_CHECK(added <= objects);
        if (ok) FUZZ_CHECK(arr && added == objects);
    }

    // The keyed object form: one record under the key, or nothing changes.
    std::vector<T> once;
    const bool listed = parser.ParseList(text, key, once);
    T rec;
    FUZZ_CHECK(parser.ParseObject(text, key, rec) == (listed && once.size() == 1));
}

template <typename T>
void CheckType(COracleCloudParser& parser, const Shape& shape, const std::string& text) {
    T rec;
    if (parser.ParseObject(text, rec)) FUZZ_CHECK(shape.Object());

    for (const std::string& key : KeysOf(shape)) CheckKeyedList<T>(parser, shape, text, key);

    std::vector<T> top(1);
    const bool topOk = parser.ParseList(text, top);
    const size_t topObjects = CountOf(shape.Array(), json_spirit::obj_type);
    FUZZ_CHECK(!top.empty() && top.size() - 1 <= topObjects);
    if (topOk) FUZZ_CHECK(shape.Array() && top.size() - 1 == topObjects);

    const std::vector<std::string> path = PathOf(shape);
    std::vector<T> atPath(1);
    const bool pathOk = parser.ParseList(text, path, atPath);
    const size_t pathObjects = CountOf(ArrayAtPath(shape, path), json_spirit::obj_type);
    FUZZ_CHECK(!atPath.empty() && atPath.size() - 1 <= pathObjects);
    if (pathOk) FUZZ_CHECK(ArrayAtPath(shape, path) && atPath.size() - 1 == pathObjects);

    if constexpr (HasQueryForm<T>::value) {
        std::vector<T> items(1);
        const bool itemsOk = parser.ParseQueryResult(text, items);
        const mArray* arr = ArrayAt(shape.Object(), "items");
        FUZZ_CHECK(!items.empty() && items.size() - 1 <= CountOf(arr, json_spirit::obj_type));
        if (itemsOk) FUZZ_CHECK(arr && items.size() - 1 == CountOf(arr, json_spirit::obj_type));
    }
}

void CheckStrings(COracleCloudParser& parser, const Shape& shape, const std::string& text) {
    for (const std::string& key : KeysOf(shape)) {
        std::vector<std::string> out(1, "kept");
        const bool ok = parser.ParseListAsStrings(text, key, out);
        FUZZ_CHECK(!out.empty() && out.front() == "kept");
        const mArray* arr = ArrayAt(shape.Object(), key);
        FUZZ_CHECK(out.size() - 1 <= CountOf(arr, json_spirit::str_type));
        if (ok) FUZZ_CHECK(arr && out.size() - 1 == arr->size());
    }
}

void CheckJob(COracleCloudParser& parser, const Shape& shape, const std::string& text) {
    SOracleJobInfoLib job;
    if (parser.ExtractOraStatusAndTag(text, job)) FUZZ_CHECK(shape.Object() && job.strResponse == text);
}

typedef void (*Check)(COracleCloudParser&, const Shape&, const std::string&);

const Check kChecks[] = {
    CheckStrings,
    CheckJob,
    CheckType<SHostInfoLib>,
    CheckType<SVMInfoLib>,
    CheckType<SContainerInfoLib>,
    CheckType<SMessageInfoLib>,
    CheckType<SKeyPairInfoLib>,
    CheckType<SSecurityGroupInfoLib>,
    CheckType<SInstanceShapeInfoLib>,
    CheckType<SNetworkInfoLib>,
    CheckType<SDiskInfoLib>,
    CheckType<SSnapshotInfoLib>,
    CheckType<SStorageAttachmentInfoLib>,
    CheckType<SIPAssociationLib>,
    CheckType<std::string>,
    CheckType<SRebootInstanceReqInfoLib>,
    CheckType<SOrchestrationInfoLib>,
    CheckType<SOracleDBInstanceInfoLib>,
    CheckType<SOracleDBComputeNodeLib>,
    CheckType<SOracleSSHKeyLib>,
    CheckType<SImageInfoLib>,
    CheckType<SSubnetInfoLib>,
    CheckType<SRegionInfoLib>,
    CheckType<SAvailabilityDomainInfoLib>,
    CheckType<SInstanceCredentialsInfoLib>,
    CheckType<STenancyInfoLib>,
    CheckType<SVnicAttachmentInfoLib>,
    CheckType<SVNicInfoLib>,
    CheckType<SBootVolumeAttachmentInfo>,
    CheckType<SStorageBucketInfoLib>,
    CheckType<SAPIErrorInfoLib>,
    CheckType<SJavaInstanceInfoLib>,
    CheckType<SMySQLInstanceInfoLib>,
    CheckType<SJavaMySQLJobInfoLib>,
    CheckType<SJavaMySQLInfoBaseLib>,
    CheckType<SOCIDbBackupConfigLib>,
    CheckType<SOCIDbBackupInfoLib>,
    CheckType<SOCIDbHomeInfoLib>,
    CheckType<SOCIDbSystemInfoLib>,
    CheckType<SOCIDatabaseInfoLib>,
    CheckType<SOCIDbNodeInfoLib>,
};
const size_t kCheckCount = sizeof(kChecks) / sizeof(kChecks[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CaptureLog(fuzz::CheckNoPasswordLine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static COracleCloudParser classic;
    static COracleCloudInfrastructureParser oci;
    if (size == 0) return 0;
    COracleCloudParser& parser = (data[0] & 1) ? oci : classic;
    const Check check = kChecks[(data[0] >> 1) % kCheckCount];
    const std::string text = fuzz::Text(data + 1, size - 1);
    Shape shape;
    shape.read = json_spirit::read(text, shape.top);
    try {
        check(parser, shape, text);
    } catch (...) {
        FUZZ_CHECK(!"a parsing template let an exception through");
    }
    return 0;
}
