// The OCI query catalogue: each request sent, the instance detail fill, compartments, templates, shapes, namespace.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/OciQueriesFixture.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const std::string T = ScriptedConnection::kTenancy;
// The region the connection starts with. Calls that take no region are expected to go there.
const std::string P = ScriptedConnection::kRegion;
// Different from P, so a request that ignores the region it was given, or uses it where the
// connection's own belongs, shows up in the comparison.
const std::string R = "eu-frankfurt-1";
const std::string C = "ocid1.compartment.oc1..aaaacomp";
const std::string I = "ocid1.instance.oc1.phx.inst";
const std::string IMG = "ocid1.image.oc1.phx.img";
const std::string VOL = "ocid1.volume.oc1.phx.vol";
// Contains ".bootvolume.", which is what sends a disk lookup to the boot volume path; VOL has
// ".volume." in the same place and goes to the ordinary one.
const std::string BOOT = "ocid1.bootvolume.oc1.phx.boot";
const std::string AD = "Uocm:PHX-AD-1";
// Written out by hand instead of being computed from AD: the colon must appear as %3A in a query,
// and calling an encoder here could hide a mistake shared by the code and its test.
const std::string AD_Q = "Uocm%3APHX-AD-1";

using Q = COracleCloudInfrastructureQueries;

// Lists for collection paths, an empty object for single resources (an
// instance names its compartment).
ScriptedReply PlausibleReply(const RecordedRequest& r) {
    // The resource search answers with an object that wraps its results, not with a bare array.
    if (r.method == HTTP_REQ_POST) return ScriptedReply::Ok(R"({"items":[]})");
    // The namespace reply is a bare JSON string, quotes included. Its value turns up again in the
    // bucket listing path "/n/ns/b/".
    if (r.path == "/n") return ScriptedReply::Ok("\"ns\"");
    // The attachment lookup for a disk and an instance builds its second request from this
    // compartment. With a plain empty object the listing would have no compartment to name.
    if (r.path == "/20160918/instances/" + I) return ScriptedReply::Ok(R"({"compartmentId":")" + C + R"("})");
    // A query string marks a filtered listing, such as "/20160918/images?compartmentId=...".
    // Regions and region subscriptions are listings without one, so they are named explicitly.
    // Anything else, such as "/20160918/tenancies/" followed by an id, gets an empty object.
    const bool list = r.path.find('?') != std::string::npos || r.path == "/20160918/regions" ||
                      r.path.find("/regionSubscriptions") != std::string::npos;
    return ScriptedReply::Ok(list ? "[]" : "{}");
}

std::string G(int service, const std::string& region, const std::string& path) {
    // Must give the same text as Described() does for a recorded request: method, service number,
    // region and path, parted by single blanks. For example, G(7, P, "/n") gives "GET 7 ", then
    // the region, then " /n".
    return "GET " + std::to_string(service) + " " + region + " " + path;
}

