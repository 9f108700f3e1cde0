#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "parsing/OracleCloudParser.h"
#include "support/ConversionRows.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using ocsdk_test::LogCapture;

namespace {

// Mixes good elements with ones that must be skipped: the number among the sshkeys and the plain
// string under eth2. The two attachments name their volume by different keys to exercise the
// fallback. The template test cuts the shape entry out by its exact spelling, so changing the
// spacing or value there breaks that test.
const char* kInstance = R"({
  "name": "/Compute-acme/jdoe/web1/9d1",
  "shape": "oc3",
  "ip": "10.0.0.5",
  "state": "running",
  "platform": "windows",
  "vcable_id": "/Compute-acme/jdoe/vc1",
  "hostname": "web1.local",
  "sshkeys": ["/Compute-acme/jdoe/key1", 7, "/Compute-acme/jdoe/key2"],
  "networking": {
    "eth1": {"ipnetwork": "/Compute-acme/jdoe/net1"},
    "eth0": {"seclists": ["/Compute-acme/jdoe/web", "/Compute-acme/default/default"]},
    "eth2": "not an interface"
  },
  "attributes": {"userdata": {"enable_rdp": true, "administrator_password": "pw"}},
  "storage_attachments": [
    {"index": 1, "storage_volume_name": "/Compute-acme/jdoe/boot", "name": "/Compute-acme/jdoe/web1/att1"},
    {"index": 2, "volume": "/Compute-acme/jdoe/data", "name": "/Compute-acme/jdoe/web1/att2"}
  ]
})";

// A failed conversion is reported but the partly filled record is still returned, because the
// fatal ASSERT macros cannot be used in a function that returns a value. The caller's own checks
// then run on whatever was filled in.
template <typename T>
T Parse(const std::string& text) {
    COracleCloudParser parser;
    T rec;
    EXPECT_TRUE(parser.ParseObject(text, rec)) << text;
    return rec;
}

}  // namespace

// The full name is a path that yields three members. From /Compute-acme/jdoe/web1/9d1 the last
// segment becomes the id, the one before it the name, and the text between the second and third
// slash the account.
TEST(ClassicConversionTest, Instance) {
    SVMInfoLib vm = Parse<SVMInfoLib>(kInstance);
    EXPECT_EQ(vm.strFullName, "/Compute-acme/jdoe/web1/9d1");
    EXPECT_EQ(vm.strId, "9d1");
    EXPECT_EQ(vm.strName, "web1");
    EXPECT_EQ(vm.strUserAccount, "jdoe");
    EXPECT_FALSE(vm.bIsTemplate);
    EXPECT_EQ(vm.strIpAddress, "10.0.0.5");
    EXPECT_EQ(vm.strState, "running");
    // The single state key fills both state members, so code that looks at either of them sees the
    // same value for this kind of record.
    EXPECT_EQ(vm.strLifecycleState, "running");
    EXPECT_EQ(vm.strShape, "oc3");
    // The fixture says windows in lower case; known platforms are brought to one spelling.
    EXPECT_EQ(vm.strOperatingSystem, "Windows");
    EXPECT_EQ(vm.strVcableId, "/Compute-acme/jdoe/vc1");
    EXPECT_TRUE(vm.bEnableRdp);
    EXPECT_EQ(vm.strAdministratorPassword, "pw");

    // Two of the three elements survive, as the number 7 is passed over without failing the
    // conversion. The size is asserted fatally because the next lines index into the vector.
    ASSERT_EQ(vm.vecKeyPairs.size(), 2u);
    EXPECT_EQ(vm.vecKeyPairs[0].strName, "key1");
    EXPECT_EQ(vm.vecKeyPairs[1].strFullName, "/Compute-acme/jdoe/key2");

    // Both groups come from eth0, the one interface with a seclists array, and keep the order of
    // that array.
    ASSERT_EQ(vm.vecSecurityGroups.size(), 2u);
    EXPECT_EQ(vm.vecSecurityGroups[0].strName, "web");
    EXPECT_EQ(vm.vecSecurityGroups[1].strFullName, "/Compute-acme/default/default");
    // Only eth1 has an ipnetwork, so one entry results; eth0 adds none and the string under eth2
    // is ignored. The entry's id is the whole network path, while its name is just the last
    // segment.
    ASSERT_EQ(vm.vecVnics.size(), 1u);
    EXPECT_EQ(vm.vecVnics[0].strName, "net1");
    EXPECT_EQ(vm.vecVnics[0].strId, "/Compute-acme/jdoe/net1");

    // The volume path is taken from storage_volume_name for the first disk and from volume for the
    // second, and is kept whole as the name. The id has another source, the last segment of the
    // attachment's own name, hence att2.
    ASSERT_EQ(vm.vecDisks.size(), 2u);
    EXPECT_EQ(vm.vecDisks[0].nIndex, 1);
    EXPECT_EQ(vm.vecDisks[0].strName, "/Compute-acme/jdoe/boot");
    EXPECT_EQ(vm.vecDisks[1].strName, "/Compute-acme/jdoe/data");
    EXPECT_EQ(vm.vecDisks[1].strId, "att2");
}

// The missing shape key alone decides that an object is a template. The ip, state, sshkeys and
// networking entries are still in the text, so the empty members below show that a template does
// not read them, not that there was nothing to read.
TEST(ClassicConversionTest, ObjectWithoutShapeIsATemplate) {
    std::string text = kInstance;
    // The 15 characters are the shape entry with its comma, so the rest stays valid JSON. If the
    // entry were not found, replace would throw std::out_of_range, as npos lies beyond the end.
    text.replace(text.find(R"("shape": "oc3",)"), 15, "");
    SVMInfoLib vm = Parse<SVMInfoLib>(text);
    EXPECT_TRUE(vm.bIsTemplate);
    // A template takes its name from the last segment, so name and id are equal here, whereas an
    // instance with the same path is called web1.
    EXPECT_EQ(vm.strName, "9d1");
    EXPECT_EQ(vm.strId, "9d1");
    EXPECT_EQ(vm.strIpAddress, "");
    EXPECT_EQ(vm.strState, "");
    EXPECT_EQ(vm.strShape, "");
    EXPECT_FALSE(vm.bEnableRdp);
    EXPECT_EQ(vm.strAdministratorPassword, "");
    EXPECT_TRUE(vm.vecKeyPairs.empty());
    EXPECT_TRUE(vm.vecVnics.empty());
    EXPECT_TRUE(vm.vecSecurityGroups.empty());
    // Shared by both kinds.
    EXPECT_EQ(vm.strOperatingSystem, "Windows");
    EXPECT_EQ(vm.strUserAccount, "jdoe");
    EXPECT_EQ(vm.vecDisks.size(), 2u);
}

// The account comes from the path only if a third slash closes the segment; otherwise the hostname
// stands in. So /a/b/c gives b, /a/b gives h2, and with neither source the account is empty. A
// name without any slash gives no name or id. The platform is matched without regard to case for
// linux and windows, and an unknown one such as solaris passes through unchanged.
TEST(ClassicConversionTest, InstanceNamesAndPlatforms) {
    struct Case {
        const char* text;
        const char* name;
        const char* id;
        const char* account;
        const char* os;
    } cases[] = {
        {R"({"shape": "s", "name": "web1", "hostname": "h1", "platform": "linux"})", "", "", "h1", "Linux"},
        {R"({"shape": "s", "name": "/a/b", "hostname": "h2", "platform": "Linux"})", "a", "b", "h2", "Linux"},
        {R"({"shape": "s", "name": "/a/b/c", "platform": "solaris"})", "b", "c", "b", "solaris"},
        {R"({"shape": "s", "platform": "Windows"})", "", "", "", "Windows"},
    };
    for (const auto& c : cases) {
        SVMInfoLib vm = Parse<SVMInfoLib>(c.text);
        EXPECT_EQ(vm.strName, c.name) << c.text;
        EXPECT_EQ(vm.strId, c.id) << c.text;
        EXPECT_EQ(vm.strUserAccount, c.account) << c.text;
        EXPECT_EQ(vm.strOperatingSystem, c.os) << c.text;
    }
}

