// The user texts of connect, for both generations; nothing is sent.
//
// OCI: "user|fingerprint|key file[|region]", fields split at every "|" with
// empty ones kept. Fewer than three fields, or a region that is not letters,
// digits and hyphens, fail; a connect that succeeds signs as the first two
// fields with the key file of the third and the given region, or
// "us-phoenix-1" when that field is absent or empty.
//
// Classic: a Compute user becomes the account path "/Compute-<text>" unless
// the text holds "/Compute-" already, and "dom/user" then has the identity
// domain "Compute-dom"; a platform-service user is kept as given, with the
// text before its last "/" as identity domain. Nothing throws.

#include <vector>

#include "FuzzSupport.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OCIConnectionUtils.h"
#include "transport/OracleCloudClassicConnection.h"
#include "transport/OracleCloudInfrastructureConnection.h"
#include "transport/internal/ClassicProtocol.h"

using namespace OracleCloudSDKWrapper;
namespace classic_protocol = OracleCloudSDKWrapper::internal::classic_protocol;

namespace {

const char kTenancy[] = "ocid1.tenancy.oc1..aaaaaaaafuzz";

// The signing identity that connect stored.
struct OciProbe : COracleCloudInfrastructureConnection {
    using COracleCloudInfrastructureConnection::COracleCloudInfrastructureConnection;
    const SSignerInfoLib& Signer() const { return oSignerInfo; }
};

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}

void CheckOci(const std::string& text) {
    static COracleCloudInfrastructureParser parser;
    static OciProbe connection(&parser);
    const std::vector<std::string> fields = Fields(text);
    const std::string region = fields.size() > 3 && !fields[3].empty() ? fields[3] : "us-phoenix-1";
    const bool ok = connection.connect(kTenancy, text, "phrase", ORACLE_SERVICE_IAAS);
    if (fields.size() < 3 || !COracleCloudInfrastructureConnection::IsValidRegion(region)) FUZZ_CHECK(!ok);
    if (!ok) return;
    const SSignerInfoLib& signer = connection.Signer();
    FUZZ_CHECK(signer.strUserId == fields[0]);
    FUZZ_CHECK(signer.strFingerprint == fields[1]);
    FUZZ_CHECK(signer.strPrivateKeyFile == OCIConnectionUtils::GetFullKeyFilePath(fields[2]));
    FUZZ_CHECK(signer.strRegion == region && connection.getRegion() == region);
    FUZZ_CHECK(signer.strTenancyId == kTenancy && connection.getIdentityDomain() == kTenancy);
}

// The Compute rules are the shared Classic protocol's (the connect of both
// Classic connections logs in with the account path, which sends a request);
// a platform-service connect sends nothing.
void CheckClassic(const std::string& text) {
    static COracleCloudParser parser;
    static COracleCloudClassicConnection platform(&parser);

    const std::string account = classic_protocol::ComputeAccountPath(text);
    const bool prefixed = text.find("/Compute-") == std::string::npos;
    FUZZ_CHECK(account == (prefixed ? "/Compute-" + text : text));
    const std::string domain = classic_protocol::IdentityDomain(account, false);
    const size_t slash = text.find('/');
    if (prefixed && slash != std::string::npos && text.find('/', slash + 1) == std::string::npos)
        FUZZ_CHECK(domain == "Compute-" + text.substr(0, slash));
    // The domain is the account path between its first character and its last "/".
    if (!domain.empty())
        FUZZ_CHECK(account.compare(1, domain.size(), domain) == 0 && account.rfind('/') == domain.size() + 1);

    if (!platform.connect("https://psm.example.com", text, "secret", ORACLE_SERVICE_DATABASE_PAAS)) return;
    FUZZ_CHECK(platform.getUser() == text);
    const size_t last = text.rfind('/');
    FUZZ_CHECK(platform.getIdentityDomain() == (last == std::string::npos ? std::string() : text.substr(0, last)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CaptureLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    try {
        CheckOci(text);
        CheckClassic(text);
    } catch (...) {
        FUZZ_CHECK(!"connect let an exception through");
    }
    return 0;
}
