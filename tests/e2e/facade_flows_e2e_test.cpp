// The facade's volume, attachment, instance and database workflows end to
// end: a facade of type 2 builds its own OCI components and talks over HTTPS
// on loopback to the stateful fake tenancy, every request's signature
// verified, every wait on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/OciTenancyFixture.h"
#include "facade/OracleCloudWrapper.h"
#include "fakecloud/FakeOciTenancyOps.h"

using namespace fakecloud;
using namespace ocsdk_test;
using namespace OracleCloudSDKWrapper;

namespace {

const std::string kAd1 = "Uocm:PHX-AD-1";
// A 64-bit constant, so that products such as 60 * kGB = 64424509440 don't overflow 32-bit
// arithmetic.
const uint64_t kGB = uint64_t(1) << 30;

// The ids are fixed here so that the seeded state and the tests name the same resources. Volumes A
// and B each have a backup, and C has none: it serves as the volume that is refused or not
// attached.
struct Seed {
    std::string compartment = OciId("compartment", "flows");
    std::string subnet = OciId("subnet", "flows", "phx");
    std::string volA = OciId("volume", "flowsa", "phx");
    std::string volB = OciId("volume", "flowsb", "phx");
    std::string volC = OciId("volume", "flowsc", "phx");
    std::string backupA = OciId("volumebackup", "flowsa", "phx");
    std::string backupB = OciId("volumebackup", "flowsb", "phx");
};

// Builds on the basic tenancy and puts everything the tests touch into one compartment of its own.
// The references between resources are set by hand, since nothing here goes through the service's
// create calls.
OciTenancyState SeededState(const Seed& seed) {
    OciTenancyState s = OciTenancyState::Basic();
    s.compartments.push_back(NewResource<OciCompartment>(seed.compartment, s.tenancy.id, "flows", "ACTIVE"));
    const OciVcn vcn = NewResource<OciVcn>(OciId("vcn", "flows", "phx"), seed.compartment, "vcn", "AVAILABLE");
    s.vcns.push_back(vcn);
    OciSubnet subnet = NewResource<OciSubnet>(seed.subnet, seed.compartment, "regional", "AVAILABLE");
    subnet.vcnId = vcn.id;
    s.subnets.push_back(subnet);
    for (const std::string& id : {seed.volA, seed.volB, seed.volC}) {
        OciVolume v = NewResource<OciVolume>(id, seed.compartment, "data", "AVAILABLE");
        // Volumes and instances share one availability domain, because OCI attaches a block volume
        // only to an instance in the same one.
        v.availabilityDomain = kAd1;
        s.volumes.push_back(v);
    }
    OciVolumeBackup a = NewResource<OciVolumeBackup>(seed.backupA, seed.compartment, "integrity-a", "AVAILABLE");
    // This link is what a revert checks: the backup has to name the volume that is being reverted.
    a.volumeId = seed.volA;
    s.volumeBackups.push_back(a);
    OciVolumeBackup b = NewResource<OciVolumeBackup>(seed.backupB, seed.compartment, "integrity-b", "AVAILABLE");
    b.volumeId = seed.volB;
    s.volumeBackups.push_back(b);
    return s;
}

class FacadeFlowsE2E : public OciTenancyFixture {
protected:
    void SetUp() override {
        OciTenancyFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function. Without this check the
        // setup would go on with a tenancy that isn't ready.
        if (HasFatalFailure()) return;
        OciTenancyState state = SeededState(seed);
        // The image ids must be read before the state is moved into the tenancy below, after which
        // its contents can't be relied on.
        linuxImage = state.images[0].id;
        windowsImage = state.images[1].id;
        StartTenancy(std::move(state));
        fake.reset(new FakeOciTenancyOps(*tenancy));
        // The key is registered under tenancy, user and fingerprint, the form in which OCI
        // requests name their signing key. It has to be known before Connect, so that signed
        // requests can be verified from the start.
        cloud.RegisterKey(tenancyId + "/" + kUser + "/" + kFingerprint, SharedKey().publicPem);
        facade.reset(new COracleCloudWrapper(ORACLE_CLOUD_TYPE_INFRASTRUCTURE));
        // The user argument packs three parts separated by bars: the user's id, the key's
        // fingerprint and the path of the private key file. The password argument is the pass
        // phrase of that key.
        ASSERT_TRUE(facade->Connect(tenancyId, std::string(kUser) + "|" + kFingerprint + "|" + keyFile, PassPhrase(),
                                    ORACLE_SERVICE_IAAS))
            << facade->GetLastError();
    }

