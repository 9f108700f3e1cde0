/*
 * Feeds JSON in the form OCI answers it to COracleCloudInfrastructureParser and compares the
 * filled records member by member. Tests on OciParserTest look at single behaviours: unit
 * conversion, truncation, saturation, fallback from one key to another, values of the wrong type,
 * and members that must keep what the caller stored. Tests on OciEveryKeyTest describe a record as
 * a table of rows and pass it with a fixture to the shared ExpectConversion helper, so that a key
 * landing in the wrong member shows up. A plain test covers the functions that work out CPU and
 * memory figures from a shape name. No state passes between tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "parsing/OracleCloudInfrastructureParser.h"
#include "support/ConversionRows.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Upper end for figures held in int32_t. Inputs too large for the type are expected to stop here
// instead of wrapping to a negative number.
const int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Gives each test a fresh parser, since gtest builds a new fixture object per test. Most tests
// hand JSON text to the base reference and check the record that comes back; a few call Convert on
// the parser directly with a ready-made JSON object.
class OciParserTest : public ::testing::Test {
protected:
    // Through the base, as the connection, queries and operations use it.
    template <typename T>
    T Parse(const std::string& json) {
        // Default-initialised, so a member the conversion does not write shows the record's own
        // default. Tests that must tell "left alone" from "set to the default" preset a record
        // themselves and call ParseObject directly instead of using this helper.
        T rec;
        // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value, which does
        // not compile in a function returning T. After a failed parse the record is still
        // returned, so the caller's own checks run too; the JSON is printed to identify the input.
        EXPECT_TRUE(base.ParseObject(json, rec)) << json;
        return rec;
    }

    // Must stay declared before the reference below. Members are initialised in declaration order,
    // and the reference is bound to this object.
    COracleCloudInfrastructureParser parser;
    COracleCloudParser& base = parser;
};

// An instance as GET /instances/{id} answers it, with members the parser
// does not read (tags, nulls, nested objects).
const char* const kInstance = R"({
  "availabilityDomain": "Uocm:PHX-AD-1",
  "compartmentId": "ocid1.compartment.oc1..aaaa",
  "definedTags": {"Operations": {"CostCenter": "42"}},
  "displayName": "web-1",
  "extendedMetadata": {},
  "faultDomain": "FAULT-DOMAIN-2",
  "freeformTags": {"env": "prod"},
  "id": "ocid1.instance.oc1.phx.abcd",
  "imageId": "ocid1.image.oc1.phx.img1",
  "ipxeScript": null,
  "launchMode": "NATIVE",
  "launchOptions": {"bootVolumeType": "PARAVIRTUALIZED", "firmware": "UEFI_64"},
  "lifecycleState": "RUNNING",
  "metadata": {"ssh_authorized_keys": "ssh-rsa AAAA"},
  "region": "phx",
  "shape": "VM.Standard.E4.Flex",
  "shapeConfig": {"ocpus": 1.5, "memoryInGBs": 15.9, "networkingBandwidthInGbps": 1.5, "gpus": 0},
  "sourceDetails": {"sourceType": "image", "imageId": "ocid1.image.oc1.phx.nested"},
  "subnetId": "ocid1.subnet.oc1.phx.sub1",
  "timeCreated": "2020-01-02T03:04:05.678Z"
})";

// Reads the full instance body above and checks the members taken from it. Some keys feed two
// members (id, lifecycleState), some are rescaled (memory), and the subnet ends up in an interface
// entry instead of a member of its own.
TEST_F(OciParserTest, InstanceFillsItsMembersAndIgnoresTheRest) {
    SVMInfoLib vm = Parse<SVMInfoLib>(kInstance);
    EXPECT_EQ(vm.strAvailabilityDomain, "Uocm:PHX-AD-1");
    EXPECT_EQ(vm.strUserAccount, "ocid1.compartment.oc1..aaaa");
    EXPECT_EQ(vm.strLifecycleState, "RUNNING");
    // The same "lifecycleState" value goes into both members, so code reading either one sees the
    // same state.
    EXPECT_EQ(vm.strState, "RUNNING");
    EXPECT_EQ(vm.strShape, "VM.Standard.E4.Flex");
    // The fixture sends 1.5 OCPUs; the member is an integer and the fraction is cut off, not
    // rounded up to 2.
    EXPECT_EQ(vm.nOcpus, 1);
    // The gigabytes are truncated before they are scaled: 15.9 becomes 15, and 15 * 1024 = 15360.
    // Scaling first would give 16281.
    EXPECT_EQ(vm.ullMemoryInMB, 15360u);
    EXPECT_EQ(vm.strImageId, "ocid1.image.oc1.phx.img1");  // top level, not sourceDetails
    EXPECT_EQ(vm.strId, "ocid1.instance.oc1.phx.abcd");
    // The record's full name is the id again, not the display name.
    EXPECT_EQ(vm.strFullName, "ocid1.instance.oc1.phx.abcd");
    EXPECT_FALSE(vm.bIsTemplate);
    // The instance body carries one subnet id at top level, which becomes one interface entry. The
    // ASSERT stops the test before index 0 is used on an empty vector.
    ASSERT_EQ(vm.vecVnics.size(), 1u);
    EXPECT_EQ(vm.vecVnics[0].strSubnetId, "ocid1.subnet.oc1.phx.sub1");
    EXPECT_EQ(vm.strName, "web-1");
    EXPECT_EQ(vm.strLaunchMode, "NATIVE");
    EXPECT_EQ(vm.strRegion, "phx");
    // The conversion does not fill the operating system, so the member stays at its empty default.
    EXPECT_TRUE(vm.strOperatingSystem.empty());
}

// Runs the conversion twice on one record to show what is not reset between runs. A caller that
// reuses a record gets a second interface for the same subnet, and a template flag that was set
// once stays set.
TEST_F(OciParserTest, InstanceConversionAppendsAnInterfaceEachTimeAndOnlySetsTheTemplateFlag) {
    SVMInfoLib vm;
    vm.bIsTemplate = true;
    ASSERT_TRUE(base.ParseObject(kInstance, vm));
    ASSERT_TRUE(base.ParseObject(kInstance, vm));
    // Two conversions, two entries: the interface is appended without clearing the vector or
    // looking for a duplicate.
    EXPECT_EQ(vm.vecVnics.size(), 2u);
    EXPECT_TRUE(vm.bIsTemplate);  // an instance id does not clear it

    // The kind of resource is told from the id: an "ocid1.image." id turns the template flag on,
    // while the instance id above left it as it was.
    SVMInfoLib image = Parse<SVMInfoLib>(R"({"id": "ocid1.image.oc1.phx.xyz", "displayName": "Oracle-Linux"})");
    EXPECT_TRUE(image.bIsTemplate);
    ASSERT_EQ(image.vecVnics.size(), 1u);
    // The interface entry is added even when the JSON has no "subnetId"; it then holds an empty
    // id. Code that walks the interfaces of an image must expect that.
    EXPECT_TRUE(image.vecVnics[0].strSubnetId.empty());
}

// Covers how "shapeConfig" turns into an integer OCPU count and megabytes: truncation towards
// zero, limits at both ends, wrong types, and the difference between an empty object, which sets
// zeros, and no object at all, which changes nothing.
TEST_F(OciParserTest, InstanceShapeConfigFigures) {
    struct Case {
        const char* shapeConfig;  // value of "shapeConfig"
        int32_t ocpus;
        uint64_t memoryInMB;
    };
    // OCPUs are cut towards zero, so 0.9 gives 0 and -1.7 gives -1, and they stop at the int32
    // limits for 1e12 and -1e12. Memory is whole gigabytes times 1024: 0.5 gives 0, -4 gives 0
    // instead of a huge unsigned number, and 4194303 gives 4294966272, the last multiple below the
    // 32-bit limit. A string, a null or an absent key inside the object counts as 0.
    const Case cases[] = {
        {R"({"ocpus": 2, "memoryInGBs": 32})", 2, 32768},
        {R"({"ocpus": 0.9, "memoryInGBs": 0.5})", 0, 0},
        {R"({"ocpus": -1.7, "memoryInGBs": -4})", -1, 0},
        {R"({"ocpus": 1e12, "memoryInGBs": 4194303})", kInt32Max, 4294966272u},
        // Beyond what 32-bit megabytes can hold: saturates instead of wrapping.
        {R"({"ocpus": -1e12, "memoryInGBs": 4194304})", std::numeric_limits<int32_t>::min(), 4294967295u},
        {R"({"ocpus": 4, "memoryInGBs": 1e300})", 4, 4294967295u},
        {R"({"ocpus": "4", "memoryInGBs": null})", 0, 0},
        {R"({})", 0, 0},
    };
    for (const Case& c : cases) {
        SVMInfoLib vm;
        // 99 is not an expected result in any row, so a member the conversion forgot to write
        // fails the comparison. This matters most for the rows that expect 0.
        vm.nOcpus = 99;
        vm.ullMemoryInMB = 99;
        // The explicit std::string starts the concatenation; two character pointers cannot be
        // added. The closing brace completes the outer object around the row's text.
        ASSERT_TRUE(base.ParseObject(std::string(R"({"shapeConfig": )") + c.shapeConfig + "}", vm));
        EXPECT_EQ(vm.nOcpus, c.ocpus) << c.shapeConfig;
        EXPECT_EQ(vm.ullMemoryInMB, c.memoryInMB) << c.shapeConfig;
    }

    // Without an object there, both keep what they held.
    for (const char* json :
         {R"({"shape": "VM.Standard2.1"})", R"({"shapeConfig": null})", R"({"shapeConfig": [1, 2]})"}) {
        // Presets that differ from zero show that the figures are kept, not cleared. In the first
        // input only a shape name is present, and the instance conversion does not work out
        // figures from that name the way the shape listing does.
        SVMInfoLib vm;
        vm.nOcpus = 3;
        vm.ullMemoryInMB = 4096;
        ASSERT_TRUE(base.ParseObject(json, vm));
        EXPECT_EQ(vm.nOcpus, 3) << json;
        EXPECT_EQ(vm.ullMemoryInMB, 4096u) << json;
    }
}

// A listing is read page by page into one vector, so ParseList must append. Array elements that
// are not objects are dropped without making the call fail or leaving an empty record behind.
TEST_F(OciParserTest, InstanceListPageKeepsEarlierRecordsAndSkipsNonObjects) {
    // The single default record stands for the result of an earlier page and must still be at
    // index 0 afterwards.
    std::vector<SVMInfoLib> vms(1);
    ASSERT_TRUE(base.ParseList(R"([{"id": "ocid1.instance.a"}, 7, null, {"id": "ocid1.instance.b"}])", vms));
    // One earlier record plus two objects; the number 7 and the null add nothing.
    ASSERT_EQ(vms.size(), 3u);
    EXPECT_EQ(vms[1].strId, "ocid1.instance.a");
    EXPECT_EQ(vms[2].strId, "ocid1.instance.b");
}

// A number, object, array, boolean or null where a string is expected gives an empty string, and
// the parse as a whole still succeeds. No value is turned into text: the id 12 does not become
// "12".
TEST_F(OciParserTest, InstanceMembersOfAnotherTypeReadAsEmpty) {
    SVMInfoLib vm = Parse<SVMInfoLib>(
        R"({"id": 12, "displayName": {"a": 1}, "subnetId": ["x"], "lifecycleState": true, "region": null})");
    EXPECT_TRUE(vm.strId.empty());
    EXPECT_TRUE(vm.strName.empty());
    EXPECT_TRUE(vm.strLifecycleState.empty());
    EXPECT_TRUE(vm.strRegion.empty());
    // An unusable "subnetId" does not stop the interface from being added; only its id is empty.
    ASSERT_EQ(vm.vecVnics.size(), 1u);
    EXPECT_TRUE(vm.vecVnics[0].strSubnetId.empty());
}

// The size members: bytes of a volume from megabytes or else gigabytes, a
// backup's megabytes as sent. A negative size leaves the member as it was,
// one whose bytes do not fit in 64 bits gives the largest value; each is
// logged.
TEST_F(OciParserTest, SizesComeFromMegabytesFirstAndStayInRange) {
    // Equal to the 18446744073709551615 spelled out in the clamping message below.
    const uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Both expected messages are templates with a single %s for the JSON key that caused them, so
    // a row can state which of the two size keys must be blamed.
    const std::string negative = "Negative size in [%s]: the size is left as it was";
    const std::string clamped = "Size in [%s] does not fit in 64 bits of bytes: using 18446744073709551615";
    // Fills the template by cutting it around the placeholder: the text before "%s", then the key,
    // then everything from two characters further on. For the negative form and "sizeInMBs" this
    // gives "Negative size in [sizeInMBs]: the size is left as it was".
    auto line = [](const std::string& form, const char* key) {
        return form.substr(0, form.find("%s")) + key + form.substr(form.find("%s") + 2);
    };
    // One size input with its result. The figure is in bytes for a volume but in megabytes for a
    // backup, and an empty message means that nothing may be logged.
    struct Case {
        const char* sizes;
        uint64_t bytes;
        std::string logged;
        // The default lets the volume rows leave this out; only the last three rows set it.
        bool backup = false;  // the volume backup's megabytes rather than the volume's bytes
    };
    // Megabytes win when they are a usable non-zero number: 51200 * 1048576 = 53687091200, even
    // beside a "sizeInGBs" of 1. A 0 or a string there falls through to gigabytes, which lose
    // their fraction (16.7 counts as 16). With neither key the result is 0. A negative megabyte
    // figure does not fall through: the member keeps its 77 although 50 gigabytes are also given.
    // The largest fitting input, 17592186044415, is 2^44 - 1 megabytes, or 2^64 - 2^20 bytes.
    const Case cases[] = {
        {R"("sizeInMBs": 51200, "sizeInGBs": 50)", 53687091200ull, ""},
        {R"("sizeInMBs": 51200, "sizeInGBs": 1)", 53687091200ull, ""},
        {R"("sizeInMBs": 0, "sizeInGBs": 50)", 53687091200ull, ""},
        {R"("sizeInGBs": 50)", 53687091200ull, ""},
        {R"("sizeInGBs": 32768)", 35184372088832ull, ""},
        {R"("sizeInMBs": "51200", "sizeInGBs": 2)", 2147483648ull, ""},
        {R"("sizeInGBs": 16.7)", 16ull << 30, ""},
        {R"("sizeInGBs": 4294967296)", 1ull << 62, ""},
        {"\"a\": 1", 0, ""},
        // The last megabyte that fits, and the first that does not.
        {R"("sizeInMBs": 17592186044415)", kMax - (1ull << 20) + 1, ""},
        {R"("sizeInMBs": 17592186044416)", kMax, line(clamped, "sizeInMBs")},
        {R"("sizeInGBs": 99999999999999999999)", kMax, line(clamped, "sizeInGBs")},
        {R"("sizeInMBs": -5, "sizeInGBs": 50)", 77, line(negative, "sizeInMBs")},
        {R"("sizeInGBs": -1)", 77, line(negative, "sizeInGBs")},
        {R"("sizeInGBs": -9223372036854775808)", 77, line(negative, "sizeInGBs")},
        {R"("sizeInMBs": 1024)", 1024, "", true},
        {R"("sizeInMBs": -5)", 77, line(negative, "sizeInMBs"), true},
        {R"("sizeInMBs": 18446744073709551616)", kMax, line(clamped, "sizeInMBs"), true},
    };
    for (const Case& c : cases) {
        // Names the input in each failure of this iteration, including those from the checks
        // shared by both branches.
        SCOPED_TRACE(c.sizes);
        const std::string text = std::string("{") + c.sizes + "}";
        // A new capture for each row, opened before the parse, so that the line count further down
        // speaks for this row only.
        LogCapture log;
        uint64_t got = 0;
        // Both records get the same preset of 77, the value the negative rows expect to find
        // unchanged. The branches differ only in the record type and in the unit of the member
        // that is read back.
        if (c.backup) {
            SSnapshotInfoLib backup;
            backup.ullSize = 77;
            EXPECT_TRUE(base.ParseObject(text, backup));
            got = backup.ullSize;
        } else {
            SDiskInfoLib disk;
            disk.ullSizeInBytes = 77;
            EXPECT_TRUE(base.ParseObject(text, disk));
            got = disk.ullSizeInBytes;
        }
        EXPECT_EQ(got, c.bytes);
        // Exactly one line for a size that was refused or clamped and none otherwise. A row that
        // has both size keys must therefore not log twice.
        EXPECT_EQ(log.Lines().size(), c.logged.empty() ? 0u : 1u) << log.Text();
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
    }
}

// Presets three members a volume body must not affect and converts over them. They belong to the
// caller, who may have filled them before the volume was fetched, so a conversion that reset the
// record first would lose them.
TEST_F(OciParserTest, VolumeFillsItsMembersAndKeepsBootFlagAndIndex) {
    SDiskInfoLib disk;
    disk.bBootable = true;
    disk.nIndex = 3;
    disk.strDescription = "kept";
    ASSERT_TRUE(base.ParseObject(R"({
      "availabilityDomain": "Uocm:PHX-AD-1", "compartmentId": "ocid1.compartment.oc1..c",
      "definedTags": {}, "displayName": "data-1", "id": "ocid1.volume.oc1.phx.v1",
      "isHydrated": true, "kmsKeyId": null, "lifecycleState": "AVAILABLE", "sizeInGBs": 50,
      "sizeInMBs": 51200, "sourceDetails": null, "timeCreated": "2021-05-06T07:08:09.000Z",
      "vpusPerGB": 10, "autoTunedVpusPerGB": 10.0})",
                                 disk));
    EXPECT_EQ(disk.strCompartmentId, "ocid1.compartment.oc1..c");
    EXPECT_EQ(disk.strName, "data-1");
    EXPECT_EQ(disk.strAvailabilityDomain, "Uocm:PHX-AD-1");
    EXPECT_EQ(disk.strId, "ocid1.volume.oc1.phx.v1");
    EXPECT_EQ(disk.strFullName, "ocid1.volume.oc1.phx.v1");
    // A disk calls it status, while the JSON key is "lifecycleState" as for the other resources.
    EXPECT_EQ(disk.strStatus, "AVAILABLE");
    // From "sizeInMBs": 51200 * 1048576. The fixture's 50 gigabytes describe the same size.
    EXPECT_EQ(disk.ullSizeInBytes, 53687091200ull);
    // These three keep the values set before the call, since the JSON has no key that feeds them.
    EXPECT_TRUE(disk.bBootable);
    EXPECT_EQ(disk.nIndex, 3);
    EXPECT_EQ(disk.strDescription, "kept");
}

// Unlike a volume, whose size is converted to bytes, a backup keeps the megabytes as sent. The
// source volume comes from "volumeId", with "bootVolumeId" used only if the former gives no text.
TEST_F(OciParserTest, VolumeBackupKeepsMegabytesAndFallsBackToBootVolume) {
    SSnapshotInfoLib backup = Parse<SSnapshotInfoLib>(R"({
      "compartmentId": "ocid1.compartment.oc1..c", "displayName": "nightly", "expirationTime": null,
      "freeformTags": {}, "id": "ocid1.volumebackup.oc1.phx.b1", "lifecycleState": "AVAILABLE",
      "sizeInGBs": 1, "sizeInMBs": 1024, "sourceType": "MANUAL",
      "timeCreated": "2020-01-02T03:04:05.678Z", "type": "FULL", "uniqueSizeInGBs": 1,
      "volumeId": "ocid1.volume.oc1.phx.v1", "bootVolumeId": "ocid1.bootvolume.oc1.phx.unused"})");
    EXPECT_EQ(backup.strId, "ocid1.volumebackup.oc1.phx.b1");
    EXPECT_EQ(backup.strFullName, "ocid1.volumebackup.oc1.phx.b1");
    EXPECT_EQ(backup.strName, "nightly");
    // 2020-01-02T03:04:05 in UTC as seconds since the epoch: 1577923200 for midnight plus 11045
    // for 03:04:05. The .678 is dropped.
    EXPECT_EQ(backup.tTimeCreated, 1577934245);
    EXPECT_EQ(backup.strStatus, "AVAILABLE");
    // The value of "sizeInMBs" unchanged, neither bytes nor the gigabyte figure 1.
    EXPECT_EQ(backup.ullSize, 1024u);
    EXPECT_EQ(backup.strVolume, "ocid1.volume.oc1.phx.v1");
    // No key of the fixture sets this flag. It is the default of the record, which the conversion
    // leaves as it is.
    EXPECT_TRUE(backup.bCollocated);

    // Empty, null and absent are treated alike, so each of them leads to the boot volume's id.
    for (const char* json : {R"({"volumeId": "", "bootVolumeId": "ocid1.bootvolume.oc1.phx.bv"})",
                             R"({"volumeId": null, "bootVolumeId": "ocid1.bootvolume.oc1.phx.bv"})",
                             R"({"bootVolumeId": "ocid1.bootvolume.oc1.phx.bv"})"}) {
        EXPECT_EQ(Parse<SSnapshotInfoLib>(json).strVolume, "ocid1.bootvolume.oc1.phx.bv") << json;
    }
    // Only a time given as text is parsed. A number yields 0, even when it would be a valid count
    // of seconds.
    EXPECT_EQ(Parse<SSnapshotInfoLib>(R"({"timeCreated": 1577934245})").tTimeCreated, 0);
}

// The address, IQN and port are taken only when "attachmentType" is exactly "iscsi". The other
// types carry the same keys here, which shows that the type decides and not the presence of the
// keys.
TEST_F(OciParserTest, AttachmentReadsTargetDetailsOnlyForIscsi) {
    // The members common to the rows, without braces and without the type, so that the loop can
    // add "attachmentType" and close the object. The iSCSI keys are in here for the non-iSCSI rows
    // as well.
    const std::string common = R"("availabilityDomain": "Uocm:PHX-AD-1", "compartmentId": "ocid1.compartment.oc1..c",
      "device": "/dev/oracleoci/oraclevdb", "displayName": "att-1", "id": "ocid1.volumeattachment.oc1.phx.a1",
      "instanceId": "ocid1.instance.oc1.phx.i1", "isReadOnly": false, "isShareable": false,
      "lifecycleState": "ATTACHED", "timeCreated": "2021-05-06T07:08:09.000Z",
      "volumeId": "ocid1.volume.oc1.phx.v1", "ipv4": "169.254.2.2",
      "iqn": "iqn.2015-12.com.oracleiaas:abc", "port": 3260, "chapUsername": null)";
    struct Case {
        const char* type;
        const char* ipv4;
        const char* iqn;
        const char* port;
    };
    // The comparison is case-sensitive: "ISCSI" is treated like any other type and the old target
    // details survive. A record reused for an attachment of another type therefore still shows the
    // previous target.
    const Case cases[] = {
        {"iscsi", "169.254.2.2", "iqn.2015-12.com.oracleiaas:abc", "3260"},
        {"paravirtualized", "old-ip", "old-iqn", "old-port"},
        {"ISCSI", "old-ip", "old-iqn", "old-port"},
        {"emulated", "old-ip", "old-iqn", "old-port"},
    };
    for (const Case& c : cases) {
        SStorageAttachmentInfoLib att;
        // The index is not part of the JSON and must survive the conversion for each type; the
        // three "old-" texts reveal whether the iSCSI branch ran.
        att.nIndex = 5;
        att.strIpv4 = "old-ip";
        att.strIqn = "old-iqn";
        att.strPort = "old-port";
        ASSERT_TRUE(base.ParseObject("{" + common + R"(, "attachmentType": ")" + c.type + "\"}", att));
        EXPECT_EQ(att.strInstanceName, "ocid1.instance.oc1.phx.i1");
        EXPECT_EQ(att.strVolumeName, "ocid1.volume.oc1.phx.v1");
        EXPECT_EQ(att.strState, "ATTACHED");
        EXPECT_EQ(att.strName, "att-1");
        EXPECT_EQ(att.strId, "ocid1.volumeattachment.oc1.phx.a1");
        // The type is stored as sent, also when it is not recognised as iSCSI.
        EXPECT_EQ(att.strAttachmentType, c.type);
        EXPECT_EQ(att.strIpv4, c.ipv4) << c.type;
        EXPECT_EQ(att.strIqn, c.iqn) << c.type;
        EXPECT_EQ(att.strPort, c.port) << c.type;
        EXPECT_EQ(att.nIndex, 5);
    }

    // Boot-volume attachments name the volume differently; a port of the
    // wrong type reads as 0.
    SStorageAttachmentInfoLib boot = Parse<SStorageAttachmentInfoLib>(
        R"({"bootVolumeId": "ocid1.bootvolume.oc1.phx.bv", "attachmentType": "iscsi", "port": "3260"})");
    // With no "volumeId" present, the volume name is taken from "bootVolumeId".
    EXPECT_EQ(boot.strVolumeName, "ocid1.bootvolume.oc1.phx.bv");
    // The port is read as a number and then written as text, so the string "3260" counts as a
    // wrong type and becomes "0", not an empty text.
    EXPECT_EQ(boot.strPort, "0");
    // The port is not checked for range: -1 passes through as text.
    EXPECT_EQ(Parse<SStorageAttachmentInfoLib>(R"({"attachmentType": "iscsi", "port": -1})").strPort, "-1");
}

// A DB system is stored in a record made for another database service, so several values sit in
// members whose names say something else. Code reading such a record has to know this mapping,
// which the checks below spell out.
TEST_F(OciParserTest, DatabaseSystemIntoPlatformDatabaseRecord) {
    SOracleDBInstanceInfoLib db;
    db.strDescription = "kept";
    ASSERT_TRUE(base.ParseObject(R"({
      "availabilityDomain": "Uocm:PHX-AD-1", "backupSubnetId": "ocid1.subnet.oc1.phx.bk",
      "clusterName": null, "compartmentId": "ocid1.compartment.oc1..c", "cpuCoreCount": 4,
      "dataStoragePercentage": 80, "databaseEdition": "ENTERPRISE_EDITION", "displayName": "dbsys",
      "domain": "sub.vcn.oraclevcn.com", "hostname": "dbhost", "id": "ocid1.dbsystem.oc1.phx.d1",
      "lifecycleState": "AVAILABLE", "listenerPort": 1521, "nodeCount": 2, "shape": "VM.Standard2.4",
      "sshPublicKeys": ["ssh-rsa AAAA"], "subnetId": "ocid1.subnet.oc1.phx.s1",
      "timeCreated": "2020-01-02T03:04:05.678Z", "version": "19.0.0.0"})",
                                 db));
    EXPECT_EQ(db.strDatabaseId, "ocid1.dbsystem.oc1.phx.d1");
    EXPECT_EQ(db.strComputeSiteName, "Uocm:PHX-AD-1");
    // Holds the id of the backup subnet.
    EXPECT_EQ(db.strIbkup, "ocid1.subnet.oc1.phx.bk");
    // Holds the compartment id, not a storage container.
    EXPECT_EQ(db.strCloudStorageContainer, "ocid1.compartment.oc1..c");
    // Holds the CPU core count, 4 in the fixture; it has nothing to do with IP reservations here.
    EXPECT_EQ(db.nNumIpReservations, 4);
    EXPECT_EQ(db.strEdition, "ENTERPRISE_EDITION");
    EXPECT_EQ(db.strName, "dbsys");
    // The service name is the host name, while the display name goes into strName.
    EXPECT_EQ(db.strServiceName, "dbhost");
    EXPECT_EQ(db.strStatus, "AVAILABLE");
    EXPECT_EQ(db.nListenerPort, 1521);
    EXPECT_EQ(db.nNumNodes, 2);
    EXPECT_EQ(db.strShape, "VM.Standard2.4");
    // Holds the subnet id, not a database SID.
    EXPECT_EQ(db.strSid, "ocid1.subnet.oc1.phx.s1");
    EXPECT_EQ(db.tCreationTime, 1577934245);
    EXPECT_EQ(db.strVersion, "19.0.0.0");
    EXPECT_EQ(db.strDescription, "kept");
    // The JSON has no modification time that is read, so the member keeps its default of 0.
    EXPECT_EQ(db.tLastModifiedTime, 0);
}

// Shape name -> CPU count and memory in GB.
TEST(OciShapeTable, FiguresFromTheName) {
    // Each row gives one shape name and the results of two independent functions. They are checked
    // together because a name may yield a CPU count but no memory figure, as "VM.Standard.E2.1"
    // does.
    struct Case {
        const char* shape;
        int32_t cpus;
        int32_t memoryGB;
    };
    // The count is the number after the last dot: trailing letters are ignored ("4x" gives 4), a
    // sign is accepted, and no dot or no digits gives 0. For the VM shapes memory is a multiple of
    // that count: 7 GB each for Standard1 (2 gives 14), 15 GB for Standard2, DenseIO1 and DenseIO2
    // (16 gives 240). The BM rows have fixed totals, such as 768 for "BM.Standard2.52". A shape
    // without a known figure gives 0 GB.
    const Case cases[] = {
        {"VM.Standard1.2", 2, 14},
        {"VM.Standard1.16", 16, 112},
        {"VM.Standard2.4", 4, 60},
        {"VM.Standard2.8", 8, 120},
        {"VM.DenseIO2.16", 16, 240},
        {"VM.DenseIO1.4", 4, 60},
        {"BM.Standard1.36", 36, 256},
        {"BM.Standard2.52", 52, 768},
        {"BM.DenseIO2.52", 52, 768},
        {"BM.HighIO1.36", 36, 512},
        {"BM.DenseIO1.36", 36, 512},
        {"BM.GPU2.2", 2, 192},
        {"BM.GPU3.8", 8, 0},
        {"VM.Standard.E2.1", 1, 0},
        {"VM.Standard.E3.Flex", 0, 0},
        {"VM.Standard2.4x", 4, 60},
        {"VM.Standard2.-3", -3, -45},
        {"VMStandard", 0, 0},
        {"", 0, 0},
        {"VM.Standard2.", 0, 0},
        // Digit runs beyond int32 saturate, and so does the memory figure.
        {"VM.Standard2.99999999999999999999", kInt32Max, kInt32Max},
        {"VM.Standard1.-99999999999999999999", std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int32_t>::min()},
        {"BM.Standard1.99999999999", kInt32Max, 0},
    };
    // Both calls get the same name, and the name is printed on failure since the loop gives no
    // other hint which row broke.
    for (const Case& c : cases) {
        EXPECT_EQ(getNumCPUFromOCIShape(c.shape), c.cpus) << c.shape;
        EXPECT_EQ(getMemoryInGBsFromOCIShape(c.shape), c.memoryGB) << c.shape;
    }
}

// Checks the listing of shapes, where memory is stored in megabytes although the name-based
// function returns gigabytes. An element that is an object but has no usable name still makes a
// record, unlike the non-objects that a listing skips.
TEST_F(OciParserTest, ShapeListingFillsNameAndFiguresInMegabytes) {
    std::vector<SInstanceShapeInfoLib> shapes;
    ASSERT_TRUE(base.ParseList(R"([
      {"shape": "VM.Standard2.8", "ocpus": 8.0, "memoryInGBs": 120.0, "gpus": 0, "processorDescription": "x"},
      {"shape": "VM.Standard2.99999999999"},
      {"shape": 5}])",
                               shapes));
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].strName, "VM.Standard2.8");
    EXPECT_EQ(shapes[0].strUri, "VM.Standard2.8");
    EXPECT_EQ(shapes[0].nCpus, 8);
    // 120 GB * 1024 = 122880.
    EXPECT_EQ(shapes[0].nRamInMB, 122880);
    EXPECT_EQ(shapes[0].nIo, 0);
    // The second element has only a name. Its digit run is beyond int32, so the count stops at the
    // limit, and the memory stays there too instead of overflowing when it is scaled to megabytes.
    EXPECT_EQ(shapes[1].nCpus, kInt32Max);
    EXPECT_EQ(shapes[1].nRamInMB, kInt32Max);
    // The number 5 is not a shape name: the text is empty, and both figures are 0 as for an empty
    // name.
    EXPECT_TRUE(shapes[2].strName.empty());
    EXPECT_EQ(shapes[2].nCpus, 0);
    EXPECT_EQ(shapes[2].nRamInMB, 0);
}

// The same network reaches the parser in two forms, as a VCN body through ParseObject and as an
// item of a search result through ParseQueryResult. The id is under "id" in the first and under
// "identifier" in the second.
TEST_F(OciParserTest, VirtualCloudNetworkAndItsSearchItem) {
    SNetworkInfoLib vcn = Parse<SNetworkInfoLib>(R"({
      "cidrBlock": "10.0.0.0/16", "cidrBlocks": ["10.0.0.0/16"], "compartmentId": "ocid1.compartment.oc1..c",
      "displayName": "vcn-1", "dnsLabel": "vcn1", "id": "ocid1.vcn.oc1.phx.n1", "lifecycleState": "AVAILABLE",
      "vcnDomainName": "vcn1.oraclevcn.com", "freeformTags": {}})");
    EXPECT_EQ(vcn.strName, "vcn-1");
    EXPECT_EQ(vcn.strId, "ocid1.vcn.oc1.phx.n1");
    // Holds the domain name of the network, not its CIDR block, despite the member's name.
    EXPECT_EQ(vcn.strIpAddressPrefix, "vcn1.oraclevcn.com");
    EXPECT_TRUE(vcn.vecSubnets.empty());

    std::vector<SNetworkInfoLib> found;
    // The records come from the "items" array. The first item also has "id" and "vcnDomainName",
    // which must be ignored in this form, and the plain string between the two objects must be
    // skipped.
    ASSERT_TRUE(base.ParseQueryResult(R"({"items": [
      {"availabilityDomain": null, "compartmentId": "ocid1.compartment.oc1..c", "definedTags": {},
       "displayName": "vcn-1", "freeformTags": {}, "identifier": "ocid1.vcn.oc1.phx.n1",
       "lifecycleState": "AVAILABLE", "resourceType": "Vcn", "timeCreated": "2021-01-01T00:00:00.000Z",
       "id": "not-read", "vcnDomainName": "not-read"},
      "stray",
      {"displayName": "vcn-2", "identifier": "ocid1.vcn.oc1.phx.n2"}]})",
                                      found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].strName, "vcn-1");
    EXPECT_EQ(found[0].strId, "ocid1.vcn.oc1.phx.n1");
    // The search form does not supply a domain name, so callers that need one have to fetch the
    // network itself.
    EXPECT_TRUE(found[0].strIpAddressPrefix.empty());
    EXPECT_EQ(found[1].strId, "ocid1.vcn.oc1.phx.n2");
}

// Covers the full subnet body, then odd types, then the search form. The last fills only the id,
// the display name and the availability domain, so a subnet found by a search is far less complete
// than one that was fetched.
TEST_F(OciParserTest, SubnetAndItsSearchItem) {
    SSubnetInfoLib subnet = Parse<SSubnetInfoLib>(R"({
      "availabilityDomain": "Uocm:PHX-AD-1", "cidrBlock": "10.0.1.0/24", "compartmentId": "ocid1.compartment.oc1..c",
      "definedTags": {}, "dhcpOptionsId": "ocid1.dhcpoptions.oc1.phx.d", "displayName": "sub-1", "dnsLabel": "sub1",
      "freeformTags": {"k": "v"}, "id": "ocid1.subnet.oc1.phx.s1", "ipv6CidrBlock": null,
      "lifecycleState": "AVAILABLE", "prohibitInternetIngress": true, "prohibitPublicIpOnVnic": true,
      "routeTableId": "ocid1.routetable.oc1.phx.r", "securityListIds": ["ocid1.securitylist.a", 5, null,
      "ocid1.securitylist.b"], "subnetDomainName": "sub1.vcn1.oraclevcn.com",
      "timeCreated": "2021-01-01T00:00:00.000Z", "vcnId": "ocid1.vcn.oc1.phx.n1",
      "virtualRouterIp": "10.0.1.1", "virtualRouterMac": "00:00:17:00:00:01"})");
    EXPECT_EQ(subnet.strAvailabilityDomain, "Uocm:PHX-AD-1");
    EXPECT_EQ(subnet.strCidrBlock, "10.0.1.0/24");
    EXPECT_EQ(subnet.strCompartmentId, "ocid1.compartment.oc1..c");
    EXPECT_EQ(subnet.strDhcpOptionsId, "ocid1.dhcpoptions.oc1.phx.d");
    EXPECT_EQ(subnet.strDisplayName, "sub-1");
    EXPECT_EQ(subnet.strDnsLabel, "sub1");
    EXPECT_EQ(subnet.strId, "ocid1.subnet.oc1.phx.s1");
    EXPECT_EQ(subnet.strLifecycleState, "AVAILABLE");
    EXPECT_TRUE(subnet.bProhibitPublicIpOnVnic);
    EXPECT_EQ(subnet.strRouteTableId, "ocid1.routetable.oc1.phx.r");
    // The 5 and the null inside the array are skipped and the order of the strings is kept. The
    // extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the comma between the braces.
    EXPECT_EQ(subnet.vecSecurityListIds, (std::vector<std::string>{"ocid1.securitylist.a", "ocid1.securitylist.b"}));
    EXPECT_EQ(subnet.strSubnetDomainName, "sub1.vcn1.oraclevcn.com");
    EXPECT_EQ(subnet.strVcnId, "ocid1.vcn.oc1.phx.n1");
    EXPECT_EQ(subnet.strVirtualRouterIp, "10.0.1.1");
    EXPECT_EQ(subnet.strVirtualRouterMac, "00:00:17:00:00:01");
    EXPECT_EQ(subnet.strTimeCreated, "2021-01-01T00:00:00.000Z");

    // Flags of another type read false; a non-array list leaves the list alone.
    SSubnetInfoLib odd;
    // The preset entry shows whether a value that is not an array clears the list or leaves it. It
    // is left.
    odd.vecSecurityListIds = {"kept"};
    ASSERT_TRUE(
        base.ParseObject(R"({"prohibitPublicIpOnVnic": "true", "securityListIds": "ocid1.securitylist.a"})", odd));
    // The text "true" is not accepted as a boolean, so the flag is false.
    EXPECT_FALSE(odd.bProhibitPublicIpOnVnic);
    EXPECT_EQ(odd.vecSecurityListIds, std::vector<std::string>{"kept"});

    std::vector<SSubnetInfoLib> found;
    ASSERT_TRUE(base.ParseQueryResult(R"({"items": [
      {"availabilityDomain": "Uocm:PHX-AD-2", "compartmentId": "ocid1.compartment.oc1..c", "displayName": "sub-2",
       "identifier": "ocid1.subnet.oc1.phx.s2", "lifecycleState": "AVAILABLE", "resourceType": "Subnet",
       "id": "not-read", "cidrBlock": "not-read"},
      {"availabilityDomain": null, "displayName": "regional", "identifier": "ocid1.subnet.oc1.phx.s3"}]})",
                                      found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].strId, "ocid1.subnet.oc1.phx.s2");
    EXPECT_EQ(found[0].strDisplayName, "sub-2");
    EXPECT_EQ(found[0].strAvailabilityDomain, "Uocm:PHX-AD-2");
    EXPECT_TRUE(found[0].strCidrBlock.empty());
    // The item does contain a "compartmentId", but the search form does not read it.
    EXPECT_TRUE(found[0].strCompartmentId.empty());
    // A null availability domain gives an empty text, and the record is still added.
    EXPECT_TRUE(found[1].strAvailabilityDomain.empty());
}

// Covers an interface and the attachment that links it to an instance. They are separate records,
// tied together by the interface's id, which is strId in one and strVnicId in the other.
TEST_F(OciParserTest, NetworkInterfaceAndItsAttachment) {
    SVNicInfoLib vnic;
    // Not part of the interface's JSON. Preset to true so that a conversion that cleared it would
    // be noticed.
    vnic.bAssignPublicIp = true;
    ASSERT_TRUE(base.ParseObject(R"({
      "availabilityDomain": "Uocm:PHX-AD-1", "compartmentId": "ocid1.compartment.oc1..c", "displayName": "vnic-1",
      "hostnameLabel": "web1", "id": "ocid1.vnic.oc1.phx.v1", "isPrimary": true, "macAddress": "02:00:17:00:00:01",
      "nsgIds": [], "privateIp": "10.0.1.5", "publicIp": "129.146.1.2", "skipSourceDestCheck": false,
      "subnetId": "ocid1.subnet.oc1.phx.s1", "vlanId": null})",
                                 vnic));
    EXPECT_EQ(vnic.strId, "ocid1.vnic.oc1.phx.v1");
    EXPECT_EQ(vnic.strPrivateIp, "10.0.1.5");
    EXPECT_EQ(vnic.strSubnetId, "ocid1.subnet.oc1.phx.s1");
    // The name comes from "hostnameLabel". The "displayName" in the same body, "vnic-1", is not
    // used.
    EXPECT_EQ(vnic.strName, "web1");
    EXPECT_EQ(vnic.strMacAddress, "02:00:17:00:00:01");
    EXPECT_EQ(vnic.strPublicIp, "129.146.1.2");
    EXPECT_TRUE(vnic.bAssignPublicIp);

    SVnicAttachmentInfoLib att = Parse<SVnicAttachmentInfoLib>(R"({
      "availabilityDomain": "Uocm:PHX-AD-1", "compartmentId": "ocid1.compartment.oc1..c", "displayName": "att",
      "id": "ocid1.vnicattachment.oc1.phx.a1", "instanceId": "ocid1.instance.oc1.phx.i1",
      "lifecycleState": "ATTACHED", "nicIndex": 0, "subnetId": "ocid1.subnet.oc1.phx.s1",
      "timeCreated": "2021-01-01T00:00:00.000Z", "vlanTag": 0, "vnicId": "ocid1.vnic.oc1.phx.v1"})");
    EXPECT_EQ(att.strId, "ocid1.vnicattachment.oc1.phx.a1");
    EXPECT_EQ(att.strDisplayName, "att");
    EXPECT_EQ(att.strAvailabilityDomain, "Uocm:PHX-AD-1");
    EXPECT_EQ(att.strCompartmentId, "ocid1.compartment.oc1..c");
    EXPECT_EQ(att.strInstanceId, "ocid1.instance.oc1.phx.i1");
    EXPECT_EQ(att.strVnicId, "ocid1.vnic.oc1.phx.v1");
    EXPECT_EQ(att.strLifecycleState, "ATTACHED");
}

// Compartment, tenancy, region and availability domain in turn. What they share are the rules for
// plain strings and flags; the region record in addition accepts two different spellings of its
// keys.
TEST_F(OciParserTest, IdentityRecords) {
    SContainerInfoLib compartment;
    // A capacity is no part of the compartment's JSON, so the 7 must come out unchanged.
    compartment.ullMaxCapacity = 7;
    ASSERT_TRUE(base.ParseObject(R"({
      "compartmentId": "ocid1.tenancy.oc1..t", "definedTags": {}, "description": "Prod",
      "id": "ocid1.compartment.oc1..c", "inactiveStatus": null, "isAccessible": true,
      "lifecycleState": "ACTIVE", "name": "prod", "timeCreated": "2021-01-01T00:00:00.000Z"})",
                                 compartment));
    EXPECT_EQ(compartment.strName, "prod");
    EXPECT_EQ(compartment.strId, "ocid1.compartment.oc1..c");
    EXPECT_EQ(compartment.strDescription, "Prod");
    EXPECT_EQ(compartment.strLifecycleState, "ACTIVE");
    // For a compartment this is the id of its parent, here the tenancy, and not its own id.
    EXPECT_EQ(compartment.strCompartmentId, "ocid1.tenancy.oc1..t");
    EXPECT_EQ(compartment.ullMaxCapacity, 7u);

    // The tags object is read with the string reader and gives the empty text.
    STenancyInfoLib tenancy = Parse<STenancyInfoLib>(R"({
      "description": "Acme", "freeformTags": {"owner": "ops"}, "definedTags": {}, "homeRegionKey": "PHX",
      "id": "ocid1.tenancy.oc1..t", "name": "acme", "upiIdcsCompatibilityLayerEndpoint": null})");
    EXPECT_EQ(tenancy.strId, "ocid1.tenancy.oc1..t");
    EXPECT_EQ(tenancy.strName, "acme");
    EXPECT_EQ(tenancy.strHomeRegionKey, "PHX");
    EXPECT_EQ(tenancy.strDescription, "Acme");
    EXPECT_TRUE(tenancy.strFreeformTags.empty());

    std::vector<SRegionInfoLib> regions;
    ASSERT_TRUE(base.ParseList(R"([
      {"isHomeRegion": true, "regionKey": "PHX", "regionName": "us-phoenix-1", "status": "READY"},
      {"isHomeRegion": "true", "regionKey": "IAD", "regionName": "us-ashburn-1", "status": "IN_PROGRESS"}])",
                               regions));
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].strRegionKey, "PHX");
    EXPECT_EQ(regions[0].strRegionName, "us-phoenix-1");
    EXPECT_EQ(regions[0].strStatus, "READY");
    EXPECT_TRUE(regions[0].bIsHomeRegion);
    EXPECT_EQ(regions[1].strRegionName, "us-ashburn-1");
    EXPECT_FALSE(regions[1].bIsHomeRegion);  // a string is not a flag

    // The region listing itself names the members "key" and "name".
    std::vector<SRegionInfoLib> listed;
    // Either spelling fills the same two members, so callers need not know which request the
    // region came from: "regionKey" and "regionName" above, "key" and "name" here.
    ASSERT_TRUE(base.ParseList(R"([{"key": "FRA", "name": "eu-frankfurt-1"}])", listed));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].strRegionKey, "FRA");
    EXPECT_EQ(listed[0].strRegionName, "eu-frankfurt-1");

    std::vector<SAvailabilityDomainInfoLib> domains;
    ASSERT_TRUE(base.ParseList(
        R"([{"compartmentId": "ocid1.tenancy.oc1..t", "id": "ocid1.availabilitydomain.x", "name": "Uocm:PHX-AD-1"}])",
        domains));
    ASSERT_EQ(domains.size(), 1u);
    EXPECT_EQ(domains[0].strName, "Uocm:PHX-AD-1");
    // The compartment id is taken, while the "id" of the domain itself is in the JSON but not
    // checked here.
    EXPECT_EQ(domains[0].strCompartmentId, "ocid1.tenancy.oc1..t");
}

// The image as a record of its own, in contrast to the conversion that stores an image as a
// template in an instance record. Here the operating system and its version are filled.
TEST_F(OciParserTest, ImageFillsItsMembers) {
    SImageInfoLib image = Parse<SImageInfoLib>(R"({
      "agentFeatures": null, "baseImageId": "ocid1.image.oc1.phx.base", "billableSizeInGBs": 3,
      "compartmentId": "ocid1.compartment.oc1..c", "createImageAllowed": true, "displayName": "ol8",
      "id": "ocid1.image.oc1.phx.img", "launchMode": "PARAVIRTUALIZED",
      "launchOptions": {"networkType": "VFIO"}, "lifecycleState": "AVAILABLE", "listingType": null,
      "operatingSystem": "Oracle Linux", "operatingSystemVersion": "8", "sizeInMBs": 47694,
      "timeCreated": "2021-01-01T00:00:00.000Z"})");
    EXPECT_EQ(image.strBaseImageId, "ocid1.image.oc1.phx.base");
    EXPECT_EQ(image.strId, "ocid1.image.oc1.phx.img");
    EXPECT_EQ(image.strDisplayName, "ol8");
    EXPECT_EQ(image.strOperatingSystem, "Oracle Linux");
    EXPECT_EQ(image.strCompartmentId, "ocid1.compartment.oc1..c");
    EXPECT_EQ(image.strOperatingSystemVersion, "8");
    EXPECT_TRUE(image.bCreateImageAllowed);
    EXPECT_EQ(image.strTimeCreated, "2021-01-01T00:00:00.000Z");
    EXPECT_EQ(image.strLifecycleState, "AVAILABLE");
    EXPECT_EQ(image.strLaunchMode, "PARAVIRTUALIZED");

    // The flag needs a real JSON boolean, so 1 reads as false, and the version needs a string, so
    // the number 8 reads as empty.
    SImageInfoLib odd = Parse<SImageInfoLib>(R"({"createImageAllowed": 1, "operatingSystemVersion": 8})");
    EXPECT_FALSE(odd.bCreateImageAllowed);
    EXPECT_TRUE(odd.strOperatingSystemVersion.empty());
}

// Collects records with few members: instance credentials, a boot volume attachment, a storage
// bucket and an API error.
TEST_F(OciParserTest, SmallRecords) {
    SInstanceCredentialsInfoLib creds =
        Parse<SInstanceCredentialsInfoLib>(R"({"username": "opc", "password": "S3cr3t!"})");
    EXPECT_EQ(creds.strUserName, "opc");
    EXPECT_EQ(creds.strPassword, "S3cr3t!");

    SBootVolumeAttachmentInfo boot;
    // Skips the text step and hands a json_spirit object straight to Convert. The boolean about
    // encryption has no member to go to and must not disturb the others.
    ASSERT_TRUE(parser.Convert(json_spirit::mObject{{"id", "ocid1.bootvolumeattachment.a"},
                                                    {"displayName", "bva"},
                                                    {"instanceId", "ocid1.instance.i"},
                                                    {"bootVolumeId", "ocid1.bootvolume.b"},
                                                    {"lifecycleState", "ATTACHED"},
                                                    {"isPvEncryptionInTransitEnabled", false}},
                               boot));
    EXPECT_EQ(boot.strId, "ocid1.bootvolumeattachment.a");
    EXPECT_EQ(boot.strDisplayName, "bva");
    EXPECT_EQ(boot.strInstanceId, "ocid1.instance.i");
    EXPECT_EQ(boot.strBootVolumeId, "ocid1.bootvolume.b");
    EXPECT_EQ(boot.strLifecycleState, "ATTACHED");

    std::vector<SStorageBucketInfoLib> buckets;
    ASSERT_TRUE(base.ParseList(R"([{"compartmentId": "ocid1.compartment.oc1..c", "createdBy": "u",
      "definedTags": null, "etag": "e", "freeformTags": null, "name": "backups", "namespace": "ns",
      "timeCreated": "2021-01-01T00:00:00.000Z"}])",
                               buckets));
    ASSERT_EQ(buckets.size(), 1u);
    EXPECT_EQ(buckets[0].strName, "backups");
    EXPECT_EQ(buckets[0].strCompartmentId, "ocid1.compartment.oc1..c");

    SAPIErrorInfoLib error = Parse<SAPIErrorInfoLib>(
        R"({"code": "LimitExceeded", "message": "You have reached your service limit", "opc-request-id": "x"})");
    EXPECT_EQ(error.strCode, "LimitExceeded");
    EXPECT_EQ(error.strMessage, "You have reached your service limit");
    // An error body with a numeric code still parses, but the code is empty. Code that compares it
    // with texts such as "LimitExceeded" must allow for that.
    EXPECT_TRUE(Parse<SAPIErrorInfoLib>(R"({"code": 404, "message": null})").strCode.empty());
}

// Two conversions this parser takes from its base as they are. One fills the message record from
// an OCI error body; the other accepts a host object and changes nothing.
TEST_F(OciParserTest, InheritedConversionsStayInPlace) {
    // The error body of OCI reaches the last-error holder through the base's
    // message conversion.
    SMessageInfoLib message;
    EXPECT_TRUE(base.ParseObject(R"({"code": "NotAuthorizedOrNotFound", "message": "Not found"})", message));
    // The base's conversion stores the value as JSON text, so the quotation marks are part of the
    // message. The API error record, filled from the same key, holds the bare text.
    EXPECT_EQ(message.strMessage, "\"Not found\"");
    SHostInfoLib host;
    host.strName = "kept";
    // Returns true although nothing is read: success here says only that there was no error, not
    // that the host was filled.
    EXPECT_TRUE(parser.Convert(json_spirit::mObject{{"name", "x"}}, host));
    EXPECT_EQ(host.strName, "kept");
}

// The backup flag sits one level down, in an object whose key "dbBackupConfig" is also the name of
// the flag inside it. The first half checks the whole record; the table below then checks which
// key wins.
TEST_F(OciParserTest, DatabaseWithItsBackupConfiguration) {
    SOCIDatabaseInfoLib db;
    // The last backup is not part of the database's JSON. It belongs to the caller and must still
    // be there after the conversion.
    db.oLastBackup.strId = "ocid1.dbbackup.last";
    ASSERT_TRUE(base.ParseObject(R"({
      "characterSet": "AL32UTF8", "compartmentId": "ocid1.compartment.oc1..c",
      "connectionStrings": {"cdbDefault": "x", "allConnectionStrings": {}},
      "dbBackupConfig": {"autoBackupEnabled": true, "dbBackupConfig": true, "recoveryWindowInDays": 30},
      "dbHomeId": "ocid1.dbhome.oc1.phx.h", "dbName": "ORCL", "dbUniqueName": "ORCL_phx1",
      "dbWorkload": "OLTP", "id": "ocid1.database.oc1.phx.d", "lifecycleDetails": null,
      "lifecycleState": "AVAILABLE", "ncharacterSet": "AL16UTF16", "pdbName": "PDB1",
      "timeCreated": "2021-01-01T00:00:00.000Z"})",
                                 db));
    EXPECT_EQ(db.strCharacterSet, "AL32UTF8");
    EXPECT_EQ(db.strCompartmentId, "ocid1.compartment.oc1..c");
    EXPECT_TRUE(db.oDbBackupConfig.bDbBackupConfig);
    EXPECT_EQ(db.strDbHomeId, "ocid1.dbhome.oc1.phx.h");
    EXPECT_EQ(db.strDbName, "ORCL");
    EXPECT_EQ(db.strDbUniqueName, "ORCL_phx1");
    EXPECT_EQ(db.strDbWorkload, "OLTP");
    EXPECT_EQ(db.strId, "ocid1.database.oc1.phx.d");
    // A null reads as an empty text, the same as a value of another type.
    EXPECT_TRUE(db.strLifecycleDetails.empty());
    EXPECT_EQ(db.strLifecycleState, "AVAILABLE");
    EXPECT_EQ(db.strNcharacterSet, "AL16UTF16");
    EXPECT_EQ(db.strPdbName, "PDB1");
    EXPECT_EQ(db.strTimeCreated, "2021-01-01T00:00:00.000Z");
    EXPECT_EQ(db.oLastBackup.strId, "ocid1.dbbackup.last");

    // The flag is read under its own name inside the nested object, else from
    // the service's "autoBackupEnabled"; a nested value that is not an object
    // is skipped.
    struct Case {
        const char* config;
        bool expected;
    };
    // The flag's own name is looked up first, so false under "dbBackupConfig" beats true under
    // "autoBackupEnabled"; presence decides, not the value. When the nested value is true or null
    // instead of an object, the member keeps its preset.
    const Case cases[] = {
        {R"({"autoBackupEnabled": true})", true},
        {R"({"autoBackupEnabled": false})", false},
        {R"({"dbBackupConfig": false, "autoBackupEnabled": true})", false},
        {R"({"dbBackupConfig": false})", false},
        {"true", true},
        {"null", true},
    };
    for (const Case& c : cases) {
        SOCIDatabaseInfoLib other;
        // Starting from true, a false result can only come from the JSON. The last two rows expect
        // exactly this preset to remain.
        other.oDbBackupConfig.bDbBackupConfig = true;
        ASSERT_TRUE(base.ParseObject(std::string(R"({"dbBackupConfig": )") + c.config + "}", other));
        EXPECT_EQ(other.oDbBackupConfig.bDbBackupConfig, c.expected) << c.config;
    }
}

// The DB system in its own record type, where the members match the keys by name, unlike the
// mapping into the platform database record. Lists of ids and keys are filled as well.
TEST_F(OciParserTest, DatabaseSystemListing) {
    std::vector<SOCIDbSystemInfoLib> systems;
    ASSERT_TRUE(base.ParseList(R"([{
      "availabilityDomain": "Uocm:PHX-AD-1", "backupSubnetId": "ocid1.subnet.bk", "clusterName": "clu",
      "compartmentId": "ocid1.compartment.oc1..c", "cpuCoreCount": 4, "dataStoragePercentage": 80,
      "dataStorageSizeInGBs": 256, "databaseEdition": "ENTERPRISE_EDITION", "dbSystemOptions": {"storageManagement": "LVM"},
      "diskRedundancy": "HIGH", "displayName": "dbsys", "domain": "sub.vcn.oraclevcn.com", "hostname": "dbhost",
      "id": "ocid1.dbsystem.d", "lastPatchHistoryEntryId": "ocid1.patch.p", "licenseModel": "LICENSE_INCLUDED",
      "lifecycleDetails": "ok", "lifecycleState": "AVAILABLE", "listenerPort": 1521, "nodeCount": 2,
      "recoStorageSizeInGB": 256, "scanDnsRecordId": "ocid1.dns.s", "scanIpIds": ["ocid1.ip.1", "ocid1.ip.2"],
      "shape": "VM.Standard2.4", "sshPublicKeys": ["ssh-rsa AAAA", {"not": "a key"}], "subnetId": "ocid1.subnet.s",
      "timeCreated": "2021-01-01T00:00:00.000Z", "version": "19.0.0.0", "vipIds": ["ocid1.vip.1"],
      "memorySizeInGBs": 60.0, "dataStorageSizeInTBs": null}])",
                               systems));
    ASSERT_EQ(systems.size(), 1u);
    // Refers to the element inside the vector, which must not grow or shrink while the reference
    // is in use.
    const SOCIDbSystemInfoLib& s = systems[0];
    EXPECT_EQ(s.strAvailabilityDomain, "Uocm:PHX-AD-1");
    EXPECT_EQ(s.strBackupSubnetId, "ocid1.subnet.bk");
    EXPECT_EQ(s.strClusterName, "clu");
    EXPECT_EQ(s.strCompartmentId, "ocid1.compartment.oc1..c");
    EXPECT_EQ(s.nCpuCoreCount, 4);
    EXPECT_EQ(s.strDatabaseEdition, "ENTERPRISE_EDITION");
    EXPECT_EQ(s.nDataStoragePercentage, 80);
    EXPECT_EQ(s.nDataStorageSizeInGBs, 256);
    EXPECT_EQ(s.strDiskRedundancy, "HIGH");
    EXPECT_EQ(s.strDisplayName, "dbsys");
    EXPECT_EQ(s.strDomain, "sub.vcn.oraclevcn.com");
    EXPECT_EQ(s.strHostname, "dbhost");
    EXPECT_EQ(s.strId, "ocid1.dbsystem.d");
    EXPECT_EQ(s.strLastPatchHistoryEntryId, "ocid1.patch.p");
    EXPECT_EQ(s.strLicenseModel, "LICENSE_INCLUDED");
    EXPECT_EQ(s.strLifecycleDetails, "ok");
    EXPECT_EQ(s.strLifecycleState, "AVAILABLE");
    EXPECT_EQ(s.nListenerPort, 1521);
    EXPECT_EQ(s.nNodeCount, 2);
    EXPECT_EQ(s.nRecoStorageSizeInGB, 256);
    EXPECT_EQ(s.strScanDnsRecordId, "ocid1.dns.s");
    EXPECT_EQ(s.vecScanIpIds, (std::vector<std::string>{"ocid1.ip.1", "ocid1.ip.2"}));
    // The second array element is an object, not a string, and is dropped.
    EXPECT_EQ(s.vecSshPublicKeys, std::vector<std::string>{"ssh-rsa AAAA"});
    EXPECT_EQ(s.vecVipIds, std::vector<std::string>{"ocid1.vip.1"});
    EXPECT_EQ(s.strShape, "VM.Standard2.4");
    EXPECT_EQ(s.strSubnetId, "ocid1.subnet.s");
    EXPECT_EQ(s.strTimeCreated, "2021-01-01T00:00:00.000Z");
    EXPECT_EQ(s.strVersion, "19.0.0.0");

    // Counts of another type read 0; a real is truncated.
    SOCIDbSystemInfoLib odd = Parse<SOCIDbSystemInfoLib>(
        R"({"cpuCoreCount": "4", "nodeCount": 2.9, "listenerPort": null, "scanIpIds": {"a": "b"}})");
    // Integers follow a stricter rule than texts might suggest: the string "4" is not converted
    // and gives 0, while the real number 2.9 is accepted and cut to 2.
    EXPECT_EQ(odd.nCpuCoreCount, 0);
    EXPECT_EQ(odd.nNodeCount, 2);
    EXPECT_EQ(odd.nListenerPort, 0);
    // An object where an array is expected adds nothing to the list.
    EXPECT_TRUE(odd.vecScanIpIds.empty());
}

// Follows the parts of a DB system: its home, its nodes and a database backup. Home and nodes both
// refer to the system by "dbSystemId", while the backup refers to the database.
TEST_F(OciParserTest, DatabaseHomeNodeAndBackup) {
    SOCIDbHomeInfoLib home = Parse<SOCIDbHomeInfoLib>(R"({
      "compartmentId": "ocid1.compartment.oc1..c", "databaseSoftwareImageId": null, "dbHomeLocation": "/u01",
      "dbSystemId": "ocid1.dbsystem.d", "dbVersion": "19.12.0.0", "displayName": "home1", "id": "ocid1.dbhome.h",
      "lastPatchHistoryEntryId": "ocid1.patch.p", "lifecycleState": "AVAILABLE",
      "timeCreated": "2021-01-01T00:00:00.000Z"})");
    EXPECT_EQ(home.strCompartmentId, "ocid1.compartment.oc1..c");
    EXPECT_EQ(home.strDbSystemId, "ocid1.dbsystem.d");
    EXPECT_EQ(home.strDbVersion, "19.12.0.0");
    EXPECT_EQ(home.strDisplayName, "home1");
    EXPECT_EQ(home.strId, "ocid1.dbhome.h");
    EXPECT_EQ(home.strLastPatchHistoryEntryId, "ocid1.patch.p");
    EXPECT_EQ(home.strLifecycleState, "AVAILABLE");
    EXPECT_EQ(home.strTimeCreated, "2021-01-01T00:00:00.000Z");

    std::vector<SOCIDbNodeInfoLib> nodes;
    ASSERT_TRUE(base.ParseList(R"([
      {"backupVnicId": "ocid1.vnic.bk", "dbSystemId": "ocid1.dbsystem.d", "faultDomain": "FAULT-DOMAIN-1",
       "hostname": "dbhost1", "id": "ocid1.dbnode.n1", "lifecycleState": "AVAILABLE",
       "softwareStorageSizeInGB": 200, "timeCreated": "2021-01-01T00:00:00.000Z", "vnicId": "ocid1.vnic.v"},
      {"softwareStorageSizeInGB": "200"}])",
                               nodes));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].strBackupVnicId, "ocid1.vnic.bk");
    EXPECT_EQ(nodes[0].strDbSystemId, "ocid1.dbsystem.d");
    EXPECT_EQ(nodes[0].strHostname, "dbhost1");
    EXPECT_EQ(nodes[0].strId, "ocid1.dbnode.n1");
    EXPECT_EQ(nodes[0].strLifecycleState, "AVAILABLE");
    EXPECT_EQ(nodes[0].nSoftwareStorageSizeInGB, 200);
    EXPECT_EQ(nodes[0].strTimeCreated, "2021-01-01T00:00:00.000Z");
    EXPECT_EQ(nodes[0].strVnicId, "ocid1.vnic.v");
    // The second node sends its size as a string. The record is still created, with 0 for the
    // size.
    EXPECT_EQ(nodes[1].nSoftwareStorageSizeInGB, 0);

    SOCIDbBackupInfoLib backup = Parse<SOCIDbBackupInfoLib>(R"({
      "availabilityDomain": "Uocm:PHX-AD-1", "compartmentId": "ocid1.compartment.oc1..c",
      "databaseEdition": "ENTERPRISE_EDITION", "databaseId": "ocid1.database.d", "databaseSizeInGBs": 2.5,
      "displayName": "bk1", "id": "ocid1.dbbackup.b", "lifecycleDetails": null, "lifecycleState": "ACTIVE",
      "timeEnded": "2021-01-01T01:00:00.000Z", "timeStarted": "2021-01-01T00:00:00.000Z", "type": "FULL"})");
    EXPECT_EQ(backup.strAvailabilityDomain, "Uocm:PHX-AD-1");
    EXPECT_EQ(backup.strCompartmentId, "ocid1.compartment.oc1..c");
    EXPECT_EQ(backup.strDatabaseId, "ocid1.database.d");
    EXPECT_EQ(backup.strDisplayName, "bk1");
    EXPECT_EQ(backup.strId, "ocid1.dbbackup.b");
    EXPECT_TRUE(backup.strLifecycleDetails.empty());
    EXPECT_EQ(backup.strLifecycleState, "ACTIVE");
    // Backup times stay as the text OCI sent, unlike a volume backup's creation time, which is
    // turned into epoch seconds.
    EXPECT_EQ(backup.strTimeEnded, "2021-01-01T01:00:00.000Z");
    EXPECT_EQ(backup.strTimeStarted, "2021-01-01T00:00:00.000Z");
    EXPECT_EQ(backup.strType, "FULL");
}

// Every key of each conversion into its member: each fixture gives every key
// a value no other key holds, and each table names every member of the
// record, with kKept for those the conversion must leave alone.
using ocsdk_test::kKept;
using ocsdk_test::Row;
using ocsdk_test::Rows;

// Fixture for the table-driven tests. A row pairs a member with the text its value must have after
// the conversion, and the two helpers differ only in how the record gets filled: from a resource
// body or from a search item. A member added to a record needs a row here, otherwise the tables no
// longer describe the whole record.
class OciEveryKeyTest : public ::testing::Test {
protected:
    // Through the base, as the connection, queries and operations use it.
    template <typename R>
    void Expect(const std::string& fixture, const std::vector<Row<R>>& rows) {
        // R is named explicitly because the tests pass their rows as braced lists, from which a
        // type cannot be deduced; they name the record type at the call for the same reason.
        ocsdk_test::ExpectConversion<R>(base, fixture, rows);
    }

    // A search-service item, straight into a caller's record.
    template <typename R>
    void ExpectQueryItem(const std::string& fixture, const std::vector<Row<R>>& rows) {
        // This form of the helper takes the conversion as a function. It fills the helper's own
        // record, so values placed there beforehand remain visible where the conversion does not
        // write. ParseQueryResult would not do, since it adds new records to a vector.
        ocsdk_test::ExpectConversion(fixture, rows, [this](const std::string& text, R& rec) {
            json_spirit::mObject obj;
            // Text that does not parse gives false before ConvertQueryItem is reached, so a broken
            // fixture fails instead of looking like an untouched record.
            return NqJson::Unserialize(text, obj) && base.ConvertQueryItem(obj, rec);
        });
    }

    // Declared ahead of the reference that binds to it, for the same reason as in the other
    // fixture.
    COracleCloudInfrastructureParser parser;
    COracleCloudParser& base = parser;
};

// Turns the interface list into one comparable text. The separator follows each id instead of
// standing between ids, so one interface with an empty id gives ";" while no interface at all
// gives an empty text.
std::string SubnetIdsOfVnics(const SVMInfoLib& vm) {
    std::string out;
    for (const auto& v : vm.vecVnics) out += v.strSubnetId + ";";
    return out;
}

// What no OCI instance or image conversion touches.
std::vector<Row<SVMInfoLib>> UntouchedInstanceRows() {
    // Shared by the instance and the image test, as both fill the same record type. The three
    // vectors are compared by size only, so their rows expect "0" entries instead of the kept
    // marker.
    return {
        MEMBER(strReserved1, kKept),
        MEMBER(strReserved2, kKept),
        MEMBER(strOperatingSystem, kKept),
        MEMBER(strIpAddress, kKept),
        MEMBER(ullReserved, kKept),
        MEMBER(nAttachedVolumeCount, kKept),
        MEMBER(nVnicAttachmentCount, kKept),
        MEMBER(bReserved, kKept),
        MEMBER(strAdministratorPassword, kKept),
        MEMBER(bEnableRdp, kKept),
        MEMBER(nBootVolumeSizeInGBs, kKept),
        MEMBER(strVcableId, kKept),
        {"vecDisks", [](const SVMInfoLib& vm) { return std::to_string(vm.vecDisks.size()); }, "0"},
        {"vecSecurityGroups", [](const SVMInfoLib& vm) { return std::to_string(vm.vecSecurityGroups.size()); }, "0"},
        {"vecKeyPairs", [](const SVMInfoLib& vm) { return std::to_string(vm.vecKeyPairs.size()); }, "0"},
    };
}

// Complete table for an instance. The shared untouched rows and the rows listed here together
// cover the record. The nested image id in "sourceDetails" is a decoy: it must not replace the one
// at top level.
TEST_F(OciEveryKeyTest, Instance) {
    const char* fixture = R"({
      "availabilityDomain": "Uocm:PHX-AD-1", "compartmentId": "ocid1.compartment.oc1..c",
      "lifecycleState": "RUNNING", "shape": "VM.Standard.E4.Flex", "shapeConfig": {"ocpus": 3, "memoryInGBs": 48},
      "imageId": "ocid1.image.oc1.phx.img1", "id": "ocid1.instance.oc1.phx.i1",
      "subnetId": "ocid1.subnet.oc1.phx.s1", "displayName": "web-1", "launchMode": "NATIVE", "region": "phx",
      "faultDomain": "FAULT-DOMAIN-2", "sourceDetails": {"imageId": "ocid1.image.oc1.phx.nested"},
      "timeCreated": "2020-01-02T03:04:05.678Z"})";
    // Expected values are written as text also for numbers and flags. The 49152 is 48 GB * 1024,
    // and the template flag must be kept because the id is an instance's.
    Expect<SVMInfoLib>(fixture, Rows<SVMInfoLib>(UntouchedInstanceRows(),
                                                 {
                                                     MEMBER(strName, "web-1"),
                                                     MEMBER(strId, "ocid1.instance.oc1.phx.i1"),
                                                     MEMBER(strUserAccount, "ocid1.compartment.oc1..c"),
                                                     MEMBER(strAvailabilityDomain, "Uocm:PHX-AD-1"),
                                                     MEMBER(strImageId, "ocid1.image.oc1.phx.img1"),
                                                     MEMBER(strLaunchMode, "NATIVE"),
                                                     MEMBER(strRegion, "phx"),
                                                     MEMBER(nOcpus, "3"),
                                                     MEMBER(ullMemoryInMB, "49152"),
                                                     MEMBER(strState, "RUNNING"),
                                                     MEMBER(strFullName, "ocid1.instance.oc1.phx.i1"),
                                                     MEMBER(bIsTemplate, kKept),
                                                     MEMBER(strShape, "VM.Standard.E4.Flex"),
                                                     MEMBER(strLifecycleState, "RUNNING"),
                                                     {"vecVnics", SubnetIdsOfVnics, "ocid1.subnet.oc1.phx.s1;"},
                                                 }));
}

// The same conversion given an image. It shows a difference that matters when a record is reused:
// texts whose key is missing are overwritten with an empty text, but the OCPU and memory figures
// are kept when there is no "shapeConfig".
TEST_F(OciEveryKeyTest, ImageAsTemplate) {
    const char* fixture = R"({
      "compartmentId": "ocid1.compartment.oc1..c", "lifecycleState": "AVAILABLE", "id": "ocid1.image.oc1.phx.img2",
      "displayName": "Oracle-Linux-8", "launchMode": "PARAVIRTUALIZED", "operatingSystem": "Oracle Linux"})";
    // The fixture's "operatingSystem" is not taken over; its row, among the shared ones, expects
    // the kept value. The ";" for the interfaces stands for the single entry with an empty subnet
    // id.
    Expect<SVMInfoLib>(fixture,
                       Rows<SVMInfoLib>(UntouchedInstanceRows(), {
                                                                     MEMBER(strName, "Oracle-Linux-8"),
                                                                     MEMBER(strId, "ocid1.image.oc1.phx.img2"),
                                                                     MEMBER(strUserAccount, "ocid1.compartment.oc1..c"),
                                                                     MEMBER(strAvailabilityDomain, ""),
                                                                     MEMBER(strImageId, ""),
                                                                     MEMBER(strLaunchMode, "PARAVIRTUALIZED"),
                                                                     MEMBER(strRegion, ""),
                                                                     MEMBER(nOcpus, kKept),
                                                                     MEMBER(ullMemoryInMB, kKept),
                                                                     MEMBER(strState, "AVAILABLE"),
                                                                     MEMBER(strFullName, "ocid1.image.oc1.phx.img2"),
                                                                     MEMBER(bIsTemplate, "true"),
                                                                     MEMBER(strShape, ""),
                                                                     MEMBER(strLifecycleState, "AVAILABLE"),
                                                                     {"vecVnics", SubnetIdsOfVnics, ";"},
                                                                 }));
}

// The fixture contains a "description", yet the member of that name must be kept: a matching name
// does not mean that the key is read.
TEST_F(OciEveryKeyTest, Volume) {
    const char* fixture = R"({
      "compartmentId": "ocid1.compartment.oc1..c", "displayName": "data-1", "sizeInMBs": 51200, "sizeInGBs": 50,
      "availabilityDomain": "Uocm:PHX-AD-1", "id": "ocid1.volume.oc1.phx.v1", "lifecycleState": "AVAILABLE",
      "description": "not-read", "isHydrated": true})";
    // The size is 51200 megabytes in bytes. Members such as the iSCSI address and the index belong
    // to other steps than reading a volume and are expected unchanged.
    Expect<SDiskInfoLib>(
        fixture, {
                     MEMBER(strName, "data-1"),
                     MEMBER(strId, "ocid1.volume.oc1.phx.v1"),
                     MEMBER(strFullName, "ocid1.volume.oc1.phx.v1"),
                     MEMBER(strUserAccount, kKept),
                     MEMBER(strReserved1, kKept),
                     MEMBER(strReserved2, kKept),
                     MEMBER(strCompartmentId, "ocid1.compartment.oc1..c"),
                     MEMBER(strDescription, kKept),
                     MEMBER(strStorageProperty, kKept),
                     MEMBER(strAvailabilityDomain, "Uocm:PHX-AD-1"),
                     MEMBER(strIscsiIpPort, kKept),
                     MEMBER(strIscsiIqn, kKept),
                     MEMBER(nIndex, kKept),
                     MEMBER(ullSizeInBytes, "53687091200"),
                     MEMBER(bReserved, kKept),
                     MEMBER(bBootable, kKept),
                     MEMBER(strStatus, "AVAILABLE"),
                     {"vecSnapshots", [](const SDiskInfoLib& d) { return std::to_string(d.vecSnapshots.size()); }, "0"},
                 });
}

// Both volume ids are present, so the table also proves the order: the boot volume's id, marked as
// unused, must not show up.
TEST_F(OciEveryKeyTest, VolumeBackup) {
    const char* fixture = R"({
      "id": "ocid1.volumebackup.oc1.phx.b1", "displayName": "nightly", "timeCreated": "2020-01-02T03:04:05.678Z",
      "lifecycleState": "AVAILABLE", "sizeInMBs": 1024, "sizeInGBs": 1, "volumeId": "ocid1.volume.oc1.phx.v1",
      "bootVolumeId": "ocid1.bootvolume.oc1.phx.unused", "type": "FULL"})";
    // The size stays 1024, in megabytes, and the time is in epoch seconds. The collocation flag is
    // among the kept members, so the true seen in the other backup test is the record's default.
    Expect<SSnapshotInfoLib>(fixture, {
                                          MEMBER(strName, "nightly"),
                                          MEMBER(strId, "ocid1.volumebackup.oc1.phx.b1"),
                                          MEMBER(strFullName, "ocid1.volumebackup.oc1.phx.b1"),
                                          MEMBER(strReserved, kKept),
                                          MEMBER(tTimeCreated, "1577934245"),
                                          MEMBER(bReserved, kKept),
                                          MEMBER(strStatus, "AVAILABLE"),
                                          MEMBER(ullSize, "1024"),
                                          MEMBER(strVolume, "ocid1.volume.oc1.phx.v1"),
                                          MEMBER(strDescription, kKept),
                                          MEMBER(bCollocated, kKept),
                                      });
}

// With the type "iscsi" the three target members are filled as well. The port arrives as a number
// and is compared as the text the record holds. The "device" path has no member.
TEST_F(OciEveryKeyTest, IscsiAttachment) {
    const char* fixture = R"({
      "instanceId": "ocid1.instance.oc1.phx.i1", "volumeId": "ocid1.volume.oc1.phx.v1",
      "bootVolumeId": "ocid1.bootvolume.oc1.phx.unused", "lifecycleState": "ATTACHED", "displayName": "att-1",
      "id": "ocid1.volumeattachment.oc1.phx.a1", "attachmentType": "iscsi", "ipv4": "169.254.2.2",
      "iqn": "iqn.2015-12.com.oracleiaas:abc", "port": 3260, "device": "/dev/oracleoci/oraclevdb"})";
    Expect<SStorageAttachmentInfoLib>(fixture, {
                                                   MEMBER(nIndex, kKept),
                                                   MEMBER(strVolumeName, "ocid1.volume.oc1.phx.v1"),
                                                   MEMBER(strInstanceName, "ocid1.instance.oc1.phx.i1"),
                                                   MEMBER(strState, "ATTACHED"),
                                                   MEMBER(strName, "att-1"),
                                                   MEMBER(strId, "ocid1.volumeattachment.oc1.phx.a1"),
                                                   MEMBER(strAttachmentType, "iscsi"),
                                                   MEMBER(strIpv4, "169.254.2.2"),
                                                   MEMBER(strIqn, "iqn.2015-12.com.oracleiaas:abc"),
                                                   MEMBER(strPort, "3260"),
                                               });
}

// Table for the mapping of a DB system into the platform database record. The long run of kept
// rows matters here: the record has many members that OCI has no value for, and they must not be
// blanked.
TEST_F(OciEveryKeyTest, DatabaseSystemAsPlatformDatabase) {
    const char* fixture = R"({
      "id": "ocid1.dbsystem.oc1.phx.d1", "availabilityDomain": "Uocm:PHX-AD-1",
      "backupSubnetId": "ocid1.subnet.oc1.phx.bk", "compartmentId": "ocid1.compartment.oc1..c", "cpuCoreCount": 4,
      "databaseEdition": "ENTERPRISE_EDITION", "displayName": "dbsys", "hostname": "dbhost",
      "lifecycleState": "AVAILABLE", "listenerPort": 1521, "nodeCount": 2, "shape": "VM.Standard2.4",
      "subnetId": "ocid1.subnet.oc1.phx.s1", "timeCreated": "2020-01-02T03:04:05.678Z", "version": "19.0.0.0",
      "domain": "not-read", "clusterName": "not-read-either"})";
    // The helper rows cover further members of the record that this test does not list itself. The
    // two "not-read" values in the fixture would show up in a row if a conversion began to use
    // "domain" or "clusterName".
    Expect<SOracleDBInstanceInfoLib>(fixture, Rows(ocsdk_test::DatabaseCreateOnlyRows(),
                                                   {
                                                       MEMBER(strName, "dbsys"),
                                                       MEMBER(strServiceName, "dbhost"),
                                                       MEMBER(strVersion, "19.0.0.0"),
                                                       MEMBER(strStatus, "AVAILABLE"),
                                                       MEMBER(strDescription, kKept),
                                                       MEMBER(strIdentityDomain, kKept),
                                                       MEMBER(tCreationTime, "1577934245"),
                                                       MEMBER(tLastModifiedTime, kKept),
                                                       MEMBER(strCreatedBy, kKept),
                                                       MEMBER(strSmPluginVersion, kKept),
                                                       MEMBER(strToolsVersion, kKept),
                                                       MEMBER(strBackupSupportedVersion, kKept),
                                                       MEMBER(strServiceUri, kKept),
                                                       MEMBER(strDatabaseId, "ocid1.dbsystem.oc1.phx.d1"),
                                                       MEMBER(nNumNodes, "2"),
                                                       MEMBER(strLevel, kKept),
                                                       MEMBER(strEdition, "ENTERPRISE_EDITION"),
                                                       MEMBER(strShape, "VM.Standard2.4"),
                                                       MEMBER(strSubscriptionType, kKept),
                                                       MEMBER(strCreationJobId, kKept),
                                                       MEMBER(nNumIpReservations, "4"),
                                                       MEMBER(strBackupDestination, kKept),
                                                       MEMBER(strCloudStorageContainer, "ocid1.compartment.oc1..c"),
                                                       MEMBER(bFailoverDatabase, kKept),
                                                       MEMBER(bRacDatabase, kKept),
                                                       MEMBER(strCurrentVersion, kKept),
                                                       MEMBER(strSid, "ocid1.subnet.oc1.phx.s1"),
                                                       MEMBER(strDemoPdb, kKept),
                                                       MEMBER(nListenerPort, "1521"),
                                                       MEMBER(strTimezone, kKept),
                                                       MEMBER(strCharset, kKept),
                                                       MEMBER(strNcharset, kKept),
                                                       MEMBER(bIsClone, kKept),
                                                       MEMBER(strCloneSupportedVersion, kKept),
                                                       MEMBER(strComputeSiteName, "Uocm:PHX-AD-1"),
                                                       MEMBER(strJaasInstancesUsingService, kKept),
                                                       MEMBER(strIbkup, "ocid1.subnet.oc1.phx.bk"),
                                                   }));
}

// One shape, then a network in both of its forms. The two network tables differ in the domain
// name, which is set from a VCN body but kept for a search item.
TEST_F(OciEveryKeyTest, ShapeAndNetworks) {
    // The JSON figures carry fractions on purpose: 122880 is 120 * 1024, whereas scaling 120.5
    // directly would give 123392.
    Expect<SInstanceShapeInfoLib>(R"({"shape": "VM.Standard2.8", "ocpus": 8.5, "memoryInGBs": 120.5})",
                                  {
                                      MEMBER(strName, "VM.Standard2.8"),
                                      MEMBER(strUri, "VM.Standard2.8"),
                                      MEMBER(nCpus, "8"),
                                      MEMBER(nRamInMB, "122880"),
                                      MEMBER(nIo, kKept),
                                  });

    // Here "identifier" is the decoy, as a VCN body must be read by its "id".
    const char* vcn = R"({"displayName": "vcn-1", "id": "ocid1.vcn.oc1.phx.n1", "vcnDomainName": "vcn1.oraclevcn.com",
      "identifier": "not-read", "cidrBlock": "10.0.0.0/16"})";
    Expect<SNetworkInfoLib>(
        vcn, {
                 MEMBER(strName, "vcn-1"),
                 MEMBER(strId, "ocid1.vcn.oc1.phx.n1"),
                 MEMBER(bPublicNaptEnabled, kKept),
                 MEMBER(strIpAddressPrefix, "vcn1.oraclevcn.com"),
                 {"vecSubnets", [](const SNetworkInfoLib& n) { return std::to_string(n.vecSubnets.size()); }, "0"},
             });
    // Now "id" is the decoy. The domain name is expected to be kept, not emptied, so a search item
    // can be converted over a record that already has one without losing it.
    ExpectQueryItem<SNetworkInfoLib>(
        R"({"displayName": "vcn-2", "identifier": "ocid1.vcn.oc1.phx.n2",
      "id": "not-read", "vcnDomainName": "not-read-either"})",
        {
            MEMBER(strName, "vcn-2"),
            MEMBER(strId, "ocid1.vcn.oc1.phx.n2"),
            MEMBER(bPublicNaptEnabled, kKept),
            MEMBER(strIpAddressPrefix, kKept),
            {"vecSubnets", [](const SNetworkInfoLib& n) { return std::to_string(n.vecSubnets.size()); }, "0"},
        });
}

// Full table for a subnet body, followed by the search form, for which most rows are kept: only
// the id, the display name and the availability domain are written.
TEST_F(OciEveryKeyTest, Subnet) {
    const char* fixture = R"({
      "availabilityDomain": "Uocm:PHX-AD-1", "cidrBlock": "10.0.1.0/24", "compartmentId": "ocid1.compartment.oc1..c",
      "dhcpOptionsId": "ocid1.dhcpoptions.oc1.phx.d", "displayName": "sub-1", "dnsLabel": "sub1",
      "id": "ocid1.subnet.oc1.phx.s1", "lifecycleState": "AVAILABLE", "prohibitPublicIpOnVnic": true,
      "routeTableId": "ocid1.routetable.oc1.phx.r", "securityListIds": ["ocid1.securitylist.a", "ocid1.securitylist.b"],
      "subnetDomainName": "sub1.vcn1.oraclevcn.com", "vcnId": "ocid1.vcn.oc1.phx.n1",
      "virtualRouterIp": "10.0.1.1", "virtualRouterMac": "00:00:17:00:00:01",
      "timeCreated": "2021-01-01T00:00:00.000Z", "identifier": "not-read"})";
    // The security list ids are appended behind the entry that was already there, so converting
    // into a used record makes the list grow. The caller must clear it if only the new ids are
    // wanted.
    Expect<SSubnetInfoLib>(fixture,
                           {
                               MEMBER(strAvailabilityDomain, "Uocm:PHX-AD-1"),
                               MEMBER(strCidrBlock, "10.0.1.0/24"),
                               MEMBER(strCompartmentId, "ocid1.compartment.oc1..c"),
                               MEMBER(strDhcpOptionsId, "ocid1.dhcpoptions.oc1.phx.d"),
                               MEMBER(strDisplayName, "sub-1"),
                               MEMBER(strDnsLabel, "sub1"),
                               MEMBER(strId, "ocid1.subnet.oc1.phx.s1"),
                               MEMBER(strLifecycleState, "AVAILABLE"),
                               FLAG(bProhibitPublicIpOnVnic, "prohibitPublicIpOnVnic", "true"),
                               MEMBER(strRouteTableId, "ocid1.routetable.oc1.phx.r"),
                               MEMBER(vecSecurityListIds, "[<kept>,ocid1.securitylist.a,ocid1.securitylist.b]"),
                               MEMBER(strSubnetDomainName, "sub1.vcn1.oraclevcn.com"),
                               MEMBER(strVcnId, "ocid1.vcn.oc1.phx.n1"),
                               MEMBER(strVirtualRouterIp, "10.0.1.1"),
                               MEMBER(strVirtualRouterMac, "00:00:17:00:00:01"),
                               MEMBER(strTimeCreated, "2021-01-01T00:00:00.000Z"),
                           });
    // The list shows just its preset entry, as the search form does not touch it. The item's
    // "cidrBlock" is ignored even though the record has a member for it.
    ExpectQueryItem<SSubnetInfoLib>(R"({"identifier": "ocid1.subnet.oc1.phx.s2", "displayName": "sub-2",
      "availabilityDomain": "Uocm:PHX-AD-2", "id": "not-read", "cidrBlock": "not-read-either"})",
                                    {
                                        MEMBER(strAvailabilityDomain, "Uocm:PHX-AD-2"),
                                        MEMBER(strCidrBlock, kKept),
                                        MEMBER(strCompartmentId, kKept),
                                        MEMBER(strDhcpOptionsId, kKept),
                                        MEMBER(strDisplayName, "sub-2"),
                                        MEMBER(strDnsLabel, kKept),
                                        MEMBER(strId, "ocid1.subnet.oc1.phx.s2"),
                                        MEMBER(strLifecycleState, kKept),
                                        MEMBER(bProhibitPublicIpOnVnic, kKept),
                                        MEMBER(strRouteTableId, kKept),
                                        MEMBER(vecSecurityListIds, "[<kept>]"),
                                        MEMBER(strSubnetDomainName, kKept),
                                        MEMBER(strVcnId, kKept),
                                        MEMBER(strVirtualRouterIp, kKept),
                                        MEMBER(strVirtualRouterMac, kKept),
                                        MEMBER(strTimeCreated, kKept),
                                    });
}

// Three records that link a resource to an instance: the interface, its attachment and the boot
// volume attachment.
TEST_F(OciEveryKeyTest, NetworkInterfaceAndItsAttachment) {
    // The public address is filled, yet the flag for assigning one is kept: the flag is not
    // derived from the address.
    Expect<SVNicInfoLib>(R"({"id": "ocid1.vnic.oc1.phx.v1", "privateIp": "10.0.1.5",
      "subnetId": "ocid1.subnet.oc1.phx.s1", "hostnameLabel": "web1", "macAddress": "02:00:17:00:00:01",
      "publicIp": "129.146.1.2", "displayName": "not-read", "isPrimary": true})",
                         {
                             MEMBER(strName, "web1"),
                             MEMBER(strId, "ocid1.vnic.oc1.phx.v1"),
                             MEMBER(strPrivateIp, "10.0.1.5"),
                             MEMBER(strSubnetId, "ocid1.subnet.oc1.phx.s1"),
                             MEMBER(strPublicIp, "129.146.1.2"),
                             MEMBER(strMacAddress, "02:00:17:00:00:01"),
                             MEMBER(bAssignPublicIp, kKept),
                         });
    // An attachment body also names the subnet, but the record has no row for it; the subnet is
    // taken from the interface itself.
    Expect<SVnicAttachmentInfoLib>(R"({"id": "ocid1.vnicattachment.oc1.phx.a1", "displayName": "att",
      "availabilityDomain": "Uocm:PHX-AD-1", "compartmentId": "ocid1.compartment.oc1..c",
      "instanceId": "ocid1.instance.oc1.phx.i1", "vnicId": "ocid1.vnic.oc1.phx.v1", "lifecycleState": "ATTACHED",
      "subnetId": "not-read"})",
                                   {
                                       MEMBER(strId, "ocid1.vnicattachment.oc1.phx.a1"),
                                       MEMBER(strDisplayName, "att"),
                                       MEMBER(strAvailabilityDomain, "Uocm:PHX-AD-1"),
                                       MEMBER(strCompartmentId, "ocid1.compartment.oc1..c"),
                                       MEMBER(strInstanceId, "ocid1.instance.oc1.phx.i1"),
                                       MEMBER(strVnicId, "ocid1.vnic.oc1.phx.v1"),
                                       MEMBER(strLifecycleState, "ATTACHED"),
                                   });
    // Goes through the base reference with JSON text, whereas the other test of this record calls
    // Convert with an object built in code.
    Expect<SBootVolumeAttachmentInfo>(R"({"id": "ocid1.bootvolumeattachment.a", "displayName": "bva",
      "instanceId": "ocid1.instance.i", "bootVolumeId": "ocid1.bootvolume.b", "lifecycleState": "ATTACHED",
      "availabilityDomain": "not-read"})",
                                      {
                                          MEMBER(strId, "ocid1.bootvolumeattachment.a"),
                                          MEMBER(strDisplayName, "bva"),
                                          MEMBER(strInstanceId, "ocid1.instance.i"),
                                          MEMBER(strBootVolumeId, "ocid1.bootvolume.b"),
                                          MEMBER(strLifecycleState, "ATTACHED"),
                                      });
}

// Small records, one table each. Where a fixture holds a "not-read" value, that key occurs in the
// JSON but must not reach the record.
TEST_F(OciEveryKeyTest, IdentityAndStorageRecords) {
    // "clusterUuid" corresponds by name to a member of this record and is still not read, because
    // the OCI conversion fills only what a compartment has.
    Expect<SContainerInfoLib>(R"({"name": "prod", "id": "ocid1.compartment.oc1..c", "description": "Prod",
      "lifecycleState": "ACTIVE", "compartmentId": "ocid1.tenancy.oc1..t", "clusterUuid": "not-read"})",
                              {
                                  MEMBER(strName, "prod"),
                                  MEMBER(strId, "ocid1.compartment.oc1..c"),
                                  MEMBER(strClusterUuid, kKept),
                                  MEMBER(ullMaxCapacity, kKept),
                                  MEMBER(strDescription, "Prod"),
                                  MEMBER(strLifecycleState, "ACTIVE"),
                                  MEMBER(strCompartmentId, "ocid1.tenancy.oc1..t"),
                              });
    // The tags member is expected to be empty, not kept: the key is read as a string, and the
    // object found there overwrites the preset with an empty text.
    Expect<STenancyInfoLib>(R"({"id": "ocid1.tenancy.oc1..t", "name": "acme", "homeRegionKey": "PHX",
      "description": "Acme", "freeformTags": {"owner": "ops"}})",
                            {
                                MEMBER(strId, "ocid1.tenancy.oc1..t"),
                                MEMBER(strName, "acme"),
                                MEMBER(strDescription, "Acme"),
                                MEMBER(strHomeRegionKey, "PHX"),
                                MEMBER(strFreeformTags, ""),
                            });
    // Uses the subscription spelling of the keys. The flag row also names its JSON key, which the
    // plain member rows do not.
    Expect<SRegionInfoLib>(R"({"regionKey": "PHX", "regionName": "us-phoenix-1", "status": "READY",
      "isHomeRegion": true})",
                           {
                               MEMBER(strRegionKey, "PHX"),
                               MEMBER(strRegionName, "us-phoenix-1"),
                               MEMBER(strStatus, "READY"),
                               FLAG(bIsHomeRegion, "isHomeRegion", "true"),
                           });
    Expect<SAvailabilityDomainInfoLib>(R"({"name": "Uocm:PHX-AD-1", "compartmentId": "ocid1.tenancy.oc1..t",
      "id": "not-read"})",
                                       {
                                           MEMBER(strName, "Uocm:PHX-AD-1"),
                                           MEMBER(strCompartmentId, "ocid1.tenancy.oc1..t"),
                                       });
    Expect<SInstanceCredentialsInfoLib>(R"({"username": "opc", "password": "S3cr3t!"})",
                                        {
                                            MEMBER(strUserName, "opc"),
                                            MEMBER(strPassword, "S3cr3t!"),
                                        });
    Expect<SStorageBucketInfoLib>(R"({"name": "backups", "compartmentId": "ocid1.compartment.oc1..c",
      "namespace": "not-read"})",
                                  {
                                      MEMBER(strName, "backups"),
                                      MEMBER(strCompartmentId, "ocid1.compartment.oc1..c"),
                                  });
    Expect<SAPIErrorInfoLib>(R"({"code": "LimitExceeded", "message": "You have reached your service limit"})",
                             {
                                 MEMBER(strCode, "LimitExceeded"),
                                 MEMBER(strMessage, "You have reached your service limit"),
                             });
}

// Complete table for the image record. No row is marked as kept, so this conversion writes each
// member listed; the fixture's "sizeInMBs" has no counterpart.
TEST_F(OciEveryKeyTest, Image) {
    const char* fixture = R"({
      "baseImageId": "ocid1.image.oc1.phx.base", "id": "ocid1.image.oc1.phx.img", "displayName": "ol8",
      "operatingSystem": "Oracle Linux", "compartmentId": "ocid1.compartment.oc1..c", "operatingSystemVersion": "8",
      "createImageAllowed": true, "timeCreated": "2021-01-01T00:00:00.000Z", "lifecycleState": "AVAILABLE",
      "launchMode": "PARAVIRTUALIZED", "sizeInMBs": 47694})";
    Expect<SImageInfoLib>(fixture, {
                                       MEMBER(strBaseImageId, "ocid1.image.oc1.phx.base"),
                                       MEMBER(strCompartmentId, "ocid1.compartment.oc1..c"),
                                       MEMBER(strDisplayName, "ol8"),
                                       MEMBER(strId, "ocid1.image.oc1.phx.img"),
                                       MEMBER(strLifecycleState, "AVAILABLE"),
                                       MEMBER(strOperatingSystem, "Oracle Linux"),
                                       MEMBER(strOperatingSystemVersion, "8"),
                                       FLAG(bCreateImageAllowed, "createImageAllowed", "true"),
                                       MEMBER(strTimeCreated, "2021-01-01T00:00:00.000Z"),
                                       MEMBER(strLaunchMode, "PARAVIRTUALIZED"),
                                   });
}

// Complete table for the DB system record. The count and size values all differ (4, 80, 256, 1521,
// 2, 512), so two keys swapped in the conversion cannot pass unnoticed.
TEST_F(OciEveryKeyTest, DatabaseSystem) {
    const char* fixture = R"({
      "availabilityDomain": "Uocm:PHX-AD-1", "backupSubnetId": "ocid1.subnet.bk", "clusterName": "clu",
      "compartmentId": "ocid1.compartment.oc1..c", "cpuCoreCount": 4, "databaseEdition": "ENTERPRISE_EDITION",
      "dataStoragePercentage": 80, "dataStorageSizeInGBs": 256, "diskRedundancy": "HIGH", "displayName": "dbsys",
      "domain": "sub.vcn.oraclevcn.com", "hostname": "dbhost", "id": "ocid1.dbsystem.d",
      "lastPatchHistoryEntryId": "ocid1.patch.p", "licenseModel": "LICENSE_INCLUDED", "lifecycleDetails": "ok",
      "lifecycleState": "AVAILABLE", "listenerPort": 1521, "nodeCount": 2, "recoStorageSizeInGB": 512,
      "scanDnsRecordId": "ocid1.dns.s", "scanIpIds": ["ocid1.ip.1", "ocid1.ip.2"], "sshPublicKeys": ["ssh-rsa AAAA"],
      "vipIds": ["ocid1.vip.1"], "shape": "VM.Standard2.4", "subnetId": "ocid1.subnet.s",
      "timeCreated": "2021-01-01T00:00:00.000Z", "version": "19.0.0.0"})";
    // As with a subnet's security lists, the three lists are appended to and still show the preset
    // entry in front.
    Expect<SOCIDbSystemInfoLib>(fixture, {
                                             MEMBER(strAvailabilityDomain, "Uocm:PHX-AD-1"),
                                             MEMBER(strBackupSubnetId, "ocid1.subnet.bk"),
                                             MEMBER(strClusterName, "clu"),
                                             MEMBER(strCompartmentId, "ocid1.compartment.oc1..c"),
                                             MEMBER(strDatabaseEdition, "ENTERPRISE_EDITION"),
                                             MEMBER(strDiskRedundancy, "HIGH"),
                                             MEMBER(strDisplayName, "dbsys"),
                                             MEMBER(strDomain, "sub.vcn.oraclevcn.com"),
                                             MEMBER(strHostname, "dbhost"),
                                             MEMBER(strId, "ocid1.dbsystem.d"),
                                             MEMBER(strLastPatchHistoryEntryId, "ocid1.patch.p"),
                                             MEMBER(strLicenseModel, "LICENSE_INCLUDED"),
                                             MEMBER(strLifecycleDetails, "ok"),
                                             MEMBER(strLifecycleState, "AVAILABLE"),
                                             MEMBER(strScanDnsRecordId, "ocid1.dns.s"),
                                             MEMBER(strShape, "VM.Standard2.4"),
                                             MEMBER(strSubnetId, "ocid1.subnet.s"),
                                             MEMBER(strTimeCreated, "2021-01-01T00:00:00.000Z"),
                                             MEMBER(strVersion, "19.0.0.0"),
                                             MEMBER(vecScanIpIds, "[<kept>,ocid1.ip.1,ocid1.ip.2]"),
                                             MEMBER(vecSshPublicKeys, "[<kept>,ssh-rsa AAAA]"),
                                             MEMBER(vecVipIds, "[<kept>,ocid1.vip.1]"),
                                             MEMBER(nCpuCoreCount, "4"),
                                             MEMBER(nDataStoragePercentage, "80"),
                                             MEMBER(nDataStorageSizeInGBs, "256"),
                                             MEMBER(nListenerPort, "1521"),
                                             MEMBER(nNodeCount, "2"),
                                             MEMBER(nRecoStorageSizeInGB, "512"),
                                         });
}

// Only "dbBackupConfig" is given inside the nested object here; the fallback key has its own table
// in the other database test. The members of the last backup must be kept.
TEST_F(OciEveryKeyTest, DatabaseAndItsBackupConfiguration) {
    const char* fixture = R"({
      "characterSet": "AL32UTF8", "compartmentId": "ocid1.compartment.oc1..c",
      "dbBackupConfig": {"dbBackupConfig": true, "recoveryWindowInDays": 30}, "dbHomeId": "ocid1.dbhome.oc1.phx.h",
      "dbName": "ORCL", "dbUniqueName": "ORCL_phx1", "dbWorkload": "OLTP", "id": "ocid1.database.oc1.phx.d",
      "lifecycleDetails": "details", "lifecycleState": "AVAILABLE", "ncharacterSet": "AL16UTF16", "pdbName": "PDB1",
      "timeCreated": "2021-01-01T00:00:00.000Z"})";
    Expect<SOCIDatabaseInfoLib>(fixture, {
                                             MEMBER(strCharacterSet, "AL32UTF8"),
                                             MEMBER(strCompartmentId, "ocid1.compartment.oc1..c"),
                                             MEMBER(strDbHomeId, "ocid1.dbhome.oc1.phx.h"),
                                             MEMBER(strDbName, "ORCL"),
                                             MEMBER(strDbUniqueName, "ORCL_phx1"),
                                             MEMBER(strDbWorkload, "OLTP"),
                                             MEMBER(strId, "ocid1.database.oc1.phx.d"),
                                             MEMBER(strLifecycleDetails, "details"),
                                             MEMBER(strLifecycleState, "AVAILABLE"),
                                             MEMBER(strNcharacterSet, "AL16UTF16"),
                                             MEMBER(strPdbName, "PDB1"),
                                             MEMBER(strTimeCreated, "2021-01-01T00:00:00.000Z"),
                                             MEMBER(oDbBackupConfig.bDbBackupConfig, "true"),
                                             MEMBER(oLastBackup.strId, kKept),
                                             MEMBER(oLastBackup.strLifecycleState, kKept),
                                         });
    // Converts the nested object on its own as well, so a failure can be told apart: either the
    // flag is misread, or the database conversion does not pass the nested object on.
    Expect<SOCIDbBackupConfigLib>(R"({"dbBackupConfig": true, "recoveryWindowInDays": 30})",
                                  {
                                      FLAG(bDbBackupConfig, "dbBackupConfig", "true"),
                                  });
}

// Tables for the home, the node and the backup. Keys such as "dbHomeLocation", "faultDomain" and
// "databaseSizeInGBs" are in the fixtures without a matching row, as in the bodies the service
// sends.
TEST_F(OciEveryKeyTest, DatabaseHomeNodeAndBackup) {
    Expect<SOCIDbHomeInfoLib>(R"({"compartmentId": "ocid1.compartment.oc1..c", "dbSystemId": "ocid1.dbsystem.d",
      "dbVersion": "19.12.0.0", "displayName": "home1", "id": "ocid1.dbhome.h",
      "lastPatchHistoryEntryId": "ocid1.patch.p", "lifecycleState": "AVAILABLE",
      "timeCreated": "2021-01-01T00:00:00.000Z", "dbHomeLocation": "/u01"})",
                              {
                                  MEMBER(strCompartmentId, "ocid1.compartment.oc1..c"),
                                  MEMBER(strDbSystemId, "ocid1.dbsystem.d"),
                                  MEMBER(strDbVersion, "19.12.0.0"),
                                  MEMBER(strDisplayName, "home1"),
                                  MEMBER(strId, "ocid1.dbhome.h"),
                                  MEMBER(strLastPatchHistoryEntryId, "ocid1.patch.p"),
                                  MEMBER(strLifecycleState, "AVAILABLE"),
                                  MEMBER(strTimeCreated, "2021-01-01T00:00:00.000Z"),
                              });
    Expect<SOCIDbNodeInfoLib>(R"({"backupVnicId": "ocid1.vnic.bk", "dbSystemId": "ocid1.dbsystem.d",
      "hostname": "dbhost1", "id": "ocid1.dbnode.n1", "lifecycleState": "AVAILABLE", "softwareStorageSizeInGB": 200,
      "timeCreated": "2021-01-01T00:00:00.000Z", "vnicId": "ocid1.vnic.v", "faultDomain": "FAULT-DOMAIN-1"})",
                              {
                                  MEMBER(strBackupVnicId, "ocid1.vnic.bk"),
                                  MEMBER(strDbSystemId, "ocid1.dbsystem.d"),
                                  MEMBER(strHostname, "dbhost1"),
                                  MEMBER(strId, "ocid1.dbnode.n1"),
                                  MEMBER(strLifecycleState, "AVAILABLE"),
                                  MEMBER(strTimeCreated, "2021-01-01T00:00:00.000Z"),
                                  MEMBER(strVnicId, "ocid1.vnic.v"),
                                  MEMBER(nSoftwareStorageSizeInGB, "200"),
                              });
    // "lifecycleDetails" has a text here, while the other backup test sends null and expects an
    // empty value; together they cover both forms.
    Expect<SOCIDbBackupInfoLib>(R"({"availabilityDomain": "Uocm:PHX-AD-1",
      "compartmentId": "ocid1.compartment.oc1..c", "databaseId": "ocid1.database.d", "displayName": "bk1",
      "id": "ocid1.dbbackup.b", "lifecycleDetails": "details", "lifecycleState": "ACTIVE",
      "timeEnded": "2021-01-01T01:00:00.000Z", "timeStarted": "2021-01-01T00:00:00.000Z", "type": "FULL",
      "databaseSizeInGBs": 2.5})",
                                {
                                    MEMBER(strAvailabilityDomain, "Uocm:PHX-AD-1"),
                                    MEMBER(strCompartmentId, "ocid1.compartment.oc1..c"),
                                    MEMBER(strDatabaseId, "ocid1.database.d"),
                                    MEMBER(strDisplayName, "bk1"),
                                    MEMBER(strId, "ocid1.dbbackup.b"),
                                    MEMBER(strLifecycleDetails, "details"),
                                    MEMBER(strLifecycleState, "ACTIVE"),
                                    MEMBER(strTimeEnded, "2021-01-01T01:00:00.000Z"),
                                    MEMBER(strTimeStarted, "2021-01-01T00:00:00.000Z"),
                                    MEMBER(strType, "FULL"),
                                });
}

}  // namespace
