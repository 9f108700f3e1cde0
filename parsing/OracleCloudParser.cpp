#include "parsing/OracleCloudParser.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "host/JTString.h"
#include "json/internal/JsonDocument.h"

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace OracleCloudSDKWrapper {

namespace {

// The elements of the array under key of the top-level object, straight from
// the parsed text, when every one is a string. handled stays false for a
// text the document leaves to the value model, and for an array holding
// another element, whose error the value model reports.
template <typename F>
bool ReadNamesFromDocument(const std::string& text, const std::string& key, bool& handled, F f) {
    handled = false;
    internal::JsonDocument doc;
    if (!doc.Read(text)) return false;
    const auto root = doc.RootObject();
    const auto elements = root ? root->Array(key) : std::nullopt;
    if (elements) {
        for (simdjson::dom::element e : *elements)
            if (!e.is_string()) return false;
    }
    handled = true;
    if (!elements) return false;
    for (simdjson::dom::element e : *elements) f(e.get_string().value_unsafe());
    return true;
}

}  // namespace

COracleCloudParser::COracleCloudParser() = default;

COracleCloudParser::~COracleCloudParser() = default;

// Directory groupings carry nothing to convert.
bool COracleCloudParser::Convert(const mObject&, SHostInfoLib&) { return true; }

// Lets an object element land in a list of strings: it is written back as JSON text.
bool COracleCloudParser::Convert(const mObject& obj, std::string& rec) {
    rec = Serialize(obj);
    return true;
}

// ConvertListString reaches this overload for string elements, such as the job messages below.
bool COracleCloudParser::Convert(const std::string& text, std::string& rec) {
    rec = text;
    return true;
}

// Records of the Infrastructure generation: the Classic parser does not know them.
bool COracleCloudParser::Convert(const mObject&, SImageInfoLib&) { return false; }
// ParseObject passes this false on, but ConvertList ignores it and still appends the untouched
// record.
bool COracleCloudParser::Convert(const mObject&, SSubnetInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SRegionInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SAvailabilityDomainInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SInstanceCredentialsInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, STenancyInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SVnicAttachmentInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SVNicInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SBootVolumeAttachmentInfo&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SStorageBucketInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SAPIErrorInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SOCIDbBackupConfigLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SOCIDbBackupInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SOCIDbHomeInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SOCIDbSystemInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SOCIDatabaseInfoLib&) { return false; }
bool COracleCloudParser::Convert(const mObject&, SOCIDbNodeInfoLib&) { return false; }
bool COracleCloudParser::ConvertQueryItem(const mObject&, SNetworkInfoLib&) { return false; }
bool COracleCloudParser::ConvertQueryItem(const mObject&, SSubnetInfoLib&) { return false; }

std::string COracleCloudParser::GetRSubStrFromLastSlash(const std::string& text) {
    // memrchr scans many bytes at a time; listings call this for every name.
    const void* slash = text.empty() ? nullptr : memrchr(text.data(), '/', text.size());
    if (!slash) return std::string();
    const char* after = static_cast<const char*>(slash) + 1;
    return std::string(after, text.data() + text.size() - after);
}

// The result 0 also stands for the epoch itself, so callers cannot tell that moment from an
// unreadable text. For example, "2020-01-01T00:00:00.123Z" gives 1577836800.
time_t COracleCloudParser::ParseTimestamp(const std::string& text) {
    struct tm fields;
    // strptime may leave fields it does not parse unset, and timegm reads the whole structure.
    memset(&fields, 0, sizeof(fields));
    // The trailing "Z" and any fraction before it are not needed once the
    // seconds have been read.
    if (text.empty() || !strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &fields)) return 0;
    // timegm takes the fields as UTC; mktime would shift the result by the local time zone.
    return timegm(&fields);
}

void COracleCloudParser::LogParseError(const char* func, ParseForm form, const std::string& key, const char* what,
                                       const std::string& text) const noexcept {
    // The function is noexcept, so an exception leaving it would end the process.
    try {
        // Instance user data, credentials and orchestrations can carry passwords.
        const char* shown = ocsdk::log::MentionsPassword(text) ? "" : text.c_str();
        switch (form) {
        case ParseForm::Object:
            oEvent.Error(func, "Exception parsing json object - %s\n%s", what, shown);
            break;
        case ParseForm::KeyedList:
            // Only this form prints the key; callers using the others pass an empty one.
            oEvent.Error(func, "Exception parsing json list [%s] - %s\n%s", key.c_str(), what, shown);
            break;
        case ParseForm::List:
            oEvent.Error(func, "Exception parsing json list - %s\n%s", what, shown);
            break;
        case ParseForm::Path:
            oEvent.Error(func, "Exception parsing json - %s\n%s", what, shown);
            break;
        }
    } catch (...) {
        // Logging must not turn a handled parse error into an escaping one.
    }
}