    // Runs after every test, so a request whose signature fails verification fails the test even
    // if its own checks passed.
    void TearDown() override { ExpectAllVerified(); }

    // Starts from the current options, so those not named here are kept. The three that are named
    // are all written: a later call with one argument also restores AVAILABLE and the limit of 32.
    void Lifecycle(int pollsPerStep, const std::string& volumeEndState = "AVAILABLE", int maxAttachments = 32) {
        OciLifecycleOptions o = fake->Options();
        o.pollsPerStep = pollsPerStep;
        o.volumeEndState = volumeEndState;
        o.maxVolumeAttachmentsPerInstance = maxAttachments;
        fake->SetOptions(o);
    }

    // The fields the launches here share, with one network card in the seeded subnet. The image
    // may be left empty when the call under test takes it as an argument of its own.
    SVMInfoLib NewVm(const std::string& name, const std::string& image) const {
        SVMInfoLib vm;
        vm.strName = name;
        vm.strUserAccount = seed.compartment;
        vm.strAvailabilityDomain = kAd1;
        vm.strImageId = image;
        vm.strShape = "VM.Standard2.1";
        vm.vecVnics.resize(1);
        vm.vecVnics[0].strSubnetId = seed.subnet;
        return vm;
    }

    // A running instance, launched through the facade.
    std::string Launch(const std::string& name, const std::string& image) {
        SVMInfoLib vm = NewVm(name, image);
        // A fatal assertion needs a function that returns void, so a failed launch is recorded
        // here and the test goes on with whatever id the record holds.
        EXPECT_TRUE(facade->LaunchInstance(vm)) << facade->GetLastError();
        return vm.strId;
    }

    void Attach(const std::string& volume, const std::string& instance) {
        bool limit = false;
        SStorageAttachmentInfoLib attachment;
        // This ends only the helper when it fails; the calling test continues with the failure
        // recorded.
        ASSERT_TRUE(facade->AttachVolume(volume, instance, limit, attachment)) << facade->GetLastError();
    }

    // The attachments of the volume that still hold it.
    int LiveAttachmentsOf(const std::string& volume) const {
        int n = 0;
        // An attachment that is still detaching counts as live, so a result of 0 also means that
        // the detach was waited for.
        for (const auto& a : tenancy->Snapshot().volumeAttachments)
            if (a.volumeId == volume && !a.gone && a.lifecycleState != "DETACHED") ++n;
        return n;
    }

