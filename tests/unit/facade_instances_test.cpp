// The facade's instance, orchestration and database workflows over scripted
// components (and the real parser of the generation where texts are read).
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
// Type 0 uses Classic components but skips the steps reserved for type 1, so it shows which checks
// depend on the exact type.
const EOracleCloudType kOtherClassic = static_cast<EOracleCloudType>(0);

// Builds a volume record. With an empty id it stands for a volume that does not exist yet, which
// is how the reconfigure tests ask for one to be created.
SDiskInfoLib Disk(const std::string& name, const std::string& id, int index, bool bootable = false) {
    SDiskInfoLib d;
    d.strName = name;
    d.strId = id;
    // The full name is left empty together with the id, so a test that finds one later knows that
    // the creation filled it in.
    d.strFullName = id.empty() ? std::string() : "/Compute-acme/jack/" + name;
    d.nIndex = index;
    d.bBootable = bootable;
    // 10 GiB, that is 10,737,418,240 bytes. The cast comes before the shift because the result
    // does not fit in a 32-bit int.
    d.ullSizeInBytes = uint64_t(10) << 30;
    return d;
}

// ---- Delete ----

TEST(FacadeDeleteVM, LooksTheInstanceUpThenAlwaysWaitsForItsDeletion) {
    ScriptedFacade f(kOci);
    SVMInfoLib vm;
    vm.strId = "ocid1.instance.oc1..i";
    vm.strFullName = "ocid1.instance.oc1..i";
    f.queries->vms.push_back(vm);
    EXPECT_TRUE(f->DeleteVM("web", "ocid1.instance.oc1..i", false, true));
    // The lookup asks for the disk list only and passes an empty region.
    EXPECT_EQ(f.script.ArgsOf("GetVMInfo")[0],
              (Args{"web", "ocid1.instance.oc1..i", std::to_string(VM_PROP_VM_DISK_LIST), ""}));
    // The caller passed false and then true, yet both flags arrive as true: a caller's false
    // cannot turn the wait off.
    EXPECT_EQ(f.script.ArgsOf("DeleteVM"), (std::vector<Args>{{"web", "ocid1.instance.oc1..i", "true", "true"}}));

    f.script.Fail("DeleteVM", "\"conflict\"");
    EXPECT_FALSE(f->DeleteVM("web", "ocid1.instance.oc1..i", true, false));
    EXPECT_EQ(f->GetLastError(), "\"conflict\"");
}

TEST(FacadeDeleteVM, AnInstanceThatCannotBeReadOrNamedIsNotDeleted) {
    ScriptedFacade f(kClassic);
    // Only the first read fails. GetVMInfo failures are not copied to the last error, so the text
    // stays empty although the script supplied one.
    f.script.Fail("GetVMInfo", "\"gone\"", 1);
    EXPECT_FALSE(f->DeleteVM("web", "/Compute-acme/jack/web/1", true, false));
    EXPECT_EQ(f->GetLastError(), "");
    // Read, but without a name to address it by.
    EXPECT_FALSE(f->DeleteVM("web", "/Compute-acme/jack/web/1", true, false));
    // Covers both attempts: the failed read and the read that returned a record without a name.
    EXPECT_EQ(f.script.Count("DeleteVM"), 0u);
    // No instance was scripted, so the second read succeeds with an empty full name. The facade
    // composes this text itself, since no component failed.
    EXPECT_NE(f->GetLastError().find("empty identifier"), std::string::npos) << f->GetLastError();
}

// ---- Deploy ----

TEST(FacadeDeployVM, DeploysFromTheTemplatesFullNameAndReadsTheInstanceIntoAFreshRecord) {
    ScriptedFacade f(kOci);
    SVMInfoLib image;
    image.strId = "ocid1.image.oc1..img";
    image.strFullName = "ocid1.image.oc1..img";
    // The template flag and the disk below are markers. If the template's record were reused for
    // reading the new instance, they would show up in the caller's record at the end.
    image.bIsTemplate = true;
    image.vecDisks.push_back(Disk("template-disk", "t1", 1, true));
    f.queries->templates.push_back(image);
    SVMInfoLib running;
    running.strId = "ocid1.instance.oc1..new";
    running.strName = "web";
    running.strLifecycleState = "RUNNING";
    f.queries->vms.push_back(running);
    // Stands in for the deployment writing the new instance's id into the record. The read that
    // follows needs this id.
    f.operations->onVM = [](SVMInfoLib& vm) { vm.strId = "ocid1.instance.oc1..new"; };

    SVMInfoLib vm;
    vm.strName = "web";
    EXPECT_TRUE(f->DeployVM(vm, "ocid1.image.oc1..img", "us-ashburn-1"));
    // The order carries data: the lookup yields the full name that DeployVM is given, and DeployVM
    // yields the id that GetVMInfo is asked for.
    EXPECT_EQ(f.script.Ops(), (Args{"GetTemplateInfo", "DeployVM", "GetVMInfo"}));
    EXPECT_EQ(f.script.ArgsOf("DeployVM")[0], (Args{"web", "ocid1.image.oc1..img"}));
    EXPECT_EQ(f.script.ArgsOf("GetVMInfo")[0], (Args{"web", "ocid1.instance.oc1..new", "0", "us-ashburn-1"}));
    EXPECT_EQ(vm.strLifecycleState, "RUNNING");
    EXPECT_FALSE(vm.bIsTemplate);
    EXPECT_TRUE(vm.vecDisks.empty());  // nothing of the template's record
}

