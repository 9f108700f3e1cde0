/*
 * Produces the parts of a signed OCI request: SHA-256 digests, RSA signatures, Base64 text, the
 * GMT date and the path of the private key. SignWithRSA_SHA256 hashes the data and hands the raw
 * digest to SignDigestWithRSA, which reads the PEM file and signs with a key imported through a
 * cache. Digest and signing failures come back as false with a log line, and keyError tells a key
 * import failure from the others. The functions are static and keep no state between calls apart
 * from the log object and a cache that the caller passes in.
 */
#include "transport/OCIConnectionUtils.h"

#include <climits>
#include <exception>

#include "host/Clock.h"
#include "host/JTString.h"
#include "host/NQPlatformInfo.h"
#include "host/NqcCrypto.h"

OtEvent OCIConnectionUtils::c_otEvent;

namespace {

const char* const kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

bool OCIConnectionUtils::SignWithRSA_SHA256(const std::string& keyFile, const std::string& data,
                                            const std::string& passPhrase, bool& keyError, std::string& signature) {
    NqcRSAKeyCache once;
    return SignWithRSA_SHA256(keyFile, data, passPhrase, keyError, signature, once);
}

bool OCIConnectionUtils::SignWithRSA_SHA256(const std::string& keyFile, const std::string& data,
                                            const std::string& passPhrase, bool& keyError, std::string& signature,
                                            NqcRSAKeyCache& keys) {
    // Reset before hashing, so that a digest failure cannot leave the true of an earlier call in
    // the caller's variable.
    keyError = false;
    std::string digest;
    if (!DigestWithSHA256(data, digest)) {
        c_otEvent.DebugLvl(__PRETTY_FUNCTION__, 3, "Failed to calculate SHA256 digest");
        return false;
    }
    c_otEvent.DebugLvl(__PRETTY_FUNCTION__, 7, "SHA 256 digest length: %d", static_cast<int>(digest.size()));

    std::string result;
    if (!SignDigestWithRSA(digest, keyFile, passPhrase, keyError, result, keys)) {
        c_otEvent.DebugLvl(__PRETTY_FUNCTION__, 3, "Failed to sign SHA256 digest");
        return false;
    }
    c_otEvent.DebugLvl(__PRETTY_FUNCTION__, 7, "RSA signature length: %d", static_cast<int>(result.size()));
    // The caller's signature changes only on success; after a failure it still holds whatever it
    // held before.
    signature = result;
    return true;
}

bool OCIConnectionUtils::DigestWithSHA256(const std::string& data, std::string& digest) {
    try {
        NqcSHA256 sha;
        // The hash takes 32-bit lengths; larger data goes in pieces.
        const char* p = data.data();
        size_t left = data.size();
        // The body runs at least once, so empty data is still hashed, as one piece of length 0.
        // Data of 3,000,000,000 bytes goes in as 2,147,483,647 and then 852,516,353 bytes.
        do {
            size_t piece = left > static_cast<size_t>(INT32_MAX) ? static_cast<size_t>(INT32_MAX) : left;
            sha.addData(p, static_cast<int32_t>(piece));
            p += piece;
            left -= piece;
        } while (left > 0);
        unsigned char out[NqcSHA256::DIGEST_SIZE];
        sha.finish(out);
        // The length is given explicitly because the raw digest may contain zero bytes, at which a
        // plain C string copy would stop.
        digest.assign(reinterpret_cast<const char*>(out), sizeof(out));
        return true;
    } catch (const NqException&) {
        c_otEvent.Error(__PRETTY_FUNCTION__, "Failed to calculate disgest.");
        return false;
    }
}

bool OCIConnectionUtils::SignDigestWithRSA(const std::string& digest, const std::string& keyFile,
                                           const std::string& passPhrase, bool& keyError, std::string& signature) {
    NqcRSAKeyCache once;
    return SignDigestWithRSA(digest, keyFile, passPhrase, keyError, signature, once);
}

bool OCIConnectionUtils::SignDigestWithRSA(const std::string& digest, const std::string& keyFile,
                                           const std::string& passPhrase, bool& keyError, std::string& signature,
                                           NqcRSAKeyCache& keys) {
    keyError = false;
    // Read afresh every time so that a replaced key takes effect at once.
    std::string pem;
    CWzError err = CWzFile::ReadWholeFile(keyFile, pem);
    // An unreadable file leaves keyError false, so callers do not blame the pass phrase for it.
    // The buffer is cleansed here too, in case part of the key was read.
    if (err.IsError()) {
        c_otEvent.Error(__PRETTY_FUNCTION__, "Failed to read private key file. Error[%s]", err.AsString().c_str());
        NqcCleanse(pem);
        return false;
    }
    try {
        // The PEM text is needed only for the import, so this copy is cleansed before signing; the
        // catch block does the same when the import throws.
        const NqcRSA& rsa = keys.import(pem, passPhrase);
        NqcCleanse(pem);
        NqcBucket result = rsa.sign(reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
        signature = result.toString();
        return true;
    } catch (const std::exception& e) {
        NqcCleanse(pem);
        // The exception's text is the only sign of what went wrong: keyError is set when it
        // contains NQC_KEY_IMPORT_FAILED and stays false for other exceptions.
        if (JTString::FindString(e.what(), NQC_KEY_IMPORT_FAILED)) keyError = true;
        c_otEvent.Error(__PRETTY_FUNCTION__, "Failed to sign the digest.");
        return false;
    }
}

std::string OCIConnectionUtils::Base64EncodeWithEncodeString(const unsigned char* bytes, int32_t len,
                                                             const std::string& alphabet) {
    std::string out;
    // Below, 6-bit values from 0 to 63 index the alphabet, so one with fewer than 64 characters
    // would be read past its end.
    if (len <= 0 || !bytes || alphabet.size() < 64) return out;
    size_t n = static_cast<size_t>(len);
    out.reserve((n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // Three bytes form one 24-bit number that is cut into four 6-bit indexes. "Man" is
        // 0x4D616E, giving 19, 22, 5 and 46, which is "TWFu" in the standard alphabet.
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | uint32_t(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    size_t rest = n - i;
    if (rest > 0) {
        // One or two bytes are left over; the missing ones count as zero bits and "=" fills the
        // group up to four characters. "M" becomes "TQ==" and "Ma" becomes "TWE=".
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string OCIConnectionUtils::Base64URLEncode(const std::string& bytes) {
    // A larger size would not survive the cast to int32_t, so the result is empty instead of the
    // encoding of a wrong length.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return std::string();
    return Base64EncodeWithEncodeString(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int32_t>(bytes.size()), kBase64Alphabet);
}

std::string OCIConnectionUtils::asctimeBMC(const struct tm& utc) {
    // Fixed English names keep the HTTP date independent of the process locale, which strftime
    // would follow.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = utc.tm_wday >= 0 && utc.tm_wday < 7 ? kDays[utc.tm_wday] : "???";
    const char* month = utc.tm_mon >= 0 && utc.tm_mon < 12 ? kMonths[utc.tm_mon] : "???";
    // tm_year counts from 1900, so 94 prints as 1994; it is widened before the addition so that
    // the sum cannot overflow an int. The precision of .2 pads day and time to two digits, as in
    // "08:05:09".
    return JTString::Format("%.3s, %.2d %.3s %lld %.2d:%.2d:%.2d GMT", day, utc.tm_mday, month,
                            static_cast<long long>(utc.tm_year) + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string OCIConnectionUtils::GetFullKeyFilePath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    NQPlatformInfo config;
    std::string base;
    config.getDirectory("Base", "dBASEHOME", base);
    std::string path = JTPath::Append(base, "certificates", 0);
    path = JTPath::Append(path, "external", 0);
    return JTPath::Append(path, name, 0);
}

std::string OCIConnectionUtils::GetCurrentGMTTimeString() {
    time_t now = ocsdk::clock::Now();
    struct tm utc = {};
    // gmtime_r fills the local struct rather than a shared static one, so concurrent calls do not
    // disturb each other. It fails when the year does not fit, and the date is then empty.
    if (!gmtime_r(&now, &utc)) return std::string();
    return asctimeBMC(utc);
}
