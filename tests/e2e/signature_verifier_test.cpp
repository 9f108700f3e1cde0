#include <gtest/gtest.h>

#include <functional>

#include "fakecloud/OciSignatureVerifier.h"
#include "host/JTString.h"
#include "support/TestSupport.h"
#include "transport/OCIConnectionUtils.h"

using namespace fakecloud;
using namespace ocsdk_test;

namespace {

const time_t kNow = 1700000000;
const char kKeyId[] = "ocid1.tenancy.oc1..t/ocid1.user.oc1..u/aa:bb:cc";
const char kHost[] = "iaas.us-phoenix-1.example.test";

struct Request {
    std::string method;  // upper case, as received
    std::string target;
    HeaderMap headers;
    std::string body;
};

// Signs a request with the library's signing utilities the way an OCI
// connection does, so the verifier checks the real output.
class VerifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pair = new TestKeyPair(GenerateTestKeyPair());
        s_dir = new TempDir();
        s_keyFile = s_dir->Write("key.pem", s_pair->privatePem);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        delete s_pair;
    }

    static Request Sign(const std::string& method, const std::string& target, const std::string& body,
                        time_t when = kNow) {
        VirtualClock clock(when);
        Request r{method, target, {}, body};
        std::string lower = method;
        JTString::ToLower(lower);
        std::string date = OCIConnectionUtils::GetCurrentGMTTimeString();
        std::string list = "date (request-target) host";
        std::string signing = "date: " + date + "\n(request-target): " + lower + " " + target + "\nhost: " + kHost;
        r.headers = {{"Date", date}, {"Host", kHost}, {"Accept", "application/json"}};
        if (lower == "post" || lower == "put" || lower == "patch") {
            std::string digest;
            EXPECT_TRUE(OCIConnectionUtils::DigestWithSHA256(body, digest));
            std::string sha = OCIConnectionUtils::Base64URLEncode(digest);
            std::string length = std::to_string(body.size());
            signing += "\ncontent-length: " + length + "\ncontent-type: application/json\nx-content-sha256: " + sha;
            list += " content-length content-type x-content-sha256";
            r.headers.insert({{"Content-Length", length}, {"content-type", "application/json"}, {"X-Content-SHA256", sha}});
        }
        bool keyError = false;
        std::string signature;
        EXPECT_TRUE(OCIConnectionUtils::SignWithRSA_SHA256(s_keyFile, signing, "", keyError, signature));
        r.headers.insert({"Authorization", "Signature version=\"1\",algorithm=\"rsa-sha256\",headers=\"" + list +
                                               "\",keyId=\"" + kKeyId + "\",signature=\"" +
                                               OCIConnectionUtils::Base64URLEncode(signature) + "\""});
        return r;
    }

    static SignatureCheck Check(const Request& r, time_t now = kNow) {
        return VerifyOciSignature(r.method, r.target, r.headers, r.body, {{kKeyId, s_pair->publicPem}}, now);
    }

    static void SetHeader(Request& r, const std::string& name, const std::string& value) {
        r.headers.erase(name);
        r.headers.insert({name, value});
    }

    static TestKeyPair* s_pair;
    static TempDir* s_dir;
    static std::string s_keyFile;
};

TestKeyPair* VerifierTest::s_pair = nullptr;
TempDir* VerifierTest::s_dir = nullptr;
std::string VerifierTest::s_keyFile;

TEST_F(VerifierTest, AcceptsSignedRequests) {
    struct Case {
        const char* method;
        const char* target;
        const char* body;
    } cases[] = {
        {"GET", "/20160918/instances?compartmentId=ocid1.compartment.oc1..c&limit=50", ""},
        {"DELETE", "/20160918/volumes/ocid1.volume.oc1..v", ""},
        {"POST", "/20160918/volumes", "{\"displayName\":\"data\",\"sizeInGBs\":50}"},
        {"POST", "/20160918/instances/ocid1.instance.oc1..i/actions", ""},
        {"PUT", "/20160918/volumes/ocid1.volume.oc1..v", "{\"displayName\":\"renamed\"}"},
    };
    for (const auto& c : cases) {
        SignatureCheck r = Check(Sign(c.method, c.target, c.body));
        EXPECT_TRUE(r.ok) << c.method << " " << c.target << ": " << r.message;
        EXPECT_EQ(r.keyId, kKeyId);
    }
    // Clock skew up to five minutes either way is tolerated.
    EXPECT_TRUE(Check(Sign("GET", "/x", ""), kNow + kMaxClockSkewSeconds).ok);
    EXPECT_TRUE(Check(Sign("GET", "/x", ""), kNow - kMaxClockSkewSeconds).ok);
}