    VirtualClock clock;
    Seed seed;
    std::string linuxImage, windowsImage;
    std::unique_ptr<FakeOciTenancyOps> fake;
    std::unique_ptr<COracleCloudWrapper> facade;
};

// ---- revert to an integrity snapshot ----

TEST_F(FacadeFlowsE2E, RevertRefusesASnapshotOfAnotherVolumeAndCreatesNothing) {
    // SetUp doesn't clear the record after connecting, so tests that check requests do it
    // themselves.
    tenancy->Reset();
    std::string newVolume;
    EXPECT_FALSE(facade->RevertToIntegritySnapshot(seed.volA, seed.backupB, newVolume));
    EXPECT_NE(facade->GetLastError().find("was not taken of volume [" + seed.volA + "]"), std::string::npos)
        << facade->GetLastError();
    EXPECT_EQ(newVolume, "");
    // The backup alone decides: it names its source volume, and on a mismatch nothing else is read
    // or created.
    EXPECT_EQ(tenancy->Operations(), (std::vector<std::string>{"GetVolumeBackup"}));
    EXPECT_EQ(FindIn(tenancy->Snapshot().volumes, seed.volA)->lifecycleState, "AVAILABLE");
}

TEST_F(FacadeFlowsE2E, RevertAwaitsTheRestoredVolumeBeforeDeletingTheOld) {
    Lifecycle(2);
    tenancy->Reset();
    std::string newVolume;
    ASSERT_TRUE(facade->RevertToIntegritySnapshot(seed.volA, seed.backupA, newVolume)) << facade->GetLastError();
    // FindIn returns a pointer into this snapshot, so the snapshot needs a name and has to live as
    // long as the pointer is used.
    const OciTenancyState s = tenancy->Snapshot();
    const OciVolume* restored = FindIn(s.volumes, newVolume);
    ASSERT_NE(restored, nullptr) << newVolume;
    EXPECT_EQ(restored->lifecycleState, "AVAILABLE");
    EXPECT_EQ(restored->displayName, seed.volA + "_" + std::to_string(1700000000));
    // The restored volume has to come up in the old one's availability domain and compartment to
    // be able to take its place.
    EXPECT_EQ(restored->availabilityDomain, kAd1);
    EXPECT_EQ(restored->compartmentId, seed.compartment);

    // PROVISIONING and RESTORING took two reads each before the deletion.
    const std::vector<std::string> ops = tenancy->Operations();
    ASSERT_FALSE(ops.empty());
    // The deletion is the last request: here the facade doesn't poll the old volume afterwards.
    EXPECT_EQ(ops.back(), "DeleteVolume");
    EXPECT_EQ(TargetsOf("DeleteVolume"), (std::vector<std::string>{"/20160918/volumes/" + seed.volA}));
    int restoredReads = 0;
    for (const std::string& target : TargetsOf("GetVolume"))
        if (target == "/20160918/volumes/" + newVolume) ++restoredReads;
    // Two states of two reads each give at least 4. The bound is open upwards because the read
    // that finds the volume AVAILABLE comes on top.
    EXPECT_GE(restoredReads, 4);
}

TEST_F(FacadeFlowsE2E, RevertWhoseRestoredVolumeFailsKeepsTheOldAndNamesTheNew) {
    // The restore is accepted but ends in FAULTY, so the facade learns of the failure while
    // waiting, before it has deleted anything.
    Lifecycle(1, "FAULTY");
    std::string newVolume;
    EXPECT_FALSE(facade->RevertToIntegritySnapshot(seed.volA, seed.backupA, newVolume));
    // The failed volume still exists in the tenancy, and its id is returned so that the caller can
    // find it.
    EXPECT_NE(newVolume, "");
    EXPECT_EQ(tenancy->Count("DeleteVolume"), 0);
    const OciTenancyState s = tenancy->Snapshot();
    EXPECT_EQ(FindIn(s.volumes, seed.volA)->lifecycleState, "AVAILABLE");
    EXPECT_EQ(FindIn(s.volumes, newVolume)->lifecycleState, "FAULTY");
    EXPECT_NE(facade->GetLastError().find("volume [" + seed.volA + "] is kept"), std::string::npos)
        << facade->GetLastError();
}

// ---- attach and detach ----

TEST_F(FacadeFlowsE2E, AttachWithAFreeSlotAndThenPastTheInstancesLimit) {
    const std::string instance = Launch("app-1", linuxImage);
    // With a limit of 2, volumes A and B fill the instance and C is the first one too many. The
    // launch comes before this call and runs with the default options.
    Lifecycle(1, "AVAILABLE", 2);
    bool limit = false;
    SStorageAttachmentInfoLib attachment;
    ASSERT_TRUE(facade->AttachVolume(seed.volA, instance, limit, attachment)) << facade->GetLastError();
    EXPECT_FALSE(limit);
    EXPECT_EQ(attachment.strState, "ATTACHED");
    EXPECT_NE(attachment.strIqn, "");
    // This overload reports just the flag, without the attachment. It starts as true to show that
    // a successful call clears it.
    bool noFreeIndex = true;
    ASSERT_TRUE(facade->AttachVolume(seed.volB, instance, noFreeIndex)) << facade->GetLastError();
    EXPECT_FALSE(noFreeIndex);

    // Both forms report the service's refusal with its code and message.
    tenancy->Reset();
    SStorageAttachmentInfoLib refused;
    EXPECT_FALSE(facade->AttachVolume(seed.volC, instance, limit, refused));
    EXPECT_TRUE(limit);
    // The text is compared in full, including the quotation marks around the service's message.
    EXPECT_EQ(facade->GetLastError(), "\"The instance has reached its limit of 2 volume attachments\"");
    EXPECT_FALSE(facade->AttachVolume(seed.volC, instance, noFreeIndex));
    EXPECT_TRUE(noFreeIndex);
    // Both refused calls reached the service. The facade doesn't count the attachments itself
    // here; it sets the flag from the refusal it gets back.
    EXPECT_EQ(tenancy->Count("AttachVolume"), 2);
    EXPECT_EQ(LiveAttachmentsOf(seed.volC), 0);
}

TEST_F(FacadeFlowsE2E, DetachSeveralSendsEveryRequestThenWaitsOnce) {
    const std::string instance = Launch("app-2", linuxImage);
    Attach(seed.volA, instance);
    Attach(seed.volB, instance);
    Lifecycle(2);
    tenancy->Reset();
    LogCapture log;
    // Volume C stands between the two attached ones, so B is detached only if the loop goes on
    // past a volume that has no attachment.
    EXPECT_TRUE(facade->DetachVolumes({seed.volA, seed.volC, seed.volB}, instance)) << log.Text();
    EXPECT_EQ(tenancy->Count("DetachVolume"), 2);
    EXPECT_EQ(LiveAttachmentsOf(seed.volA), 0);
    EXPECT_EQ(LiveAttachmentsOf(seed.volB), 0);
    EXPECT_TRUE(log.ContainsAt(1, "Volume [" + seed.volC + "] is not attached to instance[" + instance + "]"))
        << log.Text();
    EXPECT_TRUE(log.ContainsAt(0, "Only 2/3 volumes could be put on detach request")) << log.Text();
    // Both detach requests went out before the first poll of either.
    const std::vector<std::string> ops = tenancy->Operations();
    // Finds the last detach and the first poll after a detach. With detaches at 1 and 3 and a poll
    // at 4 the check holds; a poll at 2 would come before the last detach and fail it. Reads ahead
    // of the first detach are ignored.
    size_t lastDetach = 0, firstPoll = ops.size();
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i] == "DetachVolume") lastDetach = i;
        if (ops[i] == "GetVolumeAttachment" && i < firstPoll && lastDetach > 0) firstPoll = i;
    }
    EXPECT_LT(lastDetach, firstPoll);
}

