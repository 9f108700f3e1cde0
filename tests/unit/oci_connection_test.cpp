#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "host/JTString.h"
#include "support/TestSupport.h"
#include "transport/OracleCloudInfrastructureConnection.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

const char kTenancy[] = "ocid1.tenancy.oc1..tenancy";
const char kPassPhrase[] = "k3y-pass-phrase";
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
};

// Answers each exchange with the next scripted status instead of the network.
class ScriptedConnection : public ProbeConnection {
public:
    std::deque<int64_t> statuses;
    int exchanges = 0;

    bool _sendReqFull(HTTP_REQ_TYPE, const std::string&, const std::string&, std::string& response, bool,
                      bool) override {
        ++exchanges;
        m_status = statuses.empty() ? 200 : statuses.front();
        if (!statuses.empty()) statuses.pop_front();
        response = "answer " + std::to_string(exchanges);
        return m_status >= 200 && m_status < 300;
    }
    int64_t getLastHTTPErrorCode() const override { return m_status; }

private:
    int64_t m_status = 0;
};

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
    const UserTextCase cases[] = {
        {"u1|fp|key.pem", true, "u1", "fp", kUnderBase, "us-phoenix-1", "Received service type [3] for OCID[u1]"},
        {"u1|fp|key.pem|eu-frankfurt-1", true, "u1", "fp", kUnderBase, "eu-frankfurt-1", ""},
        {"u1|fp|key.pem|", true, "u1", "fp", kUnderBase, "us-phoenix-1", ""},
        {"u1|fp|/keys/k.pem|uk-london-1|ignored", true, "u1", "fp", "/keys/k.pem", "uk-london-1", ""},
        {"u1|fp|keys/k.pem|PHX", true, "u1", "fp", "keys/k.pem", "PHX", ""},
        {"u1|fp", false, "", "", "", "", kTooFew},
        {"", false, "", "", "", "", kTooFew},
        // A region may not carry the host anywhere else.
        {"u1|fp|key.pem|us-phoenix-1.evil.example", false, "", "", "", "", kRefused},
        {"u1|fp|key.pem|evil.example/x", false, "", "", "", "", kRefused},
        {"u1|fp|key.pem|us-ashburn-1 ", false, "", "", "", "", kRefused},
        {"u1|fp|key.pem|x\r\nHost: evil", false, "", "", "", "", kRefused},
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

// ---------------------------------------------------------------- hosts and URLs

TEST(OciConnectionEndpoint, HostPerServiceTypeAndRegion) {
    struct Case {
        int type;
        const char* host;
    } const cases[] = {
        {3, "iaas.eu-frankfurt-1.oraclecloud.com"},     {4, "database.eu-frankfurt-1.oraclecloud.com"},
        {5, "audit.eu-frankfurt-1.oraclecloud.com"},    {6, "identity.eu-frankfurt-1.oraclecloud.com"},
        {7, "objectstorage.eu-frankfurt-1.oraclecloud.com"}, {10, "query.eu-frankfurt-1.oraclecloud.com"},
        {0, ""}, {1, ""}, {2, ""}, {8, ""}, {9, ""}, {11, ""},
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
        {"us-ashburn-1", true}, {"IAD", true},         {"", false},           {"evil.example", false},
        {"a/b", false},         {"x\r\nHost: y", false}, {"us-ashburn-1 ", false}, {"a@b", false},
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
        for (const auto& l : log.Lines()) errorLogged = errorLogged || (l.level == 0 && l.text.find("Refused region") == 0);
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
         always429, false, 7, {2, 3, 4, 6, 10, 15},
         "Using request retry interval multiplier from registry: [1.500]"},
        {"multiplier 1.0", {{"sOCIRequestRetryIntervalMultiplier", "1.0"}}, always429, false, 7,
         {2, 2, 2, 2, 2, 2}, ""},
        {"multiplier 2.0", {{"sOCIRequestRetryIntervalMultiplier", "2.0"}}, always429, false, 7,
         {2, 4, 8, 16, 32, 64}, ""},
        {"multiplier with trailing text", {{"sOCIRequestRetryIntervalMultiplier", "1.25x"}}, always429, false, 7,
         {2, 2, 3, 3, 4, 6}, ""},
        {"multiplier 2.5 is refused",
         {{"sOCIRequestRetryIntervalMultiplier", "2.5"}},
         always429, false, 7, {2, 4, 8, 16, 32, 64},
         "Request retry interval from registry[2.500] is not within allowable limit. Using default multiplier"},
        {"multiplier NaN is refused", {{"sOCIRequestRetryIntervalMultiplier", "nan"}}, always429, false, 7,
         {2, 4, 8, 16, 32, 64}, "is not within allowable limit"},
        {"multiplier without a number",
         {{"sOCIRequestRetryIntervalMultiplier", "abc"}},
         always429, false, 7, {2, 4, 8, 16, 32, 64},
         "Will use default multiplier. String from registry:[abc], exception:["},
        {"multiplier out of float range", {{"sOCIRequestRetryIntervalMultiplier", "1e99"}}, always429, false, 7,
         {2, 4, 8, 16, 32, 64}, "String from registry:[1e99]"},
        {"count 0 allows one exchange", {{"nOCIMaximumRequestRetryCount", "0"}}, always429, false, 1, {},
         "Using maximum request retry count from registry: [0]"},
        {"count 3", {{"nOCIMaximumRequestRetryCount", "3"}}, always429, false, 4, {2, 4, 8}, ""},
        {"count is capped at 10, pauses at 10 minutes",
         {{"nOCIMaximumRequestRetryCount", "50"}},
         always429, false, 11, {2, 4, 8, 16, 32, 64, 128, 256, 512, 600},
         "Maximum request retry count [50] is above [10]"},
        {"initial interval is capped at 10 minutes",
         {{"nOCIRequestRetryInitialIntervalInSeconds", "100000"}},
         {429, 429}, true, 3, {600, 600},
         "Using request retry initial interval from registry: [100000]"},
        {"initial interval 5", {{"nOCIRequestRetryInitialIntervalInSeconds", "5"}}, {500, 500}, true, 3, {5, 10},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedConfig config;
        for (const auto& s : c.settings) config.Set("Hostbay", s.first, s.second);
        LogCapture log;
        VirtualClock clock;
        ScriptedConnection conn;
        conn.statuses.assign(c.statuses.begin(), c.statuses.end());
        std::string response = "stale";
        EXPECT_EQ(conn.get("/20160918/instances", response), c.ok);
        EXPECT_EQ(conn.exchanges, c.exchanges);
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

using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

template <class Writer>
std::string pemOf(Writer write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || !write(bio.get())) throw std::runtime_error("PEM encoding failed");
    char* data = nullptr;
    long len = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(len));
}

// One RSA key written plain, as encrypted PKCS#8 and as encrypted traditional PEM.
struct KeyFiles {
    TempDir dir;
    std::string plain, pkcs8, traditional, garbage, missing, bareName;

    KeyFiles() {
        PkeyPtr key(EVP_RSA_gen(2048), &EVP_PKEY_free);
        if (!key) throw std::runtime_error("RSA key generation failed");
        EVP_PKEY* k = key.get();
        auto* pass = reinterpret_cast<unsigned char*>(const_cast<char*>(kPassPhrase));
        int passLen = static_cast<int>(strlen(kPassPhrase));
        std::string plainPem =
            pemOf([&](BIO* b) { return PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr); });
        plain = dir.Write("plain.pem", plainPem);
        pkcs8 = dir.Write("pkcs8.pem", pemOf([&](BIO* b) {
                              return PEM_write_bio_PKCS8PrivateKey(b, k, EVP_aes_256_cbc(), kPassPhrase, passLen,
                                                                   nullptr, nullptr);
                          }));
        traditional = dir.Write("traditional.pem", pemOf([&](BIO* b) {
                                    return PEM_write_bio_PrivateKey_traditional(b, k, EVP_aes_256_cbc(), pass,
                                                                                passLen, nullptr, nullptr);
                                }));
        garbage = dir.Write("garbage.pem", "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
        missing = dir.File("missing.pem");
        std::filesystem::create_directories(dir.File("certificates/external"));
        dir.Write("certificates/external/bare.pem", plainPem);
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
    EXPECT_TRUE(log.Contains("Signing String: date: Tue, 14 Nov 2023 22:13:20 GMT\n"
                             "(request-target): post /20160918/instances/x/actions/stop\n"
                             "host: iaas.us-phoenix-1.oraclecloud.com\n"
                             "content-length: 0\n"
                             "content-type: application/json\n" +
                             emptyDigest))
        << log.Text();
    // A DELETE with a body signs no body headers and leaves the last digest line alone.
    ASSERT_TRUE(conn.getAuthorizationToken("delete", "/20160918/volumes/v", "{\"x\": 1}"));
    EXPECT_EQ(conn.ContentSha256(), emptyDigest);
    EXPECT_TRUE(log.Contains("Signing String: date: Tue, 14 Nov 2023 22:13:20 GMT\n"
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

}  // namespace
