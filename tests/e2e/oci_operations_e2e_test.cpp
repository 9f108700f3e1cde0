// The OCI operations end to end over HTTPS against the stateful fake tenancy, every signature verified.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/OciTenancyFixture.h"
#include "fakecloud/FakeOciTenancyOps.h"
#include "json/NqJson.h"
#include "oci/OracleCloudInfrastructureOperations.h"

using namespace fakecloud;
using namespace ocsdk_test;
using namespace OracleCloudSDKWrapper;

namespace {

const std::string kAd1 = "Uocm:PHX-AD-1";
// 2^30 bytes. The library takes volume sizes in bytes while the service counts in GB, so 60 * kGB
// has to arrive as 60.
const uint64_t kGB = uint64_t(1) << 30;
const uint64_t kWaitMs = 30000;  // the default poll interval

// The tenancy's resources that the operations work on.
struct Seed {
    // The ids are built from fixed names, so each Seed holds the same values and a test can
    // compare the tenancy's records with them directly. The bucket is the exception: object
    // storage calls address it by its plain name.
    std::string compartment = OciId("compartment", "ops");
    std::string subnet = OciId("subnet", "ops", "phx");
    std::string image = OciId("image", "opslinux", "phx");
    std::string bucket = "uploads";
    std::string dbSystem = OciId("dbsystem", "ops", "phx");
    std::string database = OciId("database", "ops", "phx");
};

// Builds the resources in the order of their references: the subnet needs the network's id, the
// database that of its system. Exactly one database is seeded here, and the database system test
// relies on that when it takes databases[1] for the one it created.
OciTenancyState SeededState(const Seed& seed) {
    OciTenancyState s = OciTenancyState::Basic();
    s.compartments.push_back(NewResource<OciCompartment>(seed.compartment, s.tenancy.id, "ops", "ACTIVE"));

    const OciVcn vcn = NewResource<OciVcn>(OciId("vcn", "ops", "phx"), seed.compartment, "vcn", "AVAILABLE");
    s.vcns.push_back(vcn);
    OciSubnet subnet = NewResource<OciSubnet>(seed.subnet, seed.compartment, "regional", "AVAILABLE");
    subnet.vcnId = vcn.id;
    s.subnets.push_back(subnet);

    // The image has no compartment, which makes it a platform image. Instances can be launched
    // from it, but a request to delete it is refused, as the image test checks.
    OciImage image = NewResource<OciImage>(seed.image, "", "Oracle-Linux-8", "AVAILABLE");
    image.operatingSystem = "Oracle Linux";
    image.operatingSystemVersion = "8";
    s.images.push_back(image);

    s.buckets.push_back(
        {seed.bucket, seed.compartment, "", "ocid1.user.oc1..creator", "2023-06-01T10:00:00.000Z", "e"});

    OciDbSystem system = NewResource<OciDbSystem>(seed.dbSystem, seed.compartment, "db", "AVAILABLE");
    system.availabilityDomain = kAd1;
    system.subnetId = seed.subnet;
    s.dbSystems.push_back(system);
    OciDatabase database = NewResource<OciDatabase>(seed.database, seed.compartment, "", "AVAILABLE");
    database.dbSystemId = system.id;
    s.databases.push_back(database);
    return s;
}

class OciOperationsE2E : public OciTenancyFixture {
protected:
    // A failed ASSERT in the base SetUp returns only from that function, hence the check before
    // going on. The tenancy must be started before fake, which works on it, and the connection
    // made before ops, which is given plain pointers to conn and parser. Both belong to the base
    // class and so outlive ops.
    void SetUp() override {
        OciTenancyFixture::SetUp();
        if (HasFatalFailure()) return;
        StartTenancy(SeededState(seed));
        fake.reset(new FakeOciTenancyOps(*tenancy));
        Connect(tenancyId);
        ops.reset(new COracleCloudInfrastructureOperations(conn.get(), &parser));
    }

    // Adds a check to each test here: a request that the cloud did not verify fails the test, even
    // where the test body expected the operation to fail.
    void TearDown() override { ExpectAllVerified(); }

    // Sets how many reads a resource needs to get from one state to the next. The options are
    // read, changed and written back, so other settings made by a test survive. Tests often call
    // it after a launch, to slow down only the operation they examine.
    void PollsPerStep(int n) {
        OciLifecycleOptions o = fake->Options();
        o.pollsPerStep = n;
        fake->SetOptions(o);
    }

    // A launch request with no more than the tenancy asks for. Taking away the subnet or naming an
    // unknown shape makes the cloud refuse it, which the test of refused launches uses.
    SVMInfoLib NewVm(const std::string& name) const {
        SVMInfoLib vm;
        vm.strName = name;
        vm.strUserAccount = seed.compartment;
        vm.strAvailabilityDomain = kAd1;
        vm.strImageId = seed.image;
        vm.strShape = "VM.Standard2.1";
        vm.vecVnics.resize(1);
        vm.vecVnics[0].strSubnetId = seed.subnet;
        return vm;
    }

    // A running instance, launched through the operations.
    std::string Launch(const std::string& name) {
        // EXPECT is used since ASSERT cannot be used in a function that returns a value. After a
        // refused launch the returned id is empty, so the caller's next step fails as well.
        SVMInfoLib vm = NewVm(name);
        EXPECT_TRUE(ops->LaunchInstance(vm)) << ops->GetLastError();
        return vm.strId;
    }