// The vectors are not cleared before filling. Converting the same text twice into one record
// doubles them: two key pairs become four, two disks four and one network two. Code that refreshes
// a record must start from a new one or clear the vectors itself.
TEST(ClassicConversionTest, ConversionsAppendToVectors) {
    COracleCloudParser parser;
    SVMInfoLib vm;
    ASSERT_TRUE(parser.ParseObject(kInstance, vm));
    ASSERT_TRUE(parser.ParseObject(kInstance, vm));
    EXPECT_EQ(vm.vecKeyPairs.size(), 4u);
    EXPECT_EQ(vm.vecDisks.size(), 4u);
    EXPECT_EQ(vm.vecVnics.size(), 2u);
}

// The order of preference is storage_volume_name, then volume, then the last segment of name. The
// first two are taken as they stand, path included, and only the name is shortened. That is why
// the second row expects the whole /Compute-acme/jdoe/v, and the third svn although volume is
// present too.
TEST(ClassicConversionTest, VolumeNameFallBacks) {
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {R"({"name": "/Compute-acme/jdoe/vol1"})", "vol1"},
        {R"({"name": "/Compute-acme/jdoe/web1/att", "volume": "/Compute-acme/jdoe/v"})", "/Compute-acme/jdoe/v"},
        {R"({"name": "/Compute-acme/jdoe/web1/att", "volume": "v", "storage_volume_name": "svn"})", "svn"},
        {R"({})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse<SDiskInfoLib>(c.text).strName, c.name) << c.text;

    // The number 5 heads the properties list to show that the first text element is taken, not
    // simply the first element. The size arrives as text and needs more than 32 bits.
    SDiskInfoLib disk = Parse<SDiskInfoLib>(R"({
      "name": "/Compute-acme/jdoe/vol1", "index": 3, "bootable": true, "status": "Online",
      "size": "10737418240", "properties": [5, "/oracle/public/storage/default", "/x"],
      "description": "data"})");
    EXPECT_EQ(disk.strFullName, "/Compute-acme/jdoe/vol1");
    EXPECT_EQ(disk.strId, "vol1");
    EXPECT_EQ(disk.strUserAccount, "jdoe");
    EXPECT_EQ(disk.nIndex, 3);
    EXPECT_TRUE(disk.bBootable);
    EXPECT_EQ(disk.strStatus, "Online");
    EXPECT_EQ(disk.ullSizeInBytes, 10737418240ull);
    EXPECT_EQ(disk.strStorageProperty, "/oracle/public/storage/default");
    EXPECT_EQ(disk.strDescription, "data");
}

// A size text gives its bytes; a negative one leaves the member as it was
// and one beyond 64 bits gives the largest value, each with a log line; a
// text that is no number fails the parse.
TEST(ClassicConversionTest, SizeTexts) {
    const uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const std::string negative = "Negative size in [size]: the size is left as it was";
    const std::string clamped = "Size in [size] does not fit in 64 bits of bytes: using 18446744073709551615";
    struct Case {
        const char* size;
        bool ok;
        uint64_t bytes;
        std::string logged;  // the line logged for each record, "" for none
    } cases[] = {
        {"10737418240", true, 10737418240ull, ""},
        {"", true, 77, ""},  // unchanged
        {"0", true, 0, ""},
        {"18446744073709551615", true, kMax, ""},
        {"18446744073709551616", true, kMax, clamped},
        {"99999999999999999999999", true, kMax, clamped},
        {"-1", true, 77, negative},
        {"-18446744073709551616", true, 77, negative},
        {"10G", false, 77, "Exception parsing json object - size text"},
        {"-", false, 77, "Exception parsing json object - size text"},
        {"--1", false, 77, "Exception parsing json object - size text"},
        {"+1", false, 77, "Exception parsing json object - size text"},
        {" 1", false, 77, "Exception parsing json object - size text"},
        {"1.5", false, 77, "Exception parsing json object - size text"},
    };
    COracleCloudParser parser;
    for (const auto& c : cases) {
        const std::string volume =
            std::string(R"({"name": "/a/b/v", "size": ")") + c.size + R"(", "description": "d"})";
        const std::string snapshot = std::string(R"({"name": "/a/b/s", "size": ")") + c.size + R"(", "volume": "v"})";
        LogCapture log;
        SDiskInfoLib disk;
        disk.ullSizeInBytes = 77;
        EXPECT_EQ(parser.ParseObject(volume, disk), c.ok) << c.size;
        EXPECT_EQ(disk.ullSizeInBytes, c.bytes) << c.size;
        // Filled before the size stays; what follows it is not reached.
        EXPECT_EQ(disk.strId, "v");
        EXPECT_EQ(disk.strDescription, c.ok ? "d" : "") << c.size;

        SSnapshotInfoLib snap;
        snap.ullSize = 77;
        EXPECT_EQ(parser.ParseObject(snapshot, snap), c.ok) << c.size;
        EXPECT_EQ(snap.ullSize, c.bytes) << c.size;
        EXPECT_EQ(snap.strVolume, c.ok ? "v" : "") << c.size;

        EXPECT_EQ(log.Lines().size(), c.logged.empty() ? 0u : 2u) << c.size << "\n" << log.Text();
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(0, line.level) << c.size;
            EXPECT_EQ(0u, line.text.find(c.logged)) << c.size << "\n" << log.Text();
        }
    }
}

// Unlike a volume, whose id comes from its path, a snapshot takes its id from a key of its own.
// Its path supplies only the name, snap1, and the volume it belongs to keeps its full path.
TEST(ClassicConversionTest, Snapshot) {
    SSnapshotInfoLib snap = Parse<SSnapshotInfoLib>(R"({
      "snapshot_id": "sid-1", "name": "/Compute-acme/jdoe/vol1/snap1", "start_timestamp": "2020-01-02T03:04:05Z",
      "status": "completed", "size": "1024", "volume": "/Compute-acme/jdoe/vol1", "description": "nightly"})");
    EXPECT_EQ(snap.strId, "sid-1");
    EXPECT_EQ(snap.strFullName, "/Compute-acme/jdoe/vol1/snap1");
    EXPECT_EQ(snap.strName, "snap1");
    // The trailing Z is honoured as UTC: 18263 whole days make 1577923200 s, and 03:04:05 adds
    // 11045 s. Reading the text as local time would make the result depend on the machine's time
    // zone.
    EXPECT_EQ(snap.tTimeCreated, 1577934245);
    EXPECT_EQ(snap.strStatus, "completed");
    EXPECT_EQ(snap.ullSize, 1024u);
    EXPECT_EQ(snap.strVolume, "/Compute-acme/jdoe/vol1");
    EXPECT_EQ(snap.strDescription, "nightly");
}

// A fraction of a second is dropped, not rounded, so .678 still gives the same second. Text that
// is empty, not a date, or a date without a time gives 0 and the conversion still succeeds, so
// callers cannot tell a bad timestamp from the epoch itself, which the first row also maps to 0.
TEST(ClassicConversionTest, Timestamps) {
    struct Case {
        const char* text;
        time_t want;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2020-01-02T03:04:05Z", 1577934245},
        {"2020-01-02T03:04:05.678Z", 1577934245},
        {"", 0},
        {"yesterday", 0},
        {"2020-01-02", 0},
    };
    for (const auto& c : cases) {
        SOracleDBComputeNodeLib node =
            Parse<SOracleDBComputeNodeLib>(std::string(R"({"creation_time": ")") + c.text + "\"}");
        EXPECT_EQ(node.tCreationTime, c.want) << c.text;
    }
}

// The id is what follows the first double colon, so a::b::c gives b::c with the later separator
// kept. Without a separator the result is empty, not the whole text, and a missing id ends the
// same way.
TEST(ClassicConversionTest, Containers) {
    struct Case {
        const char* id;
        const char* want;
    } cases[] = {{"a::b::c", "b::c"}, {"acme::", ""}, {"::x", "x"}, {"plain", ""}, {"", ""}};
    for (const auto& c : cases) {
        // The capacity is the largest unsigned 64-bit value, which neither a signed integer nor a
        // double can hold exactly, so a detour through either would change it. The container name
        // keeps both of its slashes.
        SContainerInfoLib box = Parse<SContainerInfoLib>(
            std::string(
                R"({"name": "/Compute-acme/", "clusterUuid": "u1", "maxCapacity": 18446744073709551615, "id": ")") +
            c.id + "\"}");
        EXPECT_EQ(box.strId, c.want) << c.id;
        EXPECT_EQ(box.strName, "/Compute-acme/");
        EXPECT_EQ(box.strClusterUuid, "u1");
        EXPECT_EQ(box.ullMaxCapacity, std::numeric_limits<uint64_t>::max());
    }
    EXPECT_EQ(Parse<SContainerInfoLib>(R"({"name": "n"})").strId, "");
}

