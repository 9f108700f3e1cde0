// Listings of the Infrastructure parser (top-level arrays) and of the Classic
// parser (arrays under a key) are converted straight from the parsed text,
// not through the value model. They must give exactly what the value model
// gives: the same answer, the same records, for any text.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "internal/RecordChunks.h"
#include "json/internal/JsonDocument.h"
#include "json/json_spirit.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using ocsdk_test::LogCapture;

namespace {

// Not the library's own parser type, so its listings take the value model.
class ValueModelParser : public COracleCloudInfrastructureParser {};

// Brackets around each entry keep the boundaries visible: {"a", "b"} gives "[a][b]" and {"ab"}
// gives "[ab]". An empty list gives "", while a list with one empty string gives "[]".
std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += "[" + s + "]";
    return out;
}

// Flattens a record into one line so that two records can be compared with a single string
// comparison. Only the members joined here are compared, so a member that a conversion fills must
// be added here before a difference in it can be noticed.
std::string Dump(const SVMInfoLib& r) {
    std::string out = r.strName + "|" + r.strId + "|" + r.strUserAccount + "|" + r.strAvailabilityDomain + "|" +
                      r.strImageId + "|" + r.strLaunchMode + "|" + r.strRegion + "|" + std::to_string(r.nOcpus) + "|" +
                      std::to_string(r.ullMemoryInMB) + "|" + r.strState + "|" + r.strFullName + "|" +
                      std::to_string(r.bIsTemplate) + "|" + r.strShape + "|" + r.strLifecycleState + "|";
    // The label is written even for an empty subnet id, so a different number of interfaces shows
    // as well as a different id.
    for (const auto& v : r.vecVnics) out += "vnic:" + v.strSubnetId + ";";
    return out;
}

std::string Dump(const SOCIDbSystemInfoLib& r) {
    return r.strDisplayName + "|" + r.strId + "|" + std::to_string(r.nCpuCoreCount) + "|" +
           std::to_string(r.nListenerPort) + "|" + std::to_string(r.nNodeCount) + "|" + Join(r.vecScanIpIds) + "|" +
           Join(r.vecSshPublicKeys) + "|" + Join(r.vecVipIds) + "|" + r.strLifecycleState;
}

// The backup setting comes from a nested object, so its flag here also compares how that inner
// object was converted.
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

// The creation time is compared as the converted number, not as the text of the listing, so a
// difference in reading dates shows here.
std::string Dump(const SSnapshotInfoLib& r) {
    return r.strName + "|" + r.strId + "|" + std::to_string(r.ullSize) + "|" + std::to_string(r.tTimeCreated) + "|" +
           r.strVolume;
}

// Parses one text with both parsers and compares the outcomes. T has to be named by the caller,
// since it cannot be deduced from the text; it selects the ParseList overload and the Dump
// overload. No expected value is stated: the value model's result is the expectation.
template <typename T>
void ExpectSameListing(const std::string& text) {
    COracleCloudInfrastructureParser own;
    ValueModelParser valueModel;
    // Both objects are used through the same base reference type, so the two calls below pick the
    // same overload and differ only in the object behind them.
    COracleCloudParser& fromDocument = own;
    COracleCloudParser& fromValues = valueModel;
    // Earlier entries stay in front either way.
    std::vector<T> a(1), b(1);
    const bool okA = fromDocument.ParseList(text, a);
    const bool okB = fromValues.ParseList(text, b);
    EXPECT_EQ(okA, okB) << text;
    // A fatal check, because the loop below indexes b with the size of a. It leaves only this
    // helper; the calling test goes on with its next type or text.
    ASSERT_EQ(a.size(), b.size()) << text;
    // Starts at 0, so the entry that was there before the parse is compared too.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(Dump(a[i]), Dump(b[i])) << text << " element " << i;
}

// The comma fold runs the comparison once for each type, from left to right. A failure in one type
// does not keep the following types from running.
template <typename... T>
void ExpectSameListings(const std::string& text) {
    (ExpectSameListing<T>(text), ...);
}

// Builds arrays inside arrays: Nested(3) is "[[[]]]" and Nested(0) is the empty string.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