// These ids become parts of request paths and queries, so the facade has to check them before it
// builds a request. An empty one would turn a call on a single resource into one on its
// collection.
TEST_F(FacadeFlowsE2E, AnEmptyInstanceOrAttachmentNeverReachesAPath) {
    const std::string instance = Launch("app-3", linuxImage);
    Attach(seed.volA, instance);
    tenancy->Reset();
    bool flag = false;
    SStorageAttachmentInfoLib attachment;
    EXPECT_FALSE(facade->DetachVolumes({seed.volA}, ""));
    EXPECT_FALSE(facade->DetachVolume(seed.volA, ""));
    EXPECT_FALSE(facade->AttachVolume(seed.volB, "", flag));
    EXPECT_FALSE(facade->AttachVolume(seed.volB, "", flag, attachment));
    EXPECT_FALSE(facade->DeleteVM("", "", true, false));
    // An empty volume would match every attachment of the instance.
    EXPECT_FALSE(facade->DetachVolume("", instance));
    EXPECT_FALSE(facade->DetachVolumes({""}, instance));
    // The first volume is well formed, yet nothing is sent for it either: the whole list is
    // checked before the first request. The second id has slashes and dots that would change the
    // path.
    EXPECT_FALSE(facade->DetachVolumes({seed.volB, "ocid1.volume.oc1..v/../x"}, instance));
    EXPECT_NE(facade->GetLastError().find("Refusing"), std::string::npos) << facade->GetLastError();
    // An empty record shows that the refusals above came from the facade and not from the service.
    EXPECT_TRUE(tenancy->Served().empty()) << ::testing::PrintToString(tenancy->Operations());
    EXPECT_EQ(LiveAttachmentsOf(seed.volA), 1);
}

// ---- instances ----

TEST_F(FacadeFlowsE2E, DeployReadsTheNewInstanceBackAsAnInstanceNotATemplate) {
    Lifecycle(2);
    // The image is left empty in the record and passed to the deployment separately, so the image
    // id checked below was filled in by the call.
    SVMInfoLib vm = NewVm("web-1", "");
    ASSERT_TRUE(facade->DeployVM(vm, linuxImage, "")) << facade->GetLastError();
    EXPECT_EQ(vm.strLifecycleState, "RUNNING");
    EXPECT_FALSE(vm.bIsTemplate);
    EXPECT_EQ(vm.strImageId, linuxImage);
    const OciTenancyState s = tenancy->Snapshot();
    const OciInstance* created = FindIn(s.instances, vm.strId);
    ASSERT_NE(created, nullptr) << vm.strId;
    EXPECT_EQ(created->displayName, "web-1");
}