// Compares the requests of each call, in order and in full, with the expected ones. The replies
// are bare, so most rows ignore what the call answers; the few that know the answer check it
// inside their lambda.
TEST(OciQueryCatalogueTest, EachOperationSendsItsRequest) {
    struct Row {
        const char* name;
        std::function<void(Q&)> call;
        // An empty list is an expectation too: the call must get by without sending anything, as
        // for key pairs and security groups.
        std::vector<std::string> requests;
        // States which region the connection is on after the call: P, its own, by default, or R if
        // this is set. Only the CheckIfDiskExists row sets it.
        bool regionStays = false;
    };
    const std::string api = "/20160918";
    // Some rows hold rules that are easy to miss. GetDCInfoList is given R but asks in P. The
    // bucket listing reads the namespace in P and lists in R. An ampersand in a compartment id is
    // encoded and sent, so "C&lifecycleState=X" cannot add a second filter. GetDiskInfo looks for
    // ".bootvolume." with its dots while GetVolumeInfo looks for the bare word, so "xbootvolumey"
    // is an ordinary volume to the first and a boot volume to the second.
    const std::vector<Row> rows = {
        // Identity
        {"CheckConnection", [](Q& q) { q.CheckConnection(); }, {G(6, P, api + "/tenancies/" + T)}},
        {"GetTenancy", [](Q& q) { STenancyInfoLib t; q.GetTenancy("ocid1.tenancy.oc1..other", t); },
         {G(6, P, api + "/tenancies/ocid1.tenancy.oc1..other")}},
        {"GetRegionInfoList", [](Q& q) { std::vector<SRegionInfoLib> l; q.GetRegionInfoList(l, 0); },
         {G(6, P, api + "/regions")}},
        {"GetSubscribedRegionInfoList",
         [](Q& q) { std::vector<SRegionInfoLib> l; q.GetSubscribedRegionInfoList(l, 0); },
         {G(6, P, api + "/tenancies/" + T + "/regionSubscriptions")}},
        {"GetDCInfoList", [](Q& q) { std::vector<SDataCenterInfoLib> l; q.GetDCInfoList(l, 0, 0, R); },
         {G(6, P, api + "/tenancies/" + T + "/regionSubscriptions")}},
        {"GetAvailabilityDomainList",
         [](Q& q) { std::vector<SAvailabilityDomainInfoLib> l; q.GetAvailabilityDomainList(l, 0, C, R); },
         {G(6, R, api + "/availabilityDomains?compartmentId=" + C)}},
        {"GetContainerInfo", [](Q& q) { SContainerInfoLib c; q.GetContainerInfo("n", C, c, 0, R); },
         {G(6, R, api + "/compartments/" + C)}},
        {"GetContainerInfoList", [](Q& q) { std::vector<SContainerInfoLib> l; q.GetContainerInfoList(l, C, 0, R); },
         {G(6, R, api + "/compartments?compartmentId=" + C), G(6, R, api + "/compartments/" + C)}},
        {"GetContainerInfoList root",
         [](Q& q) { std::vector<SContainerInfoLib> l; q.GetContainerInfoList(l, "", 0, R); },
         {G(6, R, api + "/compartments?compartmentId=" + T), G(6, R, api + "/compartments/" + T)}},
        {"GetHostInfo", [](Q& q) { SHostInfoLib h; q.GetHostInfo("", C, h, VM_PROP_ALL, R); },
         {G(6, R, api + "/compartments/" + C)}},
        {"GetHostInfo empty id", [](Q& q) { SHostInfoLib h; EXPECT_TRUE(q.GetHostInfo("", "", h, 0, R)); }, {}},
        {"GetHostInfoList", [](Q& q) { std::vector<SHostInfoLib> l; q.GetHostInfoList(l, "x", VM_PROP_ALL, R); },
         {G(6, R, api + "/compartments?compartmentId=" + T), G(6, R, api + "/compartments/" + T)}},
        // Compute
        {"GetVMInfo", [](Q& q) { SVMInfoLib v; q.GetVMInfo("n", I, v, 0, R); }, {G(3, R, api + "/instances/" + I)}},
        {"GetVMInfoListForHost", [](Q& q) { std::vector<SVMInfoLib> l; q.GetVMInfoListForHost(l, C, "n", 0, R); },
         {G(3, R, api + "/instances?compartmentId=" + C)}},
        {"GetVMInfoListForHost injected",
         [](Q& q) { std::vector<SVMInfoLib> l; q.GetVMInfoListForHost(l, "C&lifecycleState=X", "n", 0, R); },
         {G(3, R, api + "/instances?compartmentId=C%26lifecycleState%3DX")}},
        {"GetInstanceConfigJson", [](Q& q) { std::string j; q.GetInstanceConfigJson(I, j); },
         {G(3, P, api + "/instances/" + I)}},
        {"GetWindowsInstanceInitialCredentials",
         [](Q& q) { std::string u, p; q.GetWindowsInstanceInitialCredentials(I, u, p, R); },
         {G(3, R, api + "/instances/" + I + "/initialCredentials")}},
        {"WaitForBoot", [](Q& q) { SVMInfoLib v; v.strId = I; EXPECT_TRUE(q.WaitForBoot(v, 600, true, R)); },
         {G(3, R, api + "/instances/" + I + "/initialCredentials")}},
        {"GetTemplateInfoList", [](Q& q) { std::vector<SVMInfoLib> l; q.GetTemplateInfoList(l, C, 0, 0, R); },
         {G(3, R, api + "/images?compartmentId=" + C)}},
        {"GetTemplateInfoListFilterByName",
         [](Q& q) { std::vector<SVMInfoLib> l; q.GetTemplateInfoListFilterByName(l, "Oracle Linux 7.9", C, 0, 0, R); },
         {G(3, R, api + "/images?compartmentId=" + C + "&displayName=Oracle%20Linux%207.9")}},
        {"GetTemplateInfo", [](Q& q) { SVMInfoLib v; q.GetTemplateInfo(IMG, v, R); },
         {G(3, R, api + "/images/" + IMG)}},
        {"GetInstanceShapeListForImage",
         [](Q& q) { std::vector<SInstanceShapeInfoLib> l; q.GetInstanceShapeListForImage(l, C, IMG, AD, R); },
         {G(3, R, api + "/shapes?compartmentId=" + C + "&imageId=" + IMG + "&availabilityDomain=" + AD_Q)}},
        {"GetInstanceShapeList", [](Q& q) { std::vector<SInstanceShapeInfoLib> l; q.GetInstanceShapeList(l, C, R); },
         {G(3, R, api + "/shapes?compartmentId=" + C)}},
        {"GetKeyPairList", [](Q& q) { std::vector<SKeyPairInfoLib> l; EXPECT_TRUE(q.GetKeyPairList(l)); }, {}},
        {"GetSecurityGroupList",
         [](Q& q) { std::vector<SSecurityGroupInfoLib> l; EXPECT_TRUE(q.GetSecurityGroupList(l)); }, {}},
        // Network
        {"GetVnicAttachmentsInfoList",
         [](Q& q) { std::vector<SVnicAttachmentInfoLib> l; q.GetVnicAttachmentsInfoList(C, I, l, R); },
         {G(3, R, api + "/vnicAttachments?compartmentId=" + C + "&instanceId=" + I)}},
        {"GetVnicAttachmentsInfoList no instance",
         [](Q& q) { std::vector<SVnicAttachmentInfoLib> l; q.GetVnicAttachmentsInfoList(C, "", l, R); },
         {G(3, R, api + "/vnicAttachments?compartmentId=" + C)}},
        {"GetVNicInfolib", [](Q& q) { SVNicInfoLib v; q.GetVNicInfolib("ocid1.vnic.oc1.phx.n", v, R); },
         {G(3, R, api + "/vnics/ocid1.vnic.oc1.phx.n")}},
        {"GetNetworkList", [](Q& q) { std::vector<SNetworkInfoLib> l; q.GetNetworkList(l, C, AD, R); },
         {"POST 10 " + R + " /20180409/resources"}},
        // Block storage: ".bootvolume." for disks, "bootvolume" for the record lookups
        {"GetDiskInfo", [](Q& q) { SDiskInfoLib d; q.GetDiskInfo(VOL, d, 0, R); }, {G(3, R, api + "/volumes/" + VOL)}},
        {"GetDiskInfo boot", [](Q& q) { SDiskInfoLib d; q.GetDiskInfo(BOOT, d, 0, R); },
         {G(3, R, api + "/bootVolumes/" + BOOT)}},
        {"GetDiskInfo undotted", [](Q& q) { SDiskInfoLib d; q.GetDiskInfo("xbootvolumey", d, 0, R); },
         {G(3, R, api + "/volumes/xbootvolumey")}},
        {"GetVolumeInfo", [](Q& q) { SDiskInfoLib d; d.strId = VOL; q.GetVolumeInfo(d, 0); },
         {G(3, P, api + "/volumes/" + VOL)}},
        {"GetVolumeInfo undotted", [](Q& q) { SDiskInfoLib d; d.strId = "xbootvolumey"; q.GetVolumeInfo(d, 0); },
         {G(3, P, api + "/bootVolumes/xbootvolumey")}},
        {"CheckIfDiskExists boot", [](Q& q) { bool e = false; q.CheckIfDiskExists(BOOT, e, R); },
         {G(3, R, api + "/bootVolumes/" + BOOT)}, true},
        {"GetSnapshotInfoForSnapshotName",
         [](Q& q) { SSnapshotInfoLib s; q.GetSnapshotInfoForSnapshotName("ocid1.volumebackup.oc1.phx.b", s); },
         {G(3, P, api + "/volumeBackups/ocid1.volumebackup.oc1.phx.b")}},
        {"GetSnapshotInfoForSnapshotName boot",
         [](Q& q) { SSnapshotInfoLib s; q.GetSnapshotInfoForSnapshotName("ocid1.bootvolumebackup.oc1.phx.b", s); },
         {G(3, P, api + "/bootVolumeBackups/ocid1.bootvolumebackup.oc1.phx.b")}},
        {"GetStorageAttachmentInfo",
         [](Q& q) { std::vector<SStorageAttachmentInfoLib> l; q.GetStorageAttachmentInfo(C, I, l, 0, R); },
         {G(3, R, api + "/volumeAttachments?compartmentId=" + C + "&instanceId=" + I)}},
        {"GetBootVolumeAttachmentForInstance",
         [](Q& q) { SStorageAttachmentInfoLib a; EXPECT_FALSE(q.GetBootVolumeAttachmentForInstance(I, AD, C, a, R)); },
         {G(3, R, api + "/bootVolumeAttachments/?availabilityDomain=" + AD_Q + "&compartmentId=" + C +
                      "&instanceId=" + I)}},
        {"GetStorageAttachmentForDiskAndInstance",
         [](Q& q) { SStorageAttachmentInfoLib a; bool n = false; q.GetStorageAttachmentForDiskAndInstance(VOL, I, a, n, R); },
         {G(3, P, api + "/instances/" + I),
          G(3, R, api + "/volumeAttachments/?compartmentId=" + C + "&volumeId=" + VOL + "&instanceId=" + I)}},
        // Object storage
        {"GetNamespaceForTenant", [](Q& q) { std::string ns; q.GetNamespaceForTenant(ns); }, {G(7, P, "/n")}},
        {"GetBucketListForCompartment",
         [](Q& q) { std::vector<SStorageBucketInfoLib> l; q.GetBucketListForCompartment(l, C, 0, R); },
         {G(7, P, "/n"), G(7, R, "/n/ns/b/?compartmentId=" + C)}},
        // Database
        {"GetDbSystemList", [](Q& q) { std::vector<SOCIDbSystemInfoLib> l; q.GetDbSystemList(l, C); },
         {G(4, P, api + "/dbSystems?compartmentId=" + C)}},
        {"GetDatabaseList", [](Q& q) { std::vector<SOCIDatabaseInfoLib> l; q.GetDatabaseList(l, C, "home1"); },
         {G(4, P, api + "/databases?compartmentId=" + C + "&dbHomeId=home1")}},
        {"GetDbBackupList", [](Q& q) { std::vector<SOCIDbBackupInfoLib> l; q.GetDbBackupList(l, C, "db1"); },
         {G(4, P, api + "/backups?compartmentId=" + C + "&databaseId=db1")}},
        {"GetDbHomeList", [](Q& q) { std::vector<SOCIDbHomeInfoLib> l; q.GetDbHomeList(l, C, "sys1"); },
         {G(4, P, api + "/dbHomes?compartmentId=" + C + "&dbSystemId=sys1")}},
        {"GetDbNodeList", [](Q& q) { std::vector<SOCIDbNodeInfoLib> l; q.GetDbNodeList(l, C, "sys1"); },
         {G(4, P, api + "/dbNodes?compartmentId=" + C + "&dbSystemId=sys1")}},
        {"GetDatabaseInfo", [](Q& q) { SOCIDatabaseInfoLib d; q.GetDatabaseInfo(d, "db1"); },
         {G(4, P, api + "/databases/db1")}},
        {"GetDbBackupInfo", [](Q& q) { SOCIDbBackupInfoLib b; q.GetDbBackupInfo(b, "bk1"); },
         {G(4, P, api + "/backups/bk1")}},
    };
    COracleCloudInfrastructureParser parser;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedConnection connection(&parser);
        // Any request is answered, so a call that needs several steps runs to its end and all its
        // requests are recorded.
        connection.SetFallback(PlausibleReply);
        // A new object per row matters because the namespace is cached after a successful read.
        // With a shared one, the bucket row would no longer send "/n" once the namespace row had
        // run.
        Q q(&connection, &parser);
        row.call(q);
        // Comparing the whole vectors catches a missing, extra or reordered request as well as a
        // wrong one.
        EXPECT_EQ(row.requests, connection.Described());
        // A call that works in another region has to put the connection back afterwards, or the
        // next call without a region would go to the wrong place.
        EXPECT_EQ(row.regionStays ? R : P, connection.getRegion());
    }
}

