// Every OCI create names the new resource in the caller's record as soon as the reply is read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "oci/OracleCloudInfrastructureOperations.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Runs a table of create calls against scripted HTTP replies and checks which ids end up in the
// struct the caller passed in. A row's script queues the replies; its adapter function seeds the
// struct with "old" ids, makes the call and flattens the id fields into one string. The loop then
// compares that string, the returned bool and the number of requests sent. Parser, connection and
// operations object are built anew for each row, and the script has to run before the call because
// the connection answers from what was queued.
const std::string kInstance = "ocid1.instance.oc1..new";
const std::string kVolume = "ocid1.volume.oc1..new";
const std::string kAttachment = "ocid1.volumeattachment.oc1..new";
const std::string kDbSystem = "ocid1.dbsystem.oc1..new";

// An empty id leaves the member out altogether, which is how the rows without an id are made. The
// extra text is pasted in unescaped right after the state, so it has to begin with a comma.
// Reply("v1", "AVAILABLE") gives {"displayName":"made","lifecycleState":"AVAILABLE","id":"v1"}.
std::string Reply(const std::string& id, const std::string& state, const std::string& extra = "") {
    std::string text = R"({"displayName":"made","lifecycleState":")" + state + "\"" + extra;
    if (!id.empty()) text += R"(,"id":")" + id + "\"";
    return text + "}";
}

// The instance and volume ids here are the ones Attach expects back in its attachment record. The
// type affects the request count: an "iscsi" attachment is read once more after it is attached.
std::string AttachmentReply(const std::string& state, const std::string& type) {
    return Reply(
        kAttachment, state,
        R"(,"attachmentType":")" + type + R"(","instanceId":"ocid1.instance.oc1..vm","volumeId":")" + kVolume + "\"");
}

const ScriptedReply kPollFails = ScriptedReply::Status(500, R"({"message":"poll failed"})");

struct Case {
    const char* name;
    // Some scripts capture the test's path strings by reference; those locals outlive the loop
    // that runs the scripts.
    std::function<void(ScriptedConnection&)> script;
    // Runs the operation on a record that holds "old" ids and answers the
    // ids the record holds afterwards.
    std::function<bool(COracleCloudInfrastructureOperations&, std::string& ids)> call;
    // Independent of the ids: a call may answer false and still have to hand over the new id.
    bool result;
    std::string ids;
    // Counts the create POST and the GETs after it. For a single resource, 1 means the call ended
    // before polling and 2 means one poll was sent.
    size_t requests;
};

bool Launch(COracleCloudInfrastructureOperations& ops, std::string& ids) {
    SVMInfoLib vm;
    vm.strId = "old";
    const bool ok = ops.LaunchInstance(vm);
    ids = vm.strId;
    return ok;
}

// The reply names the instance "made", so a name that is still "mine" shows that the reply's
// record did not replace the caller's.
bool FromBootDisk(COracleCloudInfrastructureOperations& ops, std::string& ids) {
    SVMInfoLib vm;
    vm.strId = "old";
    vm.strName = "mine";
    const bool ok = ops.DeployVMFromBootDisk(vm, "ocid1.bootvolume.oc1..bv");
    ids = vm.strId + " " + vm.strName;
    return ok;
}

// A new volume's id goes into both strId and strFullName, so both are seeded and both are
// reported.
bool Volume(COracleCloudInfrastructureOperations& ops, std::string& ids) {
    SDiskInfoLib disk;
    disk.strId = disk.strFullName = "old";
    const bool ok = ops.CreateVolume(disk, "owner");
    ids = disk.strId + " " + disk.strFullName;
    return ok;
}

// The disk and the instance are inputs, the attachment record is the output. Its strInstanceName
// and strVolumeName take ids from the reply, not display names.
bool Attach(COracleCloudInfrastructureOperations& ops, std::string& ids) {
    SDiskInfoLib disk;
    disk.strId = kVolume;
    SVMInfoLib vm;
    vm.strId = "ocid1.instance.oc1..vm";
    SStorageAttachmentInfoLib attachment;
    attachment.strId = "old";
    bool limit = false;
    const bool ok = ops.CreateVolumeAttachmentToInstance(disk, vm, limit, attachment);
    ids = attachment.strId + " " + attachment.strInstanceName + " " + attachment.strVolumeName;
    return ok;
}

