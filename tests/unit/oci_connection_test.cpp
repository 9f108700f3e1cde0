#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/JTString.h"
#include "host/internal/KeyImports.h"
#include "support/ScriptedConnection.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const char kTenancy[] = "ocid1.tenancy.oc1..tenancy";
const char* const kPassPhrase = secrets::kKeyPassPhrase;
const char kPassPhraseError[] =
    "Failed to decrypt the private key. Please check if the private key passphrase provided is correct.";

// Exposes the signer and the signing state.
class ProbeConnection : public COracleCloudInfrastructureConnection {
public:
    ProbeConnection() : COracleCloudInfrastructureConnection(nullptr) {}
    const SSignerInfoLib& Signer() const { return oSignerInfo; }
    const std::string& Authorization() const { return strAuthorizationHeader; }
    const std::string& Date() const { return strDate; }
    const std::string& ContentSha256() const { return strContentSha256Header; }
    const std::string& RequestTarget() const { return strRequestTarget; }
    // "Name: value" of each line handed to the HTTP client, in order.
    std::vector<std::string> SentLines() const {
        std::vector<std::string> lines;
        for (const auto& h : vecHeaderLines)
            if (h.bSent) lines.push_back(h.strName + ": " + h.strValue);
        return lines;
    }
};

// The connection's own request logic over scripted exchanges.
using ScriptedOciConnection = ScriptedExchange<ProbeConnection>;

// fd 0 closed for the object's life: nothing may wait for typed input.
class StdinClosed {
public:
    StdinClosed() : m_saved(dup(0)) { close(0); }
    ~StdinClosed() {
        dup2(m_saved, 0);
        close(m_saved);
    }

private:
    int m_saved;
};

// ---------------------------------------------------------------- user text

struct UserTextCase {
    const char* userText;
    bool ok;
    const char* userId;
    const char* fingerprint;
    const char* keyFile;
    const char* region;
    const char* logged;  // a line connect must log
};

TEST(OciConnectionConnect, UserTextTable) {
    const char* const kUnderBase = "/opt/base/certificates/external/key.pem";
    const char* const kRefused = "Refused region";
    const char* const kTooFew = "Failed to Initialize User Identifiers ";
    const char* const kKeyId = "Refused the ";
    const UserTextCase cases[] = {
        {"u1|f0|key.pem", true, "u1", "f0", kUnderBase, "us-phoenix-1", "Received service type [3] for OCID[u1]"},
        {"u1|f0|key.pem|eu-frankfurt-1", true, "u1", "f0", kUnderBase, "eu-frankfurt-1", ""},
        {"u1|f0|key.pem|", true, "u1", "f0", kUnderBase, "us-phoenix-1", ""},
        {"u1|f0|/keys/k.pem|uk-london-1|ignored", true, "u1", "f0", "/keys/k.pem", "uk-london-1", ""},
        {"u1|f0|keys/k.pem|PHX", true, "u1", "f0", "keys/k.pem", "PHX", ""},
        {"ocid1.user.oc1..a-b_c|12:AB:ef|k.pem", true, "ocid1.user.oc1..a-b_c", "12:AB:ef",
         "/opt/base/certificates/external/k.pem", "us-phoenix-1", ""},
        {"u1|f0", false, "", "", "", "", kTooFew},
        {"", false, "", "", "", "", kTooFew},
        // A region may not carry the host anywhere else.
        {"u1|f0|key.pem|us-phoenix-1.evil.example", false, "", "", "", "", kRefused},
        {"u1|f0|key.pem|evil.example/x", false, "", "", "", "", kRefused},
        {"u1|f0|key.pem|us-ashburn-1 ", false, "", "", "", "", kRefused},
        {"u1|f0|key.pem|x\r\nHost: evil", false, "", "", "", "", kRefused},
        // Neither may the parts of the key id end its quoted parameter or add one.
        {"u1|f0\",signature=\"x|key.pem", false, "", "", "", "", "Refused the fingerprint of the signing key"},
        {"u1|aa,bb|key.pem", false, "", "", "", "", kKeyId},
        {"u1|fp|key.pem", false, "", "", "", "", "it may hold only hexadecimal digits"},
        {"u\"1|f0|key.pem", false, "", "", "", "", "Refused the user of the signing key"},
        {"u,1|f0|key.pem", false, "", "", "", "", kKeyId},
        {"u 1|f0|key.pem", false, "", "", "", "", kKeyId},
        {"u/1|f0|key.pem", false, "", "", "", "", kKeyId},
        {"u\r\n1|f0|key.pem", false, "", "", "", "", kKeyId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userText);
        ScopedConfig config;
        config.Set("Base", "dBASEHOME", "/opt/base");
        LogCapture log;
        ProbeConnection conn;
        ASSERT_EQ(conn.connect(kTenancy, c.userText, kPassPhrase, ORACLE_SERVICE_IAAS), c.ok);
        EXPECT_EQ(conn.Signer().strUserId, c.userId);
        EXPECT_EQ(conn.Signer().strFingerprint, c.fingerprint);
        EXPECT_EQ(conn.Signer().strPrivateKeyFile, c.keyFile);
        EXPECT_EQ(conn.getRegion(), c.region);
        EXPECT_FALSE(log.Contains(kPassPhrase));
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
        if (c.ok) {
            EXPECT_EQ(conn.Signer().strTenancyId, kTenancy);
            EXPECT_EQ(conn.Signer().strPassPhrase, kPassPhrase);
            EXPECT_EQ(conn.getIdentityDomain(), kTenancy);
            EXPECT_EQ(conn.getService(), ORACLE_SERVICE_IAAS);
            EXPECT_EQ(conn.getServer() + conn.getUser() + conn.getPwd(), "");
        }
    }
}