// Texts that every record type must read alike: malformed ones, ones that are
// not lists, and lists of whatever elements.
TEST(OciListingFromDocument, AnyTextGivesTheValueModelsAnswer) {
    // The nesting entries sit on either side of 512 levels. Nested(510), 511 and 512 inside one
    // array make 511, 512 and 513 levels; inside an object in an array, Nested(510) and
    // Nested(511) make 512 and 513. The entry with a NUL inside needs an explicit length, since
    // construction from a plain literal would stop at that NUL. The bytes C3 28 are not valid
    // UTF-8, because 28 cannot continue the sequence that C3 starts.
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
        // PrintToString escapes control and non-ASCII bytes, so the trace names the text legibly
        // even for entries with a NUL, a tab or broken UTF-8.
        SCOPED_TRACE(::testing::PrintToString(text));
        ExpectSameListings<SVMInfoLib, SOCIDbSystemInfoLib, SOCIDatabaseInfoLib, SRegionInfoLib, SDiskInfoLib,
                           SSnapshotInfoLib>(text);
    }
}

// Members present twice, of the wrong type, nested, or out of range.
TEST(OciListingFromDocument, EveryMemberReadsAsInTheValueModel) {
    // The numbers probe the edges of the conversions: 2147483648 is one past a signed 32-bit
    // integer, 9223372036854775808 one past a signed 64-bit one, and 18446744073709551615 is the
    // largest unsigned 64-bit value. 1e400 is too large for a double and 1e-400 too small for one
    // other than zero. 4194304 GB at 1024 MB each is 4294967296 MB, one past 32 bits.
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

    // Covers lists with elements that are not strings, a text where a list belongs, and integers
    // at their limits. 2147483647.5 and -2147483648.9 lie outside the 32-bit range only by their
    // fractions, while -2147483649 is outside it as a whole number. 1.7976931348623157e308 is the
    // largest double and 2e308 is already beyond it.
    const std::string dbSystems[] = {
        R"([{"scanIpIds": ["a", 1, null, "b", ["c"]], "vipIds": "notalist", "sshPublicKeys": []}])",
        R"([{"scanIpIds": ["a"], "scanIpIds": ["b", "c"], "displayName": "x"}])",
        R"([{"cpuCoreCount": 2147483648, "listenerPort": -2147483649, "nodeCount": 3.99}])",
        R"([{"cpuCoreCount": 9223372036854775808, "listenerPort": -9223372036854775809, "nodeCount": "3"}])",
        R"([{"cpuCoreCount": 1e10, "listenerPort": -1e10, "nodeCount": -0.5}])",
        R"([{"cpuCoreCount": 9223372036854775808, "listenerPort": 18446744073709551615, "nodeCount": -9223372036854775808}])",
        R"([{"cpuCoreCount": 2147483647.5, "listenerPort": -0, "nodeCount": 1.7976931348623157e308}])",
        R"([{"cpuCoreCount": -2147483648.9, "listenerPort": 1e-400, "nodeCount": -1e-400}])",
        R"([{"cpuCoreCount": 1e400, "listenerPort": -1e400, "nodeCount": 2e308}])",
    };
    for (const std::string& text : dbSystems) ExpectSameListing<SOCIDbSystemInfoLib>(text);

    // The inner object may name the flag in two ways, so the texts give one name, both with
    // opposite values, and one with a value that is not a boolean. A last element puts a plain
    // boolean where the object belongs.
    const std::string databases[] = {
        R"([{"dbBackupConfig": {"autoBackupEnabled": true}}, {"dbBackupConfig": {"dbBackupConfig": false,
            "autoBackupEnabled": true}}, {"dbBackupConfig": {"dbBackupConfig": "yes"}}, {"dbBackupConfig": true}])",
        R"([{"dbBackupConfig": {"autoBackupEnabled": true}, "dbBackupConfig": {"autoBackupEnabled": false}}])",
        R"([{"dbName": "ORCL", "characterSet": "AL32UTF8", "compartmentId": "c", "lifecycleState": "AVAILABLE"}])",
    };
    for (const std::string& text : databases) ExpectSameListing<SOCIDatabaseInfoLib>(text);

    // A region's key and name each appear under two spellings. The texts combine a regionKey of
    // the wrong type with a usable key, and a valid regionKey with a different key, so both
    // readings must agree on which member wins.
    const std::string regions[] = {
        R"([{"key": "PHX", "name": "us-phoenix-1"}, {"regionKey": "IAD", "key": "x", "regionName": null}])",
        R"([{"regionKey": 1, "key": "k", "isHomeRegion": "true"}, {"isHomeRegion": true, "isHomeRegion": false}])",
    };
    for (const std::string& text : regions) ExpectSameListing<SRegionInfoLib>(text);

    // Sizes come in MB, in GB or in both, and the two units may disagree or one may be zero.
    // 4294967296 GB is 2^32 times 2^30 bytes, that is 2^62, which still fits into 64 bits.
    const std::string volumes[] = {
        R"([{"sizeInMBs": 2048, "sizeInGBs": 1}, {"sizeInGBs": 50}, {"sizeInMBs": 0, "sizeInGBs": 3.5}])",
        R"([{"sizeInGBs": 4294967296}, {"sizeInMBs": -1}, {"sizeInGBs": "50"}])",
        // Beyond the range of double: the fast reading leaves them to the value model.
        R"([{"sizeInGBs": 1e400}, {"sizeInMBs": -1e400}, {"sizeInGBs": 1e309, "id": "x"}])",
        "[{\"sizeInMBs\": 1" + std::string(400, '0') + "}]",
    };
    for (const std::string& text : volumes) ExpectSameListing<SDiskInfoLib>(text);
    // The comparison above would also pass if both readings were wrong in the same way, so one
    // result is pinned to a fixed value.
    COracleCloudInfrastructureParser own;
    std::vector<SDiskInfoLib> huge;
    // Index 3 is the text with the 401-digit number; entries added to volumes must go after it, or
    // this index must move with it.
    ASSERT_TRUE(static_cast<COracleCloudParser&>(own).ParseList(volumes[3], huge));
    ASSERT_EQ(huge.size(), 1u);
    // A size too large to represent ends at the largest value instead of wrapping round to a small
    // one.
    EXPECT_EQ(huge[0].ullSizeInBytes, std::numeric_limits<uint64_t>::max());

    // Times are given as a full timestamp with milliseconds, as a bare date and as a number. The
    // second record has an empty volumeId beside a bootVolumeId, so both readings must treat an
    // empty text alike when choosing the volume.
    const std::string backups[] = {
        R"([{"timeCreated": "2021-02-03T04:05:06.789Z", "sizeInMBs": 10, "bootVolumeId": "b"}])",
        R"([{"timeCreated": "2021-02-03", "volumeId": "", "bootVolumeId": "b"}, {"timeCreated": 5}])",
    };
    for (const std::string& text : backups) ExpectSameListing<SSnapshotInfoLib>(text);
}