// Adds nothing to the fixture but a suite name for this catalogue; the fixtures for instance
// details and compartments build on it.
class OciCatalogueTest : public OciQueriesFixture {};

// ---- instance lookup with the detail fill ----

// One instance with its image, credentials, three VNIC attachments, a volume
// attachment pair and a boot volume, all linked by identifier.
class OciInstanceDetailTest : public OciCatalogueTest {
protected:
    // Runs after the members have their default values, so the replies are built for the Windows
    // image and the attached boot volume.
    void SetUp() override { Script(conn); }

    // Takes the connection as a parameter so that a test can change the members and load a second
    // one. The replies are put together when this runs; changing imageId or imageOs later does not
    // alter what is already scripted.
    void Script(ScriptedConnection& target) const {
        const std::string api = "/20160918";
        // The compartment, availability domain and image id in this reply are what the later
        // requests are built from. If one of them were wrong, the follow-up would miss its
        // scripted path.
        target.OnGet(api + "/instances/" + I,
                     ScriptedReply::Ok(R"({"id":")" + I + R"(","compartmentId":")" + C + R"(","availabilityDomain":")" +
                                       AD + R"(","imageId":")" + imageId + R"(","displayName":"web"})"));
        // Registered under IMG whatever imageId holds, so with an empty imageId this reply simply
        // goes unused.
        target.OnGet(api + "/images/" + IMG, ScriptedReply::Ok(R"({"id":")" + IMG + R"(","operatingSystem":")" +
                                                               imageOs + R"(","lifecycleState":"AVAILABLE"})"));
        target.OnGet(api + "/instances/" + I + "/initialCredentials",
                     ScriptedReply::Ok(R"({"username":"opc","password":"S3cr3t-Pw"})"));
        // Two attached VNICs with a detached one between them. There is no script for "/vnics/n2",
        // so looking up the detached one would count as an unscripted request.
        target.OnGet(api + "/vnicAttachments?compartmentId=" + C + "&instanceId=" + I,
                     ScriptedReply::Ok(R"([{"vnicId":"n1","lifecycleState":"ATTACHED"},
                                         {"vnicId":"n2","lifecycleState":"DETACHED"},
                                         {"vnicId":"n3","lifecycleState":"ATTACHED"}])"));
        target.OnGet(api + "/vnics/n1", ScriptedReply::Ok(R"({"id":"n1","publicIp":"198.51.100.1"})"));
        target.OnGet(api + "/vnics/n3", ScriptedReply::Ok(R"({"id":"n3","publicIp":"198.51.100.3"})"));
        // The detached volume has no script of its own either. Only the attached one may lead to a
        // disk lookup.
        target.OnGet(api + "/volumeAttachments?compartmentId=" + C + "&instanceId=" + I,
                     ScriptedReply::Ok(R"([{"volumeId":")" + VOL + R"(","lifecycleState":"ATTACHED",
                                          "attachmentType":"iscsi","ipv4":"10.0.0.5","port":3260,"iqn":"iqn.vol"},
                                         {"volumeId":"ocid1.volume.oc1.phx.old","lifecycleState":"DETACHED"}])"));
        // The boot volume has a listing of its own, which needs the availability domain in encoded
        // form and has a slash before the question mark, unlike the two listings above.
        target.OnGet(
            api + "/bootVolumeAttachments/?availabilityDomain=" + AD_Q + "&compartmentId=" + C + "&instanceId=" + I,
            bootAttachments);
        target.OnGet(api + "/volumes/" + VOL, ScriptedReply::Ok(R"({"id":")" + VOL + R"(","sizeInGBs":50})"));
        target.OnGet(api + "/bootVolumes/" + BOOT, ScriptedReply::Ok(R"({"id":")" + BOOT + R"(","sizeInGBs":47})"));
    }

    std::string imageId = IMG;
    std::string imageOs = "Windows";
    // Kept apart from the other replies as a member. It describes one attached iSCSI boot volume
    // whose id leads to the last lookup scripted above.
    ScriptedReply bootAttachments = ScriptedReply::Ok(
        R"([{"bootVolumeId":")" + BOOT +
        R"(","lifecycleState":"ATTACHED","attachmentType":"iscsi","ipv4":"169.254.0.2","port":3260,"iqn":"iqn.boot"}])");
};

