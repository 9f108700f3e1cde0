/*
 * Checks a request's Signature authorization header against the rules on what must be signed, and
 * then against the RSA key registered for its keyId. VerifyOciSignature runs the checks in turn
 * and returns through reject at the first failure: header syntax, parameters, key, list of signed
 * headers, date, body headers and, last, the signature. The signing string is rebuilt from the
 * received headers in the order the client listed them, because any other order gives different
 * bytes. No state is kept between calls, and the current time is passed in, so the caller controls
 * the clock.
 */
#include "fakecloud/OciSignatureVerifier.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace fakecloud {

namespace {

const char kNotAuthenticated[] = "NotAuthenticated";
const std::string kObjectStorageHostPrefix = "objectstorage.";
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// keyId stays empty for rejections made before the header's parameters have been read.
SignatureCheck reject(std::string message, std::string keyId = std::string()) {
    SignatureCheck r;
    r.code = kNotAuthenticated;
    r.message = std::move(message);
    r.keyId = std::move(keyId);
    return r;
}

// Parses `Signature a="x",b="y"`; false on any syntax fault or repeated name.
bool parseAuthorization(const std::string& value, std::map<std::string, std::string>& params, std::string& error) {
    std::string v = trim(value);
    const std::string scheme = "signature ";
    if (v.size() < scheme.size() || lower(v.substr(0, scheme.size())) != scheme) {
        error = "The authorization header does not use the Signature scheme";
        return false;
    }
    size_t i = scheme.size();
    // Alternates between wanting a parameter and wanting a comma. `a="x" b="y"` breaks off at b,
    // and `a="x",` ends while a parameter is still expected; the test after the loop reports both.
    bool expectParam = true;
    while (i < v.size()) {
        if (v[i] == ' ') {
            ++i;
            continue;
        }
        if (!expectParam) {
            if (v[i] != ',') break;
            ++i;
            expectParam = true;
            continue;
        }
        size_t eq = v.find('=', i);
        if (eq == std::string::npos || eq + 1 >= v.size() || v[eq + 1] != '"') break;
        std::string name = trim(v.substr(i, eq - i));
        // The value runs to the next quote, with no escapes. An "=" inside it, such as Base64
        // padding, does no harm, because the search for "=" starts at the parameter's name.
        size_t close = v.find('"', eq + 2);
        if (name.empty() || close == std::string::npos) break;
        // emplace refuses a name already present, so a repeated parameter is an error and neither
        // value silently wins. Names are compared with case.
        if (!params.emplace(name, v.substr(eq + 2, close - eq - 2)).second) {
            error = "The authorization header repeats the parameter " + name;
            return false;
        }
        i = close + 1;
        expectParam = false;
    }
    // Each break above leaves i short of the end, so this one test catches every syntax fault
    // inside the loop.
    if (i < v.size() || (expectParam && !params.empty())) {
        error = "The authorization header is malformed";
        return false;
    }
    return true;
}

bool base64Decode(const std::string& text, std::string& out) {
    out.clear();
    if (text.empty() || text.size() % 4 != 0) return false;
    // acc gathers six bits per character and bits counts those not yet written. For "TWFu", T and
    // W give 12 bits: the top 8 go out as "M" and 4 wait for the next character; the result is
    // "Man".
    uint32_t acc = 0;
    int bits = 0;
    size_t pad = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=') {
            // Padding may stand only in the last two places, and nothing else may follow it:
            // "AB=C" fails at C.
            if (i < text.size() - 2) return false;
            ++pad;
            continue;
        }
        if (pad) return false;
        const char* p = strchr(kBase64, c);
        // strchr also finds the terminating zero of kBase64, so a zero byte in the text has to be
        // refused separately.
        if (!p || c == '\0') return false;
        acc = (acc << 6) | static_cast<uint32_t>(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return pad <= 2;
}

std::string base64Encode(const unsigned char* data, size_t len) {
    // Four characters for every three bytes begun, plus one for the zero that EVP_EncodeBlock
    // appends. A digest of 32 bytes needs 45, and the resize then cuts it to 44.
    std::string out(4 * ((len + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), data, static_cast<int>(len));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

bool verifyRsaSha256(const std::string& publicPem, const std::string& data, const std::string& signature,
                     std::string& error) {
    // The BIO reads publicPem in place without copying it, so the string has to outlive the BIO.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    bool ok = false;
    if (!key) {
        error = "The registered public key cannot be read";
    } else if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        error = "The signature cannot be checked";
    } else {
        // Only 1 means a match; OpenSSL returns 0 for a wrong signature and may return a negative
        // value for other errors, so a plain truth test would accept those.
        ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                              reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
        if (!ok) error = "The signature does not match the signing string";
    }
    // OpenSSL's error queue belongs to the thread; entries left by a failed check could be taken
    // for errors of a later, unrelated call.
    ERR_clear_error();
    return ok;
}

// All values of one header, joined as the signature scheme joins them.
bool headerValue(const HeaderMap& headers, const std::string& name, std::string& value) {
    auto range = headers.equal_range(name);
    // value is left untouched when the header is absent, so callers that reuse a variable must
    // test the result or clear it.
    if (range.first == range.second) return false;
    value.clear();
    for (auto it = range.first; it != range.second; ++it) {
        // Two lines with the values "a" and "b" become "a, b", each trimmed first.
        if (it != range.first) value += ", ";
        value += trim(it->second);
    }
    return true;
}

}  // namespace

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    // Keys that differ only in case are neither less nor greater than each other, so a map ordered
    // by this treats them as equal.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::string ContentSha256(const std::string& body) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // An empty result means that hashing failed. An empty body still has a digest and gives 44
    // characters like any other.
    if (EVP_Digest(body.data(), body.size(), digest, &len, EVP_sha256(), nullptr) != 1) return std::string();
    return base64Encode(digest, len);
}

