/*
 * Signs requests with the library's own signing utilities and passes them to VerifyOciSignature,
 * to pin down what the fake cloud's verifier accepts and how it words each refusal. Sign builds a
 * valid request for a given moment and signing style, a test may then alter it, and Check verifies
 * it against one known key at a chosen time. The tables of cases share this path: accepted forms
 * must give ok, refused ones the code NotAuthenticated and a telling part of the message. The key
 * pair and its file are set up once for the whole suite, before any call of Sign or Check. The
 * last test exercises the date parser on its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "fakecloud/OciSignatureVerifier.h"
#include "host/JTString.h"
#include "support/TestKeys.h"
#include "support/TestSupport.h"
#include "transport/OCIConnectionUtils.h"

using namespace fakecloud;
using namespace ocsdk_test;

namespace {

// As an HTTP date this is Tue, 14 Nov 2023 22:13:20 GMT. The "unparsable date" case sends the same
// moment with UTC at its end, so only the zone name can be what is refused.
const time_t kNow = 1700000000;
const char kKeyId[] = "ocid1.tenancy.oc1..t/ocid1.user.oc1..u/aa:bb:cc";
const char kHost[] = "iaas.us-phoenix-1.example.test";
// Requests signed for this host with an upload path may leave the body headers unsigned or carry
// another content type; the tests for kHost show the stricter rules.
const char kObjectHost[] = "objectstorage.us-phoenix-1.example.test";
const char kObjectPath[] = "/n/ns/b/bucket/o/disk.img";

// What the verifier is given, as plain fields, so that a test can change one part after signing
// and leave the signature as it was.
struct Request {
    std::string method;  // upper case, as received
    std::string target;
    HeaderMap headers;
    std::string body;
};

// How a client signs: the library's way by default, or another client's.
struct Signer {
    // The host goes into both the signed text and the sent header; changing it later through
    // SetHeader breaks the signature.
    std::string host = kHost;
    bool xDate = false;       // sign "x-date" in place of "date"
    // When false, the body headers are still sent, but neither listed nor signed.
    bool bodyHeaders = true;  // sign the body headers of a body method
    std::string contentType = "application/json";
    std::string version = "1";  // empty: no version parameter
};

// Signs a request with the library's signing utilities the way an OCI
// connection does, so the verifier checks the real output.
class VerifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The pair is borrowed from SharedTestKey and is not deleted here. Only the directory
        // belongs to the suite, and it has to last until the last test, as every Sign reads the
        // private key from s_keyFile.
        s_pair = &SharedTestKey();
        s_dir = new TempDir();
        s_keyFile = s_dir->Write("key.pem", s_pair->privatePem);
    }
    static void TearDownTestSuite() { delete s_dir; }

    // Builds the signed lines first, then derives the sent headers, the headers list and the
    // signing text from that one vector, so the three agree in names and order. The verifier can
    // rebuild the text only if the list gives the order in which the lines were signed.
    static Request Sign(const std::string& method, const std::string& target, const std::string& body,
                        time_t when = kNow, const Signer& how = Signer()) {
        // Has to be in place before GetCurrentGMTTimeString is called below, as the signed date
        // must be that of "when" and not the real time.
        VirtualClock clock(when);
        Request r{method, target, {}, body};
        std::string lower = method;
        // The request target is signed with the method in lower case, while Request keeps it in
        // upper case: GET on /x is signed as "get /x".
        JTString::ToLower(lower);
        std::vector<std::pair<std::string, std::string>> signedLines = {
            {how.xDate ? "x-date" : "date", OCIConnectionUtils::GetCurrentGMTTimeString()},
            {"(request-target)", lower + " " + target},
            {"host", how.host}};
        // Only these methods get body headers. A GET or DELETE signs just the date, the target and
        // the host, even if a body is passed.
        if (lower == "post" || lower == "put" || lower == "patch") {
            std::string digest;
            // EXPECT and not ASSERT, here and below: the ASSERT macros return without a value,
            // which a function returning a Request can't do.
            EXPECT_TRUE(OCIConnectionUtils::DigestWithSHA256(body, digest));
            const std::vector<std::pair<std::string, std::string>> bodyLines = {
                {"content-length", std::to_string(body.size())},
                {"content-type", how.contentType},
                {"x-content-sha256", OCIConnectionUtils::Base64URLEncode(digest)}};
            for (const auto& line : bodyLines) {
                // Signed lines reach r.headers in the loop further down; unsigned ones have to be
                // added here or they would not be sent at all.
                if (how.bodyHeaders)
                    signedLines.push_back(line);
                else
                    r.headers.insert(line);
            }
        }
        r.headers.insert({"Accept", "application/json"});
        std::string list, signing;
        for (const auto& line : signedLines) {
            // "(request-target)" is a pseudo-header: it is listed and signed, but the verifier
            // takes its value from the method and target, so it is not sent.
            if (line.first != "(request-target)") r.headers.insert(line);
            list += (list.empty() ? "" : " ") + line.first;
            // Lines are joined by a newline with none after the last, since one byte more would
            // give another signature. GET /x at kNow gives "date: Tue, 14 Nov 2023 22:13:20 GMT",
            // then "(request-target): get /x", then the "host: " line.
            signing += (signing.empty() ? "" : "\n") + line.first + ": " + line.second;
        }
        bool keyError = false;
        std::string signature;
        EXPECT_TRUE(OCIConnectionUtils::SignWithRSA_SHA256(s_keyFile, signing, "", keyError, signature));
        // An empty version drops the whole parameter together with its comma, so that a missing
        // version can be told from an unsupported one.
        const std::string version = how.version.empty() ? "" : "version=\"" + how.version + "\",";
        r.headers.insert({"Authorization", "Signature " + version + "algorithm=\"rsa-sha256\",headers=\"" + list +
                                               "\",keyId=\"" + kKeyId + "\",signature=\"" +
                                               OCIConnectionUtils::Base64URLEncode(signature) + "\""});
        return r;
    }

    // The key table holds the single entry kKeyId, so any other keyId in the header is unknown.
    // "now" is the verifier's time and is independent of the time of signing, which is how the
    // skew cases are made.
    static SignatureCheck Check(const Request& r, time_t now = kNow) {
        return VerifyOciSignature(r.method, r.target, r.headers, r.body, {{kKeyId, s_pair->publicPem}}, now);
    }

    // The erase is needed because insert alone leaves an existing value in place. Lookups ignore
    // case: Sign stores "Authorization" and the tests find "authorization".
    static void SetHeader(Request& r, const std::string& name, const std::string& value) {
        r.headers.erase(name);
        r.headers.insert({name, value});
    }

    static const TestKey* s_pair;
    static TempDir* s_dir;
    static std::string s_keyFile;
};

const TestKey* VerifierTest::s_pair = nullptr;
TempDir* VerifierTest::s_dir = nullptr;
std::string VerifierTest::s_keyFile;

// Covers a target with a query string, methods with and without body headers, and a POST with an
// empty body, which still signs a content-length of 0 and the digest of no bytes.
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
    // The limit itself is still accepted on both sides; the rejecting test goes one second beyond
    // it.
    EXPECT_TRUE(Check(Sign("GET", "/x", ""), kNow - kMaxClockSkewSeconds).ok);
}

TEST_F(VerifierTest, AcceptsParametersInAnyOrder) {
    Request r = Sign("GET", "/20160918/images", "");
    std::string auth = r.headers.find("authorization")->second;
    // Cuts out one parameter with its name and both quotes. For keyId the search for the closing
    // quote starts 7 characters after b, past the 5 of the name, the equals sign and the opening
    // quote; otherwise it would find the opening one.
    auto param = [&](const std::string& name) {
        size_t b = auth.find(name + "=\"");
        size_t e = auth.find('"', b + name.size() + 2);
        return auth.substr(b, e - b + 1);
    };
    // Puts the signature first and the version last and mixes ", " with ",". The order of
    // parameters is no part of the signed text, so the old signature still holds.
    SetHeader(r, "authorization",
              "Signature " + param("signature") + ", " + param("keyId") + "," + param("headers") + "," +
                  param("algorithm") + "," + param("version"));
    SignatureCheck result = Check(r);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(VerifierTest, RejectsTamperedOrIncompleteRequests) {
    const std::string body = "{\"displayName\":\"data\"}";
    // Each row is one change to a request that would otherwise pass, plus the verifier's time and
    // a part of the expected message. The message matters: without it a row could pass because the
    // request was refused for some unrelated reason.
    struct Case {
        const char* name;
        std::function<void(Request&)> change;
        time_t now;
        const char* messagePart;
    } cases[] = {
        {"changed target", [](Request& r) { r.target = "/20160918/volumes?limit=1"; }, kNow,
         "signature does not match"},
        {"changed method", [](Request& r) { r.method = "PUT"; }, kNow, "signature does not match"},
        {"changed body", [](Request& r) { r.body = "{\"displayName\":\"evil\"}"; }, kNow, "x-content-sha256"},
        {"changed body with matching digest",
         [](Request& r) {
             // The digest and the length are made to fit the new two-byte body, so the body checks
             // pass and only the signature over the old header values can give the change away.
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
             // Changes the last character of the key's fingerprint and keeps the length, so the
             // header stays well formed and only the key lookup fails.
             auth.replace(auth.find("aa:bb:cc"), 8, "aa:bb:cd");
         },
         kNow, "Unknown keyId"},
        {"body headers not signed",
         [](Request& r) {
             std::string& auth = r.headers.find("authorization")->second;
             // The names must stand in the order in which Sign adds them. The leading space goes
             // with them, leaving "date (request-target) host". The headers themselves are still
             // sent.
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
             // The 11 skips the name, the equals sign and the opening quote, so "at" is the first
             // character of the encoded signature.
             size_t at = auth.find("signature=\"") + 11;
             // Picks a letter that differs from the present one whatever that is, and that is
             // still valid in the encoding.
             auth[at] = auth[at] == 'A' ? 'B' : 'A';
         },
         kNow, "signature does not match"},
        {"no authorization", [](Request& r) { r.headers.erase("authorization"); }, kNow, "authorization"},
        {"other scheme", [](Request& r) { SetHeader(r, "authorization", "Bearer abc"); }, kNow, "Signature scheme"},
    };
    for (const auto& c : cases) {
        // Signed anew for every row, because the change works on the request in place and must not
        // reach the next row.
        Request r = Sign("POST", "/20160918/volumes", body);
        c.change(r);
        SignatureCheck result = Check(r, c.now);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.code, "NotAuthenticated") << c.name;
        EXPECT_NE(result.message.find(c.messagePart), std::string::npos) << c.name << ": " << result.message;
    }
}

// Signing forms that the service takes besides the library's.
TEST_F(VerifierTest, AcceptsTheOtherClientsForms) {
    Signer xDate;
    xDate.xDate = true;
    Signer libraryUpload;
    libraryUpload.host = kObjectHost;
    // Copied after the host was set, so this and the next signer are for the object-storage host
    // too and differ from libraryUpload in one setting each.
    Signer bareUpload = libraryUpload;
    bareUpload.bodyHeaders = false;
    Signer typedUpload = libraryUpload;
    typedUpload.contentType = "application/octet-stream";
    Signer charset;
    charset.contentType = "application/json; charset=utf-8";
    const std::string body = "{\"displayName\":\"data\"}";
    struct Case {
        const char* name;
        const char* method;
        const char* target;
        Signer how;
        time_t now;
    } cases[] = {
        {"x-date in place of date", "POST", "/20160918/volumes", xDate, kNow},
        {"x-date at the edge of the skew", "GET", "/20160918/volumes", xDate, kNow - kMaxClockSkewSeconds},
        {"object upload as the library signs it", "PUT", kObjectPath, libraryUpload, kNow},
        {"object upload without its body headers", "PUT", kObjectPath, bareUpload, kNow},
        {"object upload of another content type", "PUT", kObjectPath, typedUpload, kNow},
        {"json with a charset", "POST", "/20160918/volumes", charset, kNow},
    };
    for (const auto& c : cases) {
        // The same body goes with every row, also the GET, for which Sign adds no body headers.
        // Signing is always at kNow; only the verifier's time varies.
        SignatureCheck r = Check(Sign(c.method, c.target, body, kNow, c.how), c.now);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message;
    }
}

TEST_F(VerifierTest, RejectsFormsOutsideTheServicesRules) {
    Signer noVersion;
    noVersion.version.clear();
    Signer version2;
    version2.version = "2";
    Signer xDate;
    xDate.xDate = true;
    Signer textPlain;
    textPlain.contentType = "text/plain";
    Signer noBodyHeaders;
    noBodyHeaders.bodyHeaders = false;
    // The exception for uploads covers a PUT of an object and not every request to that host: a
    // POST there still has to sign its body headers.
    Signer objectNoBodyHeaders = noBodyHeaders;
    objectNoBodyHeaders.host = kObjectHost;
    Signer upload;
    upload.host = kObjectHost;
    const std::string body = "{\"displayName\":\"data\"}";
    // For rows whose fault lies in the signing itself. The loop calls "change" for every row, and
    // calling an empty std::function would throw.
    auto keep = [](Request&) {};
    struct Case {
        const char* name;
        const char* method;
        const char* target;
        Signer how;
        std::function<void(Request&)> change;
        time_t now;
        const char* messagePart;
    } cases[] = {
        {"no version", "GET", "/20160918/volumes", noVersion, keep, kNow, "lacks version"},
        {"version 2", "GET", "/20160918/volumes", version2, keep, kNow, "Unsupported signature version 2"},
        {"content type other than json", "POST", "/20160918/volumes", textPlain, keep, kNow,
         "[text/plain] is not application/json"},
        {"body headers left out of a PUT outside object storage", "PUT", "/20160918/volumes/v", noBodyHeaders, keep,
         kNow, "do not include content-length"},
        {"body headers left out of an object-storage POST", "POST", "/n/ns/b/bucket/actions/copyObject",
         objectNoBodyHeaders, keep, kNow, "do not include content-length"},
        {"signed upload body changed", "PUT", kObjectPath, upload, [](Request& r) { r.body = "other"; }, kNow,
         "x-content-sha256"},
        {"x-date too old", "GET", "/20160918/volumes", xDate, keep, kNow + kMaxClockSkewSeconds + 1, "x-date header ["},
        {"x-date signed, only date sent", "GET", "/20160918/volumes", xDate,
         [](Request& r) {
             // Taken as a copy, since the erase on the next line destroys the stored value. The
             // same date then comes back under the name "Date", which must not stand in for the
             // signed x-date.
             const std::string date = r.headers.find("x-date")->second;
             r.headers.erase("x-date");
             r.headers.insert({"Date", date});
         },
         kNow, "x-date header is missing"},
    };
    for (const auto& c : cases) {
        Request r = Sign(c.method, c.target, body, kNow, c.how);
        c.change(r);
        SignatureCheck result = Check(r, c.now);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.code, "NotAuthenticated") << c.name;
        EXPECT_NE(result.message.find(c.messagePart), std::string::npos) << c.name << ": " << result.message;
    }
}

TEST(ImfFixdateTest, ParsesOnlyWellFormedDates) {
    time_t t = 0;
    // The weekday is checked as well as the syntax: 15 Nov 1994 was a Tuesday, so the first bad
    // date differs only in its "Wed". The others have a wrong zone, a day that February lacks, an
    // hour of one digit, the older RFC 850 form and no text at all.
    EXPECT_TRUE(ParseImfFixdate("Tue, 15 Nov 1994 08:12:31 GMT", t));
    EXPECT_EQ(t, 784887151);
    for (const char* bad :
         {"Wed, 15 Nov 1994 08:12:31 GMT", "Tue, 15 Nov 1994 08:12:31 UTC", "Tue, 31 Feb 1994 08:12:31 GMT",
          "Tue, 15 Nov 1994 8:12:31 GMT", "Tuesday, 15-Nov-94 08:12:31 GMT", ""})
        EXPECT_FALSE(ParseImfFixdate(bad, t)) << bad;
}

}  // namespace