// Shows that the mask bits are independent and that their costs add up: 1 for the instance, 2 for
// guest info, 3 for the network and 4 for the disks make the 10 of the full mask. The instance is
// read once, however many bits are set, and the snapshot and host bits cost nothing.
TEST_F(OciInstanceDetailTest, EachMaskBitAddsItsRequests) {
    struct Case {
        UINT64 mask;
        size_t requests;
    };
    // instance; +image +credentials; +attachments +2 VNICs; +2 listings +2 disks
    const std::vector<Case> cases = {
        {0, 1},
        {VM_PROP_VM_GUEST_INFO, 3},
        {VM_PROP_VM_NW_LIST, 4},
        {VM_PROP_VM_DISK_LIST, 5},
        {VM_PROP_VM_SNAPSHOT_LIST | VM_PROP_VM_HOST_INFO, 1},
        {VM_PROP_ALL, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The scripted connection is shared by all the cases, so the recorded requests have to be
        // dropped, or the counts would pile up.
        conn.ClearRequests();
        SVMInfoLib vm;
        EXPECT_TRUE(queries->GetVMInfo("", I, vm, c.mask, ""));
        EXPECT_EQ(c.requests, conn.Requests().size());
        // The count alone could come out right with a wrong path among the requests; this makes
        // sure that each one met a scripted reply.
        EXPECT_EQ(0u, conn.UnscriptedCount());
        // Holds for a mask of 0 as well: the basic fields come from the instance reply and need no
        // bit.
        EXPECT_EQ("web", vm.strName);
    }
}

TEST_F(OciInstanceDetailTest, FullFillOfTheLinkedInstance) {
    SVMInfoLib vm;
    // The record starts with one disk and one VNIC, to show how the fill treats what is already
    // there.
    vm.vecDisks.resize(1);
    vm.vecDisks[0].strId = "already-there";
    vm.vecVnics.resize(1);  // the VNIC list is rebuilt, the disk list is not
    LogCapture log;
    // Asserted, because the checks below index into lists that a failed lookup could leave too
    // short.
    ASSERT_TRUE(queries->GetVMInfo("", I, vm, VM_PROP_ALL, ""));

    EXPECT_EQ("Windows", vm.strOperatingSystem);
    EXPECT_EQ("S3cr3t-Pw", vm.strAdministratorPassword);
    // The password is meant for the caller's record only; no line logged during the lookup may
    // contain it.
    EXPECT_EQ(std::string::npos, log.Text().find("S3cr3t-Pw"));

    // Two of the three attachments remain, in the order of the listing; the detached n2 is
    // dropped.
    ASSERT_EQ(2u, vm.vecVnics.size());
    EXPECT_EQ("n1", vm.vecVnics[0].strId);
    EXPECT_EQ("n3", vm.vecVnics[1].strId);
    EXPECT_EQ("198.51.100.3", vm.strIpAddress);
    // Counts the attachments listed, so the detached one is included and the number is larger than
    // the size of the VNIC list.
    EXPECT_EQ(3, vm.nVnicAttachmentCount);

    // The disk that was there, then the attached volume, then the boot volume. The detached volume
    // is left out.
    ASSERT_EQ(3u, vm.vecDisks.size());
    EXPECT_EQ("already-there", vm.vecDisks[0].strId);
    EXPECT_EQ(VOL, vm.vecDisks[1].strId);
    // Put together from two fields of the attachment, "ipv4" and "port", not from the volume's own
    // reply.
    EXPECT_EQ("10.0.0.5:3260", vm.vecDisks[1].strIscsiIpPort);
    EXPECT_EQ("iqn.vol", vm.vecDisks[1].strIscsiIqn);
    EXPECT_FALSE(vm.vecDisks[1].bBootable);
    EXPECT_EQ(BOOT, vm.vecDisks[2].strId);
    EXPECT_EQ("169.254.0.2:3260", vm.vecDisks[2].strIscsiIpPort);
    EXPECT_TRUE(vm.vecDisks[2].bBootable);
    // The reply gives the size in gigabytes and the record holds bytes: 47 times 2^30 is
    // 50465865728. The ULL suffix is needed, as the shift would overflow a 32-bit int.
    EXPECT_EQ(47ULL << 30, vm.vecDisks[2].ullSizeInBytes);
    EXPECT_EQ(3, vm.nAttachedVolumeCount);
}

// The id and region may be members of the record the lookup fills: the
// details are still asked for in the region and of the instance as passed.
TEST_F(OciInstanceDetailTest, IdAndRegionHeldInTheFilledRecordAreReadAsPassed) {
    // Adds a region to the instance reply that differs from the one asked for. Filling the record
    // overwrites vm.strRegion with it in the middle of the call.
    conn.Replace(HTTP_REQ_GET, "/20160918/instances/" + I,
                 ScriptedReply::Ok(R"({"id":")" + I + R"(","compartmentId":")" + C + R"(","availabilityDomain":")" +
                                   AD + R"(","imageId":")" + IMG + R"(","displayName":"web","region":"phx"})"));
    SVMInfoLib vm;
    vm.strId = I;
    vm.strRegion = "us-ashburn-1";
    // Both the id and the region passed in are fields of the record being filled. The lookup must
    // hold on to their values before it parses the first reply; otherwise the network and disk
    // requests would go to "phx".
    ASSERT_TRUE(queries->GetVMInfo("", vm.strId, vm, VM_PROP_VM_NW_LIST | VM_PROP_VM_DISK_LIST, vm.strRegion));
    EXPECT_EQ("phx", vm.strRegion);
    // Without this, a lookup that sent nothing would pass the loop below, which would have no
    // request to check.
    ASSERT_FALSE(conn.Requests().empty());
    for (const RecordedRequest& r : conn.Requests()) EXPECT_EQ("us-ashburn-1", r.region) << r.path;
}