// The cpu count may be a fraction and is cut towards zero, so 2.7 becomes 2 and -1.5 becomes -1.
// Values outside int32_t, such as 1e20, are held at its limits; a bare cast from double would be
// undefined behaviour there. With no name given, the last segment of the uri serves instead, which
// is how the second row gets oc4.
TEST(ClassicConversionTest, Shapes) {
    struct Case {
        const char* text;
        const char* name;
        int32_t cpus;
    } cases[] = {
        {R"({"name": "/oc3", "uri": "https://x/shape/oc3", "cpus": 2.7, "ram": 7680, "io": 200})", "oc3", 2},
        {R"({"uri": "https://x/shape/oc4", "cpus": -1.5})", "oc4", -1},
        {R"({"name": "oc5", "uri": "https://x/shape/oc5", "cpus": 4})", "oc5", 4},
        {R"({"name": "/big", "cpus": 1e20})", "big", std::numeric_limits<int32_t>::max()},
        {R"({"name": "/small", "cpus": -1e20})", "small", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) {
        SInstanceShapeInfoLib shape = Parse<SInstanceShapeInfoLib>(c.text);
        EXPECT_EQ(shape.strName, c.name) << c.text;
        EXPECT_EQ(shape.nCpus, c.cpus) << c.text;
    }
    // Reads the first row again for the members that the loop leaves out.
    SInstanceShapeInfoLib oc3 = Parse<SInstanceShapeInfoLib>(cases[0].text);
    EXPECT_EQ(oc3.strUri, "https://x/shape/oc3");
    EXPECT_EQ(oc3.nRamInMB, 7680);
    EXPECT_EQ(oc3.nIo, 200);
}

// The message is stored as JSON text, not as the bare string, so a text keeps its quotes and
// escapes. A number below the smallest double becomes 0.0, and 18e307 exceeds the largest double
// and comes out as null. Objects are written compactly with sorted keys, which puts a before b. A
// JSON null or a missing key gives an empty text.
TEST(ClassicConversionTest, ErrorMessages) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {R"({"message": "Volume not found"})", R"("Volume not found")"},
        {R"({"message": "say \"hi\"\n"})", R"("say \"hi\"\n")"},
        {R"({"message": 42})", "42"},
        {R"({"message":1.111111111111111111e-340})", "0.0"},
        {R"({"message": 18e307})", "null"},
        {R"({"message": {"b": 1, "a": [true]}})", R"({"a":[true],"b":1})"},
        {R"({"message": null})", ""},
        {R"({"code": "NotFound"})", ""},
    };
    for (const auto& c : cases) {
        SMessageInfoLib msg;
        // Preset so that the last two rows prove the member is cleared, and an old message cannot
        // pass for a new one when the reply has none.
        msg.strMessage = "stale";
        COracleCloudParser parser;
        EXPECT_TRUE(parser.ParseObject(c.text, msg));
        EXPECT_EQ(msg.strMessage, c.want) << c.text;
    }
}

TEST(ClassicConversionTest, SimpleRecords) {
    SKeyPairInfoLib key = Parse<SKeyPairInfoLib>(R"({"name": "/Compute-acme/jdoe/k", "key": "ssh-rsa AAA"})");
    EXPECT_EQ(key.strFullName, "/Compute-acme/jdoe/k");
    EXPECT_EQ(key.strName, "k");
    EXPECT_EQ(key.strKey, "ssh-rsa AAA");

    COracleCloudParser parser;
    std::vector<SSecurityGroupInfoLib> lists;
    // The second argument names the key whose array holds the elements. The check is fatal because
    // the next line reads the first element without looking at the size.
    ASSERT_TRUE(parser.ParseList(R"({"result": [{"name": "/Compute-acme/jdoe/web"}]})", "result", lists));
    EXPECT_EQ(lists[0].strFullName, "/Compute-acme/jdoe/web");
    EXPECT_EQ(lists[0].strName, "web");

    SNetworkInfoLib net = Parse<SNetworkInfoLib>(
        R"({"name": "/Compute-acme/jdoe/net1", "ipAddressPrefix": "10.1.0.0/24", "publicNaptEnabledFlag": true})");
    // The network's name is cut down to the last segment, while its id keeps the full path.
    EXPECT_EQ(net.strName, "net1");
    EXPECT_EQ(net.strId, "/Compute-acme/jdoe/net1");
    EXPECT_EQ(net.strIpAddressPrefix, "10.1.0.0/24");
    EXPECT_TRUE(net.bPublicNaptEnabled);

    // An attachment's name, instance and volume stay full paths; nothing is shortened as it is for
    // keys, security groups and networks.
    SStorageAttachmentInfoLib att = Parse<SStorageAttachmentInfoLib>(R"({"index": 2,
      "instance_name": "/Compute-acme/jdoe/web1/9d1", "state": "attached", "name": "/Compute-acme/jdoe/web1/9d1/a",
      "storage_volume_name": "/Compute-acme/jdoe/vol1"})");
    EXPECT_EQ(att.nIndex, 2);
    EXPECT_EQ(att.strInstanceName, "/Compute-acme/jdoe/web1/9d1");
    EXPECT_EQ(att.strState, "attached");
    EXPECT_EQ(att.strName, "/Compute-acme/jdoe/web1/9d1/a");
    EXPECT_EQ(att.strVolumeName, "/Compute-acme/jdoe/vol1");

    EXPECT_EQ(Parse<SIPAssociationLib>(R"({"ip": "129.1.2.3"})").strIp, "129.1.2.3");
    SRebootInstanceReqInfoLib reboot = Parse<SRebootInstanceReqInfoLib>(R"({"name": "/r/1", "state": "queued"})");
    EXPECT_EQ(reboot.strName, "/r/1");
    EXPECT_EQ(reboot.strState, "queued");

    SOracleSSHKeyLib ssh = Parse<SOracleSSHKeyLib>(
        R"({"computeKeyName": "ck", "publicKey": "ssh-rsa B", "description": "d", "serviceName": "db1"})");
    EXPECT_EQ(ssh.strComputeKeyName, "ck");
    EXPECT_EQ(ssh.strPublicKey, "ssh-rsa B");
    EXPECT_EQ(ssh.strDescription, "d");
    EXPECT_EQ(ssh.strServiceName, "db1");

    std::vector<std::string> texts;
    // A list can also be read into plain strings, in which case each element is its own JSON text
    // again. The keys come out sorted, so the text need not match the input, and a null member is
    // kept rather than dropped.
    ASSERT_TRUE(parser.ParseList(R"({"result": [{"z": 1, "a": null}]})", "result", texts));
    EXPECT_EQ(texts, (std::vector<std::string>{R"({"a":null,"z":1})"}));
}

TEST(ClassicConversionTest, Orchestration) {
    const char* single = R"({"name": "/Compute-acme/jdoe/orch1", "status": "ready",
      "objects": [{"health": {"object": {"name": "/Compute-acme/jdoe/web1/9d1", "shape": "oc3"}}}]})";
    // The nested object goes through the same instance conversion as a top-level one: it has a
    // shape, so its name is web1 and its id 9d1. The orchestration's own name, in contrast, stays
    // a full path.
    SOrchestrationInfoLib orch = Parse<SOrchestrationInfoLib>(single);
    EXPECT_EQ(orch.strName, "/Compute-acme/jdoe/orch1");
    EXPECT_EQ(orch.strStatus, "ready");
    EXPECT_EQ(orch.oInstance.strName, "web1");
    EXPECT_EQ(orch.oInstance.strId, "9d1");

    // The shapes of objects that must not fill the instance: two entries even though the first is
    // complete, an empty health, a health that is no object, and objects that is no array. None of
    // them counts as an error.
    struct Case {
        const char* text;
    } untouched[] = {
        {R"({"name": "o", "objects": [{"health": {"object": {"name": "/a/b/c/d"}}}, {}]})"},
        {R"({"name": "o", "objects": [{"health": {}}]})"},
        {R"({"name": "o", "objects": [{"health": "x"}]})"},
        {R"({"name": "o", "objects": {}})"},
    };
    COracleCloudParser parser;
    for (const auto& c : untouched) {
        SOrchestrationInfoLib o;
        // A default record could not show the difference between an instance left alone and one
        // filled with empty values, so a marker is placed first.
        o.oInstance.strFullName = "kept";
        EXPECT_TRUE(parser.ParseObject(c.text, o)) << c.text;
        EXPECT_EQ(o.strName, "o");
        EXPECT_EQ(o.oInstance.strFullName, "kept") << c.text;
    }

    // An element that is not an object at all is a failure, unlike the cases above. The name was
    // read before the objects, so it stays filled although the conversion returns false.
    LogCapture log;
    SOrchestrationInfoLib bad;
    EXPECT_FALSE(parser.ParseObject(R"({"name": "o", "objects": ["not an object"]})", bad));
    EXPECT_EQ(bad.strName, "o");
    EXPECT_TRUE(log.Contains("Exception parsing json object - ")) << log.Text();
}

