// Default answers of the base query and operation interfaces, the shared
// delete, and the base connection's verbs.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "interfaces/OracleCloudBaseOperations.h"
#include "interfaces/OracleCloudBaseQueries.h"
#include "parsing/OracleCloudParser.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudBaseConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Makes the two wait limits of the base public, so that a test can read them directly. The
// inherited constructors let it be built just like the base.
class ExposedOperations : public COracleCloudBaseOperations {
public:
    using COracleCloudBaseOperations::COracleCloudBaseOperations;
    using COracleCloudBaseOperations::nOperationTimeout;
    using COracleCloudBaseOperations::nOperationWaitTime;
};

// Output arguments preset to values a base answer must not change.
struct Outputs {
    // One text field stands for each whole record: Untouched looks at that field alone, so a write
    // to another field of the same record would pass unseen. A record added to this struct needs
    // its mark here and its check there.
    Outputs() {
        host.strName = vm.strName = container.strName = snapshot.strName = keyPair.strName = disk.strName =
            orchestration.strName = db.strName = "keep";
        attachment.strVolumeName = sshKey.strComputeKeyName = job.strJobStatus = javaJob.strBackupId =
            ociDatabase.strCompartmentId = ociBackup.strCompartmentId = image.strCompartmentId = "keep";
    }
    // A list passes only at its preset size of 1, which catches both habits of a query: clearing
    // its output first (size 0) and appending to it (size 2). An element replaced by another keeps
    // the size and is not noticed.
    bool Untouched() const {
        bool lists = clusters.size() == 1 && hosts.size() == 1 && vms.size() == 1 && containers.size() == 1 &&
                     snapshots.size() == 1 && keyPairs.size() == 1 && groups.size() == 1 && shapes.size() == 1 &&
                     networks.size() == 1 && ipAssociations.size() == 1 && attachments.size() == 1 &&
                     disks.size() == 1 && dbs.size() == 1 && nodes.size() == 1 && sshKeys.size() == 1 &&
                     javas.size() == 1 && mysqls.size() == 1 && regions.size() == 1 && domains.size() == 1 &&
                     dcs.size() == 1 && buckets.size() == 1 && dbSystems.size() == 1 && databases.size() == 1 &&
                     backups.size() == 1 && dbHomes.size() == 1 && dbNodes.size() == 1 && names.size() == 1;
        bool records = host.strName == "keep" && vm.strName == "keep" && container.strName == "keep" &&
                       snapshot.strName == "keep" && keyPair.strName == "keep" && disk.strName == "keep" &&
                       orchestration.strName == "keep" && db.strName == "keep" && attachment.strVolumeName == "keep" &&
                       sshKey.strComputeKeyName == "keep" && job.strJobStatus == "keep" &&
                       javaJob.strBackupId == "keep" && ociDatabase.strCompartmentId == "keep" &&
                       ociBackup.strCompartmentId == "keep" && image.strCompartmentId == "keep";
        // The flag starts as true, so an answer that resets it to false is caught, while one that
        // sets it to true is not.
        bool scalars = text == "keep" && text2 == "keep" && text3 == "keep" && flag;
        return lists && records && scalars;
    }

