#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "host/JTString.h"
#include "host/NqcCrypto.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"
#include "transport/OCIConnectionUtils.h"

using namespace ocsdk_test;

namespace {

const char* const kPassPhrase = secrets::kKeyPassPhrase;

// The shared key and its PEM forms as files.
struct TestKeys {
    TestKeys()
        : key(SharedTestKey()),
          plainPem(key.privatePem),
          traditionalPem(key.traditionalPem),
          pkcs8Pem(key.pkcs8Pem),
          plain(dir.Write("plain.pem", plainPem)),
          traditional(dir.Write("traditional.pem", traditionalPem)),
          pkcs8(dir.Write("pkcs8.pem", pkcs8Pem)) {}

    bool Verify(const std::string& data, const std::string& signature, bool pss = false) const {
        return key.Verify(data, signature, pss);
    }

    const TestKey& key;
    TempDir dir;
    std::string plainPem, traditionalPem, pkcs8Pem;
    std::string plain, traditional, pkcs8;  // file paths
};

class SigningTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_keys = new TestKeys(); }
    static void TearDownTestSuite() {
        delete s_keys;
        s_keys = nullptr;
    }
    static TestKeys* s_keys;
};

TestKeys* SigningTest::s_keys = nullptr;

const char kSigningString[] =
    "date: Tue, 15 Nov 1994 08:12:31 GMT\n(request-target): get /20160918/instances?limit=5\nhost: iaas.example";

TEST_F(SigningTest, KeyFormsAndPassPhrases) {
    struct Case {
        const char* name;
        std::string file;
        std::string pass;
        bool ok;
    } cases[] = {
        {"plain, no pass phrase", s_keys->plain, "", true},
        {"plain, pass phrase ignored", s_keys->plain, "anything", true},
        {"traditional, right", s_keys->traditional, kPassPhrase, true},
        {"traditional, wrong", s_keys->traditional, "wrong", false},
        {"traditional, empty", s_keys->traditional, "", false},
        {"pkcs8, right", s_keys->pkcs8, kPassPhrase, true},
        {"pkcs8, wrong", s_keys->pkcs8, "wrong", false},
        {"pkcs8, empty", s_keys->pkcs8, "", false},
    };
    std::string first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        bool keyError = c.ok;  // must be overwritten either way
        std::string signature = "untouched";
        bool ok = OCIConnectionUtils::SignWithRSA_SHA256(c.file, kSigningString, c.pass, keyError, signature);
        ASSERT_EQ(ok, c.ok) << log.Text();
        // Only an undecryptable key counts as a pass-phrase error.
        EXPECT_EQ(keyError, !c.ok);
        if (ok) {
            EXPECT_EQ(signature.size(), 256u);
            EXPECT_TRUE(s_keys->Verify(kSigningString, signature));
            // PKCS#1 v1.5 is deterministic: every form of the same key signs alike.
            if (first.empty()) first = signature;
            EXPECT_EQ(signature, first);
            EXPECT_TRUE(log.Contains("RSA signature length: 256"));
        } else {
            EXPECT_EQ(signature, "untouched");
            EXPECT_TRUE(log.Contains("Failed to sign the digest."));
            EXPECT_TRUE(log.Contains("Failed to sign SHA256 digest"));
        }
        std::string text = log.Text();
        EXPECT_EQ(text.find(kPassPhrase), std::string::npos);
        EXPECT_EQ(text.find("PRIVATE KEY"), std::string::npos);
    }
}

