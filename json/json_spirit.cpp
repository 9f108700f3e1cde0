/*
 * Implements the JSON value model: a variant-backed mValue with checked getters, a reader that
 * fills it and a writer that turns it back into text. Reading runs ReadJson with a Builder as its
 * sink, which keeps a stack of the open containers and places values straight into the innermost
 * one. Writing walks the tree recursively and appends to a single string. Getters throw
 * std::runtime_error on a wrong type or range, whereas read answers false for a failure of any
 * kind.
 */
#include "json/json_spirit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "json/internal/JsonReading.h"

namespace json_spirit {

namespace {

typedef detail::Box<mObject> ObjectBox;
typedef detail::Box<mArray> ArrayBox;

// Being noreturn, this and RangeError let the getters end in a call to them without a return
// value.
[[noreturn]] void TypeError(const char* what) { throw std::runtime_error(std::string("value is not ") + what); }

[[noreturn]] void RangeError(const char* what) {
    throw std::runtime_error(std::string("integer value out of range for ") + what);
}

}  // namespace

mValue::mValue() = default;
// A null pointer gives a null value. Without this overload a string literal would convert to bool,
// which the language prefers to the conversion to std::string.
mValue::mValue(const char* value) {
    if (value) m_v.emplace<std::string>(value);
}
mValue::mValue(const std::string& value) : m_v(std::in_place_type<std::string>, value) {}
mValue::mValue(std::string&& value) : m_v(std::in_place_type<std::string>, std::move(value)) {}
mValue::mValue(bool value) : m_v(std::in_place_type<bool>, value) {}
// Widened to int64_t, so that mValue(5) and mValue(int64_t(5)) hold the same alternative and
// compare equal.
mValue::mValue(int value) : m_v(std::in_place_type<int64_t>, value) {}
mValue::mValue(int64_t value) : m_v(std::in_place_type<int64_t>, value) {}
// Keeps one form for each integer: the unsigned alternative holds only values above INT64_MAX.
// Equality, get_int64 and the writer depend on this, since 5 held unsigned would differ from 5
// held signed.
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
    // If this copy throws, the value assigned to is still unchanged.
    Storage copy(other.m_v);
    m_v = std::move(copy);
    return *this;
}
mValue& mValue::operator=(mValue&& other) noexcept {
    // The content is taken out and the source set to null before m_v is replaced, so moving a
    // value onto itself keeps it, and the source may be a member of the value being overwritten.
    Storage taken(std::move(other.m_v));
    other.m_v.emplace<std::monostate>();
    m_v = std::move(taken);
    return *this;
}
mValue::~mValue() = default;

Value_type mValue::type() const {
    // The case numbers are the positions of the alternatives in Storage, so a change to their
    // order there must be made here too. Both integer alternatives answer int_type; is_uint64
    // tells them apart.
    switch (m_v.index()) {
    case 1:
        return str_type;
    case 2:
        return bool_type;
    case 3:
    case 4:
        return int_type;
    case 5:
        return real_type;
    case 6:
        return obj_type;
    case 7:
        return array_type;
    default:
        return null_type;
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

// Shares the check of the const overload. The cast only removes the const added on this line, as
// the value itself was reached through a non-const one.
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
    // A value held unsigned is always above INT64_MAX, so it is reported as out of range rather
    // than as a wrong type.
    if (is_uint64()) RangeError("int64");
    TypeError("an integer");
}

// Narrows what get_int64 returns, so a real is refused even when it is whole: 3.0 throws.
int mValue::get_int() const {
    int64_t i = get_int64();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) RangeError("int");
    return static_cast<int>(i);
}

uint64_t mValue::get_uint64() const {
    if (const auto* u = std::get_if<uint64_t>(&m_v)) return *u;
    if (const auto* i = std::get_if<int64_t>(&m_v)) {
        // A negative number throws instead of wrapping round to a huge unsigned one.
        if (*i < 0) RangeError("uint64");
        return static_cast<uint64_t>(*i);
    }
    TypeError("an integer");
}

// Takes integers as well as reals. Beyond 2^53 the result may be rounded: 9007199254740993 becomes
// 9007199254740992.
double mValue::get_real() const {
    if (const auto* d = std::get_if<double>(&m_v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&m_v)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<uint64_t>(&m_v)) return static_cast<double>(*u);
    TypeError("a number");
}

// The alternatives are compared before their contents, so the integer 1 and the real 1.0 are not
// equal.
bool mValue::operator==(const mValue& other) const { return m_v == other.m_v; }

// ---------------------------------------------------------------- reading

