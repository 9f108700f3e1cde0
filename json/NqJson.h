#pragma once

// Static helpers over the JSON value model: text conversion and lenient
// member getters that never throw.

#include <cstdint>
#include <string>

#include "host/Export.h"
#include "json/json_spirit.h"

class OCSDK_EXPORT NqJson {
public:
    // False for any text that is not JSON with the wanted top-level type;
    // out is only written on success.
    static bool Unserialize(const std::string& text, json_spirit::mObject& out);
    static bool Unserialize(const std::string& text, json_spirit::mArray& out);

    static std::string Serialize(const json_spirit::mObject& obj);
    static void Serialize(const json_spirit::mObject& obj, std::string& out);

    // An absent member or one of another type gives the default.
    static std::string GetStringValue(const json_spirit::mObject& obj, const std::string& key);
    // Reals are truncated and everything is clamped to the int range.
    static int GetIntValue(const json_spirit::mObject& obj, const std::string& key);
    static int GetIntValue(const json_spirit::mObject& obj, const std::string& key, int def);
    static bool GetBoolValue(const json_spirit::mObject& obj, const std::string& key);
    // Integers are accepted.
    static double GetFloatValue(const json_spirit::mObject& obj, const std::string& key);
    // Non-negative integers only.
    static uint64_t GetUInt64Value(const json_spirit::mObject& obj, const std::string& key);

    // True with a copy when the member exists with that type; a miss leaves
    // out untouched.
    static bool FindArrayValue(const json_spirit::mObject& obj, const std::string& key, json_spirit::mArray& out);
    static bool FindObjectValue(const json_spirit::mObject& obj, const std::string& key, json_spirit::mObject& out);
    // The member object itself, or null; for reading in place without a copy.
    static const json_spirit::mObject* FindObject(const json_spirit::mObject& obj, const std::string& key);
};