TEST_F(SigningTest, UnusableKeyFilesAreNotPassPhraseErrors) {
    const std::string ecPem = EcPrivatePem();
    // An encrypted key cut short: the envelope itself is broken.
    std::string truncated = s_keys->pkcs8Pem;
    size_t cut = truncated.find('\n', truncated.size() / 2);
    truncated = truncated.substr(0, cut + 1) + "-----END ENCRYPTED PRIVATE KEY-----\n";

    const TempDir& dir = s_keys->dir;
    struct Case {
        const char* name;
        std::string file;
        const char* logged;
    } cases[] = {
        {"missing file", dir.File("absent.pem"), "Failed to read private key file. Error["},
        {"empty file", dir.Write("empty.pem", ""), "Failed to sign the digest."},
        {"not PEM", dir.Write("text.pem", "hello world\n"), "Failed to sign the digest."},
        {"bad base64", dir.Write("b64.pem", "-----BEGIN PRIVATE KEY-----\n!!!!\n-----END PRIVATE KEY-----\n"),
         "Failed to sign the digest."},
        {"truncated encrypted key", dir.Write("cut.pem", truncated), "Failed to sign the digest."},
        {"EC key", dir.Write("ec.pem", ecPem), "Failed to sign the digest."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        bool keyError = true;
        std::string signature;
        EXPECT_FALSE(OCIConnectionUtils::SignWithRSA_SHA256(c.file, kSigningString, kPassPhrase, keyError, signature));
        EXPECT_FALSE(keyError);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_TRUE(log.Contains("Failed to sign SHA256 digest"));
    }
}

TEST_F(SigningTest, KeyFileIsReadForEverySignature) {
    TempDir dir;
    std::string path = dir.Write("key.pem", s_keys->traditionalPem);
    bool keyError = false;
    std::string signature;
    EXPECT_FALSE(OCIConnectionUtils::SignWithRSA_SHA256(path, "x", "", keyError, signature));
    EXPECT_TRUE(keyError);
    dir.Write("key.pem", s_keys->plainPem);
    EXPECT_TRUE(OCIConnectionUtils::SignWithRSA_SHA256(path, "x", "", keyError, signature));
    EXPECT_FALSE(keyError);
    EXPECT_TRUE(s_keys->Verify("x", signature));
}

// A prompt would read the terminal; in a session without one and with stdin
// closed it fails at once instead of blocking, and its text shows on stderr.
TEST_F(SigningTest, NeverPromptsForAPassPhrase) {
    TempDir dir;
    std::string out = dir.File("child.out");
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setsid();
        int in = open("/dev/null", O_RDONLY);
        int sink = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || sink < 0 || dup2(in, 0) < 0 || dup2(sink, 1) < 0 || dup2(sink, 2) < 0) _exit(3);
        int failures = 0;
        for (const std::string& file : {s_keys->traditional, s_keys->pkcs8}) {
            for (const char* pass : {"", "wrong"}) {
                bool keyError = false;
                std::string signature;
                if (OCIConnectionUtils::SignWithRSA_SHA256(file, "x", pass, keyError, signature) || !keyError)
                    ++failures;
            }
        }
        _exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string printed;
    ASSERT_FALSE(CWzFile::ReadWholeFile(out, printed).IsError());
    EXPECT_FALSE(JTString::FindString(printed, "phrase", true)) << printed;
}

TEST_F(SigningTest, RsaClassContract) {
    unsigned char digest[NqcSHA256::DIGEST_SIZE];
    NqcSHA256 sha;
    sha.addData("x", 1);
    sha.finish(digest);

    NqcRSA rsa;
    EXPECT_EQ(rsa.getModSize(), 0u);
    EXPECT_THROW(rsa.sign(digest, sizeof(digest)), NqException);

    rsa.setPriKeyPEM(s_keys->pkcs8Pem, kPassPhrase);
    EXPECT_EQ(rsa.getModSize(), 256u);
    EXPECT_THROW(rsa.sign(digest, sizeof(digest) - 1), NqException);

    rsa.enablePadding(true);
    NqcBucket pss = rsa.sign(digest, sizeof(digest));
    EXPECT_TRUE(s_keys->Verify("x", pss.toString(), true));
    rsa.enablePadding(false);
    NqcBucket pkcs1 = rsa.sign(digest, sizeof(digest));
    EXPECT_EQ(pkcs1.size(), 256u);
    EXPECT_TRUE(s_keys->Verify("x", pkcs1.toString()));

    try {
        rsa.setPriKeyPEM(s_keys->traditionalPem, "wrong");
        FAIL() << "wrong pass phrase accepted";
    } catch (const NqException& e) {
        EXPECT_STREQ(e.what(), "Failed to import private key.");
    }
    // A failed import leaves no usable key behind.
    EXPECT_EQ(rsa.getModSize(), 0u);
}