// Traces three ways through the guest info step: an image of another system stops after the image,
// a Windows image goes on to the credentials, and an instance without an image stops at once. The
// lower-case "windows" shows that the comparison ignores case.
TEST_F(OciInstanceDetailTest, GuestInfoReadsCredentialsOnlyForWindowsImages) {
    struct Case {
        std::string imageId, os;
        std::vector<std::string> paths;
        std::string expectedOs;
    };
    const std::string inst = "/20160918/instances/" + I;
    const std::vector<Case> cases = {
        {IMG, "Oracle Linux", {inst, "/20160918/images/" + IMG}, "Oracle Linux"},
        {IMG, "windows", {inst, "/20160918/images/" + IMG, inst + "/initialCredentials"}, "windows"},
        {"", "Windows", {inst}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.os + " [" + c.imageId + "]");
        // Both members must be set before Script is called, because it copies them into the
        // replies.
        imageId = c.imageId;
        imageOs = c.os;
        // SetUp has already loaded the shared connection with the default image, so each case
        // scripts a connection of its own.
        ScriptedConnection connection(&parser);
        Script(connection);
        Q q(&connection, &parser);
        SVMInfoLib vm;
        // Shows that the field is reset even if no image is read: the case with an empty image id
        // expects an empty string, not "stale".
        vm.strOperatingSystem = "stale";
        ASSERT_TRUE(q.GetVMInfo("", I, vm, VM_PROP_VM_GUEST_INFO, ""));
        EXPECT_EQ(c.paths, connection.Paths());
        EXPECT_EQ(c.expectedOs, vm.strOperatingSystem);
    }
}

