// The facade's Classic workflows end to end: a facade of type 1 builds its
// own Classic components, logs in to the fake Classic tenancy over HTTPS and
// drives it: the revert to an integrity snapshot, attaching at a free slot,
// detaching several volumes, host and data-centre fills by mask, a sorted
// listing and a database creation with a stored SSH key. Every wait runs on
// the virtual clock; the tenancy moves one step per read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/ClassicTenancyFixture.h"
#include "facade/OracleCloudWrapper.h"

using namespace fakecloud;
using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Each test gets its own tenancy and a facade that is already logged in. Many tests compare whole
// request sequences, so a change in the number or order of the facade's reads shows up here even
// when the outcome stays the same.
class FacadeClassicE2E : public ClassicTenancyFixture {
protected:
    // Two users with one instance each (boot volume at 1, data volume at 2,
    // a daily snapshot of the data volume); two free volumes, the first with
    // an integrity snapshot; an instance whose ten slots are all used; and
    // key pairs, security lists, IP networks and shapes listed out of order.
    void SetUp() override {
        // The base fixture has to run first, because the account and the names used below come
        // from it.
        ClassicTenancyFixture::SetUp();
        ClassicTenancyState s = GenerateClassicTenancy(cloud.account(), 2, 1);
        // Neither volume gets an attachment, so tests can attach, revert or detach them without
        // disturbing the generated instances. Only free1 gets the integrity snapshot below.
        for (const char* name : {"free1", "free2"}) {
            ClassicVolume v;
            v.name = s.Name(name);
            s.volumes.push_back(v);
        }
        ClassicVolume orchestrationBoot;  // for the deployment from an orchestration
        orchestrationBoot.name = s.Name("orch-boot");
        orchestrationBoot.bootable = true;
        orchestrationBoot.imagelist = s.images[0].name;
        s.volumes.push_back(orchestrationBoot);
        ClassicSnapshot integrity;
        integrity.name = s.Name("free1/integrity");
        integrity.volume = s.Name("free1");
        integrity.property = "/oracle/public/storage/snapshot/default";
        s.snapshots.push_back(integrity);
        // Starting from a copy of the first instance keeps the remaining fields valid. Label, id,
        // name and vcable id are replaced so that the two don't collide. It lies in the same
        // user's container, so the host test finds it beside the first instance, and it becomes
        // instances[2].
        ClassicInstance full = s.instances[0];
        full.label = "full";
        full.id = "0f0f0f0f-0000-4000-8000-00000000000f";
        full.name = s.Name("full/" + full.id);
        full.vcableId = s.Name("full-vcable");
        s.instances.push_back(full);
        // Indexes 1 to 10 leave no gap for an attachment. Each slot has its own volume, which is
        // why the attach test later counts ten volume reads for this instance.
        for (int i = 1; i <= 10; ++i) {
            ClassicVolume v;
            v.name = s.Name("full-" + std::to_string(i));
            s.volumes.push_back(v);
            ClassicAttachment a;
            a.name = full.name + "/att" + std::to_string(i);
            a.index = i;
            a.instanceName = full.name;
            a.storageVolumeName = v.name;
            // These go behind the generated attachments. The detach test relies on that order:
            // position 0 is the first instance's boot disk, 1 its data volume and 3 the second
            // instance's data volume.
            s.attachments.push_back(a);
        }
        // The names are added in descending order, here and for the lists and networks below, so a
        // listing that merely passes on the order of creation fails the sorted expectations.
        for (const char* key : {"zz-key", "aa-key"}) {
            ClassicSshKey k;
            k.name = s.Name(key);
            k.key = std::string("ssh-rsa AAAA ") + key;
            s.sshKeys.push_back(k);
        }
        for (const char* list : {"web", "app"}) {
            ClassicSecList l;
            l.name = s.Name(list);
            s.secLists.push_back(l);
        }
        for (const char* net : {"zeta", "alpha"}) {
            ClassicIpNetwork n;
            n.name = s.Name(net);
            s.ipNetworks.push_back(n);
        }
        // Left in the generator's order, the shapes would let a facade that doesn't sort pass the
        // shape test.
        std::reverse(s.shapes.begin(), s.shapes.end());
        StartTenancy(s);
        // This is a copy taken at the start and doesn't follow later changes. Tests take names and
        // ids from it, and call Snapshot again when they need the current attachments, volumes or
        // instances.
        state = tenancy->Snapshot();
        own = state.instances[0];
        other = state.instances[1];

        facade.reset(new COracleCloudWrapper(ORACLE_CLOUD_TYPE_CLASSIC));
        // The user is passed as the identity domain, a slash and the user name. A failure here is
        // fatal, so googletest skips the test body instead of running it with a facade that isn't
        // logged in.
        ASSERT_TRUE(facade->Connect(FakeClassicCloud::ComputeEndpoint(), Domain() + "/" + cloud.account().user,
                                    cloud.account().password, ORACLE_SERVICE_COMPUTE_CLASSIC))
            << facade->GetLastError();
        // Reset clears the recorded requests but keeps the tenancy's contents, so the sequences
        // that tests compare start after the login.
        tenancy->Reset();
    }

