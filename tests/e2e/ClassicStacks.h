#pragma once

// Both Classic stacks, the current classes and the legacy ones, over the
// fake Classic cloud on loopback HTTPS, behind one set of traits so that one
// table of tests runs against each. The traits also say where the stacks
// differ, so that the difference tests read one list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/OracleCloudClassicOperations.h"
#include "classic/OracleCloudClassicQueries.h"
#include "fakecloud/ClientConfig.h"
#include "fakecloud/FakeClassicCloud.h"
#include "fakecloud/TestCA.h"
#include "legacy/OracleCloudConnection.h"
#include "legacy/OracleCloudOperations.h"
#include "legacy/OracleCloudQueries.h"
#include "parsing/OracleCloudParser.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudClassicConnection.h"

namespace ocsdk_test {

namespace ocw = OracleCloudSDKWrapper;

struct CurrentClassicStack {
    using Connection = ocw::COracleCloudClassicConnection;
    using Queries = ocw::COracleCloudClassicQueries;
    using Operations = ocw::COracleCloudClassicOperations;

    // Where the stacks differ.
    static constexpr bool kServiceTypes8And9 = true;
    // Connect below ignores its last argument, so the fixture's loginAnswer keeps its initial text
    // on this stack.
    static constexpr bool kLoginAnswerToCaller = false;
    static constexpr bool kStopsOnTerminalError = true;
    static constexpr bool kEmptyIpSent = false;
    static constexpr bool kOrchestrationDeployFillsVm = false;
    static constexpr bool kJobLocationKeepsLineEnd = false;

    static std::unique_ptr<Connection> NewConnection(ocw::COracleCloudParser& parser) {
        return std::unique_ptr<Connection>(new Connection(&parser));
    }
    // loginAnswer is left alone: this connection keeps the login answer.
    static bool Connect(Connection& c, const std::string& server, const std::string& user, const std::string& password,
                        ocw::EOracleServiceType type, std::string&) {
        return c.connect(server, user, password, type);
    }
    static bool VMInfoList(Queries& q, std::vector<ocw::SVMInfoLib>& list) { return q.GetVMInfoList(list, 0, ""); }
    static bool VMInfo(Queries& q, const std::string& id, ocw::SVMInfoLib& vm, UINT64 mask) {
        return q.GetVMInfo("", id, vm, mask, "");
    }
    static bool Shapes(Queries& q, std::vector<ocw::SInstanceShapeInfoLib>& list) {
        return q.GetInstanceShapeList(list, "", "");
    }
    static bool Networks(Queries& q, std::vector<ocw::SNetworkInfoLib>& list) {
        return q.GetNetworkList(list, "", "", "");
    }
    static bool AttachmentForDisk(Queries& q, const std::string& volume, ocw::SStorageAttachmentInfoLib& a) {
        return q.GetStorageAttachmentForDisk(volume, a, "");
    }
    static bool DeleteVM(Operations& o, const std::string& instance, bool wait) {
        return o.DeleteVM("", instance, wait, false);
    }
    static bool DeleteAttachment(Operations& o, const ocw::SStorageAttachmentInfoLib& a) {
        return o.DeleteStorageAttachment(a, true);
    }
    static bool Backup(Operations& o, const ocw::SOracleDBInstanceInfoLib& db, std::string& response,
                       std::string& location) {
        return o.BackupDBInstance(db, ocw::SPaaSBackupRestoreOptionsLib(), response, location);
    }
    static bool JobStatus(Queries& q, const std::string& url, std::string& status) {
        ocw::SOracleJobInfoLib job;
        const bool ok = q.QueryBackupRestoreJobStatus(url, job);
        status = job.strJobStatus;
        return ok;
    }
};

struct LegacyClassicStack {
    using Connection = ocw::COracleCloudConnection;
    using Queries = ocw::COracleCloudQueries;
    using Operations = ocw::COracleCloudOperations;

    static constexpr bool kServiceTypes8And9 = false;
    static constexpr bool kLoginAnswerToCaller = true;
    static constexpr bool kStopsOnTerminalError = false;
    static constexpr bool kEmptyIpSent = true;
    static constexpr bool kOrchestrationDeployFillsVm = true;
    static constexpr bool kJobLocationKeepsLineEnd = true;