TEST_F(VerifierTest, AcceptsParametersInAnyOrder) {
    Request r = Sign("GET", "/20160918/images", "");
    std::string auth = r.headers.find("authorization")->second;
    auto param = [&](const std::string& name) {
        size_t b = auth.find(name + "=\"");
        size_t e = auth.find('"', b + name.size() + 2);
        return auth.substr(b, e - b + 1);
    };
    SetHeader(r, "authorization",
              "Signature " + param("signature") + ", " + param("keyId") + "," + param("headers") + "," +
                  param("algorithm") + "," + param("version"));
    SignatureCheck result = Check(r);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(VerifierTest, RejectsTamperedOrIncompleteRequests) {
    const std::string body = "{\"displayName\":\"data\"}";
    struct Case {
        const char* name;
        std::function<void(Request&)> change;
        time_t now;
        const char* messagePart;
    } cases[] = {
        {"changed target", [](Request& r) { r.target = "/20160918/volumes?limit=1"; }, kNow, "signature does not match"},
        {"changed method", [](Request& r) { r.method = "PUT"; }, kNow, "signature does not match"},
        {"changed body", [](Request& r) { r.body = "{\"displayName\":\"evil\"}"; }, kNow, "x-content-sha256"},
        {"changed body with matching digest",
         [](Request& r) {
             r.body = "{}";
             SetHeader(r, "x-content-sha256", ContentSha256(r.body));
             SetHeader(r, "content-length", "2");
         },
         kNow, "signature does not match"},
        {"wrong content length", [](Request& r) { SetHeader(r, "Content-Length", "1"); }, kNow, "content-length"},
        {"changed host", [](Request& r) { SetHeader(r, "Host", "evil.example"); }, kNow, "signature does not match"},
        {"date too old", [](Request&) {}, kNow + kMaxClockSkewSeconds + 1, "five minutes"},
        {"date in the future", [](Request&) {}, kNow - kMaxClockSkewSeconds - 1, "five minutes"},
        {"unparsable date", [](Request& r) { SetHeader(r, "date", "Tue, 14 Nov 2023 22:13:20 UTC"); }, kNow,
         "not an HTTP date"},
        {"unknown keyId",
         [](Request& r) {
             std::string& auth = r.headers.find("authorization")->second;
             auth.replace(auth.find("aa:bb:cc"), 8, "aa:bb:cd");
         },
         kNow, "Unknown keyId"},
        {"body headers not signed",
         [](Request& r) {
             std::string& auth = r.headers.find("authorization")->second;
             const std::string bodyHeaders = " content-length content-type x-content-sha256";
             auth.replace(auth.find(bodyHeaders), bodyHeaders.size(), "");
         },
         kNow, "do not include content-length"},
        {"other algorithm",
         [](Request& r) {
             std::string& auth = r.headers.find("authorization")->second;
             auth.replace(auth.find("rsa-sha256"), 10, "hmac-sha256");
         },
         kNow, "Unsupported algorithm"},
        {"corrupted signature",
         [](Request& r) {
             std::string& auth = r.headers.find("authorization")->second;
             size_t at = auth.find("signature=\"") + 11;
             auth[at] = auth[at] == 'A' ? 'B' : 'A';
         },
         kNow, "signature does not match"},
        {"no authorization", [](Request& r) { r.headers.erase("authorization"); }, kNow, "authorization"},
        {"other scheme", [](Request& r) { SetHeader(r, "authorization", "Bearer abc"); }, kNow, "Signature scheme"},
    };
    for (const auto& c : cases) {
        Request r = Sign("POST", "/20160918/volumes", body);
        c.change(r);
        SignatureCheck result = Check(r, c.now);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.code, "NotAuthenticated") << c.name;
        EXPECT_NE(result.message.find(c.messagePart), std::string::npos) << c.name << ": " << result.message;
    }
}

TEST(ImfFixdateTest, ParsesOnlyWellFormedDates) {
    time_t t = 0;
    EXPECT_TRUE(ParseImfFixdate("Tue, 15 Nov 1994 08:12:31 GMT", t));
    EXPECT_EQ(t, 784887151);
    for (const char* bad : {"Wed, 15 Nov 1994 08:12:31 GMT", "Tue, 15 Nov 1994 08:12:31 UTC",
                            "Tue, 31 Feb 1994 08:12:31 GMT", "Tue, 15 Nov 1994 8:12:31 GMT",
                            "Tuesday, 15-Nov-94 08:12:31 GMT", ""})
        EXPECT_FALSE(ParseImfFixdate(bad, t)) << bad;
}

}  // namespace
