#pragma once

// RSA keys for the tests, in every PEM form the library reads. Every private
// form is noted as a secret for the log sweep.

#include <string>

#include "support/TestSecrets.h"

namespace ocsdk_test {

struct TestKey {
    std::string passPhrase;      // of the encrypted forms
    std::string privatePem;      // unencrypted PKCS#8
    std::string publicPem;       // SubjectPublicKeyInfo
    std::string pkcs8Pem;        // encrypted PKCS#8
    std::string traditionalPem;  // encrypted traditional PEM ("Proc-Type", "DEK-Info")

    // Whether signature is this key's RSA-SHA256 signature of data, with
    // PKCS#1 v1.5 padding or with PSS.
    bool Verify(const std::string& data, const std::string& signature, bool pss = false) const;
};

// A fresh 2048-bit key.
TestKey MakeTestKey(const std::string& passPhrase = secrets::kKeyPassPhrase);
// The key of that index, made once per process: key generation is slow.
const TestKey& SharedTestKey(int index = 0);
// An unencrypted PEM of a P-256 key: a key, but not one the signer can use.
std::string EcPrivatePem();

}  // namespace ocsdk_test
