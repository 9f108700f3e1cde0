// Listings of the Infrastructure parser are converted straight from the
// parsed text, not through the value model. They must give exactly what the
// value model gives: the same answer, the same records, for any text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/RecordChunks.h"
#include "json/internal/JsonDocument.h"
#include "json/json_spirit.h"
#include "parsing/OracleCloudInfrastructureParser.h"

using namespace OracleCloudSDKWrapper;

namespace {

// Not the library's own parser type, so its listings take the value model.
class ValueModelParser : public COracleCloudInfrastructureParser {};

std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += "[" + s + "]";
    return out;
}

std::string Dump(const SVMInfoLib& r) {
    std::string out = r.strName + "|" + r.strId + "|" + r.strUserAccount + "|" + r.strAvailabilityDomain + "|" +
                      r.strImageId + "|" + r.strLaunchMode + "|" + r.strRegion + "|" + std::to_string(r.nOcpus) + "|" +
                      std::to_string(r.ullMemoryInMB) + "|" + r.strState + "|" + r.strFullName + "|" +
                      std::to_string(r.bIsTemplate) + "|" + r.strShape + "|" + r.strLifecycleState + "|";
    for (const auto& v : r.vecVnics) out += "vnic:" + v.strSubnetId + ";";
    return out;
}

std::string Dump(const SOCIDbSystemInfoLib& r) {
    return r.strDisplayName + "|" + r.strId + "|" + std::to_string(r.nCpuCoreCount) + "|" +
           std::to_string(r.nListenerPort) + "|" + std::to_string(r.nNodeCount) + "|" + Join(r.vecScanIpIds) + "|" +
           Join(r.vecSshPublicKeys) + "|" + Join(r.vecVipIds) + "|" + r.strLifecycleState;
}

std::string Dump(const SOCIDatabaseInfoLib& r) {
    return r.strDbName + "|" + r.strId + "|" + r.strCharacterSet + "|" + r.strCompartmentId + "|" +
           std::to_string(r.oDbBackupConfig.bDbBackupConfig) + "|" + r.strLifecycleState;
}

std::string Dump(const SRegionInfoLib& r) {
    return r.strRegionKey + "|" + r.strRegionName + "|" + r.strStatus + "|" + std::to_string(r.bIsHomeRegion);
}

std::string Dump(const SDiskInfoLib& r) {
    return r.strName + "|" + r.strId + "|" + std::to_string(r.ullSizeInBytes) + "|" + r.strStatus;
}

std::string Dump(const SSnapshotInfoLib& r) {
    return r.strName + "|" + r.strId + "|" + std::to_string(r.ullSize) + "|" + std::to_string(r.tTimeCreated) + "|" +
           r.strVolume;
}

template <typename T>
void ExpectSameListing(const std::string& text) {
    COracleCloudInfrastructureParser own;
    ValueModelParser valueModel;
    COracleCloudParser& fromDocument = own;
    COracleCloudParser& fromValues = valueModel;
    // Earlier entries stay in front either way.
    std::vector<T> a(1), b(1);
    const bool okA = fromDocument.ParseList(text, a);
    const bool okB = fromValues.ParseList(text, b);
    EXPECT_EQ(okA, okB) << text;
    ASSERT_EQ(a.size(), b.size()) << text;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(Dump(a[i]), Dump(b[i])) << text << " element " << i;
}

template <typename... T>
void ExpectSameListings(const std::string& text) {
    (ExpectSameListing<T>(text), ...);
}

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