// The image and the region may be members of the record the deployment
// writes: they are read as the caller passed them.
TEST(FacadeDeployVM, ArgumentsHeldInTheRecordAreReadAsPassed) {
    ScriptedFacade f(kOci);
    SVMInfoLib image;
    image.strId = "ocid1.image.oc1..img";
    image.strFullName = "ocid1.image.oc1..img";
    f.queries->templates.push_back(image);
    // The scripted deployment overwrites both members that the caller also passes as arguments.
    // Were they read again afterwards, the instance would be looked up in an empty region instead
    // of us-ashburn-1.
    f.operations->onVM = [](SVMInfoLib& vm) {
        vm.strId = "ocid1.instance.oc1..new";
        vm.strImageId = "ocid1.image.oc1..other";
        vm.strRegion = "";
    };
    SVMInfoLib vm;
    vm.strName = "web";
    vm.strImageId = "ocid1.image.oc1..img";
    vm.strRegion = "us-ashburn-1";
    EXPECT_TRUE(f->DeployVM(vm, vm.strImageId, vm.strRegion));
    EXPECT_EQ(f.script.ArgsOf("GetVMInfo")[0], (Args{"web", "ocid1.instance.oc1..new", "0", "us-ashburn-1"}));
    EXPECT_EQ(f.script.ArgsOf("GetTemplateInfo")[0], (Args{"ocid1.image.oc1..img", "us-ashburn-1"}));
}

TEST(FacadeDeployVM, FailuresKeepWhatTheDeploymentNamed) {
    ScriptedFacade f(kOci);
    SVMInfoLib vm;
    // Three attempts on one facade follow, each getting one step further. This one stops at the
    // template lookup, whose failure is not copied, so the last error is still empty.
    f.script.Fail("GetTemplateInfo", "\"no image\"", 1);
    EXPECT_FALSE(f->DeployVM(vm, "img", ""));
    EXPECT_EQ(f.script.Count("DeployVM"), 0u);
    EXPECT_EQ(f->GetLastError(), "");

    // The first DeployVM call is this one, because the attempt above never reached it. Its text is
    // copied.
    f.script.Fail("DeployVM", "\"out of capacity\"", 1);
    EXPECT_FALSE(f->DeployVM(vm, "img", ""));
    EXPECT_EQ(f->GetLastError(), "\"out of capacity\"");

    // The instance exists although it cannot be read back: its id stays.
    f.operations->onVM = [](SVMInfoLib& r) { r.strId = "ocid1.instance.oc1..made"; };
    // Now the deployment succeeds and only reading back fails. Neither event touches the last
    // error, so it still holds the text of the attempt before, while the caller finds the new id
    // in the record and can look for the instance.
    f.script.Fail("GetVMInfo", "\"read failed\"");
    EXPECT_FALSE(f->DeployVM(vm, "img", ""));
    EXPECT_EQ(vm.strId, "ocid1.instance.oc1..made");
    EXPECT_EQ(f->GetLastError(), "\"out of capacity\"");
}

// ---- Validation before a restore ----

SVMInfoLib RestoreRecord() {
    // A record that passes every check on type 1 without a single note: name, account and shape
    // are set, the volumes sit at indexes 1 and 2, and the first is bootable. The cases below
    // start from it and damage it, so a field removed here would make them fail for the wrong
    // reason.
    SVMInfoLib vm;
    vm.strName = "web";
    vm.strUserAccount = "/Compute-acme/jack";
    vm.strShape = "oc3";
    vm.vecDisks = {Disk("boot", "b", 1, true), Disk("data", "d", 2)};
    // One default element is enough in each of these three lists, since the validation notes only
    // that a list is empty.
    vm.vecKeyPairs.resize(1);
    vm.vecSecurityGroups.resize(1);
    vm.vecVnics.resize(1);
    return vm;
}

// One damaged record and its outcome. A case can be valid and still expect a line, because some
// gaps are only noted.
struct ValidateCase {
    const char* name;
    EOracleCloudType type;
    // May be null for a record that is left complete; the test checks before calling it.
    std::function<void(SVMInfoLib&)> change;
    bool valid;
    // Not looked at when no line is expected.
    int level;         // of the line below
    const char* line;  // empty: no line expected
};