TEST_F(FacadeFlowsE2E, ReconfigureAddsTheMissingVolumeWithoutFetchingAWindowsPassword) {
    // A Windows instance has initial credentials that a full read could fetch. Comparing disks
    // needs neither them nor the image, and the counts below hold the facade to that.
    const std::string instance = Launch("win-1", windowsImage);
    Attach(seed.volA, instance);
    tenancy->Reset();

    SVMInfoLib vm;
    vm.strName = "win-1";
    vm.strId = instance;
    SDiskInfoLib present;
    present.strId = seed.volA;
    SDiskInfoLib missing;
    // Without an id the disk counts as missing. Size, compartment and availability domain are
    // given because the facade has to create the volume before it can attach it.
    missing.strName = "win-1-data";
    missing.ullSizeInBytes = 60 * kGB;
    missing.strCompartmentId = seed.compartment;
    missing.strAvailabilityDomain = kAd1;
    vm.vecDisks = {present, missing};
    ASSERT_TRUE(facade->ReConfigureVM(vm)) << facade->GetLastError();

    EXPECT_EQ(tenancy->Count("CreateVolume"), 1);
    EXPECT_EQ(tenancy->Count("AttachVolume"), 1);
    EXPECT_EQ(tenancy->Count("GetInstanceInitialCredentials"), 0);
    EXPECT_EQ(tenancy->Count("GetImage"), 0);
    // The new id is written into the caller's record; the second run depends on it to find the
    // disk already attached.
    ASSERT_NE(vm.vecDisks[1].strId, "");
    EXPECT_EQ(LiveAttachmentsOf(vm.vecDisks[1].strId), 1);
    const OciTenancyState s = tenancy->Snapshot();
    const OciVolume* created = FindIn(s.volumes, vm.vecDisks[1].strId);
    ASSERT_NE(created, nullptr);
    // The record holds bytes and the service takes whole gigabytes: 60 * kGB divided by 2^30 gives
    // 60 again.
    EXPECT_EQ(created->sizeInGBs, 60);

    // Run again, the record now names every volume: nothing more is made.
    tenancy->Reset();
    ASSERT_TRUE(facade->ReConfigureVM(vm)) << facade->GetLastError();
    EXPECT_EQ(tenancy->Count("CreateVolume"), 0);
    EXPECT_EQ(tenancy->Count("AttachVolume"), 0);
}

// ---- databases ----

TEST_F(FacadeFlowsE2E, DatabaseCreationWaitsForTheSystemAndNamesIt) {
    Lifecycle(2);
    SOracleDBInstanceInfoLib system;
    // The record is shared with the Classic service, so some fields carry OCI values under other
    // names: this one the availability domain, the storage container the compartment, and the
    // component instance name the subnet.
    system.strComputeSiteName = kAd1;
    system.strCloudStorageContainer = seed.compartment;
    system.nNumNodes = 1;
    system.strEdition = "ENTERPRISE_EDITION";
    system.strAdminPassword = "Adm1n_Pa55#word";
    system.strCharset = "AL32UTF8";
    system.strServiceName = "FLOWS";
    system.strNcharset = "AL16UTF16";
    system.strDemoPdb = "FLOWSPDB";
    system.strVersion = "19.0.0.0";
    system.strName = "flowsdb";
    system.strShape = "VM.Standard2.2";
    system.strComponentInstanceName = seed.subnet;

    // OCI has no stored keys to look a name up in: refused before any launch.
    system.strSSHKeyName = "ops-key";
    tenancy->Reset();
    EXPECT_FALSE(facade->CreateDBInstance(system));
    EXPECT_EQ(facade->GetLastError().rfind("Failed to find SSH key with name ops-key. Error [", 0), 0u)
        << facade->GetLastError();
    EXPECT_EQ(tenancy->Count("LaunchDbSystem"), 0);

    // The key's text is now given, so the name, which is still set, is no longer looked up and the
    // launch can go ahead.
    system.strVmPublicKeyText = "ssh-rsa AAAAB3NzaC1yc2E flows";
    ASSERT_TRUE(facade->CreateDBInstance(system)) << facade->GetLastError();
    EXPECT_EQ(system.strStatus, "AVAILABLE");
    const OciTenancyState s = tenancy->Snapshot();
    // The database id in the record holds the id of the DB system that was launched.
    const OciDbSystem* created = FindIn(s.dbSystems, system.strDatabaseId);
    ASSERT_NE(created, nullptr) << system.strDatabaseId;
    EXPECT_EQ(created->sshPublicKeys, std::vector<std::string>{"ssh-rsa AAAAB3NzaC1yc2E flows"});
    EXPECT_EQ(created->lifecycleState, "AVAILABLE");

    // The same record is used again with just the password changed, so the refusal can be put down
    // to it. The service's message reaches the caller unchanged, in quotation marks.
    system.strAdminPassword = "weak";
    EXPECT_FALSE(facade->CreateDBInstance(system));
    EXPECT_EQ(facade->GetLastError(), "\"The admin password does not meet the password rules\"");
}

}  // namespace