    // Sets how many reads a resource spends in each step and the state in which a new volume ends.
    // A call that leaves out the second argument puts the end state back to Online.
    void Lifecycle(int pollsPerStep, const std::string& volumeEndState = "Online") {
        ChangeLifecycle([&](ClassicLifecycleOptions& o) {
            o.pollsPerStep = pollsPerStep;
            o.volumeEndState = volumeEndState;
        });
    }

    // Finds a volume that still exists. One marked as gone gives nullptr, just like a name that
    // was never there, so a null result is how the tests see a completed deletion.
    const ClassicVolume* Volume(const std::string& name) const {
        // The match is copied here because the snapshot it comes from is a temporary of this
        // function. The next call that finds a volume overwrites it, so don't keep two results
        // side by side.
        static ClassicVolume found;
        for (const auto& v : tenancy->Snapshot().volumes)
            if (v.name == name && !v.gone) return &(found = v);
        return nullptr;
    }

    // The live attachments of an instance, by index.
    std::vector<int> AttachedIndexes(const std::string& instance) const {
        // An attachment that is still on its way in or out isn't counted, so a test that expects
        // an index here also checks that the facade waited for it.
        std::vector<int> out;
        for (const auto& a : tenancy->Snapshot().attachments)
            if (!a.gone && a.instanceName == instance && a.state == "attached") out.push_back(a.index);
        // The tenancy keeps attachments in the order they were made, which need not be the order
        // of their indexes.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The request line with which a detach looks up the attachments of one volume. The query names
    // no instance, so the facade itself has to compare the instance of what comes back.
    std::string AttachmentsOf(const std::string& volume) const {
        return "GET /storage/attachment/Compute-" + Domain() + "/?storage_volume_name=" + volume + "/";
    }

    // Members are destroyed in reverse order, so the facade declared last goes first and the clock
    // outlives it.
    VirtualClock clock;
    ClassicTenancyState state;
    ClassicInstance own, other;
    std::unique_ptr<COracleCloudWrapper> facade;
};

// ---- revert to an integrity snapshot ----

TEST_F(FacadeClassicE2E, RevertRefusesASnapshotOfAnotherVolumeAndChangesNothing) {
    const std::string otherSnapshot = state.snapshots[0].name;  // of the first instance's data volume
    std::string newVolume;
    // The facade reads the snapshot, compares its volume with the one given and stops there. The
    // output name stays empty, which tells the caller that nothing was made; the failure after a
    // creation, tested below, fills it in.
    EXPECT_FALSE(facade->RevertToIntegritySnapshot(Name("free1"), otherSnapshot, newVolume));
    EXPECT_NE(facade->GetLastError().find("was not taken of volume [" + Name("free1") + "]"), std::string::npos)
        << facade->GetLastError();
    EXPECT_EQ(newVolume, "");
    // Object names begin with a slash, so they are appended to the path without another one. The
    // single entry shows that not even the volume itself was read.
    EXPECT_EQ(Sent(), std::vector<std::string>{"GET /storage/snapshot" + otherSnapshot});
    EXPECT_NE(Volume(Name("free1")), nullptr);
}

// The order protects the data: the old volume may go only once its replacement is usable. With the
// deletion first, a restore that fails would leave neither.
TEST_F(FacadeClassicE2E, RevertAwaitsTheNewVolumeBeforeDeletingTheOld) {
    Lifecycle(2);
    const std::string old = Name("free1"), snapshot = Name("free1/integrity");
    std::string newVolume;
    ASSERT_TRUE(facade->RevertToIntegritySnapshot(old, snapshot, newVolume)) << facade->GetLastError();
    // The new name is the old one with a suffix, free1 becoming free1_1700000000, because both
    // volumes exist side by side until the old one is deleted.
    const std::string created = Name("free1_1700000000");
    EXPECT_EQ(newVolume, created);
    ASSERT_NE(Volume(created), nullptr);
    EXPECT_EQ(Volume(created)->state, "Online");
    EXPECT_EQ(Volume(created)->snapshot, snapshot);
    EXPECT_EQ(Volume(old), nullptr);

    // Initializing twice and Online before the old volume's DELETE.
    std::vector<std::string> expected = {"GET /storage/snapshot" + snapshot, "GET /storage/volume" + old + "/",
                                         "POST /storage/volume/"};
    // The whole sequence is compared as text, including the trailing slash that the reads of the
    // new volume have and those of the old one lack.
    Append(expected, Gets("/storage/volume" + created + "/", 2));
    expected.push_back("DELETE /storage/volume" + old);
    // The deletion is awaited as well: the facade goes on reading the old volume after its DELETE,
    // so on return the name is really gone.
    Append(expected, Gets("/storage/volume" + old, 3));
    EXPECT_EQ(Sent(), expected);
    // The snapshot goes into an ordinary volume creation, together with a size, a description and
    // the storage property. Canonical is applied to the expected text so that its spacing doesn't
    // matter.
    EXPECT_EQ(tenancy->ServedOf("CreateStorageVolume").at(0).json,
              Canonical("{\"name\": \"" + created +
                        "\", \"description\": \"volume to read data and backup for "
                        "Zerlind\", \"snapshot\": \"" +
                        snapshot +
                        "\", \"size\": \"10G\", \"properties\": "
                        "[\"/oracle/public/storage/default\"]}"));
}

TEST_F(FacadeClassicE2E, RevertWhoseNewVolumeFailsKeepsTheOld) {
    // The new volume is accepted and then ends in error instead of Online, so the failure comes
    // from the wait and not from the creation request.
    Lifecycle(1, "error");
    std::string newVolume;
    EXPECT_FALSE(facade->RevertToIntegritySnapshot(Name("free1"), Name("free1/integrity"), newVolume));
    EXPECT_EQ(newVolume, Name("free1_1700000000"));  // the caller can find what was made
    // No DELETE may be sent on this path, since the old volume is then the sole usable copy. The
    // message has to say that it is kept.
    EXPECT_EQ(tenancy->Count("DeleteStorageVolume"), 0);
    EXPECT_NE(Volume(Name("free1")), nullptr);
    EXPECT_NE(facade->GetLastError().find("volume [" + Name("free1") + "] is kept"), std::string::npos)
        << facade->GetLastError();
}

// ---- attach and detach ----

TEST_F(FacadeClassicE2E, AttachTakesTheLowestFreeSlotAndRefusesAFullInstanceUnsent) {
    // The flag starts with the opposite of the expected value, so the check below proves that the
    // call wrote it. The second half does the same the other way round.
    bool noFreeIndex = true;
    ASSERT_TRUE(facade->AttachVolume(Name("free2"), own.name, noFreeIndex)) << facade->GetLastError();
    EXPECT_FALSE(noFreeIndex);
    // The generated instance uses slots 1 and 2, so the lowest free one is 3.
    EXPECT_EQ(AttachedIndexes(own.name), (std::vector<int>{1, 2, 3}));
    // The instance and its disks are read first, then the attachment is made
    // and awaited.
    const auto served = tenancy->Served();
    std::vector<std::string> ops = tenancy->Operations();
    // The range and served[5] below reach up to the sixth request. This stops the test first if
    // there are fewer, instead of reading past the end.
    ASSERT_GE(ops.size(), 6u);
    // ListStorageVolumes appears twice because the facade reads the volume of each attached disk,
    // and this instance has two. The slot can be chosen only after the attachments are known, so
    // the creation comes last.
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 6),
              (std::vector<std::string>{"ListInstances", "ListIpAssociations", "ListStorageAttachments",
                                        "ListStorageVolumes", "ListStorageVolumes", "CreateStorageAttachment"}));
    EXPECT_EQ(served[5].target, "/storage/attachment" + Account() + "/");
    EXPECT_EQ(served[5].json, Canonical("{\"index\": 3, \"storage_volume_name\": \"" + Name("free2") +
                                        "\", \"instance_name\": \"" + own.name + "\"}"));
    // One read is enough with the fixture's default lifecycle: the attachment already reports
    // attached at the first poll.
    EXPECT_EQ(tenancy->Count("GetStorageAttachment"), 1);

    // Slots 1 to 10 in use: refused before any request that changes something.
    tenancy->Reset();
    // The capture starts after the successful attach, so the message checked below can only come
    // from the refused one.
    LogCapture log;
    noFreeIndex = false;
    const std::string full = state.instances[2].name;
    EXPECT_FALSE(facade->AttachVolume(Name("free1"), full, noFreeIndex));
    EXPECT_TRUE(noFreeIndex);
    EXPECT_TRUE(log.ContainsAt(0, "No free index to attach volume.")) << log.Text();
    // The refusal is the facade's own decision, made from what it has read: it needs the
    // attachments to know that the slots are used, but sends nothing other than GETs.
    for (const auto& s : tenancy->Served()) EXPECT_EQ(s.method, "GET") << s.target;
    // One volume read for each of the ten attached disks, as with the two disks above.
    EXPECT_EQ(tenancy->Count("ListStorageVolumes"), 10);
    EXPECT_EQ(tenancy->Count("CreateStorageAttachment"), 0);
    EXPECT_EQ(AttachedIndexes(full).size(), 10u);
}