    SClusterInfoLib cluster;  // has no members
    SHostInfoLib host;
    SVMInfoLib vm;
    SContainerInfoLib container;
    SSnapshotInfoLib snapshot;
    SKeyPairInfoLib keyPair;
    SDiskInfoLib disk;
    SOrchestrationInfoLib orchestration;
    SOracleDBInstanceInfoLib db;
    SStorageAttachmentInfoLib attachment;
    SOracleSSHKeyLib sshKey;
    SOracleJobInfoLib job;
    SJavaMySQLJobInfoLib javaJob;
    SOCIDatabaseInfoLib ociDatabase;
    SOCIDbBackupInfoLib ociBackup;
    SImageInfoLib image;
    // These record types are not built from an int, so the 1 is a count: each list starts with one
    // default record.
    std::vector<SClusterInfoLib> clusters{1};
    std::vector<SHostInfoLib> hosts{1};
    std::vector<SVMInfoLib> vms{1};
    std::vector<SContainerInfoLib> containers{1};
    std::vector<SSnapshotInfoLib> snapshots{1};
    std::vector<SKeyPairInfoLib> keyPairs{1};
    std::vector<SSecurityGroupInfoLib> groups{1};
    std::vector<SInstanceShapeInfoLib> shapes{1};
    std::vector<SNetworkInfoLib> networks{1};
    std::vector<SIPAssociationLib> ipAssociations{1};
    std::vector<SStorageAttachmentInfoLib> attachments{1};
    std::vector<SDiskInfoLib> disks{1};
    std::vector<SOracleDBInstanceInfoLib> dbs{1};
    std::vector<SOracleDBComputeNodeLib> nodes{1};
    std::vector<SOracleSSHKeyLib> sshKeys{1};
    std::vector<SJavaInstanceInfoLib> javas{1};
    std::vector<SMySQLInstanceInfoLib> mysqls{1};
    std::vector<SRegionInfoLib> regions{1};
    std::vector<SAvailabilityDomainInfoLib> domains{1};
    std::vector<SDataCenterInfoLib> dcs{1};
    std::vector<SStorageBucketInfoLib> buckets{1};
    std::vector<SOCIDbSystemInfoLib> dbSystems{1};
    std::vector<SOCIDatabaseInfoLib> databases{1};
    std::vector<SOCIDbBackupInfoLib> backups{1};
    std::vector<SOCIDbHomeInfoLib> dbHomes{1};
    std::vector<SOCIDbNodeInfoLib> dbNodes{1};
    // The 1 is a count here too, since an int does not convert to a string: the list holds one
    // empty string.
    std::vector<std::string> names{1};
    std::string text = "keep", text2 = "keep", text3 = "keep";
    bool flag = true;
};

// One call of a base method and what it must answer. The name is more than a label: ExpectDefaults
// looks for it in the logged signature, so it must be spelled exactly as the method is. Overloads
// share a name and differ only in the arguments of their call.
struct DefaultCase {
    const char* name;
    bool logsNotImplemented;
    int want;  // the answer as a number: 0 false, 1 true
    // Takes the outputs as an argument instead of capturing them, so that each case gets its own
    // set. A bool answer converts to 0 or 1 on return.
    std::function<int(Outputs&)> call;
};

// Runs each case on fresh outputs; checks the answer, the "NOT IMPLEMENTED"
// line, the outputs, the last error and that nothing was sent.
template <typename Component>
void ExpectDefaults(Component& component, ScriptedConnection& connection, const std::vector<DefaultCase>& cases) {
    // Captures at the default level 7, so that even debug lines count against a case. It starts
    // after the component was built, and whatever construction logged is not seen.
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outputs out;
        // Set anew for each case, so that a later change can only come from the call under test.
        // An answer of false must leave this text alone: a default answer is not reported as an
        // error.
        component.SetLastError("previous");
        // Comes after SetLastError and right before the call, so that the lines counted below are
        // those of the call alone.
        log.Clear();
        EXPECT_EQ(c.call(out), c.want);
        EXPECT_TRUE(out.Untouched());
        EXPECT_EQ(component.GetLastError(), "previous");
        // Counted instead of merely looked for, so that a method which reports itself twice fails
        // as well.
        size_t notImplemented = 0;
        for (const auto& line : log.Lines()) {
            if (line.text != "NOT IMPLEMENTED") continue;
            ++notImplemented;
            // Level 1 is wanted, so the message also shows in logs that are kept at a low level.
            EXPECT_EQ(line.level, 1);
            // The line names the operation by its full signature.
            EXPECT_NE(line.func.find(std::string("::") + c.name + "("), std::string::npos) << line.func;
        }
        // The table decides which methods must report themselves. GetVMInfoListForHost has to log
        // the message once, while GetVMInfo has to answer false in silence.
        EXPECT_EQ(notImplemented, c.logsNotImplemented ? 1u : 0u) << log.Text();
        // Any line other than the message makes the two numbers differ. For a silent case both
        // must be 0, so such a method may log nothing at all.
        EXPECT_EQ(log.Lines().size(), notImplemented) << log.Text();
    }
    // Looked at once, after all the cases: a request from any of them fails the test, but outside
    // the loop the trace no longer tells which case sent it.
    EXPECT_TRUE(connection.Requests().empty());
}

// Gives each test its own parser and connection, so recorded requests and stored settings do not
// pass from one test to the next.
class BaseInterfacesTest : public ::testing::Test {
protected:
    // The account is set on the connection alone. The components never receive it, so the user and
    // domain names that the tests read from them must come from here.
    BaseInterfacesTest() { connection.SetClassicAccount("dom", "jane"); }

