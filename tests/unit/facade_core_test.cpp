// The facade's construction, start-up calls, last-error rule and forwarding
// methods, over scripted components (and over the real ones where only the
// choice of generation is under test).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "facade/OracleCloudWrapper.h"
#include "support/ScriptedComponents.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

using Args = std::vector<std::string>;

const EOracleCloudType kClassic = ORACLE_CLOUD_TYPE_CLASSIC;
const EOracleCloudType kOci = ORACLE_CLOUD_TYPE_INFRASTRUCTURE;

// ---- Construction by type, with the real components ----

struct TypeCase {
    // A plain int, so that the cases can pass 0 and 3 beside the two named types; the test casts
    // it to the enum.
    int type;
    bool oci;
};

class FacadeConstruction : public ::testing::TestWithParam<TypeCase> {};

TEST_P(FacadeConstruction, TwoBuildsOciAndEveryOtherValueClassicWithoutSendingAnything) {
    const TypeCase c = GetParam();
    // Created before the facade, so that lines logged during construction are captured too.
    LogCapture log;
    COracleCloudWrapper facade(static_cast<EOracleCloudType>(c.type));
    EXPECT_FALSE(log.Contains("https://")) << log.Text();
    EXPECT_TRUE(facade.GetLastError().empty());

    // The Classic queries keep the base answer; the OCI ones read the
    // tenancy, whose id an unconnected connection does not have: the path
    // is refused before anything is sent.
    EXPECT_EQ(facade.CheckConnection(), !c.oci);
    EXPECT_EQ(log.Contains("Refusing an empty identifier"), c.oci) << log.Text();

    // Only the OCI queries know the storage namespace.
    log.Clear();
    // The upload fails on every type, so the return value tells nothing about the generation. The
    // log does: the namespace line appears at level 0 for all four types, and the level 1 line
    // about a missing implementation only where Classic queries answered.
    EXPECT_FALSE(facade.UploadToObjectStorage("bucket", "object", "data"));
    EXPECT_TRUE(log.ContainsAt(0, "Could not obtain storage namespace for the tenant")) << log.Text();
    EXPECT_EQ(log.ContainsAt(1, "NOT IMPLEMENTED"), !c.oci) << log.Text();

    EXPECT_TRUE(facade.SetOperationTimeout(30));
    if (!c.oci) {
        EXPECT_EQ(facade.GetDefaultRegion(), "");
    }
}

// The suffix function turns the parameter into a name, so type 2 runs as Type2. Googletest needs
// these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Types, FacadeConstruction,
                         ::testing::Values(TypeCase{0, false}, TypeCase{1, false}, TypeCase{2, true},
                                           TypeCase{3, false}),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

// ---- Generation gates ----