TEST_F(FacadeClassicE2E, DetachSeveralSendsEveryDeleteThenWaitsOnceForAll) {
    bool noFreeIndex = false;
    // Gives the instance a third disk, so that two of its volumes can be detached in one call
    // while the boot disk stays at index 1.
    ASSERT_TRUE(facade->AttachVolume(Name("free1"), own.name, noFreeIndex)) << facade->GetLastError();
    Lifecycle(1);
    // Drops the attach's requests but not its sleep, which the virtual clock still holds and the
    // sleep count below has to include.
    tenancy->Reset();
    // The copy from SetUp is too old here: it doesn't contain the attachment just made for free1,
    // whose name the expected DELETE needs.
    const ClassicTenancyState s = tenancy->Snapshot();
    const std::string data = s.attachments[1].storageVolumeName;  // the data volume at 2
    const std::string otherData = s.attachments[3].storageVolumeName;
    std::string dataAttachment, freeAttachment;
    for (const auto& a : s.attachments) {
        if (a.storageVolumeName == data) dataAttachment = a.name;
        if (a.storageVolumeName == Name("free1") && !a.gone) freeAttachment = a.name;
    }
    ASSERT_FALSE(freeAttachment.empty());

    // Not attached, and attached elsewhere: skipped and logged; the other two go.
    LogCapture log;
    // The volumes to skip stand between the two to detach, so the test also shows that a skipped
    // one doesn't end the loop. A partly skipped list still counts as success; the log tells which
    // were left out.
    EXPECT_TRUE(facade->DetachVolumes({data, Name("free2"), otherData, Name("free1")}, own.name)) << log.Text();
    EXPECT_EQ(AttachedIndexes(own.name), std::vector<int>{1});
    // The second instance's data volume was in the list, and its lookup does find an attachment.
    // It survives because that attachment belongs to a different instance than the one named in
    // the call.
    EXPECT_EQ(AttachedIndexes(other.name), (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.ContainsAt(0, "Only 2/4 volumes could be put on detach request")) << log.Text();
    EXPECT_TRUE(log.ContainsAt(0, "The volume [" + otherData + "] is not attached to the instance [" + own.name + "]"))
        << log.Text();

    // The lookups follow the caller's order, and a DELETE comes straight after the lookup that
    // found its attachment. No attachment is polled until the whole list has been gone through.
    std::vector<std::string> expected = {AttachmentsOf(data),          "DELETE /storage/attachment" + dataAttachment,
                                         AttachmentsOf(Name("free2")), AttachmentsOf(otherData),
                                         AttachmentsOf(Name("free1")), "DELETE /storage/attachment" + freeAttachment};
    // Detaching for two more reads each, then gone: one wait for both.
    for (int round = 0; round < 2; ++round) {
        expected.push_back("GET /storage/attachment" + dataAttachment);
        expected.push_back("GET /storage/attachment" + freeAttachment);
    }
    expected.push_back("GET /storage/attachment" + dataAttachment);
    expected.push_back("GET /storage/attachment" + freeAttachment);
    EXPECT_EQ(Sent(), expected);
    // Three rounds read two attachments each, which makes six reads but three sleeps. Waiting for
    // each volume separately would add sleeps with every volume.
    EXPECT_EQ(clock.SleepsMs().size(), 1u + 3u);  // the attach's one poll, then three rounds

    // The boot disk stays while its instance lives: the service's refusal fails the call.
    tenancy->Reset();
    EXPECT_FALSE(facade->DetachVolumes({s.attachments[0].storageVolumeName}, own.name));
    EXPECT_EQ(AttachedIndexes(own.name), std::vector<int>{1});
}

// ---- instances ----

TEST_F(FacadeClassicE2E, DeployReadsTheNewInstanceBackAsAnInstance) {
    // Name and shape are all the caller fills in. The full name and the state checked below must
    // therefore come from the tenancy.
    SVMInfoLib vm;
    vm.strName = "web9";
    vm.strShape = "oc3";
    ASSERT_TRUE(facade->DeployVM(vm, state.images[0].name, "")) << facade->GetLastError();
    std::string created;
    // The new instance is found by its label, because its full name is known only after the
    // launch.
    for (const auto& i : tenancy->Snapshot().instances)
        if (i.label == "web9") created = i.name;
    ASSERT_FALSE(created.empty());
    EXPECT_FALSE(vm.bIsTemplate);
    EXPECT_EQ(vm.strFullName, created);
    EXPECT_EQ(vm.strState, "running");
    EXPECT_EQ(vm.strName, "web9");
    // The image by its full name, the launch and its wait, then the new
    // instance looked for by its identifier among all.
    const std::string domain = "/instance/Compute-" + Domain() + "/";
    // The search goes down from the root to the domain and then through each user's container. It
    // reads the second user's too, although the new instance lies in the first one's.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GET /machineimage" + state.images[0].name + "/",
                                                "POST /launchplan" + Account() + "/", "GET /instance" + created,
                                                "GET /instance/", "GET " + domain, "GET /instance" + Account() + "/",
                                                "GET " + domain + state.users[1] + "/"}));
    // The launch plan carries the short name web9 under the user's container. The full name used
    // by the later reads comes from the service's reply.
    EXPECT_EQ(Canonical(tenancy->ServedOf("CreateLaunchPlan").at(0).body),
              Canonical("{\"instances\": [{\"shape\": \"oc3\", \"imagelist\": \"" + state.images[0].name +
                        "\", \"name\": \"" + Name("web9") + "\", \"label\": \"web9\"}]}"));
}