// A refused key id part sets the last error, logs one short Error line and
// leaves the connection unconnected.
TEST(OciConnectionConnect, KeyIdPartsRefusedWithLastError) {
    const std::string huge(8193, 'a');
    const struct {
        const char* name;
        std::string tenancy, userText, lastError;
    } cases[] = {
        {"quote in the tenancy", "ocid1.tenancy.oc1..t\"", "u|f0|/k.pem",
         "Refused the tenancy of the signing key: it may hold only letters, digits, \".\", \"-\" and \"_\""},
        {"comma in the tenancy", "t,keyId=\"x", "u|f0|/k.pem",
         "Refused the tenancy of the signing key: it may hold only"},
        {"user longer than 8 KiB", kTenancy, huge + "|f0|/k.pem",
         "Refused the user of the signing key: longer than 8192 bytes"},
        {"fingerprint longer than 8 KiB", kTenancy, "u|" + std::string(8193, 'f') + "|/k.pem",
         "Refused the fingerprint of the signing key: longer than 8192 bytes"},
    };
    ScopedConfig config;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ProbeConnection conn;
        EXPECT_FALSE(conn.connect(c.tenancy, c.userText, "", ORACLE_SERVICE_IAAS));
        EXPECT_EQ(conn.GetLastError().compare(0, c.lastError.size(), c.lastError), 0) << conn.GetLastError();
        size_t errors = 0;
        for (const auto& l : log.Lines()) {
            errors += l.level == 0 ? 1 : 0;
            EXPECT_LT(l.text.size(), 200u);
        }
        EXPECT_EQ(errors, 1u) << log.Text();
        std::string response;
        EXPECT_FALSE(conn.get("/20160918/instances", response));
        EXPECT_EQ(conn.getLastRequestOutcome().eOutcome, REQUEST_OUTCOME_NOT_SENT);
    }
}

// ---------------------------------------------------------------- hosts and URLs

TEST(OciConnectionEndpoint, HostPerServiceTypeAndRegion) {
    struct Case {
        int type;
        const char* host;
    } const cases[] = {
        {3, "iaas.eu-frankfurt-1.oraclecloud.com"},
        {4, "database.eu-frankfurt-1.oraclecloud.com"},
        {5, "audit.eu-frankfurt-1.oraclecloud.com"},
        {6, "identity.eu-frankfurt-1.oraclecloud.com"},
        {7, "objectstorage.eu-frankfurt-1.oraclecloud.com"},
        {10, "query.eu-frankfurt-1.oraclecloud.com"},
        {0, ""},
        {1, ""},
        {2, ""},
        {8, ""},
        {9, ""},
        {11, ""},
    };
    ScopedConfig config;
    ProbeConnection conn;
    ASSERT_TRUE(conn.connect(kTenancy, "u|f|/k.pem|eu-frankfurt-1", "", ORACLE_SERVICE_IAAS));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        conn.setService(static_cast<EOracleServiceType>(c.type));
        EXPECT_EQ(conn.getEndPoint(), c.host);
        std::string url;
        ASSERT_TRUE(conn.computeUrl("/20160918/instances?limit=5", url));
        EXPECT_EQ(url, std::string("https://") + c.host + "/20160918/instances?limit=5");
    }
}

TEST(OciConnectionEndpoint, DomainSettingAndRegionSwitch) {
    ScopedConfig config;
    config.Set("Hostbay", "sOCIEndpointDomain", "oci.example.test");
    ProbeConnection conn;
    ASSERT_TRUE(conn.connect(kTenancy, "u|f|/k.pem", "", ORACLE_SERVICE_IDENTITY));
    EXPECT_EQ(conn.getEndPoint(), "identity.us-phoenix-1.oci.example.test");
    conn.setRegion("ap-tokyo-1");
    EXPECT_EQ(conn.getRegion(), "ap-tokyo-1");
    EXPECT_EQ(conn.getEndPoint(), "identity.ap-tokyo-1.oci.example.test");

    // A domain that is no host name is not used.
    config.Set("Hostbay", "sOCIEndpointDomain", "evil.example/x?");
    LogCapture log;
    ProbeConnection other;
    ASSERT_TRUE(other.connect(kTenancy, "u|f|/k.pem", "", ORACLE_SERVICE_IAAS));
    EXPECT_EQ(other.getEndPoint(), "iaas.us-phoenix-1.oraclecloud.com");
    EXPECT_TRUE(log.Contains("Ignoring endpoint domain"));
}

TEST(OciConnectionEndpoint, SetRegionRefusesAnythingButRegionNames) {
    const struct {
        const char* region;
        bool accepted;
    } cases[] = {
        {"us-ashburn-1", true},   {"IAD", true},  {"", false},
        {"evil.example", false},  {"a/b", false}, {"x\r\nHost: y", false},
        {"us-ashburn-1 ", false}, {"a@b", false},
    };
    ScopedConfig config;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        ProbeConnection conn;
        ASSERT_TRUE(conn.connect(kTenancy, "u|f|/k.pem|uk-london-1", "", ORACLE_SERVICE_IAAS));
        LogCapture log;
        conn.setRegion(c.region);
        EXPECT_EQ(conn.getRegion(), c.accepted ? c.region : "uk-london-1");
        bool errorLogged = false;
        for (const auto& l : log.Lines())
            errorLogged = errorLogged || (l.level == 0 && l.text.find("Refused region") == 0);
        EXPECT_EQ(errorLogged, !c.accepted);
    }
}

