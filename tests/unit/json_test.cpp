#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "json/NqJson.h"
#include "json/json_spirit.h"

using namespace json_spirit;

namespace {

// Nested(2) gives "[[]]". The depth counts the arrays themselves, so 512 and 513 in the table
// below stand on either side of the accepted nesting limit.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// NestedObjects(2) gives {"a":{"a":1}}. The 1 is needed because the innermost key must have a
// value, and it adds no level of its own.
std::string NestedObjects(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

}  // namespace

TEST(JsonReadTest, AcceptsOnlyOneWellFormedValue) {
    struct Case {
        std::string text;
        bool ok;
        std::string written;  // canonical form of what was read
    } cases[] = {
        {R"({"b":1,"a":[true,false,null],"c":"x"})", true, R"({"a":[true,false,null],"b":1,"c":"x"})"},
        {" [1, 2.5, -3, {}] \r\n\t", true, "[1,2.5,-3,{}]"},
        {R"({"a":1,"a":2})", true, R"({"a":2})"},
        {"9223372036854775807", true, "9223372036854775807"},
        {"-9223372036854775808", true, "-9223372036854775808"},
        {"18446744073709551615", true, "18446744073709551615"},
        {"18446744073709551616", true, "1.8446744073709552e+19"},
        {R"("\u00e9\ud83d\ude00\/\u0000")", true, "\"\xc3\xa9\xf0\x9f\x98\x80/\\u0000\""},
        {R"("\udbff\udfff\ud7ff\ue000")", true, "\"\xf4\x8f\xbf\xbf\xed\x9f\xbf\xee\x80\x80\""},
        {"\"\xc3\xa9\"", true, "\"\xc3\xa9\""},
        {Nested(512), true, Nested(512)},
        {NestedObjects(512), true, NestedObjects(512)},
        {"", false, ""},
        {"   ", false, ""},
        {"{} x", false, ""},
        {"[1] [2]", false, ""},
        {std::string("{}\0{}", 5), false, ""},
        {"[1,]", false, ""},
        {R"({"a":1,})", false, ""},
        {"{'a':1}", false, ""},
        {R"({"a" 1})", false, ""},
        {"[1] // note", false, ""},
        {"NaN", false, ""},
        {"[Infinity]", false, ""},
        {"1e400", true, "null"},  // infinity, which is written as null
        // Texts beside such numbers are read as they stand.
        {R"([1e400,"1e400 -5e999",{"k1e400":-1e999},12345,"a\"1e400\\",-1.5e2])", true,
         R"([null,"1e400 -5e999",{"k1e400":null},12345,"a\"1e400\\",-150.0])"},
        {"1e400-1", false, ""},
        {"[1e400.5]", false, ""},
        {"[01e400]", false, ""},
        {"[-1e400,]", false, ""},
        {"[\"1e400\" 1e400]", false, ""},
        {R"("\x")", false, ""},
        {R"("\u12")", false, ""},
        {R"("\ud800")", false, ""},
        {R"("\ud800\u0041")", false, ""},
        {R"("\udc00")", false, ""},
        {R"({"\udfff":1})", false, ""},
        {"\"a\tb\"", false, ""},
        {"\"\xff\"", false, ""},
        {"\"\xc3\"", false, ""},
        {"\"\xc0\xaf\"", false, ""},
        {"\"\xed\xa0\x80\"", false, ""},
        {Nested(513), false, ""},
        {std::string(200000, '['), false, ""},
        {NestedObjects(513), false, ""},
        {NestedObjects(100000), false, ""},
    };
    for (const auto& c : cases) {
        mValue v("stale");
        bool ok = read(c.text, v);
        EXPECT_EQ(ok, c.ok) << c.text.substr(0, 60);
        if (ok) {
            EXPECT_EQ(write(v), c.written) << c.text.substr(0, 60);
        } else {
            EXPECT_EQ(v, mValue("stale")) << "failed read wrote its output: " << c.text.substr(0, 60);
        }
    }
}

