// Facades of both cloud generations, two of each, on threads of their own at
// once against the fake clouds, while one more thread changes the log level
// and settings: nothing is shared between facades but the process-wide
// logger, settings, clock and signing utilities, and those must stand
// concurrent use. CI runs this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/FacadeClouds.h"
#include "host/OtDebug.h"

using namespace fakecloud;
using namespace ocsdk_test;
using namespace OracleCloudSDKWrapper;

namespace {

const uint64_t kGB = uint64_t(1) << 30;
const int kRounds = 3;

bool Fail(std::string& why, const std::string& what) {
    why = what;
    return false;
}

// A round's work: list the instances and the hosts that hold them, make a
// volume and delete it again.
bool Work(COracleCloudWrapper& f, Generation g, const std::string& volumeName, std::string& why) {
    std::vector<SVMInfoLib> vms;
    if (!f.GetVMInfoList(vms, 0, "")) return Fail(why, "instance listing");
    if (vms.size() != FacadeClouds::kInstances) return Fail(why, "instances: " + std::to_string(vms.size()));
    std::vector<SHostInfoLib> hosts;
    if (!f.GetHostInfoList(hosts, "", VM_PROP_HOST_VM_LIST, "")) return Fail(why, "host listing");
    SDiskInfoLib disk;
    disk.strName = volumeName;
    disk.ullSizeInBytes = 50 * kGB;
    if (g == Generation::kOci) {
        disk.strAvailabilityDomain = "Uocm:PHX-AD-1";
        disk.strCompartmentId = OciId("compartment", "genc0");
    }
    if (!f.CreateVolume(disk, "")) return Fail(why, "volume creation");
    const std::string volume = g == Generation::kOci ? disk.strId : disk.strFullName;
    if (!f.DeleteVolume(volume)) return Fail(why, "deletion of volume " + volume);
    return true;
}

class ThreadsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(clouds.Start(Generation::kOci));
        ASSERT_TRUE(clouds.Start(Generation::kClassic));
    }

    // Rounds of work, each on a new facade of the generation; every failure
    // is kept with the facade's error, for the main thread to report.
    struct Worker {
        Generation generation;
        std::string volumeName;
        std::vector<std::string> failures;
    };
    void Run(Worker& w) {
        for (int round = 0; round < kRounds; ++round) {
            std::string why = "connect";
            COracleCloudWrapper facade(FacadeClouds::TypeOf(w.generation));
            if (clouds.Connect(facade, w.generation) && Work(facade, w.generation, w.volumeName, why)) continue;
            w.failures.push_back((w.generation == Generation::kOci ? "OCI round " : "Classic round ") +
                                 std::to_string(round) + ": " + why + " [" + facade.GetLastError() + "]");
        }
    }

    ScopedConfig config;
    VirtualClock clock;
    FacadeClouds clouds;
};

TEST_F(ThreadsE2E, FacadesWorkAtOnceWhileTheLogLevelAndSettingsChange) {
    LogCapture log(0);
    std::vector<Worker> workers = {{Generation::kOci, "threads-a", {}},
                                   {Generation::kOci, "threads-b", {}},
                                   {Generation::kClassic, "threads-a", {}},
                                   {Generation::kClassic, "threads-b", {}}};
    std::atomic<bool> done{false};
    // Settings every component reads when it is made or connects, and the
    // level every log line is checked against.
    std::thread settings([&done] {
        const char* const pageLimits[] = {"0", "1", "2", "1000"};
        for (int i = 0; !done; ++i) {
            ocsdk::log::SetLevel(i % 8);
            NQPlatformInfo::SetValue("Hostbay", "nOCIPageLimit", pageLimits[i % 4]);
            NQPlatformInfo::SetValue("Hostbay", "OracleCloudLogAllCurlError", i % 2 ? "1" : "0");
            NQPlatformInfo::SetValue("Hostbay", "nOracleCloudOperationWaitTime", std::to_string(1 + i % 5));
            NQPlatformInfo::ClearValue("Hostbay", "nOCIOperationWaitTime");
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> threads;
    for (Worker& w : workers) threads.emplace_back([this, &w] { Run(w); });
    for (std::thread& t : threads) t.join();
    done = true;
    settings.join();

    for (const Worker& w : workers) EXPECT_TRUE(w.failures.empty()) << ::testing::PrintToString(w.failures);
    EXPECT_TRUE(clouds.oci.Rejections().empty()) << ::testing::PrintToString(clouds.oci.Rejections());
    EXPECT_EQ(clouds.ociTenancy->Count("CreateVolume"), 2 * kRounds);
    EXPECT_EQ(clouds.ociTenancy->Count("DeleteVolume"), 2 * kRounds);
    EXPECT_EQ(clouds.classicTenancy->Count("CreateStorageVolume"), 2 * kRounds);
    EXPECT_EQ(clouds.classicTenancy->Count("DeleteStorageVolume"), 2 * kRounds);
}

}  // namespace
