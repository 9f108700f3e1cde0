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

#include "facade/OracleCloudWrapper.h"
#include "fakecloud/ClientConfig.h"
#include "fakecloud/FakeClassicCloud.h"
#include "fakecloud/FakeClassicTenancy.h"
#include "fakecloud/FakeOciCloud.h"
#include "fakecloud/FakeOciTenancy.h"
#include "fakecloud/FakeOciTenancyOps.h"
#include "fakecloud/TestCA.h"
#include "host/NQPlatformInfo.h"
#include "host/OtDebug.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"

using namespace fakecloud;
using namespace ocsdk_test;
using namespace OracleCloudSDKWrapper;

namespace {

const char kUser[] = "ocid1.user.oc1..aaaathreads";
const char kFingerprint[] = "7a:11:3c:00:5e:42:9b:d0";
const uint64_t kGB = uint64_t(1) << 30;
const int kRounds = 3;

// One cloud's work for a round: a new facade connects, lists its instances
// and the hosts that hold them, makes a volume and deletes it again. Every
// failure is kept with the round's facade error, for the main thread to report.
struct Worker {
    std::function<std::unique_ptr<COracleCloudWrapper>(std::string&)> connect;
    std::function<bool(COracleCloudWrapper&, std::string&)> work;
    std::vector<std::string> failures;