// The deployment's reply and the follow-up read of the orchestration both
// describe the started instance: the caller gets each of its lists once.
TEST_F(FacadeClassicE2E, DeployFromAnOrchestrationGivesEachListOfTheInstanceOnce) {
    SVMInfoLib vm;
    vm.strName = "orch1";
    vm.strUserAccount = cloud.account().user;
    vm.strShape = "oc4";
    // The disks refer to volumes that already exist: the bootable one seeded for this test at
    // index 1 and a free one at index 2.
    SDiskInfoLib boot, data;
    boot.strFullName = Name("orch-boot");
    boot.nIndex = 1;
    boot.bBootable = true;
    data.strFullName = Name("free2");
    data.nIndex = 2;
    vm.vecDisks = {boot, data};
    vm.vecKeyPairs.resize(1);
    vm.vecKeyPairs[0].strFullName = state.sshKeys[0].name;
    vm.vecSecurityGroups.resize(1);
    vm.vecSecurityGroups[0].strFullName = state.secLists[0].name;
    ASSERT_TRUE(facade->DeployVMFromOrchestration(vm)) << facade->GetLastError();
    EXPECT_NE(vm.strFullName, "");
    // Two disks, one key and one security list go in. If the follow-up read were added to the
    // reply's lists instead of replacing them, these would be 4, 2 and 2.
    EXPECT_EQ(vm.vecDisks.size(), 2u);
    EXPECT_EQ(vm.vecKeyPairs.size(), 1u);
    EXPECT_EQ(vm.vecSecurityGroups.size(), 1u);
}

