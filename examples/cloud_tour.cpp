// A short tour of either cloud generation through COracleCloudWrapper:
// connects, lists the instances with their disks, snapshots one volume and
// polls the snapshot until it is usable.
//   cloud_tour [--volume <volume>] [account-file]
// The account file (default: $OCSDK_ACCOUNT_FILE; without one the values come
// from the environment) is described in AccountFile.h. --volume names the
// volume to snapshot (OCI: its OCID; Classic: its full name); by default the
// first data volume listed, else the first boot volume. The snapshot is left
// in place and its name printed. Exits 0 when every step succeeded.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "examples/AccountFile.h"
#include "facade/OracleCloudWrapper.h"
#include "records/OracleCloudRecords.h"

using namespace OracleCloudSDKWrapper;

namespace {

// Instances whose disks are read: a few requests each.
const size_t kDetailed = 10;
// The snapshot is polled at most this often, the pause doubling from 1 s up
// to 30 s: about eight minutes in all.
const int kMaxPolls = 20;
const int kMaxPauseSeconds = 30;

int usage() {
    std::fprintf(stderr,
                 "usage: cloud_tour [--volume <volume>] [account-file]\n"
                 "  account file: the argument, else $OCSDK_ACCOUNT_FILE, else the environment alone\n"
                 "  (OCSDK_CLOUD, OCSDK_SERVER, OCSDK_USER, OCSDK_PASSWORD)\n");
    return 2;
}

// The facade keeps a message only for the steps that copy one; the log
// holds the reason of the others.
int fail(const COracleCloudWrapper& cloud, const std::string& what) {
    const std::string& reason = cloud.GetLastError();
    std::fprintf(
        stderr, "%s failed: %s\n", what.c_str(),
        reason.empty() ? "(the facade keeps no message for this step; the log has the reason)" : reason.c_str());
    return 1;
}

// The state a usable snapshot reports, and the states it never leaves.
struct SnapshotStates {
    const char* done;
    std::vector<std::string> failed;
};

SnapshotStates StatesOf(const SCloudAccount& account) {
    if (account.IsOci()) return {"AVAILABLE", {"FAULTY", "TERMINATING", "TERMINATED"}};
    return {"completed", {"error"}};
}

// The first data volume of the instances, else the first volume.
std::string ChooseVolume(const std::vector<SVMInfoLib>& instances) {
    std::string boot;
    for (const SVMInfoLib& vm : instances) {
        for (const SDiskInfoLib& disk : vm.vecDisks) {
            if (disk.strFullName.empty()) continue;
            if (!disk.bBootable) return disk.strFullName;
            if (boot.empty()) boot = disk.strFullName;
        }
    }
    return boot;
}

void PrintInstance(const SVMInfoLib& vm, bool withDisks) {
    const std::string& state = vm.strLifecycleState.empty() ? vm.strState : vm.strLifecycleState;
    std::printf("  %-24s %-10s %-16s %s\n", vm.strName.c_str(), state.c_str(), vm.strShape.c_str(), vm.strId.c_str());
    if (!withDisks) return;
    if (vm.vecDisks.empty()) std::printf("      no disks\n");
    for (const SDiskInfoLib& disk : vm.vecDisks)
        std::printf("      disk %-28s %5llu GB %-10s%s %s\n", disk.strName.c_str(),
                    static_cast<unsigned long long>(disk.ullSizeInBytes >> 30), disk.strStatus.c_str(),
                    disk.bBootable ? " boot" : "     ", disk.strFullName.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string accountFile, volume;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--volume" && i + 1 < argc && *argv[i + 1])
            volume = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && accountFile.empty())
            accountFile = arg;
        else
            return usage();
    }
    if (accountFile.empty()) {
        if (const char* fromEnv = std::getenv("OCSDK_ACCOUNT_FILE")) accountFile = fromEnv;
    }

    SCloudAccount account;
    std::string error, warning;
    if (!ReadAccount(accountFile, account, error, warning)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return usage();
    }
    if (!warning.empty()) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    // Before the facade is made: its components read the settings then.
    if (!UseAccountConfig(account, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    COracleCloudWrapper cloud(account.type);
    if (!cloud.Connect(account.server, account.user, account.secret, account.Service())) return fail(cloud, "Connect");
    if (account.IsOci())
        std::printf("Connected to OCI tenancy %s in region %s\n", account.server.c_str(),
                    cloud.GetDefaultRegion().c_str());
    else
        std::printf("Connected to Compute Classic at %s as %s\n", account.server.c_str(), account.user.c_str());

    std::vector<SVMInfoLib> instances;
    if (!cloud.GetVMInfoList(instances, 0, "")) return fail(cloud, "GetVMInfoList");
    std::printf("%zu instances", instances.size());
    if (instances.size() > kDetailed) std::printf(", the disks of the first %zu", kDetailed);
    std::printf(":\n");
    for (size_t i = 0; i < instances.size(); ++i) {
        SVMInfoLib& vm = instances[i];
        const bool detailed = i < kDetailed;
        if (detailed && !cloud.FillVMInfoDetails(vm, VM_PROP_VM_DISK_LIST, ""))
            return fail(cloud, "FillVMInfoDetails of " + vm.strName);
        PrintInstance(vm, detailed);
    }

    if (volume.empty()) volume = ChooseVolume(instances);
    if (volume.empty()) {
        std::fprintf(stderr, "No volume to snapshot: none of the instances listed has one; name one with --volume\n");
        return 1;
    }
    const std::string name = "cloud-tour-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string snapshot;
    std::printf("Snapshot %s of volume %s\n", name.c_str(), volume.c_str());
    if (!cloud.CreateVolumeSnapshot(volume, "Taken by the cloud_tour example", name, snapshot))
        return fail(cloud, "CreateVolumeSnapshot of " + volume);
    // Printed at once, so the snapshot can be found whatever happens next.
    std::printf("  created %s\n", snapshot.c_str());

    const SnapshotStates states = StatesOf(account);
    int pause = 1;
    for (int poll = 1; poll <= kMaxPolls; ++poll) {
        std::this_thread::sleep_for(std::chrono::seconds(pause));
        if (pause < kMaxPauseSeconds) pause = pause * 2 < kMaxPauseSeconds ? pause * 2 : kMaxPauseSeconds;
        std::string status;
        if (!cloud.GetSnapshotStatus(snapshot, status)) return fail(cloud, "GetSnapshotStatus of " + snapshot);
        std::printf("  poll %d: %s\n", poll, status.c_str());
        if (status == states.done) {
            std::printf("Snapshot %s is usable; it is left in place.\n", snapshot.c_str());
            return 0;
        }
        for (const std::string& failed : states.failed) {
            if (status == failed) {
                std::fprintf(stderr, "Snapshot %s ended in state %s\n", snapshot.c_str(), status.c_str());
                return 1;
            }
        }
    }
    std::fprintf(stderr, "Snapshot %s is not %s after %d polls\n", snapshot.c_str(), states.done, kMaxPolls);
    return 1;
}