TEST(OciConnectionEndpoint, ComputeUrlKeepsRequestsOnTheServiceHost) {
    const struct {
        const char* path;
        bool ok;
        const char* url;
    } cases[] = {
        {"/20160918/vcns", true, "https://iaas.us-phoenix-1.oraclecloud.com/20160918/vcns"},
        {"https://iaas.us-phoenix-1.oraclecloud.com/20160918/vcns?x=1", true,
         "https://iaas.us-phoenix-1.oraclecloud.com/20160918/vcns?x=1"},
        {"HTTPS://IAAS.us-phoenix-1.oraclecloud.com/a", true, "HTTPS://IAAS.us-phoenix-1.oraclecloud.com/a"},
        {"https://evil.example/20160918/vcns", false, ""},
        {"https://iaas.us-phoenix-1.oraclecloud.com.evil.example/a", false, ""},
        {"https://iaas.us-phoenix-1.oraclecloud.com@evil.example/a", false, ""},
        {"https://iaas.us-phoenix-1.oraclecloud.com:8443/a", false, ""},
        {"https://identity.us-phoenix-1.oraclecloud.com/a", false, ""},
        {"@evil.example/a", false, ""},
        {".evil.example/a", false, ""},
        {"", false, ""},
    };
    ScopedConfig config;
    ProbeConnection conn;
    ASSERT_TRUE(conn.connect(kTenancy, "u|f|/k.pem", "", ORACLE_SERVICE_IAAS));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string url = "unchanged";
        EXPECT_EQ(conn.computeUrl(c.path, url), c.ok);
        EXPECT_EQ(url, c.ok ? c.url : "unchanged");
    }
    // Without a service host no full URL passes, and a path gives "https://" and the path.
    conn.setService(ORACLE_SERVICE_COMPUTE_CLASSIC);
    std::string url;
    EXPECT_FALSE(conn.computeUrl("https:///a", url));
    EXPECT_TRUE(conn.computeUrl("/a", url));
    EXPECT_EQ(url, "https:///a");
}

// ---------------------------------------------------------------- retries

struct RetryCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    std::vector<int64_t> statuses;  // answers in turn, 200 after the last
    bool ok;
    int exchanges;
    std::vector<uint64_t> pausesSeconds;
    const char* logged;  // a line the settings must produce, or ""
};