// The two timestamps differ by one second so that swapped members would be noticed.
TEST(ClassicConversionTest, DatabaseInstance) {
    SOracleDBInstanceInfoLib db = Parse<SOracleDBInstanceInfoLib>(R"({
      "service_name": "db1", "version": "12.2", "status": "Running", "identity_domain": "acme",
      "creation_time": "2020-01-02T03:04:05Z", "last_modified_time": "2020-01-02T03:04:06Z",
      "num_nodes": 2, "num_ip_reservations": 1, "listenerPort": 1521,
      "failover_database": true, "rac_database": true, "is_clone": false,
      "subscriptionType": "HOURLY", "jaas_instances_using_service": "j1", "demoPdb": "PDB1",
      "name": "not read"})");
    EXPECT_EQ(db.strServiceName, "db1");
    EXPECT_EQ(db.strVersion, "12.2");
    EXPECT_EQ(db.strStatus, "Running");
    EXPECT_EQ(db.strIdentityDomain, "acme");
    EXPECT_EQ(db.tCreationTime, 1577934245);
    EXPECT_EQ(db.tLastModifiedTime, 1577934246);
    EXPECT_EQ(db.nNumNodes, 2);
    EXPECT_EQ(db.nNumIpReservations, 1);
    EXPECT_EQ(db.nListenerPort, 1521);
    EXPECT_TRUE(db.bFailoverDatabase);
    EXPECT_TRUE(db.bRacDatabase);
    EXPECT_FALSE(db.bIsClone);
    EXPECT_EQ(db.strSubscriptionType, "HOURLY");
    EXPECT_EQ(db.strJaasInstancesUsingService, "j1");
    EXPECT_EQ(db.strDemoPdb, "PDB1");
    // The fixture does hold a name key, but this conversion leaves the member alone; the service
    // name has a member of its own.
    EXPECT_EQ(db.strName, "");
}

TEST(ClassicConversionTest, DatabaseComputeNode) {
    SOracleDBComputeNodeLib node = Parse<SOracleDBComputeNodeLib>(R"({
      "connect_descriptor": "cd", "hostname": "db1-host", "initialPrimary": true, "listenerPort": 1521,
      "reservedIP": "1.2.3.4", "status": "Running", "storageAllocated": -5,
      "creation_time": "2020-01-02T03:04:05Z"})");
    EXPECT_EQ(node.strConnectDescriptor, "cd");
    EXPECT_EQ(node.strHostname, "db1-host");
    EXPECT_TRUE(node.bInitialPrimary);
    EXPECT_EQ(node.nListenerPort, 1521);
    EXPECT_EQ(node.strReservedIP, "1.2.3.4");
    EXPECT_EQ(node.strStatus, "Running");
    // The negative figure checks that the sign survives, as the member is signed, unlike the byte
    // sizes of volumes and snapshots.
    EXPECT_EQ(node.llStorageAllocated, -5);
    EXPECT_EQ(node.tCreationTime, 1577934245);
}

// Nested objects such as attributes are not taken apart but kept as compact JSON text, which
// callers have to parse again if they need the contents. When such a key is missing, the member
// holds {} and not an empty string, so it stays parsable.
TEST(ClassicConversionTest, JavaAndMySQLInstances) {
    SJavaInstanceInfoLib java = Parse<SJavaInstanceInfoLib>(R"({
      "serviceName": "jcs1", "serviceId": 12, "creator": "jdoe", "attributes": {"k": {"v": 1}},
      "adminHostName": "admin1", "WLS_ROOT": "/u01/wls", "state": "READY", "totalSSDStorage": 40,
      "allAssociations": {"a": []}})");
    EXPECT_EQ(java.strServiceName, "jcs1");
    EXPECT_EQ(java.nServiceId, 12);
    EXPECT_EQ(java.strCreator, "jdoe");
    EXPECT_EQ(java.strAttributes, R"({"k":{"v":1}})");
    EXPECT_EQ(java.strComponents, "{}");
    EXPECT_EQ(java.strPatching, "{}");
    EXPECT_EQ(java.strAllAssociations, R"({"a":[]})");
    EXPECT_EQ(java.strAdminHostName, "admin1");
    EXPECT_EQ(java.strWlsRoot, "/u01/wls");
    EXPECT_EQ(java.strState, "READY");
    EXPECT_EQ(java.nTotalSSDStorage, 40);

    SMySQLInstanceInfoLib mysql = Parse<SMySQLInstanceInfoLib>(R"({
      "serviceName": "my1", "components": {"mysql": {}}, "MYSQL_PORT": "3306", "DATA_VOLUME_SIZE": "25G",
      "patching": {"p": 1}, "totalSharedStorage": 9})");
    EXPECT_EQ(mysql.strServiceName, "my1");
    EXPECT_EQ(mysql.strAttributes, "{}");
    EXPECT_EQ(mysql.strComponents, R"({"mysql":{}})");
    // Port and volume size are kept as the text they arrive in. No digits-only rule applies here,
    // so 25G is a valid value, although a volume conversion would refuse it as a size.
    EXPECT_EQ(mysql.strMysqlPort, "3306");
    EXPECT_EQ(mysql.strDataVolumeSize, "25G");
    EXPECT_EQ(mysql.strPatching, R"({"p":1})");
    EXPECT_EQ(mysql.nTotalSharedStorage, 9);
}

TEST(ClassicConversionTest, JavaMySQLJob) {
    SJavaMySQLJobInfoLib job = Parse<SJavaMySQLJobInfoLib>(R"({
      "backupId": "b1", "jobId": "j1", "status": "COMPLETED", "sizeInBytes": "1024", "fullInfo": "f",
      "full": true, "otdIncluded": true, "local": false})");
    EXPECT_EQ(job.strBackupId, "b1");
    EXPECT_EQ(job.strJobId, "j1");
    EXPECT_EQ(job.strStatus, "COMPLETED");
    // Despite its numeric content this size is a text member and is not converted.
    EXPECT_EQ(job.strSizeInBytes, "1024");
    EXPECT_EQ(job.strFullInfo, "f");
    EXPECT_TRUE(job.bFull);
    EXPECT_TRUE(job.bOtdIncluded);
    EXPECT_FALSE(job.bLocal);
}

