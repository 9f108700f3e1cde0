#pragma once

// The set-up of the OCI end-to-end tests: the fake cloud on loopback behind
// the real service host names, the library's HTTP client routed to it and
// trusting its CA, a fake tenancy, and a signed connection to that tenancy
// whose key the cloud verifies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakecloud/ClientConfig.h"
#include "fakecloud/FakeOciCloud.h"
#include "fakecloud/FakeOciTenancy.h"
#include "fakecloud/OciSignatureVerifier.h"
#include "fakecloud/TestCA.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudInfrastructureConnection.h"

namespace ocsdk_test {

// Made once per process, as the CA is: key generation is slow.
inline const TestKey& SharedKey() { return SharedTestKey(); }

// The resource of the state with that id; null when there is none.
template <class T>
const T* FindIn(const std::vector<T>& items, const std::string& id) {
    for (const auto& r : items)
        if (r.id == id) return &r;
    return nullptr;
}

class OciTenancyFixture : public ::testing::Test {
protected:
    static constexpr const char* kUser = "ocid1.user.oc1..aaaae2euser";
    static constexpr const char* kFingerprint = "41:0c:9e:22:7b:35:d8:10";

    void SetUp() override {
        ASSERT_TRUE(cloud.Start());
        const std::string caFile = dir.File("ca.pem");
        ASSERT_TRUE(fakecloud::TestCA::Shared().WriteCaPem(caFile));
        fakecloud::ConfigureClient(caFile, cloud.HostNames(), cloud.Port());
        // Encrypted, so that every request's signing takes the pass phrase.
        keyFile = dir.Write("key.pem", SharedKey().pkcs8Pem);
    }

    // Serves the state from a new tenancy on the cloud.
    void StartTenancy(fakecloud::OciTenancyState state) {
        tenancyId = state.tenancy.id;
        tenancy.reset(new fakecloud::FakeOciTenancy(cloud, std::move(state)));
    }

    // A new connection signed as kUser of the tenancy, with the key registered.
    void Connect(const std::string& tenancyOcid) {
        cloud.RegisterKey(tenancyOcid + "/" + kUser + "/" + kFingerprint, SharedKey().publicPem);
        conn.reset(new OracleCloudSDKWrapper::COracleCloudInfrastructureConnection(&parser));
        ASSERT_TRUE(conn->connect(tenancyOcid, std::string(kUser) + "|" + kFingerprint + "|" + keyFile, PassPhrase(),
                                  OracleCloudSDKWrapper::ORACLE_SERVICE_IAAS));
    }

    // The pass phrase of the key file.
    static std::string PassPhrase() { return SharedKey().passPhrase; }

    std::vector<fakecloud::OciServed> ServedOf(const std::string& operation) const {
        std::vector<fakecloud::OciServed> out;
        for (const auto& s : tenancy->Served())
            if (s.operation == operation) out.push_back(s);
        return out;
    }

    std::vector<std::string> TargetsOf(const std::string& operation) const {
        std::vector<std::string> out;
        for (const auto& s : ServedOf(operation)) out.push_back(s.target);
        return out;
    }

    // Every request that reached the cloud carried a valid signature.
    void ExpectAllVerified() const {
        EXPECT_TRUE(cloud.Rejections().empty()) << ::testing::PrintToString(cloud.Rejections());
    }

    ScopedConfig config;
    TempDir dir;
    std::string keyFile, tenancyId;
    fakecloud::FakeOciCloud cloud{fakecloud::TestCA::Shared()};
    std::unique_ptr<fakecloud::FakeOciTenancy> tenancy;
    OracleCloudSDKWrapper::COracleCloudInfrastructureParser parser;
    std::unique_ptr<OracleCloudSDKWrapper::COracleCloudInfrastructureConnection> conn;
};

}  // namespace ocsdk_test
