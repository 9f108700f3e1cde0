/*
 * Builds a self-signed CA and one server certificate signed by it, all in memory, and exports the
 * CA certificate as PEM. The constructor does the whole job through the helpers: make a key, fill
 * in a certificate, add extensions, then sign. That order matters, because extensions are derived
 * from keys already set and the signature covers everything added before it. The object owns both
 * keys and both certificates until its destructor frees them.
 */
#include "fakecloud/TestCA.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <stdexcept>

namespace fakecloud {

namespace {

EVP_PKEY* newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("EC key generation failed");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context lets values such as "hash" and "keyid:always" be computed from the subject's and
    // issuer's certificates, so the subject's public key must be set before this runs.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext || !X509_add_ext(cert, ext, -1)) {
        X509_EXTENSION_free(ext);
        throw std::runtime_error("cannot add certificate extension " + value);
    }
    // X509_add_ext stores a copy, so the extension is freed on success as well.
    X509_EXTENSION_free(ext);
}

// issuer == nullptr makes a self-signed certificate.
X509* newCert(EVP_PKEY* key, const std::string& commonName, X509* issuer) {
    X509* cert = X509_new();
    if (!cert) throw std::runtime_error("X509_new failed");
    // Version numbers are zero-based in the encoding: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit (0xff becomes 0x7f) keeps the serial within 16 bytes, as DER would
    // otherwise prepend a zero byte to keep it positive.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    // Valid from an hour ago, so a slightly slow clock still accepts it, until 7 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("ocsdk tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

void sign(X509* cert, EVP_PKEY* key) {
    if (!X509_sign(cert, key, EVP_sha256())) throw std::runtime_error("certificate signing failed");
}

}  // namespace

TestCA::TestCA(const std::vector<std::string>& serverNames, const std::string& caName) : m_names(serverNames) {
    m_caKey = newKey();
    m_caCert = newCert(m_caKey, caName, nullptr);
    addExtension(m_caCert, m_caCert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(m_caCert, m_caCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must precede the server certificate, whose "keyid:always" copies this identifier and fails
    // when the issuer has none.
    addExtension(m_caCert, m_caCert, NID_subject_key_identifier, "hash");
    sign(m_caCert, m_caKey);

    std::string san = "DNS:localhost,IP:127.0.0.1";
    for (const auto& n : m_names) san += ",DNS:" + n;
    m_serverKey = newKey();
    m_serverCert = newCert(m_serverKey, "localhost", m_caCert);
    addExtension(m_serverCert, m_caCert, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(m_serverCert, m_caCert, NID_key_usage, "critical,digitalSignature");
    addExtension(m_serverCert, m_caCert, NID_ext_key_usage, "serverAuth");
    addExtension(m_serverCert, m_caCert, NID_subject_alt_name, san);
    addExtension(m_serverCert, m_caCert, NID_authority_key_identifier, "keyid:always");
    sign(m_serverCert, m_caKey);
}

TestCA::~TestCA() {
    X509_free(m_serverCert);
    EVP_PKEY_free(m_serverKey);
    X509_free(m_caCert);
    EVP_PKEY_free(m_caKey);
}

TestCA& TestCA::Shared() {
    // Never deleted, so static objects destroyed at exit can still use it; the language makes this
    // first initialization thread-safe.
    static TestCA* ca = new TestCA();
    return *ca;
}

std::vector<std::string> TestCA::DefaultServerNames() {
    return {"*.us-phoenix-1.oraclecloud.com",
            "*.us-ashburn-1.oraclecloud.com",
            "*.eu-frankfurt-1.oraclecloud.com",
            "*.uk-london-1.oraclecloud.com",
            "*.ap-tokyo-1.oraclecloud.com",
            "*.oraclecloud.com",
            "compute.uscom-central-1.oraclecloud.com",
            "compute.uscom-east-1.oraclecloud.com",
            "compute.gbcom-south-1.oraclecloud.com",
            "psm.us.oraclecloud.com",
            "psm.europe.oraclecloud.com",
            "dbaas.oraclecloud.com",
            "jaas.oraclecloud.com"};
}

std::string TestCA::CaPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, m_caCert);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    // The data pointer refers to the BIO's own memory, so the text is copied before the BIO is
    // freed.
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    return pem;
}

bool TestCA::WriteCaPem(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << CaPem();
    // A failed open leaves the stream in a failed state, which turns the write into a no-op and
    // the result into false.
    return static_cast<bool>(out);
}

}  // namespace fakecloud