// Googletest finds this function through the type's namespace and prints the case by name. Without
// it the parameter would be shown as raw bytes.
void PrintTo(const ValidateCase& c, std::ostream* os) { *os << c.name; }

class FacadeValidateForRestore : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(FacadeValidateForRestore, ChecksInOrderAndSendsNothing) {
    const ValidateCase& c = GetParam();
    ScriptedFacade f(c.type);
    SVMInfoLib vm = RestoreRecord();
    // Calling an empty std::function throws, and the complete case has none.
    if (c.change) c.change(vm);
    LogCapture log;
    EXPECT_EQ(f->ValidateInstanceInfoForRestore(vm), c.valid);
    // The record alone decides: even on a refusal no component is asked.
    EXPECT_TRUE(f.script.Calls().empty());
    // With an empty line the whole log must be empty, so an unexpected note fails a valid case
    // too. With a line given, other lines may appear beside it.
    if (*c.line) {
        EXPECT_TRUE(log.ContainsAt(c.level, c.line)) << log.Text();
    } else {
        EXPECT_EQ(log.Text(), "");
    }
}

// Indexes 0 and 11 are refused, while the complete record passes with 1 and 2. Missing keys,
// security lists or networks give a line at level 1 and leave the record valid; the other gaps
// give level 0 and a refusal. The case names become test name suffixes, so they use letters only.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacadeValidateForRestore,
    ::testing::Values(
        ValidateCase{"Complete", kClassic, nullptr, true, 0, ""},
        ValidateCase{"NoName", kOci, [](SVMInfoLib& v) { v.strName.clear(); }, false, 0,
                     "Cannot launch Instance as instance name is absent"},
        ValidateCase{"NoAccount", kOci, [](SVMInfoLib& v) { v.strUserAccount.clear(); }, false, 0,
                     "Cannot launch Instance [web] as user account is absent"},
        ValidateCase{"NoShape", kClassic, [](SVMInfoLib& v) { v.strShape.clear(); }, false, 0,
                     "Cannot launch Instance [web] as instance shape is absent"},
        ValidateCase{"NoVolumes", kClassic, [](SVMInfoLib& v) { v.vecDisks.clear(); }, false, 0,
                     "Cannot launch Instance [web] without any volumes"},
        ValidateCase{"IndexEleven", kClassic, [](SVMInfoLib& v) { v.vecDisks[1].nIndex = 11; }, false, 0,
                     "Cannot launch Instance [web], invalid index [11] for volume [/Compute-acme/jack/data]"},
        ValidateCase{"IndexZero", kClassic, [](SVMInfoLib& v) { v.vecDisks[0].nIndex = 0; }, false, 0,
                     "invalid index [0] for volume [/Compute-acme/jack/boot]"},
        ValidateCase{"NoBootableVolume", kClassic, [](SVMInfoLib& v) { v.vecDisks[0].bBootable = false; }, false, 0,
                     "Cannot launch Instance [web], No bootable volume found"},
        ValidateCase{"NoKeysIsOnlyANote", kClassic, [](SVMInfoLib& v) { v.vecKeyPairs.clear(); }, true, 1,
                     "No SSH Keys will be added for instance [web] "},
        ValidateCase{"NoSecurityListsIsOnlyANote", kClassic, [](SVMInfoLib& v) { v.vecSecurityGroups.clear(); }, true,
                     1, "No security lists will be added for instance [web] "},
        ValidateCase{"OciSkipsTheVolumeChecks", kOci,
                     [](SVMInfoLib& v) {
                         // Two damages at once: on type 1 the index would refuse the record and
                         // the missing keys would add a note. Here neither may leave a trace.
                         v.vecDisks[1].nIndex = 11;
                         v.vecKeyPairs.clear();
                     },
                     true, 0, ""},
        ValidateCase{"OtherClassicTypesSkipTheVolumeChecks", kOtherClassic, [](SVMInfoLib& v) { v.vecDisks.clear(); },
                     true, 0, ""},
        ValidateCase{"NoNetworksIsANoteOnEveryGeneration", kOci, [](SVMInfoLib& v) { v.vecVnics.clear(); }, true, 1,
                     "No network lists will be added for instance [web] "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FacadeLaunch, ValidatesFirstAndCopiesTheOperationsFailure) {
    ScriptedFacade f(kClassic);
    SVMInfoLib vm = RestoreRecord();
    // An invalid record must stop the launch before a component is called, so the list of calls
    // stays empty.
    vm.strShape.clear();
    EXPECT_FALSE(f->LaunchInstance(vm));
    EXPECT_TRUE(f.script.Calls().empty());

    // Starts again from a complete record, because the one above lacks its shape.
    vm = RestoreRecord();
    f.operations->onVM = [](SVMInfoLib& r) { r.strId = "/Compute-acme/jack/web/1"; };
    EXPECT_TRUE(f->LaunchInstance(vm));
    EXPECT_EQ(vm.strId, "/Compute-acme/jack/web/1");
    f.script.Fail("LaunchInstance", "\"shape unknown\"");
    EXPECT_FALSE(f->LaunchInstance(vm));
    EXPECT_EQ(f->GetLastError(), "\"shape unknown\"");
}

// ---- Orchestrations ----

TEST(FacadeOrchestration, TheStartedInstanceReplacesTheCallersRecord) {
    ScriptedFacade f(kClassic);
    // The deployment writes the orchestration's name into its record. The facade uses that name,
    // not the instance's, to read the orchestration back.
    f.operations->onOrchestration = [](SOrchestrationInfoLib& o) { o.strName = "/Compute-acme/jack/web_instance"; };
    SOrchestrationInfoLib started;
    started.strName = "/Compute-acme/jack/web_instance";
    started.oInstance.strName = "web";
    started.oInstance.strId = "uuid-1";
    started.oInstance.strFullName = "/Compute-acme/jack/web/uuid-1";
    // The scripted queries find an orchestration by its name, so this key has to equal the name
    // set by the hook above.
    f.queries->orchestrations[started.strName] = started;
    SVMInfoLib vm = RestoreRecord();
    LogCapture log;
    EXPECT_TRUE(f->DeployVMFromOrchestration(vm));
    EXPECT_EQ(vm.strFullName, "/Compute-acme/jack/web/uuid-1");
    // The caller's record came with two volumes and the started instance has none. An empty list
    // shows that the record was replaced as a whole and not merged.
    EXPECT_TRUE(vm.vecDisks.empty());
    EXPECT_EQ(f.script.ArgsOf("GetOrchestrationInfo")[0], (Args{"/Compute-acme/jack/web_instance"}));
    EXPECT_TRUE(
        log.ContainsAt(1, "Started instance [web][uuid-1] under orchestration [/Compute-acme/jack/web_instance]"))
        << log.Text();
}

// The deployment's reply and the follow-up read each give the instance's
// disks, keys and security lists; the caller gets them once.
TEST(FacadeOrchestration, TheStartedInstanceHoldsEachListOnce) {
    ScriptedFacade f(kClassic);
    SVMInfoLib instance;
    instance.strName = "web";
    instance.strFullName = "/Compute-acme/jack/web/uuid-1";
    instance.vecDisks = {Disk("boot", "b", 1, true)};
    instance.vecKeyPairs.resize(1);
    instance.vecKeyPairs[0].strFullName = "/Compute-acme/jack/key1";
    instance.vecSecurityGroups.resize(1);
    instance.vecSecurityGroups[0].strName = "default";
    instance.vecVnics.resize(1);
    f.operations->onOrchestration = [&](SOrchestrationInfoLib& o) {
        o.strName = "/Compute-acme/jack/web_instance";
        // The deployment's reply already carries the lists. If reading the orchestration appended
        // to that record instead of filling a new one, the single disk would be there twice.
        o.oInstance = instance;
    };
    SOrchestrationInfoLib started;
    started.strName = "/Compute-acme/jack/web_instance";
    started.oInstance = instance;
    f.queries->orchestrations[started.strName] = started;
    SVMInfoLib vm = RestoreRecord();
    ASSERT_TRUE(f->DeployVMFromOrchestration(vm));
    // Compares the two records as text, which covers the disk, key, security list and network
    // entries in one step.
    EXPECT_EQ(RecordText(vm), RecordText(instance));
}

TEST(FacadeOrchestration, EachFailureKeepsItsOwnMessage) {
    ScriptedFacade f(kClassic);
    f.operations->onOrchestration = [](SOrchestrationInfoLib& o) { o.strName = "/Compute-acme/jack/web_instance"; };
    SVMInfoLib vm = RestoreRecord();
    LogCapture log;

    // Three attempts on one facade, each failing one step later: the deployment, the reading of
    // the orchestration, and last the missing instance.
    f.script.Fail("DeployVMFromOrchestration", "\"plan refused\"", 1);
    EXPECT_FALSE(f->DeployVMFromOrchestration(vm));
    EXPECT_EQ(f->GetLastError(), "\"plan refused\"");
    EXPECT_TRUE(log.ContainsAt(0, "Failed to deploy Instance [web] from orchestration. REASON : [\"plan refused\"]"))
        << log.Text();

    // The first lookup happens in this attempt, as the one before ended at the deployment.
    f.script.Fail("GetOrchestrationInfo", "\"no such orchestration\"", 1);
    EXPECT_FALSE(f->DeployVMFromOrchestration(vm));
    EXPECT_EQ(f->GetLastError(), "\"no such orchestration\"");
    EXPECT_TRUE(log.ContainsAt(0, "Orchestration [/Compute-acme/jack/web_instance] is unavailable")) << log.Text();

    // Read, but no instance was started under it.
    EXPECT_FALSE(f->DeployVMFromOrchestration(vm));
    // No component fails in the third attempt; the orchestration read back simply holds no
    // instance. The facade therefore writes the text itself and uses it both as the last error and
    // as a level 1 line.
    const std::string composed =
        "Instance [web] could not be started under orchestration [/Compute-acme/jack/web_instance]";
    EXPECT_EQ(f->GetLastError(), composed);
    EXPECT_TRUE(log.ContainsAt(1, composed)) << log.Text();
    // The caller's record is replaced only after an instance was found, so its name survives the
    // failures.
    EXPECT_EQ(vm.strName, "web");
}

// ---- Reconfigure ----

struct ReconfigureFixture {
    // Sets up a live instance with the volumes boot and data1, and a wanted record in which only
    // data2 calls for work.
    explicit ReconfigureFixture(EOracleCloudType type) : f(type) {
        SVMInfoLib live;
        live.strName = "web";
        live.strId = "live-id";
        live.vecDisks = {Disk("boot", "b", 1, true), Disk("data1", "d1", 2)};
        f.queries->vms.push_back(live);
        // Plays the creation of a volume by filling in id and full name. The attach call is then
        // recorded with that full name.
        f.operations->onDisk = [](SDiskInfoLib& d) {
            d.strId = "new-" + d.strName;
            d.strFullName = "/Compute-acme/jack/" + d.strName;
        };
        vm.strName = "web";
        vm.strId = "live-id";
        // Each entry tests one rule: the boot volume has a different id but is not created again,
        // data1 is already attached, data2 has no id and must be made, and the nameless entry is
        // skipped.
        vm.vecDisks = {Disk("boot", "other-boot", 1, true), Disk("data1", "d1", 2), Disk("data2", "", 0),
                       Disk("", "", 0)};
    }
    ScriptedFacade f;
    SVMInfoLib vm;
};

TEST(FacadeReconfigure, CreatesAndAttachesOnlyTheMissingNonBootVolumes) {
    ReconfigureFixture x(kOci);
    LogCapture log;
    EXPECT_TRUE(x.f->ReConfigureVM(x.vm));
    // Disks and networks only: no guest details, so no initial password.
    EXPECT_EQ(x.f.script.ArgsOf("GetVMInfo")[0],
              (Args{"web", "live-id", std::to_string(VM_PROP_VM_DISK_LIST | VM_PROP_VM_NW_LIST), ""}));
    EXPECT_EQ(x.f.script.ArgsOf("CreateVolume"), (std::vector<Args>{{"data2", ""}}));
    // The full name written by the creation and the live instance's id are passed on. The last
    // value is 0 on OCI, where no free index is looked for.
    EXPECT_EQ(x.f.script.ArgsOf("CreateVolumeAttachmentToInstance"),
              (std::vector<Args>{{"/Compute-acme/jack/data2", "live-id", "0"}}));
    // The caller's record names what was created.
    EXPECT_EQ(x.vm.vecDisks[2].strId, "new-data2");
    // The nameless entry is logged at level 0 and yet does not fail the call.
    EXPECT_TRUE(log.ContainsAt(0, "Disk name is empty , continuing with the next disk")) << log.Text();
}

TEST(FacadeReconfigure, AttachesToTheLiveInstancesId) {
    ReconfigureFixture x(kClassic);
    // The id in the caller's record is out of date. If it were used for the attach call, the
    // volume would go to the wrong place, so the id must come from the instance that was read.
    x.vm.strId = "stale-id";  // found by its name
    EXPECT_TRUE(x.f->ReConfigureVM(x.vm));
    EXPECT_EQ(x.f.script.ArgsOf("CreateVolumeAttachmentToInstance"),
              (std::vector<Args>{{"/Compute-acme/jack/data2", "live-id", "1"}}));
    // On Classic a second read follows, made with the live id and no name, and asking for the disk
    // list only.
    EXPECT_EQ(x.f.script.ArgsOf("GetVMInfo")[1], (Args{"", "live-id", std::to_string(VM_PROP_VM_DISK_LIST), ""}));
}

// Called again after a failed attach, on the record the first try filled:
// the volume that try created is attached, not created again, and its id
// stays in the record.
TEST(FacadeReconfigure, ATryAfterAFailedAttachAttachesTheVolumeCreatedBefore) {
    for (EOracleCloudType type : {kClassic, kOci}) {
        SCOPED_TRACE(type);
        ReconfigureFixture x(type);
        // Numbers the created volumes. A second creation would give new-data2-2, so the id in the
        // record shows which volume was kept.
        int made = 0;
        x.f.operations->onDisk = [&made](SDiskInfoLib& d) {
            d.strId = "new-" + d.strName + "-" + std::to_string(++made);
            d.strFullName = "/Compute-acme/jack/" + d.strName;
        };
        // Only the first attach call fails; the second try runs against a working component.
        x.f.script.Fail("CreateVolumeAttachmentToInstance", "\"attach refused\"", 1);
        EXPECT_FALSE(x.f->ReConfigureVM(x.vm));
        // The id has to be in the caller's record although the call failed. It is how the next try
        // knows that the volume exists.
        EXPECT_EQ(x.vm.vecDisks[2].strId, "new-data2-1");

        EXPECT_TRUE(x.f->ReConfigureVM(x.vm));
        EXPECT_EQ(x.f.script.Count("CreateVolume"), 1u);
        EXPECT_EQ(x.vm.vecDisks[2].strId, "new-data2-1");
        // Both tries ask to attach the same volume to the same instance. The last value is the
        // free index, 1, on Classic and 0 on OCI.
        EXPECT_EQ(x.f.script.ArgsOf("CreateVolumeAttachmentToInstance"),
                  (std::vector<Args>{{"/Compute-acme/jack/data2", "live-id", type == kClassic ? "1" : "0"},
                                     {"/Compute-acme/jack/data2", "live-id", type == kClassic ? "1" : "0"}}));
    }
}

// A creation that failed after the volume was made (its wait) wrote the id
// back: the next try attaches that volume.
TEST(FacadeReconfigure, ATryAfterAFailedCreationAttachesTheVolumeItNamed) {
    ReconfigureFixture x(kOci);
    // The scripted creation reports failure but still runs the hook that fills the record, like a
    // volume that was made before its wait failed.
    x.f.script.Fail("CreateVolume", "", 1);
    EXPECT_FALSE(x.f->ReConfigureVM(x.vm));
    ASSERT_EQ(x.vm.vecDisks[2].strId, "new-data2");
    EXPECT_TRUE(x.f->ReConfigureVM(x.vm));
    EXPECT_EQ(x.f.script.Count("CreateVolume"), 1u);
    // There is a single attach call, since the first try stopped at the creation.
    EXPECT_EQ(x.f.script.ArgsOf("CreateVolumeAttachmentToInstance"),
              (std::vector<Args>{{"/Compute-acme/jack/data2", "live-id", "0"}}));
}

TEST(FacadeReconfigure, NothingMissingCreatesNothing) {
    ReconfigureFixture x(kClassic);
    // Keeps boot and data1, both present on the live instance. The read of the instance is then
    // the only call, even on Classic, where attaching would need a free index.
    x.vm.vecDisks.resize(2);
    EXPECT_TRUE(x.f->ReConfigureVM(x.vm));
    EXPECT_EQ(x.f.script.Ops(), (Args{"GetVMInfo"}));
}

TEST(FacadeReconfigure, EachFailureStopsWithItsLine) {
    {
        ReconfigureFixture x(kClassic);
        // Position 0 means that no slot is free, so the attach must not be tried.
        x.f.queries->availableIndexPos = 0;
        LogCapture log;
        EXPECT_FALSE(x.f->ReConfigureVM(x.vm));
        EXPECT_TRUE(log.ContainsAt(0, "No Free slot available to attach the disk to the instance [web]")) << log.Text();
        EXPECT_EQ(x.f.script.Count("CreateVolumeAttachmentToInstance"), 0u);
    }
    {
        ReconfigureFixture x(kOci);
        // Besides the logged line, the component's text has to reach the caller as the last error.
        x.f.script.Fail("CreateVolumeAttachmentToInstance", "\"attach refused\"");
        LogCapture log;
        EXPECT_FALSE(x.f->ReConfigureVM(x.vm));
        EXPECT_TRUE(log.ContainsAt(0, "Failed to attach disk to the instance [web]")) << log.Text();
        EXPECT_EQ(x.f->GetLastError(), "\"attach refused\"");
    }
    {
        ReconfigureFixture x(kOci);
        // Scripted without a text, so this case checks only the refusal and the line.
        x.f.script.Fail("CreateVolume");
        LogCapture log;
        EXPECT_FALSE(x.f->ReConfigureVM(x.vm));
        EXPECT_TRUE(log.ContainsAt(0, "Creation of the disk failed.")) << log.Text();
    }
    {
        ReconfigureFixture x(kOci);
        // Without the live instance there is nothing to compare the wanted volumes with, so none
        // may be created.
        x.f.script.Fail("GetVMInfo");
        LogCapture log;
        EXPECT_FALSE(x.f->ReConfigureVM(x.vm));
        EXPECT_TRUE(log.ContainsAt(0, "Fetching the instance details for instance [web] has failed")) << log.Text();
        EXPECT_EQ(x.f.script.Count("CreateVolume"), 0u);
    }
}

// ---- Configuration texts ----

TEST(FacadeInstanceConfigs, ClassicAddsTheThreeOrchestrationsOfTheInstancesPrefix) {
    ScriptedFacade f(kClassic);
    const std::string instance = "/Compute-acme/jack/web/uuid-1";
    f.queries->instanceConfigFor[instance] = "{\"name\":\"web\"}";
    // The prefix is the instance's path without its last part: /Compute-acme/jack/web/uuid-1 gives
    // /Compute-acme/jack/web. The part after the bar in this key is the kind of orchestration.
    f.queries->orchestrationFor["/Compute-acme/jack/web|master"] = "{\"m\":1}";
    f.queries->orchestrationFor["/Compute-acme/jack/web|instance"] = "{\"i\":1}";
    // The 2 picks the second lookup. The kinds are read in the order master, storage, instance, so
    // changing that order would make a different one fail here.
    f.script.Fail("GetOrchestrationForVM", "", 2);  // storage
    // An old text under a key that the call fills, to show that it is replaced.
    std::map<std::string, std::string> configs{{".json", "old"}};
    LogCapture log;
    EXPECT_TRUE(f->GetInstanceConfigurations(instance, configs));
    // The failed storage lookup does not fail the call. Its key is still present with an empty
    // text, so a caller has to check the text and not only the key.
    EXPECT_EQ(configs, (std::map<std::string, std::string>{{".json", "{\"name\":\"web\"}"},
                                                           {"_master.json", "{\"m\":1}"},
                                                           {"_instance.json", "{\"i\":1}"},
                                                           {"_storage.json", ""}}));
    EXPECT_EQ(f.script.ArgsOf("GetOrchestrationForVM"), (std::vector<Args>{{"/Compute-acme/jack/web", "master"},
                                                                           {"/Compute-acme/jack/web", "storage"},
                                                                           {"/Compute-acme/jack/web", "instance"}}));
    EXPECT_TRUE(log.ContainsAt(0, "Fetching the storage orchestration for instance [" + instance + "] has failed"))
        << log.Text();
}

// The instance may be one of the texts the call replaces.
TEST(FacadeInstanceConfigs, AnInstanceHeldInTheConfigsIsReadAsPassed) {
    ScriptedFacade f(kClassic);
    const std::string instance = "/Compute-acme/jack/web/uuid-1";
    f.queries->instanceConfigFor[instance] = "{\"name\":\"web\"}";
    std::map<std::string, std::string> configs{{".json", instance}};
    // The first argument refers to an entry of the map that the call rewrites. If the map were
    // emptied before the instance was read, the name would be lost and the later lookups would
    // have no prefix.
    EXPECT_TRUE(f->GetInstanceConfigurations(configs[".json"], configs));
    EXPECT_EQ(configs[".json"], "{\"name\":\"web\"}");
    EXPECT_EQ(f.script.ArgsOf("GetOrchestrationForVM"), (std::vector<Args>{{"/Compute-acme/jack/web", "master"},
                                                                           {"/Compute-acme/jack/web", "storage"},
                                                                           {"/Compute-acme/jack/web", "instance"}}));
}

TEST(FacadeInstanceConfigs, OciFillsOnlyTheInstanceTextAndTakesAnIdWithoutSlash) {
    ScriptedFacade f(kOci);
    f.queries->instanceConfigFor["ocid1.instance.oc1..i"] = "{}";
    std::map<std::string, std::string> configs;
    EXPECT_TRUE(f->GetInstanceConfigurations("ocid1.instance.oc1..i", configs));
    // The orchestration keys are absent here, unlike on Classic, where a failed one is present and
    // empty.
    EXPECT_EQ(configs, (std::map<std::string, std::string>{{".json", "{}"}}));
    EXPECT_EQ(f.script.Count("GetOrchestrationForVM"), 0u);
}

TEST(FacadeInstanceConfigs, RefusesWhatNamesNoInstanceAndReportsAFailedFetch) {
    // Shared by all the attempts below, so the check at the end shows that none of the refused or
    // failed calls wrote to it.
    std::map<std::string, std::string> configs;
    for (EOracleCloudType type : {kClassic, kOci}) {
        ScriptedFacade f(type);
        LogCapture log;
        EXPECT_FALSE(f->GetInstanceConfigurations("", configs));
        EXPECT_TRUE(log.ContainsAt(0, "Instance details are not present to fetch configs")) << log.Text();
    }
    ScriptedFacade f(kClassic);
    // A bare name has no slash and so gives no path to work with on Classic. It is refused before
    // a component is called, while OCI accepts an id of that form.
    EXPECT_FALSE(f->GetInstanceConfigurations("web", configs));
    EXPECT_TRUE(f.script.Calls().empty());
    f.script.Fail("GetInstanceConfigJson");
    LogCapture log;
    EXPECT_FALSE(f->GetInstanceConfigurations("/Compute-acme/jack/web/1", configs));
    EXPECT_TRUE(log.ContainsAt(0, "Fetching custom VM Config file for instance [/Compute-acme/jack/web/1] has failed"))
        << log.Text();
    EXPECT_TRUE(configs.empty());
}

TEST(FacadeInstanceTexts, ReadsTheFirstInstanceOfAnOrchestrationAndAnInstanceConfig) {
    ScriptedFacade f(kClassic);
    // Two instances with different shapes, so that the result shows which was taken: oc3 belongs
    // to the first, oc4 to the second.
    const std::string orchestration = R"({"oplans": [{"objects": [{"instances": [
        {"name": "/Compute-acme/jack/web/uuid-1", "shape": "oc3"},
        {"name": "/Compute-acme/jack/web/uuid-2", "shape": "oc4"}]}]}]})";
    SVMInfoLib vm;
    EXPECT_TRUE(f->ReadInstanceOrchestration(orchestration, vm));
    EXPECT_EQ(vm.strFullName, "/Compute-acme/jack/web/uuid-1");
    EXPECT_EQ(vm.strShape, "oc3");

    SVMInfoLib config;
    EXPECT_TRUE(f->ReadInstanceConfig(R"({"name": "/Compute-acme/jack/db/uuid-9", "shape": "oc5"})", config));
    EXPECT_EQ(config.strShape, "oc5");

    // One record goes through both failing reads, an orchestration without plans and a text that
    // is not JSON. Its name must survive them, so a caller's record is not cleared on failure.
    SVMInfoLib untouched;
    untouched.strName = "keep";
    EXPECT_FALSE(f->ReadInstanceOrchestration(R"({"oplans": []})", untouched));
    EXPECT_FALSE(f->ReadInstanceConfig("not json", untouched));
    EXPECT_EQ(untouched.strName, "keep");
    // The texts are read locally: none of the four reads may record a component call.
    EXPECT_TRUE(f.script.Calls().empty());
}