// The tag is taken from the last message in the record after the new ones have been appended. A
// completion message followed by Cleanup finished therefore gives an empty tag, while one already
// in the record still counts when the reply brings no messages. The phrase may follow other text,
// and a missing closing bracket lets the tag run to the end, giving OPEN.
TEST(ClassicConversionTest, DatabaseJobStatusAndTag) {
    const std::string done = "Database backup completed with [TAG20200102T0304]";
    struct Case {
        std::vector<std::string> before;
        std::vector<std::string> messages;
        std::string tag;
    } cases[] = {
        {{}, {"Started", done}, "TAG20200102T0304"},
        {{}, {done, "Cleanup finished"}, ""},
        {{}, {"Note: Database backup completed with [OPEN"}, "OPEN"},
        {{done}, {}, "TAG20200102T0304"},
        {{done}, {"later"}, ""},
    };
    COracleCloudParser parser;
    for (const auto& c : cases) {
        std::string text = R"({"job_status": "SUCCEEDED", "message": [)";
        // A comma goes before all but the first message. The texts are inserted without escaping,
        // so a new row must not contain quotes or backslashes.
        for (size_t i = 0; i < c.messages.size(); ++i) text += (i ? ",\"" : "\"") + c.messages[i] + "\"";
        text += "]}";
        SOracleJobInfoLib job;
        job.vecMessages = c.before;
        // Shows that an old tag is replaced by an empty one when the last message carries none.
        job.strTag = "stale";
        EXPECT_TRUE(parser.ExtractOraStatusAndTag(text, job)) << text;
        EXPECT_EQ(job.strJobStatus, "SUCCEEDED");
        // The raw reply is kept exactly as received, not as rewritten JSON.
        EXPECT_EQ(job.strResponse, text);
        EXPECT_EQ(job.vecMessages.size(), c.before.size() + c.messages.size());
        EXPECT_EQ(job.strTag, c.tag) << text;
    }
    // Text that is not JSON leaves the response empty too, so a filled response means that the
    // reply could at least be parsed.
    SOracleJobInfoLib job;
    EXPECT_FALSE(parser.ExtractOraStatusAndTag("not json", job));
    EXPECT_EQ(job.strResponse, "");
}

// Every key of each conversion into its member: each fixture gives every key
// a value no other key holds, and each table names every member of the
// record, with kKept for those the conversion must leave alone.
namespace {

using ocsdk_test::ExpectConversion;
using ocsdk_test::kKept;
using ocsdk_test::Row;
using ocsdk_test::Rows;

// Holds the parser for the table-driven tests below. Google Test builds a new fixture object for
// each test, so no parser is shared between tests.
class ClassicEveryKeyTest : public ::testing::Test {
protected:
    // The record type cannot be left to deduction when the rows are given as a braced list, so
    // callers name it. It also fixes the type whose members the row macros refer to.
    template <typename R>
    void Expect(const std::string& fixture, const std::vector<Row<R>>& rows) {
        ExpectConversion<R>(parser, fixture, rows);
    }

    COracleCloudParser parser;
};

}  // namespace

// The fixture carries name and ibkup although neither is read, so their kKept rows would expose a
// conversion that began to pick them up. The members that have no key here come from the table of
// create-only rows, which Rows joins with the one below.
TEST_F(ClassicEveryKeyTest, DatabaseInstance) {
    const char* fixture = R"({
      "service_name": "svc-name", "version": "12.2.0.1", "status": "Running", "description": "desc-text",
      "identity_domain": "idd-acme", "creation_time": "2020-01-02T03:04:05Z",
      "last_modified_time": "2021-03-04T05:06:07Z", "created_by": "creator-user", "sm_plugin_version": "sm-1.2",
      "tools_version": "tools-3.4", "backup_supported_version": "bsv-5.6", "service_uri": "https://svc/uri",
      "database_id": "db-id-7", "num_nodes": 2, "level": "PAAS", "edition": "EE_HP", "shape": "oc5",
      "subscriptionType": "HOURLY", "creation_job_id": "job-11", "num_ip_reservations": 3,
      "backup_destination": "BOTH", "cloud_storage_container": "Storage-acme/backups",
      "failover_database": true, "rac_database": false, "current_version": "12.2.0.1.190115", "sid": "ORCL",
      "demoPdb": "PDB-demo", "listenerPort": 1521, "timezone": "UTC", "charset": "AL32UTF8",
      "ncharset": "AL16UTF16", "is_clone": true, "clone_supported_version": "csv-16.1",
      "compute_site_name": "site-em2", "jaas_instances_using_service": "jaas-1",
      "name": "not-read", "ibkup": "not-read-either"})";
    // Values are compared as text, whatever the member's type, so times appear as seconds:
    // 2021-03-04T05:06:07Z is 1614834367. FLAG rows name their JSON key as well, because two
    // booleans can easily hold the same value and so say little about where it came from.
    Expect<SOracleDBInstanceInfoLib>(fixture, Rows(ocsdk_test::DatabaseCreateOnlyRows(),
                                                   {
                                                       MEMBER(strName, kKept),
                                                       MEMBER(strServiceName, "svc-name"),
                                                       MEMBER(strVersion, "12.2.0.1"),
                                                       MEMBER(strStatus, "Running"),
                                                       MEMBER(strDescription, "desc-text"),
                                                       MEMBER(strIdentityDomain, "idd-acme"),
                                                       MEMBER(tCreationTime, "1577934245"),
                                                       MEMBER(tLastModifiedTime, "1614834367"),
                                                       MEMBER(strCreatedBy, "creator-user"),
                                                       MEMBER(strSmPluginVersion, "sm-1.2"),
                                                       MEMBER(strToolsVersion, "tools-3.4"),
                                                       MEMBER(strBackupSupportedVersion, "bsv-5.6"),
                                                       MEMBER(strServiceUri, "https://svc/uri"),
                                                       MEMBER(strDatabaseId, "db-id-7"),
                                                       MEMBER(nNumNodes, "2"),
                                                       MEMBER(strLevel, "PAAS"),
                                                       MEMBER(strEdition, "EE_HP"),
                                                       MEMBER(strShape, "oc5"),
                                                       MEMBER(strSubscriptionType, "HOURLY"),
                                                       MEMBER(strCreationJobId, "job-11"),
                                                       MEMBER(nNumIpReservations, "3"),
                                                       MEMBER(strBackupDestination, "BOTH"),
                                                       MEMBER(strCloudStorageContainer, "Storage-acme/backups"),
                                                       FLAG(bFailoverDatabase, "failover_database", "true"),
                                                       FLAG(bRacDatabase, "rac_database", "false"),
                                                       MEMBER(strCurrentVersion, "12.2.0.1.190115"),
                                                       MEMBER(strSid, "ORCL"),
                                                       MEMBER(strDemoPdb, "PDB-demo"),
                                                       MEMBER(nListenerPort, "1521"),
                                                       MEMBER(strTimezone, "UTC"),
                                                       MEMBER(strCharset, "AL32UTF8"),
                                                       MEMBER(strNcharset, "AL16UTF16"),
                                                       FLAG(bIsClone, "is_clone", "true"),
                                                       MEMBER(strCloneSupportedVersion, "csv-16.1"),
                                                       MEMBER(strComputeSiteName, "site-em2"),
                                                       MEMBER(strJaasInstancesUsingService, "jaas-1"),
                                                       MEMBER(strIbkup, kKept),
                                                   }));
}

// Keys that are easily confused get values that tell them apart, such as cd-1 and cd-public-2 for
// the two descriptors. The creation time 07:08:09 on 6 May 2022 must arrive as 1651820889.
TEST_F(ClassicEveryKeyTest, DatabaseComputeNode) {
    const char* fixture = R"({
      "connect_descriptor": "cd-1", "connect_descriptor_with_public_ip": "cd-public-2", "created_by": "creator-3",
      "creation_job_id": "job-4", "creation_time": "2022-05-06T07:08:09Z", "hostname": "host-5",
      "initialPrimary": true, "listenerPort": 1522, "pdbName": "PDB-6", "reservedIP": "10.0.0.7",
      "shape": "oc8", "sid": "SID9", "status": "Running", "storageAllocated": -5})";
    Expect<SOracleDBComputeNodeLib>(fixture, {
                                                 MEMBER(strConnectDescriptor, "cd-1"),
                                                 MEMBER(strConnectDescriptorWithPublicIp, "cd-public-2"),
                                                 MEMBER(strCreatedBy, "creator-3"),
                                                 MEMBER(strCreationJobId, "job-4"),
                                                 MEMBER(tCreationTime, "1651820889"),
                                                 MEMBER(strHostname, "host-5"),
                                                 FLAG(bInitialPrimary, "initialPrimary", "true"),
                                                 MEMBER(nListenerPort, "1522"),
                                                 MEMBER(strPdbName, "PDB-6"),
                                                 MEMBER(strReservedIP, "10.0.0.7"),
                                                 MEMBER(strShape, "oc8"),
                                                 MEMBER(strSid, "SID9"),
                                                 MEMBER(strStatus, "Running"),
                                                 MEMBER(llStorageAllocated, "-5"),
                                             });
}

