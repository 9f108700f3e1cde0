#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "host/Export.h"
#include "host/OtDebug.h"

class NqcRSAKeyCache;

namespace OracleCloudSDKWrapper {

// Signing identity of an OCI connection.
struct OCSDK_EXPORT SSignerInfoLib {
    std::string strUserId;
    std::string strFingerprint;
    std::string strPrivateKeyFile;  // full path of the PEM key
    std::string strTenancyId;
    std::string strRegion;
    std::string strPassPhrase;  // empty for a key without one
};

}  // namespace OracleCloudSDKWrapper

// Digest, RSA signature, Base64, HTTP date and key path for OCI request signing.
// Byte values (digests, signatures) travel in std::string.
class OCSDK_EXPORT OCIConnectionUtils {
public:
    OCIConnectionUtils() = delete;

    static OtEvent c_otEvent;

    // RSASSA-PKCS1-v1_5 SHA-256 signature of data with the PEM key in keyFile.
    // keyError becomes true only when the key cannot be decrypted with passPhrase.
    // The key file is read for every signature; without a cache the key is
    // imported for every signature too, with one only when the file's bytes
    // or the pass phrase have changed since the cache's last import.
    static bool SignWithRSA_SHA256(const std::string& keyFile, const std::string& data, const std::string& passPhrase,
                                   bool& keyError, std::string& signature);
    static bool SignWithRSA_SHA256(const std::string& keyFile, const std::string& data, const std::string& passPhrase,
                                   bool& keyError, std::string& signature, NqcRSAKeyCache& keys);
    static bool DigestWithSHA256(const std::string& data, std::string& digest);
    static bool SignDigestWithRSA(const std::string& digest, const std::string& keyFile, const std::string& passPhrase,
                                  bool& keyError, std::string& signature);
    static bool SignDigestWithRSA(const std::string& digest, const std::string& keyFile, const std::string& passPhrase,
                                  bool& keyError, std::string& signature, NqcRSAKeyCache& keys);

    // Padded Base64 (RFC 4648 section 4) over a 64-character alphabet; an empty
    // text for a negative length or a shorter alphabet.
    static std::string Base64EncodeWithEncodeString(const unsigned char* bytes, int32_t len,
                                                    const std::string& alphabet);
    // Standard alphabet and padding (not the URL-safe variant).
    static std::string Base64URLEncode(const std::string& bytes);

    // "Tue, 15 Nov 1994 08:12:31 GMT" (IMF-fixdate).
    static std::string asctimeBMC(const struct tm& utc);
    // A name containing "/" is kept; otherwise <dBASEHOME>/certificates/external/<name>.
    static std::string GetFullKeyFilePath(const std::string& name);
    static std::string GetCurrentGMTTimeString();
};
