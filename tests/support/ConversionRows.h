#pragma once

// Table-driven checks of one record conversion: a JSON fixture whose keys
// each hold a value no other key holds, and one row per record member with
// what the conversion must leave there. Every member is preset first, so a
// member the conversion should write but does not, or should keep but
// overwrites, fails its row; a key read into the wrong member fails two.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/json_spirit.h"
#include "parsing/OracleCloudParser.h"

namespace ocsdk_test {

// What a row expects of a member that the conversion must leave alone.
const char* const kKept = "<kept>";

namespace detail {

inline std::string Show(const std::string& s) { return s; }
inline std::string Show(bool b) { return b ? "true" : "false"; }
template <typename T, typename std::enable_if<std::is_arithmetic<T>::value, int>::type = 0>
std::string Show(T n) {
    return std::to_string(n);
}
inline std::string Show(const std::vector<std::string>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + v[i];
    return out + "]";
}

// A value no fixture holds, so that an untouched member is seen as such. A
// flag starts opposite to what its row wants.
inline void Preset(std::string& s, const std::string&) { s = kKept; }
inline void Preset(bool& b, const std::string& want) { b = want != "true"; }
template <typename T, typename std::enable_if<std::is_arithmetic<T>::value, int>::type = 0>
void Preset(T& n, const std::string&) {
    n = static_cast<T>(-4242);
}
inline void Preset(std::vector<std::string>& v, const std::string&) { v = {kKept}; }

}  // namespace detail

// Made by MEMBER or FLAG; becomes a Row of the table's record type.
template <typename Access>
struct MemberRef {
    const char* name;
    Access access;
    std::string want;
    const char* flagKey;
};

template <typename Record>
struct Row {
    std::string name;
    std::function<std::string(const Record&)> show;
    std::function<void(Record&)> preset;
    std::string want;
    std::string flagKey;  // a flag's key: flipping it alone flips this member

    // A member shown by the caller's own function (nested records), not preset.
    Row(std::string rowName, std::function<std::string(const Record&)> shown, std::string wanted)
        : name(std::move(rowName)), show(std::move(shown)), preset([](Record&) {}), want(std::move(wanted)) {}

