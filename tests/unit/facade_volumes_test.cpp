// The facade's volume, snapshot and attachment workflows over scripted
// components: what each step asks of which component, in which order, what
// reaches the caller and which last error is kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "facade/OracleCloudWrapper.h"
#include "support/ScriptedComponents.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;
using ::testing::HasSubstr;

namespace {

using Args = std::vector<std::string>;

// Most tests below pick one of these generations, because the facade orders its steps differently
// for each: a Classic attach asks for a free index first, while an OCI attach does not.
const EOracleCloudType kClassic = ORACLE_CLOUD_TYPE_CLASSIC;
const EOracleCloudType kOci = ORACLE_CLOUD_TYPE_INFRASTRUCTURE;
// A third generation that sides with neither of the others. Like kOci it attaches without looking
// for an index, and like kClassic it refuses the four-argument attach. Tests that use it catch a
// branch that takes "not Classic" to mean OCI, or the reverse.
const EOracleCloudType kOtherClassic = static_cast<EOracleCloudType>(3);

// Id, name and full name all get the same text, so an expected result does not depend on which of
// the three the facade hands back. The size stays at its default.
SDiskInfoLib Disk(const std::string& id, const std::string& status) {
    SDiskInfoLib d;
    d.strId = id;
    d.strName = id;
    d.strFullName = id;
    d.strStatus = status;
    return d;
}

// ---- Snapshots ----

TEST(FacadeSnapshots, PlainSnapshotsAreCollocatedIntegritySnapshotsNot) {
    ScriptedFacade f(kClassic);
    // Both calls below are answered from this one record, whatever name they ask for.
    f.operations->createdSnapshot.strFullName = "/Compute-acme/jack/vol1/snap1";
    std::string plain, integrity;
    EXPECT_TRUE(f->CreateVolumeSnapshot("/Compute-acme/jack/vol1", "nightly", "snap1", plain));
    EXPECT_TRUE(f->CreateIntegritySnapshot("/Compute-acme/jack/vol1", "consistent", "snap2", integrity));
    // The flags are recorded in call order: true for the plain snapshot made first, false for the
    // integrity snapshot made second. That flag is what tells the two requests apart, since both
    // go through the same operation.
    EXPECT_EQ(f.operations->snapshotCollocated, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.script.ArgsOf("CreateSnapshotForVolume"),
              (std::vector<Args>{{"/Compute-acme/jack/vol1", "nightly", "snap1"},
                                 {"/Compute-acme/jack/vol1", "consistent", "snap2"}}));
    EXPECT_EQ(plain, "/Compute-acme/jack/vol1/snap1");
    // The second call asked for "snap2" and still reports snap1. The caller therefore gets the
    // full name from the operation's record, not a name built from the arguments.
    EXPECT_EQ(integrity, "/Compute-acme/jack/vol1/snap1");
}

TEST(FacadeSnapshots, EmptyVolumeIsRefusedAndAFailureIsNotCopied) {
    ScriptedFacade f(kOci);
    LogCapture log;
    // A marker value: if it is still there after a refusal or a failure, the facade did not write
    // to the output.
    std::string snapshot = "untouched";
    EXPECT_FALSE(f->CreateVolumeSnapshot("", "d", "n", snapshot));
    EXPECT_FALSE(f->CreateIntegritySnapshot("", "d", "n", snapshot));
    EXPECT_TRUE(log.ContainsAt(0, "Cannot create snapshot as Volume uri was empty")) << log.Text();
    EXPECT_TRUE(log.ContainsAt(0, "Cannot create integrity snapshot as Volume uri was empty")) << log.Text();
    EXPECT_EQ(f.script.Count("CreateSnapshotForVolume"), 0u);

    // From here the operation itself fails with a message. Unlike the empty volume above, this
    // gets past the facade's own check, so it tests what is done with a component's error.
    f.script.Fail("CreateSnapshotForVolume", "\"quota\"");
    EXPECT_FALSE(f->CreateVolumeSnapshot("ocid1.volume.oc1..v", "d", "n", snapshot));
    EXPECT_EQ(snapshot, "untouched");
    // The "quota" message stays with the component; creating a snapshot does not copy it to the
    // facade's last error. Compare MakeVolumeBootable and the attach calls, which do copy theirs.
    EXPECT_EQ(f->GetLastError(), "");
}

// A snapshot the operation made before a later step of its own failed is
// named to the caller all the same; a failure that names nothing leaves the
// caller's text.
TEST(FacadeSnapshots, ASnapshotMadeBeforeAFailureIsNamedToTheCaller) {
    // Both entry points share the rule about naming a snapshot after a failure, so one body runs
    // for each, with a fresh facade so that no recorded call carries over.
    for (bool integrity : {false, true}) {
        SCOPED_TRACE(integrity ? "integrity" : "plain");
        ScriptedFacade f(kOci);
        f.operations->createdSnapshot.strFullName = "ocid1.volumebackup.oc1..made";
        // Together with the scripted failure this gives the half-done outcome: the operation
        // answers false but still fills in the record. Without the name the caller could not find
        // or remove the snapshot that now exists.
        f.operations->createdDespiteFailure = true;
        f.script.Fail("CreateSnapshotForVolume", "\"wait failed\"");
        std::string snapshot = "untouched";
        EXPECT_FALSE(integrity ? f->CreateIntegritySnapshot("ocid1.volume.oc1..v", "d", "n", snapshot)
                               : f->CreateVolumeSnapshot("ocid1.volume.oc1..v", "d", "n", snapshot));
        EXPECT_EQ(snapshot, "ocid1.volumebackup.oc1..made");
    }
}

TEST(FacadeSnapshots, SnapshotStatusIsTheRecordsStatus) {
    ScriptedFacade f(kOci);
    SSnapshotInfoLib s;
    s.strStatus = "AVAILABLE";
    // Records are keyed by the identifier the caller passes, so the lookup below has to use that
    // identifier unchanged.
    f.queries->snapshots["ocid1.volumebackup.oc1..b"] = s;
    std::string status;
    EXPECT_TRUE(f->GetSnapshotStatus("ocid1.volumebackup.oc1..b", status));
    EXPECT_EQ(status, "AVAILABLE");

    LogCapture log;
    f.script.Fail("GetSnapshotInfoForSnapshotName");
    EXPECT_FALSE(f->GetSnapshotStatus("ocid1.volumebackup.oc1..b", status));
    EXPECT_TRUE(log.ContainsAt(0, "Cannot get snapshot details for [ocid1.volumebackup.oc1..b]")) << log.Text();
}

// ---- Revert to an integrity snapshot ----

const char* const kVolume = "/Compute-acme/jack/vol1";
// The path lies under kVolume, but that does not decide ownership. The refusal cases change only
// the record's strVolume and leave this name alone, and the revert must still refuse.
const char* const kSnapshot = "/Compute-acme/jack/vol1/integrity1";
// The volume's path with "_" and the clock's start time added. It holds only while the virtual
// clock starts at 1700000000 and the name is built before any sleep; a later reading of the clock
// would give another suffix.
const char* const kNewVolume = "/Compute-acme/jack/vol1_1700000000";

// One revert scenario: how the scripted cloud differs from the default, and what must follow. The
// last three fields have defaults, so a case spells them out only when it needs them.
struct RevertCase {
    const char* name;
    // Changes to the scripted cloud, in which the snapshot is of kVolume and
    // the new volume is "Online" after two polls.
    std::function<void(ScriptedFacade&)> arrange;
    // The facade's answer. It can be true with an error kept: when the old volume cannot be
    // deleted the revert has still produced a usable copy, so the answer stays true and the
    // message goes to lastError.
    bool result;
    // Whether the creation was requested, not whether it worked. A creation that fails has true
    // here and false in result.
    bool created;
    // Whether the deletion was requested. It is also true where DeleteVolume is scripted to fail.
    bool deleted;
    const char* newVolume;  // what the caller gets
    // Matched with HasSubstr, and an empty string is part of any text. A case with "" here
    // therefore leaves the last error unchecked; it does not demand that it be empty.
    const char* lastError;  // a part of it
    // One string passed as both volume and newVolume: the caller's record
    // updated in place.
    bool inPlace = false;
    int polls = -1;              // of the new volume, when checked
    const char* errorLine = "";  // an Error line expected
};

// GoogleTest finds this overload and prints the case by its name in failure messages, instead of
// dumping the bytes of the struct.
void PrintTo(const RevertCase& c, std::ostream* os) { *os << c.name; }

// The fixture holds no state. The test body builds clock, facade and records anew, so cases cannot
// affect one another and may run in any order.
class FacadeRevert : public ::testing::TestWithParam<RevertCase> {};

// One body runs every scenario: it sets up a cloud in which the revert succeeds, lets the case
// change it, calls the facade, then compares the answer, the output and the requests with the
// case. The central rule is that the old volume is deleted only after its replacement has been
// read in a usable state.
TEST_P(FacadeRevert, DeletesTheOldVolumeOnlyOnceItsOwnSnapshotsCopyIsUsable) {
    const RevertCase& c = GetParam();
    VirtualClock clock;  // starts at 1700000000, the time in the new name
    ScriptedFacade f(kClassic);
    SSnapshotInfoLib snap;
    snap.strName = kSnapshot;
    snap.strFullName = kSnapshot;
    snap.strVolume = kVolume;
    snap.strStatus = "completed";
    f.queries->snapshots[kSnapshot] = snap;
    f.queries->volumes[kVolume] = Disk(kVolume, "Online");
    // The stored state stays "Initializing"; the hook below is what moves the new volume to
    // "Online".
    f.queries->volumes[kNewVolume] = Disk(kNewVolume, "Initializing");
    int polls = 0;
    f.queries->onVolume = [&](SDiskInfoLib& d) {
        // The id is tested first, so a read of the source volume does not advance the counter.
        // Reading 1 of the new volume leaves it "Initializing", reading 2 finds polls at 2 and
        // turns it "Online".
        if (d.strId == kNewVolume && ++polls >= 2) d.strStatus = "Online";
    };
    f.operations->createdDisk = Disk(kNewVolume, "Initializing");
    // This has to come after the defaults, because cases overwrite them: one changes strVolume of
    // the snapshot stored above, another wraps the hook just installed. An empty function means
    // the defaults stand.
    if (c.arrange) c.arrange(f);

    LogCapture log;
    std::string newVolume;
    if (c.inPlace) {
        // Input and output are the same string here. Storing the new name in the output must not
        // change which volume is deleted afterwards, or the fresh copy would go and the old volume
        // would stay.
        newVolume = kVolume;
        EXPECT_EQ(f->RevertToIntegritySnapshot(newVolume, kSnapshot, newVolume), c.result);
    } else {
        EXPECT_EQ(f->RevertToIntegritySnapshot(kVolume, kSnapshot, newVolume), c.result);
    }
    EXPECT_EQ(newVolume, c.newVolume);
    if (c.polls >= 0) {
        int newVolumeReads = 0;
        // Counted from the recorded calls rather than from polls, because some cases replace the
        // hook that increments it. The comparison adds 1 for a read of the new volume and 0 for a
        // read of the source.
        for (const Args& a : f.script.ArgsOf("GetVolumeInfo")) newVolumeReads += a[0] == kNewVolume;
        EXPECT_EQ(newVolumeReads, c.polls);
    }
    if (*c.errorLine) {
        EXPECT_TRUE(log.ContainsAt(0, c.errorLine)) << log.Text();
    }
    // An exact count, so a retry that sent the creation twice would fail here as well as one that
    // was not sent.
    EXPECT_EQ(f.script.Count("CreateVolumeFromSnapshot"), c.created ? 1u : 0u);
    EXPECT_EQ(f.script.Count("DeleteVolume"), c.deleted ? 1u : 0u);
    EXPECT_THAT(f->GetLastError(), HasSubstr(c.lastError));
    if (c.created) {
        // The operation gets the short name: the last segment "vol1" plus the time, not the full
        // path the caller later sees as kNewVolume.
        EXPECT_EQ(f.script.ArgsOf("CreateVolumeFromSnapshot")[0], (Args{kSnapshot, "vol1_1700000000"}));
    }
    if (c.deleted) {
        // The argument must be the old volume even when the caller's string has been overwritten
        // with the new name in place.
        EXPECT_EQ(f.script.ArgsOf("DeleteVolume")[0], (Args{kVolume}));
        // The new volume was read usable before the old one went.
        const auto ops = f.script.Ops();
        // With the deletion as the final request, the one before it has to be a read. The check on
        // polls then shows that the new volume had been read at least twice, which is when the
        // hook makes it "Online".
        EXPECT_EQ(ops[ops.size() - 2], "GetVolumeInfo");
        EXPECT_GE(polls, 2);
    }
}

// Values follow the order of the struct: name, changes, result, created, deleted, newVolume,
// lastError, then the optional inPlace, polls and errorLine. A number given to Fail picks which
// call fails: GetVolumeInfo with 2 spares the read of the source and fails the first read of the
// new volume. The closing lambda turns the name into the test's name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacadeRevert,
    ::testing::Values(
        RevertCase{"NewVolumeAwaitedThenOldDeleted", nullptr, true, true, true, kNewVolume, ""},
        RevertCase{"SnapshotOfAnotherVolumeRefused",
                   [](ScriptedFacade& f) { f.queries->snapshots[kSnapshot].strVolume = "/Compute-acme/jack/vol2"; },
                   false, false, false, "", "was not taken of volume [/Compute-acme/jack/vol1]"},
        RevertCase{"UnknownSnapshot", [](ScriptedFacade& f) { f.script.Fail("GetSnapshotInfoForSnapshotName"); }, false,
                   false, false, "", ""},
        RevertCase{"CreationFailureCopiesTheOperationsMessage",
                   [](ScriptedFacade& f) { f.script.Fail("CreateVolumeFromSnapshot", "\"snapshot busy\""); }, false,
                   true, false, "", "\"snapshot busy\""},
        // The volume was made before the operation's later step failed: the
        // caller learns its name all the same.
        RevertCase{"CreationFailingAfterTheVolumeWasMadeStillNamesIt",
                   [](ScriptedFacade& f) {
                       f.script.Fail("CreateVolumeFromSnapshot", "\"wait failed\"");
                       f.operations->createdDespiteFailure = true;
                   },
                   false, true, false, kNewVolume, "\"wait failed\""},
        // "Error" as the live service writes it: the wait ends at the first
        // reading, not at the timeout.
        RevertCase{"NewVolumeInErrorKeepsTheOld",
                   [](ScriptedFacade& f) { f.queries->onVolume = [](SDiskInfoLib& d) { d.strStatus = "Error"; }; },
                   false, true, false, kNewVolume, "is not usable; volume [/Compute-acme/jack/vol1] is kept", false, 1,
                   "Volume [/Compute-acme/jack/vol1_1700000000] is in state [Error]"},
        // Classic states in another letter case are the same state.
        RevertCase{"NewVolumeOnlineInAnyCaseIsUsable",
                   [](ScriptedFacade& f) {
                       // The hook in place is copied into the new one before the assignment
                       // replaces it, so the reads are still counted. Reading 1 stays
                       // "Initializing"; reading 2 becomes "Online" and then "ONLINE", and the
                       // wait must end there, hence the 2 expected polls.
                       f.queries->onVolume = [online = f.queries->onVolume](SDiskInfoLib& d) {
                           online(d);
                           if (d.strStatus == "Online") d.strStatus = "ONLINE";
                       };
                   },
                   true, true, true, kNewVolume, "", false, 2},
        RevertCase{"NewVolumeNeverUsableTimesOutAndKeepsTheOld",
                   [](ScriptedFacade& f) { f.queries->onVolume = nullptr; }, false, true, false, kNewVolume,
                   "is not usable"},
        RevertCase{"UnreadableNewVolumeKeepsTheOld", [](ScriptedFacade& f) { f.script.Fail("GetVolumeInfo", "", 2); },
                   false, true, false, kNewVolume, "is not usable"},
        RevertCase{"FailedDeletionStillAnswersTrueWithItsMessage",
                   [](ScriptedFacade& f) { f.script.Fail("DeleteVolume", "\"volume in use\""); }, true, true, true,
                   kNewVolume, "\"volume in use\"", false, 2,
                   "Could not delete volume  [/Compute-acme/jack/vol1]: [\"volume in use\"]"},
        // The caller's record of the volume passed as both arguments: the old
        // volume goes, the record names the new one.
        RevertCase{"InPlaceDeletesTheOldVolumeAndNamesTheNew", nullptr, true, true, true, kNewVolume, "", true},
        RevertCase{"InPlaceFailedDeletionStillNamesTheNew",
                   [](ScriptedFacade& f) { f.script.Fail("DeleteVolume", "\"volume in use\""); }, true, true, true,
                   kNewVolume, "\"volume in use\"", true, -1,
                   "Could not delete volume  [/Compute-acme/jack/vol1]: [\"volume in use\"]"},
        RevertCase{"InPlaceUnusableNewVolumeKeepsTheOld",
                   [](ScriptedFacade& f) { f.queries->onVolume = [](SDiskInfoLib& d) { d.strStatus = "Error"; }; },
                   false, true, false, kNewVolume, "volume [/Compute-acme/jack/vol1] is kept", true},
        RevertCase{"InPlaceSnapshotOfAnotherVolumeLeavesTheRecord",
                   [](ScriptedFacade& f) { f.queries->snapshots[kSnapshot].strVolume = "/Compute-acme/jack/vol2"; },
                   false, false, false, kVolume, "was not taken of volume [/Compute-acme/jack/vol1]", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each argument is left empty in turn with the other filled, so each check is tested by itself.
// The placeholders "s" and "v" need no records because no component may be called.
TEST(FacadeRevertGuards, EmptyArgumentsAreRefusedBeforeAnyCall) {
    ScriptedFacade f(kOci);
    LogCapture log;
    std::string newVolume;
    EXPECT_FALSE(f->RevertToIntegritySnapshot("", "s", newVolume));
    EXPECT_FALSE(f->RevertToIntegritySnapshot("v", "", newVolume));
    EXPECT_TRUE(f.script.Calls().empty());
    EXPECT_TRUE(log.ContainsAt(0, "Cannot revert to integrity snapshot as Volume uri was empty")) << log.Text();
    EXPECT_TRUE(log.ContainsAt(0, "Cannot revert to integrity snapshot as snapshot uri was empty")) << log.Text();
}

TEST(FacadeRevertGuards, OciWaitsForAvailableAndNamesTheCopyAfterTheWholeId) {
    VirtualClock clock;
    ScriptedFacade f(kOci);
    const std::string volume = "ocid1.volume.oc1.phx.v1";
    const std::string backup = "ocid1.volumebackup.oc1.phx.b1";
    const std::string created = "ocid1.volume.oc1.phx.v2";
    SSnapshotInfoLib snap;
    // The source volume is the one field set. It is enough for the ownership check, and the
    // identifiers left empty show up in the creation request below.
    snap.strVolume = volume;
    f.queries->snapshots[backup] = snap;
    f.queries->volumes[volume] = Disk(volume, "AVAILABLE");
    // Neither "RESTORING" here nor "PROVISIONING" in the creation's own record may count as a
    // failure; the wait has to go on through them.
    f.queries->volumes[created] = Disk(created, "RESTORING");
    int polls = 0;
    f.queries->onVolume = [&](SDiskInfoLib& d) {
        // Readings 1 and 2 leave the volume "RESTORING" and reading 3 makes it "AVAILABLE", so a
        // revert that stops early or reads on past success does not end with exactly 3 polls.
        if (d.strId == created && ++polls == 3) d.strStatus = "AVAILABLE";
    };
    f.operations->createdDisk = Disk(created, "PROVISIONING");

    std::string newVolume;
    EXPECT_TRUE(f->RevertToIntegritySnapshot(volume, backup, newVolume));
    EXPECT_EQ(newVolume, created);
    EXPECT_EQ(polls, 3);
    // The first argument is empty because it is taken from the snapshot's record, whose
    // identifiers were left unset, not from the backup id given to the facade. The second is the
    // whole source id plus the time: an OCI id has no path to cut, unlike the Classic
    // "vol1_1700000000".
    EXPECT_EQ(f.script.ArgsOf("CreateVolumeFromSnapshot")[0], (Args{"", volume + "_1700000000"}));
    // Each poll follows the operations' interval.
    EXPECT_EQ(clock.SleepsMs(), (std::vector<uint64_t>{5000, 5000, 5000}));
    EXPECT_EQ(f.script.ArgsOf("DeleteVolume"), (std::vector<Args>{{volume}}));
}

// A failed end state ends the wait at its first reading, with no pause,
// on either generation: "Error" as the Classic service writes it, "FAULTY"
// on OCI.
TEST(FacadeRevertGuards, TheWaitStopsAtOnceWhenTheNewVolumeFails) {
    // One row per generation. The path through the facade is the same, but the word for a failed
    // volume differs.
    struct Case {
        EOracleCloudType type;
        const char* volume;
        const char* created;
        const char* state;
    };
    const std::vector<Case> cases = {
        {kClassic, kVolume, kNewVolume, "Error"},
        {kOci, "ocid1.volume.oc1.phx.v1", "ocid1.volume.oc1.phx.v2", "FAULTY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        VirtualClock clock;
        ScriptedFacade f(c.type);
        SSnapshotInfoLib snap;
        snap.strVolume = c.volume;
        f.queries->snapshots["snap"] = snap;
        // The source has an empty status. The revert must still get as far as the new volume, so
        // it does not depend on the state of the old one.
        f.queries->volumes[c.volume] = Disk(c.volume, "");
        // The failed state is stored directly, with no hook, so the very first read of the new
        // volume finds it.
        f.queries->volumes[c.created] = Disk(c.created, c.state);
        f.operations->createdDisk = Disk(c.created, "");
        std::string newVolume;
        LogCapture log;
        EXPECT_FALSE(f->RevertToIntegritySnapshot(c.volume, "snap", newVolume));
        EXPECT_EQ(newVolume, c.created);
        // The last read has to be of the new volume; with the total of two below, this shows that
        // no further poll followed the failed state.
        EXPECT_EQ(f.script.ArgsOf("GetVolumeInfo").back(), (Args{c.created, "1"}));
        EXPECT_EQ(f.script.Count("GetVolumeInfo"), 2u);  // the source, then the new volume once
        EXPECT_EQ(f.script.Count("DeleteVolume"), 0u);
        EXPECT_TRUE(log.ContainsAt(0, "is in state [" + std::string(c.state) + "]")) << log.Text();
    }
}

// The new volume stays "Initializing" for good, so nothing but the timeout can end the wait.
TEST(FacadeRevertGuards, TheWaitEndsAtTheOperationTimeout) {
    VirtualClock clock;
    ScriptedFacade f(kClassic);
    // An assertion, because the bound on the sleeping time below means nothing unless the facade
    // accepted these 60 seconds.
    ASSERT_TRUE(f->SetOperationTimeout(60));
    SSnapshotInfoLib snap;
    snap.strVolume = kVolume;
    f.queries->snapshots[kSnapshot] = snap;
    f.queries->volumes[kNewVolume] = Disk(kNewVolume, "Initializing");
    f.operations->createdDisk = Disk(kNewVolume, "Initializing");
    std::string newVolume;
    LogCapture log;
    EXPECT_FALSE(f->RevertToIntegritySnapshot(kVolume, kSnapshot, newVolume));
    // 60 seconds of timeout plus one pause of 5000 ms gives 65000. The margin allows the limit to
    // be noticed only after the pause that crosses it.
    EXPECT_LE(clock.TotalSleptMs(), 65000u);
    EXPECT_TRUE(log.ContainsAt(0, "Timeout waiting for volume [" + std::string(kNewVolume))) << log.Text();
    EXPECT_EQ(f.script.Count("DeleteVolume"), 0u);
}

// ---- Volumes ----

TEST(FacadeVolumes, CreateFromSnapshotPlacesTheCopyLikeTheSnapshotsVolume) {
    ScriptedFacade f(kOci);
    SSnapshotInfoLib snap;
    snap.strId = "ocid1.volumebackup.oc1..b";
    // This field links the two lookups: the volume read next is named by the snapshot's record,
    // not by the caller.
    snap.strVolume = "ocid1.volume.oc1..v";
    f.queries->snapshots["ocid1.volumebackup.oc1..b"] = snap;
    f.operations->createdDisk = Disk("ocid1.volume.oc1..copy", "PROVISIONING");
    std::string newVolume;
    EXPECT_TRUE(f->CreateVolumeFromSnapshot("ocid1.volumebackup.oc1..b", "copy", newVolume));
    EXPECT_EQ(newVolume, "ocid1.volume.oc1..copy");
    // The order is forced by the data. The snapshot's record names its source volume, and that
    // volume must be read before the creation can place the copy like it.
    EXPECT_EQ(f.script.Ops(), (Args{"GetSnapshotInfoForSnapshotName", "GetVolumeInfo", "CreateVolumeFromSnapshot"}));
    EXPECT_EQ(f.script.ArgsOf("GetVolumeInfo")[0], (Args{"ocid1.volume.oc1..v", "1"}));
    EXPECT_EQ(f.script.ArgsOf("CreateVolumeFromSnapshot")[0], (Args{"ocid1.volumebackup.oc1..b", "copy"}));
    // No wait here: the revert is the one that waits.
    EXPECT_EQ(f.script.Count("GetVolumeInfo"), 1u);
}

TEST(FacadeVolumes, AVolumeMadeBeforeAFailureIsNamedToTheCaller) {
    ScriptedFacade f(kOci);
    // Indexing creates the record when it is missing, so this line both makes snapshot "b" known
    // and gives it a source volume.
    f.queries->snapshots["b"].strVolume = "v";
    f.operations->createdDisk = Disk("ocid1.volume.oc1..made", "PROVISIONING");
    f.operations->createdDespiteFailure = true;
    f.script.Fail("CreateVolumeFromSnapshot", "\"wait failed\"");
    std::string newVolume;
    EXPECT_FALSE(f->CreateVolumeFromSnapshot("b", "copy", newVolume));
    EXPECT_EQ(newVolume, "ocid1.volume.oc1..made");
}

// Walks through the three steps in order, breaking one at a time, so each attempt gets one step
// further than the one before.
TEST(FacadeVolumes, CreateFromSnapshotFailuresAreLoggedAndNotCopied) {
    ScriptedFacade f(kOci);
    LogCapture log;
    std::string newVolume;
    // The 1 makes only the first call fail, so the later attempts get past this step without
    // clearing the script.
    f.script.Fail("GetSnapshotInfoForSnapshotName", "\"q\"", 1);
    EXPECT_FALSE(f->CreateVolumeFromSnapshot("b", "copy", newVolume));
    EXPECT_TRUE(log.ContainsAt(0, "Cannot find snapshot [b]")) << log.Text();
    f.queries->snapshots["b"].strVolume = "v";
    // The first attempt stopped at the snapshot and read no volume, so the first GetVolumeInfo
    // call is the one made by the attempt below.
    f.script.Fail("GetVolumeInfo", "\"q\"", 1);
    EXPECT_FALSE(f->CreateVolumeFromSnapshot("b", "copy", newVolume));
    EXPECT_TRUE(log.ContainsAt(0, "Cannot find volume [v]")) << log.Text();
    f.script.Fail("CreateVolumeFromSnapshot", "\"o\"");
    EXPECT_FALSE(f->CreateVolumeFromSnapshot("b", "copy", newVolume));
    // All three failures carried a message, "q" twice and "o" once, and none of them was kept.
    // They show up in the log instead.
    EXPECT_EQ(f->GetLastError(), "");
    EXPECT_EQ(newVolume, "");
}

TEST(FacadeVolumes, CreateVolumeChecksNameAndSizeAndDoesNotCopyAFailure) {
    ScriptedFacade f(kClassic);
    LogCapture log;
    SDiskInfoLib disk;
    EXPECT_FALSE(f->CreateVolume(disk, ""));
    disk.strName = "data";
    // The name is now set, so the refusal comes from the size, still 0. The two checks are tested
    // apart.
    EXPECT_FALSE(f->CreateVolume(disk, ""));
    EXPECT_EQ(f.script.Count("CreateVolume"), 0u);
    EXPECT_TRUE(log.ContainsAt(0, "Cannot create volume with an empty name")) << log.Text();
    EXPECT_TRUE(log.ContainsAt(0, "Cannot create volume [data] with incorrect disk size [0]")) << log.Text();

    // 10 GiB, that is 10737418240 bytes. The cast makes the shift 64 bits wide; in a 32-bit int,
    // 10 << 30 would overflow.
    disk.ullSizeInBytes = uint64_t(10) << 30;
    // Stands for what the service adds to the record. The caller's own disk is both input and
    // output, so the full name must be in it after the call.
    f.operations->onDisk = [](SDiskInfoLib& d) { d.strFullName = "/Compute-acme/jack/data"; };
    EXPECT_TRUE(f->CreateVolume(disk, "jill"));
    EXPECT_EQ(disk.strFullName, "/Compute-acme/jack/data");
    EXPECT_EQ(f.script.ArgsOf("CreateVolume")[0], (Args{"data", "jill"}));

    f.script.Fail("CreateVolume", "\"quota\"");
    EXPECT_FALSE(f->CreateVolume(disk, ""));
    EXPECT_TRUE(log.ContainsAt(0, "Failed to create volume [data]")) << log.Text();
    EXPECT_EQ(f->GetLastError(), "");
}

TEST(FacadeVolumes, StatusLooksUpByNameAndIdBootableAndDescriptionByNameOnly) {
    ScriptedFacade f(kClassic);
    f.queries->volumes["/Compute-acme/jack/v"] = Disk("/Compute-acme/jack/v", "Online");
    std::string status;
    EXPECT_TRUE(f->GetVolumeStatus("/Compute-acme/jack/v", status));
    EXPECT_EQ(status, "Online");
    EXPECT_TRUE(f->MakeVolumeBootable("/Compute-acme/jack/v"));
    EXPECT_TRUE(f->ClearDescriptionForVolume("/Compute-acme/jack/v"));
    for (const Args& a : f.script.ArgsOf("GetVolumeInfo")) EXPECT_EQ(a, (Args{"/Compute-acme/jack/v", "1"}));
    // Three lookups for three calls. Reading the status needs nothing more, while the other two
    // look the volume up first and then send their request.
    EXPECT_EQ(f.script.Ops(), (Args{"GetVolumeInfo", "GetVolumeInfo", "MakeVolumeBootable", "GetVolumeInfo",
                                    "ClearDescriptionForVolume"}));

    f.script.Fail("MakeVolumeBootable", "\"not bootable\"");
    EXPECT_FALSE(f->MakeVolumeBootable("/Compute-acme/jack/v"));
    // Here the component's message is kept as the facade's last error, unlike a failed creation of
    // a volume or snapshot.
    EXPECT_EQ(f->GetLastError(), "\"not bootable\"");

    LogCapture log;
    // The successful part above already called ClearDescriptionForVolume once. Dropping the
    // recorded calls lets the count of 0 below speak for the failed lookup alone.
    f.script.Clear();
    f.script.Fail("GetVolumeInfo");
    EXPECT_FALSE(f->GetVolumeStatus("/Compute-acme/jack/v", status));
    EXPECT_FALSE(f->ClearDescriptionForVolume("/Compute-acme/jack/v"));
    EXPECT_EQ(f.script.Count("ClearDescriptionForVolume"), 0u);
    EXPECT_TRUE(log.ContainsAt(0, "Cannot get volume details for [/Compute-acme/jack/v]")) << log.Text();
}

// ---- Attach ----

SVMInfoLib Instance(const std::string& id, const std::vector<int>& indexes = {}) {
    SVMInfoLib vm;
    vm.strId = id;
    vm.strFullName = id;
    // The indexes {1, 2} give two disks, "<id>/disk1" at index 1 and "<id>/disk2" at index 2. With
    // no indexes the instance has no disks.
    for (int i : indexes) {
        SDiskInfoLib d;
        d.strId = id + "/disk" + std::to_string(i);
        d.nIndex = i;
        vm.vecDisks.push_back(d);
    }
    return vm;
}

TEST(FacadeAttach, ClassicAttachesAtTheLowestFreeIndex) {
    ScriptedFacade f(kClassic);
    f.queries->vms.push_back(Instance("/Compute-acme/jack/web/1", {1, 2}));
    // The free index is scripted, not worked out from the disks above. The test shows that the
    // facade passes on the answer it gets, here 3.
    f.queries->availableIndexPos = 3;
    LogCapture log;
    // Starts at the opposite of the expected value, so the check below proves that the facade
    // reset it.
    bool noFreeIndex = true;
    EXPECT_TRUE(f->AttachVolume("/Compute-acme/jack/data", "/Compute-acme/jack/web/1", noFreeIndex));
    EXPECT_FALSE(noFreeIndex);
    // The disk list is requested along with the instance because the search for a free index needs
    // to know which indexes are taken.
    EXPECT_EQ(f.script.ArgsOf("GetVMInfo")[0],
              (Args{"", "/Compute-acme/jack/web/1", std::to_string(VM_PROP_VM_DISK_LIST), ""}));
    EXPECT_EQ(f.script.ArgsOf("CreateVolumeAttachmentToInstance")[0],
              (Args{"/Compute-acme/jack/data", "/Compute-acme/jack/web/1", "3"}));
    EXPECT_TRUE(log.ContainsAt(1, "Attaching volume [/Compute-acme/jack/data] at Index [3].")) << log.Text();
}

TEST(FacadeAttach, ClassicWithoutAFreeIndexSendsNoAttachRequest) {
    ScriptedFacade f(kClassic);
    // 0 is the answer for "no free index", so it must not be sent on as a position.
    f.queries->availableIndexPos = 0;
    LogCapture log;
    bool noFreeIndex = false;
    EXPECT_FALSE(f->AttachVolume("/Compute-acme/jack/data", "/Compute-acme/jack/web/1", noFreeIndex));
    // The flag lets the caller tell a full instance from any other reason for the false answer.
    EXPECT_TRUE(noFreeIndex);
    EXPECT_EQ(f.script.Count("CreateVolumeAttachmentToInstance"), 0u);
    EXPECT_TRUE(log.ContainsAt(0, "No free index to attach volume.")) << log.Text();
}

TEST(FacadeAttach, OtherGenerationsNeverLookForAnIndex) {
    for (EOracleCloudType type : {kOci, kOtherClassic}) {
        SCOPED_TRACE(type);
        ScriptedFacade f(type);
        f.queries->vms.push_back(Instance("inst"));
        // This answer would make a Classic attach fail. Success here shows that the search is not
        // consulted at all, which the count of 0 below confirms.
        f.queries->availableIndexPos = 0;
        bool noFreeIndex = true;
        EXPECT_TRUE(f->AttachVolume("vol", "inst", noFreeIndex));
        EXPECT_FALSE(noFreeIndex);
        EXPECT_EQ(f.script.Count("GetAvailableIndexPos"), 0u);
        // The operation still takes an index argument; outside Classic it is passed as 0.
        EXPECT_EQ(f.script.ArgsOf("CreateVolumeAttachmentToInstance")[0], (Args{"vol", "inst", "0"}));
    }
}

TEST(FacadeAttach, LimitExceededReachesTheCallerWithTheServicesMessage) {
    ScriptedFacade f(kOci);
    // Sets what the operation reports beside its failure. The output flag that means "no free
    // index" on Classic carries the service's own limit here.
    f.operations->limitExceeded = true;
    f.script.Fail("CreateVolumeAttachmentToInstance", "\"Too many attachments\"");
    bool flag = false;
    EXPECT_FALSE(f->AttachVolume("vol", "inst", flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(f->GetLastError(), "\"Too many attachments\"");

    // The four-argument form has to report the limit and the message in the same way as the
    // shorter one.
    bool limit = false;
    SStorageAttachmentInfoLib attachment;
    EXPECT_FALSE(f->AttachVolume("vol", "inst", limit, attachment));
    EXPECT_TRUE(limit);
    EXPECT_EQ(f->GetLastError(), "\"Too many attachments\"");
}

TEST(FacadeAttach, FourArgumentFormIsOciOnlyAndReturnsTheAttachment) {
    for (EOracleCloudType type : {kClassic, kOtherClassic}) {
        ScriptedFacade f(type);
        LogCapture log;
        bool limit = false;
        SStorageAttachmentInfoLib attachment;
        EXPECT_FALSE(f->AttachVolume("vol", "inst", limit, attachment));
        // The refusal comes before the instance is read, so not even a lookup is sent.
        EXPECT_TRUE(f.script.Calls().empty());
        EXPECT_TRUE(log.ContainsAt(0, "Not Implemented")) << log.Text();
    }
    ScriptedFacade f(kOci);
    f.operations->createdAttachment.strId = "ocid1.volumeattachment.oc1..a";
    bool limit = true;  // not reset by the facade
    SStorageAttachmentInfoLib attachment;
    EXPECT_TRUE(f->AttachVolume("vol", "inst", limit, attachment));
    EXPECT_EQ(attachment.strId, "ocid1.volumeattachment.oc1..a");
    // No disk list is requested here, in contrast to the Classic attach, since no index has to be
    // chosen.
    EXPECT_EQ(f.script.ArgsOf("GetVMInfo")[0], (Args{"", "inst", "0", ""}));
}

TEST(FacadeAttach, UnreadableInstanceOrEmptyInstanceSendsNothing) {
    ScriptedFacade f(kClassic);
    LogCapture log;
    f.script.Fail("GetVMInfo", "\"gone\"");
    // Starts true because a successful attach resets it to false. Finding it still true shows that
    // the reset comes only after the instance has been read.
    bool flag = true;
    EXPECT_FALSE(f->AttachVolume("vol", "/Compute-acme/jack/web/1", flag));
    EXPECT_TRUE(flag);  // untouched
    EXPECT_TRUE(log.ContainsAt(0, "Failed to get Instance info.")) << log.Text();
    EXPECT_EQ(f->GetLastError(), "");

    // Drops the calls recorded so far, so that the check for no calls covers the empty instance
    // alone.
    f.script.Clear();
    EXPECT_FALSE(f->AttachVolume("vol", "", flag));
    EXPECT_TRUE(f.script.Calls().empty());
    // The facade's own refusal is kept as its last error, whereas the failed lookup above left it
    // empty.
    EXPECT_THAT(f->GetLastError(), HasSubstr("empty identifier"));
}

// ---- Detach ----

SStorageAttachmentInfoLib Attachment(const std::string& name, const std::string& id, const std::string& instance) {
    // The three texts have separate uses: the deletion takes the id, the Classic wait takes the
    // name, the OCI wait takes the id again, and the instance tells a Classic detach whether the
    // volume is really there.
    SStorageAttachmentInfoLib a;
    a.strName = name;
    a.strId = id;
    a.strInstanceName = instance;
    return a;
}

TEST(FacadeDetach, ClassicDetachesWhatIsOnTheInstanceAndWaitsOnNames) {
    ScriptedFacade f(kClassic);
    const std::string web = "/Compute-acme/jack/web/1";
    f.queries->attachmentForDisk["v1"] = Attachment("/Compute-acme/jack/web/1/att1", "att1", web);
    // The Classic lookup goes by disk alone, so it finds v2 attached to another instance. The
    // facade has to compare the instance itself, or it would detach the volume from the db
    // machine.
    f.queries->attachmentForDisk["v2"] = Attachment("/Compute-acme/jack/db/1/att2", "att2", "/Compute-acme/jack/db/1");
    LogCapture log;
    // A volume that is not on this instance is no failure: what the caller wanted already holds,
    // so the answer stays true although an Error line is logged.
    EXPECT_TRUE(f->DetachVolumes({"v1", "v2"}, web));
    // "false" tells the deletion not to wait. With several volumes the requests go out first, and
    // one common wait follows for all of them.
    EXPECT_EQ(f.script.ArgsOf("DeleteStorageAttachment"), (std::vector<Args>{{"att1", "false"}}));
    EXPECT_EQ(f.script.ArgsOf("AreAllAttachmentsDeleted"), (std::vector<Args>{{"/Compute-acme/jack/web/1/att1"}}));
    EXPECT_TRUE(log.ContainsAt(0, "The volume [v2] is not attached to the instance [" + web)) << log.Text();
    EXPECT_TRUE(log.ContainsAt(0, "Only 1/2 volumes could be put on detach request")) << log.Text();
    EXPECT_TRUE(log.ContainsAt(1, "Waiting for deletion of [1] attachments ")) << log.Text();
}

TEST(FacadeDetach, OciSkipsAVolumeNotAttachedAndWaitsOnIds) {
    ScriptedFacade f(kOci);
    // The key joins volume and instance with "|". There is no entry for "v2|i", which is how the
    // script says that v2 is not attached.
    f.queries->attachmentForDiskAndInstance["v1|i"] = Attachment("att-one", "ocid1.volumeattachment.oc1..a1", "i");
    LogCapture log;
    EXPECT_TRUE(f->DetachVolumes({"v1", "v2"}, "i"));
    EXPECT_EQ(f.script.ArgsOf("GetStorageAttachmentForDiskAndInstance"),
              (std::vector<Args>{{"v1", "i", ""}, {"v2", "i", ""}}));
    EXPECT_EQ(f.script.ArgsOf("AreAllAttachmentsDeleted"), (std::vector<Args>{{"ocid1.volumeattachment.oc1..a1"}}));
    EXPECT_TRUE(log.ContainsAt(1, "Volume [v2] is not attached to instance[i]. Skipping detachment.")) << log.Text();
    EXPECT_TRUE(log.ContainsAt(0, "Only 1/2 volumes could be put on detach request")) << log.Text();
}

// One way for a single volume of two to go wrong. Each case gives the generation it runs on and
// the change that causes the failure.
struct DetachFailureCase {
    const char* name;
    EOracleCloudType type;
    std::function<void(ScriptedFacade&)> arrange;
    // How many attachments the final wait is asked about: those whose deletion was accepted, so 1
    // when one of the two volumes drops out earlier.
    size_t awaited;
    // Part of an Error line; an empty text skips the check.
    const char* error;
};

void PrintTo(const DetachFailureCase& c, std::ostream* os) { *os << c.name; }

class FacadeDetachFailures : public ::testing::TestWithParam<DetachFailureCase> {};

// The other volume is still detached and awaited, but the answer is false.
TEST_P(FacadeDetachFailures, OneVolumeFailingMakesTheAnswerFalse) {
    const DetachFailureCase& c = GetParam();
    ScriptedFacade f(c.type);
    f.queries->attachmentForDisk["v1"] = Attachment("/a/u/w/att1", "att1", "/a/u/w");
    // Attachments are scripted for both kinds of lookup, by disk and by disk with instance, so the
    // same body serves either generation.
    f.queries->attachmentForDisk["v2"] = Attachment("/a/u/w/att2", "att2", "/a/u/w");
    f.queries->attachmentForDiskAndInstance["v1|/a/u/w"] = Attachment("n1", "ocid1.va.1", "/a/u/w");
    f.queries->attachmentForDiskAndInstance["v2|/a/u/w"] = Attachment("n2", "ocid1.va.2", "/a/u/w");
    c.arrange(f);
    LogCapture log;
    EXPECT_FALSE(f->DetachVolumes({"v1", "v2"}, "/a/u/w"));
    // Must hold before the next line indexes the first call; an expectation would let the test run
    // on into an empty list.
    ASSERT_EQ(f.script.Count("AreAllAttachmentsDeleted"), 1u);
    EXPECT_EQ(f.script.ArgsOf("AreAllAttachmentsDeleted")[0].size(), c.awaited);
    if (*c.error) {
        EXPECT_TRUE(log.ContainsAt(0, c.error)) << log.Text();
    }
}

// The last number given to Fail picks the volume: 2 fails the lookup of v2, 1 fails the lookup or
// deletion of v1. WaitFails differs from the rest: both deletions are accepted, so 2 attachments
// are awaited, and the answer is false because att2 is still there at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacadeDetachFailures,
    ::testing::Values(
        DetachFailureCase{"ClassicLookupFails", kClassic,
                          [](ScriptedFacade& f) { f.script.Fail("GetStorageAttachmentForDisk", "", 2); }, 1, ""},
        DetachFailureCase{"OciLookupFails", kOci,
                          [](ScriptedFacade& f) { f.script.Fail("GetStorageAttachmentForDiskAndInstance", "", 1); }, 1,
                          "Failed to find storage attachment for volumeID: v1 instanceID: /a/u/w"},
        DetachFailureCase{"DeleteFails", kOci,
                          [](ScriptedFacade& f) { f.script.Fail("DeleteStorageAttachment", "", 1); }, 1,
                          "Could not remove attachment for volume [v1] from [/a/u/w]"},
        DetachFailureCase{"AttachmentWithoutIdIsNeitherDeletedNorAwaited", kOci,
                          [](ScriptedFacade& f) { f.queries->attachmentForDiskAndInstance["v2|/a/u/w"].strId = ""; }, 1,
                          "Could not remove attachment for volume [v2]"},
        DetachFailureCase{"ClassicAttachmentWithoutNameIsNeitherDeletedNorAwaited", kClassic,
                          [](ScriptedFacade& f) { f.queries->attachmentForDisk["v1"].strName = ""; }, 1,
                          "empty identifier"},
        DetachFailureCase{"WaitFails", kClassic,
                          [](ScriptedFacade& f) { f.operations->remainingAttachments.insert("/a/u/w/att2"); }, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The attachment lookups match on the volume: an empty one would match any
// attachment of the instance. A volume that cannot stand in a request is
// refused before anything is asked, for the single and the several form.
TEST(FacadeDetach, AnEmptyOrUnsafeVolumeIsRefusedBeforeAnyRequest) {
    struct Case {
        EOracleCloudType type;
        std::string volume;
    };
    const std::vector<Case> cases = {
        {kOci, ""},
        {kOci, "ocid1.volume.oc1..v/../x"},
        {kOci, "ocid1.volume.oc1..v\n"},
        {kClassic, ""},
        {kClassic, "/Compute-acme/jack/../jill/data"},
        {kClassic, "/Compute-acme/jack/data?x=1"},
        {kOtherClassic, ""},
    };
    for (const Case& c : cases) {
        // The brackets keep an empty volume or a trailing line break visible in the trace.
        SCOPED_TRACE("[" + c.volume + "]");
        ScriptedFacade f(c.type);
        // An attachment is scripted under the bad volume too, so a lookup would succeed. A refusal
        // can then come only from the check on the argument, not from finding nothing.
        f.queries->attachmentForDisk[c.volume] = Attachment("/a/u/w/att1", "att1", "/a/u/w");
        f.queries->attachmentForDiskAndInstance[c.volume + "|/a/u/w"] = Attachment("n1", "ocid1.va.1", "/a/u/w");
        LogCapture log;
        EXPECT_FALSE(f->DetachVolume(c.volume, "/a/u/w"));
        EXPECT_THAT(f->GetLastError(), HasSubstr("Refusing"));
        EXPECT_TRUE(log.ContainsAt(0, f->GetLastError())) << log.Text();

        ScriptedFacade g(c.type);
        g.queries->attachmentForDisk["v1"] = Attachment("/a/u/w/att1", "att1", "/a/u/w");
        g.queries->attachmentForDiskAndInstance["v1|/a/u/w"] = Attachment("n1", "ocid1.va.1", "/a/u/w");
        // The good volume stands first. If the list were checked one volume at a time between
        // requests, v1 would already be looked up or detached when the bad one was reached.
        EXPECT_FALSE(g->DetachVolumes({"v1", c.volume}, "/a/u/w"));
        EXPECT_THAT(g->GetLastError(), HasSubstr("Refusing"));
        EXPECT_TRUE(f.script.Calls().empty());
        // Both lists of calls must be empty, which shows that the whole list was checked before
        // the first request.
        EXPECT_TRUE(g.script.Calls().empty());
    }
    // An OCI id is one segment; a Classic name holds its containers.
    ScriptedFacade f(kClassic);
    f.queries->attachmentForDisk["/Compute-acme/jack/data"] =
        Attachment("/Compute-acme/jack/web/1/a", "a", "/Compute-acme/jack/web/1");
    EXPECT_TRUE(f->DetachVolumes({"/Compute-acme/jack/data"}, "/Compute-acme/jack/web/1"));
    EXPECT_EQ(f.script.Count("DeleteStorageAttachment"), 1u);
}

TEST(FacadeDetach, EmptyListWaitsForNothingAndEmptyInstanceSendsNothing) {
    ScriptedFacade f(kOci);
    LogCapture log;
    EXPECT_TRUE(f->DetachVolumes({}, "i"));
    // One call with no identifiers, which is not the same as no call: the wait still runs on an
    // empty list and answers true.
    EXPECT_EQ(f.script.ArgsOf("AreAllAttachmentsDeleted"), (std::vector<Args>{{}}));
    EXPECT_TRUE(log.ContainsAt(1, "Waiting for deletion of [0] attachments ")) << log.Text();

    f.script.Clear();
    // With no instance the wait is skipped as well, in contrast to the empty list of volumes
    // above.
    EXPECT_FALSE(f->DetachVolumes({"v1"}, ""));
    EXPECT_FALSE(f->DetachVolume("v1", ""));
    EXPECT_TRUE(f.script.Calls().empty());
}

TEST(FacadeDetach, SingleDetachWaitsAndTreatsNotAttachedAsDone) {
    ScriptedFacade f(kOci);
    f.queries->attachmentForDiskAndInstance["v1|i"] = Attachment("n1", "ocid1.va.1", "i");
    EXPECT_TRUE(f->DetachVolume("v1", "i"));
    // "true" makes the deletion itself wait. A single volume needs no common wait afterwards, so
    // the several form passes "false" here instead.
    EXPECT_EQ(f.script.ArgsOf("DeleteStorageAttachment"), (std::vector<Args>{{"ocid1.va.1", "true"}}));
    EXPECT_TRUE(f->DetachVolume("v2", "i"));
    // Still 1 after the second detach: v2 had no attachment, so the answer was true without a
    // deletion.
    EXPECT_EQ(f.script.Count("DeleteStorageAttachment"), 1u);

    LogCapture log;
    f.script.Fail("DeleteStorageAttachment", "\"conflict\"");
    EXPECT_FALSE(f->DetachVolume("v1", "i"));
    EXPECT_TRUE(log.ContainsAt(0, "Could not detach volume [v1] from [i]")) << log.Text();
    // The "conflict" message is logged by the facade's own line but not kept as the last error.
    EXPECT_EQ(f->GetLastError(), "");
    f.script.Fail("GetStorageAttachmentForDiskAndInstance");
    // A lookup that fails is not the same as one that finds nothing. The latter counts as done,
    // while here the state is unknown and the answer must be false.
    EXPECT_FALSE(f->DetachVolume("v1", "i"));
    EXPECT_TRUE(log.ContainsAt(0, "Failed to find storage attachment for volumeID: v1 instanceID: i")) << log.Text();
}

}  // namespace
