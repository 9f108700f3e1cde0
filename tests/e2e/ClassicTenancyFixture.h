#pragma once

// The set-up of the Classic end-to-end tests: the fake Classic cloud on
// loopback behind the real host names, the library's HTTP client routed to it
// and trusting its CA, a fake Classic tenancy, and Classic connections logged
// in to Compute and to the platform services.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakecloud/ClientConfig.h"
#include "fakecloud/FakeClassicCloud.h"
#include "fakecloud/FakeClassicTenancy.h"
#include "fakecloud/TestCA.h"
#include "parsing/OracleCloudParser.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudClassicConnection.h"

namespace ocsdk_test {

// The two Compute Classic media types: objects and lists, and directory listings.
constexpr char kComputeType[] = "application/oracle-compute-v3+json";
constexpr char kComputeDirectoryType[] = "application/oracle-compute-v3+directory+json";

// A request body in the form ClassicServed::json holds, to compare as parsed JSON.
inline std::string Canonical(const std::string& json) { return fakecloud::FakeClassicTenancy::CanonicalJson(json); }

// "GET <target>" n times, as Sent() lists polls.
inline std::vector<std::string> Gets(const std::string& target, int n) {
    return std::vector<std::string>(static_cast<size_t>(n), "GET " + target);
}

inline void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

class ClassicTenancyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.Start());
        const std::string caFile = dir.File("ca.pem");
        ASSERT_TRUE(fakecloud::TestCA::Shared().WriteCaPem(caFile));
        fakecloud::ConfigureClient(caFile, fakecloud::FakeClassicCloud::HostNames(), cloud.Port());
    }

    // The account's basic tenancy, as a starting point to seed.
    fakecloud::ClassicTenancyState Basic() const { return fakecloud::ClassicTenancyState::Basic(cloud.account()); }

    // Serves the state from a new tenancy on the cloud.
    void StartTenancy(fakecloud::ClassicTenancyState state,
                      fakecloud::ClassicLifecycleOptions options = fakecloud::ClassicLifecycleOptions()) {
        tenancy.reset();
        tenancy.reset(new fakecloud::FakeClassicTenancy(cloud, std::move(state), std::move(options)));
    }

    // Changes the served tenancy's lifecycle options: change(options).
    template <class Change>
    void ChangeLifecycle(Change change) {
        fakecloud::ClassicLifecycleOptions options = tenancy->Options();
        change(options);
        tenancy->SetOptions(options);
    }

    // Logs a new connection in to Compute Classic as the account's user.
    void ConnectCompute() {
        compute.reset(new OracleCloudSDKWrapper::COracleCloudClassicConnection(&parser));
        ASSERT_TRUE(compute->connect(fakecloud::FakeClassicCloud::ComputeEndpoint(),
                                     cloud.account().identityDomain + "/" + cloud.account().user,
                                     cloud.account().password, OracleCloudSDKWrapper::ORACLE_SERVICE_COMPUTE_CLASSIC));
    }

    // A new platform-service connection of the given type.
    void ConnectPaaS(
        OracleCloudSDKWrapper::EOracleServiceType type = OracleCloudSDKWrapper::ORACLE_SERVICE_DATABASE_PAAS) {
        paas.reset(new OracleCloudSDKWrapper::COracleCloudClassicConnection(&parser));
        ASSERT_TRUE(paas->connect(fakecloud::FakeClassicCloud::PaasEndpoint(), cloud.PaasUser(),
                                  cloud.account().password, type));
    }

    // Compute paths: "instance" + Name("web1") is "instance/Compute-<domain>/<user>/web1".
    std::string Name(const std::string& relative) const { return cloud.ComputeUser() + "/" + relative; }
    std::string Account() const { return cloud.ComputeUser(); }
    std::string Domain() const { return cloud.account().identityDomain; }

    // "METHOD target" of each request the tenancy saw, in arrival order; the
    // requests refused before it (login, session, credentials) are not there.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& s : tenancy->Served()) out.push_back(s.method + " " + s.target);
        return out;
    }

    // The value of a reply header without its name and line end.
    static std::string HeaderValue(const OracleCloudSDKWrapper::COracleCloudBaseConnection& conn, const char* name) {
        std::string line = conn.getHttpResponseHeader(name);
        size_t colon = line.find(':');
        std::string value = colon == std::string::npos ? line : line.substr(colon + 1);
        size_t begin = value.find_first_not_of(" \t"), end = value.find_last_not_of(" \t\r\n");
        return begin == std::string::npos ? std::string() : value.substr(begin, end - begin + 1);
    }

    // The path of an absolute URL of the platform-service host, "" for another host.
    static std::string PaasPathOf(const std::string& url) {
        const std::string endpoint = fakecloud::FakeClassicCloud::PaasEndpoint();
        return url.compare(0, endpoint.size() + 1, endpoint + "/") == 0 ? url.substr(endpoint.size() + 1)
                                                                        : std::string();
    }

    ScopedConfig config;
    TempDir dir;
    fakecloud::FakeClassicCloud cloud{fakecloud::TestCA::Shared()};
    std::unique_ptr<fakecloud::FakeClassicTenancy> tenancy;
    OracleCloudSDKWrapper::COracleCloudParser parser;
    std::unique_ptr<OracleCloudSDKWrapper::COracleCloudClassicConnection> compute, paas;
};

}  // namespace ocsdk_test
