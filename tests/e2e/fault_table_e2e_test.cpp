// Faults of the peer and of the network, end to end through a facade of each
// generation against its fake cloud: every row ends in a clear false and an
// Error line within the configured limits (connect and low-speed time, an
// overall deadline of 2 s, a response cap of 2 MB, two retries), never in a
// hang, a crash or a success, except where the protocol recovers (one 500 on
// OCI, one session expiry on Classic). Where nothing answered, the failing
// component's last error, which the facade copies, says so: one line with
// the failure and the host, and nothing of the request's secrets or query.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "classic/OracleCloudClassicOperations.h"
#include "classic/OracleCloudClassicQueries.h"
#include "e2e/FacadeClouds.h"
#include "facade/internal/WrapperParts.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "transport/OracleCloudClassicConnection.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace fakecloud;
using namespace ocsdk_test;
using namespace OracleCloudSDKWrapper;

namespace {

const Generation kOci = Generation::kOci, kClassic = Generation::kClassic;

enum Expect { kFails, kSucceeds, kNotApplicable };

// A second CA, trusted by no default setting, whose server certificate names
// none of the cloud's hosts.
const TestCA& ForeignCa() {
    static TestCA* ca = new TestCA({"elsewhere.example"}, "foreign test CA");
    return *ca;
}

class FaultTableE2E;

struct FaultRow {
    const char* name;
    // Set up before the facade is made and connects.
    std::function<void(FaultTableE2E&)> install;
    bool upload;  // the call is an upload (an object on OCI, a volume on Classic), else the instance listing
    Expect oci, classic;
    const char* logged;  // held by an Error line; "" for any
    // Where nothing answered: held by the failing component's last error
    // after the host ("" for any reason); nullptr where the service answered.
    const char* reason;
};

const std::vector<FaultRow>& Rows();

class FaultTableE2E : public ::testing::TestWithParam<std::tuple<size_t, Generation>> {
public:
    const FaultRow& Row() const { return Rows()[std::get<0>(GetParam())]; }
    Generation Gen() const { return std::get<1>(GetParam()); }

    // The nth page of the instance listing, counted per operation (on
    // Classic the second user's, in the middle of the traversal), and the
    // times-1 requests after it answer reply.
    void FailListing(Reply reply, int times = 1) {
        if (Gen() == kOci)
            clouds.ociTenancy->FailRequest("ListInstances", 1, std::move(reply), times);
        else
            clouds.classicTenancy->FailRequest("ListInstances", 2, std::move(reply), times);
    }
    // The service's error body of the generation.
    Reply ServiceError(int status, const std::string& code, const std::string& message) const {
        return Gen() == kOci ? FakeOciCloud::OciError(status, code, message)
                             : FakeClassicCloud::ClassicError(status, message);
    }
    // Every host of the generation goes to this port instead.
    void RouteTo(int port) { clouds.Route(Gen(), port); }
    void Trust(const TestCA& ca) { clouds.Trust(ca); }

    void SetUp() override {
        config.Set("Hostbay", "nOracleCloudConnectTimeout", "2")
            .Set("Hostbay", "nOracleCloudLowSpeedTime", "2")
            .Set("Hostbay", "nOracleCloudTransferTimeout", "2")
            .Set("Hostbay", "nOracleCloudMaxResponseMB", "2")
            .Set("Hostbay", "nOCIMaximumRequestRetryCount", "2")
            .Set("Hostbay", "nOCIPageLimit", "2");
        ASSERT_TRUE(clouds.Start(Gen()));
    }

    // A facade of the generation over components kept here, so that the
    // failing one can be asked for its last error.
    std::unique_ptr<COracleCloudWrapper> MakeFacade() {
        if (Gen() == kOci) {
            parser = new COracleCloudInfrastructureParser();
            connection = new COracleCloudInfrastructureConnection(parser);
            queries = new COracleCloudInfrastructureQueries(connection, parser);
            operations = new COracleCloudInfrastructureOperations(connection, parser);
        } else {
            parser = new COracleCloudParser();
            connection = new COracleCloudClassicConnection(parser);
            queries = new COracleCloudClassicQueries(connection, parser);
            operations = new COracleCloudClassicOperations(connection, parser);
        }
        return internal::WrapperParts::Make(FacadeClouds::TypeOf(Gen()), parser, connection, queries, operations);
    }