TEST_F(ClassicEveryKeyTest, DatabaseSshKey) {
    // Four plain texts, each with its own number at the end, so that a swapped pair shows up in
    // the failing rows.
    Expect<SOracleSSHKeyLib>(
        R"({"computeKeyName": "ck-1", "publicKey": "ssh-rsa K2", "description": "d-3", "serviceName": "db-4"})",
        {
            MEMBER(strComputeKeyName, "ck-1"),
            MEMBER(strPublicKey, "ssh-rsa K2"),
            MEMBER(strDescription, "d-3"),
            MEMBER(strServiceName, "db-4"),
        });
}

namespace {

// The part that Java and MySQL service instances share, with its rows.
const std::string kJavaMySQLSharedKeys = R"(
  "attributes": {"attr": 1}, "components": {"comp": 2}, "computeSiteName": "site-1", "creator": "creator-2",
  "domainName": "domain-3", "edition": "SUITE", "editionDisplayName": "Suite shown", "metaVersion": "meta-4",
  "meteringFrequency": "HOURLY", "meteringFrequencyDisplayName": "Hourly shown", "releaseVersion": "rel-5",
  "serviceId": 306, "serviceLevel": "PAAS", "serviceLevelDisplayName": "Paas shown", "serviceName": "svc-7",
  "serviceStateDisplayName": "Ready shown", "serviceType": "type-8", "serviceVersion": "ver-9",
  "reserved1": "not-read")";

// The rows are built for a given record type, so one list serves the shared base and both kinds of
// instance. The reserved members are qualified with the base class because the Java record lists
// members of the same names; unqualified, they would mean the derived ones and leave those of the
// base unchecked. A key added to the shared conversion needs an entry both in the text above and
// here.
template <typename R>
std::vector<Row<R>> JavaMySQLSharedRows() {
    return {
        MEMBER(SJavaMySQLInfoBaseLib::strReserved1, kKept),
        MEMBER(strAttributes, R"({"attr":1})"),
        MEMBER(strComponents, R"({"comp":2})"),
        MEMBER(strComputeSiteName, "site-1"),
        MEMBER(strCreator, "creator-2"),
        MEMBER(strDomainName, "domain-3"),
        MEMBER(strEdition, "SUITE"),
        MEMBER(strEditionDisplayName, "Suite shown"),
        MEMBER(strMetaVersion, "meta-4"),
        MEMBER(strMeteringFrequency, "HOURLY"),
        MEMBER(strMeteringFrequencyDisplayName, "Hourly shown"),
        MEMBER(strServiceLevel, "PAAS"),
        MEMBER(strServiceLevelDisplayName, "Paas shown"),
        MEMBER(strServiceName, "svc-7"),
        MEMBER(strServiceStateDisplayName, "Ready shown"),
        MEMBER(strServiceType, "type-8"),
        MEMBER(strServiceVersion, "ver-9"),
        MEMBER(SJavaMySQLInfoBaseLib::strReserved2, kKept),
        MEMBER(SJavaMySQLInfoBaseLib::strReserved3, kKept),
        MEMBER(strReleaseVersion, "rel-5"),
        MEMBER(nServiceId, "306"),
    };
}

}  // namespace

TEST_F(ClassicEveryKeyTest, JavaMySQLSharedPart) {
    // The shared text has no braces of its own, so that it can stand alone here and be followed by
    // further keys in the two tests below.
    Expect<SJavaMySQLInfoBaseLib>("{" + kJavaMySQLSharedKeys + "}", JavaMySQLSharedRows<SJavaMySQLInfoBaseLib>());
}

TEST_F(ClassicEveryKeyTest, JavaInstance) {
    // The comma at the start of the second text joins it to the shared keys. The creation date has
    // a zone written as +0000 and is expected back unchanged as text, unlike the creation_time of
    // the database records, which becomes a number.
    const std::string fixture = "{" + kJavaMySQLSharedKeys + R"(,
      "adminHostName": "admin-10", "allAssociations": {"assoc": []}, "creationDate": "2020-01-02T03:04:05.000+0000",
      "FMW_ROOT": "/u01/fmw", "keyComponentInstance": "wls-11", "patching": {"patch": 12}, "state": "READY",
      "totalSSDStorage": 40, "WLS_ROOT": "/u01/wls"})";
    // The shared rows and the Java rows together cover both levels of the record. The three
    // reserved members appear once for each level, and each must be left untouched.
    Expect<SJavaInstanceInfoLib>(fixture,
                                 Rows<SJavaInstanceInfoLib>(JavaMySQLSharedRows<SJavaInstanceInfoLib>(),
                                                            {
                                                                MEMBER(strAdminHostName, "admin-10"),
                                                                MEMBER(strAllAssociations, R"({"assoc":[]})"),
                                                                MEMBER(strReserved1, kKept),
                                                                MEMBER(strCreationDate, "2020-01-02T03:04:05.000+0000"),
                                                                MEMBER(strFmwRoot, "/u01/fmw"),
                                                                MEMBER(strKeyComponentInstance, "wls-11"),
                                                                MEMBER(strReserved2, kKept),
                                                                MEMBER(strPatching, R"({"patch":12})"),
                                                                MEMBER(strReserved3, kKept),
                                                                MEMBER(strState, "READY"),
                                                                MEMBER(nTotalSSDStorage, "40"),
                                                                MEMBER(strWlsRoot, "/u01/wls"),
                                                            }));
}

TEST_F(ClassicEveryKeyTest, MySQLInstance) {
    // Here patching belongs to the keys of the derived record, as it does for the Java instance,
    // so it is missing from the shared text. Its number differs from the Java fixture's, 13
    // against 12.
    const std::string fixture = "{" + kJavaMySQLSharedKeys + R"(,
      "BACKUP_DESTINATION": "BOTH", "CLOUD_STORAGE_CONTAINER": "Storage-acme/my", "DATA_VOLUME_SIZE": "25G",
      "LOCAL_BACKUP_VOLUME_MOUNT": "/u01/bkup", "LOCAL_BACKUP_VOLUME_SIZE": "50G", "MYSQL_PORT": "3306",
      "patching": {"patch": 13}, "totalSharedStorage": 9})";
    Expect<SMySQLInstanceInfoLib>(fixture,
                                  Rows<SMySQLInstanceInfoLib>(JavaMySQLSharedRows<SMySQLInstanceInfoLib>(),
                                                              {
                                                                  MEMBER(strBackupDestination, "BOTH"),
                                                                  MEMBER(strCloudStorageContainer, "Storage-acme/my"),
                                                                  MEMBER(strDataVolumeSize, "25G"),
                                                                  MEMBER(strLocalBackupVolumeMount, "/u01/bkup"),
                                                                  MEMBER(strLocalBackupVolumeSize, "50G"),
                                                                  MEMBER(strMysqlPort, "3306"),
                                                                  MEMBER(strPatching, R"({"patch":13})"),
                                                                  MEMBER(nTotalSharedStorage, "9"),
                                                              }));
}

TEST_F(ClassicEveryKeyTest, JavaMySQLJob) {
    // The seven flags alternate between true and false in the order of the keys, so a mix-up of
    // neighbours changes a value. size and sizeInBytes hold different texts, as do the similar
    // backup and recovery dates, and none of them is converted.
    const char* fixture = R"({
      "backupId": "bk-1", "backupStartDate": "start-2", "backupCompleteDate": "complete-3", "backupDate": "date-4",
      "expirationDate": "expires-5", "initiatedBy": "user-6", "jobId": "job-7", "recoveryStartDate": "rstart-8",
      "recoveryCompleteDate": "rcomplete-9", "size": "10G", "sizeInBytes": "11", "tag": "TAG12",
      "status": "COMPLETED", "statusDetails": "details-13", "storageContainer": "container-14",
      "href": "https://job/15", "jobHistory": "history-16", "fullInfo": "info-17",
      "full": true, "local": false, "localCopy": true, "databaseIncluded": false, "staticDataIncluded": true,
      "configDataIncluded": false, "otdIncluded": true})";
    Expect<SJavaMySQLJobInfoLib>(fixture, {
                                              MEMBER(strBackupId, "bk-1"),
                                              MEMBER(strBackupStartDate, "start-2"),
                                              MEMBER(strBackupCompleteDate, "complete-3"),
                                              MEMBER(strBackupDate, "date-4"),
                                              MEMBER(strExpirationDate, "expires-5"),
                                              MEMBER(strInitiatedBy, "user-6"),
                                              MEMBER(strJobId, "job-7"),
                                              MEMBER(strRecoveryStartDate, "rstart-8"),
                                              MEMBER(strRecoveryCompleteDate, "rcomplete-9"),
                                              MEMBER(strSize, "10G"),
                                              MEMBER(strSizeInBytes, "11"),
                                              MEMBER(strTag, "TAG12"),
                                              MEMBER(strStatus, "COMPLETED"),
                                              MEMBER(strStatusDetails, "details-13"),
                                              MEMBER(strStorageContainer, "container-14"),
                                              MEMBER(strHref, "https://job/15"),
                                              MEMBER(strJobHistory, "history-16"),
                                              MEMBER(strFullInfo, "info-17"),
                                              FLAG(bFull, "full", "true"),
                                              FLAG(bLocal, "local", "false"),
                                              FLAG(bLocalCopy, "localCopy", "true"),
                                              FLAG(bDatabaseIncluded, "databaseIncluded", "false"),
                                              FLAG(bStaticDataIncluded, "staticDataIncluded", "true"),
                                              FLAG(bConfigDataIncluded, "configDataIncluded", "false"),
                                              FLAG(bOtdIncluded, "otdIncluded", "true"),
                                          });
}