// Each gate on every type: the Classic-only steps run for 1 alone, the
// OCI-only calls work for 2 alone, and 0 and 3 (Classic components) take
// neither.
TEST(FacadeGates, TypesZeroAndThreeTakeNeitherTheClassicStepsNorTheOciCalls) {
    // One row of the table. run makes its calls on a scripted facade and reduces the outcome to a
    // short text, so that results of different kinds (a bool, the name of a call, a count) can be
    // compared in the same way. The three texts are the expected outcomes for type 1, for type 2,
    // and for both 0 and 3.
    struct Gate {
        const char* name;
        std::function<std::string(ScriptedFacade&)> run;
        std::string classic, oci, other;
    };
    // In the first row a free position of 0 means that no slot is left. Type 1 looks for a slot
    // and gives up; the other types attach without looking, so the same setting does not stop
    // them.
    const std::vector<Gate> gates = {
        {"three-argument attach looks for a free index",
         [](ScriptedFacade& f) {
             f.queries->availableIndexPos = 0;
             bool noFreeIndex = false;
             return std::string(f->AttachVolume("vol", "inst", noFreeIndex) ? "attached" : "no free index");
         },
         "no free index", "attached", "attached"},
        {"four-argument attach",
         [](ScriptedFacade& f) {
             // Both are outputs of the call and are dropped here; only whether the call was
             // accepted counts for this gate.
             bool limit = false;
             SStorageAttachmentInfoLib attachment;
             return std::string(f->AttachVolume("vol", "inst", limit, attachment) ? "attached" : "refused");
         },
         "refused", "attached", "refused"},
        {"detach finds the attachment by",
         [](ScriptedFacade& f) {
             f->DetachVolumes({"vol"}, "inst");
             // The first recorded call is the lookup, and its name shows which way was taken. at()
             // throws when nothing was recorded, so a facade that made no call fails the test
             // instead of reading past the end.
             return f.script.Calls().at(0).op;
         },
         "GetStorageAttachmentForDisk", "GetStorageAttachmentForDiskAndInstance",
         "GetStorageAttachmentForDiskAndInstance"},
        {"restore validation of a record without volumes",
         [](ScriptedFacade& f) {
             // Name, account and shape are filled so that the checks on them pass. What remains to
             // refuse the record is its empty volume list, and only type 1 looks at that.
             SVMInfoLib vm;
             vm.strName = "web";
             vm.strUserAccount = "acct";
             vm.strShape = "oc3";
             return std::string(f->ValidateInstanceInfoForRestore(vm) ? "valid" : "invalid");
         },
         "invalid", "valid", "valid"},
        {"configurations of an id without / and of a path",
         [](ScriptedFacade& f) {
             std::map<std::string, std::string> configs;
             // The first id has no slash and the second is a path. Outside type 2 the first is
             // refused before an orchestration is looked up, so the count of 3 belongs to the path
             // alone: master, storage and instance. Type 2 accepts both and looks none up, which
             // gives "id path orchestrations 0".
             const bool id = f->GetInstanceConfigurations("ocid1.instance.oc1..i", configs);
             const bool path = f->GetInstanceConfigurations("/Compute-acme/jack/web/1", configs);
             return std::string(id ? "id" : "no id") + (path ? " path" : " no path") + " orchestrations " +
                    std::to_string(f.script.Count("GetOrchestrationForVM"));
         },
         "no id path orchestrations 3", "id path orchestrations 0", "no id path orchestrations 3"},
        {"image import check",
         [](ScriptedFacade& f) {
             // The image is listed and in state AVAILABLE, so the lookup can succeed; a refusal
             // then comes from the type and not from a missing image.
             SVMInfoLib image;
             image.strId = "img";
             image.strLifecycleState = "AVAILABLE";
             f.queries->templates = {image};
             bool completed = false;
             return std::string(f->IsImageImportOperationCompleted("img", completed, "") ? "checked" : "refused");
         },
         "refused", "checked", "refused"},
    };
    for (int type : {0, 1, 2, 3}) {
        for (const Gate& g : gates) {
            SCOPED_TRACE("type " + std::to_string(type) + ": " + g.name);
            // Each of the 24 runs (four types by six gates) gets its own facade, because the rows
            // change the scripted answers and read the recorded calls from the start.
            ScriptedFacade f(static_cast<EOracleCloudType>(type));
            EXPECT_EQ(g.run(f), type == 1 ? g.classic : type == 2 ? g.oci : g.other);
        }
    }
}

TEST(FacadeCore, DestroysOperationsQueriesParserThenConnection) {
    ScriptedFacade f(kOci);
    // Only the facade is destroyed here. The script belongs to the surrounding fixture and
    // outlives it, so the order in which the components went can still be read.
    f.facade.reset();
    EXPECT_EQ(f.script.destroyed, (Args{"operations", "queries", "parser", "connection"}));
}

// ---- Start-up ----