bool DbSystem(COracleCloudInfrastructureOperations& ops, std::string& ids) {
    SOracleDBInstanceInfoLib sys;
    sys.strDatabaseId = "old";
    const bool ok = ops.CreateDBInstance(sys);
    ids = sys.strDatabaseId;
    return ok;
}

// An instance with two extra disks: the first is made and attached, the
// second is made but never becomes available.
bool DeployWithDisks(COracleCloudInfrastructureOperations& ops, std::string& ids) {
    SVMInfoLib vm;
    vm.strUserAccount = "comp";
    vm.vecDisks.resize(3);
    // The bootable disk gets no volume of its own, so it must come back as "boot|" with its full
    // name still empty.
    vm.vecDisks[0].bBootable = true;
    vm.vecDisks[0].strId = "boot";
    vm.vecDisks[1].strId = "old1";
    vm.vecDisks[2].strId = "old2";
    vm.vecDisks[2].strFullName = "old2";
    const bool ok = ops.DeployVM(vm, "ocid1.image.oc1..img");
    // Appends where the other adapters assign, so ids has to be empty on entry. Each disk leaves a
    // trailing space, which the expected text repeats.
    for (const SDiskInfoLib& d : vm.vecDisks) ids += d.strId + "|" + d.strFullName + " ";
    return ok;
}