    void Run() {
        for (int round = 0; round < kRounds; ++round) {
            std::string why;
            std::unique_ptr<COracleCloudWrapper> facade = connect(why);
            if (facade && work(*facade, why)) continue;
            failures.push_back("round " + std::to_string(round) + ": " + why);
        }
    }
};

bool Fail(std::string& why, const std::string& what, COracleCloudWrapper& facade) {
    why = what + " [" + facade.GetLastError() + "]";
    return false;
}

class ThreadsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oci.Start());
        ASSERT_TRUE(classic.Start());
        caFile = dir.File("ca.pem");
        ASSERT_TRUE(TestCA::Shared().WriteCaPem(caFile));
        NQPlatformInfo::SetValue("Hostbay", "sOracleCloudCAFile", caFile);
        NQPlatformInfo::SetValue("Hostbay", "sOracleCloudConnectTo",
                                 ConnectToSetting(oci.HostNames(), oci.Port()) + "," +
                                     ConnectToSetting(FakeClassicCloud::HostNames(), classic.Port()));

        OciGenerateOptions options;
        options.terminatedEvery = 0;
        ociTenancy.reset(new FakeOciTenancy(oci, GenerateTenancy(2, 3, options)));
        ociOps.reset(new FakeOciTenancyOps(*ociTenancy));
        tenancyId = ociTenancy->Snapshot().tenancy.id;
        oci.RegisterKey(tenancyId + "/" + kUser + "/" + kFingerprint, SharedTestKey().publicPem);
        keyFile = dir.Write("key.pem", SharedTestKey().pkcs8Pem);

        classicTenancy.reset(new FakeClassicTenancy(classic, GenerateClassicTenancy(classic.account(), 2, 3)));
    }

    Worker OciWorker(const std::string& volumeName) {
        Worker w;
        w.connect = [this](std::string& why) {
            std::unique_ptr<COracleCloudWrapper> f(new COracleCloudWrapper(ORACLE_CLOUD_TYPE_INFRASTRUCTURE));
            if (f->Connect(tenancyId, std::string(kUser) + "|" + kFingerprint + "|" + keyFile,
                           SharedTestKey().passPhrase, ORACLE_SERVICE_IAAS))
                return f;
            Fail(why, "OCI connect", *f);
            return std::unique_ptr<COracleCloudWrapper>();
        };
        w.work = [volumeName](COracleCloudWrapper& f, std::string& why) {
            std::vector<SVMInfoLib> vms;
            if (!f.GetVMInfoList(vms, 0, "")) return Fail(why, "OCI instance listing", f);
            if (vms.size() != 6) return Fail(why, "OCI instances: " + std::to_string(vms.size()), f);
            std::vector<SHostInfoLib> hosts;
            if (!f.GetHostInfoList(hosts, "", VM_PROP_HOST_VM_LIST, "")) return Fail(why, "OCI host listing", f);
            SDiskInfoLib disk;
            disk.strName = volumeName;
            disk.strAvailabilityDomain = "Uocm:PHX-AD-1";
            disk.strCompartmentId = OciId("compartment", "genc0");
            disk.ullSizeInBytes = 50 * kGB;
            if (!f.CreateVolume(disk, "")) return Fail(why, "OCI volume creation", f);
            if (!f.DeleteVolume(disk.strId)) return Fail(why, "OCI volume deletion of " + disk.strId, f);
            return true;
        };
        return w;
    }

    Worker ClassicWorker(const std::string& volumeName) {
        Worker w;
        w.connect = [this](std::string& why) {
            std::unique_ptr<COracleCloudWrapper> f(new COracleCloudWrapper(ORACLE_CLOUD_TYPE_CLASSIC));
            if (f->Connect(FakeClassicCloud::ComputeEndpoint(),
                           classic.account().identityDomain + "/" + classic.account().user, classic.account().password,
                           ORACLE_SERVICE_COMPUTE_CLASSIC))
                return f;
            Fail(why, "Classic connect", *f);
            return std::unique_ptr<COracleCloudWrapper>();
        };
        w.work = [volumeName](COracleCloudWrapper& f, std::string& why) {
            std::vector<SVMInfoLib> vms;
            if (!f.GetVMInfoList(vms, 0, "")) return Fail(why, "Classic instance listing", f);
            if (vms.size() != 6) return Fail(why, "Classic instances: " + std::to_string(vms.size()), f);
            std::vector<SHostInfoLib> hosts;
            if (!f.GetHostInfoList(hosts, "", VM_PROP_HOST_VM_LIST, "")) return Fail(why, "Classic host listing", f);
            SDiskInfoLib disk;
            disk.strName = volumeName;
            disk.ullSizeInBytes = 10 * kGB;
            if (!f.CreateVolume(disk, "")) return Fail(why, "Classic volume creation", f);
            if (!f.DeleteVolume(disk.strFullName)) return Fail(why, "Classic volume deletion of " + disk.strFullName, f);
            return true;
        };
        return w;
    }

    ScopedConfig config;
    VirtualClock clock;
    TempDir dir;
    std::string caFile, keyFile, tenancyId;
    FakeOciCloud oci{TestCA::Shared()};
    FakeClassicCloud classic{TestCA::Shared()};
    std::unique_ptr<FakeOciTenancy> ociTenancy;
    std::unique_ptr<FakeOciTenancyOps> ociOps;
    std::unique_ptr<FakeClassicTenancy> classicTenancy;
};

TEST_F(ThreadsE2E, FacadesWorkAtOnceWhileTheLogLevelAndSettingsChange) {
    LogCapture log(0);
    std::vector<Worker> workers = {OciWorker("threads-a"), OciWorker("threads-b"), ClassicWorker("threads-a"),
                                   ClassicWorker("threads-b")};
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
    for (Worker& w : workers) threads.emplace_back([&w] { w.Run(); });
    for (std::thread& t : threads) t.join();
    done = true;
    settings.join();

    for (const Worker& w : workers) EXPECT_TRUE(w.failures.empty()) << ::testing::PrintToString(w.failures);
    EXPECT_TRUE(oci.Rejections().empty()) << ::testing::PrintToString(oci.Rejections());
    EXPECT_EQ(ociTenancy->Count("CreateVolume"), 2 * kRounds);
    EXPECT_EQ(ociTenancy->Count("DeleteVolume"), 2 * kRounds);
    EXPECT_EQ(classicTenancy->Count("CreateStorageVolume"), 2 * kRounds);
    EXPECT_EQ(classicTenancy->Count("DeleteStorageVolume"), 2 * kRounds);
}

}  // namespace