// ---- Database creation ----

TEST(FacadeCreateDB, LooksTheKeyUpOnlyWhenNamedWithoutItsText) {
    ScriptedFacade f(kClassic);
    SOracleSSHKeyLib key;
    key.strComputeKeyName = "ops-key";
    key.strPublicKey = "ssh-rsa AAAA ops";
    f.queries->sshKeys.push_back(key);
    // Lets the operation change the record, to show that the change comes back to the caller.
    f.operations->onDB = [](SOracleDBInstanceInfoLib& db) { db.strName = "created"; };

    SOracleDBInstanceInfoLib db;
    db.strServiceName = "orcl";
    db.strSSHKeyName = "ops-key";
    EXPECT_TRUE(f->CreateDBInstance(db));
    // The key was found by its name, and its public text was put into the caller's record before
    // the creation.
    EXPECT_EQ(db.strVmPublicKeyText, "ssh-rsa AAAA ops");
    EXPECT_EQ(db.strName, "created");
    EXPECT_EQ(f.script.Ops(), (Args{"GetSSHKeyByName", "CreateDBInstance"}));

    f.script.Clear();
    // The key name is still set, but a text given by the caller wins: no lookup is made and the
    // stored key does not overwrite it.
    db.strVmPublicKeyText = "ssh-rsa BBBB given";
    EXPECT_TRUE(f->CreateDBInstance(db));
    EXPECT_EQ(db.strVmPublicKeyText, "ssh-rsa BBBB given");
    EXPECT_EQ(f.script.Ops(), (Args{"CreateDBInstance"}));
}