    // A volume of the size, available.
    SDiskInfoLib Volume(const std::string& name, uint64_t bytes = 50 * kGB) {
        SDiskInfoLib disk;
        disk.strName = name;
        disk.strAvailabilityDomain = kAd1;
        disk.ullSizeInBytes = bytes;
        EXPECT_TRUE(ops->CreateVolume(disk, seed.compartment)) << ops->GetLastError();
        return disk;
    }

    // The lifecycle state as a caller reading the resource sees it; empty
    // when the read fails.
    std::string Read(EOracleServiceType service, const std::string& path) {
        // The service stays selected on the shared connection after the read. The read is also not
        // neutral: it counts as a poll and can move the resource to its next state, whereas
        // tenancy->Snapshot() looks without changing anything. Tests call it on purpose to let a
        // resource finish.
        conn->setService(service);
        std::string reply;
        if (!conn->get(path, reply)) return std::string();
        json_spirit::mObject object;
        return NqJson::Unserialize(reply, object) ? NqJson::GetStringValue(object, "lifecycleState") : std::string();
    }

    // Records the pauses of the waits instead of sitting through them, so a wait of three polls,
    // 90 seconds by the default interval, takes no such time here.
    VirtualClock clock;
    Seed seed;
    std::unique_ptr<FakeOciTenancyOps> fake;
    std::unique_ptr<COracleCloudInfrastructureOperations> ops;
};

// ---- instances ----

TEST_F(OciOperationsE2E, LaunchWaitsUntilTheInstanceRuns) {
    // The launch then needs three reads: the third one sees RUNNING. Each read follows a pause,
    // which is why the test ends with three GetInstance calls and three pauses of 30000 ms.
    PollsPerStep(3);
    SVMInfoLib vm = NewVm("web-1");
    vm.strShape = "VM.Standard.E4.Flex";
    vm.nOcpus = 2;
    // Given in MB but sent in GB: 16384 / 1024 = 16, the figure checked in the tenancy's record
    // below.
    vm.ullMemoryInMB = 16384;
    vm.nBootVolumeSizeInGBs = 60;
    ASSERT_TRUE(ops->LaunchInstance(vm)) << ops->GetLastError();
    EXPECT_EQ(vm.strLifecycleState, "");  // only the id is written back

    const OciTenancyState s = tenancy->Snapshot();
    const OciInstance* i = FindIn(s.instances, vm.strId);
    ASSERT_NE(i, nullptr) << vm.strId;
    EXPECT_EQ(i->lifecycleState, "RUNNING");
    EXPECT_EQ(i->displayName, "web-1");
    EXPECT_EQ(i->compartmentId, seed.compartment);
    // The flexible shape's figures went out as texts and were taken as numbers.
    EXPECT_EQ(i->ocpus, 2.0);
    EXPECT_EQ(i->memoryInGBs, 16.0);
    EXPECT_EQ(i->bootVolumeSizeInGBs, 60);
    EXPECT_EQ(tenancy->Count("GetInstance"), 3);
    EXPECT_EQ(clock.SleepsMs(), std::vector<uint64_t>(3, kWaitMs));
}

TEST_F(OciOperationsE2E, LaunchThatTheCloudTerminatesFails) {
    OciLifecycleOptions o = fake->Options();
    // The instance ends up TERMINATED instead of RUNNING. The wait has to treat that state as
    // final: it stops after the first read, as the count shows, and logs the display name along
    // with the state.
    o.instanceEndState = "TERMINATED";
    fake->SetOptions(o);
    LogCapture log;
    SVMInfoLib vm = NewVm("doomed");
    EXPECT_FALSE(ops->LaunchInstance(vm));
    EXPECT_TRUE(log.Contains("Resource [doomed] went into invalid state[TERMINATED]")) << log.Text();
    EXPECT_EQ(tenancy->Count("GetInstance"), 1);
}

TEST_F(OciOperationsE2E, LaunchRefusedByTheCloudKeepsItsMessage) {
    // Each row spoils one thing in a request that would otherwise be accepted. The expected
    // messages have quotation marks of their own because GetLastError returns the service's
    // message in its JSON form.
    const struct {
        const char* name;
        void (*change)(SVMInfoLib&);
        const char* message;
    } cases[] = {
        {"unknown shape", [](SVMInfoLib& vm) { vm.strShape = "VM.Nonexistent.1"; },
         "\"Unknown shape VM.Nonexistent.1\""},
        {"no subnet", [](SVMInfoLib& vm) { vm.vecVnics.clear(); },
         "\"Missing required member createVnicDetails.subnetId\""},
        {"flexible shape without figures", [](SVMInfoLib& vm) { vm.strShape = "VM.Standard.E4.Flex"; },
         "\"shapeConfig.ocpus must be at least 1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SVMInfoLib vm = NewVm("refused");
        c.change(vm);
        EXPECT_FALSE(ops->LaunchInstance(vm));
        EXPECT_EQ(ops->GetLastError(), c.message);
        // A refused launch leaves the id empty, so a caller cannot take it for an instance that
        // exists.
        EXPECT_EQ(vm.strId, "");
    }
}

TEST_F(OciOperationsE2E, PowerOffOnAndResetReachTheirStates) {
    // Launched before the polls are raised and before the records are cleared, so that the launch
    // adds nothing to the targets compared below.
    const std::string id = Launch("power");
    PollsPerStep(2);
    const std::string path = "/20160918/instances/" + id;
    tenancy->Reset();

    // The number of reads shows how far each wait had to go. With two polls to a step, stopping
    // and starting take 2 reads. Stopping a stopped instance is accepted and seen as done at the
    // first read. The reset takes 4, because it must not be reported done before the instance is
    // running again.
    const struct {
        const char* name;
        bool (COracleCloudInfrastructureOperations::*call)(const std::string&);
        const char* state;
        int reads;
    } steps[] = {
        {"power off", &COracleCloudInfrastructureOperations::PowerOffInstance, "STOPPED", 2},
        {"power off again", &COracleCloudInfrastructureOperations::PowerOffInstance, "STOPPED", 1},
        {"power on", &COracleCloudInfrastructureOperations::PowerOnInstance, "RUNNING", 2},
        {"reset", &COracleCloudInfrastructureOperations::RebootInstance, "RUNNING", 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The count runs on through the loop, so each row compares the difference with its own
        // number of reads.
        const int before = tenancy->Count("GetInstance");
        ASSERT_TRUE(((*ops).*step.call)(id)) << ops->GetLastError();
        EXPECT_EQ(FindIn(tenancy->Snapshot().instances, id)->lifecycleState, step.state);
        EXPECT_EQ(tenancy->Count("GetInstance") - before, step.reads);
    }
    // The repeated STOP is sent and not skipped. The action names go out exactly as written here,
    // with "reset" in lower case.
    EXPECT_EQ(TargetsOf("InstanceAction"), (std::vector<std::string>{path + "?action=STOP", path + "?action=STOP",
                                                                     path + "?action=START", path + "?action=reset"}));

    // An action the instance's state does not allow.
    ASSERT_TRUE(ops->DeleteVM("", id, false, false));
    EXPECT_FALSE(ops->PowerOnInstance(id));
    EXPECT_EQ(ops->GetLastError(), "\"The instance is TERMINATING\"");
}

TEST_F(OciOperationsE2E, DeleteWaitsForTerminatedOrTheInstanceToGo) {
    const struct {
        const char* name;
        int pollsPerStep;
        bool preserveBootVolume;
        std::vector<int> readStatuses;  // of the instance after the DELETE
    } cases[] = {
        // The read before the wait sees TERMINATING, the wait's first read TERMINATED.
        {"wait sees TERMINATED", 2, false, {200, 200}},
        // TERMINATED is seen before the wait, which then meets 404; one more read decides.
        {"wait meets 404", 1, true, {200, 404, 404}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PollsPerStep(1);
        const std::string id = Launch(c.name);
        // The boot volume has to be looked up while the instance is attached to it, before the
        // deletion. If no attachment is found the id is empty and the later lookup of the volume
        // fails the test.
        const std::string bootVolume = tenancy->WithState([&](OciTenancyState& s) {
            for (const auto& a : s.bootVolumeAttachments)
                if (a.instanceId == id) return a.bootVolumeId;
            return std::string();
        });
        // Changed only after the launch, which ran with one poll to a step. The number now decides
        // whether the instance is still there during the wait of DeleteVM or already gone, and so
        // which of the two endings the row reaches.
        PollsPerStep(c.pollsPerStep);
        tenancy->Reset();

        ASSERT_TRUE(ops->DeleteVM("", id, true, c.preserveBootVolume));
        const std::string path = "/20160918/instances/" + id;
        EXPECT_EQ(TargetsOf("TerminateInstance"),
                  std::vector<std::string>{c.preserveBootVolume ? path + "?preserveBootVolume=true" : path});
        std::vector<int> statuses;
        for (const auto& s : tenancy->Served())
            if (s.operation == "GetInstance") statuses.push_back(s.status);
        EXPECT_EQ(statuses, c.readStatuses);

        const OciTenancyState s = tenancy->Snapshot();
        EXPECT_EQ(FindIn(s.instances, id)->lifecycleState, "TERMINATED");
        const OciBootVolume* boot = FindIn(s.bootVolumes, bootVolume);
        ASSERT_NE(boot, nullptr);
        // Compares two truths: the boot volume must be on its way out exactly when the caller did
        // not ask to keep it. Checking only one of the rows would miss a flag that is ignored.
        EXPECT_EQ(boot->lifecycleState == "TERMINATING", !c.preserveBootVolume) << boot->lifecycleState;
    }

    // An instance the cloud does not hold.
    EXPECT_FALSE(ops->DeleteVM("", OciId("instance", "missing", "phx"), true, false));
    EXPECT_EQ(ops->GetLastError(), "\"Authorization failed or requested resource not found.\"");
}

TEST_F(OciOperationsE2E, AttachVnicWaitsForTheAttachment) {
    PollsPerStep(2);
    SVMInfoLib vm;
    // The launch also polls the tenancy, so the records are cleared after it and before the call
    // under test. The count of 2 then belongs to the VNIC attachment alone.
    vm.strId = Launch("nics");
    SVNicInfoLib vnic;
    vnic.strSubnetId = seed.subnet;
    vnic.bAssignPublicIp = true;
    tenancy->Reset();
    ASSERT_TRUE(ops->AttachVnic(vm, vnic)) << ops->GetLastError();
    EXPECT_EQ(tenancy->Count("GetVnicAttachment"), 2);

    const OciTenancyState s = tenancy->Snapshot();
    // The launch has already given the instance one VNIC, so the attachment wanted here is picked
    // out by nicIndex 1 together with the instance id. The pointer refers into the snapshot s,
    // which must stay in scope while it is used.
    const OciVnicAttachment* secondary = nullptr;
    for (const auto& a : s.vnicAttachments)
        if (a.instanceId == vm.strId && a.nicIndex == 1) secondary = &a;
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(secondary->lifecycleState, "ATTACHED");
    EXPECT_FALSE(FindIn(s.vnics, secondary->vnicId)->publicIp.empty());

    vnic.strSubnetId = OciId("subnet", "missing", "phx");
    EXPECT_FALSE(ops->AttachVnic(vm, vnic));
}

// ---- volumes and attachments ----

TEST_F(OciOperationsE2E, VolumeIsCreatedAttachedDetachedAndDeleted) {
    SVMInfoLib vm;
    vm.strId = Launch("storage");
    // From here on a state change needs two reads. That number returns in each wait below: two
    // reads for attaching, two for detaching, and two for the volume to go from TERMINATING to
    // TERMINATED.
    PollsPerStep(2);

    SDiskInfoLib disk = Volume("data", 60 * kGB);
    ASSERT_FALSE(disk.strId.empty());
    // For a volume the full name is simply its id, so callers that use either field name the same
    // resource.
    EXPECT_EQ(disk.strFullName, disk.strId);
    OciTenancyState s = tenancy->Snapshot();
    ASSERT_NE(FindIn(s.volumes, disk.strId), nullptr);
    EXPECT_EQ(FindIn(s.volumes, disk.strId)->lifecycleState, "AVAILABLE");
    EXPECT_EQ(FindIn(s.volumes, disk.strId)->sizeInGBs, 60);  // sent as the text "60"
    EXPECT_EQ(FindIn(s.volumes, disk.strId)->compartmentId, seed.compartment);

    // The target is known once attached: it comes with the read after the wait.
    SStorageAttachmentInfoLib attachment;
    bool limitExceeded = false;
    tenancy->Reset();
    ASSERT_TRUE(ops->CreateVolumeAttachmentToInstance(disk, vm, limitExceeded, attachment)) << ops->GetLastError();
    EXPECT_FALSE(limitExceeded);
    // The first two reads are the wait, whose second sees ATTACHED. The third fetches the details,
    // because the address and the IQN that fill the attachment below are known only then.
    EXPECT_EQ(tenancy->Operations(), (std::vector<std::string>{"AttachVolume", "GetVolumeAttachment",
                                                               "GetVolumeAttachment", "GetVolumeAttachment"}));
    EXPECT_EQ(attachment.strState, "ATTACHED");
    EXPECT_EQ(attachment.strAttachmentType, "iscsi");
    EXPECT_EQ(attachment.strInstanceName, vm.strId);
    EXPECT_EQ(attachment.strVolumeName, disk.strId);
    s = tenancy->Snapshot();
    const OciVolumeAttachment* served = FindIn(s.volumeAttachments, attachment.strId);
    ASSERT_NE(served, nullptr);
    EXPECT_EQ(attachment.strIpv4, served->ipv4);
    EXPECT_EQ(attachment.strIqn, served->iqn);
    EXPECT_FALSE(attachment.strIqn.empty());
    EXPECT_EQ(attachment.strPort, "3260");

    // An attached volume cannot go.
    EXPECT_FALSE(ops->DeleteVolume(disk.strId));
    EXPECT_EQ(ops->GetLastError(), "\"The volume is attached\"");

    tenancy->Reset();
    // The flag asks for a wait, so the call returns after the second read with the attachment
    // DETACHED. Only then can the volume be deleted; the attempt made while it was attached was
    // refused.
    ASSERT_TRUE(ops->DeleteStorageAttachment(attachment, true));
    EXPECT_EQ(tenancy->Operations(),
              (std::vector<std::string>{"DetachVolume", "GetVolumeAttachment", "GetVolumeAttachment"}));
    EXPECT_EQ(FindIn(tenancy->Snapshot().volumeAttachments, attachment.strId)->lifecycleState, "DETACHED");
    // DETACHED is read once more; then the attachment is gone.
    ASSERT_TRUE(ops->AreAllAttachmentsDeleted({attachment.strId}));
    // Both an attachment that reads DETACHED and one that can no longer be read count as deleted,
    // so the answer stays true however often a caller asks.
    EXPECT_TRUE(ops->AreAllAttachmentsDeleted({attachment.strId}));
    EXPECT_TRUE(FindIn(tenancy->Snapshot().volumeAttachments, attachment.strId)->gone);

    // Unlike the detach, this returns as soon as the service has accepted the request: the
    // snapshot still shows TERMINATING, and the two reads that follow finish the deletion.
    ASSERT_TRUE(ops->DeleteVolume(disk.strId)) << ops->GetLastError();
    EXPECT_EQ(FindIn(tenancy->Snapshot().volumes, disk.strId)->lifecycleState, "TERMINATING");
    EXPECT_EQ(Read(ORACLE_SERVICE_IAAS, "/20160918/volumes/" + disk.strId), "TERMINATING");
    EXPECT_EQ(Read(ORACLE_SERVICE_IAAS, "/20160918/volumes/" + disk.strId), "TERMINATED");
}

TEST_F(OciOperationsE2E, VolumeThatFailsInTheCloudIsNotReportedCreatedButNamed) {
    OciLifecycleOptions o = fake->Options();
    o.volumeEndState = "TERMINATED";
    fake->SetOptions(o);
    // Filled in by hand because the Volume helper expects the creation to succeed.
    SDiskInfoLib disk;
    disk.strName = "faulty";
    disk.strAvailabilityDomain = kAd1;
    disk.ullSizeInBytes = 50 * kGB;
    // The service accepts the request and the volume fails only later, during the wait. The result
    // is therefore false although an id was assigned, and the id must be kept so that the caller
    // can look at or clean up what was made.
    EXPECT_FALSE(ops->CreateVolume(disk, seed.compartment));
    // The caller can still find what the cloud made.
    ASSERT_FALSE(disk.strId.empty());
    EXPECT_EQ(disk.strFullName, disk.strId);
    EXPECT_EQ(Read(ORACLE_SERVICE_IAAS, "/20160918/volumes/" + disk.strId), "TERMINATED");

    // A size the service does not offer is refused with its message.
    disk.ullSizeInBytes = 10 * kGB;
    EXPECT_FALSE(ops->CreateVolume(disk, seed.compartment));
    EXPECT_EQ(ops->GetLastError(), "\"sizeInGBs must be between 50 and 32768\"");
}

TEST_F(OciOperationsE2E, AttachBeyondTheInstanceLimitReportsLimitExceeded) {
    OciLifecycleOptions o = fake->Options();
    o.maxVolumeAttachmentsPerInstance = 1;
    fake->SetOptions(o);
    SVMInfoLib vm;
    vm.strId = Launch("full");
    SDiskInfoLib first = Volume("first"), second = Volume("second");
    SStorageAttachmentInfoLib attachment;
    bool limitExceeded = false;
    // Uses up the single attachment the instance is allowed, and leaves the first volume attached
    // for the second row below.
    ASSERT_TRUE(ops->CreateVolumeAttachmentToInstance(first, vm, limitExceeded, attachment));

    // Both attempts are refused on an instance that is already full, but only the first because of
    // its limit. The flag must separate the two, since a full instance calls for another instance,
    // while a volume in use has to be detached first.
    const struct {
        const char* name;
        SDiskInfoLib disk;
        bool limitExceeded;
        const char* message;
    } cases[] = {
        {"one volume too many", second, true, "\"The instance has reached its limit of 1 volume attachments\""},
        {"volume attached already", first, false, "\"The volume is attached\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SStorageAttachmentInfoLib refused;
        // Cleared for each row, so that a true left by the row before cannot pass for this row's
        // answer.
        limitExceeded = false;
        EXPECT_FALSE(ops->CreateVolumeAttachmentToInstance(c.disk, vm, limitExceeded, refused));
        EXPECT_EQ(limitExceeded, c.limitExceeded);
        EXPECT_EQ(ops->GetLastError(), c.message);
    }
    // The limit as a scripted answer of the service.
    tenancy->FailRequest("AttachVolume", tenancy->Count("AttachVolume") + 1, 400, "LimitExceeded", "Scripted limit");
    limitExceeded = false;
    SStorageAttachmentInfoLib refused;
    EXPECT_FALSE(ops->CreateVolumeAttachmentToInstance(second, vm, limitExceeded, refused));
    EXPECT_TRUE(limitExceeded);
    EXPECT_EQ(ops->GetLastError(), "\"Scripted limit\"");
}

// ---- volume backups ----

TEST_F(OciOperationsE2E, BackupsOfBlockAndBootVolumesRestoreIntoNewVolumes) {
    // The instance is launched only for the boot volume that comes with it. Its id is taken from
    // the attachment record, since the launch returns the id of the instance alone.
    const std::string instance = Launch("backed-up");
    const std::string bootVolume = tenancy->WithState([&](OciTenancyState& s) {
        for (const auto& a : s.bootVolumeAttachments)
            if (a.instanceId == instance) return a.bootVolumeId;
        return std::string();
    });
    // The launch's boot volume becomes available when read.
    ASSERT_EQ(Read(ORACLE_SERVICE_IAAS, "/20160918/bootVolumes/" + bootVolume), "AVAILABLE");
    const SDiskInfoLib block = Volume("block");

    // CreateSnapshotForVolume is given just a volume id, and the caller does not say whether it is
    // a block or a boot volume. The row's backup path and create operation show that both the
    // backup and the restore went to the matching kind of resource.
    const struct {
        const char* name;
        std::string volume;
        const char* backupPath;
        const char* createOperation;
    } cases[] = {
        {"block volume", block.strId, "/20160918/volumeBackups/", "CreateVolume"},
        {"boot volume", bootVolume, "/20160918/bootVolumeBackups/", "CreateBootVolume"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SSnapshotInfoLib backup;
        ASSERT_TRUE(ops->CreateSnapshotForVolume(c.volume, "not sent", "nightly", backup)) << ops->GetLastError();
        EXPECT_EQ(backup.strName, "nightly");
        EXPECT_EQ(backup.strVolume, c.volume);
        EXPECT_EQ(backup.strStatus, "CREATING");
        // Can be compared exactly because the tenancy's time stamps follow the virtual clock,
        // which does not move by itself between the call and this check.
        EXPECT_EQ(backup.tTimeCreated, clock.Now());

        // A backup still in creation can neither be deleted nor restored.
        EXPECT_FALSE(ops->DeleteVolumeSnapshot(backup.strId));
        EXPECT_EQ(ops->GetLastError(), "\"The backup is being created\"");
        // No size is set. The 50 GB expected further down come from the backup, through the
        // service's reply.
        SDiskInfoLib restored;
        restored.strName = std::string("restored ") + c.name;
        restored.strAvailabilityDomain = kAd1;
        restored.strCompartmentId = seed.compartment;
        EXPECT_FALSE(ops->CreateVolumeFromSnapshot(backup, restored));
        EXPECT_EQ(ops->GetLastError(), "\"The source is CREATING\"");

        // The backup is finished by being read; until then the service refuses both its deletion
        // and a restore from it. Removing this read would make the restore below fail.
        ASSERT_EQ(Read(ORACLE_SERVICE_IAAS, c.backupPath + backup.strId), "AVAILABLE");
        tenancy->Reset();
        ASSERT_TRUE(ops->CreateVolumeFromSnapshot(backup, restored)) << ops->GetLastError();
        // The restore sends a single request and does not poll, so the new volume is still
        // PROVISIONING when the call returns and the caller has to wait for it.
        EXPECT_EQ(tenancy->Operations(), std::vector<std::string>{c.createOperation});
        EXPECT_EQ(restored.strStatus, "PROVISIONING");
        EXPECT_EQ(restored.ullSizeInBytes, 50 * kGB);
        EXPECT_NE(restored.strId, c.volume);

        ASSERT_TRUE(ops->DeleteVolumeSnapshot(backup.strId)) << ops->GetLastError();
        EXPECT_EQ(Read(ORACLE_SERVICE_IAAS, c.backupPath + backup.strId), "TERMINATED");
        // After it has been read as TERMINATED the backup is gone. The read fails, and the helper
        // turns that into an empty state.
        EXPECT_EQ(Read(ORACLE_SERVICE_IAAS, c.backupPath + backup.strId), "");
    }
    const OciTenancyState s = tenancy->Snapshot();
    // One volume was there before the loop and one was restored in it, for each kind. New records
    // are added at the end, so index 1 is the restored one. The restored boot volume must still
    // name the image the instance was launched from.
    ASSERT_EQ(s.volumes.size(), 2u);
    ASSERT_EQ(s.bootVolumes.size(), 2u);
    EXPECT_EQ(s.volumes[1].lifecycleState, "PROVISIONING");
    EXPECT_EQ(s.bootVolumes[1].imageId, seed.image);
}

// ---- images and object storage ----

TEST_F(OciOperationsE2E, ImageImportEndsAvailableOrFailed) {
    // 3 << 20 is 3145728 bytes, exactly 3 MB, which is the size the imported image has to show at
    // the end.
    fake->PutObject(seed.bucket, "exports/web.vmdk", std::string(3 << 20, 'x'));
    const struct {
        const char* name;
        const char* object;
        const char* endState;
    } cases[] = {
        {"object in the bucket", "exports/web.vmdk", "AVAILABLE"},
        {"object missing", "exports/missing.vmdk", "DELETED"},
    };
    PollsPerStep(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SImageInfoLib image;
        image.strCompartmentId = seed.compartment;
        image.strDisplayName = c.name;
        image.strLaunchMode = "PARAVIRTUALIZED";
        // The call succeeds even when the object is missing, because the import runs on after the
        // reply. The failure shows only in the image's later state, DELETED instead of AVAILABLE,
        // so a caller has to follow the state.
        ASSERT_TRUE(ops->CreateImage("fakenamespace", seed.bucket, c.object, image)) << ops->GetLastError();
        EXPECT_EQ(image.strLifecycleState, "IMPORTING");
        EXPECT_EQ(image.strDisplayName, c.name);
        const std::string path = "/20160918/images/" + image.strId;
        EXPECT_EQ(Read(ORACLE_SERVICE_IAAS, path), "IMPORTING");
        EXPECT_EQ(Read(ORACLE_SERVICE_IAAS, path), c.endState);
    }
    const OciTenancyState s = tenancy->Snapshot();
    // The images stand in the order of the rows: the last is the failed import, whose size stays
    // 0, and the one before it is the good import of 3 MB.
    EXPECT_EQ(s.images.back().sizeInMBs, 0);
    EXPECT_EQ(s.images[s.images.size() - 2].sizeInMBs, 3);

    // A launch mode the service does not know is refused.
    SImageInfoLib image;
    image.strCompartmentId = seed.compartment;
    image.strLaunchMode = "FAST";
    EXPECT_FALSE(ops->CreateImage("fakenamespace", seed.bucket, "exports/web.vmdk", image));
    EXPECT_EQ(ops->GetLastError(), "\"Unknown launchMode FAST\"");

    const std::string imported = s.images[s.images.size() - 2].id;
    ASSERT_TRUE(ops->DeleteImage(imported));
    EXPECT_EQ(Read(ORACLE_SERVICE_IAAS, "/20160918/images/" + imported), "DELETED");
    EXPECT_FALSE(ops->DeleteImage(seed.image));  // a platform image
}

TEST_F(OciOperationsE2E, ObjectNamesAndBytesArriveIntact) {
    // The length 23 is given because the text holds a zero byte, at which the string would
    // otherwise end after "VMDK". The bytes 0xFE and 0xFF are not valid UTF-8, and the line end
    // and the JSON-like part would show a body that is treated as text.
    const std::string content = std::string("VMDK\0\x01\xfe\xff{\"not\": json}\r\n", 23) + secrets::UploadBody(32);
    // Names that break when they are put into a URL unencoded: "?" would begin the query, "#"
    // would cut the rest off, and "percent%41" would turn into "percentA". A space and a plus sign
    // must stay distinct, and the last name takes several bytes in UTF-8.
    const std::vector<std::string> names = {
        "plain.vmdk", "exports/2024/web.vmdk", "what?.txt", "hash#1", "with space and+plus", "percent%41", "ünï",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ops->UploadToObjectStorage("fakenamespace", seed.bucket, name, content)) << ops->GetLastError();
        ASSERT_TRUE(fake->HasObject(seed.bucket, name)) << ::testing::PrintToString(fake->ObjectNames(seed.bucket));
        EXPECT_EQ(fake->Object(seed.bucket, name).bytes, content);
    }
    // As many objects as names: no two names ended up as the same object, and none was stored a
    // second time under a garbled name.
    EXPECT_EQ(fake->ObjectNames(seed.bucket).size(), names.size());
    EXPECT_TRUE(ops->UploadToObjectStorage("fakenamespace", seed.bucket, "empty", ""));
    EXPECT_EQ(fake->Object(seed.bucket, "empty").bytes, "");

    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ops->DeleteStorageObject("fakenamespace", seed.bucket, name));
        EXPECT_FALSE(fake->HasObject(seed.bucket, name));
    }
    // Deleting the same object again is an error and is not passed over as already done.
    EXPECT_FALSE(ops->DeleteStorageObject("fakenamespace", seed.bucket, "plain.vmdk"));
    EXPECT_EQ(ops->GetLastError(), "\"The object plain.vmdk was not found\"");
    EXPECT_FALSE(ops->UploadToObjectStorage("fakenamespace", "no-such-bucket", "x", content));
    EXPECT_EQ(ops->GetLastError(), "\"Bucket no-such-bucket not found\"");
    EXPECT_FALSE(ops->UploadToObjectStorage("othernamespace", seed.bucket, "x", content));
    EXPECT_EQ(ops->GetLastError(), "\"Namespace othernamespace not found\"");
}

// ---- databases ----

TEST_F(OciOperationsE2E, DatabaseBackupIsMadeDeletedAndRestored) {
    SOCIDatabaseInfoLib database;
    database.strId = seed.database;
    SPaaSBackupRestoreOptionsLib options;
    options.strDisplayName = "before-upgrade";
    std::string response;
    ASSERT_TRUE(ops->BackupDBInstance(database, options, response)) << response;
    // A copy, because the restores below overwrite the database record and leave its oLastBackup
    // empty.
    const SOCIDbBackupInfoLib backup = database.oLastBackup;
    EXPECT_EQ(backup.strDatabaseId, seed.database);
    EXPECT_EQ(backup.strDisplayName, "before-upgrade");
    EXPECT_EQ(backup.strLifecycleState, "CREATING");
    EXPECT_EQ(backup.strAvailabilityDomain, kAd1);

    // Deleted once the service has finished it; the path carries its trailing "/".
    EXPECT_FALSE(ops->DeleteDBBackup(database, options, response));
    // This read finishes the backup. Before it the service refused the deletion above; after it
    // the same call succeeds.
    ASSERT_EQ(Read(ORACLE_SERVICE_DATABASE, "/20160918/backups/" + backup.strId), "ACTIVE");
    tenancy->Reset();
    ASSERT_TRUE(ops->DeleteDBBackup(database, options, response)) << response;
    EXPECT_EQ(TargetsOf("DeleteBackup"), std::vector<std::string>{"/20160918/backups/" + backup.strId + "/"});
    EXPECT_EQ(FindIn(tenancy->Snapshot().dbBackups, backup.strId)->lifecycleState, "DELETING");

    // Each restore point as sent; without one the service refuses the restore.
    const struct {
        // The first row gives both the latest flag and an SCN, and its body holds only "latest",
        // so the flag takes precedence. The values are sent as JSON texts, even the number and the
        // boolean. The last row sends "{}" and leaves it to the service to refuse.
        const char* name;
        bool latest;
        const char* scn;
        const char* timestamp;
        const char* body;
        bool ok;
    } restores[] = {
        {"latest, sent as the text true", true, "4711", "", R"({"latest":"true"})", true},
        {"to an SCN", false, "4711", "", R"({"databaseSCN":"4711"})", true},
        {"to a time", false, "", "2023-06-02T01:20:00.000Z", R"({"timestamp":"2023-06-02T01:20:00.000Z"})", true},
        {"service default", false, "", "", "{}", false},
    };
    const std::string restorePath = "/20160918/databases/" + seed.database + "/actions/restore/";
    for (const auto& r : restores) {
        SCOPED_TRACE(r.name);
        tenancy->Reset();
        // A restore leaves the database UPDATING, and the service refuses another one in that
        // state. Each row therefore starts by putting it back to AVAILABLE directly in the
        // tenancy's data.
        tenancy->WithState([&](OciTenancyState& s) {
            for (auto& d : s.databases)
                if (d.id == seed.database) d.lifecycleState = "AVAILABLE";
        });
        SPaaSBackupRestoreOptionsLib restore;
        restore.bLatest = r.latest;
        restore.strScn = r.scn;
        restore.strTimestamp = r.timestamp;
        // A successful restore fills this record from the service's reply, so the id and the last
        // backup are set again for each row. The backup must be there at the start for the check
        // that the restore clears it to mean anything.
        database.strId = seed.database;
        database.oLastBackup = backup;
        ASSERT_EQ(ops->RestoreDBInstance(database, restore, response), r.ok) << response;
        const auto sent = ServedOf("RestoreDatabase");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, restorePath);
        EXPECT_EQ(sent[0].body, r.body);
        if (!r.ok) {
            EXPECT_EQ(ops->GetLastError(), "\"Give one of latest, databaseSCN and timestamp\"");
            // A refused restore must leave the database as it was. The loop then goes on, since
            // the checks below describe the reply of a restore that was accepted.
            EXPECT_EQ(Read(ORACLE_SERVICE_DATABASE, "/20160918/databases/" + seed.database), "AVAILABLE");
            continue;
        }
        EXPECT_EQ(database.strLifecycleState, "UPDATING");
        EXPECT_EQ(database.strDbName, "ORCL");
        EXPECT_EQ(database.oLastBackup.strId, "");
    }
    EXPECT_EQ(Read(ORACLE_SERVICE_DATABASE, "/20160918/databases/" + seed.database), "AVAILABLE");

    // A restore while the database is busy keeps the service's message.
    SPaaSBackupRestoreOptionsLib restore;
    restore.bLatest = true;
    // The first restore puts the database into UPDATING and returns without waiting, so the second
    // one meets a busy database and is refused.
    ASSERT_TRUE(ops->RestoreDBInstance(database, restore, response));
    EXPECT_FALSE(ops->RestoreDBInstance(database, restore, response));
    EXPECT_EQ(ops->GetLastError(), "\"The database is UPDATING\"");
}

TEST_F(OciOperationsE2E, DatabaseSystemLaunchWaitsAndTerminates) {
    PollsPerStep(2);
    SOracleDBInstanceInfoLib system;
    // Several fields of this general record carry something other than their names say: the
    // compute site holds the availability domain, the storage container the compartment, and the
    // component instance name the subnet. The service name becomes the database name and
    // strDemoPdb the pluggable database's name, as the checks below show.
    system.strComputeSiteName = kAd1;
    system.strCloudStorageContainer = seed.compartment;
    system.nNumNodes = 2;
    system.strEdition = "ENTERPRISE_EDITION";
    system.strAdminPassword = "Adm1n_Pa55#word";
    system.strCharset = "AL32UTF8";
    system.strServiceName = "SALES";
    system.strNcharset = "AL16UTF16";
    system.strDemoPdb = "SALESPDB";
    system.strVersion = "19.0.0.0";
    system.strName = "salesdb";
    system.strShape = "VM.Standard2.2";
    system.strVmPublicKeyText = "ssh-rsa AAAAB3NzaC1yc2E sales";
    system.strComponentInstanceName = seed.subnet;
    LogCapture log;
    ASSERT_TRUE(ops->CreateDBInstance(system)) << ops->GetLastError();
    // The call returns only once the system is AVAILABLE, which with two polls to a step takes the
    // two reads counted here. The password went out in the request and must not appear in the log.
    EXPECT_EQ(system.strStatus, "AVAILABLE");
    EXPECT_EQ(tenancy->Count("GetDbSystem"), 2);
    EXPECT_FALSE(log.Contains(system.strAdminPassword));

    OciTenancyState s = tenancy->Snapshot();
    // After the launch strDatabaseId holds the id of the database system, not of the database
    // inside it. DeleteDBInstance below works with the same record.
    const OciDbSystem* created = FindIn(s.dbSystems, system.strDatabaseId);
    ASSERT_NE(created, nullptr) << system.strDatabaseId;
    EXPECT_EQ(created->cpuCoreCount, 2);
    EXPECT_EQ(created->hostname, "salesdb");
    EXPECT_EQ(created->sshPublicKeys, std::vector<std::string>{"ssh-rsa AAAAB3NzaC1yc2E sales"});
    // The seeded database comes first, so index 1 is the one that was created along with the
    // system.
    ASSERT_EQ(s.databases.size(), 2u);
    EXPECT_EQ(s.databases[1].dbName, "SALES");
    EXPECT_EQ(s.databases[1].pdbName, "SALESPDB");

    ASSERT_TRUE(ops->DeleteDBInstance(system));
    s = tenancy->Snapshot();
    // The deletion is accepted but not waited for: the system is still TERMINATING while its
    // database is already gone.
    EXPECT_EQ(FindIn(s.dbSystems, system.strDatabaseId)->lifecycleState, "TERMINATING");
    EXPECT_TRUE(s.databases[1].gone);

    // A password that the service's rules refuse.
    system.strAdminPassword = "weak";
    EXPECT_FALSE(ops->CreateDBInstance(system));
    EXPECT_EQ(ops->GetLastError(), "\"The admin password does not meet the password rules\"");
}

}  // namespace