    static std::unique_ptr<Connection> NewConnection(ocw::COracleCloudParser&) {
        return std::unique_ptr<Connection>(new Connection());
    }
    static bool Connect(Connection& c, const std::string& server, const std::string& user, const std::string& password,
                        ocw::EOracleServiceType type, std::string& loginAnswer) {
        return c.connect(server, user, password, loginAnswer, type);
    }
    static bool VMInfoList(Queries& q, std::vector<ocw::SVMInfoLib>& list) { return q.GetVMInfoList(list, 0); }
    static bool VMInfo(Queries& q, const std::string& id, ocw::SVMInfoLib& vm, UINT64 mask) {
        return q.GetVMInfo("", id, vm, mask);
    }
    static bool Shapes(Queries& q, std::vector<ocw::SInstanceShapeInfoLib>& list) {
        return q.GetInstanceShapeList(list);
    }
    static bool Networks(Queries& q, std::vector<ocw::SNetworkInfoLib>& list) { return q.GetNetworkList(list); }
    static bool AttachmentForDisk(Queries& q, const std::string& volume, ocw::SStorageAttachmentInfoLib& a) {
        return q.GetStorageAttachmentForDisk(volume, a);
    }
    static bool DeleteVM(Operations& o, const std::string& instance, bool wait) {
        return o.DeleteVM("", instance, wait);
    }
    static bool DeleteAttachment(Operations& o, const ocw::SStorageAttachmentInfoLib& a) {
        return o.DeleteStorageAttachment(a);
    }
    static bool Backup(Operations& o, const ocw::SOracleDBInstanceInfoLib& db, std::string& response,
                       std::string& location) {
        return o.BackupDBInstance(db, response, location);
    }
    static bool JobStatus(Queries& q, const std::string& url, std::string& status) {
        std::string tag, response;
        return q.QueryBackupRestoreJobStatus(url, status, tag, response);
    }
};

using ClassicStacks = ::testing::Types<CurrentClassicStack, LegacyClassicStack>;

// One stack's connection, queries and operations against a fresh fake
// Classic cloud, on the virtual clock.
template <class Stack>
class ClassicStackTest : public ::testing::Test {
protected:
    using Connection = typename Stack::Connection;

    // The order matters: the port is read after the cloud has started, and the client needs both
    // that port and the CA file. A failed ASSERT_TRUE returns at once, leaving conn, queries and
    // ops null; GoogleTest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(cloud.Start());
        const std::string caFile = dir.File("ca.pem");
        ASSERT_TRUE(fakecloud::TestCA::Shared().WriteCaPem(caFile));
        fakecloud::ConfigureClient(caFile, fakecloud::FakeClassicCloud::HostNames(), cloud.Port());
        // Must come before the next two lines, which take the raw pointer from conn. A test that
        // replaces conn has to rebuild queries and ops, or they keep the old pointer.
        conn = Stack::NewConnection(parser);
        queries.reset(new typename Stack::Queries(conn.get(), &parser));
        ops.reset(new typename Stack::Operations(conn.get(), &parser));
    }

    // Takes the password so that a test can try a wrong one. The user is sent as domain and name
    // joined by a slash: domain "acme" and user "bob" give "acme/bob".
    bool ConnectCompute(const std::string& password) {
        return Stack::Connect(*conn, fakecloud::FakeClassicCloud::ComputeEndpoint(),
                              cloud.account().identityDomain + "/" + cloud.account().user, password,
                              ocw::ORACLE_SERVICE_COMPUTE_CLASSIC, loginAnswer);
    }
    bool ConnectCompute() { return ConnectCompute(cloud.account().password); }
    // Other platform services use the same endpoint and user; only the type changes.
    bool ConnectPaaS(ocw::EOracleServiceType type = ocw::ORACLE_SERVICE_DATABASE_PAAS) {
        return Stack::Connect(*conn, fakecloud::FakeClassicCloud::PaasEndpoint(), cloud.PaasUser(),
                              cloud.account().password, type, loginAnswer);
    }

    // "/Compute-<domain>/<user>" and "Compute-<domain>".
    std::string Account() const { return cloud.ComputeUser(); }
    std::string Container() const { return "Compute-" + cloud.account().identityDomain; }

    // The requests after the login, and their targets.
    std::vector<fakecloud::RecordedRequest> Sent() const {
        std::vector<fakecloud::RecordedRequest> out;
        // The login is recognised by its exact path, so a request to any other path stays in the
        // list, in the order of cloud.Requests().
        for (const auto& r : cloud.Requests())
            if (r.path != "/authenticate/") out.push_back(r);
        return out;
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> out;
        // Method and target are joined by one space, so a GET of "/shape/" is listed as "GET
        // /shape/".
        for (const auto& r : Sent()) out.push_back(r.method + " " + r.target);
        return out;
    }

    // Members are destroyed in reverse order, so ops, queries and conn go before the parser and
    // the cloud they were built on. Keep the parser and the cloud above the three pointers.
    ScopedConfig config;
    VirtualClock clock;
    TempDir dir;
    // Uses the same shared CA whose certificate SetUp writes out for the client, so the client can
    // verify the fake cloud's TLS certificate.
    fakecloud::FakeClassicCloud cloud{fakecloud::TestCA::Shared()};
    ocw::COracleCloudParser parser;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<typename Stack::Queries> queries;
    std::unique_ptr<typename Stack::Operations> ops;
    // A marker, not an empty string, so that a test can tell an answer that was never written from
    // one that was written empty.
    std::string loginAnswer = "untouched";
};

}  // namespace ocsdk_test
