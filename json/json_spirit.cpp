#include "json/json_spirit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

namespace json_spirit {

namespace {

typedef detail::Box<mObject> ObjectBox;
typedef detail::Box<mArray> ArrayBox;

// Nesting deeper than this is refused rather than built.
const size_t kMaxDepth = 512;

[[noreturn]] void TypeError(const char* what) { throw std::runtime_error(std::string("value is not ") + what); }

[[noreturn]] void RangeError(const char* what) {
    throw std::runtime_error(std::string("integer value out of range for ") + what);
}

}  // namespace

mValue::mValue() = default;
mValue::mValue(const char* value) {
    if (value) m_v.emplace<std::string>(value);
}
mValue::mValue(const std::string& value) : m_v(std::in_place_type<std::string>, value) {}
mValue::mValue(std::string&& value) : m_v(std::in_place_type<std::string>, std::move(value)) {}
mValue::mValue(bool value) : m_v(std::in_place_type<bool>, value) {}
mValue::mValue(int value) : m_v(std::in_place_type<int64_t>, value) {}
mValue::mValue(int64_t value) : m_v(std::in_place_type<int64_t>, value) {}
mValue::mValue(uint64_t value) {
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        m_v.emplace<int64_t>(static_cast<int64_t>(value));
    } else {
        m_v.emplace<uint64_t>(value);
    }
}
mValue::mValue(double value) : m_v(std::in_place_type<double>, value) {}
mValue::mValue(const mObject& value) : m_v(std::in_place_type<ObjectBox>, value) {}
mValue::mValue(mObject&& value) : m_v(std::in_place_type<ObjectBox>, std::move(value)) {}
mValue::mValue(const mArray& value) : m_v(std::in_place_type<ArrayBox>, value) {}
mValue::mValue(mArray&& value) : m_v(std::in_place_type<ArrayBox>, std::move(value)) {}

mValue::mValue(const mValue& other) = default;
// A moved-from value is null, never a container without storage.
mValue::mValue(mValue&& other) noexcept : m_v(std::move(other.m_v)) { other.m_v.emplace<std::monostate>(); }
// Through a temporary, so that assigning a value from inside this one (a
// member of its own object, say) never reads what is being destroyed.
mValue& mValue::operator=(const mValue& other) {
    Storage copy(other.m_v);
    m_v = std::move(copy);
    return *this;
}
mValue& mValue::operator=(mValue&& other) noexcept {
    Storage taken(std::move(other.m_v));
    other.m_v.emplace<std::monostate>();
    m_v = std::move(taken);
    return *this;
}
mValue::~mValue() = default;

Value_type mValue::type() const {
    switch (m_v.index()) {
        case 1: return str_type;
        case 2: return bool_type;
        case 3:
        case 4: return int_type;
        case 5: return real_type;
        case 6: return obj_type;
        case 7: return array_type;
        default: return null_type;
    }
}

bool mValue::is_null() const { return std::holds_alternative<std::monostate>(m_v); }
bool mValue::is_uint64() const { return std::holds_alternative<uint64_t>(m_v); }

const std::string& mValue::get_str() const {
    if (const auto* s = std::get_if<std::string>(&m_v)) return *s;
    TypeError("a string");
}

const mObject& mValue::get_obj() const {
    if (const auto* o = std::get_if<ObjectBox>(&m_v)) return o->get();
    TypeError("an object");
}

mObject& mValue::get_obj() { return const_cast<mObject&>(static_cast<const mValue*>(this)->get_obj()); }

const mArray& mValue::get_array() const {
    if (const auto* a = std::get_if<ArrayBox>(&m_v)) return a->get();
    TypeError("an array");
}

mArray& mValue::get_array() { return const_cast<mArray&>(static_cast<const mValue*>(this)->get_array()); }

bool mValue::get_bool() const {
    if (const auto* b = std::get_if<bool>(&m_v)) return *b;
    TypeError("a bool");
}

int64_t mValue::get_int64() const {
    if (const auto* i = std::get_if<int64_t>(&m_v)) return *i;
    if (is_uint64()) RangeError("int64");
    TypeError("an integer");
}

int mValue::get_int() const {
    int64_t i = get_int64();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) RangeError("int");
    return static_cast<int>(i);
}