TEST(FacadeCore, ConnectPassesItsArgumentsAndChecksTheConnection) {
    ScriptedFacade f(kOci);
    EXPECT_TRUE(f->Connect("ocid1.tenancy.oc1..t", "user|fp|key.pem", "phrase", ORACLE_SERVICE_IAAS));
    EXPECT_EQ(f.script.Ops(), (Args{"connect", "CheckConnection"}));
    // The pass phrase is recorded as "<set>": the test can see that one was passed on without its
    // text entering the record. The service type is recorded as its number.
    EXPECT_EQ(f.script.ArgsOf("connect")[0],
              (Args{"ocid1.tenancy.oc1..t", "user|fp|key.pem", "<set>", std::to_string(ORACLE_SERVICE_IAAS)}));
}

TEST(FacadeCore, FailedConnectKeepsTheConnectionsMessageAndChecksNothing) {
    ScriptedFacade f(kClassic);
    // The failure's text is what the connection component holds afterwards. It must reach the
    // facade's own last error, and the list of calls must end at connect, since there is nothing
    // to check on a connection that failed.
    f.script.Fail("connect", "\"login refused\"");
    EXPECT_FALSE(f->Connect("https://api.example", "/Compute-d/u", "pw", ORACLE_SERVICE_COMPUTE_CLASSIC));
    EXPECT_EQ(f->GetLastError(), "\"login refused\"");
    EXPECT_EQ(f.script.Ops(), (Args{"connect"}));
}

TEST(FacadeCore, ConnectWhoseCheckFailsKeepsTheQueriesMessage) {
    ScriptedFacade f(kOci);
    // Here connect itself succeeds, so the message has to be taken from the queries component and
    // not from the connection.
    f.script.Fail("CheckConnection", "\"tenancy not found\"");
    EXPECT_FALSE(f->Connect("t", "u|f|k", "", ORACLE_SERVICE_IAAS));
    EXPECT_EQ(f->GetLastError(), "\"tenancy not found\"");
}

TEST(FacadeCore, SetWebProxyForwardsAndOnClassicSaysTheProxyIsNotUsed) {
    // Type 0 is included because it uses Classic components without being type 1: the note has to
    // depend on "not OCI" and not on "equals 1".
    for (EOracleCloudType type : {kClassic, static_cast<EOracleCloudType>(0), kOci}) {
        SCOPED_TRACE(type);
        ScriptedFacade f(type);
        LogCapture log;
        EXPECT_TRUE(f->SetWebProxy("proxy:3128", "pu", "Pr0xyS3cret"));
        EXPECT_EQ(f.script.ArgsOf("SetWebProxy"), (std::vector<Args>{{"proxy:3128", "pu", "<set>"}}));
        // The note is logged in addition to forwarding, not in place of it: the settings reach the
        // connection on all three types and the call answers true.
        EXPECT_EQ(log.ContainsAt(1, "Classic connection uses no web proxy"), type != kOci) << log.Text();
        // The password must stay out of the log on the OCI type as well as on the Classic ones.
        EXPECT_FALSE(log.Contains("Pr0xyS3cret"));
    }
}

TEST(FacadeCore, SetOperationTimeoutForwardsTheValueAndAnswersTrue) {
    ScriptedFacade f(kClassic);
    EXPECT_TRUE(f->SetOperationTimeout(1234));
    EXPECT_EQ(f.operations->operationTimeout, 1234u);
}

TEST(FacadeCore, GetDefaultRegionIsTheConnectionsRegion) {
    ScriptedFacade f(kOci);
    f.connection->region = "eu-frankfurt-1";
    EXPECT_EQ(f->GetDefaultRegion(), "eu-frankfurt-1");
}

// ---- The last-error rule ----