TEST_F(FacadeClassicE2E, ReconfigureCreatesAndAttachesOnlyTheMissingVolume) {
    SVMInfoLib vm;
    vm.strName = own.label;
    vm.strId = own.id;
    SDiskInfoLib boot, present, missing;
    // The boot disk has a name that matches no volume. It is passed over because it is marked
    // bootable; otherwise two volumes would be created below instead of one.
    boot.bBootable = true;
    boot.strName = "ignored-boot";
    present.strId = "vm001-data";  // as the live instance's data volume reads
    present.strName = "vm001-data";
    missing.strName = "extra1";
    // The cast makes the shift 64 bits wide: 5 GiB is 5368709120 bytes, which doesn't fit a 32-bit
    // integer.
    missing.ullSizeInBytes = uint64_t(5) << 30;
    vm.vecDisks = {boot, present, missing};
    ASSERT_TRUE(facade->ReConfigureVM(vm)) << facade->GetLastError();
    EXPECT_EQ(tenancy->Count("CreateStorageVolume"), 1);
    EXPECT_EQ(tenancy->Count("CreateStorageAttachment"), 1);
    // The facade writes the new volume's full name back into the caller's record. That is what
    // lets the second run recognise the disk as present.
    EXPECT_EQ(vm.vecDisks[2].strFullName, Name("extra1"));
    EXPECT_EQ(AttachedIndexes(own.name), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tenancy->ServedOf("CreateStorageAttachment").at(0).json,
              Canonical("{\"index\": 3, \"storage_volume_name\": \"" + Name("extra1") + "\", \"instance_name\": \"" +
                        own.name + "\"}"));

    // Again: the record now names every volume, nothing more is made.
    tenancy->Reset();
    // Reconfiguring is repeatable with the same record: its disks are compared with the live ones
    // first, and just the difference is made.
    ASSERT_TRUE(facade->ReConfigureVM(vm)) << facade->GetLastError();
    EXPECT_EQ(tenancy->Count("CreateStorageVolume"), 0);
    EXPECT_EQ(tenancy->Count("CreateStorageAttachment"), 0);
}