// The spelling decides the kind, not the value: 7.0 and 1e2 are whole numbers but become reals
// because of the fraction or the exponent. 9223372036854775808 is 2^63, one more than int64_t
// holds, so it stays an integer but is marked as unsigned.
TEST(JsonReadTest, NumbersKeepTheirKind) {
    mValue v;
    ASSERT_TRUE(read(R"([7, 7.0, 9223372036854775808, -1, 1e2])", v));
    const mArray& a = v.get_array();
    // An ASSERT, because the indexing below would run past the end of a shorter array.
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0].type(), int_type);
    EXPECT_EQ(a[1].type(), real_type);
    EXPECT_EQ(a[2].type(), int_type);
    EXPECT_TRUE(a[2].is_uint64());
    EXPECT_EQ(a[2].get_uint64(), 9223372036854775808ull);
    EXPECT_EQ(a[3].get_int64(), -1);
    EXPECT_EQ(a[4].type(), real_type);
}

namespace {

// Same kind and, for reals, the same bits (so -0.0 is not 0.0).
::testing::AssertionResult SameNumber(const mValue& got, const mValue& want) {
    // int_type covers signed and unsigned 64-bit integers alike, so the type alone does not tell
    // them apart.
    if (got.type() != want.type() || got.is_uint64() != want.is_uint64())
        return ::testing::AssertionFailure() << "got " << write(got) << ", want " << write(want);
    if (got.type() == real_type) {
        const double g = got.get_real(), w = want.get_real();
        uint64_t gb, wb;
        // Comparing with == would take 0.0 and -0.0 as equal and would never match a NaN. Copying
        // the bytes into integers shows the sign bit and is well defined, unlike reading a double
        // through an integer pointer.
        memcpy(&gb, &g, sizeof gb);
        memcpy(&wb, &w, sizeof wb);
        // Hexadecimal output shows the exact value; the default six digits would print two
        // neighbouring doubles alike. The setting stays on the stream, so it also applies to the
        // wanted value.
        if (gb != wb) return ::testing::AssertionFailure() << "got " << std::hexfloat << g << ", want " << w;
    } else if (got != want) {
        return ::testing::AssertionFailure() << "got " << write(got) << ", want " << write(want);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Each number text gives the nearest double (infinity or a signed zero
// beyond the range), integers that fit keep 64 bits; the same wherever the
// number stands.
TEST(JsonReadTest, NumberTextsGiveTheNearestValue) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double kMax = std::numeric_limits<double>::max();
    const std::string zeros350(350, '0');
    const struct Case {
        std::string text;
        mValue want;
    } cases[] = {
        // Texts that crashed or read wrong.
        {"1.111111111111111111e-340", 0.0},
        {"0." + zeros350 + "1", 0.0},
        {"-0." + zeros350 + "1", -0.0},
        {"4.9e-325", 0.0},
        {"-4.9e-325", -0.0},
        {"0e66", 0.0},
        {"18e307", kInf},
        {"-18e307", -kInf},
        // Beyond the range: infinity of the sign, whatever the reader's own
        // limits on exponents and digits.
        {"2e308", kInf},
        {"1e309", kInf},
        {"-1e309", -kInf},
        {"1e400", kInf},
        {"-1E+400", -kInf},
        {"1.5e99999999999999999999", kInf},
        {"1" + std::string(400, '0'), kInf},
        {"-1" + std::string(400, '0'), -kInf},
        {"1" + std::string(400, '0') + ".5", kInf},
        {"1" + std::string(400, '0') + "e-100", 1e300},
        {"0.0000001e315", 1e308},
        // Largest and smallest magnitudes and the rounding at their edges.
        {"1.7976931348623157e308", kMax},
        {"1.7976931348623158e308", kMax},
        {"1.7976931348623159e308", kInf},
        {"-1.7976931348623159e308", -kInf},
        {"10e308", kInf},
        {"0.1e309", 0x1.1ccf385ebc8ap+1023},
        {"0.000001e310", 0x1.d2a1be4048f9p+1009},
        {"8.98846567431158e307", 0x1p+1023},
        {"2.2250738585072014e-308", 0x1p-1022},
        {"2.2250738585072012e-308", 0x1p-1022},
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
        {"4.9406564584124654e-324", 0x0.0000000000001p-1022},
        {"2.4703282292062328e-324", 0x0.0000000000001p-1022},
        {"2.4703282292062327e-324", 0.0},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"1e-99999999999999999999", 0.0},
        {"1" + std::string(300, '0') + "e-300", 1.0},
        {"1E+2", 100.0},
        {"1.5E2", 150.0},
        {"1e-2", 0.01},
        {"1e23", 0x1.52d02c7e14af6p+76},
        // Zeros.
        {"0", mValue(0)},
        {"-0", mValue(0)},
        {"0.0", 0.0},
        {"-0.0", -0.0},
        {"-0e5", -0.0},
        {"0e-400", 0.0},
        // Long mantissas, rounded once and correctly.
        {"3.14159265358979323846264338327950288419716939937510", 0x1.921fb54442d18p+1},
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        {"9007199254740993.0", 0x1p+53},
        {"9007199254740993.00000000000000000000001", 0x1.0000000000001p+53},
        {"9007199254740993." + std::string(800, '0') + "1", 0x1.0000000000001p+53},
        {"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96},
        // Integers at the edges of their 64-bit forms.
        {"2147483647", mValue(2147483647)},
        {"-2147483649", mValue(int64_t(-2147483649LL))},
        {"4294967296", mValue(int64_t(4294967296LL))},
        {"9223372036854775807", mValue(std::numeric_limits<int64_t>::max())},
        {"9223372036854775808", mValue(uint64_t(9223372036854775808ull))},
        {"18446744073709551615", mValue(std::numeric_limits<uint64_t>::max())},
        {"18446744073709551616", 0x1p+64},
        {"-9223372036854775808", mValue(std::numeric_limits<int64_t>::min())},
        {"-9223372036854775809", -0x1p+63},
        {"-18446744073709551616", -0x1p+64},
    };
    for (const Case& c : cases) {
        const std::string shown = c.text.substr(0, 60);
        mValue v;
        ASSERT_TRUE(read(c.text, v)) << shown;
        EXPECT_TRUE(SameNumber(v, c.want)) << shown;
        ASSERT_TRUE(read("[" + c.text + "]", v)) << shown;
        EXPECT_TRUE(SameNumber(v.get_array().at(0), c.want)) << shown;
        ASSERT_TRUE(read("{\"message\":" + c.text + "}", v)) << shown;
        EXPECT_TRUE(SameNumber(v.get_obj().at("message"), c.want)) << shown;
    }
}

TEST(JsonWriteTest, EscapesAndFormats) {
    struct Case {
        mValue value;
        std::string want;
    } cases[] = {
        {mValue("q\"b\\s/\n\r\t\b\f\x01\x1f\x7f \xc3\xa9"),
         "\"q\\\"b\\\\s/\\n\\r\\t\\b\\f\\u0001\\u001f\x7f \xc3\xa9\""},
        {mValue(std::string("a\0b", 3)), "\"a\\u0000b\""},
        {mValue(0.1), "0.10000000000000001"},
        {mValue(1.0), "1.0"},
        {mValue(-0.0), "-0.0"},
        {mValue(1e300), "1.0000000000000001e+300"},
        {mValue(std::nan("")), "null"},
        {mValue(std::numeric_limits<double>::infinity()), "null"},
        {mValue(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {mValue(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {mValue(), "null"},
        {mValue(mObject()), "{}"},
        {mValue(mArray{mValue(1), mValue("x"), mValue(false)}), "[1,\"x\",false]"},
    };
    for (const auto& c : cases) EXPECT_EQ(write(c.value), c.want);
}

// Keys are ordered by their raw bytes taken as unsigned: "B" is 0x42, "a" 0x61, "b" 0x62, and the
// two-byte key starts with 0xC3. Compared as signed chars, that last key would come first. "a"
// precedes "a\x01" because a prefix sorts before the longer key.
TEST(JsonWriteTest, MembersInBytewiseKeyOrder) {
    mObject o;
    o["b"] = 1;
    o["\xc3\xa9"] = 2;
    o["a"] = 3;
    o["B"] = 4;
    o["a\x01"] = 5;
    EXPECT_EQ(write(o), "{\"B\":4,\"a\":3,\"a\\u0001\":5,\"b\":1,\"\xc3\xa9\":2}");
    EXPECT_EQ(NqJson::Serialize(o), write(o));
}

TEST(JsonWriteTest, RoundTripKeepsEveryValue) {
    mObject inner;
    inner["text"] = "line\nnext \"q\" \xf0\x9f\x98\x80";
    inner["big"] = std::numeric_limits<uint64_t>::max();
    inner["neg"] = std::numeric_limits<int64_t>::min();
    inner["pi"] = 3.141592653589793;
    // The smallest subnormal double, which is lost if either direction rounds tiny values to zero.
    inner["tiny"] = 5e-324;
    // Written as "2.0". Without the fraction it would come back as the integer 2, which does not
    // equal the real.
    inner["whole"] = 2.0;
    inner["none"] = mValue();
    mArray arr{mValue(inner), mValue(true), mValue(-0.5), mValue(mArray())};
    mObject top;
    top["list"] = arr;
    // The explicit length keeps the NUL inside the key; built from the literal alone, the key
    // would be just "k".
    top[std::string("k\0ey", 4)] = "v";

    mValue back;
    ASSERT_TRUE(read(write(top), back));
    EXPECT_EQ(back, mValue(top));
    EXPECT_EQ(back.get_obj().at("list").get_array()[0].get_obj().at("whole").type(), real_type);
}

TEST(JsonValueTest, ConstructionAndDeepCopy) {
    EXPECT_EQ(mValue("x").type(), str_type);  // not the bool constructor
    // A null C string becomes a JSON null instead of being read as text.
    EXPECT_EQ(mValue(static_cast<const char*>(nullptr)).type(), null_type);
    EXPECT_EQ(mValue(5u).get_int(), 5);
    EXPECT_EQ(mValue(5LL).get_int64(), 5);
    // An unsigned value that fits the signed range equals the same signed integer, so how it was
    // built does not matter. Across kinds there is no such match: the integer 1 differs from both
    // 1.0 and true below.
    EXPECT_EQ(mValue(static_cast<uint64_t>(5)), mValue(5));
    EXPECT_NE(mValue(1), mValue(1.0));
    EXPECT_NE(mValue(1), mValue(true));
    EXPECT_TRUE(mValue().is_null());

    mObject o;
    o["list"] = mArray{mValue(1)};
    mValue original(o);
    mValue copy = original;
    // Changes the copy two levels down. If the copy shared the inner array, the original's list
    // would grow to 2 and the size check below would fail.
    copy.get_obj()["list"].get_array().push_back(2);
    copy.get_obj()["extra"] = "y";
    EXPECT_EQ(original.get_obj().size(), 1u);
    EXPECT_EQ(original.get_obj().at("list").get_array().size(), 1u);

    mValue moved = std::move(copy);
    EXPECT_TRUE(copy.is_null());  // NOLINT: moved-from state is defined
    EXPECT_EQ(moved.get_obj().size(), 2u);

    // Replacing a value with one of its own members.
    moved = moved.get_obj().at("list");
    // The new value was stored inside the old one, so assignment has to secure it before the old
    // tree is destroyed. The 2 in the result is the element pushed into the copy earlier.
    EXPECT_EQ(write(moved), "[1,2]");
    // The same hazard for move assignment: the source is an element of the array that the
    // assignment throws away.
    moved = std::move(moved.get_array()[1]);
    EXPECT_EQ(moved, mValue(2));
}

TEST(JsonValueTest, WrongTypeThrowsWithoutTheValue) {
    const std::string secret = "s3cr3t-value";
    // 1 << 40 is 1099511627776, too large for a 32-bit int. Its digits are searched for in the
    // error texts below.
    const int64_t above_int = int64_t(1) << 40;
    // The rows cover a getter of another kind, an integer outside the range of the requested type,
    // and a negative number asked for as unsigned. get_int() also refuses 2.5, unlike
    // NqJson::GetIntValue, which cuts off the fraction.
    struct Case {
        mValue value;
        std::function<void(const mValue&)> get;
    } cases[] = {
        {mValue(secret), [](const mValue& v) { v.get_int(); }},
        {mValue(secret), [](const mValue& v) { v.get_real(); }},
        {mValue(secret), [](const mValue& v) { v.get_bool(); }},
        {mValue(7), [](const mValue& v) { v.get_str(); }},
        {mValue(7), [](const mValue& v) { v.get_obj(); }},
        {mValue(7), [](const mValue& v) { v.get_array(); }},
        {mValue(true), [](const mValue& v) { v.get_int(); }},
        {mValue(2.5), [](const mValue& v) { v.get_int(); }},
        {mValue(), [](const mValue& v) { v.get_str(); }},
        {mValue(mArray()), [](const mValue& v) { v.get_obj(); }},
        {mValue(above_int), [](const mValue& v) { v.get_int(); }},
        {mValue(-above_int), [](const mValue& v) { v.get_int(); }},
        {mValue(-1), [](const mValue& v) { v.get_uint64(); }},
        {mValue(std::numeric_limits<uint64_t>::max()), [](const mValue& v) { v.get_int64(); }},
        {mValue(std::numeric_limits<uint64_t>::max()), [](const mValue& v) { v.get_int(); }},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        // Just std::runtime_error is caught here, so a getter that throws an unrelated type fails
        // the test too.
        try {
            cases[i].get(cases[i].value);
            ADD_FAILURE() << "case " << i << " did not throw";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            EXPECT_EQ(what.find(secret), std::string::npos) << what;
            EXPECT_EQ(what.find("1099511627776"), std::string::npos) << what;
        }
    }
    EXPECT_EQ(mValue("x").get_str(), "x");
    EXPECT_EQ(mValue(above_int).get_int64(), above_int);
    EXPECT_EQ(mValue(INT_MIN).get_int(), INT_MIN);
    EXPECT_DOUBLE_EQ(mValue(3).get_real(), 3.0);
    // 2^64 - 1 has no exact double; the stored value and the literal both round to 2^64.
    EXPECT_DOUBLE_EQ(mValue(std::numeric_limits<uint64_t>::max()).get_real(), 18446744073709551615.0);
    EXPECT_EQ(mValue(std::numeric_limits<int64_t>::max()).get_uint64(), 9223372036854775807ull);
}

// Both outputs are carried through their whole list of bad texts and compared once afterwards, so
// a single row that touched them is noticed. The lists mix broken JSON with valid JSON whose top
// level is of the other type, and both must give false.
TEST(NqJsonTest, UnserializeWantsTheTopLevelType) {
    mObject obj;
    obj["keep"] = 1;
    mArray arr{mValue("keep")};
    for (const std::string text : {"[1,2]", "\"s\"", "1", "null", "{\"a\":", "{} {}", "", "\xff"}) {
        EXPECT_FALSE(NqJson::Unserialize(text, obj)) << text;
    }
    for (const std::string text : {"{\"a\":1}", "\"s\"", "[1,", "[] x"}) {
        EXPECT_FALSE(NqJson::Unserialize(text, arr)) << text;
    }
    EXPECT_EQ(write(obj), "{\"keep\":1}");
    EXPECT_EQ(write(arr), "[\"keep\"]");

    ASSERT_TRUE(NqJson::Unserialize(" {\"a\":[1,{\"b\":null}]} ", obj));
    // The earlier "keep" member is gone: success replaces the object rather than merging into it.
    EXPECT_EQ(write(obj), "{\"a\":[1,{\"b\":null}]}");
    ASSERT_TRUE(NqJson::Unserialize("[{}, 2]", arr));
    EXPECT_EQ(write(arr), "[{},2]");

    // Filled beforehand to show that Serialize overwrites the string and does not append to it.
    std::string out = "stale";
    NqJson::Serialize(obj, out);
    EXPECT_EQ(out, "{\"a\":[1,{\"b\":null}]}");
}

TEST(NqJsonTest, GettersGiveDefaultsForAbsentOrOtherTypes) {
    mObject obj;
    ASSERT_TRUE(NqJson::Unserialize(R"({"s":"txt","i":42,"neg":-5,"big":9223372036854775807,
        "lowest":-9223372036854775808,"huge":18446744073709551615,"r":3.9,"nr":-3.9,"hr":1e300,"nhr":-1e300,
        "b":true,"f":false,"n":null,"a":[1],"o":{"k":1},"empty":""})",
                                    obj));
    // Added by hand because JSON text has no way to write NaN.
    obj["nan"] = std::nan("");

    // Neither integer is exact as a double: they become 2^63 and 2^64, the same values
    // GetFloatValue should give for "big" and "huge".
    const double kBig = 9223372036854775807.0;
    const double kHuge = 18446744073709551615.0;
    // One row holds what the five getters give for the same key. Numbers beyond int are clamped,
    // so 1e300 gives INT_MAX, and fractions are cut toward zero, so -3.9 gives -3. The unsigned
    // getter gives 0 for negative numbers and for reals, even 3.9. No getter converts between
    // strings, booleans and numbers; a mismatch counts as absent.
    struct Row {
        std::string key;
        std::string str;
        int i;  // with the default 7
        bool b;
        double f;
        uint64_t u;
    } rows[] = {
        {"s", "txt", 7, false, 0, 0},
        {"empty", "", 7, false, 0, 0},
        {"i", "", 42, false, 42, 42},
        {"neg", "", -5, false, -5, 0},
        {"big", "", INT_MAX, false, kBig, 9223372036854775807ull},
        {"lowest", "", INT_MIN, false, -kBig, 0},
        {"huge", "", INT_MAX, false, kHuge, 18446744073709551615ull},
        {"r", "", 3, false, 3.9, 0},
        {"nr", "", -3, false, -3.9, 0},
        {"hr", "", INT_MAX, false, 1e300, 0},
        {"nhr", "", INT_MIN, false, -1e300, 0},
        {"b", "", 7, true, 0, 0},
        {"f", "", 7, false, 0, 0},
        {"n", "", 7, false, 0, 0},
        {"a", "", 7, false, 0, 0},
        {"o", "", 7, false, 0, 0},
        {"missing", "", 7, false, 0, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(NqJson::GetStringValue(obj, r.key), r.str) << r.key;
        EXPECT_EQ(NqJson::GetIntValue(obj, r.key, 7), r.i) << r.key;
        // In the table 7 means that the default came back, so without an explicit default the same
        // key must give 0. A row whose stored number really were 7 would break this rule.
        EXPECT_EQ(NqJson::GetIntValue(obj, r.key), r.i == 7 ? 0 : r.i) << r.key;
        EXPECT_EQ(NqJson::GetBoolValue(obj, r.key), r.b) << r.key;
        EXPECT_DOUBLE_EQ(NqJson::GetFloatValue(obj, r.key), r.f) << r.key;
        EXPECT_EQ(NqJson::GetUInt64Value(obj, r.key), r.u) << r.key;
    }
    // NaN cannot be clamped to a range, so the int getter falls back to the default, while the
    // float getter passes it on. It stands outside the table because NaN never compares equal to
    // itself.
    EXPECT_EQ(NqJson::GetIntValue(obj, "nan", 7), 7);
    EXPECT_TRUE(std::isnan(NqJson::GetFloatValue(obj, "nan")));
}

TEST(NqJsonTest, FindCopiesOnHitAndLeavesOutAloneOnMiss) {
    mObject obj;
    ASSERT_TRUE(NqJson::Unserialize(R"({"a":[1,2],"o":{"k":"v"},"s":"x"})", obj));
    mArray arr{mValue("stale")};
    mObject sub;
    sub["stale"] = true;
    // Two kinds of miss are tried: the key is there but holds another type, or it is not there at
    // all.
    for (const char* key : {"o", "s", "missing"}) EXPECT_FALSE(NqJson::FindArrayValue(obj, key, arr)) << key;
    for (const char* key : {"a", "s", "missing"}) EXPECT_FALSE(NqJson::FindObjectValue(obj, key, sub)) << key;
    EXPECT_EQ(write(arr), "[\"stale\"]");
    EXPECT_EQ(write(sub), "{\"stale\":true}");

    ASSERT_TRUE(NqJson::FindArrayValue(obj, "a", arr));
    EXPECT_EQ(write(arr), "[1,2]");
    // Appends to the found copy; the comparison of obj below fails if arr still shared storage
    // with the member.
    arr.push_back(3);
    ASSERT_TRUE(NqJson::FindObjectValue(obj, "o", sub));
    EXPECT_EQ(write(sub), "{\"k\":\"v\"}");
    EXPECT_EQ(write(obj), R"({"a":[1,2],"o":{"k":"v"},"s":"x"})");

    // The uncopied form points at the member itself.
    for (const char* key : {"a", "s", "missing"}) EXPECT_EQ(NqJson::FindObject(obj, key), nullptr) << key;
    // Comparing addresses shows that no copy is made, so the pointer is good only while that
    // member stays in obj.
    EXPECT_EQ(NqJson::FindObject(obj, "o"), &obj.at("o").get_obj());

    // Descending in place into a member of the same object.
    ASSERT_TRUE(NqJson::FindObjectValue(obj, "o", obj));
    // Source and output were the same object, so the member had to be taken out before the old
    // contents went away.
    EXPECT_EQ(write(obj), "{\"k\":\"v\"}");
}
