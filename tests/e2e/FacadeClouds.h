#pragma once

// Both fake clouds behind the real host names, each serving a generated
// tenancy of six instances (two containers of three), and facades of either
// generation connected to them: the set-up of the tests that drive whole
// facades of both generations.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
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
#include "support/TestKeys.h"
#include "support/TestSupport.h"

namespace ocsdk_test {

enum class Generation { kOci, kClassic };

inline void PrintTo(Generation g, std::ostream* out) { *out << (g == Generation::kOci ? "OCI" : "Classic"); }

class FacadeClouds {
public:
    static constexpr size_t kInstances = 6;
    static constexpr const char* kUser = "ocid1.user.oc1..aaaafacades";
    static constexpr const char* kFingerprint = "5c:20:9e:71:0b:3d:44:e8";

    // Starts the generation's cloud with its tenancy, routes its hosts to it
    // and trusts the shared test CA. False when it cannot listen.
    bool Start(Generation g) {
        if (g == Generation::kOci) {
            if (!oci.Start()) return false;
            fakecloud::OciGenerateOptions options;
            options.terminatedEvery = 0;
            ociTenancy.reset(new fakecloud::FakeOciTenancy(oci, fakecloud::GenerateTenancy(2, 3, options)));
            ociOps.reset(new fakecloud::FakeOciTenancyOps(*ociTenancy));
            tenancyId = ociTenancy->Snapshot().tenancy.id;
            oci.RegisterKey(tenancyId + "/" + kUser + "/" + kFingerprint, SharedTestKey().publicPem);
            keyFile = dir.Write("key.pem", SharedTestKey().pkcs8Pem);
        } else {
            if (!classic.Start()) return false;
            classicTenancy.reset(
                new fakecloud::FakeClassicTenancy(classic, fakecloud::GenerateClassicTenancy(classic.account(), 2, 3)));
        }
        started.push_back(g);
        Trust(fakecloud::TestCA::Shared());
        Route();
        return true;
    }

    std::vector<std::string> Hosts(Generation g) const {
        return g == Generation::kOci ? oci.HostNames() : fakecloud::FakeClassicCloud::HostNames();
    }
    // Every started cloud's hosts to that cloud, but the hosts of `moved` to port.
    void Route(Generation moved = Generation::kOci, int port = 0) {
        std::string setting;
        for (Generation g : started) {
            const int to = port && g == moved ? port : (g == Generation::kOci ? oci.Port() : classic.Port());
            setting += (setting.empty() ? "" : ",") + fakecloud::ConnectToSetting(Hosts(g), to);
        }
        NQPlatformInfo::SetValue("Hostbay", "sOracleCloudConnectTo", setting);
    }
    void Trust(const fakecloud::TestCA& ca) {
        const std::string file = dir.File("trusted.pem");
        ASSERT_TRUE(ca.WriteCaPem(file));
        NQPlatformInfo::SetValue("Hostbay", "sOracleCloudCAFile", file);
    }

    // Connects the facade of the generation as the tenancy's account.
    bool Connect(OracleCloudSDKWrapper::COracleCloudWrapper& facade, Generation g) {
        if (g == Generation::kOci)
            return facade.Connect(tenancyId, std::string(kUser) + "|" + kFingerprint + "|" + keyFile,
                                  SharedTestKey().passPhrase, OracleCloudSDKWrapper::ORACLE_SERVICE_IAAS);
        return facade.Connect(fakecloud::FakeClassicCloud::ComputeEndpoint(),
                              classic.account().identityDomain + "/" + classic.account().user,
                              classic.account().password, OracleCloudSDKWrapper::ORACLE_SERVICE_COMPUTE_CLASSIC);
    }
    static OracleCloudSDKWrapper::EOracleCloudType TypeOf(Generation g) {
        return g == Generation::kOci ? OracleCloudSDKWrapper::ORACLE_CLOUD_TYPE_INFRASTRUCTURE
                                     : OracleCloudSDKWrapper::ORACLE_CLOUD_TYPE_CLASSIC;
    }

    TempDir dir;
    std::string keyFile, tenancyId;
    std::vector<Generation> started;
    fakecloud::FakeOciCloud oci{fakecloud::TestCA::Shared()};
    fakecloud::FakeClassicCloud classic{fakecloud::TestCA::Shared()};
    std::unique_ptr<fakecloud::FakeOciTenancy> ociTenancy;
    std::unique_ptr<fakecloud::FakeOciTenancyOps> ociOps;
    std::unique_ptr<fakecloud::FakeClassicTenancy> classicTenancy;
};

}  // namespace ocsdk_test