// Texts that every record type must read alike: malformed ones, ones that are
// not lists, and lists of whatever elements.
TEST(OciListingFromDocument, AnyTextGivesTheValueModelsAnswer) {
    const std::string texts[] = {
        "",
        " ",
        "[]",
        " [ ] ",
        "\xEF\xBB\xBF[{}]",
        "\xEF\xBB\xBF\xEF\xBB\xBF[{}]",
        "{}",
        "{\"id\": \"x\"}",
        "\"[]\"",
        "[{}] x",
        "[{}],",
        "[{},]",
        "[{\"id\": \"x\"}",
        "[{\"id\" \"x\"}]",
        "[1, \"two\", null, true, [{\"id\": \"inner\"}], {\"id\": \"x\"}]",
        std::string("[{\"id\": \"a\0b\"}]", 16),
        "[{\"id\": \"\xC3\x28\"}]",
        "[{\"id\": \"\\ud83d\\ude00\"}]",
        "[{\"id\": \"\\udc00\"}]",
        "[{\"id\": \"\\ud83d\"}]",
        "[{\"id\": \"\\ud83dx\"}]",
        "[{\"id\": \"tab\there\"}]",
        "[{\"id\": \"\\u0000\"}]",
        "[{\"\\u0069d\": \"escaped key\", \"d\\u0069splayName\": \"\\u00e9\\\"\\\\\\/\"}]",
        "[{\"displayName\": \"Z\\u00FCrich \\u20ac \\ud83d\\ude00\", \"id\": \"\\u0000\\u001f\\u007f\"}]",
        "[{\"id\": \"\\ud83d\\ud83d\"}]",
        "[{\"id\": \"\\ude00\\ud83d\"}]",
        "[{\"id\": \"\\ud83d\\u0041\"}]",
        "[{\"id\": \"\\u12\"}]",
        "[{\"id\": \"\\u12g4\"}]",
        "[{\"id\": \"\\U00e9\"}]",
        "[{\"id\": \"\\ud83d\\\"}]",
        "[{\"id\": 01}]",
        "[{\"id\": 1.}]",
        "[{\"id\": -}]",
        "[{\"id\": 1e}]",
        "[{\"id\": NaN}]",
        "[" + Nested(510) + "]",
        "[" + Nested(511) + "]",
        "[" + Nested(512) + "]",
        "[{\"a\": " + Nested(510) + "}]",
        "[{\"a\": " + Nested(511) + "}]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        ExpectSameListings<SVMInfoLib, SOCIDbSystemInfoLib, SOCIDatabaseInfoLib, SRegionInfoLib, SDiskInfoLib,
                           SSnapshotInfoLib>(text);
    }
}

