#include "json/internal/JsonDocument.h"

#include <algorithm>

#include "json/internal/JsonReading.h"

namespace OracleCloudSDKWrapper {
namespace internal {

namespace {

// Larger texts are left to the value model, so that the parser kept per
// thread, with its buffers for the next page, stays small.
constexpr size_t kFastReadLimit = size_t(4) << 20;

}  // namespace

bool JsonDocument::Read(const std::string& text) {
    // simdjson checks the UTF-8 and refuses NUL bytes as the rules do; only
    // the whole byte order mark that the rules skip is skipped here.
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (text.size() - start > kFastReadLimit) return false;
    thread_local simdjson::dom::parser parser;
    thread_local std::string padded;
    const size_t length = text.size() - start;
    // The depth is set once: the parser keeps it when it grows for a larger text.
    if (parser.max_depth() != kMaxJsonDepth &&
        (parser.allocate(std::max<size_t>(length, 1), kMaxJsonDepth) != simdjson::SUCCESS ||
         parser.max_depth() != kMaxJsonDepth))
        return false;
    // simdjson reads up to its padding past the end, whatever those bytes
    // hold: a text with that much room left in its buffer (a response body
    // is received so) is read in place, any other one from a padded copy.
    const char* input = text.data() + start;
    if (text.capacity() - text.size() < simdjson::SIMDJSON_PADDING) {
        padded.assign(text, start, std::string::npos);
        padded.append(simdjson::SIMDJSON_PADDING, '\0');
        input = padded.data();
    }
    return parser.parse(input, length, false).get(m_root) == simdjson::SUCCESS;
}

std::optional<DocumentObject> JsonDocument::RootObject() const {
    simdjson::dom::object obj;
    if (m_root.get_object().get(obj) != simdjson::SUCCESS) return std::nullopt;
    return DocumentObject(obj);
}

DocumentObject::DocumentObject(simdjson::dom::object obj) {
    // The count on simdjson's tape saturates at 0xFFFFFF; only then are the members counted.
    m_count = obj.size();
    if (m_count >= 0xFFFFFF) {
        m_count = 0;
        for (simdjson::dom::key_value_pair member : obj) {
            (void)member;
            ++m_count;
        }
    }
    if (m_count > kInline) m_more.reserve(m_count);
    size_t i = 0;
    for (simdjson::dom::key_value_pair member : obj) {
        if (m_count <= kInline)
            m_inline[i++] = Member(member.key, member.value);
        else
            m_more.emplace_back(member.key, member.value);
    }
}

const simdjson::dom::element* DocumentObject::Find(std::string_view key) const {
    const Member* members = Members();
    // Most keys differ from the one looked for in length or first letter.
    const char first = key.empty() ? '\0' : key.front();
    for (size_t i = m_count; i-- > 0;) {
        const std::string_view name = members[i].first;
        if (name.size() == key.size() && (key.empty() || name.front() == first) && name == key)
            return &members[i].second;
    }
    return nullptr;
}

std::string DocumentObject::String(std::string_view key) const {
    const simdjson::dom::element* v = Find(key);
    std::string_view text;
    return v && v->get_string().get(text) == simdjson::SUCCESS ? std::string(text) : std::string();
}

int DocumentObject::Int(std::string_view key, int def) const {
    const simdjson::dom::element* v = Find(key);
    if (!v) return def;
    switch (v->type()) {
    case simdjson::dom::element_type::INT64:
        return ClampToInt(v->get_int64().value_unsafe());
    // Only integers above INT64_MAX are held unsigned.
    case simdjson::dom::element_type::UINT64:
        return std::numeric_limits<int>::max();
    case simdjson::dom::element_type::DOUBLE:
        return ClampToInt(v->get_double().value_unsafe(), def);
    default:
        return def;
    }
}

bool DocumentObject::Bool(std::string_view key) const {
    const simdjson::dom::element* v = Find(key);
    bool b = false;
    return v && v->get_bool().get(b) == simdjson::SUCCESS && b;
}

double DocumentObject::Float(std::string_view key) const {
    const simdjson::dom::element* v = Find(key);
    if (!v) return 0.0;
    switch (v->type()) {
    case simdjson::dom::element_type::DOUBLE:
        return v->get_double().value_unsafe();
    case simdjson::dom::element_type::INT64:
        return static_cast<double>(v->get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return static_cast<double>(v->get_uint64().value_unsafe());
    default:
        return 0.0;
    }
}

std::optional<DocumentObject> DocumentObject::Object(std::string_view key) const {
    const simdjson::dom::element* v = Find(key);
    simdjson::dom::object obj;
    if (!v || v->get_object().get(obj) != simdjson::SUCCESS) return std::nullopt;
    return DocumentObject(obj);
}

uint64_t DocumentObject::UInt64(std::string_view key) const {
    const simdjson::dom::element* v = Find(key);
    if (!v) return 0;
    switch (v->type()) {
    case simdjson::dom::element_type::INT64: {
        const int64_t i = v->get_int64().value_unsafe();
        return i < 0 ? 0 : static_cast<uint64_t>(i);
    }
    case simdjson::dom::element_type::UINT64:
        return v->get_uint64().value_unsafe();
    default:
        return 0;
    }
}

std::optional<simdjson::dom::array> DocumentObject::Array(std::string_view key) const {
    const simdjson::dom::element* v = Find(key);
    simdjson::dom::array elements;
    if (!v || v->get_array().get(elements) != simdjson::SUCCESS) return std::nullopt;
    return elements;
}

bool DocumentObject::Strings(std::string_view key, std::vector<std::string>& out) const {
    const simdjson::dom::element* v = Find(key);
    simdjson::dom::array elements;
    if (!v || v->get_array().get(elements) != simdjson::SUCCESS) return false;
    for (simdjson::dom::element e : elements) {
        std::string_view text;
        if (e.get_string().get(text) == simdjson::SUCCESS) out.emplace_back(text);
    }
    return true;
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