// A parser derived from the library's own keeps its conversions in listings,
// nested ones included.
TEST(OciListingFromDocument, DerivedParsersKeepTheirConversions) {
    // The overrides below would hide the other Convert overloads of the base class by name; the
    // using declaration keeps them visible in this type.
    struct Renaming : COracleCloudInfrastructureParser {
        using COracleCloudInfrastructureParser::Convert;
        // The base conversion runs first because it fills strName, which is then prefixed. The
        // call must be qualified: unqualified, it would come back to this override without end.
        bool Convert(const json_spirit::mObject& obj, SVMInfoLib& rec) override {
            COracleCloudInfrastructureParser::Convert(obj, rec);
            rec.strName = "renamed " + rec.strName;
            return true;
        }
        // Ignores the object and sets the flag, so a true result for a listing that says false can
        // come only from here.
        bool Convert(const json_spirit::mObject&, SOCIDbBackupConfigLib& rec) override {
            rec.bDbBackupConfig = true;
            return true;
        }
        // Converts a single text element. The angle brackets mark each text that went through this
        // override.
        bool Convert(const std::string& text, std::string& rec) override {
            rec = "<" + text + ">";
            return true;
        }
    } renaming;
    // Called through the base type, so the overrides are reached only by virtual dispatch.
    COracleCloudParser& base = renaming;
    std::vector<SVMInfoLib> vms;
    ASSERT_TRUE(base.ParseList(R"([{"displayName": "web"}])", vms));
    EXPECT_EQ(vms.at(0).strName, "renamed web");
    std::vector<SOCIDatabaseInfoLib> databases;
    // The listing says false and true is expected below, which shows that the nested object went
    // through the override and was not read directly from the text.
    ASSERT_TRUE(base.ParseList(R"([{"dbBackupConfig": {"autoBackupEnabled": false}}])", databases));
    EXPECT_TRUE(databases.at(0).oDbBackupConfig.bDbBackupConfig);
    std::vector<SOCIDbSystemInfoLib> systems;
    ASSERT_TRUE(base.ParseList(R"([{"scanIpIds": ["a"]}])", systems));
    // Plain text elements of a list take the virtual conversion as well: "a" arrives as "<a>".
    EXPECT_EQ(systems.at(0).vecScanIpIds, std::vector<std::string>{"<a>"});
}

