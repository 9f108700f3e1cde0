#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>
#include <vector>

namespace fakecloud {

// A throw-away certificate authority made at test time, with one server
// certificate for localhost, 127.0.0.1 and the given host names.
class TestCA {
public:
    explicit TestCA(const std::vector<std::string>& serverNames = DefaultServerNames(),
                    const std::string& caName = "ocsdk test CA");
    ~TestCA();
    TestCA(const TestCA&) = delete;
    TestCA& operator=(const TestCA&) = delete;

    // The cloud's host names that the fake cloud answers for. Wildcards cover
    // one label only, so Classic hosts are listed by name.
    static std::vector<std::string> DefaultServerNames();

    // One CA with the default names for the whole process, made on first use
    // and kept to the end: tests share it, as making one is slow.
    static TestCA& Shared();

    X509* CaCert() const { return m_caCert; }
    X509* ServerCert() const { return m_serverCert; }
    EVP_PKEY* ServerKey() const { return m_serverKey; }
    const std::vector<std::string>& ServerNames() const { return m_names; }

    std::string CaPem() const;
    // Writes the CA certificate, the bundle a client trusts; false on error.
    bool WriteCaPem(const std::string& path) const;

private:
    std::vector<std::string> m_names;
    EVP_PKEY* m_caKey = nullptr;
    X509* m_caCert = nullptr;
    EVP_PKEY* m_serverKey = nullptr;
    X509* m_serverCert = nullptr;
};

}  // namespace fakecloud