    // Connect, then the row's call; the last error of what failed.
    bool ConnectAndCall(COracleCloudWrapper& facade, std::string& lastError) {
        // The facade keeps the component's text of a failed connect.
        lastError = "(connect)";
        if (!clouds.Connect(facade, Gen())) {
            lastError = facade.GetLastError();
            return false;
        }
        if (Row().upload && Gen() == kOci) {
            const bool ok = facade.UploadToObjectStorage("bucket-0-a", "disk.vmdk", secrets::UploadBody(4 << 20));
            lastError = facade.GetLastError();
            return ok;
        }
        if (Row().upload) {
            SDiskInfoLib disk;
            disk.strName = "faults";
            disk.ullSizeInBytes = uint64_t(10) << 30;
            const bool ok = facade.CreateVolume(disk, "");
            lastError = operations->GetLastError();
            return ok;
        }
        std::vector<SVMInfoLib> vms;
        const bool ok = facade.GetVMInfoList(vms, 0, "");
        lastError = queries->GetLastError();
        if (!ok) return false;
        EXPECT_EQ(vms.size(), FacadeClouds::kInstances);
        return true;
    }

    // Owned by the facade.
    COracleCloudParser* parser = nullptr;
    COracleCloudBaseConnection* connection = nullptr;
    COracleCloudBaseQueries* queries = nullptr;
    COracleCloudBaseOperations* operations = nullptr;