TEST_F(FacadeClassicE2E, InstanceConfigurationsHoldTheInstanceAndItsOrchestrations) {
    // An instance name ends in a slash and the instance's id. Cutting at the last slash leaves the
    // part that the orchestration names extend, such as _master.
    const std::string prefix = own.name.substr(0, own.name.rfind('/'));
    tenancy->WithState([&](ClassicTenancyState& s) {
        // There are three kinds of orchestration to fetch, and storage is left out on purpose to
        // show how a missing one is handled.
        for (const char* kind : {"master", "instance"}) {
            ClassicOrchestration o;
            o.name = prefix + "_" + kind;
            o.description = kind;
            s.orchestrations.push_back(o);
        }
        return 0;
    });
    LogCapture log;
    std::map<std::string, std::string> configs;
    ASSERT_TRUE(facade->GetInstanceConfigurations(own.name, configs)) << log.Text();
    SVMInfoLib read;
    // The plain .json entry is the instance itself. Reading it back shows that the saved text can
    // be turned into a record again.
    ASSERT_TRUE(facade->ReadInstanceConfig(configs[".json"], read));
    EXPECT_EQ(read.strFullName, own.name);
    EXPECT_NE(configs["_master.json"].find("\"name\":\"" + prefix + "_master\""), std::string::npos)
        << configs["_master.json"];
    EXPECT_NE(configs["_instance.json"].find("\"name\":\"" + prefix + "_instance\""), std::string::npos)
        << configs["_instance.json"];
    EXPECT_EQ(configs["_storage.json"], "");  // none there: logged, not a failure
    EXPECT_TRUE(log.ContainsAt(0, "Fetching the storage orchestration for instance [" + own.name + "] has failed"))
        << log.Text();
    const std::string orchestration = "GET /platform/v1/orchestration" + prefix;
    // The storage read fails in the middle, and the instance orchestration is still asked for
    // after it.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GET /instance" + own.name, orchestration + "_master/",
                                                orchestration + "_storage/", orchestration + "_instance/"}));
}

// ---- hosts, data centres and sorted listings ----