// Objects around the size up to which the document keeps its members in
// place: every member is read, the first and the last, and of a key given
// twice the later one, on either side of that size.
TEST(OciListingFromDocument, ObjectsAroundThirtyTwoMembersReadEveryMember) {
    // Sizes just below, at and just above 32, and one well beyond it.
    for (size_t members : {31u, 32u, 33u, 64u}) {
        SCOPED_TRACE(std::to_string(members) + " members");
        // "id" first, "displayName" last, "shape" twice (the second counts),
        // fillers between.
        std::string text = R"([{"id": "ocid1.instance.first", "shape": "VM.Standard1.1")";
        // Adds members - 4 fillers, which together with id, displayName and the two shapes makes
        // exactly the wanted number. For 31, i runs from 3 to 29, giving 27 fillers and 4 others.
        for (size_t i = 3; i < members - 1; ++i) text += ", \"m" + std::to_string(i) + "\": " + std::to_string(i);
        text += R"(, "shape": "VM.Standard2.1", "displayName": "last-member"}])";
        // Checks the generated text itself first, so a mistake in building it is not taken for a
        // mistake of the parser. The value model keeps an object in a map, so 31 members written
        // give 30 keys.
        json_spirit::mValue parsed;
        ASSERT_TRUE(json_spirit::read(text, parsed));
        ASSERT_EQ(parsed.get_array().at(0).get_obj().size(), members - 1);  // "shape" is one key

        COracleCloudInfrastructureParser parser;
        std::vector<SVMInfoLib> vms;
        ASSERT_TRUE(parser.ParseList(text, vms));
        ASSERT_EQ(vms.size(), 1u);
        EXPECT_EQ(vms[0].strId, "ocid1.instance.first");
        EXPECT_EQ(vms[0].strName, "last-member");
        EXPECT_EQ(vms[0].strShape, "VM.Standard2.1");
        // The checks above pin the values; this one adds the comparison of all the other members
        // that Dump covers.
        ExpectSameListing<SVMInfoLib>(text);
    }
}

// ---- Classic listings: the array under a key of the top-level object ----

namespace {

// Not the library's own Classic parser, so its keyed listings take the value model.
class ClassicValueModelParser : public COracleCloudParser {};

// Has its own name because Dump already exists for this type with other members; a second overload
// with the same parameter would not compile.
std::string ClassicDump(const SDiskInfoLib& r) {
    return r.strName + "|" + r.strFullName + "|" + r.strUserAccount + "|" + r.strId + "|" + r.strStatus + "|" +
           std::to_string(r.nIndex) + "|" + std::to_string(r.bBootable) + "|" + r.strStorageProperty + "|" +
           std::to_string(r.ullSizeInBytes) + "|" + r.strDescription;
}

// Also prints the nested lists, in their stored order, so a change of order counts as a
// difference. Each entry carries the label of its list, so an entry that lands in the wrong list
// shows up. Disks go through the overload above, which has to be declared first.
std::string ClassicDump(const SVMInfoLib& r) {
    std::string out = r.strName + "|" + r.strId + "|" + r.strFullName + "|" + r.strUserAccount + "|" + r.strIpAddress +
                      "|" + r.strState + "|" + r.strLifecycleState + "|" + r.strShape + "|" + r.strOperatingSystem +
                      "|" + r.strVcableId + "|" + std::to_string(r.bIsTemplate) + "|" + std::to_string(r.bEnableRdp) +
                      "|" + r.strAdministratorPassword + "|";
    for (const auto& k : r.vecKeyPairs) out += "key:" + k.strName + "=" + k.strFullName + ";";
    for (const auto& s : r.vecSecurityGroups) out += "seclist:" + s.strName + "=" + s.strFullName + ";";
    for (const auto& v : r.vecVnics) out += "vnic:" + v.strName + "=" + v.strId + ";";
    for (const auto& d : r.vecDisks) out += "disk:" + ClassicDump(d) + ";";
    return out;
}

std::string ClassicDump(const SSnapshotInfoLib& r) {
    return r.strId + "|" + r.strName + "|" + r.strFullName + "|" + std::to_string(r.tTimeCreated) + "|" + r.strStatus +
           "|" + std::to_string(r.ullSize) + "|" + r.strVolume + "|" + r.strDescription;
}

std::string ClassicDump(const SContainerInfoLib& r) {
    return r.strName + "|" + r.strId + "|" + r.strClusterUuid + "|" + std::to_string(r.ullMaxCapacity);
}

std::string ClassicDump(const SInstanceShapeInfoLib& r) {
    return r.strName + "|" + r.strUri + "|" + std::to_string(r.nCpus) + "|" + std::to_string(r.nRamInMB) + "|" +
           std::to_string(r.nIo);
}

std::string ClassicDump(const SStorageAttachmentInfoLib& r) {
    return std::to_string(r.nIndex) + "|" + r.strInstanceName + "|" + r.strState + "|" + r.strName + "|" +
           r.strVolumeName;
}

std::string ClassicDump(const SOracleDBInstanceInfoLib& r) {
    return r.strServiceName + "|" + r.strStatus + "|" + std::to_string(r.nNumNodes) + "|" +
           std::to_string(r.nListenerPort) + "|" + std::to_string(r.bRacDatabase) + "|" +
           std::to_string(r.tCreationTime) + "|" + r.strSid;
}

// The counterpart of ExpectSameListing for an array under a key. Besides the answer and the
// records it also compares whether the two parses logged something.
template <typename T>
void ExpectSameKeyedListing(const std::string& text, const std::string& key = "result") {
    COracleCloudParser own;
    // Differs from own only in its type; it adds no conversions, so both objects apply the same
    // rules to the records.
    ClassicValueModelParser valueModel;
    COracleCloudParser& fromValues = valueModel;
    // One capture serves both parses and has to exist before the first of them.
    LogCapture ownLog;
    // Earlier entries stay in front either way.
    std::vector<T> a(1), b(1);
    const bool okA = own.ParseList(text, key, a);
    // The first parse's text is copied out and the capture cleared before the second parse,
    // otherwise the first log would be counted for both. Below, the two logs are compared by being
    // empty or not, and their texts are printed if that differs.
    const std::string logA = ownLog.Text();
    ownLog.Clear();
    const bool okB = fromValues.ParseList(text, key, b);
    EXPECT_EQ(okA, okB) << text;
    // The same log line, also for a conversion that fails part way.
    EXPECT_EQ(logA.empty(), ownLog.Text().empty()) << logA << ownLog.Text();
    // Guards the indexing of b in the loop below.
    ASSERT_EQ(a.size(), b.size()) << text;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(ClassicDump(a[i]), ClassicDump(b[i])) << text << " element " << i;
}

// Passes no key, so all types are read from "result" here. Texts with another key call
// ExpectSameKeyedListing directly.
template <typename... T>
void ExpectSameKeyedListings(const std::string& text) {
    (ExpectSameKeyedListing<T>(text), ...);
}

}  // namespace