TEST_F(OciInstanceDetailTest, FailedBootAttachmentListingFailsAfterEarlierSteps) {
    const std::string path =
        "/20160918/bootVolumeAttachments/?availabilityDomain=" + AD_Q + "&compartmentId=" + C + "&instanceId=" + I;
    // A boot volume attachment has to be found: an empty listing that was answered successfully
    // fails the lookup just as a server error does.
    for (const ScriptedReply& reply : {ScriptedReply::Status(500), ScriptedReply::Ok("[]")}) {
        SCOPED_TRACE(reply.status);
        // The path was already scripted in SetUp, so its reply is replaced. The second round then
        // replaces the one from the first.
        conn.Replace(HTTP_REQ_GET, path, reply);
        SVMInfoLib vm;
        LogCapture log;
        EXPECT_FALSE(queries->GetVMInfo("", I, vm, VM_PROP_ALL, ""));
        EXPECT_TRUE(log.Contains("Failed to get storage attachment info"));
        // The operating system and both VNICs are already filled and stay, since nothing is rolled
        // back. A false answer therefore does not mean an untouched record.
        EXPECT_EQ("Windows", vm.strOperatingSystem);
        EXPECT_EQ(2u, vm.vecVnics.size());
        // The volume listing succeeded and held an attached volume, yet no disk was added: disks
        // go into the record only once the boot attachment is known as well.
        EXPECT_TRUE(vm.vecDisks.empty());
    }
}

// ---- instances of all compartments ----

class OciCompartmentsTest : public OciCatalogueTest {
protected:
    void SetUp() override {
        // The listing names the two children but not the tenancy itself, whose own record comes
        // from the separate request scripted next.
        conn.OnGet("/20160918/compartments?compartmentId=" + T,
                   ScriptedReply::Ok(R"([{"id":"c1","name":"dev"},{"id":"c2","name":"prod"}])"));
        conn.OnGet("/20160918/compartments/" + T, ScriptedReply::Ok(R"({"id":")" + T + R"(","name":"acme"})"));
        // Between them the three listings hold four instances, and i2 is terminated. i3 and i4
        // come without a lifecycle state, which must not keep them out of the result.
        conn.OnGet("/20160918/instances?compartmentId=c1", ScriptedReply::Ok(R"([{"id":"i1","lifecycleState":"RUNNING"},
                                         {"id":"i2","lifecycleState":"TERMINATED"}])"));
        conn.OnGet("/20160918/instances?compartmentId=c2", ScriptedReply::Ok(R"([{"id":"i3"}])"));
        conn.OnGet("/20160918/instances?compartmentId=" + T, ScriptedReply::Ok(R"([{"id":"i4"}])"));
    }
};

TEST_F(OciCompartmentsTest, ContainerListHoldsChildrenThenTheListedCompartment) {
    std::vector<SContainerInfoLib> list;
    // The empty parent id stands for the tenancy, so the requests go to the two replies scripted
    // in SetUp.
    ASSERT_TRUE(queries->GetContainerInfoList(list, "", 0, ""));
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ("dev", list[0].strName);
    // The listed compartment comes last, and the suffix marks it as the tenancy; the name in the
    // reply is just "acme".
    EXPECT_EQ("acme (root)", list[2].strName);

    conn.OnGet("/20160918/compartments?compartmentId=c1", ScriptedReply::Ok("[]"));
    conn.OnGet("/20160918/compartments/c1", ScriptedReply::Ok(R"({"id":"c1","name":"dev"})"));
    // Emptied by hand, so that the size below reflects only the call that follows.
    list.clear();
    ASSERT_TRUE(queries->GetContainerInfoList(list, "c1", 0, ""));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("dev", list[0].strName);  // no suffix for a compartment

    // The children of c2 can be listed, but its own record cannot be read. The child c9 stays in
    // the list although the call answers false.
    conn.OnGet("/20160918/compartments/c2", ScriptedReply::Status(404));
    conn.OnGet("/20160918/compartments?compartmentId=c2", ScriptedReply::Ok(R"([{"id":"c9"}])"));
    list.clear();
    LogCapture log;
    EXPECT_FALSE(queries->GetContainerInfoList(list, "c2", 0, ""));
    EXPECT_EQ(1u, list.size());
    EXPECT_TRUE(log.Contains("Failed to query root compartment info"));
}

