#pragma once

// JSON value model: an ordered object map, an array and a tagged value.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "host/Export.h"

namespace json_spirit {

enum Value_type { obj_type, array_type, str_type, bool_type, int_type, real_type, null_type };

class mValue;

// Members iterate and serialize in bytewise key order.
typedef std::map<std::string, mValue> mObject;
typedef std::vector<mValue> mArray;

namespace detail {

// Owns a heap copy of a container that is still incomplete where mValue is
// declared; copies are deep.
template <typename T>
class Box {
public:
    explicit Box(T value) : m_p(new T(std::move(value))) {}
    Box(const Box& other) : m_p(new T(*other.m_p)) {}
    Box(Box&& other) noexcept = default;
    Box& operator=(const Box& other) {
        if (this != &other) m_p.reset(new T(*other.m_p));
        return *this;
    }
    Box& operator=(Box&& other) noexcept = default;
    ~Box() = default;

    T& get() { return *m_p; }
    const T& get() const { return *m_p; }
    bool operator==(const Box& other) const { return *m_p == *other.m_p; }

private:
    std::unique_ptr<T> m_p;
};

}  // namespace detail

class OCSDK_EXPORT mValue {
public:
    mValue();
    mValue(const char* value);
    mValue(const std::string& value);
    mValue(std::string&& value);
    mValue(bool value);
    mValue(int value);
    mValue(int64_t value);
    mValue(uint64_t value);
    mValue(double value);
    mValue(const mObject& value);
    mValue(mObject&& value);
    mValue(const mArray& value);
    mValue(mArray&& value);
    // Remaining integer types (long long, unsigned, short, ...) without
    // ambiguity between the int64 and uint64 forms.
    template <typename T,
              typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                                          !std::is_same<T, int>::value && !std::is_same<T, int64_t>::value &&
                                          !std::is_same<T, uint64_t>::value,
                                      int>::type = 0>
    mValue(T value) : mValue(FromIntegral(value)) {}

    mValue(const mValue& other);
    mValue(mValue&& other) noexcept;
    mValue& operator=(const mValue& other);
    mValue& operator=(mValue&& other) noexcept;
    ~mValue();

    Value_type type() const;
    bool is_null() const;
    // An integer above INT64_MAX.
    bool is_uint64() const;

    // A value of another type raises std::runtime_error.
    const std::string& get_str() const;
    const mObject& get_obj() const;
    mObject& get_obj();
    const mArray& get_array() const;
    mArray& get_array();
    bool get_bool() const;
    int get_int() const;
    int64_t get_int64() const;
    uint64_t get_uint64() const;
    // Integers are accepted.
    double get_real() const;

    bool operator==(const mValue& other) const;
    bool operator!=(const mValue& other) const { return !(*this == other); }

private:
    template <typename T>
    static mValue FromIntegral(T value) {
        if (std::is_signed<T>::value) return mValue(static_cast<int64_t>(value));
        return mValue(static_cast<uint64_t>(value));
    }

    // Integers up to INT64_MAX are always held as int64_t.
    typedef std::variant<std::monostate, std::string, bool, int64_t, uint64_t, double, detail::Box<mObject>,
                         detail::Box<mArray>>
        Storage;
    Storage m_v;
};

// Parses one JSON text; false (never an exception) for anything that is not
// exactly one well-formed, UTF-8 valid JSON value of bounded depth.
OCSDK_EXPORT bool read(const std::string& text, mValue& out);

// Compact JSON text; members in key order.
OCSDK_EXPORT std::string write(const mValue& value);
OCSDK_EXPORT std::string write(const mObject& value);
OCSDK_EXPORT std::string write(const mArray& value);

}  // namespace json_spirit