TEST(ClassicListingFromDocument, AnyTextGivesTheValueModelsAnswer) {
    // Kept as an array so that sizeof covers the NUL in the middle. Subtracting 1 below drops only
    // the terminator that the compiler adds.
    static const char kNulInName[] = "{\"result\": [{\"name\": \"a\0b\"}]}";
    // Besides malformed texts, covers a key that is missing, holds something other than an array,
    // or is given twice, once with a number as the later value. The object and its array already
    // take two levels, so Nested(509), 510 and 511 make 511, 512 and 513 levels.
    const std::string texts[] = {
        "",
        "[]",
        "{}",
        "[{\"result\": []}]",
        "{\"result\": 5}",
        "{\"result\": {}}",
        "{\"result\": []}",
        " {\"result\": [ ]} ",
        "\xEF\xBB\xBF{\"result\": [{}]}",
        "{\"result\": [{}]} x",
        "{\"result\": [{},]}",
        "{\"result\": [{}]",
        "{\"result\": [1, \"two\", null, true, [{\"name\": \"/a/b/c\"}], {\"name\": \"/a/b/c\"}]}",
        "{\"result\": [{\"name\": \"/a/b\"}], \"result\": [{\"name\": \"/c/d\"}, {}]}",
        "{\"result\": [{\"name\": \"/a/b\"}], \"result\": 1}",
        "{\"other\": [{\"name\": \"/a/b\"}]}",
        std::string(kNulInName, sizeof kNulInName - 1),
        "{\"result\": [{\"name\": \"\xC3\x28\"}]}",
        "{\"result\": [{\"name\": \"\\u00e9/\\u00e8\"}]}",
        "{\"result\": [{\"name\": \"\\udc00\"}]}",
        "{\"result\": [{\"name\": 01}]}",
        "{\"result\": [" + Nested(509) + "]}",
        "{\"result\": [" + Nested(510) + "]}",
        "{\"result\": [" + Nested(511) + "]}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        ExpectSameKeyedListings<SVMInfoLib, SDiskInfoLib, SSnapshotInfoLib, SContainerInfoLib, SInstanceShapeInfoLib,
                                SStorageAttachmentInfoLib, SOracleDBInstanceInfoLib>(text);
    }
}