TEST_F(OciCompartmentsTest, InstancesOfAllCompartments) {
    // Starts with one blank instance, which is gone from the result: this listing replaces the
    // caller's list, while the host listing further down appends to it.
    std::vector<SVMInfoLib> vms(1);
    ASSERT_TRUE(queries->GetVMInfoList(vms, VM_PROP_ALL, ""));
    // The order follows the compartments: dev, prod, then the tenancy. The terminated i2 is left
    // out.
    EXPECT_EQ((std::vector<std::string>{"i1", "i3", "i4"}), Ids(vms));
    // The full mask was passed, but none of the instances here has a detail reply scripted, so any
    // detail request would be counted.
    EXPECT_EQ(0u, conn.UnscriptedCount());  // no detail requests

    conn.Replace(HTTP_REQ_GET, "/20160918/instances?compartmentId=c2", ScriptedReply::Status(500));
    LogCapture log;
    EXPECT_FALSE(queries->GetVMInfoList(vms, 0, ""));
    // The walk stops at the first compartment that fails. i1 had been collected by then and is
    // kept; the tenancy is not reached, so i4 is missing.
    EXPECT_EQ((std::vector<std::string>{"i1"}), Ids(vms));
    EXPECT_TRUE(log.Contains("Failed to get vmlist for compartment prod"));
}

TEST_F(OciCompartmentsTest, FailedCompartmentListingLeavesCallersListAlone) {
    ScriptedConnection failing(&parser);
    // Queues the next reply whatever path is asked for; here it fails the very first request, the
    // listing of the compartments.
    failing.Then(ScriptedReply::Status(500));
    Q q(&failing, &parser);
    std::vector<SVMInfoLib> vms(2);
    LogCapture log;
    EXPECT_FALSE(q.GetVMInfoList(vms, 0, ""));
    // The caller's list is emptied only after the compartments are known, so this failure leaves
    // its two entries in place. A compartment that fails later, as in the test above, does change
    // the list.
    EXPECT_EQ(2u, vms.size());
    EXPECT_TRUE(log.Contains("Failed to get hostinfo list"));
}

// Combined operations go through the virtual operations.
TEST_F(OciCompartmentsTest, DerivedOverridesChangeCombinedOperations) {
    // Skips any compartment not called "prod" by answering true without adding anything, so the
    // walk goes on to the next one.
    struct OnlyProd : Q {
        using Q::Q;
        bool GetVMInfoListForHost(std::vector<SVMInfoLib>& list, const std::string& hostId, const std::string& name,
                                  UINT64 mask, const std::string& region) override {
            if (name != "prod") return true;
            return Q::GetVMInfoListForHost(list, hostId, name, mask, region);
        }
    } q(&conn, &parser);
    std::vector<SVMInfoLib> vms;
    ASSERT_TRUE(q.GetVMInfoList(vms, 0, ""));
    // A call bound directly to the base class would skip the override and bring back i1 and i4 as
    // well.
    EXPECT_EQ((std::vector<std::string>{"i3"}), Ids(vms));
}

TEST_F(OciCompartmentsTest, HostsAndDataCentres) {
    // One blank host is already there and the call adds three, so c1 sits at index 1, c2 at 2 and
    // the tenancy at 3.
    std::vector<SHostInfoLib> hosts(1);
    ASSERT_TRUE(queries->GetHostInfoList(hosts, "", 0, ""));
    ASSERT_EQ(4u, hosts.size());  // appended
    EXPECT_EQ("c2", hosts[2].strId);
    EXPECT_EQ("acme (root)", hosts[3].strName);

    conn.OnGet("/20160918/tenancies/" + T + "/regionSubscriptions",
               ScriptedReply::Ok(R"([{"regionKey":"PHX","regionName":"us-phoenix-1"}])"));
    std::vector<SDataCenterInfoLib> dcs;
    // Data centres are made from the region subscriptions: the region's name becomes the name and
    // its key the id.
    ASSERT_TRUE(queries->GetDCInfoList(dcs, 0, 0, R));
    ASSERT_EQ(1u, dcs.size());
    EXPECT_EQ("us-phoenix-1", dcs[0].strName);
    EXPECT_EQ("PHX", dcs[0].strId);
}

// ---- templates, shapes, namespace ----