// Members present twice, of the wrong type, nested, or out of range.
TEST(OciListingFromDocument, EveryMemberReadsAsInTheValueModel) {
    const std::string instances[] = {
        R"([{"id": "first", "id": "last", "displayName": 1, "displayName": "name"}])",
        R"([{"id": "text", "id": 7}, {"id": 7, "id": "text"}, {"id": null}, {"id": {"id": "nested"}}])",
        R"([{"id": "ocid1.image.oc1.phx.i", "lifecycleState": ["RUNNING"], "shape": true, "region": ""}])",
        R"([{"shapeConfig": {"ocpus": 2.9, "memoryInGBs": 15.99}}, {"shapeConfig": {"ocpus": -1, "memoryInGBs": -2}}])",
        R"([{"shapeConfig": {"ocpus": 1e400, "memoryInGBs": 4194304}}, {"shapeConfig": {"ocpus": -1e400}}])",
        R"([{"shapeConfig": {"ocpus": 18446744073709551615, "memoryInGBs": 1e-400}}])",
        R"([{"shapeConfig": {"ocpus": 99999999999999999999999, "memoryInGBs": -0.0}}])",
        R"([{"shapeConfig": "none"}, {"shapeConfig": [{"ocpus": 4}]}, {"shapeConfig": null}])",
        R"([{"shapeConfig": {"ocpus": 9223372036854775808, "memoryInGBs": 4294967296.5}}])",
        R"([{"shapeConfig": {"ocpus": 2147483648, "memoryInGBs": 1e300}}, {"shapeConfig": {"ocpus": -0.0}}])",
        R"([{"shapeConfig": {"ocpus": 1}, "shapeConfig": {"memoryInGBs": 2}}])",
        R"([{"subnetId": "s1"}, {"subnetId": 5}, {}])",
        R"([{"compartmentId": "c", "availabilityDomain": "AD-1", "launchMode": "NATIVE", "imageId": "i"}])",
    };
    for (const std::string& text : instances) ExpectSameListing<SVMInfoLib>(text);

    const std::string dbSystems[] = {
        R"([{"scanIpIds": ["a", 1, null, "b", ["c"]], "vipIds": "notalist", "sshPublicKeys": []}])",
        R"([{"scanIpIds": ["a"], "scanIpIds": ["b", "c"], "displayName": "x"}])",
        R"([{"cpuCoreCount": 2147483648, "listenerPort": -2147483649, "nodeCount": 3.99}])",
        R"([{"cpuCoreCount": 9223372036854775808, "listenerPort": -9223372036854775809, "nodeCount": "3"}])",
        R"([{"cpuCoreCount": 1e10, "listenerPort": -1e10, "nodeCount": -0.5}])",
        R"([{"cpuCoreCount": 9223372036854775808, "listenerPort": 18446744073709551615, "nodeCount": -9223372036854775808}])",
        R"([{"cpuCoreCount": 2147483647.5, "listenerPort": -0, "nodeCount": 1.7976931348623157e308}])",
        R"([{"cpuCoreCount": -2147483648.9, "listenerPort": 1e-400, "nodeCount": -1e-400}])",
    };
    for (const std::string& text : dbSystems) ExpectSameListing<SOCIDbSystemInfoLib>(text);

    const std::string databases[] = {
        R"([{"dbBackupConfig": {"autoBackupEnabled": true}}, {"dbBackupConfig": {"dbBackupConfig": false,
            "autoBackupEnabled": true}}, {"dbBackupConfig": {"dbBackupConfig": "yes"}}, {"dbBackupConfig": true}])",
        R"([{"dbBackupConfig": {"autoBackupEnabled": true}, "dbBackupConfig": {"autoBackupEnabled": false}}])",
        R"([{"dbName": "ORCL", "characterSet": "AL32UTF8", "compartmentId": "c", "lifecycleState": "AVAILABLE"}])",
    };
    for (const std::string& text : databases) ExpectSameListing<SOCIDatabaseInfoLib>(text);

    const std::string regions[] = {
        R"([{"key": "PHX", "name": "us-phoenix-1"}, {"regionKey": "IAD", "key": "x", "regionName": null}])",
        R"([{"regionKey": 1, "key": "k", "isHomeRegion": "true"}, {"isHomeRegion": true, "isHomeRegion": false}])",
    };
    for (const std::string& text : regions) ExpectSameListing<SRegionInfoLib>(text);

    const std::string volumes[] = {
        R"([{"sizeInMBs": 2048, "sizeInGBs": 1}, {"sizeInGBs": 50}, {"sizeInMBs": 0, "sizeInGBs": 3.5}])",
        R"([{"sizeInGBs": 4294967296}, {"sizeInMBs": -1}, {"sizeInGBs": "50"}])",
    };
    for (const std::string& text : volumes) ExpectSameListing<SDiskInfoLib>(text);

    const std::string backups[] = {
        R"([{"timeCreated": "2021-02-03T04:05:06.789Z", "sizeInMBs": 10, "bootVolumeId": "b"}])",
        R"([{"timeCreated": "2021-02-03", "volumeId": "", "bootVolumeId": "b"}, {"timeCreated": 5}])",
    };
    for (const std::string& text : backups) ExpectSameListing<SSnapshotInfoLib>(text);
}

// A parser derived from the library's own keeps its conversions in listings,
// nested ones included.
TEST(OciListingFromDocument, DerivedParsersKeepTheirConversions) {
    struct Renaming : COracleCloudInfrastructureParser {
        using COracleCloudInfrastructureParser::Convert;
        bool Convert(const json_spirit::mObject& obj, SVMInfoLib& rec) override {
            COracleCloudInfrastructureParser::Convert(obj, rec);
            rec.strName = "renamed " + rec.strName;
            return true;
        }
        bool Convert(const json_spirit::mObject&, SOCIDbBackupConfigLib& rec) override {
            rec.bDbBackupConfig = true;
            return true;
        }
        bool Convert(const std::string& text, std::string& rec) override {
            rec = "<" + text + ">";
            return true;
        }
    } renaming;
    COracleCloudParser& base = renaming;
    std::vector<SVMInfoLib> vms;
    ASSERT_TRUE(base.ParseList(R"([{"displayName": "web"}])", vms));
    EXPECT_EQ(vms.at(0).strName, "renamed web");
    std::vector<SOCIDatabaseInfoLib> databases;
    ASSERT_TRUE(base.ParseList(R"([{"dbBackupConfig": {"autoBackupEnabled": false}}])", databases));
    EXPECT_TRUE(databases.at(0).oDbBackupConfig.bDbBackupConfig);
    std::vector<SOCIDbSystemInfoLib> systems;
    ASSERT_TRUE(base.ParseList(R"([{"scanIpIds": ["a"]}])", systems));
    EXPECT_EQ(systems.at(0).vecScanIpIds, std::vector<std::string>{"<a>"});
}