TEST(ClassicListingFromDocument, EveryMemberReadsAsInTheValueModel) {
    // Interface order matters in the first text. The value model keeps keys sorted byte by byte,
    // which gives Eth0, eth0, eth1, eth10, eth2, eth3, eth4, unlike the order in the text and
    // unlike numeric order. Of the repeated names the later value counts there, so eth1 has a
    // number for its network and eth4 is an array.
    const std::string instances[] = {
        // Interfaces out of key order, named twice, or not objects.
        R"({"result": [{"name": "/Compute-a/u/web/1", "shape": "oc3", "networking": {
            "eth2": {"ipnetwork": "/Compute-a/u/n2"}, "eth1": {"ipnetwork": "/Compute-a/u/n1"},
            "eth0": {"seclists": ["/Compute-a/u/s1", 5, null, "/Compute-a/u/s2"]}, "eth1": {"ipnetwork": 7},
            "eth3": "text", "eth4": {"ipnetwork": "/Compute-a/u/n4"}, "eth4": [], "Eth0": {"seclists": ["x"]},
            "eth10": {}}}]})",
        R"({"result": [{"name": "/Compute-a/u/web/1", "shape": "oc3", "networking": "none"},
            {"name": "/Compute-a/u/web/2", "shape": "oc3", "networking": {"eth0": {"seclists": "s"}}}]})",
        // Names with fewer pieces, shapes of other types, platforms, user data.
        R"({"result": [{"name": "web1", "hostname": "h1", "shape": "oc3"}, {"name": "/a/b", "hostname": 5},
            {"name": "/a//b/c", "shape": 3}, {"name": 7, "shape": "", "platform": "windows"},
            {"name": "/C/u/x/y", "shape": "oc3", "platform": "linux", "attributes": {"userdata":
            {"enable_rdp": true, "administrator_password": "p"}}}, {"shape": "oc3", "platform": "Linux",
            "attributes": {"userdata": "x"}}, {"shape": "oc3", "attributes": {"userdata": {"enable_rdp": 1}},
            "attributes": {"userdata": {"administrator_password": "second"}}}]})",
        // Keys and attachments of every element type.
        R"({"result": [{"name": "/C/u/w/1", "shape": "oc3", "sshkeys": ["/C/u/k1", {"name": "x"}, "k2", ""],
            "storage_attachments": [{"index": 2, "storage_volume_name": "/C/u/v2", "name": "/C/u/w/1/a2"}, 5,
            {"volume": "/C/u/v3", "name": "/C/u/w/1/a3", "bootable": true, "properties": [1, "p1", "p2"]},
            {"index": 1e10, "name": "x", "size": "42"}], "vcable_id": "/C/u/vc", "ip": null, "state": 3}]})",
        // A size text that is not a number ends the parse; the records before it stay.
        R"({"result": [{"name": "/C/u/w/1", "shape": "oc3"}, {"name": "/C/u/w/2", "shape": "oc3",
            "storage_attachments": [{"name": "/C/u/w/2/a", "size": "10G"}]}, {"name": "/C/u/w/3"}]})",
    };
    for (const std::string& text : instances) ExpectSameKeyedListing<SVMInfoLib>(text);

    // Sizes here are texts, not numbers: a normal one, an empty one, one beyond 64 bits and a
    // negative one. The negative size has a listing of its own, so no earlier record can affect
    // how far the parse gets.
    const std::string volumes[] = {
        R"({"result": [{"name": "/C/u/v1", "size": "10737418240", "status": "Online", "description": "d"},
            {"name": "/C/u/v2", "size": "", "properties": []}, {"name": "/C/u/v3", "size": 5},
            {"name": "/C/u/v4", "size": "99999999999999999999999"}, {"storage_volume_name": 1, "volume": "/v"}]})",
        R"({"result": [{"name": "/C/u/v1"}, {"name": "/C/u/v2", "size": "-1"}]})",
    };
    for (const std::string& text : volumes) ExpectSameKeyedListing<SDiskInfoLib>(text);

    // Covers a complete start time, one cut down to the year and one given as a number. The last
    // record also has a size that does not begin with a digit.
    const std::string snapshots[] = {
        R"({"result": [{"name": "/C/u/v1/s", "snapshot_id": "1", "start_timestamp": "2023-06-01T10:00:00Z",
            "size": "10", "volume": "/C/u/v1", "status": "completed"}, {"start_timestamp": "2023"},
            {"start_timestamp": 5, "size": "x1"}]})",
    };
    for (const std::string& text : snapshots) ExpectSameKeyedListing<SSnapshotInfoLib>(text);

    // The ids have pieces parted by "::" or no such separator at all. The capacities run from -1
    // and a fraction up to 2^63 and 2^64 - 1, the latter too large for a signed 64-bit reading.
    const std::string containers[] = {
        R"({"result": [{"name": "c", "id": "a::b::c", "maxCapacity": 18446744073709551615}, {"id": "none",
            "maxCapacity": -1}, {"maxCapacity": 1.5}, {"maxCapacity": "5"}, {"maxCapacity": 9223372036854775808}]})",
    };
    for (const std::string& text : containers) ExpectSameKeyedListing<SContainerInfoLib>(text);

    // One shape has a name and one only a uri. 1e10 and -1e10 are outside 32 bits in either
    // direction, 9223372036854775807 is the largest signed 64-bit value, and 1e400 is too large
    // for a double.
    const std::string shapes[] = {
        R"({"result": [{"name": "/oracle/public/oc3", "cpus": 2.7, "ram": 7680, "io": 200},
            {"uri": "https://x/shape/oc4", "cpus": -1.5, "ram": 1e10, "io": -1e10}, {"cpus": 1e400},
            {"cpus": 4, "ram": "7680"}, {"cpus": 9223372036854775807}]})",
    };
    for (const std::string& text : shapes) ExpectSameKeyedListing<SInstanceShapeInfoLib>(text);

    // The index appears as a number, as a text and as a number one below the signed 32-bit range.
    const std::string attachments[] = {
        R"({"result": [{"index": 3, "instance_name": "/C/u/w/1", "state": "attached", "name": "/C/u/w/1/a",
            "storage_volume_name": "/C/u/v"}, {"index": "3"}, {"index": -2147483649}]})",
    };
    for (const std::string& text : attachments) ExpectSameKeyedListing<SStorageAttachmentInfoLib>(text);

    const std::string databases[] = {
        R"({"services": [{"service_name": "db1", "status": "Running", "num_nodes": 2, "listenerPort": 1521.9,
            "rac_database": true, "creation_time": "2023-06-01T10:00:00Z", "sid": "ORCL"},
            {"num_nodes": true, "rac_database": "true", "creation_time": 5}]})",
    };
    // The array is under "services" here, which also shows that the key given by the caller is the
    // one looked up.
    for (const std::string& text : databases) ExpectSameKeyedListing<SOracleDBInstanceInfoLib>(text, "services");
}

