#include "json/NqJson.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "json/internal/JsonDocument.h"

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace {

// An explicit JSON null has its own type and so counts as absent for the getters. The pointer
// leads into obj and holds only while that member stays there.
const mValue* Member(const mObject& obj, const std::string& key, json_spirit::Value_type type) {
    auto it = obj.find(key);
    return it != obj.end() && it->second.type() == type ? &it->second : nullptr;
}

template <typename Container>
bool UnserializeAs(const std::string& text, json_spirit::Value_type type, Container& out) {
    mValue v;
    // read accepts any top-level value, so the type is checked here before get_obj or get_array,
    // which would throw on a mismatch.
    if (!json_spirit::read(text, v) || v.type() != type) return false;
    if constexpr (std::is_same<Container, mObject>::value) {
        out = std::move(v.get_obj());
    } else {
        out = std::move(v.get_array());
    }
    return true;
}

}  // namespace

bool NqJson::Unserialize(const std::string& text, mObject& out) {
    return UnserializeAs(text, json_spirit::obj_type, out);
}

bool NqJson::Unserialize(const std::string& text, mArray& out) {
    return UnserializeAs(text, json_spirit::array_type, out);
}

std::string NqJson::Serialize(const mObject& obj) { return json_spirit::write(obj); }

void NqJson::Serialize(const mObject& obj, std::string& out) { out = json_spirit::write(obj); }

std::string NqJson::GetStringValue(const mObject& obj, const std::string& key) {
    const mValue* v = Member(obj, key, json_spirit::str_type);
    return v ? v->get_str() : std::string();
}

int NqJson::GetIntValue(const mObject& obj, const std::string& key) { return GetIntValue(obj, key, 0); }

int NqJson::GetIntValue(const mObject& obj, const std::string& key, int def) {
    // get_int64 throws for a value above INT64_MAX, so is_uint64 is asked first and such a number
    // becomes INT_MAX directly.
    if (const mValue* v = Member(obj, key, json_spirit::int_type))
        return v->is_uint64() ? std::numeric_limits<int>::max()
                              : OracleCloudSDKWrapper::internal::ClampToInt(v->get_int64());
    if (const mValue* v = Member(obj, key, json_spirit::real_type))
        return OracleCloudSDKWrapper::internal::ClampToInt(v->get_real(), def);
    return def;
}

bool NqJson::GetBoolValue(const mObject& obj, const std::string& key) {
    const mValue* v = Member(obj, key, json_spirit::bool_type);
    return v ? v->get_bool() : false;
}

double NqJson::GetFloatValue(const mObject& obj, const std::string& key) {
    const mValue* v = Member(obj, key, json_spirit::real_type);
    if (!v) v = Member(obj, key, json_spirit::int_type);
    return v ? v->get_real() : 0.0;
}

uint64_t NqJson::GetUInt64Value(const mObject& obj, const std::string& key) {
    const mValue* v = Member(obj, key, json_spirit::int_type);
    // Both -1 and a missing member give 0. The uint64 test comes first because get_int64 throws
    // above INT64_MAX.
    if (!v || (!v->is_uint64() && v->get_int64() < 0)) return 0;
    return v->get_uint64();
}

bool NqJson::FindArrayValue(const mObject& obj, const std::string& key, mArray& out) {
    const mValue* v = Member(obj, key, json_spirit::array_type);
    if (!v) return false;
    // Copy first: out may be the very object that holds the member.
    mArray copy = v->get_array();
    out = std::move(copy);
    return true;
}

bool NqJson::FindObjectValue(const mObject& obj, const std::string& key, mObject& out) {
    const mValue* v = Member(obj, key, json_spirit::obj_type);
    if (!v) return false;
    // With FindObjectValue(o, "a", o) a direct assignment could destroy the member while it is
    // being copied, hence the local copy.
    mObject copy = v->get_obj();
    out = std::move(copy);
    return true;
}

const mObject* NqJson::FindObject(const mObject& obj, const std::string& key) {
    const mValue* v = Member(obj, key, json_spirit::obj_type);
    return v ? &v->get_obj() : nullptr;
}