uint64_t mValue::get_uint64() const {
    if (const auto* u = std::get_if<uint64_t>(&m_v)) return *u;
    if (const auto* i = std::get_if<int64_t>(&m_v)) {
        if (*i < 0) RangeError("uint64");
        return static_cast<uint64_t>(*i);
    }
    TypeError("an integer");
}

double mValue::get_real() const {
    if (const auto* d = std::get_if<double>(&m_v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&m_v)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<uint64_t>(&m_v)) return static_cast<double>(*u);
    TypeError("a number");
}

bool mValue::operator==(const mValue& other) const { return m_v == other.m_v; }

// ---------------------------------------------------------------- reading

namespace {

bool ConvertedWhole(const std::from_chars_result& res, const char* end) {
    return res.ec == std::errc() && res.ptr == end;
}

// For a number text beyond the range of double: whether its magnitude is
// at least 1, so that it overflowed rather than underflowed. The text is
// not zero (zero is always in range).
bool AtLeastOne(const char* p, const char* end) {
    if (p != end && *p == '-') ++p;
    // Decimal exponent of the first non-zero digit of the mantissa.
    int64_t scale = 0;
    bool found = false;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        if (found) ++scale;
        else found = *p != '0';
    }
    if (p != end && *p == '.') {
        for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
            if (!found) {
                --scale;
                found = *p != '0';
            }
        }
    }
    int64_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+')) ++p;
        // Any exponent this large is out of range whatever the mantissa.
        const int64_t kSaturated = int64_t(1) << 40;
        for (; p != end && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), kSaturated);
        if (negative) exponent = -exponent;
    }
    return scale + exponent >= 0;
}

// Builds an mValue from the SAX events; the reader runs iteratively, so only
// the depth check here bounds the nesting. Values are constructed where they
// end up (map node or array slot), never built aside and moved in.
class Builder {
public:
    explicit Builder(mValue& root) : m_root(root) {}