// A parser derived from the library's own Classic parser keeps its
// conversions in keyed listings, nested ones included.
TEST(ClassicListingFromDocument, DerivedParsersKeepTheirConversions) {
    // As with the other parser, the using declaration keeps the remaining Convert overloads
    // visible beside the two overridden ones.
    struct Renaming : COracleCloudParser {
        using COracleCloudParser::Convert;
        // Used for disks listed on their own and for those nested in an instance; the checks below
        // cover both ways.
        bool Convert(const json_spirit::mObject& obj, SDiskInfoLib& rec) override {
            COracleCloudParser::Convert(obj, rec);
            rec.strName = "renamed " + rec.strName;
            return true;
        }
        // Stores the whole text in brackets, so the result also shows that the override receives
        // the full path of the key.
        bool Convert(const std::string& text, SKeyPairInfoLib& rec) override {
            rec.strName = "<" + text + ">";
            return true;
        }
    } renaming;
    COracleCloudParser& base = renaming;
    std::vector<SVMInfoLib> vms;
    ASSERT_TRUE(base.ParseList(R"({"result": [{"name": "/C/u/w/1", "shape": "oc3", "sshkeys": ["/C/u/k"],
        "storage_attachments": [{"storage_volume_name": "/C/u/v"}]}]})",
                               "result", vms));
    ASSERT_EQ(vms.size(), 1u);
    // A nested disk named through storage_volume_name keeps its full path before the prefix is
    // added, whereas the disk listed by name below is cut to its last piece, "v".
    EXPECT_EQ(vms[0].vecDisks.at(0).strName, "renamed /C/u/v");
    EXPECT_EQ(vms[0].vecKeyPairs.at(0).strName, "</C/u/k>");
    std::vector<SDiskInfoLib> disks;
    ASSERT_TRUE(base.ParseList(R"({"result": [{"name": "/C/u/v"}]})", "result", disks));
    EXPECT_EQ(disks.at(0).strName, "renamed v");
}

