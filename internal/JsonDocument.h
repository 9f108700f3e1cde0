#pragma once

// Read-only object views for the record conversions: the same lenient
// getters over an object of the value model (json_spirit::mObject, through
// NqJson) and over an object of a JsonDocument, a text parsed in place into
// one flat array of values. A conversion written once over the view reads
// either; listings read the document, which costs far less than building the
// value model and freeing it again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/NqJson.h"
#include "json/json_spirit.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// The int that NqJson::GetIntValue makes of an integer and of a real.
inline int ClampToInt(int64_t i) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    return i < kMin ? kMin : i > kMax ? kMax : static_cast<int>(i);
}
// Clamped before converting: an out-of-range double to int is undefined.
inline int ClampToInt(double d, int def) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    if (std::isnan(d)) return def;
    return d <= kMin ? kMin : d >= kMax ? kMax : static_cast<int>(d);
}

// One JSON text, read as json_spirit::read reads it, kept as a flat array of
// values in document order; strings point into a private copy of the text.
// Objects keep their members in order, repeated keys included: a lookup
// finds the last of them, as the value model keeps the last.
class JsonDocument {
public:
    enum Kind : uint8_t { kNull, kBool, kInt, kUint, kReal, kString, kObject, kArray };
    struct Value {
        Kind kind;
        bool flag;        // kBool
        uint32_t length;  // kString: bytes
        // kObject, kArray: the index after the last value inside. A member's
        // key: 1 + the index of the key before it in its object, 0 for the first.
        size_t end;
        union {
            const char* text;  // kString
            int64_t i;         // kInt
            uint64_t u;        // kUint: above INT64_MAX
            double d;          // kReal
            size_t lastKey;    // kObject: 1 + the index of its last key, 0 when empty
        };
    };

    JsonDocument() = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // False, and an empty document, for any text that json_spirit::read refuses.
    bool Parse(const std::string& text);

    bool Empty() const { return m_values.empty(); }
    const Value& At(size_t index) const { return m_values[index]; }
    // The index of the value after the one at index and everything inside it.
    size_t Next(size_t index) const {
        const Value& v = m_values[index];
        return v.kind == kObject || v.kind == kArray ? v.end : index + 1;
    }

private:
    class Builder;

    std::string m_text;
    std::vector<Value> m_values;
};

// An object of a JsonDocument, read with the answers of NqJson's getters.
class DocumentObject {
public:
    DocumentObject(const JsonDocument& doc, size_t index) : m_doc(&doc), m_index(index) {}

    // The value under key (the last such member), or null.
    const JsonDocument::Value* Find(std::string_view key) const;

    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    std::string String(std::string_view key) const;
    int Int(std::string_view key, int def = 0) const;
    bool Bool(std::string_view key) const;
    double Float(std::string_view key) const;
    std::optional<DocumentObject> Object(std::string_view key) const;
    // Appends the string elements of the array under key; false when there is none.
    bool Strings(std::string_view key, std::vector<std::string>& out) const;

private:
    // Index of the value under key, or 0 (never a member's index). The keys
    // are walked from the last one back, so the first match is the last.
    size_t FindIndex(std::string_view key) const;

    const JsonDocument* m_doc;
    size_t m_index;
};

// The same view of an object of the value model.
class ValueObject {
public:
    explicit ValueObject(const json_spirit::mObject& obj) : m_obj(&obj) {}

    const json_spirit::mObject& Map() const { return *m_obj; }
    bool Has(const std::string& key) const { return m_obj->count(key) > 0; }
    std::string String(const std::string& key) const { return NqJson::GetStringValue(*m_obj, key); }
    int Int(const std::string& key, int def = 0) const { return NqJson::GetIntValue(*m_obj, key, def); }
    bool Bool(const std::string& key) const { return NqJson::GetBoolValue(*m_obj, key); }
    double Float(const std::string& key) const { return NqJson::GetFloatValue(*m_obj, key); }
    std::optional<ValueObject> Object(const std::string& key) const {
        const json_spirit::mObject* inner = NqJson::FindObject(*m_obj, key);
        return inner ? std::optional<ValueObject>(ValueObject(*inner)) : std::nullopt;
    }

private:
    const json_spirit::mObject* m_obj;
};

// Calls f(DocumentObject) for every object element of the document's
// top-level array, in order; false when the document is not an array.
template <typename F>
bool ForEachObjectOfArray(const JsonDocument& doc, F f) {
    if (doc.Empty() || doc.At(0).kind != JsonDocument::kArray) return false;
    for (size_t i = 1, end = doc.At(0).end; i < end; i = doc.Next(i))
        if (doc.At(i).kind == JsonDocument::kObject) f(DocumentObject(doc, i));
    return true;
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