namespace {

// Builds an mValue from the checked events. Values are constructed where
// they end up (map node or array slot), never built aside and moved in.
class Builder {
public:
    explicit Builder(mValue& root) : m_root(root) {}

    bool Null() { return Add(); }
    bool Bool(bool b) { return Add(b); }
    bool Int(int64_t i) { return Add(i); }
    bool Uint(uint64_t u) { return Add(u); }
    bool Real(double d) { return Add(d); }
    // Copies the characters, because s points into the reading buffer, which does not outlive
    // read.
    bool String(const char* s, size_t len) { return Add(std::string(s, len)); }
    bool Key(const char* s, size_t len) {
        // The key waits in the object's frame until its value arrives. The reader reports keys
        // only inside an open object, so the stack is not empty here.
        m_stack.back().key.assign(s, len);
        return true;
    }
    bool StartObject() { return Open(mObject(), true); }
    bool EndObject() { return Close(); }
    bool StartArray() { return Open(mArray(), false); }
    bool EndArray() { return Close(); }
    // A pass given up halfway can leave containers open, so the frames go as well as the partly
    // built root; the frames point into that root.
    void Reset() {
        m_stack.clear();
        m_root = mValue();
    }

private:
    // One open container. The key is used only for objects and is overwritten for each member.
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
        // With no container open the value is the root itself.
        if (m_stack.empty()) {
            m_root = mValue(std::forward<Args>(args)...);
            return &m_root;
        }
        Frame& top = m_stack.back();
        if (top.isObject) {
            // try_emplace leaves its arguments unmoved when the key already exists, so they can be
            // forwarded a second time below.
            auto placed = top.container->get_obj().try_emplace(top.key, std::forward<Args>(args)...);
            // A repeated key keeps the last value.
            if (!placed.second) placed.first->second = mValue(std::forward<Args>(args)...);
            return &placed.first->second;
        }
        mArray& arr = top.container->get_array();
        // Growing the array may move its elements, but no frame points at one of them now: an
        // element that is a container has been closed before its next sibling arrives.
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
        mValue* placed = Place(std::move(empty));
        // The frame is pushed only after Place has returned, since Place works on the enclosing
        // container, which is still the top of the stack.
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

}  // namespace

bool read(const std::string& text, mValue& out) {
    try {
        // Built aside and moved out only on success, so a failed read leaves out as it was.
        mValue result;
        Builder builder(result);
        std::string buffer;
        if (!OracleCloudSDKWrapper::internal::ReadJson(text, buffer, builder)) return false;
        out = std::move(result);
        return true;
    } catch (...) {
        // Exceptions such as a failed allocation are reported as false too.
        return false;
    }
}

// ---------------------------------------------------------------- writing

namespace {

void WriteString(const std::string& s, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        // Made unsigned so that UTF-8 bytes of 0x80 and above do not compare as negative, and thus
        // below 0x20, where char is signed.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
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
    // JSON has no text for infinity or NaN. A number such as 1e999, which is read as infinity, is
    // therefore written back as null.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // %.17g, but independent of the process locale's decimal mark.
    char buf[64];
    // Seventeen significant digits identify a double exactly, at the price of longer texts: 0.1
    // becomes 0.10000000000000001. A whole 5 comes out as "5" and gets its ".0" below, while
    // "1e+20" already counts as a real.
    auto res = std::to_chars(buf, buf + sizeof(buf), d, std::chars_format::general, 17);
    std::string text(buf, res.ptr);
    // Keep it a real when read back.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    out += text;
}

// Declared ahead because objects and arrays call it for their members while it calls them for
// nested containers.
void WriteValue(const mValue& v, std::string& out);

void WriteObject(const mObject& o, std::string& out) {
    out += '{';
    bool first = true;
    // Members come out in the order of the map, not in that of a text they were read from.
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
    case obj_type:
        WriteObject(v.get_obj(), out);
        break;
    case array_type:
        WriteArray(v.get_array(), out);
        break;
    case str_type:
        WriteString(v.get_str(), out);
        break;
    case bool_type:
        out += v.get_bool() ? "true" : "false";
        break;
    case int_type:
        // The unsigned case has to be told apart first, as get_int64 throws for it.
        out += v.is_uint64() ? std::to_string(v.get_uint64()) : std::to_string(v.get_int64());
        break;
    case real_type:
        WriteReal(v.get_real(), out);
        break;
    case null_type:
        out += "null";
        break;
    }
}

}  // namespace

std::string write(const mValue& value) {
    std::string out;
    WriteValue(value, out);
    return out;
}

// This overload and the one for arrays write the container directly, without copying it into an
// mValue first.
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