    ScopedConfig config;
    VirtualClock clock;
    FacadeClouds clouds;
    std::unique_ptr<CountingListener> silent;
    std::unique_ptr<FakeServer> impostor;
};

Reply Body(int status, std::string body, const char* contentType = "application/json") {
    Reply r = Reply::Json(status, std::move(body));
    r.contentType = contentType;
    return r;
}

// Bytes that are no text of any kind.
std::string Garbage(size_t size) {
    std::string out(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

const std::vector<FaultRow>& Rows() {
    static const std::vector<FaultRow> rows = {
        {"PeerAcceptsAndNeverAnswers",
         [](FaultTableE2E& t) {
             t.silent.reset(new CountingListener(true));
             t.RouteTo(t.silent->Port());
         },
         false, kFails, kFails, "HTTP request failed", ""},
        {"HeadThenSilence",
         [](FaultTableE2E& t) {
             Reply r = Body(200, "[]");
             r.silenceAfterHead = true;
             t.FailListing(r);
         },
         false, kFails, kFails, "HTTP request failed", ""},
        {"TruncatedBody",
         [](FaultTableE2E& t) {
             Reply r = Body(200, "[" + std::string(4000, ' ') + "]");
             r.truncateAt = 1000;
             t.FailListing(r);
         },
         false, kFails, kFails, "HTTP request failed", "transfer closed with"},
        {"DrippingBodyEndedByTheDeadline",
         [](FaultTableE2E& t) {
             Reply r = Body(200, "[" + std::string(2000, ' ') + "]");
             r.chunkSize = 1;
             r.dripMs = 50;
             t.FailListing(r);
         },
         false, kFails, kFails, "Transfer not finished within [2] seconds (nOracleCloudTransferTimeout)",
         "Transfer not finished within [2] seconds (nOracleCloudTransferTimeout)"},
        {"TenMegabytesOfGarbage", [](FaultTableE2E& t) { t.FailListing(Body(200, Garbage(10 << 20))); }, false, kFails,
         kFails, "Response body larger than [2] MB abandoned (nOracleCloudMaxResponseMB)",
         "Response body larger than [2] MB abandoned (nOracleCloudMaxResponseMB)"},
        {"HtmlInsteadOfJson",
         [](FaultTableE2E& t) {
             t.FailListing(Body(200, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html"));
         },
         false, kFails, kFails, "", nullptr},
        {"TooManyRequestsBeyondTheRetries",
         [](FaultTableE2E& t) { t.FailListing(t.ServiceError(429, "TooManyRequests", "Too many requests"), 3); }, false,
         kFails, kFails, "HTTP request failed", nullptr},
        {"InternalErrorBeyondTheRetries",
         [](FaultTableE2E& t) { t.FailListing(t.ServiceError(500, "InternalServerError", "Internal error"), 3); },
         false, kFails, kFails, "HTTP request failed", nullptr},
        // OCI retries a 500; Classic requests are not retried.
        {"InternalErrorThenSuccess",
         [](FaultTableE2E& t) { t.FailListing(t.ServiceError(500, "InternalServerError", "Internal error")); }, false,
         kSucceeds, kFails, "", nullptr},
        {"PageTokenRepeatedForEver",
         [](FaultTableE2E& t) { t.FailListing(FakeOciCloud::Page(200, "[]", "same-page"), 1000000); }, false, kFails,
         kNotApplicable, "page token", nullptr},
        // A Classic session that expires in the middle of the listing is
        // logged in again once; OCI takes a 401 as final.
        {"SessionExpiresOnce",
         [](FaultTableE2E& t) {
             t.FailListing(t.ServiceError(401, "NotAuthenticated", "Authorization token is invalid"));
         },
         false, kFails, kSucceeds, "", nullptr},
        {"SessionExpiresAgainAfterTheNewLogin",
         [](FaultTableE2E& t) {
             t.FailListing(t.ServiceError(401, "NotAuthenticated", "Authorization token is invalid"), 2);
         },
         false, kFails, kFails, "", nullptr},
        // Twice: libcurl sends a request once more on a new connection when
        // a reused one closes before any answer.
        {"ConnectionClosedDuringAnUpload",
         [](FaultTableE2E& t) {
             if (t.Gen() == kOci)
                 t.clouds.oci.CloseDuringRequest("PUT /n/", 1 << 20, 2);
             else
                 t.clouds.classic.CloseDuringRequest("POST /storage/volume/", 0, 2);
         },
         true, kFails, kFails, "HTTP request failed", ""},
        {"CertificateOfAnotherCa", [](FaultTableE2E& t) { t.Trust(ForeignCa()); }, false, kFails, kFails,
         "HTTP request failed", "SSL certificate problem"},
        {"CertificateForAnotherName",
         [](FaultTableE2E& t) {
             t.impostor.reset(new FakeServer(ForeignCa()));
             ASSERT_TRUE(t.impostor->Start());
             t.Trust(ForeignCa());
             t.RouteTo(t.impostor->Port());
         },
         false, kFails, kFails, "HTTP request failed", "certificate subject name"},
    };
    return rows;
}

TEST_P(FaultTableE2E, EndsInAClearAnswer) {
    const Expect expect = Gen() == kOci ? Row().oci : Row().classic;
    Row().install(*this);
    ASSERT_FALSE(HasFatalFailure());
    LogCapture log(7);
    std::unique_ptr<COracleCloudWrapper> facade = MakeFacade();
    std::string lastError;
    const bool ok = ConnectAndCall(*facade, lastError);
    if (expect == kSucceeds) {
        EXPECT_TRUE(ok) << log.Text();
        return;
    }
    EXPECT_FALSE(ok);
    bool errorLine = false;
    for (const auto& line : log.Lines())
        errorLine = errorLine || (line.level == 0 && line.text.find(Row().logged) != std::string::npos);
    EXPECT_TRUE(errorLine) << "no Error line holding [" << Row().logged << "]:\n" << log.Text();
    if (Row().reason) {
        // One line: the failure and the host, no path, query or secret.
        EXPECT_EQ(lastError.rfind("No answer from [https://", 0), 0u) << lastError;
        const size_t host = lastError.find(".oraclecloud.com]: ");
        ASSERT_NE(host, std::string::npos) << lastError;
        EXPECT_NE(lastError.find(Row().reason, host), std::string::npos) << lastError;
        EXPECT_EQ(lastError.find_first_of("\r\n?"), std::string::npos) << lastError;
        EXPECT_EQ(lastError.find(secrets::kMark), std::string::npos) << lastError;
    }
    if (impostor) {
        EXPECT_EQ(impostor->RequestCount(), 0u);
    }
}

// Each row on each generation that knows its fault.
std::vector<std::tuple<size_t, Generation>> AllCases() {
    std::vector<std::tuple<size_t, Generation>> out;
    for (size_t i = 0; i < Rows().size(); ++i) {
        if (Rows()[i].oci != kNotApplicable) out.emplace_back(i, kOci);
        if (Rows()[i].classic != kNotApplicable) out.emplace_back(i, kClassic);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableE2E, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, Generation>>& info) {
                             return std::string(Rows()[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) == kOci ? "Oci" : "Classic");
                         });

}  // namespace