TEST_F(FacadeClassicE2E, HostsAreTheUserContainersFilledAsTheMaskSays) {
    std::vector<SHostInfoLib> hosts;
    // Two bits are set, so each host costs one instance listing and one network listing. With the
    // listing of users that makes 1 + 2 * 2 = 5 requests.
    ASSERT_TRUE(facade->GetHostInfoList(hosts, "", VM_PROP_HOST_VM_LIST | VM_PROP_HOST_NW_LIST, ""))
        << facade->GetLastError();
    const std::string otherUser = state.users[1];
    ASSERT_EQ(Names(hosts), (std::vector<std::string>{cloud.account().user, otherUser}));
    EXPECT_EQ(hosts[0].strId, Account());
    EXPECT_EQ(Names(hosts[0].vecVMs), (std::vector<std::string>{own.label, "full"}));
    EXPECT_EQ(Names(hosts[1].vecVMs), std::vector<std::string>{other.label});
    // Networks are listed for the whole domain and not for a user, so both hosts show the same
    // three, and the same request is sent once for each host.
    for (const SHostInfoLib& host : hosts)
        EXPECT_EQ(Names(host.vecNetworks), (std::vector<std::string>{"alpha", "net1", "zeta"})) << host.strName;
    const std::string networks = "GET /network/v1/ipnetwork/Compute-" + Domain() + "/";
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "GET /instance/Compute-" + Domain() + "/", "GET /instance" + Account() + "/", networks,
                          "GET /instance/Compute-" + Domain() + "/" + otherUser + "/", networks}));
    // The first listing asks for the directory type, which returns the names of the containers and
    // not the instances in them.
    EXPECT_EQ(tenancy->Served()[0].accept, kComputeDirectoryType);

    // Without the host bits only the user containers are read.
    tenancy->Reset();
    hosts.clear();
    // The disk bit belongs to instances, not to hosts. The call still succeeds and lists both
    // hosts, with their lists empty.
    ASSERT_TRUE(facade->GetHostInfoList(hosts, "", VM_PROP_VM_DISK_LIST, ""));
    EXPECT_EQ(hosts.size(), 2u);
    EXPECT_TRUE(hosts[0].vecVMs.empty());
    EXPECT_EQ(tenancy->Operations(), std::vector<std::string>{"ListInstanceNames"});
}

TEST_F(FacadeClassicE2E, DataCentreIsTheIdentityDomainWithSortedKeysAndListsWhenAsked) {
    std::vector<SDataCenterInfoLib> dcs;
    // This mask sends no request at all: the data centre's name follows from the domain given at
    // login.
    ASSERT_TRUE(facade->GetDCInfoList(dcs, VM_PROP_HOST_KEY_PAIR_LIST, 0, ""));
    ASSERT_EQ(Names(dcs), std::vector<std::string>{"Compute-" + Domain()});
    EXPECT_TRUE(dcs[0].vecKeyPairs.empty());
    EXPECT_TRUE(Sent().empty());

    dcs.clear();
    ASSERT_TRUE(facade->GetDCInfoList(dcs, VM_PROP_HOST_NW_LIST, 0, "")) << facade->GetLastError();
    ASSERT_EQ(dcs.size(), 1u);
    // Served in the order they were made, listed sorted.
    EXPECT_EQ(Names(dcs[0].vecKeyPairs), (std::vector<std::string>{"aa-key", "admin-key", "zz-key"}));
    EXPECT_EQ(Names(dcs[0].vecSecurityGroups), (std::vector<std::string>{"app", "default", "web"}));
    // Each is a walk of the containers: the domain, its users, each user's objects.
    EXPECT_EQ(tenancy->Count("ListSshKeyNames"), 2);
    EXPECT_EQ(tenancy->Count("ListSshKeys"), 2);
    EXPECT_EQ(tenancy->Count("ListSecListNames"), 2);
    EXPECT_EQ(tenancy->Count("ListSecLists"), 2);
    // Keys and security lists each take two listings of names and two of objects, one per user, so
    // 2 * (2 + 2) = 8. Another user would add one listing of each kind.
    EXPECT_EQ(tenancy->Served().size(), 8u);
}