TEST(OciConnectionRetry, RetryTableOnTheVirtualClock) {
    const std::vector<int64_t> always429(20, 429);
    const RetryCase cases[] = {
        {"defaults, 429 throughout", {}, always429, false, 7, {2, 4, 8, 16, 32, 64}, ""},
        {"500 then success", {}, {500}, true, 2, {2}, ""},
        {"429, 500, 429 then success", {}, {429, 500, 429}, true, 4, {2, 4, 8}, ""},
        {"404 is final", {}, {404, 404}, false, 1, {}, ""},
        {"401 is final", {}, {401}, false, 1, {}, ""},
        {"503 is final", {}, {503}, false, 1, {}, ""},
        {"transport failure is final", {}, {0}, false, 1, {}, ""},
        {"multiplier 1.5 truncates each pause",
         {{"sOCIRequestRetryIntervalMultiplier", "1.5"}},
         always429,
         false,
         7,
         {2, 3, 4, 6, 10, 15},
         "Using request retry interval multiplier from registry: [1.500]"},
        {"multiplier 1.0",
         {{"sOCIRequestRetryIntervalMultiplier", "1.0"}},
         always429,
         false,
         7,
         {2, 2, 2, 2, 2, 2},
         ""},
        {"multiplier 2.0",
         {{"sOCIRequestRetryIntervalMultiplier", "2.0"}},
         always429,
         false,
         7,
         {2, 4, 8, 16, 32, 64},
         ""},
        {"multiplier with trailing text",
         {{"sOCIRequestRetryIntervalMultiplier", "1.25x"}},
         always429,
         false,
         7,
         {2, 2, 3, 3, 4, 6},
         ""},
        {"multiplier 2.5 is refused",
         {{"sOCIRequestRetryIntervalMultiplier", "2.5"}},
         always429,
         false,
         7,
         {2, 4, 8, 16, 32, 64},
         "Request retry interval from registry[2.500] is not within allowable limit. Using default multiplier"},
        {"multiplier NaN is refused",
         {{"sOCIRequestRetryIntervalMultiplier", "nan"}},
         always429,
         false,
         7,
         {2, 4, 8, 16, 32, 64},
         "is not within allowable limit"},
        {"multiplier without a number",
         {{"sOCIRequestRetryIntervalMultiplier", "abc"}},
         always429,
         false,
         7,
         {2, 4, 8, 16, 32, 64},
         "Will use default multiplier. String from registry:[abc], exception:["},
        {"multiplier out of float range",
         {{"sOCIRequestRetryIntervalMultiplier", "1e99"}},
         always429,
         false,
         7,
         {2, 4, 8, 16, 32, 64},
         "String from registry:[1e99]"},
        {"count 0 allows one exchange",
         {{"nOCIMaximumRequestRetryCount", "0"}},
         always429,
         false,
         1,
         {},
         "Using maximum request retry count from registry: [0]"},
        {"count 3", {{"nOCIMaximumRequestRetryCount", "3"}}, always429, false, 4, {2, 4, 8}, ""},
        {"count is capped at 10, pauses at 10 minutes",
         {{"nOCIMaximumRequestRetryCount", "50"}},
         always429,
         false,
         11,
         {2, 4, 8, 16, 32, 64, 128, 256, 512, 600},
         "Maximum request retry count [50] is above [10]"},
        {"initial interval is capped at 10 minutes",
         {{"nOCIRequestRetryInitialIntervalInSeconds", "100000"}},
         {429, 429},
         true,
         3,
         {600, 600},
         "Using request retry initial interval from registry: [100000]"},
        {"initial interval 5", {{"nOCIRequestRetryInitialIntervalInSeconds", "5"}}, {500, 500}, true, 3, {5, 10}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedConfig config;
        for (const auto& s : c.settings) config.Set("Hostbay", s.first, s.second);
        LogCapture log;
        VirtualClock clock;
        ScriptedOciConnection conn;
        // Each exchange answers "answer <n>", n counting from 1.
        for (size_t i = 0; i < c.statuses.size(); ++i)
            conn.Then(ScriptedReply::Status(c.statuses[i], "answer " + std::to_string(i + 1)));
        conn.SetFallback([&conn](const RecordedRequest&) {
            return ScriptedReply::Ok("answer " + std::to_string(conn.Requests().size()));
        });
        std::string response = "stale";
        EXPECT_EQ(conn.get("/20160918/instances", response), c.ok);
        EXPECT_EQ(conn.Requests().size(), static_cast<size_t>(c.exchanges));
        EXPECT_EQ(response, "answer " + std::to_string(c.exchanges));
        std::vector<uint64_t> expectedMs;
        for (auto s : c.pausesSeconds) expectedMs.push_back(s * 1000);
        EXPECT_EQ(clock.SleepsMs(), expectedMs);
        if (!c.pausesSeconds.empty()) {
            EXPECT_TRUE(log.Contains("Encountered a retryable error. Will retry the request after [" +
                                     std::to_string(c.pausesSeconds.front()) + "] seconds."));
        }
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
    }
}

TEST(OciConnectionRetry, RequestBeforeConnectIsNotRetried) {
    ScopedConfig config;
    LogCapture log;
    VirtualClock clock;
    ProbeConnection conn;
    std::string response = "stale";
    EXPECT_FALSE(conn.get("/20160918/instances", response));
    EXPECT_EQ(response, "");
    EXPECT_EQ(conn.getLastHTTPErrorCode(), 0);
    EXPECT_TRUE(clock.SleepsMs().empty());
    EXPECT_TRUE(log.Contains("Error:Connect module has to be called before making any queries."));
}

// ---------------------------------------------------------------- signing

// The shared key written plain, as encrypted PKCS#8 and as encrypted traditional PEM.
struct KeyFiles {
    TempDir dir;
    std::string plain, pkcs8, traditional, garbage, missing, bareName;

    KeyFiles() {
        const TestKey& key = SharedTestKey();
        plain = dir.Write("plain.pem", key.privatePem);
        pkcs8 = dir.Write("pkcs8.pem", key.pkcs8Pem);
        traditional = dir.Write("traditional.pem", key.traditionalPem);
        garbage = dir.Write("garbage.pem", "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
        missing = dir.File("missing.pem");
        std::filesystem::create_directories(dir.File("certificates/external"));
        dir.Write("certificates/external/bare.pem", key.privatePem);
        bareName = "bare.pem";
    }
};

class OciConnectionSigning : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_keys = new KeyFiles(); }
    static void TearDownTestSuite() {
        delete s_keys;
        s_keys = nullptr;
    }
    static KeyFiles* s_keys;

    void Connect(ProbeConnection& conn, const std::string& keyFile, const std::string& passPhrase) {
        ASSERT_TRUE(conn.connect(kTenancy, "ocid1.user.oc1..u|aa:bb|" + keyFile, passPhrase, ORACLE_SERVICE_IAAS));
    }

    ScopedConfig m_config;
    VirtualClock m_clock{1700000000};  // Tue, 14 Nov 2023 22:13:20 GMT
};

KeyFiles* OciConnectionSigning::s_keys = nullptr;