namespace {

// Flattens the vector into one text so that a single row can check its length, order and contents
// together. An empty vector gives an empty text, which is what the template rows expect.
std::string KeyPairs(const SVMInfoLib& vm) {
    std::string out;
    for (const auto& k : vm.vecKeyPairs) out += k.strName + "=" + k.strFullName + ";";
    return out;
}

// Joins the short name and the full path of each group, so a row fails if either is derived
// wrongly.
std::string SecurityGroups(const SVMInfoLib& vm) {
    std::string out;
    for (const auto& g : vm.vecSecurityGroups) out += g.strName + "=" + g.strFullName + ";";
    return out;
}

// The full path sits in the id for this record type, so that member is shown in place of a full
// name.
std::string Vnics(const SVMInfoLib& vm) {
    std::string out;
    for (const auto& v : vm.vecVnics) out += v.strName + "=" + v.strId + ";";
    return out;
}

// The disk conversion has its own table; here only which elements it saw.
std::string Disks(const SVMInfoLib& vm) {
    std::string out;
    for (const auto& d : vm.vecDisks) out += std::to_string(d.nIndex) + ":" + d.strName + ";";
    return out;
}

// Each list holds one element, which keeps the flattened texts short; skipping bad elements is
// tested elsewhere. The last three keys are decoys: members for an image, an availability domain
// and a region exist, but must not be filled from them.
const char* const kEveryInstanceKey = R"({
  "name": "/Compute-acme/jdoe/web1/9d1", "shape": "oc3", "ip": "10.0.0.5", "state": "running",
  "platform": "windows", "vcable_id": "/Compute-acme/jdoe/vc1", "hostname": "web1.local",
  "sshkeys": ["/Compute-acme/jdoe/key1"],
  "networking": {"eth0": {"seclists": ["/Compute-acme/jdoe/web"]}, "eth1": {"ipnetwork": "/Compute-acme/jdoe/net1"}},
  "attributes": {"userdata": {"enable_rdp": true, "administrator_password": "pw-2"}},
  "storage_attachments": [{"index": 1, "storage_volume_name": "/Compute-acme/jdoe/boot"}],
  "imagelist": "/oracle/public/not-read", "availability_domain": "not-read", "region": "not-read-either"})";

// What both the instance and the template read, and what neither touches.
std::vector<Row<SVMInfoLib>> SharedInstanceRows() {
    // Rows that hold with or without a shape, so both tests below add only what differs. The name
    // is not among them, because it is taken from a different segment of the path in each kind.
    return {
        MEMBER(strFullName, "/Compute-acme/jdoe/web1/9d1"),
        MEMBER(strId, "9d1"),
        MEMBER(strUserAccount, "jdoe"),
        MEMBER(strOperatingSystem, "Windows"),
        MEMBER(strVcableId, "/Compute-acme/jdoe/vc1"),
        {"vecDisks", Disks, "1:/Compute-acme/jdoe/boot;"},
        MEMBER(strReserved1, kKept),
        MEMBER(strReserved2, kKept),
        MEMBER(strAvailabilityDomain, kKept),
        MEMBER(strImageId, kKept),
        MEMBER(strLaunchMode, kKept),
        MEMBER(strRegion, kKept),
        MEMBER(nOcpus, kKept),
        MEMBER(ullMemoryInMB, kKept),
        MEMBER(ullReserved, kKept),
        MEMBER(nAttachedVolumeCount, kKept),
        MEMBER(nVnicAttachmentCount, kKept),
        MEMBER(bReserved, kKept),
        MEMBER(nBootVolumeSizeInGBs, kKept),
    };
}

}  // namespace

TEST_F(ClassicEveryKeyTest, Instance) {
    // The shape is present, so all the instance-only keys are read. The name is web1, the segment
    // before the last, and one state key fills two members.
    Expect<SVMInfoLib>(
        kEveryInstanceKey,
        Rows<SVMInfoLib>(SharedInstanceRows(), {
                                                   MEMBER(strName, "web1"),
                                                   MEMBER(bIsTemplate, "false"),
                                                   MEMBER(strIpAddress, "10.0.0.5"),
                                                   MEMBER(strState, "running"),
                                                   MEMBER(strLifecycleState, "running"),
                                                   MEMBER(strShape, "oc3"),
                                                   MEMBER(bEnableRdp, "true"),
                                                   MEMBER(strAdministratorPassword, "pw-2"),
                                                   {"vecKeyPairs", KeyPairs, "key1=/Compute-acme/jdoe/key1;"},
                                                   {"vecSecurityGroups", SecurityGroups, "web=/Compute-acme/jdoe/web;"},
                                                   {"vecVnics", Vnics, "net1=/Compute-acme/jdoe/net1;"},
                                               }));
}

TEST_F(ClassicEveryKeyTest, Template) {
    json_spirit::mValue instance;
    // The shape is removed from the parsed value and not from the text, so the spacing of the
    // fixture does not matter here. A failed read ends the test, since the next step needs an
    // object to work on.
    ASSERT_TRUE(json_spirit::read(kEveryInstanceKey, instance));
    instance.get_obj().erase("shape");
    // The same keys as for the instance, less one, now leave most of these members alone. kKept
    // says more than an empty value would: the conversion must not even write a default. The
    // vectors are checked for being empty although the fixture has keys, groups and networks, and
    // only the template flag and the name are set.
    Expect<SVMInfoLib>(json_spirit::write(instance),
                       Rows<SVMInfoLib>(SharedInstanceRows(), {
                                                                  MEMBER(strName, "9d1"),
                                                                  MEMBER(bIsTemplate, "true"),
                                                                  MEMBER(strIpAddress, kKept),
                                                                  MEMBER(strState, kKept),
                                                                  MEMBER(strLifecycleState, kKept),
                                                                  MEMBER(strShape, kKept),
                                                                  MEMBER(bEnableRdp, kKept),
                                                                  MEMBER(strAdministratorPassword, kKept),
                                                                  {"vecKeyPairs", KeyPairs, ""},
                                                                  {"vecSecurityGroups", SecurityGroups, ""},
                                                                  {"vecVnics", Vnics, ""},
                                                              }));
}