// Escapes are read from the document as the value model reads them; only the
// texts that simdjson refuses, lone surrogates among them, are left to the
// value model.
TEST(OciListingFromDocument, EscapesAreReadFromTheDocument) {
    const struct {
        const char* text;
        bool read;
    } rows[] = {
        {R"([{"displayName": "Z\u00fcrich \u20ac \ud83d\ude00", "d\u0069splayName": "last"}])", true},
        {R"([{"id": "\u0000"}])", true},
        {R"([{"id": "\udc00"}])", false},
        {R"([{"id": "\ud83d"}])", false},
        {R"([{"id": "\ud83dx"}])", false},
        {R"([{"id": "\ud83d\ud83d"}])", false},
        {R"([{"id": "\u12g4"}])", false},
    };
    for (const auto& row : rows) {
        internal::JsonDocument doc;
        EXPECT_EQ(doc.Read(row.text), row.read) << row.text;
    }
    // An escaped key is the same key: the last one counts.
    std::vector<SVMInfoLib> vms;
    COracleCloudInfrastructureParser parser;
    ASSERT_TRUE(parser.ParseList(rows[0].text, vms));
    EXPECT_EQ(vms.at(0).strName, "last");
    ASSERT_TRUE(parser.ParseList(R"([{"displayName": "Z\u00fcrich \u20ac \ud83d\ude00"}])", vms));
    EXPECT_EQ(vms.at(1).strName, "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80");
}

namespace {

// Counts the records alive, so that a chunk's records are seen destroyed.
struct Counted {
    static int alive;
    int value;
    std::string text;
    explicit Counted(int v) : value(v), text("record number " + std::to_string(v)) { ++alive; }
    Counted(Counted&& other) noexcept : value(other.value), text(std::move(other.text)) { ++alive; }
    Counted(const Counted& other) : value(other.value), text(other.text) { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

}  // namespace

// Records collected over many chunks come out in order, after what the list
// held, with the dropped ones left out; nothing is left alive behind.
TEST(RecordChunksTest, KeepsOrderAcrossChunksAndReleasesEverything) {
    {
        std::vector<Counted> list;
        list.emplace_back(-1);
        internal::RecordChunks<Counted> chunks;
        std::vector<Counted> page;
        const int kRecords = 50000;  // several chunks of a quarter mebibyte
        for (int i = 0; i < kRecords; ++i) {
            page.emplace_back(i);
            if (page.size() == 100 || i == kRecords - 1)
                chunks.Append(page, [](const Counted& c) { return c.value % 10 != 9; });
        }
        EXPECT_TRUE(page.empty());
        EXPECT_EQ(chunks.size(), size_t(kRecords) / 10 * 9);
        chunks.MoveInto(list);
        EXPECT_EQ(chunks.size(), 0u);
        ASSERT_EQ(list.size(), 1 + size_t(kRecords) / 10 * 9);
        EXPECT_EQ(list.capacity(), list.size());
        EXPECT_EQ(list.front().value, -1);
        int expected = 0;
        for (size_t i = 1; i < list.size(); ++i, ++expected) {
            if (expected % 10 == 9) ++expected;
            ASSERT_EQ(list[i].value, expected);
            ASSERT_EQ(list[i].text, "record number " + std::to_string(expected));
        }
        EXPECT_EQ(Counted::alive, static_cast<int>(list.size()));

        // Records never moved out are destroyed with the chunks.
        internal::RecordChunks<Counted> dropped;
        for (int i = 0; i < 1000; ++i) page.emplace_back(i);
        dropped.Append(page, [](const Counted&) { return true; });
        EXPECT_EQ(Counted::alive, static_cast<int>(list.size()) + 1000);
    }
    EXPECT_EQ(Counted::alive, 0);
}
