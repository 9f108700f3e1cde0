#pragma once

// Read-only object views for the record conversions: the same lenient
// getters over an object of the value model (json_spirit::mObject, through
// NqJson) and over an object of a JsonDocument, a listing's text as simdjson
// reads it. A conversion written once over the view reads either; listings
// read the document, which costs far less than building the value model and
// freeing it again.

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Export.h"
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

class DocumentObject;

// A text read by simdjson, only where that reading gives what
// json_spirit::read gives: simdjson's grammar, UTF-8 check and refusal of NUL
// bytes are those of the rules, its depth limit is set to theirs, and it
// refuses the numbers beyond the range of its types, which the rules still
// read. Escapes are decoded by simdjson as by the rules, and a lone
// surrogate escape, which the rules refuse, is refused by simdjson too. What
// Read declines is left to the value model, which decides.
// The parser is kept per thread, so a document lasts until the next Read on
// its thread.
class OCSDK_EXPORT JsonDocument {
public:
    // False when the text is left to the value model.
    bool Read(const std::string& text);
    // Calls f(DocumentObject) for every object element of the top-level
    // array, in order; false when the value is not an array.
    template <typename F>
    bool ForEachObjectOfArray(F f) const;
    // The top-level value as an object; none when it is not one.
    std::optional<DocumentObject> RootObject() const;

private:
    simdjson::dom::element m_root;
};

// An object of a JsonDocument, read with the answers of NqJson's getters; of
// members under the same key, the last counts, as in the value model.
class OCSDK_EXPORT DocumentObject {
public:
    explicit DocumentObject(simdjson::dom::object obj);

    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    std::string String(std::string_view key) const;
    int Int(std::string_view key, int def = 0) const;
    bool Bool(std::string_view key) const;
    double Float(std::string_view key) const;
    std::optional<DocumentObject> Object(std::string_view key) const;
    // Appends the string elements of the array under key; false when there is none.
    bool Strings(std::string_view key, std::vector<std::string>& out) const;
    // Non-negative integers only, as NqJson::GetUInt64Value.
    uint64_t UInt64(std::string_view key) const;
    // The array under key; none when the member is absent or no array.
    std::optional<simdjson::dom::array> Array(std::string_view key) const;
    // Calls f(key, value) for every member in ascending key order (bytewise),
    // of members under the same key the last only: the order and the
    // members of a value model object.
    template <typename F>
    void ForEachMemberInKeyOrder(F f) const;

private:
    using Member = std::pair<std::string_view, simdjson::dom::element>;
    // Objects up to this many members keep them in place, without an allocation.
    static constexpr size_t kInline = 64;

    const simdjson::dom::element* Find(std::string_view key) const;
    const Member* Members() const { return m_count <= kInline ? m_inline.data() : m_more.data(); }

    // Members in order, looked up from the last one back.
    size_t m_count = 0;
    std::array<Member, kInline> m_inline;
    std::vector<Member> m_more;
};

template <typename F>
bool JsonDocument::ForEachObjectOfArray(F f) const {
    simdjson::dom::array elements;
    if (m_root.get_array().get(elements) != simdjson::SUCCESS) return false;
    for (simdjson::dom::element e : elements) {
        simdjson::dom::object obj;
        if (e.get_object().get(obj) == simdjson::SUCCESS) f(DocumentObject(obj));
    }
    return true;
}

template <typename F>
void DocumentObject::ForEachMemberInKeyOrder(F f) const {
    const Member* members = Members();
    // Small objects, the common case, sort their indexes without an allocation.
    std::array<size_t, kInline> inlineOrder;
    std::vector<size_t> moreOrder(m_count > kInline ? m_count : 0);
    size_t* order = m_count > kInline ? moreOrder.data() : inlineOrder.data();
    // Stable, so that members under one key stay in text order and the last is found last.
    const auto before = [members](size_t a, size_t b) { return members[a].first < members[b].first; };
    if (m_count > kInline) {
        for (size_t i = 0; i < m_count; ++i) order[i] = i;
        std::stable_sort(order, order + m_count, before);
    } else {
        // Insertion sort: stable, and std::stable_sort would allocate a buffer.
        for (size_t i = 0; i < m_count; ++i) {
            size_t j = i;
            for (; j > 0 && before(i, order[j - 1]); --j) order[j] = order[j - 1];
            order[j] = i;
        }
    }
    for (size_t i = 0; i < m_count; ++i)
        if (i + 1 == m_count || members[order[i + 1]].first != members[order[i]].first)
            f(members[order[i]].first, members[order[i]].second);
}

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
    uint64_t UInt64(const std::string& key) const { return NqJson::GetUInt64Value(*m_obj, key); }
    std::optional<ValueObject> Object(const std::string& key) const {
        const json_spirit::mObject* inner = NqJson::FindObject(*m_obj, key);
        return inner ? std::optional<ValueObject>(ValueObject(*inner)) : std::nullopt;
    }

private:
    const json_spirit::mObject* m_obj;
};

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