// With the path "a", "b" and the text {"a":[{"b":[1]},{"b":[2]}]}, the first step moves into the
// second element of "a" and the second step leaves [2] in arr. An empty path or a missing key
// answers false.
bool COracleCloudParser::FindArrayAtPath(const std::string& text, const std::vector<std::string>& path, mArray& arr) {
    mObject current;
    if (!Unserialize(text, current) || path.empty()) return false;
    for (const std::string& key : path) {
        if (!FindArrayValue(current, key, arr)) return false;
        // Later objects overwrite earlier ones, so the last object wins and other element types
        // are passed over.
        const mValue* last = nullptr;
        for (const mValue& v : arr)
            if (v.type() == json_spirit::obj_type) last = &v;
        if (last) {
            mObject next = last->get_obj();
            current.swap(next);
        }
    }
    return true;
}

const mArray* COracleCloudParser::ArrayMember(const mObject& obj, const std::string& key) {
    auto it = obj.find(key);
    return it == obj.end() || it->second.type() != json_spirit::array_type ? nullptr : &it->second.get_array();
}

bool COracleCloudParser::ParseListAsStrings(const std::string& text, const std::string& key,
                                            std::vector<std::string>& out) {
    return Guarded(__PRETTY_FUNCTION__, ParseForm::KeyedList, key, text, [&]() {
        bool handled = false;
        const bool parsed =
            ReadNamesFromDocument(text, key, handled, [&](std::string_view name) { out.emplace_back(name); });
        if (handled) return parsed;
        mObject obj;
        if (!Unserialize(text, obj)) return false;
        const mArray* arr = ArrayMember(obj, key);
        if (!arr) return false;
        for (const mValue& v : *arr) out.push_back(v.get_str());
        return true;
    });
}

template <>
bool COracleCloudParser::ParseList<SHostInfoLib>(const std::string& text, const std::string& key,
                                                 std::vector<SHostInfoLib>& out) {
    auto add = [&out](std::string id) {
        if (!id.empty() && id.back() == '/') id.pop_back();
        SHostInfoLib host;
        host.strName = GetRSubStrFromLastSlash(id);
        host.strId = std::move(id);
        out.push_back(std::move(host));
    };
    return Guarded(__PRETTY_FUNCTION__, ParseForm::KeyedList, key, text, [&]() {
        bool handled = false;
        const bool parsed =
            ReadNamesFromDocument(text, key, handled, [&](std::string_view name) { add(std::string(name)); });
        if (handled) return parsed;
        mObject obj;
        if (!Unserialize(text, obj)) return false;
        const mArray* arr = ArrayMember(obj, key);
        if (!arr) return false;
        for (const mValue& v : *arr) add(v.get_str());
        return true;
    });
}

template <>
bool COracleCloudParser::ParseList<SOracleDBComputeNodeLib>(const std::string& text, const std::string&,
                                                            std::vector<SOracleDBComputeNodeLib>& out) {
    // Picks the two-argument overload for a top-level array, so this does not call itself.
    return ParseList(text, out);
}

bool COracleCloudParser::ExtractOraStatusAndTag(const std::string& text, SOracleJobInfoLib& job) {
    static const char kBackupDone[] = "Database backup completed with [";
    return Guarded(__PRETTY_FUNCTION__, ParseForm::Object, std::string(), text, [&]() {
        mObject obj;
        if (!Unserialize(text, obj)) return false;
        job.strJobStatus = GetStringValue(obj, "job_status");
        job.strResponse = text;
        // Appends to messages already in job, and the loop below scans those too. The answer is
        // not used: a reply without "message" still succeeds.
        ConvertNestedListString(obj, "message", job.vecMessages);
        // The tag comes from the last message.
        for (const std::string& msg : job.vecMessages) {
            size_t at = msg.find(kBackupDone);
            if (at == std::string::npos) {
                job.strTag.clear();
                continue;
            }
            // sizeof counts the terminating null, hence the minus one. In "Database backup
            // completed with [TAG1]" the marker is 32 characters long, so open is 32, close is 36
            // and the tag is "TAG1". Without a closing bracket the rest of the message is taken.
            size_t open = at + sizeof(kBackupDone) - 1;
            size_t close = msg.find(']', open);
            job.strTag = msg.substr(open, close == std::string::npos ? std::string::npos : close - open);
        }
        return true;
    });
}

}  // namespace OracleCloudSDKWrapper