TEST_F(OciConnectionSigning, HeaderListAndDigestPerMethod) {
    ProbeConnection conn;
    Connect(conn, s_keys->plain, "");
    const std::string keyId = std::string(kTenancy) + "/ocid1.user.oc1..u/aa:bb";
    const struct {
        const char* method;
        bool bodyHeaders;
    } cases[] = {{"get", false}, {"delete", false}, {"post", true}, {"put", true}, {"patch", true}, {"head", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        ASSERT_TRUE(conn.getAuthorizationToken(c.method, "/20160918/volumes?limit=5&page=a%2Bb", "{\"a\": 1}"));
        EXPECT_EQ(conn.Date(), "Tue, 14 Nov 2023 22:13:20 GMT");
        EXPECT_EQ(conn.RequestTarget(), std::string(c.method) + " /20160918/volumes?limit=5&page=a%2Bb");
        std::string headers = c.bodyHeaders ? "date (request-target) host content-length content-type x-content-sha256"
                                            : "date (request-target) host";
        const std::string prefix = "authorization: Signature version=\"1\",algorithm=\"rsa-sha256\",headers=\"" +
                                   headers + "\",keyId=\"" + keyId + "\",signature=\"";
        ASSERT_EQ(conn.Authorization().compare(0, prefix.size(), prefix), 0) << conn.Authorization();
        // A 2048-bit signature is 256 bytes, 344 Base64 characters.
        EXPECT_EQ(conn.Authorization().size(), prefix.size() + 344 + 1);
        EXPECT_EQ(conn.Authorization().back(), '"');
    }
}

TEST_F(OciConnectionSigning, EmptyBodyPostSignsLengthZeroAndDeleteKeepsTheLastDigest) {
    ProbeConnection conn;
    Connect(conn, s_keys->plain, "");
    LogCapture log;
    ASSERT_TRUE(conn.getAuthorizationToken("post", "/20160918/instances/x/actions/stop", ""));
    const std::string emptyDigest = "x-content-sha256: 47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";
    EXPECT_EQ(conn.ContentSha256(), emptyDigest);
    EXPECT_TRUE(
        log.Contains("Signing String: date: Tue, 14 Nov 2023 22:13:20 GMT\n"
                     "(request-target): post /20160918/instances/x/actions/stop\n"
                     "host: iaas.us-phoenix-1.oraclecloud.com\n"
                     "content-length: 0\n"
                     "content-type: application/json\n" +
                     emptyDigest))
        << log.Text();
    // A DELETE with a body signs no body headers and leaves the last digest line alone.
    ASSERT_TRUE(conn.getAuthorizationToken("delete", "/20160918/volumes/v", "{\"x\": 1}"));
    EXPECT_EQ(conn.ContentSha256(), emptyDigest);
    EXPECT_TRUE(
        log.Contains("Signing String: date: Tue, 14 Nov 2023 22:13:20 GMT\n"
                     "(request-target): delete /20160918/volumes/v\n"
                     "host: iaas.us-phoenix-1.oraclecloud.com"));
    EXPECT_FALSE(log.Contains("Signature version"));
}

TEST_F(OciConnectionSigning, KeysAndPassPhrases) {
    const std::string previous = "previous error";
    const struct {
        const char* name;
        std::string file;
        std::string passPhrase;
        bool ok;
        bool passPhraseError;
    } cases[] = {
        {"plain key, no pass phrase", s_keys->plain, "", true, false},
        {"plain key, a pass phrase is ignored", s_keys->plain, "unused", true, false},
        {"PKCS#8, right pass phrase", s_keys->pkcs8, kPassPhrase, true, false},
        {"PKCS#8, wrong pass phrase", s_keys->pkcs8, "wrong", false, true},
        {"PKCS#8, empty pass phrase", s_keys->pkcs8, "", false, true},
        {"traditional, right pass phrase", s_keys->traditional, kPassPhrase, true, false},
        {"traditional, wrong pass phrase", s_keys->traditional, "wrong", false, true},
        {"traditional, empty pass phrase", s_keys->traditional, "", false, true},
        {"missing file", s_keys->missing, kPassPhrase, false, false},
        {"not a key", s_keys->garbage, "", false, false},
    };
    StdinClosed noInput;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ProbeConnection conn;
        Connect(conn, c.file, c.passPhrase);
        conn.SetLastError(previous);
        EXPECT_EQ(conn.getAuthorizationToken("get", "/20160918/instances", ""), c.ok);
        EXPECT_EQ(conn.GetLastError(), c.passPhraseError ? kPassPhraseError : previous);
        EXPECT_EQ(log.Contains("Failed to get signature for signing string["), !c.ok);
        if (!c.passPhrase.empty()) {
            EXPECT_FALSE(log.Contains(c.passPhrase)) << log.Text();
        }
    }
}

TEST_F(OciConnectionSigning, BareKeyNameIsReadFromTheBaseDirectory) {
    m_config.Set("Base", "dBASEHOME", s_keys->dir.Path());
    ProbeConnection conn;
    Connect(conn, s_keys->bareName, "");
    EXPECT_EQ(conn.Signer().strPrivateKeyFile, s_keys->dir.File("certificates/external/bare.pem"));
    EXPECT_TRUE(conn.getAuthorizationToken("get", "/20160918/instances", ""));
}