    // Has to stay above connection, whose initializer takes its address: members are built in the
    // order of declaration and destroyed in reverse.
    COracleCloudParser parser;
    ScriptedConnection connection{&parser};
    // Filler for every text argument. The value names nothing real, as a default answer must not
    // depend on it.
    const std::string s = "x";
    // Filler for every property mask, also where the argument is not about VMs. It asks for
    // everything, and the outputs must still stay as they were.
    const UINT64 m = VM_PROP_ALL;
};

TEST_F(BaseInterfacesTest, QueryDefaults) {
    COracleCloudBaseQueries q(&connection, &parser);
    // CheckConnection is the one query here that answers true, and it does so without a request.
    // All others answer 0, with or without the message. Two names come twice, for their overloads:
    // QueryBackupRestoreJobStatus fills either three texts or one job record, and GetListFromLink
    // fills either names or SSH keys. A query added to the base needs a row here, with an output
    // in Outputs if it has one.
    std::vector<DefaultCase> cases = {
        {"CheckConnection", false, 1, [&](Outputs&) { return q.CheckConnection(); }},
        {"GetClusterInfo", false, 0, [&](Outputs& o) { return q.GetClusterInfo(s, s, o.cluster, m); }},
        {"GetClusterInfoList", false, 0, [&](Outputs& o) { return q.GetClusterInfoList(o.clusters, s, m); }},
        {"GetHostInfo", false, 0, [&](Outputs& o) { return q.GetHostInfo(s, s, o.host, m, s); }},
        {"GetHostInfoList", false, 0, [&](Outputs& o) { return q.GetHostInfoList(o.hosts, s, m, s); }},
        {"GetVMInfo", false, 0, [&](Outputs& o) { return q.GetVMInfo(s, s, o.vm, m, s); }},
        {"GetVMInfoList", false, 0, [&](Outputs& o) { return q.GetVMInfoList(o.vms, m, s); }},
        {"GetVMInfoListForHost", true, 0, [&](Outputs& o) { return q.GetVMInfoListForHost(o.vms, s, s, m, s); }},
        {"GetInstanceConfigJson", false, 0, [&](Outputs& o) { return q.GetInstanceConfigJson(s, o.text); }},
        {"GetTemplateInfoList", false, 0, [&](Outputs& o) { return q.GetTemplateInfoList(o.vms, s, m, m, s); }},
        {"GetTemplateInfoListFilterByName", true, 0,
         [&](Outputs& o) { return q.GetTemplateInfoListFilterByName(o.vms, s, s, m, m, s); }},
        {"GetTemplateInfo", false, 0, [&](Outputs& o) { return q.GetTemplateInfo(s, o.vm, s); }},
        {"GetStorageAttachmentForDisk", false, 0,
         [&](Outputs& o) { return q.GetStorageAttachmentForDisk(s, o.attachment, s); }},
        {"GetStorageAttachmentForDiskAndInstance", false, 0,
         [&](Outputs& o) { return q.GetStorageAttachmentForDiskAndInstance(s, s, o.attachment, o.flag, s); }},
        {"GetContainerInfo", false, 0, [&](Outputs& o) { return q.GetContainerInfo(s, s, o.container, m, s); }},
        {"GetContainerInfoList", false, 0, [&](Outputs& o) { return q.GetContainerInfoList(o.containers, s, m, s); }},
        {"GetSnapshotInfoForSnapshotName", false, 0,
         [&](Outputs& o) { return q.GetSnapshotInfoForSnapshotName(s, o.snapshot); }},
        {"GetKeyPairList", false, 0, [&](Outputs& o) { return q.GetKeyPairList(o.keyPairs); }},
        {"GetKeyInfoForKeyName", false, 0, [&](Outputs& o) { return q.GetKeyInfoForKeyName(s, o.keyPair); }},
        {"GetSecurityGroupList", false, 0, [&](Outputs& o) { return q.GetSecurityGroupList(o.groups); }},
        {"GetInstanceShapeList", false, 0, [&](Outputs& o) { return q.GetInstanceShapeList(o.shapes, s, s); }},
        {"GetInstanceShapeListForImage", true, 0,
         [&](Outputs& o) { return q.GetInstanceShapeListForImage(o.shapes, s, s, s, s); }},
        {"GetNetworkList", false, 0, [&](Outputs& o) { return q.GetNetworkList(o.networks, s, s, s); }},
        {"GetIPAssocation", false, 0, [&](Outputs& o) { return q.GetIPAssocation(o.text, o.ipAssociations, m); }},
        {"GetStorageAttachmentInfo", false, 0,
         [&](Outputs& o) { return q.GetStorageAttachmentInfo(s, s, o.attachments, m, s); }},
        {"GetVolumeInfo", false, 0, [&](Outputs& o) { return q.GetVolumeInfo(o.disk, m); }},
        {"GetSnapshotInfo", false, 0, [&](Outputs& o) { return q.GetSnapshotInfo(o.disks); }},
        {"GetAllSnapshotsInfoForUsers", false, 0,
         [&](Outputs& o) {
             // Two users are asked for, and the list still has to keep its single preset record:
             // the base does not loop over them.
             return q.GetAllSnapshotsInfoForUsers(o.snapshots, {"u1", "u2"});
         }},
        {"GetOrchestrationForVM", false, 0, [&](Outputs& o) { return q.GetOrchestrationForVM(s, s, o.text); }},
        {"GetAvailableDiskIndexForVM", false, 0, [&](Outputs&) { return q.GetAvailableDiskIndexForVM(s); }},
        {"GetOrchestrationInfo", false, 0, [&](Outputs& o) { return q.GetOrchestrationInfo(s, o.orchestration); }},
        {"GetAvailableIndexPos", false, 0, [&](Outputs& o) { return q.GetAvailableIndexPos(o.vm); }},
        {"GetDBInstanceInfo", false, 0, [&](Outputs& o) { return q.GetDBInstanceInfo(s, o.db); }},
        {"GetDBInstanceList", false, 0, [&](Outputs& o) { return q.GetDBInstanceList(o.dbs); }},
        {"GetComputeNodeList", false, 0, [&](Outputs& o) { return q.GetComputeNodeList(s, o.nodes); }},
        {"GetSSHKeysList", false, 0, [&](Outputs& o) { return q.GetSSHKeysList(o.sshKeys); }},
        {"GetSSHKeyByName", false, 0, [&](Outputs& o) { return q.GetSSHKeyByName(s, o.sshKey); }},
        {"QueryBackupRestoreJobStatus", false, 0,
         [&](Outputs& o) { return q.QueryBackupRestoreJobStatus(s, o.text, o.text2, o.text3); }},
        {"WaitForBoot", false, 0, [&](Outputs& o) { return q.WaitForBoot(o.vm, 60, true, s); }},
        {"QueryBackupRestoreJobStatus", false, 0, [&](Outputs& o) { return q.QueryBackupRestoreJobStatus(s, o.job); }},
        {"GetJavaInstanceList", false, 0, [&](Outputs& o) { return q.GetJavaInstanceList(o.javas); }},
        {"GetMySQLInstanceList", false, 0, [&](Outputs& o) { return q.GetMySQLInstanceList(o.mysqls); }},
        {"QueryJavaMySQLBackupRestoreJobStatus", false, 0,
         [&](Outputs& o) { return q.QueryJavaMySQLBackupRestoreJobStatus(s, o.javaJob); }},
        {"GetRegionInfoList", false, 0, [&](Outputs& o) { return q.GetRegionInfoList(o.regions, m); }},
        {"GetSubscribedRegionInfoList", false, 0,
         [&](Outputs& o) { return q.GetSubscribedRegionInfoList(o.regions, m); }},
        {"GetAvailabilityDomainList", false, 0,
         [&](Outputs& o) { return q.GetAvailabilityDomainList(o.domains, m, s, s); }},
        {"GetDCInfoList", false, 0, [&](Outputs& o) { return q.GetDCInfoList(o.dcs, m, m, s); }},
        {"GetBootVolumeAttachmentForInstance", true, 0,
         [&](Outputs& o) { return q.GetBootVolumeAttachmentForInstance(s, s, s, o.attachment, s); }},
        {"CheckIfDiskExists", true, 0, [&](Outputs& o) { return q.CheckIfDiskExists(s, o.flag, s); }},
        {"GetBucketListForCompartment", true, 0,
         [&](Outputs& o) { return q.GetBucketListForCompartment(o.buckets, s, m, s); }},
        {"GetNamespaceForTenant", true, 0, [&](Outputs& o) { return q.GetNamespaceForTenant(o.text); }},
        {"GetDbSystemList", false, 0, [&](Outputs& o) { return q.GetDbSystemList(o.dbSystems, s); }},
        {"GetDatabaseList", false, 0, [&](Outputs& o) { return q.GetDatabaseList(o.databases, s, s); }},
        {"GetDbBackupList", false, 0, [&](Outputs& o) { return q.GetDbBackupList(o.backups, s, s); }},
        {"GetDbHomeList", false, 0, [&](Outputs& o) { return q.GetDbHomeList(o.dbHomes, s, s); }},
        {"GetDbNodeList", false, 0, [&](Outputs& o) { return q.GetDbNodeList(o.dbNodes, s, s); }},
        {"GetDatabaseInfo", false, 0, [&](Outputs& o) { return q.GetDatabaseInfo(o.ociDatabase, s); }},
        {"GetDbBackupInfo", false, 0, [&](Outputs& o) { return q.GetDbBackupInfo(o.ociBackup, s); }},
        {"GetListFromLink", false, 0, [&](Outputs& o) { return q.GetListFromLink(s, o.names); }},
        {"GetListFromLink", false, 0, [&](Outputs& o) { return q.GetListFromLink(s, o.sshKeys); }},
        {"GetResourceNamesFromURITraversal", false, 0,
         [&](Outputs& o) { return q.GetResourceNamesFromURITraversal(s, 3, o.names); }},
    };
    // The lambdas hold q by reference, so it must live through this call, as the component under
    // test and as the target of each case.
    ExpectDefaults(q, connection, cases);
    // Built from the domain "dom" and the user "jane" given to the connection: "Compute-" goes
    // before the domain, and a slash before each part.
    EXPECT_EQ(q.getUser(), "/Compute-dom/jane");
}