TEST(FacadeCore, OnlyAFailureOfACopyingMethodReplacesTheLastError) {
    ScriptedFacade f(kOci);
    std::vector<SRegionInfoLib> regions;
    // The last argument picks the call that fails. With 1 only the first call does, so the same
    // method can succeed further down and show that a success leaves the old text in place.
    f.script.Fail("GetRegionInfoList", "\"first\"", 1);
    EXPECT_FALSE(f->GetRegionList(regions));
    EXPECT_EQ(f->GetLastError(), "\"first\"");

    // A success, and a failure of a method that does not copy, keep it.
    EXPECT_TRUE(f->GetRegionList(regions));
    // GetVMInfoList is one of the methods marked Copies::No in the table below. Its failure is
    // visible in the return value alone, and GetLastError still gives the text of the region
    // query.
    f.script.Fail("GetVMInfoList", "\"not copied\"");
    std::vector<SVMInfoLib> vms;
    EXPECT_FALSE(f->GetVMInfoList(vms, 0, ""));
    EXPECT_EQ(f->GetLastError(), "\"first\"");

    // A component that fails with an empty text gives that text.
    f.script.Fail("DeleteImage", "");
    EXPECT_FALSE(f->DeleteImage("ocid1.image.oc1..i"));
    // The empty text replaces "first", so an empty last error does not prove that the last call
    // succeeded.
    EXPECT_EQ(f->GetLastError(), "");
}

// ---- The forwarding tables ----

enum class Copies { No, Queries, Operations };

// One forwarding method: how to call it with fixed arguments, which component operation must be
// recorded for it, and with which arguments in text form.
struct ForwardCase {
    const char* method;
    std::function<bool(COracleCloudWrapper&)> call;
    // The operation's name can differ from the method's: GetRegionList, for example, is recorded
    // as GetRegionInfoList.
    const char* op;
    Args args;
    // Whether a failure's text must reach the facade's last error. Queries and Operations name the
    // component the text comes from, but the table's test treats them alike; a separate test tells
    // the two sources apart.
    Copies copies;
};