bool ParseImfFixdate(const std::string& text, time_t& out) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    if (text.size() != 29 || text.compare(3, 2, ", ") != 0 || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':' || text.compare(25, 4, " GMT") != 0)
        return false;
    // Accepts digits only, so a sign or a space within a field is refused. The length test above
    // keeps each fixed position inside the text.
    auto number = [&](size_t pos, size_t len, int& v) {
        v = 0;
        for (size_t i = pos; i < pos + len; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
            v = v * 10 + (text[i] - '0');
        }
        return true;
    };
    // -1 marks a name that was not found; the names must match exactly, with case.
    int wday = -1, mon = -1;
    for (int i = 0; i < 7; ++i)
        if (text.compare(0, 3, kDays[i]) == 0) wday = i;
    for (int i = 0; i < 12; ++i)
        if (text.compare(8, 3, kMonths[i]) == 0) mon = i;
    struct tm t = {};
    if (wday < 0 || mon < 0 || !number(5, 2, t.tm_mday) || !number(12, 4, t.tm_year) || !number(17, 2, t.tm_hour) ||
        !number(20, 2, t.tm_min) || !number(23, 2, t.tm_sec))
        return false;
    if (t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 60) return false;
    // struct tm counts years from 1900, so 1994 becomes 94.
    t.tm_year -= 1900;
    t.tm_mon = mon;
    // timegm reads the fields as UTC; mktime would apply the machine's time zone and shift the
    // result.
    time_t when = timegm(&t);
    struct tm check = {};
    // Rejects dates such as 31 Feb and a weekday that does not fit the date.
    if (!gmtime_r(&when, &check) || check.tm_mday != t.tm_mday || check.tm_wday != wday) return false;
    out = when;
    return true;
}