    template <typename Access>
    Row(const MemberRef<Access>& ref)  // NOLINT: implicit, so tables list MEMBER rows
        : name(ref.name), want(ref.want), flagKey(ref.flagKey ? ref.flagKey : "") {
        Access access = ref.access;
        show = [access](const Record& r) { return detail::Show(access(r)); };
        const std::string wanted = ref.want;
        preset = [access, wanted](Record& r) { detail::Preset(access(r), wanted); };
    }
};

template <typename Access>
MemberRef<Access> MakeRef(const char* name, Access access, std::string want, const char* flagKey = nullptr) {
    return MemberRef<Access>{name, access, std::move(want), flagKey};
}

#define MEMBER(member, want) \
    ::ocsdk_test::MakeRef(   \
        #member, [](auto& r) -> auto& { return r.member; }, want)
#define FLAG(member, key, want) \
    ::ocsdk_test::MakeRef(      \
        #member, [](auto& r) -> auto& { return r.member; }, want, key)

// One table from a shared part and the rows of one record.
template <typename Record>
std::vector<Row<Record>> Rows(std::vector<Row<Record>> head, const std::vector<Row<Record>>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

namespace detail {

template <typename Record>
Record Preset(const std::vector<Row<Record>>& rows) {
    Record rec;
    for (const Row<Record>& row : rows) row.preset(rec);
    return rec;
}

template <typename Record>
std::string Expected(const Row<Record>& row, const Record& before) {
    return row.want == kKept ? row.show(before) : row.want;
}

}  // namespace detail

// The platform-database members that only a create request carries: no
// reply of either generation fills them.
inline std::vector<Row<OracleCloudSDKWrapper::SOracleDBInstanceInfoLib>> DatabaseCreateOnlyRows() {
    return {
        MEMBER(bDisasterRecovery, kKept),
        MEMBER(bGoldenGate, kKept),
        MEMBER(strSSHKeyName, kKept),
        MEMBER(strVmPublicKeyText, kKept),
        MEMBER(strAdminPassword, kKept),
        MEMBER(nUsableStorage, kKept),
        MEMBER(strAdditionalStorage, kKept),
        MEMBER(strComponentInstanceName, kKept),
        MEMBER(strUsage, kKept),
        MEMBER(strCloudStorageUser, kKept),
        MEMBER(strCloudStoragePwd, kKept),
        MEMBER(strIbkupCloudStorageContainer, kKept),
        MEMBER(strIbkupCloudStoragePassword, kKept),
        MEMBER(strIbkupCloudStorageUser, kKept),
        MEMBER(strIbkupDatabaseID, kKept),
        MEMBER(strIbkupDecryptionKey, kKept),
        MEMBER(strIbkupOnPremise, kKept),
        MEMBER(strIbkupServiceID, kKept),
        MEMBER(strIbkupWalletFileContent, kKept),
    };
}

// Converts the fixture with convert (text and record) and checks every row;
// then, for each flag row, converts the fixture with that one flag inverted
// and checks that only its member changed (flags cannot all be distinct).
template <typename Record, typename Convert>
void ExpectConversion(const std::string& fixture, const std::vector<Row<Record>>& rows, Convert convert) {
    json_spirit::mValue parsed;
    ASSERT_TRUE(json_spirit::read(fixture, parsed)) << fixture;
    ASSERT_EQ(parsed.type(), json_spirit::obj_type);
    std::set<std::string> seen;
    for (const auto& member : parsed.get_obj()) {
        const json_spirit::Value_type type = member.second.type();
        if (type == json_spirit::bool_type || type == json_spirit::null_type) continue;
        EXPECT_TRUE(seen.insert(json_spirit::write(member.second)).second)
            << "fixture value of \"" << member.first << "\" is not distinct";
    }

    const Record before = detail::Preset(rows);
    Record rec = before;
    ASSERT_TRUE(convert(fixture, rec)) << fixture;
    std::vector<std::string> got;
    for (const Row<Record>& row : rows) {
        got.push_back(row.show(rec));
        EXPECT_EQ(got.back(), detail::Expected(row, before)) << row.name;
    }

    for (const Row<Record>& flag : rows) {
        if (flag.flagKey.empty()) continue;
        json_spirit::mObject flipped = parsed.get_obj();
        auto it = flipped.find(flag.flagKey);
        ASSERT_TRUE(it != flipped.end() && it->second.type() == json_spirit::bool_type) << flag.flagKey;
        it->second = !it->second.get_bool();
        Record again = before;
        ASSERT_TRUE(convert(json_spirit::write(flipped), again)) << flag.flagKey;
        // Against the first result, so that only what the flag moves is reported here.
        for (size_t i = 0; i < rows.size(); ++i) {
            std::string want = got[i];
            if (&rows[i] == &flag) want = want == "true" ? "false" : "true";
            EXPECT_EQ(rows[i].show(again), want) << rows[i].name << " with \"" << flag.flagKey << "\" inverted";
        }
    }
}

// The common case: one object through the parser's single-object template.
// The same object as the one element of a top-level list, and of a list
// under a key, must come out alike, since a listing may convert it without
// the value model.
template <typename Record>
void ExpectConversion(OracleCloudSDKWrapper::COracleCloudParser& parser, const std::string& fixture,
                      const std::vector<Row<Record>>& rows) {
    ExpectConversion(fixture, rows,
                     [&parser](const std::string& text, Record& rec) { return parser.ParseObject(text, rec); });
    Record single;
    std::vector<Record> listed, keyed;
    ASSERT_TRUE(parser.ParseObject(fixture, single));
    ASSERT_TRUE(parser.ParseList("[" + fixture + "]", listed));
    // Compute nodes are listed as a top-level array whatever the key.
    const bool keyedForm = !std::is_same<Record, OracleCloudSDKWrapper::SOracleDBComputeNodeLib>::value;
    ASSERT_TRUE(!keyedForm || parser.ParseList("{\"result\": [" + fixture + "]}", "result", keyed));
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_EQ(keyed.size(), keyedForm ? 1u : 0u);
    for (const Row<Record>& row : rows) {
        EXPECT_EQ(row.show(listed[0]), row.show(single)) << row.name << " in a list";
        if (keyedForm) {
            EXPECT_EQ(row.show(keyed[0]), row.show(single)) << row.name << " in a list under a key";
        }
    }
}

}  // namespace ocsdk_test