TEST_F(BaseInterfacesTest, OperationDefaults) {
    ExposedOperations op(&connection, &parser);
    // Inputs that an operation only reads are const and left at their defaults. What it could
    // write to comes from Outputs, where a change is noticed.
    const SDiskInfoLib disk;
    const SVMInfoLib vm;
    const SOracleDBInstanceInfoLib db;
    const SJavaInstanceInfoLib java;
    const SMySQLInstanceInfoLib mysql;
    const SPaaSBackupRestoreOptionsLib options;
    const SStorageAttachmentInfoLib attachment;
    const SSnapshotInfoLib snapshot;
    const SVNicInfoLib vnic;
    // All of these answer 0. The backup, restore and delete calls for databases come in two forms
    // under the same names: with db they have two text outputs, with ociDatabase only one. The
    // ociDatabase record itself is taken from Outputs, so its mark is checked after the call too.
    // The rows near the end that want the message are the operations that must report themselves;
    // the others refuse silently.
    std::vector<DefaultCase> cases = {
        {"DeployVM", false, 0, [&](Outputs& o) { return op.DeployVM(o.vm, s); }},
        {"DeleteVM", false, 0, [&](Outputs&) { return op.DeleteVM(s, s, true, false); }},
        {"PowerOffInstance", false, 0, [&](Outputs&) { return op.PowerOffInstance(s); }},
        {"PowerOnInstance", false, 0, [&](Outputs&) { return op.PowerOnInstance(s); }},
        {"CreateVolumeAttachmentToInstance", false, 0,
         [&](Outputs& o) { return op.CreateVolumeAttachmentToInstance(disk, vm, o.flag, o.attachment); }},
        {"CreateVolume", false, 0, [&](Outputs& o) { return op.CreateVolume(o.disk, s); }},
        {"CreateSnapshotForVolume", false, 0,
         [&](Outputs& o) { return op.CreateSnapshotForVolume(s, s, s, o.snapshot); }},
        {"CreateVolumeFromSnapshot", false, 0,
         [&](Outputs& o) { return op.CreateVolumeFromSnapshot(snapshot, o.disk); }},
        {"DeleteVolumeSnapshot", false, 0, [&](Outputs&) { return op.DeleteVolumeSnapshot(s); }},
        {"DeleteVolume", false, 0, [&](Outputs&) { return op.DeleteVolume(s); }},
        {"DeleteStorageAttachment", false, 0, [&](Outputs&) { return op.DeleteStorageAttachment(attachment, true); }},
        {"AreAllAttachmentsDeleted", false, 0, [&](Outputs&) { return op.AreAllAttachmentsDeleted({"a1"}); }},
        {"MakeVolumeBootable", false, 0, [&](Outputs&) { return op.MakeVolumeBootable(disk); }},
        {"ClearDescriptionForVolume", false, 0, [&](Outputs&) { return op.ClearDescriptionForVolume(disk); }},
        {"DoesVolumeExist", false, 0, [&](Outputs&) { return op.DoesVolumeExist(s, s); }},
        {"DeployVMFromOrchestration", false, 0,
         [&](Outputs& o) { return op.DeployVMFromOrchestration(o.vm, o.orchestration); }},
        {"DeployVMFromLaunchPlan", false, 0, [&](Outputs& o) { return op.DeployVMFromLaunchPlan(s, o.text); }},
        {"LaunchInstance", false, 0, [&](Outputs& o) { return op.LaunchInstance(o.vm); }},
        {"RebootInstance", false, 0, [&](Outputs&) { return op.RebootInstance(s); }},
        {"CreateDBInstance", false, 0, [&](Outputs& o) { return op.CreateDBInstance(o.db); }},
        {"DeleteDBInstance", false, 0, [&](Outputs&) { return op.DeleteDBInstance(db); }},
        {"ScaleDBInstance", false, 0, [&](Outputs&) { return op.ScaleDBInstance(db); }},
        {"StartDBInstance", false, 0, [&](Outputs&) { return op.StartDBInstance(db); }},
        {"StopDBInstance", false, 0, [&](Outputs&) { return op.StopDBInstance(db); }},
        {"RestartDBInstance", false, 0, [&](Outputs&) { return op.RestartDBInstance(db); }},
        {"BackupDBInstance", false, 0, [&](Outputs& o) { return op.BackupDBInstance(db, options, o.text, o.text2); }},
        {"RestoreDBInstance", false, 0, [&](Outputs& o) { return op.RestoreDBInstance(db, options, o.text, o.text2); }},
        {"DeleteDBBackup", false, 0, [&](Outputs& o) { return op.DeleteDBBackup(db, options, o.text, o.text2); }},
        {"BackupJavaInstance", false, 0,
         [&](Outputs& o) { return op.BackupJavaInstance(java, options, o.text, o.text2); }},
        {"RestoreJavaInstance", false, 0,
         [&](Outputs& o) { return op.RestoreJavaInstance(java, options, o.text, o.text2); }},
        {"DeleteJavaBackup", false, 0, [&](Outputs& o) { return op.DeleteJavaBackup(java, options, o.text, o.text2); }},
        {"BackupMySQLInstance", false, 0,
         [&](Outputs& o) { return op.BackupMySQLInstance(mysql, options, o.text, o.text2); }},
        {"RestoreMySQLInstance", false, 0,
         [&](Outputs& o) { return op.RestoreMySQLInstance(mysql, options, o.text, o.text2); }},
        {"DeleteMySQLBackup", false, 0,
         [&](Outputs& o) { return op.DeleteMySQLBackup(mysql, options, o.text, o.text2); }},
        {"BackupDBInstance", false, 0, [&](Outputs& o) { return op.BackupDBInstance(o.ociDatabase, options, o.text); }},
        {"RestoreDBInstance", false, 0,
         [&](Outputs& o) { return op.RestoreDBInstance(o.ociDatabase, options, o.text); }},
        {"DeleteDBBackup", false, 0, [&](Outputs& o) { return op.DeleteDBBackup(o.ociDatabase, options, o.text); }},
        {"SetOperationTimeout", false, 0,
         [&](Outputs&) {
             // This method has no answer to compare, so the case returns the limit it might have
             // changed. The base has to ignore the 5: had it been stored, the case would return 5
             // where 0 is wanted.
             op.SetOperationTimeout(5);
             return static_cast<int>(op.nOperationTimeout);
         }},
        {"UploadToObjectStorage", true, 0, [&](Outputs&) { return op.UploadToObjectStorage(s, s, s, "data"); }},
        {"CreateImage", true, 0, [&](Outputs& o) { return op.CreateImage(s, s, s, o.image); }},
        {"DeployVMFromBootDisk", true, 0, [&](Outputs& o) { return op.DeployVMFromBootDisk(o.vm, s); }},
        {"DeleteStorageObject", true, 0, [&](Outputs&) { return op.DeleteStorageObject(s, s, s); }},
        {"DeleteImage", true, 0, [&](Outputs&) { return op.DeleteImage(s); }},
        {"AttachVnic", true, 0, [&](Outputs&) { return op.AttachVnic(vm, vnic); }},
    };
    // The base leaves the wait limits at 0 until a generation sets them.
    EXPECT_EQ(op.nOperationTimeout, 0u);
    // Checked before the cases run, so that it shows the values left by construction and not those
    // left by some operation.
    EXPECT_EQ(op.nOperationWaitTime, 0u);
    ExpectDefaults(op, connection, cases);
    EXPECT_EQ(op.getUser(), "/Compute-dom/jane");
    // The same account as in getUser, but only the domain part: no leading slash and no user.
    EXPECT_EQ(op.getDomain(), "Compute-dom");
}

