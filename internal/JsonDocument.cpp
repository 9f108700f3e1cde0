/*
 * Parses JSON into one flat vector of values in document order and answers lookups on it by index.
 * The reader drives the Builder, which appends a value per event and links each object's keys into
 * a backward chain. DocumentObject follows that chain to find a key, then converts the value after
 * it, with a fallback for a missing key or an unsuitable type.
 */
#include "internal/JsonDocument.h"

#include <cstring>

#include "internal/JsonReading.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// Appends each value where it comes; a container's end is filled in when it closes.
class JsonDocument::Builder {
public:
    explicit Builder(std::vector<Value>& values) : m_values(values) {}

    bool Null() { return Add(kNull); }
    bool Bool(bool b) {
        Add(kBool);
        m_values.back().flag = b;
        return true;
    }
    bool Int(int64_t i) {
        Add(kInt);
        m_values.back().i = i;
        return true;
    }
    // As the value model holds them: an integer above INT64_MAX alone is unsigned.
    bool Uint(uint64_t u) {
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Int(static_cast<int64_t>(u));
        Add(kUint);
        m_values.back().u = u;
        return true;
    }
    bool Real(double d) {
        Add(kReal);
        m_values.back().d = d;
        return true;
    }
    bool String(const char* s, size_t len) {
        if (len > std::numeric_limits<uint32_t>::max()) return false;
        Add(kString);
        // Only the pointer is stored, so the characters must stay in place as long as the values
        // are used.
        m_values.back().text = s;
        m_values.back().length = static_cast<uint32_t>(len);
        return true;
    }
    // A key uses its end field as the link to the previous key of the same object, 0 for none. The
    // link is the key's index plus one, which is also where its value will be. For {"a":1,"b":2}
    // the object is at 0, "a" at 1 and "b" at 3, so "a" links to 0, "b" links to 2, and the
    // object's lastKey becomes 4.
    bool Key(const char* s, size_t len) {
        String(s, len);
        Frame& object = m_open.back();
        m_values.back().end = object.lastKey;
        object.lastKey = m_values.size();
        return true;
    }
    bool StartObject() { return Open(kObject); }
    bool EndObject() { return Close(); }
    bool StartArray() { return Open(kArray); }
    bool EndArray() { return Close(); }

private:
    bool Add(Kind kind) {
        Value v;
        v.kind = kind;
        v.flag = false;
        v.length = 0;
        v.end = 0;
        v.u = 0;
        m_values.push_back(v);
        return true;
    }
    // An open container is remembered by index, because push_back may move the vector and
    // invalidate a pointer.
    struct Frame {
        size_t index;
        size_t lastKey;
    };

    bool Open(Kind kind) {
        m_open.push_back({m_values.size(), 0});
        return Add(kind);
    }
    bool Close() {
        Value& container = m_values[m_open.back().index];
        // One past the last nested value, so an empty container at index 7 ends at 8.
        container.end = m_values.size();
        if (container.kind == kObject) container.lastKey = m_open.back().lastKey;
        m_open.pop_back();
        return true;
    }

    std::vector<Value>& m_values;
    std::vector<Frame> m_open;
};

bool JsonDocument::Parse(const std::string& text) {
    m_values.clear();
    // An exception, such as a failed allocation, counts as a failed parse. Either kind of failure
    // drops the values gathered so far, so no partial document remains.
    try {
        // A value takes at least two bytes of the text, mostly far more.
        m_values.reserve(text.size() / 8 + 1);
        Builder builder(m_values);
        if (ReadJson(text, m_text, builder)) return true;
    } catch (...) {
    }
    m_values.clear();
    return false;
}

// Walks the keys from last to first, so the last of duplicate keys wins. The matching link is
// returned as it is, being the index of the value; 0 can mean "not found" because a value always
// follows its object and key.
size_t DocumentObject::FindIndex(std::string_view key) const {
    const JsonDocument& doc = *m_doc;
    for (size_t link = doc.At(m_index).lastKey; link != 0;) {
        const JsonDocument::Value& k = doc.At(link - 1);
        if (k.length == key.size() && memcmp(k.text, key.data(), key.size()) == 0) return link;
        link = k.end;
    }
    return 0;
}

const JsonDocument::Value* DocumentObject::Find(std::string_view key) const {
    const size_t index = FindIndex(key);
    return index ? &m_doc->At(index) : nullptr;
}

std::string DocumentObject::String(std::string_view key) const {
    const JsonDocument::Value* v = Find(key);
    return v && v->kind == JsonDocument::kString ? std::string(v->text, v->length) : std::string();
}

int DocumentObject::Int(std::string_view key, int def) const {
    const JsonDocument::Value* v = Find(key);
    if (!v) return def;
    switch (v->kind) {
    case JsonDocument::kInt: return ClampToInt(v->i);
    // A value kept as unsigned is above INT64_MAX, so it lies beyond int without a check.
    case JsonDocument::kUint: return std::numeric_limits<int>::max();
    case JsonDocument::kReal: return ClampToInt(v->d, def);
    default: return def;
    }
}

bool DocumentObject::Bool(std::string_view key) const {
    const JsonDocument::Value* v = Find(key);
    return v && v->kind == JsonDocument::kBool && v->flag;
}

double DocumentObject::Float(std::string_view key) const {
    const JsonDocument::Value* v = Find(key);
    if (!v) return 0.0;
    switch (v->kind) {
    case JsonDocument::kReal: return v->d;
    // Integers beyond 2^53 may be rounded, as a double cannot hold them all exactly.
    case JsonDocument::kInt: return static_cast<double>(v->i);
    case JsonDocument::kUint: return static_cast<double>(v->u);
    default: return 0.0;
    }
}

// The result refers to the same document and copies nothing, so the document must outlive it and
// must not be parsed anew meanwhile.
std::optional<DocumentObject> DocumentObject::Object(std::string_view key) const {
    const size_t index = FindIndex(key);
    if (!index || m_doc->At(index).kind != JsonDocument::kObject) return std::nullopt;
    return DocumentObject(*m_doc, index);
}

// Appends to out without clearing it and passes over elements that are not strings: ["a",1,"b"]
// adds "a" and "b". An empty array adds nothing and still returns true; false means that the key
// is missing or holds no array.
bool DocumentObject::Strings(std::string_view key, std::vector<std::string>& out) const {
    const size_t index = FindIndex(key);
    if (!index || m_doc->At(index).kind != JsonDocument::kArray) return false;
    for (size_t i = index + 1, end = m_doc->At(index).end; i < end; i = m_doc->Next(i)) {
        const JsonDocument::Value& v = m_doc->At(i);
        if (v.kind == JsonDocument::kString) out.emplace_back(v.text, v.length);
    }
    return true;
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