TEST_F(ClassicEveryKeyTest, Volume) {
    // All three possible sources of the name are present, and storage_volume_name wins. The id and
    // the account still come from the path in name, giving vol3 and jdoe, so the account key is
    // ignored.
    const char* fixture = R"({
      "index": 3, "storage_volume_name": "svn-1", "bootable": true, "volume": "vol-2",
      "name": "/Compute-acme/jdoe/vol3", "status": "Online", "size": "10737418240",
      "properties": ["/oracle/public/storage/default", "/x"], "description": "desc-4",
      "account": "not-read"})";
    // Only the number of snapshots is compared, since a volume reply brings none. Of the two
    // properties just the first is kept.
    Expect<SDiskInfoLib>(
        fixture, {
                     MEMBER(strName, "svn-1"),
                     MEMBER(strId, "vol3"),
                     MEMBER(strFullName, "/Compute-acme/jdoe/vol3"),
                     MEMBER(strUserAccount, "jdoe"),
                     MEMBER(strReserved1, kKept),
                     MEMBER(strReserved2, kKept),
                     MEMBER(strCompartmentId, kKept),
                     MEMBER(strDescription, "desc-4"),
                     MEMBER(strStorageProperty, "/oracle/public/storage/default"),
                     MEMBER(strAvailabilityDomain, kKept),
                     MEMBER(strIscsiIpPort, kKept),
                     MEMBER(strIscsiIqn, kKept),
                     MEMBER(nIndex, "3"),
                     MEMBER(ullSizeInBytes, "10737418240"),
                     MEMBER(bReserved, kKept),
                     FLAG(bBootable, "bootable", "true"),
                     MEMBER(strStatus, "Online"),
                     {"vecSnapshots", [](const SDiskInfoLib& d) { return std::to_string(d.vecSnapshots.size()); }, "0"},
                 });
}

TEST_F(ClassicEveryKeyTest, Snapshot) {
    // The decoy id stands beside snapshot_id, which is the one that must reach the record.
    const char* fixture = R"({
      "snapshot_id": "sid-1", "name": "/Compute-acme/jdoe/vol1/snap2", "start_timestamp": "2020-01-02T03:04:05Z",
      "status": "completed", "size": "1024", "volume": "/Compute-acme/jdoe/vol1", "description": "nightly",
      "id": "not-read"})";
    Expect<SSnapshotInfoLib>(fixture, {
                                          MEMBER(strName, "snap2"),
                                          MEMBER(strId, "sid-1"),
                                          MEMBER(strFullName, "/Compute-acme/jdoe/vol1/snap2"),
                                          MEMBER(strReserved, kKept),
                                          MEMBER(tTimeCreated, "1577934245"),
                                          MEMBER(bReserved, kKept),
                                          MEMBER(strStatus, "completed"),
                                          MEMBER(ullSize, "1024"),
                                          MEMBER(strVolume, "/Compute-acme/jdoe/vol1"),
                                          MEMBER(strDescription, "nightly"),
                                          MEMBER(bCollocated, kKept),
                                      });
}

TEST_F(ClassicEveryKeyTest, Attachment) {
    // The id and attachmentType keys match existing members by name, yet this conversion must not
    // fill them. The name is the full path, with no id split off from it.
    const char* fixture = R"({
      "index": 2, "instance_name": "/Compute-acme/jdoe/web1/9d1", "state": "attached",
      "name": "/Compute-acme/jdoe/web1/9d1/att", "storage_volume_name": "/Compute-acme/jdoe/vol1",
      "id": "not-read", "attachmentType": "not-read-either"})";
    Expect<SStorageAttachmentInfoLib>(fixture, {
                                                   MEMBER(nIndex, "2"),
                                                   MEMBER(strVolumeName, "/Compute-acme/jdoe/vol1"),
                                                   MEMBER(strInstanceName, "/Compute-acme/jdoe/web1/9d1"),
                                                   MEMBER(strState, "attached"),
                                                   MEMBER(strName, "/Compute-acme/jdoe/web1/9d1/att"),
                                                   MEMBER(strId, kKept),
                                                   MEMBER(strAttachmentType, kKept),
                                                   MEMBER(strIpv4, kKept),
                                                   MEMBER(strIqn, kKept),
                                                   MEMBER(strPort, kKept),
                                               });
}

TEST_F(ClassicEveryKeyTest, IpNetwork) {
    // The id key is again a decoy: the record's id must be the path given in name, and the short
    // name its last segment.
    const char* fixture = R"({
      "name": "/Compute-acme/jdoe/net1", "ipAddressPrefix": "10.1.0.0/24", "publicNaptEnabledFlag": true,
      "id": "not-read"})";
    // The subnets are compared by count, as this conversion adds none.
    Expect<SNetworkInfoLib>(
        fixture, {
                     MEMBER(strName, "net1"),
                     MEMBER(strId, "/Compute-acme/jdoe/net1"),
                     FLAG(bPublicNaptEnabled, "publicNaptEnabledFlag", "true"),
                     MEMBER(strIpAddressPrefix, "10.1.0.0/24"),
                     {"vecSubnets", [](const SNetworkInfoLib& n) { return std::to_string(n.vecSubnets.size()); }, "0"},
                 });
}

TEST_F(ClassicEveryKeyTest, Container) {
    // The id loses only its first part, so acme::site::c1 becomes site::c1. The last three keys
    // share their names with members but are not read.
    const char* fixture = R"({
      "name": "/Compute-acme/", "id": "acme::site::c1", "clusterUuid": "uuid-2", "maxCapacity": 18446744073709551615,
      "description": "not-read", "lifecycleState": "not-read-either", "compartmentId": "nor-this"})";
    Expect<SContainerInfoLib>(fixture, {
                                           MEMBER(strName, "/Compute-acme/"),
                                           MEMBER(strId, "site::c1"),
                                           MEMBER(strClusterUuid, "uuid-2"),
                                           MEMBER(ullMaxCapacity, "18446744073709551615"),
                                           MEMBER(strDescription, kKept),
                                           MEMBER(strLifecycleState, kKept),
                                           MEMBER(strCompartmentId, kKept),
                                       });
}

TEST_F(ClassicEveryKeyTest, Shape) {
    // The uri ends in oc3m and the name in oc3, which shows that a name with a leading slash takes
    // precedence over the uri. In the other shape test both sources agree and could not tell.
    Expect<SInstanceShapeInfoLib>(
        R"({"name": "/oc3", "uri": "https://x/shape/oc3m", "cpus": 2.7, "ram": 7680, "io": 200})",
        {
            MEMBER(strName, "oc3"),
            MEMBER(strUri, "https://x/shape/oc3m"),
            MEMBER(nCpus, "2"),
            MEMBER(nRamInMB, "7680"),
            MEMBER(nIo, "200"),
        });
}

TEST_F(ClassicEveryKeyTest, SmallRecords) {
    // The key text is stored as it is; only the path is split, giving k1 beside the full name.
    Expect<SKeyPairInfoLib>(R"({"name": "/Compute-acme/jdoe/k1", "key": "ssh-rsa AAA"})",
                            {
                                MEMBER(strName, "k1"),
                                MEMBER(strFullName, "/Compute-acme/jdoe/k1"),
                                MEMBER(strKey, "ssh-rsa AAA"),
                            });
    // This record has no id row, so the decoy can only do harm if it ends up in one of the two
    // names.
    Expect<SSecurityGroupInfoLib>(R"({"name": "/Compute-acme/jdoe/web", "id": "not-read"})",
                                  {
                                      MEMBER(strFullName, "/Compute-acme/jdoe/web"),
                                      MEMBER(strName, "web"),
                                  });
    Expect<SIPAssociationLib>(R"({"ip": "129.1.2.3", "name": "not-read"})", {MEMBER(strIp, "129.1.2.3")});
    // The state must come from state and not from the similar status key, and the name stays a
    // path.
    Expect<SRebootInstanceReqInfoLib>(R"({"name": "/r/1", "state": "queued", "status": "not-read"})",
                                      {
                                          MEMBER(strName, "/r/1"),
                                          MEMBER(strState, "queued"),
                                      });
    // The expected text includes the quotes, since the message is kept as JSON.
    Expect<SMessageInfoLib>(R"({"message": "Volume not found", "code": "not-read"})",
                            {
                                MEMBER(strMessage, R"("Volume not found")"),
                            });
    // The nested instance is checked through two of its members only, joined by a bar. That is
    // enough to show that the object was found and converted as an instance, whose own table
    // covers the rest.
    Expect<SOrchestrationInfoLib>(
        R"({"name": "/Compute-acme/jdoe/orch1", "status": "ready",
      "objects": [{"health": {"object": {"name": "/Compute-acme/jdoe/web1/9d1", "shape": "oc3"}}}]})",
        {
            MEMBER(strName, "/Compute-acme/jdoe/orch1"),
            MEMBER(strStatus, "ready"),
            {"oInstance",
             [](const SOrchestrationInfoLib& o) { return o.oInstance.strFullName + "|" + o.oInstance.strShape; },
             "/Compute-acme/jdoe/web1/9d1|oc3"},
        });
}