// The one working method of the base operations tested here: it does send a request, so it needs a
// scripted reply and cannot be a row among the defaults.
TEST_F(BaseInterfacesTest, DeleteObjectFromLink) {
    // The last error may change only when the service refuses and says why. A message in a
    // successful reply is ignored, and an empty body offers nothing to store, so "previous" stays
    // in both cases. The stored message keeps its JSON quotes: the wanted text is "Volume is in
    // use" with the quotation marks as part of it.
    struct Case {
        const char* name;
        bool ok;
        const char* body;
        const char* wantLastError;
    } cases[] = {
        {"success keeps the last error", true, R"({"message": "ignored"})", "previous"},
        {"failure keeps the service message", false, R"({"message": "Volume is in use"})", R"("Volume is in use")"},
        {"failure without a body keeps the last error", false, "", "previous"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection for each case, so that the request count below starts at 0 and the
        // reply scripted for one case cannot reach another.
        ScriptedConnection conn(&parser);
        // Any refusal would do for the failing cases; 409 is the HTTP status for a conflict, which
        // fits a volume in use.
        conn.Then(c.ok ? ScriptedReply::Ok(c.body) : ScriptedReply::Status(409, c.body));
        COracleCloudBaseOperations op(&conn, &parser);
        // Set before the call, so that a kept error can be told from one that was cleared.
        op.SetLastError("previous");
        // The return value follows the HTTP outcome alone: the third case answers false although
        // no message explains it.
        EXPECT_EQ(op.DeleteObjectFromLink("storage/volume/Compute-dom/jane/vol1"), c.ok);
        EXPECT_EQ(op.GetLastError(), c.wantLastError);
        // An ASSERT, since the lines below read element 0, which does not exist when nothing was
        // sent. It also rules out a second try after the 409.
        ASSERT_EQ(conn.Requests().size(), 1u);
        EXPECT_EQ(conn.Requests()[0].method, HTTP_REQ_DELETE);
        // The link is sent exactly as given, with no part added, removed or encoded.
        EXPECT_EQ(conn.Requests()[0].path, "storage/volume/Compute-dom/jane/vol1");
        EXPECT_EQ(conn.Requests()[0].body, "");
    }
}

// Calls each verb and compares what reached the exchange with a table. This pins the default flags
// of the verbs, which callers rely on without naming them.
TEST_F(BaseInterfacesTest, VerbsBecomeOneSendReq) {
    std::string response;
    // Every request gets the same successful reply, so the verbs can differ only in what they
    // send.
    connection.SetFallback([](const RecordedRequest&) { return ScriptedReply::Ok("answer"); });
    EXPECT_TRUE(connection.get("g", response));
    // The only call that gives both flags: directory listing on, error logging off. They are the
    // opposite of the defaults, so a swapped or dropped argument shows in the second row of the
    // table.
    EXPECT_TRUE(connection.get("d", response, true, false));
    EXPECT_TRUE(connection.post("p", "{1}", response));
    EXPECT_TRUE(connection.put("u", "{2}", response));
    EXPECT_TRUE(connection.del("x", "", response));
    // Every verb writes to the same string and it is read once, after the last call, so this shows
    // that a body arrived but not that each verb delivered one.
    EXPECT_EQ(response, "answer");
    // Rows stand in the order of the calls above and are compared by position, so a new call needs
    // its row in the same place.
    struct Want {
        HTTP_REQ_TYPE type;
        const char* path;
        const char* body;
        bool directoryListing, logErrors;
    } want[] = {
        {HTTP_REQ_GET, "g", "", false, true},     {HTTP_REQ_GET, "d", "", true, false},
        {HTTP_REQ_POST, "p", "{1}", false, true}, {HTTP_REQ_PUT, "u", "{2}", false, true},
        {HTTP_REQ_DELETE, "x", "", false, true},
    };
    // One logical request each, sent as one exchange.
    EXPECT_EQ(connection.SendReqCount(), std::size(want));
    // Stops the test on a wrong count, because the loop reads the recorded requests by index up to
    // the size of the table.
    ASSERT_EQ(connection.Requests().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].path);
        // A reference into the connection's record is enough: nothing is sent while the loop runs.
        const RecordedRequest& sent = connection.Requests()[i];
        EXPECT_EQ(sent.method, want[i].type);
        EXPECT_EQ(sent.path, want[i].path);
        EXPECT_EQ(sent.body, want[i].body);
        EXPECT_EQ(sent.directoryListing, want[i].directoryListing);
        EXPECT_EQ(sent.logErrors, want[i].logErrors);
    }
}