SignatureCheck VerifyOciSignature(const std::string& method, const std::string& target, const HeaderMap& headers,
                                  const std::string& body, const PublicKeyMap& keys, time_t now) {
    // Several authorization headers are refused as well as none, so there is no question of which
    // one counts.
    if (headers.count("authorization") != 1) return reject("The request carries no single authorization header");
    std::map<std::string, std::string> params;
    std::string error;
    if (!parseAuthorization(headers.find("authorization")->second, params, error)) return reject(error);

    // Presence is settled here, so the params[...] lookups below read existing entries and do not
    // insert empty ones.
    for (const char* required : {"version", "keyId", "algorithm", "headers", "signature"})
        if (!params.count(required)) return reject(std::string("The authorization header lacks ") + required);
    // From here on each rejection carries the keyId, so the caller can tell which key the request
    // claimed.
    const std::string keyId = params["keyId"];
    if (params["version"] != "1") return reject("Unsupported signature version " + params["version"], keyId);
    if (params["algorithm"] != "rsa-sha256") return reject("Unsupported algorithm " + params["algorithm"], keyId);
    auto key = keys.find(keyId);
    if (key == keys.end()) return reject("Unknown keyId " + keyId, keyId);

    std::vector<std::string> signedHeaders;
    {
        // Lower case is needed twice: for the lookups in listed and for the names written into the
        // signing string. Repeated spaces in the list yield no empty names.
        std::string list = lower(params["headers"]);
        size_t pos = 0;
        while (pos < list.size()) {
            size_t end = list.find(' ', pos);
            if (end == std::string::npos) end = list.size();
            if (end > pos) signedHeaders.push_back(list.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    // The set answers whether a name was signed; the vector is kept beside it because the signing
    // string needs the client's order and any repeats.
    std::set<std::string> listed(signedHeaders.begin(), signedHeaders.end());
    const std::string lowerMethod = lower(method);
    const bool bodyMethod = lowerMethod == "post" || lowerMethod == "put" || lowerMethod == "patch";
    // Shared by the header reads below, each of which overwrites it when its header is present.
    std::string value;
    // The service lets an object's upload leave its body out of the signature,
    // and takes the object's content type as it comes.
    const bool objectUpload = lowerMethod == "put" && headerValue(headers, "host", value) &&
                              lower(value).compare(0, kObjectStorageHostPrefix.size(), kObjectStorageHostPrefix) == 0;
    // Clients that cannot set Date sign "x-date" instead.
    const std::string dateHeader = listed.count("x-date") ? "x-date" : "date";
    // A GET must sign the date, the request target and the host. A POST must add the three body
    // headers, while a PUT to an object storage host need not.
    std::vector<std::string> required = {dateHeader, "(request-target)", "host"};
    if (bodyMethod && !objectUpload)
        required.insert(required.end(), {"content-length", "content-type", "x-content-sha256"});
    for (const auto& name : required)
        if (!listed.count(name)) return reject("The signed headers do not include " + name, keyId);

    std::string date;
    time_t when = 0;
    if (!headerValue(headers, dateHeader, date) || !ParseImfFixdate(date, when))
        return reject("The " + dateHeader + " header is missing or not an HTTP date: [" + date + "]", keyId);
    // The limit holds in both directions and is inclusive: a difference of exactly
    // kMaxClockSkewSeconds still passes.
    if (when > now + kMaxClockSkewSeconds || when < now - kMaxClockSkewSeconds)
        return reject(
            "The " + dateHeader + " header [" + date + "] is more than five minutes away from the server time", keyId);

    if (bodyMethod && !objectUpload && listed.count("content-type")) {
        // Without the clear, value could still hold the host read above.
        if (!headerValue(headers, "content-type", value)) value.clear();
        // Parameters are cut off before comparing, so "application/json; charset=utf-8" passes;
        // without a ";" the whole value is used.
        const std::string mediaType = lower(trim(value.substr(0, value.find(';'))));
        if (mediaType != "application/json")
            return reject("content-type [" + value + "] is not application/json", keyId);
    }
    // Tested whenever the client signed it, even where it is not required, as for an object
    // upload. The same goes for content-length below.
    if (listed.count("x-content-sha256")) {
        if (!headerValue(headers, "x-content-sha256", value) || value != ContentSha256(body))
            return reject("x-content-sha256 [" + value + "] does not match the body", keyId);
    }
    if (listed.count("content-length")) {
        // Compared as text, so "007" does not pass for a body of 7 bytes.
        if (!headerValue(headers, "content-length", value) || value != std::to_string(body.size()))
            return reject(
                "content-length [" + value + "] does not match the body length " + std::to_string(body.size()), keyId);
    }

    std::string signingString;
    for (const auto& name : signedHeaders) {
        // The newline goes between lines and not after the last one; an extra one would change the
        // signed bytes.
        if (!signingString.empty()) signingString += "\n";
        if (name == "(request-target)") {
            // This entry is no real header: it is built from the method in lower case and the
            // target unchanged, as in "(request-target): get /n/?limit=5".
            signingString += "(request-target): " + lowerMethod + " " + target;
            continue;
        }
        // A listed header that did not arrive is reported by name here, which says more than the
        // signature mismatch it would otherwise cause.
        if (!headerValue(headers, name, value)) return reject("The signed header " + name + " is missing", keyId);
        signingString += name + ": " + value;
    }

    std::string signature;
    // Decoded only now, so a request with several faults is reported for its missing headers or
    // wrong date before its signature.
    if (!base64Decode(params["signature"], signature)) return reject("The signature is not Base64", keyId);
    if (!verifyRsaSha256(key->second, signingString, signature, error)) return reject(error, keyId);

    SignatureCheck ok;
    ok.ok = true;
    ok.keyId = keyId;
    return ok;
}

}  // namespace fakecloud