TEST(Sha256Test, KnownAnswers) {
    struct Case {
        std::string data, base64;
    } cases[] = {
        {"", "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
        {"abc", "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE="},
    };
    for (const auto& c : cases) {
        std::string digest;
        ASSERT_TRUE(OCIConnectionUtils::DigestWithSHA256(c.data, digest));
        EXPECT_EQ(digest.size(), 32u);
        EXPECT_EQ(OCIConnectionUtils::Base64URLEncode(digest), c.base64) << c.data;

        // Piecewise input and a reused object give the same digest.
        NqcSHA256 sha;
        sha.addData("junk", 4);
        NqcBucket discard;
        sha.finish(discard);
        for (char ch : c.data) sha.addData(&ch, 1);
        NqcBucket bucket;
        sha.finish(bucket);
        EXPECT_EQ(bucket.toString(), digest);
    }
    NqcSHA256 sha;
    EXPECT_THROW(sha.addData("x", -1), NqException);
    EXPECT_THROW(sha.addData(nullptr, 1), NqException);
}

TEST(Base64Test, EncodesRfc4648Vectors) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},  // high bits, no sign extension
        {"\xfb\xff", "+/8="},
    };
    for (const auto& c : cases) EXPECT_EQ(OCIConnectionUtils::Base64URLEncode(c.bytes), c.text) << c.text;

    const unsigned char bytes[] = {0xfb, 0xff};
    EXPECT_EQ(OCIConnectionUtils::Base64EncodeWithEncodeString(
                  bytes, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              "-_8=");
    EXPECT_EQ(OCIConnectionUtils::Base64EncodeWithEncodeString(bytes, -1, std::string(64, 'A')), "");
    EXPECT_EQ(OCIConnectionUtils::Base64EncodeWithEncodeString(bytes, 2, "ABC"), "");

    std::string digest(32, '\x5a');
    std::string text = OCIConnectionUtils::Base64URLEncode(digest);
    EXPECT_EQ(text.size(), 44u);
    EXPECT_EQ(text.back(), '=');
    EXPECT_NE(text[42], '=');
}

TEST(HttpDateTest, FormatsImfFixdate) {
    struct Case {
        time_t when;
        const char* text;
    } cases[] = {
        {784887151, "Tue, 15 Nov 1994 08:12:31 GMT"},
        {946684800, "Sat, 01 Jan 2000 00:00:00 GMT"},
        {951868799, "Tue, 29 Feb 2000 23:59:59 GMT"},
        {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
    };
    for (const auto& c : cases) {
        struct tm utc = {};
        ASSERT_TRUE(gmtime_r(&c.when, &utc));
        EXPECT_EQ(OCIConnectionUtils::asctimeBMC(utc), c.text);
        VirtualClock clock(c.when);
        std::string now = OCIConnectionUtils::GetCurrentGMTTimeString();
        EXPECT_EQ(now, c.text);
        EXPECT_EQ(now.size(), 29u);
    }
    struct tm bogus = {};
    bogus.tm_wday = 9;
    bogus.tm_mon = -1;
    EXPECT_EQ(OCIConnectionUtils::asctimeBMC(bogus), "???, 00 ??? 1900 00:00:00 GMT");
}

TEST(KeyFilePathTest, BareNamesLiveUnderTheBaseDirectory) {
    struct Case {
        const char* base;  // nullptr: no setting
        const char* name;
        const char* path;
    } cases[] = {
        {"/opt/base", "oci_api_key.pem", "/opt/base/certificates/external/oci_api_key.pem"},
        {"/opt/base/", "oci_api_key.pem", "/opt/base/certificates/external/oci_api_key.pem"},
        {nullptr, "oci_api_key.pem", "certificates/external/oci_api_key.pem"},
        {"/opt/base", "/etc/keys/k.pem", "/etc/keys/k.pem"},
        {"/opt/base", "keys/k.pem", "keys/k.pem"},
        {"/opt/base", "./k.pem", "./k.pem"},
    };
    for (const auto& c : cases) {
        ScopedConfig config;
        if (c.base) config.Set("Base", "dBASEHOME", c.base);
        EXPECT_EQ(OCIConnectionUtils::GetFullKeyFilePath(c.name), c.path) << c.name;
    }
}

}  // namespace