TEST_F(BaseInterfacesTest, BaseConnectionAnswers) {
    // Only the exchange is scripted: everything else answers as the base does.
    ScriptedBaseConnection connection(&parser);
    // This local connection hides the one of the fixture. The base cannot connect by itself, so it
    // refuses even complete arguments; an actual login is left to derived classes.
    EXPECT_FALSE(connection.connect("https://h", "u", "p", ORACLE_SERVICE_COMPUTE_CLASSIC));
    EXPECT_FALSE(connection.checkConnection());
    // The proxy settings are accepted with true, unlike the connection attempt above.
    EXPECT_TRUE(connection.SetWebProxy("proxy:3128", "pu", "pp"));
    connection.setRegion("us-ashburn-1");
    // The region just set is not kept: the base takes the call and still answers with an empty
    // one.
    EXPECT_EQ(connection.getRegion(), "");
    // Read before anything is set, to pin the starting value 0. Unlike the region, the service set
    // next is stored and returned.
    EXPECT_EQ(connection.getService(), 0);
    connection.setService(ORACLE_SERVICE_IDENTITY);
    EXPECT_EQ(connection.getService(), ORACLE_SERVICE_IDENTITY);
    // A null name has to be answered like an unknown header, with an empty text and without a
    // crash.
    EXPECT_EQ(connection.getHttpResponseHeader(nullptr), "");
    EXPECT_EQ(connection.getHttpResponseHeader("location"), "");

    // Starts empty, which is what makes the first argument take the question mark; the second
    // finds text there and is joined with an ampersand.
    std::string query;
    connection.appendQueryStringArgument(query, "limit=10");
    EXPECT_EQ(query, "?limit=10");
    // The argument is already encoded and must go in as it is. Encoding it again would turn %2F
    // into %252F, and the server would then read a different value.
    connection.appendQueryStringArgument(query, "page=a%2Fb");
    EXPECT_EQ(query, "?limit=10&page=a%2Fb");
}

TEST_F(BaseInterfacesTest, UrlEncode) {
    LogCapture log;
    // Covers three kinds of character: the space becomes %20 and not a plus sign, the slash is
    // encoded so that the result fits into a single path segment, and the tilde stays, being
    // unreserved in URLs.
    EXPECT_EQ(connection.urlEncode("a b/c~"), "a%20b%2Fc~");
    EXPECT_TRUE(log.Contains("Encoded [a b/c~]=>[a%20b%2Fc~]")) << log.Text();
    // Drops the line of the first call, as the count below must cover the empty input alone.
    log.Clear();
    // An empty input gives an empty result, which the method cannot tell from a failure, so this
    // harmless call is logged as one.
    EXPECT_EQ(connection.urlEncode(""), "");
    // Exactly one line: the failure text takes the place of the "Encoded" line and does not come
    // on top of it. As an ASSERT it also guards the reads of element 0.
    ASSERT_EQ(log.Lines().size(), 1u);
    // Level 0 is below the level 1 of the "NOT IMPLEMENTED" lines, so this message passes even a
    // log limited to level 0.
    EXPECT_EQ(log.Lines()[0].level, 0);
    EXPECT_EQ(log.Lines()[0].text, "Failed to encode [] - result empty");
}

}  // namespace