// Escapes are read from the document as the value model reads them; only the
// texts that simdjson refuses, lone surrogates among them, are left to the
// value model.
TEST(OciListingFromDocument, EscapesAreReadFromTheDocument) {
    // Raw strings hand the backslash sequences to the JSON reader as they stand. The column read
    // says whether the document itself accepts the text.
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
        // A new document for each row, so that a refused text cannot influence the next one.
        internal::JsonDocument doc;
        EXPECT_EQ(doc.Read(row.text), row.read) << row.text;
    }
    // An escaped key is the same key: the last one counts.
    std::vector<SVMInfoLib> vms;
    COracleCloudInfrastructureParser parser;
    ASSERT_TRUE(parser.ParseList(rows[0].text, vms));
    EXPECT_EQ(vms.at(0).strName, "last");
    // vms still holds the record from the parse before, and the new one is appended, hence index 1
    // below.
    ASSERT_TRUE(parser.ParseList(R"([{"displayName": "Z\u00fcrich \u20ac \ud83d\ude00"}])", vms));
    // The expected bytes are UTF-8: U+00FC is C3 BC and U+20AC is E2 82 AC. The pair d83d de00 is
    // one character, 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, which is F0 9F 98 80.
    EXPECT_EQ(vms.at(1).strName, "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80");
}

namespace {

// Counts the records alive, so that a chunk's records are seen destroyed.
struct Counted {
    // Each constructor adds one and the destructor takes one away, so a constructor added without
    // the increment would unbalance the count.
    static int alive;
    int value;
    std::string text;
    explicit Counted(int v) : value(v), text("record number " + std::to_string(v)) { ++alive; }
    // The moved-from record stays counted until its own destructor runs. With noexcept a growing
    // vector moves its records instead of copying them. Declaring this constructor also removes
    // assignment, so containers have to construct records in place and cannot assign over them.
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
        // A record that was there before, with a value that no collected record has.
        list.emplace_back(-1);
        internal::RecordChunks<Counted> chunks;
        std::vector<Counted> page;
        const int kRecords = 50000;  // several chunks of a quarter mebibyte
        for (int i = 0; i < kRecords; ++i) {
            page.emplace_back(i);
            // Hands over full pages of 100 and whatever is left at the end. The size is tested for
            // equality, so this relies on Append leaving the page empty: a page that kept its
            // records would pass 100 and not match again.
            if (page.size() == 100 || i == kRecords - 1)
                chunks.Append(page, [](const Counted& c) { return c.value % 10 != 9; });
        }
        EXPECT_TRUE(page.empty());
        // Values ending in 9 are dropped, one in ten, so 50000 records leave 45000. The formula is
        // exact only while kRecords is a multiple of 10.
        EXPECT_EQ(chunks.size(), size_t(kRecords) / 10 * 9);
        chunks.MoveInto(list);
        EXPECT_EQ(chunks.size(), 0u);
        ASSERT_EQ(list.size(), 1 + size_t(kRecords) / 10 * 9);
        // The list ends with no spare capacity: room for exactly 1 + 45000 records.
        EXPECT_EQ(list.capacity(), list.size());
        EXPECT_EQ(list.front().value, -1);
        // Follows the values that should have been kept. After 8 at index 9 the loop steps to 9,
        // which was dropped, so index 10 is expected to hold 10.
        int expected = 0;
        for (size_t i = 1; i < list.size(); ++i, ++expected) {
            if (expected % 10 == 9) ++expected;
            ASSERT_EQ(list[i].value, expected);
            // The text must still belong to its number, which would fail if a move had lost or
            // mixed up the contents.
            ASSERT_EQ(list[i].text, "record number " + std::to_string(expected));
        }
        // Counts 45001, the records in the list alone: the dropped ones and the moved-from ones in
        // page and chunks must already have been destroyed.
        EXPECT_EQ(Counted::alive, static_cast<int>(list.size()));

        // Records never moved out are destroyed with the chunks.
        internal::RecordChunks<Counted> dropped;
        for (int i = 0; i < 1000; ++i) page.emplace_back(i);
        dropped.Append(page, [](const Counted&) { return true; });
        // The page is empty again, so the extra 1000 are those held by the chunks, with no
        // moved-from ones left over.
        EXPECT_EQ(Counted::alive, static_cast<int>(list.size()) + 1000);
    }
    // Checked after the inner block has closed, when list, page and both chunk collections have
    // been destroyed.
    EXPECT_EQ(Counted::alive, 0);
}