// The key file is read for every request and its key imported again only when
// the file's bytes or the pass phrase changed: each step is signed with what
// the file and the pass phrase hold at that moment, and imports the key only
// as often as said, however many requests it makes.
TEST_F(OciConnectionSigning, KeyFileAndPassPhraseChangesTakeEffectWithTheNextRequest) {
    const TestKey& a = SharedTestKey(0);
    const TestKey& b = SharedTestKey(1);
    ASSERT_EQ(b.passPhrase, kPassPhrase);
    ASSERT_EQ(a.passPhrase, kPassPhrase);
    // Whether the request signed last verifies with the key.
    auto signedBy = [](const ProbeConnection& conn, const TestKey& key) {
        const std::string& line = conn.Authorization();
        const size_t at = line.rfind("signature=\"") + 11;
        const std::string encoded = line.substr(at, line.size() - at - 1);
        std::string raw(encoded.size(), '\0');
        const int n =
            EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&raw[0]),
                            reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
        if (n < 2) return false;
        raw.resize(static_cast<size_t>(n) - (encoded.back() == '=') - (encoded[encoded.size() - 2] == '='));
        return key.Verify("date: " + conn.Date() + "\n(request-target): " + conn.RequestTarget() +
                              "\nhost: iaas.us-phoenix-1.oraclecloud.com",
                          raw);
    };
    // The two encrypted keys as files of one length: text after the end
    // line is no part of a PEM block.
    std::string sameLengthA = a.pkcs8Pem, sameLengthB = b.pkcs8Pem;
    const size_t longest = std::max(sameLengthA.size(), sameLengthB.size());
    sameLengthA.resize(longest, '\n');
    sameLengthB.resize(longest, '\n');
    ASSERT_NE(sameLengthA, sameLengthB);

    TempDir dir;
    const std::string file = dir.File("key.pem");
    const std::string previous = "previous error";
    enum FileStep { WriteA, WriteB, Remove, WritePkcs8B, WriteTraditionalB, WriteSameLengthA, WriteSameLengthB, Keep };
    const struct {
        const char* name;
        FileStep fileStep;
        const char* passPhrase;  // connects again with it when not null
        const TestKey* signer;   // null: the request fails
        bool passPhraseError;
        const char* logged;
        int requests;  // each signed alike
        int imports;   // of the key, over the step's requests
    } steps[] = {
        {"first key", WriteA, "", &a, false, nullptr, 1, 1},
        {"same file again, many requests", Keep, nullptr, &a, false, nullptr, 5, 0},
        {"same bytes written again", WriteA, nullptr, &a, false, nullptr, 3, 0},
        {"changed file", WriteB, nullptr, &b, false, nullptr, 3, 1},
        {"removed file", Remove, nullptr, nullptr, false, "Failed to read private key file. Error[", 1, 0},
        {"first key back", WriteA, nullptr, &a, false, nullptr, 1, 1},
        {"re-encrypted, no pass phrase", WritePkcs8B, nullptr, nullptr, true, "Failed to sign the digest.", 1, 1},
        {"right pass phrase", Keep, kPassPhrase, &b, false, nullptr, 3, 1},
        {"wrong pass phrase for the same file", Keep, "wrong", nullptr, true, "Failed to sign the digest.", 1, 1},
        {"right pass phrase again", Keep, kPassPhrase, &b, false, nullptr, 1, 1},
        {"same key encrypted another way", WriteTraditionalB, nullptr, &b, false, nullptr, 1, 1},
        {"decrypted again, pass phrase ignored", WriteB, nullptr, &b, false, nullptr, 1, 1},
        {"encrypted key", WriteSameLengthA, nullptr, &a, false, nullptr, 2, 1},
        {"other key, same length and pass phrase", WriteSameLengthB, nullptr, &b, false, nullptr, 2, 1},
        {"first key back, same length", WriteSameLengthA, nullptr, &a, false, nullptr, 2, 1},
    };
    ProbeConnection conn;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        switch (step.fileStep) {
        case WriteA:
            dir.Write("key.pem", a.privatePem);
            break;
        case WriteB:
            dir.Write("key.pem", b.privatePem);
            break;
        case WritePkcs8B:
            dir.Write("key.pem", b.pkcs8Pem);
            break;
        case WriteTraditionalB:
            dir.Write("key.pem", b.traditionalPem);
            break;
        case WriteSameLengthA:
            dir.Write("key.pem", sameLengthA);
            break;
        case WriteSameLengthB:
            dir.Write("key.pem", sameLengthB);
            break;
        case Remove:
            std::filesystem::remove(file);
            break;
        case Keep:
            break;
        }
        if (step.passPhrase) Connect(conn, file, step.passPhrase);
        const uint64_t importsBefore = ocsdk::crypto::KeyImportsOnThisThread();
        for (int request = 0; request < step.requests; ++request) {
            conn.SetLastError(previous);
            LogCapture log;
            ASSERT_EQ(conn.getAuthorizationToken("get", "/20160918/instances", ""), step.signer != nullptr)
                << log.Text();
            if (step.signer) {
                EXPECT_TRUE(signedBy(conn, *step.signer));
            }
            EXPECT_EQ(conn.GetLastError(), step.passPhraseError ? kPassPhraseError : previous);
            if (step.logged) {
                EXPECT_TRUE(log.Contains(step.logged)) << log.Text();
            }
            EXPECT_FALSE(log.Contains(kPassPhrase)) << log.Text();
        }
        EXPECT_EQ(ocsdk::crypto::KeyImportsOnThisThread() - importsBefore, static_cast<uint64_t>(step.imports));
    }
}