TEST_F(OciCatalogueTest, TemplatesFromImages) {
    // Queues a reply for the next request whatever its path is; the paths themselves are checked
    // in the catalogue table.
    conn.Then(
        ScriptedReply::Ok(R"([{"id":"im1","displayName":"OL","baseImageId":"base","operatingSystem":"Oracle Linux",
                                     "operatingSystemVersion":"7.9","launchMode":"NATIVE","lifecycleState":"AVAILABLE"}])"));
    std::vector<SVMInfoLib> list;
    ASSERT_TRUE(queries->GetTemplateInfoList(list, C, 0, 0, ""));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("OL", list[0].strName);
    // The listing stores values in fields whose names suggest something else: the base image id in
    // strUserAccount and the system version in strFullName. The lifecycle state is left empty even
    // though the reply has one.
    EXPECT_EQ("base", list[0].strUserAccount);
    EXPECT_EQ("7.9", list[0].strFullName);
    EXPECT_EQ("", list[0].strLifecycleState);
    EXPECT_TRUE(list[0].bIsTemplate);

    conn.Then(ScriptedReply::Ok(R"({"id":"im1","displayName":"OL","baseImageId":"base","operatingSystem":"Oracle Linux",
                                    "launchMode":"NATIVE","lifecycleState":"AVAILABLE"})"));
    SVMInfoLib record;
    record.strUserAccount = "keep";
    ASSERT_TRUE(queries->GetTemplateInfo("im1", record, ""));
    // The lookup of a single image fills the same record differently from the listing: strFullName
    // gets the image id, strUserAccount is not touched, and the lifecycle state is set. Code that
    // reads these fields has to know which call filled them.
    EXPECT_EQ("im1", record.strFullName);
    EXPECT_EQ("keep", record.strUserAccount);
    EXPECT_EQ("AVAILABLE", record.strLifecycleState);
    EXPECT_EQ("NATIVE", record.strLaunchMode);

    // A deleted image is still answered with success by the service, so it is the state in the
    // reply that makes the call fail, and the record must then be left alone.
    conn.Then(ScriptedReply::Ok(R"({"id":"im2","displayName":"Gone","lifecycleState":"DELETED"})"));
    SVMInfoLib untouched;
    LogCapture log(1);
    EXPECT_FALSE(queries->GetTemplateInfo("im2", untouched, ""));
    EXPECT_TRUE(untouched.strId.empty());
    EXPECT_TRUE(log.Contains("The image [Gone][im2] has been deleted."));
}

TEST_F(OciCatalogueTest, ShapesAreSortedAndUniqueAcrossPages) {
    // The opc-next-page header of the first reply makes the call ask for another page; the second
    // reply has none, which ends the loop.
    conn.Then(ScriptedReply::Ok(R"([{"shape":"VM.Standard2.2"},{"shape":"BM.Standard2.52"}])", "opc-next-page: 2\r\n"))
        .Then(ScriptedReply::Ok(R"([{"shape":"VM.Standard2.2"},{"shape":"VM.Standard.E2.1"}])"));
    std::vector<SInstanceShapeInfoLib> shapes(1);
    // The same shape is in the caller's list and on both pages. One copy must remain, so entries
    // that were there before take part in the sorting and merging.
    shapes[0].strName = "VM.Standard2.2";
    ASSERT_TRUE(queries->GetInstanceShapeList(shapes, C, ""));
    std::vector<std::string> names;
    for (const auto& s : shapes) names.push_back(s.strName);
    // Plain character order: a dot sorts before a digit, so "VM.Standard.E2.1" comes before
    // "VM.Standard2.2".
    EXPECT_EQ((std::vector<std::string>{"BM.Standard2.52", "VM.Standard.E2.1", "VM.Standard2.2"}), names);
}

TEST_F(OciCatalogueTest, NamespaceIsReadOnceAndCached) {
    // The first reply is a valid but empty JSON string, the second a real name. An empty namespace
    // is a failure and must not be cached, or the second call would not ask again.
    conn.Then(ScriptedReply::Ok("\"\"")).Then(ScriptedReply::Ok("\"acmens\""));
    std::string ns = "before";
    LogCapture log(1);
    EXPECT_FALSE(queries->GetNamespaceForTenant(ns));
    EXPECT_TRUE(log.Contains("Empty namespace returned for tenant"));
    EXPECT_TRUE(queries->GetNamespaceForTenant(ns));
    EXPECT_EQ("acmens", ns);
    // Cleared so that the name checked below must have been written by the third call, not left
    // over from the second.
    ns.clear();
    EXPECT_TRUE(queries->GetNamespaceForTenant(ns));
    EXPECT_EQ("acmens", ns);
    // Three calls but two requests: the third was answered from the cache.
    EXPECT_EQ(2u, conn.Requests().size());

    // No reply is scripted here, so the namespace request fails. The bucket listing has to stop
    // there, because its path needs the namespace; the single recorded request shows that it does.
    ScriptedConnection failing(&parser);
    Q q(&failing, &parser);
    std::vector<SStorageBucketInfoLib> buckets;
    EXPECT_FALSE(q.GetBucketListForCompartment(buckets, C, 0, ""));
    EXPECT_EQ((std::vector<std::string>{G(7, P, "/n")}), failing.Described());
    EXPECT_TRUE(log.Contains("Failed to get tenant namespace"));
}

TEST_F(OciCatalogueTest, WaitForBootAnswersTrueEvenWithoutCredentials) {
    // The credentials are missing at first and present on the second call.
    conn.Then(ScriptedReply::Status(404)).Then(ScriptedReply::Ok(R"({"username":"opc","password":"pw"})"));
    SVMInfoLib vm;
    vm.strId = I;
    EXPECT_TRUE(queries->WaitForBoot(vm, 1, true, ""));
    // Answering true does not promise a password, so a caller has to look at the field. The second
    // call fills the same record once the credentials can be read.
    EXPECT_EQ("", vm.strAdministratorPassword);
    EXPECT_TRUE(queries->WaitForBoot(vm, 1, true, ""));
    EXPECT_EQ("pw", vm.strAdministratorPassword);
}

}  // namespace