// Builds the table. The output records are static because the stored lambdas use them after this
// function has returned, and a lambda without captures can name a static directly. A record that
// becomes an ordinary local here would have to be captured by value, as java, mysql and vnic are.
std::vector<ForwardCase> ForwardCases() {
    // Output records shared by the cases: only the recorded arguments are checked.
    static std::vector<SVMInfoLib> vms;
    static std::vector<SInstanceShapeInfoLib> shapes;
    static std::vector<SOracleDBInstanceInfoLib> dbs;
    static std::vector<SOracleSSHKeyLib> keys;
    static std::vector<SOracleDBComputeNodeLib> nodes;
    static std::vector<SJavaInstanceInfoLib> javas;
    static std::vector<SMySQLInstanceInfoLib> mysqls;
    static std::vector<SOCIDbSystemInfoLib> systems;
    static std::vector<SOCIDatabaseInfoLib> databases;
    static std::vector<SOCIDbBackupInfoLib> backups;
    static std::vector<SOCIDbHomeInfoLib> homes;
    static std::vector<SOCIDbNodeInfoLib> dbNodes;
    static std::vector<SRegionInfoLib> regions;
    static std::vector<SContainerInfoLib> containers;
    static std::vector<SAvailabilityDomainInfoLib> domains;
    static std::vector<SStorageBucketInfoLib> buckets;
    // These single records are shared by several rows, for example db by all the DB instance
    // calls. A row must therefore not depend on a field that an earlier call could have changed.
    static SVMInfoLib vm;
    static SOracleDBInstanceInfoLib db;
    static SOracleSSHKeyLib key;
    static SOracleJobInfoLib job;
    static SJavaMySQLJobInfoLib jmJob;
    static SOCIDatabaseInfoLib database;
    static SOCIDbBackupInfoLib backup;
    static SContainerInfoLib container;
    static SStorageAttachmentInfoLib attachment;
    static SPaaSBackupRestoreOptionsLib options;
    static std::string response, jobLocation;
    static bool exists;

    // The table expects these texts in the recorded arguments: a call given db records "orcl", and
    // one given database records its id. Changing a value here means changing the rows that use
    // it.
    db.strServiceName = "orcl";
    database.strId = "ocid1.database.oc1..d";
    vm.strId = "ocid1.instance.oc1..i";
    // A local record, so its rows capture it by value and each stored function holds its own copy.
    SJavaInstanceInfoLib java;
    java.strServiceName = "java1";
    SMySQLInstanceInfoLib mysql;
    mysql.strServiceName = "mysql1";
    SVNicInfoLib vnic;
    vnic.strId = "ocid1.vnic.oc1..v";

    using W = COracleCloudWrapper;
    const Copies Q = Copies::Queries, O = Copies::Operations, N = Copies::No;
    // Arguments are compared as texts in the order the component receives them, so 7 appears as
    // "7" and true as "true". They are not always what the caller wrote: GetRegionList is called
    // with an output list only, yet "0" is recorded. The suffix (oci) separates the overloads that
    // take a database record from those of the same name that take a DB instance record.
    return {
        {"GetVMInfo", [](W& w) { return w.GetVMInfo("n", "id", vm, 7, "r1"); }, "GetVMInfo", {"n", "id", "7", "r1"}, N},
        {"GetVMInfoList", [](W& w) { return w.GetVMInfoList(vms, 7, "r1"); }, "GetVMInfoList", {"7", "r1"}, N},
        {"GetVMInfoListForHost",
         [](W& w) { return w.GetVMInfoListForHost(vms, "hid", "hn", 7, "r1"); },
         "GetVMInfoListForHost",
         {"hid", "hn", "7", "r1"},
         N},
        {"GetTemplateInfoList",
         [](W& w) { return w.GetTemplateInfoList(vms, "c", 7, 8, "r1"); },
         "GetTemplateInfoList",
         {"c", "7", "8", "r1"},
         N},
        {"GetTemplateInfoListFilterByName",
         [](W& w) { return w.GetTemplateInfoListFilterByName(vms, "n", "c", 7, 8, "r1"); },
         "GetTemplateInfoListFilterByName",
         {"n", "c", "7", "8", "r1"},
         N},
        {"GetTemplateInfo",
         [](W& w) { return w.GetTemplateInfo("img", vm, "r1"); },
         "GetTemplateInfo",
         {"img", "r1"},
         N},
        {"GetInstanceShapeListForImage",
         [](W& w) { return w.GetInstanceShapeListForImage(shapes, "c", "img", "ad", "r1"); },
         "GetInstanceShapeListForImage",
         {"c", "img", "ad", ""},
         N},
        {"WaitForBoot",
         [](W& w) { return w.WaitForBoot(vm, 90, true, "r1"); },
         "WaitForBoot",
         {"ocid1.instance.oc1..i", "90", "true", "r1"},
         N},
        {"GetDBInstanceInfo", [](W& w) { return w.GetDBInstanceInfo("orcl", db); }, "GetDBInstanceInfo", {"orcl"}, Q},
        {"GetDBInstanceList", [](W& w) { return w.GetDBInstanceList(dbs); }, "GetDBInstanceList", {}, Q},
        {"GetSSHKeysList", [](W& w) { return w.GetSSHKeysList(keys); }, "GetSSHKeysList", {}, Q},
        {"GetSSHKeyByName", [](W& w) { return w.GetSSHKeyByName("k", key); }, "GetSSHKeyByName", {"k"}, Q},
        {"GetComputeNodeList",
         [](W& w) { return w.GetComputeNodeList("orcl", nodes); },
         "GetComputeNodeList",
         {"orcl"},
         Q},
        {"QueryBackupRestoreJobStatus",
         [](W& w) { return w.QueryBackupRestoreJobStatus("u", job); },
         "QueryBackupRestoreJobStatus",
         {"u"},
         Q},
        {"GetJavaInstanceList", [](W& w) { return w.GetJavaInstanceList(javas); }, "GetJavaInstanceList", {}, Q},
        {"GetMySQLInstanceList", [](W& w) { return w.GetMySQLInstanceList(mysqls); }, "GetMySQLInstanceList", {}, Q},
        {"QueryJavaMySQLBackupRestoreJobStatus",
         [](W& w) { return w.QueryJavaMySQLBackupRestoreJobStatus("u", jmJob); },
         "QueryJavaMySQLBackupRestoreJobStatus",
         {"u"},
         Q},
        {"GetDbSystemList", [](W& w) { return w.GetDbSystemList(systems, "c"); }, "GetDbSystemList", {"c"}, Q},
        {"GetDatabaseList",
         [](W& w) { return w.GetDatabaseList(databases, "c", "h"); },
         "GetDatabaseList",
         {"c", "h"},
         Q},
        {"GetDbBackupList",
         [](W& w) { return w.GetDbBackupList(backups, "c", "d"); },
         "GetDbBackupList",
         {"c", "d"},
         Q},
        {"GetDbHomeList", [](W& w) { return w.GetDbHomeList(homes, "c", "s"); }, "GetDbHomeList", {"c", "s"}, Q},
        {"GetDbNodeList", [](W& w) { return w.GetDbNodeList(dbNodes, "c", "s"); }, "GetDbNodeList", {"c", "s"}, Q},
        {"GetDatabaseInfo", [](W& w) { return w.GetDatabaseInfo(database, "d"); }, "GetDatabaseInfo", {"d"}, Q},
        {"GetDbBackupInfo", [](W& w) { return w.GetDbBackupInfo(backup, "b"); }, "GetDbBackupInfo", {"b"}, Q},
        {"GetRegionList", [](W& w) { return w.GetRegionList(regions); }, "GetRegionInfoList", {"0"}, Q},
        {"GetSubscribedRegionList",
         [](W& w) { return w.GetSubscribedRegionList(regions); },
         "GetSubscribedRegionInfoList",
         {"0"},
         Q},
        {"GetContainerInfoList",
         [](W& w) { return w.GetContainerInfoList(containers, "p", "r1"); },
         "GetContainerInfoList",
         {"p", "0", "r1"},
         Q},
        {"GetContainerInfo",
         [](W& w) { return w.GetContainerInfo("n", "id", container, "extra", "r1"); },
         "GetContainerInfo",
         {"n", "id", "0", "r1"},
         Q},
        {"GetAvailabilityDomainList",
         [](W& w) { return w.GetAvailabilityDomainList(domains, "c", "r1"); },
         "GetAvailabilityDomainList",
         {"0", "c", "r1"},
         Q},
        {"GetBootVolumeAttachmentForInstance",
         [](W& w) { return w.GetBootVolumeAttachmentForInstance("i", "ad", "c", attachment); },
         "GetBootVolumeAttachmentForInstance",
         {"i", "ad", "c", ""},
         Q},
        {"CheckIfDiskExists", [](W& w) { return w.CheckIfDiskExists("v", exists); }, "CheckIfDiskExists", {"v", ""}, Q},
        {"GetBucketListForCompartment",
         [](W& w) { return w.GetBucketListForCompartment(buckets, "c", 7, "r1"); },
         "GetBucketListForCompartment",
         {"c", "7", ""},
         Q},
        {"DoesVolumeExist", [](W& w) { return w.DoesVolumeExist("v", "o"); }, "DoesVolumeExist", {"v", "o"}, O},
        {"DeleteDBInstance", [](W& w) { return w.DeleteDBInstance(db); }, "DeleteDBInstance", {"orcl"}, O},
        {"ScaleDBInstance", [](W& w) { return w.ScaleDBInstance(db); }, "ScaleDBInstance", {"orcl"}, O},
        {"StartDBInstance", [](W& w) { return w.StartDBInstance(db); }, "StartDBInstance", {"orcl"}, O},
        {"StopDBInstance", [](W& w) { return w.StopDBInstance(db); }, "StopDBInstance", {"orcl"}, O},
        {"RestartDBInstance", [](W& w) { return w.RestartDBInstance(db); }, "RestartDBInstance", {"orcl"}, O},
        {"BackupDBInstance",
         [](W& w) { return w.BackupDBInstance(db, options, response, jobLocation); },
         "BackupDBInstance",
         {"orcl"},
         O},
        {"RestoreDBInstance",
         [](W& w) { return w.RestoreDBInstance(db, options, response, jobLocation); },
         "RestoreDBInstance",
         {"orcl"},
         O},
        {"DeleteDBBackup",
         [](W& w) { return w.DeleteDBBackup(db, options, response, jobLocation); },
         "DeleteDBBackup",
         {"orcl"},
         O},
        {"BackupJavaInstance",
         [java](W& w) { return w.BackupJavaInstance(java, options, response, jobLocation); },
         "BackupJavaInstance",
         {"java1"},
         O},
        {"RestoreJavaInstance",
         [java](W& w) { return w.RestoreJavaInstance(java, options, response, jobLocation); },
         "RestoreJavaInstance",
         {"java1"},
         O},
        {"DeleteJavaBackup",
         [java](W& w) { return w.DeleteJavaBackup(java, options, response, jobLocation); },
         "DeleteJavaBackup",
         {"java1"},
         O},
        {"BackupMySQLInstance",
         [mysql](W& w) { return w.BackupMySQLInstance(mysql, options, response, jobLocation); },
         "BackupMySQLInstance",
         {"mysql1"},
         O},
        {"RestoreMySQLInstance",
         [mysql](W& w) { return w.RestoreMySQLInstance(mysql, options, response, jobLocation); },
         "RestoreMySQLInstance",
         {"mysql1"},
         O},
        {"DeleteMySQLBackup",
         [mysql](W& w) { return w.DeleteMySQLBackup(mysql, options, response, jobLocation); },
         "DeleteMySQLBackup",
         {"mysql1"},
         O},
        {"BackupDBInstance(oci)",
         [](W& w) { return w.BackupDBInstance(database, options, response); },
         "BackupDBInstance(oci)",
         {"ocid1.database.oc1..d"},
         O},
        {"RestoreDBInstance(oci)",
         [](W& w) { return w.RestoreDBInstance(database, options, response); },
         "RestoreDBInstance(oci)",
         {"ocid1.database.oc1..d"},
         O},
        {"DeleteDBBackup(oci)",
         [](W& w) { return w.DeleteDBBackup(database, options, response); },
         "DeleteDBBackup(oci)",
         {"ocid1.database.oc1..d"},
         O},
        {"DeployVMFromBootDisk",
         [](W& w) { return w.DeployVMFromBootDisk(vm, "bv"); },
         "DeployVMFromBootDisk",
         {"ocid1.instance.oc1..i", "bv"},
         O},
        {"DeleteImage", [](W& w) { return w.DeleteImage("img"); }, "DeleteImage", {"img"}, O},
        {"AttachVnic",
         [vnic](W& w) { return w.AttachVnic(vm, vnic); },
         "AttachVnic",
         {"ocid1.instance.oc1..i", "ocid1.vnic.oc1..v"},
         O},
    };
}