// The service is asked once and returns the shapes in reverse, so the order checked here is the
// facade's own work.
TEST_F(FacadeClassicE2E, ShapesComeSortedByCpusAndMemory) {
    std::vector<SInstanceShapeInfoLib> shapes;
    ASSERT_TRUE(facade->GetInstanceShapeList(shapes, "", "")) << facade->GetLastError();
    EXPECT_EQ(Names(shapes), (std::vector<std::string>{"oc3", "oc4", "oc5"}));  // served oc5 first
    EXPECT_EQ(Sent(), std::vector<std::string>{"GET /shape/"});
}

// ---- database creation ----

TEST_F(FacadeClassicE2E, DatabaseCreationTakesTheStoredKeyAndWaitsUntilRunning) {
    Lifecycle(2);
    // The database service has its own endpoint and user form, so it gets a second facade, and the
    // compute login from SetUp stays as it is.
    COracleCloudWrapper dbaas(ORACLE_CLOUD_TYPE_CLASSIC);
    ASSERT_TRUE(dbaas.Connect(FakeClassicCloud::PaasEndpoint(), cloud.PaasUser(), cloud.account().password,
                              ORACLE_SERVICE_DATABASE_PAAS))
        << dbaas.GetLastError();
    SOracleDBInstanceInfoLib db;
    db.strServiceName = "db2";
    db.strDescription = "Orders";
    db.strEdition = "EE";
    db.strLevel = "PAAS";
    db.strShape = "oc3";
    db.strSubscriptionType = "HOURLY";
    db.strVersion = "12.2.0.1";
    db.strBackupDestination = "NONE";
    db.strAdminPassword = "Adm1n_pw#";
    db.strSid = "ORCL";
    db.nUsableStorage = 25;

    // A key name the service does not hold: refused before any creation.
    db.strSSHKeyName = "no-such-key";
    EXPECT_FALSE(dbaas.CreateDBInstance(db));
    // rfind with position 0 tests for a prefix. The text after the bracket is the cause reported
    // by the lookup, which the test leaves open.
    EXPECT_EQ(dbaas.GetLastError().rfind("Failed to find SSH key with name no-such-key. Error [", 0), 0u)
        << dbaas.GetLastError();
    EXPECT_EQ(tenancy->Count("CreateDbInstance"), 0);

    // Clears the refused attempt's requests, so that the sequence below starts with the second key
    // lookup.
    tenancy->Reset();
    db.strSSHKeyName = "db1-key";
    ASSERT_TRUE(dbaas.CreateDBInstance(db)) << dbaas.GetLastError();
    // The key's name is resolved to the stored public key, which is written into the record and
    // sent. The name itself doesn't appear in the request body.
    EXPECT_EQ(db.strVmPublicKeyText, state.sshCredentials[0].publicKey);
    EXPECT_EQ(db.strName, "db2");
    EXPECT_EQ(db.strStatus, "Running");
    const std::string instances = "/paas/service/dbcs/api/v1.1/instances/" + Domain();
    std::vector<std::string> expected = {"GET /paas/api/v1.1/instancemgmt/" + Domain() + "/services/dbaas/credentials/",
                                         "POST " + instances + "/"};
    Append(expected, Gets(instances + "/db2", 2));  // In Progress, Running
    EXPECT_EQ(Sent(), expected);
    // The database's own settings go into an array of parameters with the type db, which the
    // caller never sets. The usable storage is sent as a number, unlike the text fields around it.
    EXPECT_EQ(tenancy->ServedOf("CreateDbInstance").at(0).json,
              Canonical("{\"serviceName\": \"db2\", \"description\": \"Orders\", \"edition\": \"EE\", \"level\": "
                        "\"PAAS\", \"shape\": \"oc3\", \"subscriptionType\": \"HOURLY\", \"version\": \"12.2.0.1\", "
                        "\"vmPublicKeyText\": \"" +
                        state.sshCredentials[0].publicKey +
                        "\", \"parameters\": "
                        "[{\"backupDestination\": \"NONE\", \"adminPassword\": \"Adm1n_pw#\", \"sid\": \"ORCL\", "
                        "\"type\": \"db\", \"usableStorage\": 25}]}"));
    // Looks at the tenancy itself, so the test doesn't rest on the status the facade wrote into
    // the record.
    bool found = false;
    for (const auto& d : tenancy->Snapshot().dbInstances)
        found = found || (d.serviceName == "db2" && d.state == "Running");
    EXPECT_TRUE(found);
}

}  // namespace
