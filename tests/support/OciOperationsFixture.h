#pragma once

// OCI operations over one scripted connection on the virtual clock, with the
// configuration cleared around each test.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "json/json_spirit.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "support/RequestAsserts.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"

namespace ocsdk_test {

// A key file in the PuTTY layout; its private half must never leave the
// library.
inline std::string PuttyKey(const std::string& eol) {
    return "PuTTY-User-Key-File-2: ssh-rsa" + eol + "Encryption: none" + eol + "Comment: rsa-key-20240101" + eol +
           "Public-Lines: 2" + eol + "AAAAB3NzaC1yc2E" + eol + "AAAADAQABAAAB" + eol + "Private-Lines: 1" + eol +
           "PRIVATESECRETLINE" + eol + "Private-MAC: 0123abcd" + eol;
}

template <class Ops = OracleCloudSDKWrapper::COracleCloudInfrastructureOperations>
class OciOperationsFixture : public ::testing::Test {
protected:
    void SetUp() override { Make(); }
    // New operations over the connection: they read the configuration when made.
    void Make() { ops.reset(new Ops(&conn, &parser)); }
    // The wait settings, then new operations that read them; null keeps a key absent.
    void Configure(const char* timeout, const char* wait) {
        if (timeout) config.Set("Hostbay", "nOCIOperationTimeout", timeout);
        if (wait) config.Set("Hostbay", "nOCIOperationWaitTime", wait);
        Make();
    }

    // A request as RecordedRequest::Describe shows it, in the home region.
    static std::string Req(const char* method, int service, const std::string& path) {
        return std::string(method) + " " + std::to_string(service) + " " + ScriptedConnection::kRegion + " " + path;
    }
    const RecordedRequest& Last() const { return conn.Requests().back(); }
    // Sleeps since the given count of sleeps; the clock stays installed for
    // the whole test so that no wait ever really sleeps.
    std::vector<uint64_t> SleepsSince(size_t from) const {
        const std::vector<uint64_t> all = clock.SleepsMs();
        return std::vector<uint64_t>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }

    ScopedConfig config;
    VirtualClock clock;
    OracleCloudSDKWrapper::COracleCloudInfrastructureParser parser;
    ScriptedConnection conn{&parser};
    std::unique_ptr<Ops> ops;
};

}  // namespace ocsdk_test