// Each connection keeps its own key: connections on two threads sign at the
// same time, each with its own key file.
TEST_F(OciConnectionSigning, ConnectionsOnTwoThreadsSignAtTheSameTime) {
    const std::string files[] = {s_keys->plain, s_keys->pkcs8};
    const char* passPhrases[] = {"", kPassPhrase};
    std::string first[2];
    for (int i = 0; i < 2; ++i) {
        ProbeConnection conn;
        Connect(conn, files[i], passPhrases[i]);
        ASSERT_TRUE(conn.getAuthorizationToken("get", "/20160918/instances", ""));
        first[i] = conn.Authorization();
    }
    int mismatches[2] = {0, 0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            ProbeConnection conn;
            if (!conn.connect(kTenancy, "ocid1.user.oc1..u|aa:bb|" + files[i], passPhrases[i], ORACLE_SERVICE_IAAS)) {
                mismatches[i] = -1;
                return;
            }
            // The virtual clock stands still: every signature of a connection is the same.
            for (int n = 0; n < 20; ++n)
                mismatches[i] +=
                    !conn.getAuthorizationToken("get", "/20160918/instances", "") || conn.Authorization() != first[i];
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

// ---------------------------------------------------------------- published vectors

// The test values of the cloud's "Request Signatures" documentation: its
// 1024-bit test key, its identities, date and requests, and the signatures
// it publishes for them.
const char kDocKeyPem[] =
    "-----BEGIN RSA PRIVATE KEY-----\n"
    "MIICXgIBAAKBgQDCFENGw33yGihy92pDjZQhl0C36rPJj+CvfSC8+q28hxA161QF\n"
    "NUd13wuCTUcq0Qd2qsBe/2hFyc2DCJJg0h1L78+6Z4UMR7EOcpfdUE9Hf3m/hs+F\n"
    "UR45uBJeDK1HSFHD8bHKD6kv8FPGfJTotc+2xjJwoYi+1hqp1fIekaxsyQIDAQAB\n"
    "AoGBAJR8ZkCUvx5kzv+utdl7T5MnordT1TvoXXJGXK7ZZ+UuvMNUCdN2QPc4sBiA\n"
    "QWvLw1cSKt5DsKZ8UETpYPy8pPYnnDEz2dDYiaew9+xEpubyeW2oH4Zx71wqBtOK\n"
    "kqwrXa/pzdpiucRRjk6vE6YY7EBBs/g7uanVpGibOVAEsqH1AkEA7DkjVH28WDUg\n"
    "f1nqvfn2Kj6CT7nIcE3jGJsZZ7zlZmBmHFDONMLUrXR/Zm3pR5m0tCmBqa5RK95u\n"
    "412jt1dPIwJBANJT3v8pnkth48bQo/fKel6uEYyboRtA5/uHuHkZ6FQF7OUkGogc\n"
    "mSJluOdc5t6hI1VsLn0QZEjQZMEOWr+wKSMCQQCC4kXJEsHAve77oP6HtG/IiEn7\n"
    "kpyUXRNvFsDE0czpJJBvL/aRFUJxuRK91jhjC68sA7NsKMGg5OXb5I5Jj36xAkEA\n"
    "gIT7aFOYBFwGgQAQkWNKLvySgKbAZRTeLBacpHMuQdl1DfdntvAyqpAZ0lY0RKmW\n"
    "G6aFKaqQfOXKCyWoUiVknQJAXrlgySFci/2ueKlIE1QqIiLSZ8V8OlpFLRnb1pzI\n"
    "7U1yQXnTAEFYM560yJlzUpOb1V4cScGd365tiSMvxLOvTA==\n"
    "-----END RSA PRIVATE KEY-----\n";
const char kDocTenancy[] = "ocid1.tenancy.oc1..aaaaaaaaba3pv6wkcr4jqae5f15p2b2m2yt2j6rx32uzr4h25vqstifsfdsq";
const char kDocUser[] = "ocid1.user.oc1..aaaaaaaat5nvwcna5j6aqzjcaty5eqbb6qt2jvpkanghtgdaqedqw3rynjq";
const char kDocFingerprint[] = "20:3b:97:13:55:1c:5b:0d:d3:37:d8:50:4e:c5:3a:34";
const time_t kDocTime = 1388957500;  // 05 Jan 2014 21:31:40 GMT
const char kDocGetPath[] =
    "/20160918/instances?availabilityDomain=Pjwf%3A%20PHX-AD-1"
    "&compartmentId=ocid1.compartment.oc1..aaaaaaaam3we6vgnherjq5q2idnccdflvjsnog7mlr6rtdb25gilchfeyjxa"
    "&displayName=TeamXInstances&volumeId=ocid1.volume.oc1.phx."
    "abyhqljrgvttnlx73nmrwfaux7kcvzfs3s66izvxf2h4lgvyndsdsnoiwr5q";
const char kDocPostBody[] =
    "{\n"
    "    \"compartmentId\": \"ocid1.compartment.oc1..aaaaaaaam3we6vgnherjq5q2idnccdflvjsnog7mlr6rtdb25gilchfeyjxa\",\n"
    "    \"instanceId\": \"ocid1.instance.oc1.phx.abuw4ljrlsfiqw6vzzxb43vyypt4pkodawglp3wqxjqofakrwvou52gb6s5a\",\n"
    "    \"volumeId\": \"ocid1.volume.oc1.phx.abyhqljrgvttnlx73nmrwfaux7kcvzfs3s66izvxf2h4lgvyndsdsnoiwr5q\"\n"
    "}";
const char kDocPostSha256[] = "V9Z20UJTvkvpJ50flBzKE32+6m2zJjweHpDMX/U4Uy0=";
const char kDocGetSignature[] =
    "GBas7grhyrhSKHP6AVIj/h5/Vp8bd/peM79H9Wv8kjoaCivujVXlpbKLjMPeDUhxkFIWtTtLBj3sUzaFj34XE6YZAHc9r2DmE4pMwOAy/"
    "kiITcZxa1oHPOeRheC0jP2dqbTll8fmTZVwKZOKHYPtrLJIJQHJjNvxFWeHQjMaR7M=";
const char kDocPostSignature[] =
    "Mje8vIDPlwIHmD/cTDwRxE7HaAvBg16JnVcsuqaNRim23fFPgQfLoOOxae6WqKb1uPjYEl0qIdazWaBy/"
    "Ml8DRhqlocMwoSXv0fbukP8J5N80LCmzT/FFBvIvTB91XuXI3hYfP9Zt1l7S6ieVadHUfqBedWH0itrtPJBgKmrWso=";

TEST(OciPublishedVectors, SignerReproducesThePublishedSignatures) {
    TempDir dir;
    const std::string keyFile = dir.Write("doc.pem", kDocKeyPem);
    const struct {
        const char* name;
        std::string signingString;
        const char* signature;
    } cases[] = {
        {"GET",
         std::string("date: Thu, 05 Jan 2014 21:31:40 GMT\n(request-target): get ") + kDocGetPath +
             "\nhost: iaas.us-phoenix-1.oraclecloud.com",
         kDocGetSignature},
        {"POST",
         std::string("date: Thu, 05 Jan 2014 21:31:40 GMT\n(request-target): post /20160918/volumeAttachments\n"
                     "host: iaas.us-phoenix-1.oraclecloud.com\ncontent-length: 316\ncontent-type: application/json\n"
                     "x-content-sha256: ") +
             kDocPostSha256,
         kDocPostSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool keyError = true;
        std::string signature;
        ASSERT_TRUE(OCIConnectionUtils::SignWithRSA_SHA256(keyFile, c.signingString, "", keyError, signature));
        EXPECT_FALSE(keyError);
        EXPECT_EQ(OCIConnectionUtils::Base64URLEncode(signature), c.signature);
    }
    std::string digest;
    ASSERT_TRUE(OCIConnectionUtils::DigestWithSHA256(kDocPostBody, digest));
    EXPECT_EQ(OCIConnectionUtils::Base64URLEncode(digest), kDocPostSha256);
}

// The whole authorization line of the published requests, made by the
// connection at the published instant, and the lines it hands to the client.
// The published date names the wrong weekday (5 Jan 2014 was a Sunday), so
// our line reads "Sun" and its signatures differ from the published ones;
// they were computed independently with
//   openssl dgst -sha256 -sign doc.pem signing-string.txt | base64 -w0
const char kSundayGetSignature[] =
    "JDFdcwTJ0TbiDFvAv5Q2irKMwrvEQoVzw9qYvcVianMskb8XrLLFlvs3Yr9uz/d9y74rMqxRlWS0KATOlhD1ao2+/FnyOj2yjdWCSjDnKR56"
    "uV8IsWCum0g7eY5jXnfOSACBj01gwbM28JYrJ//DLmyUzF4QPScgFYXrAmrwQO0=";
const char kSundayPostSignature[] =
    "QTTI6QJsiaODa9+bDPEgtgYjCBHRQv7rWc/oP5+QuSbmUIKtqeCbdeyTe+M/hNqwEx1qd7+av4fKIzrZqxvYjW6TARSVlOnOHTRMB4O5bu2/"
    "hQS3LNyT9rQBfFb2BeR/QKcuPwydTSaLnFWtjCkjSmnLG/rn8tf1LynoQS6aIzg=";

TEST(OciPublishedVectors, AuthorizationLinesAtTheirTime) {
    ScopedConfig config;
    TempDir dir;
    const std::string keyFile = dir.Write("doc.pem", kDocKeyPem);
    VirtualClock clock(kDocTime);
    ProbeConnection conn;
    ASSERT_TRUE(conn.connect(kDocTenancy, std::string(kDocUser) + "|" + kDocFingerprint + "|" + keyFile, "",
                             ORACLE_SERVICE_IAAS));
    const std::string keyId = std::string(kDocTenancy) + "/" + kDocUser + "/" + kDocFingerprint;
    const std::string date = "Sun, 05 Jan 2014 21:31:40 GMT", host = "iaas.us-phoenix-1.oraclecloud.com";
    const struct {
        const char* method;
        std::string path, body, headers, signature;
        std::vector<std::string> sent;
    } cases[] = {
        {"get",
         kDocGetPath,
         "",
         "date (request-target) host",
         kSundayGetSignature,
         {"Accept: application/json", "Date: " + date, "Host: " + host, "Connection: Keep-Alive"}},
        {"post",
         "/20160918/volumeAttachments",
         kDocPostBody,
         "date (request-target) host content-length content-type x-content-sha256",
         kSundayPostSignature,
         {"Accept: application/json", "Date: " + date, "Host: " + host, "Content-Length: 316",
          "Content-Type: application/json", std::string("x-content-sha256: ") + kDocPostSha256,
          "Connection: Keep-Alive"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        ASSERT_TRUE(conn.getAuthorizationToken(c.method, c.path, c.body));
        EXPECT_EQ(conn.Authorization(), "authorization: Signature version=\"1\",algorithm=\"rsa-sha256\",headers=\"" +
                                            c.headers + "\",keyId=\"" + keyId + "\",signature=\"" + c.signature + "\"");
        EXPECT_EQ(conn.SentLines(), c.sent);
    }
    EXPECT_EQ(conn.ContentSha256(), std::string("x-content-sha256: ") + kDocPostSha256);
}

}  // namespace