TEST(OciCreatedIdsTest, TheIdReachesTheCallerWhateverFollows) {
    const std::string volumes = "/20160918/volumes/";
    const std::string attachments = "/20160918/volumeAttachments/";
    const std::vector<Case> cases = {
        {"launch whose wait sees the invalid state",
         [](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, "/20160918/instances/", ScriptedReply::Ok(Reply(kInstance, "PROVISIONING")));
             // TERMINATED ends the wait at its first poll: one POST and one GET make the 2
             // requests.
             c.OnGet("/20160918/instances/" + kInstance, ScriptedReply::Ok(Reply(kInstance, "TERMINATED")));
         },
         Launch, false, kInstance, 2},
        {"deploy from a boot disk whose wait fails",
         [](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, "/20160918/instances/", ScriptedReply::Ok(Reply(kInstance, "PROVISIONING")));
             c.OnGet("/20160918/instances/" + kInstance, kPollFails);
         },
         FromBootDisk, false, kInstance + " mine", 2},
        {"volume whose wait fails",
         [&](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, volumes, ScriptedReply::Ok(Reply(kVolume, "PROVISIONING")));
             c.OnGet(volumes + kVolume, kPollFails);
         },
         Volume, false, kVolume + " " + kVolume, 2},
        {"volume that terminates",
         [&](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, volumes, ScriptedReply::Ok(Reply(kVolume, "PROVISIONING")));
             c.OnGet(volumes + kVolume, ScriptedReply::Ok(Reply(kVolume, "TERMINATED")));
         },
         Volume, false, kVolume + " " + kVolume, 2},
        {"attachment whose wait fails",
         [&](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, attachments, ScriptedReply::Ok(AttachmentReply("ATTACHING", "iscsi")));
             c.OnGet(attachments + kAttachment, kPollFails);
         },
         Attach, false, kAttachment + " ocid1.instance.oc1..vm " + kVolume, 2},
        {"attachment whose iSCSI read fails",
         [&](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, attachments, ScriptedReply::Ok(AttachmentReply("ATTACHING", "iscsi")));
             // Three requests: the POST, the poll that sees ATTACHED and ends the wait, and a
             // further GET for the iSCSI details, which gets the 500.
             c.OnGet(attachments + kAttachment, ScriptedReply::Ok(AttachmentReply("ATTACHED", "iscsi")));
             c.OnGet(attachments + kAttachment, kPollFails);
         },
         Attach, false, kAttachment + " ocid1.instance.oc1..vm " + kVolume, 3},
        {"database system whose wait fails",
         [](ScriptedConnection& c) {
             // An accepted POST that names an id is enough for true here; the failed wait does not
             // change the result.
             c.On(HTTP_REQ_POST, "/20160918/dbSystems/", ScriptedReply::Ok(Reply(kDbSystem, "PROVISIONING")));
             c.OnGet("/20160918/dbSystems/" + kDbSystem, kPollFails);
         },
         DbSystem, true, kDbSystem, 2},
        {"deploy whose second volume fails",
         [&](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, "/20160918/instances/", ScriptedReply::Ok(Reply(kInstance, "PROVISIONING")));
             c.OnGet("/20160918/instances/" + kInstance, ScriptedReply::Ok(Reply(kInstance, "RUNNING")));
             c.On(HTTP_REQ_POST, volumes, ScriptedReply::Ok(Reply("v1", "PROVISIONING")));
             c.On(HTTP_REQ_POST, volumes, ScriptedReply::Ok(Reply("v2", "PROVISIONING")));
             c.OnGet(volumes + "v1", ScriptedReply::Ok(Reply("v1", "AVAILABLE")));
             c.OnGet(volumes + "v2", ScriptedReply::Ok(Reply("v2", "FAULTY")));
             c.OnGet(volumes + "v2", kPollFails);
             // A paravirtualized attachment needs no read after its wait. The 8 requests are one
             // POST and one GET each for the instance, v1, the attachment and v2.
             c.On(HTTP_REQ_POST, attachments, ScriptedReply::Ok(AttachmentReply("ATTACHING", "paravirtualized")));
             c.OnGet(attachments + kAttachment, ScriptedReply::Ok(AttachmentReply("ATTACHED", "paravirtualized")));
         },
         DeployWithDisks, false, "boot| v1|v1 v2|v2 ", 8},
        // An id that cannot go into the wait's path still reaches the caller.
        {"volume whose id is not one path segment",
         [&](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, volumes, ScriptedReply::Ok(Reply("../../instances/x", "PROVISIONING")));
         },
         Volume, false, "../../instances/x ../../instances/x", 1},
        // Replies that name nothing leave the caller's ids alone.
        {"launch reply without an id",
         [](ScriptedConnection& c) {
             // Without an id there is nothing to poll, so the call stops after the POST.
             c.On(HTTP_REQ_POST, "/20160918/instances/", ScriptedReply::Ok(Reply("", "PROVISIONING")));
         },
         Launch, false, "old", 1},
        {"boot disk launch reply without an id",
         [](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, "/20160918/instances/", ScriptedReply::Ok(Reply("", "PROVISIONING")));
         },
         FromBootDisk, false, "old mine", 1},
        {"volume reply without an id",
         [&](ScriptedConnection& c) { c.On(HTTP_REQ_POST, volumes, ScriptedReply::Ok(Reply("", "PROVISIONING"))); },
         Volume, false, "old old", 1},
        {"database system reply without an id",
         [](ScriptedConnection& c) {
             c.On(HTTP_REQ_POST, "/20160918/dbSystems/", ScriptedReply::Ok(Reply("", "PROVISIONING")));
         },
         DbSystem, false, "old", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedConfig config;
        // In place before ops is built. With a zero timeout a wait gives up after one poll that
        // shows no end state.
        config.Set("Hostbay", "nOCIOperationTimeout", "0");
        VirtualClock clock;
        COracleCloudInfrastructureParser parser;
        // Holds the parser's address, and ops holds both, so the three are declared in this order
        // and destroyed in reverse.
        ScriptedConnection conn(&parser);
        c.script(conn);
        COracleCloudInfrastructureOperations ops(&conn, &parser);
        std::string ids;
        EXPECT_EQ(c.result, c.call(ops, ids));
        EXPECT_EQ(c.ids, ids);
        EXPECT_EQ(c.requests, conn.Requests().size()) << ::testing::PrintToString(conn.Described());
    }
}

}  // namespace