// Runs each row twice, once succeeding and once failing. The second run needs an older text in
// place, otherwise a method that copies nothing could not be told from one that copies an empty
// text.
TEST(FacadeForwarding, EachMethodCallsItsOperationOnceWithTheArgumentsAndCopiesAsItsTableSays) {
    for (const ForwardCase& c : ForwardCases()) {
        SCOPED_TRACE(c.method);
        {
            ScriptedFacade f(kOci);
            EXPECT_TRUE(c.call(*f.facade));
            // An assertion and not an expectation, because the next line indexes the first
            // recorded call and would read past the end of an empty list. When it fails, the test
            // stops and the remaining rows are not run.
            ASSERT_EQ(f.script.Ops(), (Args{c.op}));
            EXPECT_EQ(f.script.Calls()[0].args, c.args);
        }
        {
            ScriptedFacade f(kOci);
            // An earlier failure leaves a text that only a copying method replaces.
            f.script.Fail("connect", "\"earlier\"");
            // A failed connect is used to plant the older text because its message is known to
            // reach the facade's last error.
            EXPECT_FALSE(f->Connect("t", "u|f|k", "", ORACLE_SERVICE_IAAS));
            f.script.Clear();

            f.script.Fail(c.op, "\"from the component\"");
            EXPECT_FALSE(c.call(*f.facade));
            // A count of one also shows that the facade does not repeat a call that failed.
            EXPECT_EQ(f.script.Count(c.op), 1u);
            // For example, a failing GetVMInfo leaves the "earlier" text in place, while a failing
            // DeleteImage replaces it with the component's.
            if (c.copies == Copies::No) {
                EXPECT_EQ(f->GetLastError(), "\"earlier\"");
            } else {
                EXPECT_EQ(f->GetLastError(), "\"from the component\"");
            }
        }
    }
}