    bool Null() { return Add(); }
    bool Bool(bool b) { return Add(b); }
    // Numbers arrive as text only (see read); the reader's own conversions
    // are never asked for.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
        if (len == 0) return false;
        const char* end = s + len;
        if (std::find_if(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            // Integers keep 64 bits where they fit; wider ones become reals.
            if (*s == '-') {
                int64_t i;
                if (ConvertedWhole(std::from_chars(s, end, i), end)) return Add(i);
            } else {
                uint64_t u;
                if (ConvertedWhole(std::from_chars(s, end, u), end)) return Add(u);
            }
        }
        double d;
        const std::from_chars_result res = std::from_chars(s, end, d);
        if (res.ec == std::errc::result_out_of_range && res.ptr == end) {
            d = AtLeastOne(s, end) ? std::numeric_limits<double>::infinity() : 0.0;
            if (*s == '-') d = -d;
        } else if (!ConvertedWhole(res, end)) {
            return false;
        }
        return Add(d);
    }
    bool String(const char* s, rapidjson::SizeType len, bool) {
        return !HasLoneSurrogate(s, len) && Add(std::string(s, len));
    }
    bool Key(const char* s, rapidjson::SizeType len, bool) {
        if (HasLoneSurrogate(s, len)) return false;
        m_stack.back().key.assign(s, len);
        return true;
    }
    bool StartObject() { return Open(mObject(), true); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(mArray(), false); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    // The reader decodes an unpaired low surrogate escape (\udc00) to the
    // bytes ED B0 80, which are not UTF-8. Raw input is validated, so the
    // only such bytes in a decoded text come from escapes.
    static bool HasLoneSurrogate(const char* s, size_t len) {
        const void* hit = len > 1 ? memchr(s, 0xED, len - 1) : nullptr;
        while (hit) {
            const size_t i = static_cast<const char*>(hit) - s;
            if (static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
            hit = i + 2 < len ? memchr(s + i + 1, 0xED, len - i - 2) : nullptr;
        }
        return false;
    }

    struct Frame {
        mValue* container;
        bool isObject;
        std::string key;
    };

    // Makes the value in the open container (or as the root) from args and
    // answers where it lives; containers are heap-held, so the address is
    // stable for as long as the container stays open.
    template <typename... Args>
    mValue* Place(Args&&... args) {
        if (m_stack.empty()) {
            m_root = mValue(std::forward<Args>(args)...);
            return &m_root;
        }
        Frame& top = m_stack.back();
        if (top.isObject) {
            auto placed = top.container->get_obj().try_emplace(top.key, std::forward<Args>(args)...);
            // A repeated key keeps the last value.
            if (!placed.second) placed.first->second = mValue(std::forward<Args>(args)...);
            return &placed.first->second;
        }
        mArray& arr = top.container->get_array();
        arr.emplace_back(std::forward<Args>(args)...);
        return &arr.back();
    }

    template <typename... Args>
    bool Add(Args&&... args) {
        Place(std::forward<Args>(args)...);
        return true;
    }

    template <typename Container>
    bool Open(Container&& empty, bool isObject) {
        if (m_stack.size() >= kMaxDepth) return false;
        mValue* placed = Place(std::move(empty));
        m_stack.push_back(Frame{placed, isObject, std::string()});
        return true;
    }

    bool Close() {
        m_stack.pop_back();
        return true;
    }

    mValue& m_root;
    std::vector<Frame> m_stack;
};

// Well-formed UTF-8 as RFC 3629 has it (no overlong forms, no surrogates,
// nothing above U+10FFFF): the same bytes the reader's own validation takes.
bool IsUtf8(const unsigned char* p, size_t n) {
    const uint64_t kHighBits = 0x8080808080808080ull;
    size_t i = 0;
    while (i < n) {
        if (n - i >= 8) {
            uint64_t word;
            memcpy(&word, p + i, sizeof word);
            if (!(word & kHighBits)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (n - i < len || p[i + 1] < lo || p[i + 1] > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

}  // namespace

bool read(const std::string& text, mValue& out) {
    // The reader takes a NUL byte as the end of input; no JSON text holds one.
    if (text.find('\0') != std::string::npos) return false;
    // A whole UTF-8 byte order mark is skipped; any part of one is not JSON
    // and fails the checks below.
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Outside strings any byte above 0x7F is a syntax error anyway, so checking
    // the whole text once is the reader's per-string validation, only cheaper.
    if (!IsUtf8(reinterpret_cast<const unsigned char*>(text.data()) + start, text.size() - start)) return false;
    try {
        mValue result;
        Builder builder(result);
        // NUL-terminated and free of NUL bytes: the end of the string is the end of the text.
        rapidjson::StringStream is(text.c_str() + start);
        rapidjson::Reader reader;
        // Numbers come as their text: the reader's full-precision conversion
        // is broken (wrong values, wild reads on tiny exponents) and its
        // normal one is not exact.
        const unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        if (reader.Parse<kFlags>(is, builder).IsError()) return false;
        out = std::move(result);
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------- writing

namespace {

void WriteString(const std::string& s, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xf];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void WriteReal(double d, std::string& out) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // %.17g, but independent of the process locale's decimal mark.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), d, std::chars_format::general, 17);
    std::string text(buf, res.ptr);
    // Keep it a real when read back.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    out += text;
}

void WriteValue(const mValue& v, std::string& out);

void WriteObject(const mObject& o, std::string& out) {
    out += '{';
    bool first = true;
    for (const auto& member : o) {
        if (!first) out += ',';
        first = false;
        WriteString(member.first, out);
        out += ':';
        WriteValue(member.second, out);
    }
    out += '}';
}

void WriteArray(const mArray& a, std::string& out) {
    out += '[';
    for (size_t i = 0; i < a.size(); ++i) {
        if (i) out += ',';
        WriteValue(a[i], out);
    }
    out += ']';
}

void WriteValue(const mValue& v, std::string& out) {
    switch (v.type()) {
        case obj_type: WriteObject(v.get_obj(), out); break;
        case array_type: WriteArray(v.get_array(), out); break;
        case str_type: WriteString(v.get_str(), out); break;
        case bool_type: out += v.get_bool() ? "true" : "false"; break;
        case int_type: out += v.is_uint64() ? std::to_string(v.get_uint64()) : std::to_string(v.get_int64()); break;
        case real_type: WriteReal(v.get_real(), out); break;
        case null_type: out += "null"; break;
    }
}

}  // namespace

std::string write(const mValue& value) {
    std::string out;
    WriteValue(value, out);
    return out;
}

std::string write(const mObject& value) {
    std::string out;
    WriteObject(value, out);
    return out;
}

std::string write(const mArray& value) {
    std::string out;
    WriteArray(value, out);
    return out;
}

}  // namespace json_spirit