TEST(FacadeCreateDB, AMissingKeyComposesTheLastErrorAndCreatesNothing) {
    ScriptedFacade f(kClassic);
    f.script.Fail("GetSSHKeyByName", "\"unauthorized\"");
    SOracleDBInstanceInfoLib db;
    db.strSSHKeyName = "ops-key";
    LogCapture log;
    EXPECT_FALSE(f->CreateDBInstance(db));
    // The facade wraps the text of the queries component in its own sentence and keeps the quotes
    // that belong to that text.
    EXPECT_EQ(f->GetLastError(), "Failed to find SSH key with name ops-key. Error [\"unauthorized\"]");
    EXPECT_EQ(f.script.Count("CreateDBInstance"), 0u);
    // This failure is reported through the last error alone; nothing is logged.
    EXPECT_EQ(log.Text(), "");

    ScriptedFacade g(kOci);
    g.script.Fail("CreateDBInstance", "\"subnet full\"");
    // Neither a key name nor a text is set, so the key lookup is skipped and the creation goes
    // ahead. Its failure is then copied unchanged, without the sentence used above.
    SOracleDBInstanceInfoLib system;
    EXPECT_FALSE(g->CreateDBInstance(system));
    EXPECT_EQ(g->GetLastError(), "\"subnet full\"");
    EXPECT_EQ(g.script.Count("GetSSHKeyByName"), 0u);
}

}  // namespace