TEST(FacadeForwarding, QueriesAndOperationsFailuresAreCopiedFromTheComponentThatFailed) {
    ScriptedFacade f(kClassic);
    // Gives the queries component a text of its own. If the facade copied from the wrong component
    // after the failed operation, this text would appear in its last error.
    f.queries->SetLastError("\"queries text\"");
    f.script.Fail("DoesVolumeExist", "\"operations text\"");
    EXPECT_FALSE(f->DoesVolumeExist("v", "o"));
    EXPECT_EQ(f->GetLastError(), "\"operations text\"");
}

// ---- Empty-argument guards ----

struct GuardCase {
    // Also the name under which the script records the forwarded call and can make it fail, so it
    // has to match the component's operation exactly.
    const char* op;
    std::function<bool(COracleCloudWrapper&, const std::string&)> call;
    // Either 0 or 1. The test computes the other level as 1 - level, so a third value would break
    // that check.
    int level;
    const char* message;
};

TEST(FacadeGuards, AnEmptyArgumentIsRefusedWithItsLineAndAnyOtherIsForwarded) {
    using W = COracleCloudWrapper;
    // Four of the refusals are logged at level 0; the one for DeleteVolume is logged at level 1.
    // The level is part of what is checked, so moving a line to the other level fails its case.
    const std::vector<GuardCase> cases = {
        {"DeleteVolumeSnapshot", [](W& w, const std::string& a) { return w.DeleteVolumeSnapshot(a); }, 0,
         "Cannot delete snapshot as snapshot URI is empty"},
        {"DeleteVolume", [](W& w, const std::string& a) { return w.DeleteVolume(a); }, 1,
         "Cannot delete volume as volume URI is empty"},
        {"RebootInstance", [](W& w, const std::string& a) { return w.RebootInstance(a); }, 0,
         "Cannot reboot instance as URI was empty"},
        {"PowerOnInstance", [](W& w, const std::string& a) { return w.PowerOnInstance(a); }, 0,
         "Cannot power on instance as URI was empty"},
        {"PowerOffInstance", [](W& w, const std::string& a) { return w.PowerOffInstance(a); }, 0,
         "Cannot power off instance as URI was empty"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.op);
        ScriptedFacade f(kClassic);
        LogCapture log;
        EXPECT_FALSE(c.call(*f.facade, ""));
        // The refusal happens in the facade: no component call may be recorded for the empty
        // argument.
        EXPECT_TRUE(f.script.Calls().empty());
        EXPECT_TRUE(log.ContainsAt(c.level, c.message)) << log.Text();
        EXPECT_FALSE(log.ContainsAt(1 - c.level, c.message)) << log.Text();

        EXPECT_TRUE(c.call(*f.facade, "/Compute-d/u/thing"));
        // The whole list is compared, so this proves that one call was made in total and that the
        // empty argument before it left none behind.
        EXPECT_EQ(f.script.ArgsOf(c.op), (std::vector<Args>{{"/Compute-d/u/thing"}}));

        // Set only after the successful call above. The same argument is now refused by the
        // component, and that text must become the last error.
        f.script.Fail(c.op, "\"refused\"");
        EXPECT_FALSE(c.call(*f.facade, "/Compute-d/u/thing"));
        EXPECT_EQ(f->GetLastError(), "\"refused\"");
    }
}

}  // namespace
