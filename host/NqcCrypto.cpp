#include "host/NqcCrypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>

namespace {

// Drops whatever OpenSSL queued so later callers do not see stale errors.
[[noreturn]] void fail(const std::string& message) {
    ERR_clear_error();
    throw NqException(message);
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};

BioPtr memBio(const std::string& text) {
    BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!bio) fail("Out of memory.");
    return bio;
}

int passPhraseCallback(char* buf, int size, int /*rwflag*/, void* userdata) {
    const std::string* pass = static_cast<const std::string*>(userdata);
    if (!pass || size < 0 || pass->size() > static_cast<size_t>(size)) return -1;
    memcpy(buf, pass->data(), pass->size());
    return static_cast<int>(pass->size());
}

enum class KeyEnvelope { Plain, Encrypted, Corrupt };

bool endsWith(const char* text, const char* suffix) {
    size_t n = strlen(text), m = strlen(suffix);
    return n >= m && strcmp(text + n - m, suffix) == 0;
}

KeyEnvelope classifyBlock(const char* name, const char* header, const unsigned char* data, long len) {
    if (strcmp(name, PEM_STRING_PKCS8) == 0) {
        const unsigned char* p = data;
        X509_SIG* sig = d2i_X509_SIG(nullptr, &p, len);
        bool whole = sig && p == data + len;
        X509_SIG_free(sig);
        return whole ? KeyEnvelope::Encrypted : KeyEnvelope::Corrupt;
    }
    if (header && strstr(header, "ENCRYPTED")) {
        EVP_CIPHER_INFO cipher;
        char* hdr = const_cast<char*>(header);  // not modified by OpenSSL
        if (!PEM_get_EVP_CIPHER_INFO(hdr, &cipher) || !cipher.cipher) return KeyEnvelope::Corrupt;
        int block = EVP_CIPHER_get_block_size(cipher.cipher);
        if (len <= 0 || (block > 1 && len % block != 0)) return KeyEnvelope::Corrupt;
        return KeyEnvelope::Encrypted;
    }
    return KeyEnvelope::Plain;
}

// Decides, before any decryption, whether the first private-key block is
// encrypted, so that a failed import can be put down to the pass phrase
// only when the envelope itself is sound.
KeyEnvelope inspectPem(const std::string& pem) {
    BioPtr bio = memBio(pem);
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long len = 0;
        if (!PEM_read_bio(bio.get(), &name, &header, &data, &len)) return KeyEnvelope::Corrupt;
        KeyEnvelope kind = KeyEnvelope::Corrupt;
        bool isKey = endsWith(name, "PRIVATE KEY");
        if (isKey) kind = classifyBlock(name, header, data, len);
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_clear_free(data, static_cast<size_t>(len));
        if (isKey) return kind;
    }
}

}  // namespace

NqcBucket& NqcBucket::operator=(const NqcBucket& other) {
    if (this != &other) {
        clear();
        m_bytes = other.m_bytes;
    }
    return *this;
}

NqcBucket& NqcBucket::operator=(NqcBucket&& other) {
    if (this != &other) {
        clear();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

NqcBucket::~NqcBucket() { clear(); }

void NqcBucket::assign(const void* data, size_t len) {
    clear();
    if (len == 0) return;
    if (!data) throw NqException("Null data for a non-empty buffer.");
    const unsigned char* p = static_cast<const unsigned char*>(data);
    m_bytes.assign(p, p + len);
}

void NqcBucket::clear() {
    if (!m_bytes.empty()) OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

void NqcCleanse(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

NqcHash::NqcHash(const char* algorithm) : m_algorithm(algorithm) {
    m_ctx = EVP_MD_CTX_new();
    if (!m_ctx) fail("Out of memory.");
    try {
        start();
    } catch (...) {
        EVP_MD_CTX_free(m_ctx);
        m_ctx = nullptr;
        throw;
    }
}

NqcHash::~NqcHash() { EVP_MD_CTX_free(m_ctx); }

void NqcHash::start() {
    const EVP_MD* md = EVP_get_digestbyname(m_algorithm);
    if (!md || EVP_DigestInit_ex(m_ctx, md, nullptr) != 1)
        fail(std::string("Cannot initialise digest ") + m_algorithm + ".");
    m_digestSize = static_cast<size_t>(EVP_MD_get_size(md));
}

void NqcHash::addData(const void* data, int32_t len) {
    if (len < 0) fail("Negative data length.");
    if (len == 0) return;
    if (!data) fail("Null data with a non-zero length.");
    if (EVP_DigestUpdate(m_ctx, data, static_cast<size_t>(len)) != 1) fail("Digest update failed.");
}

void NqcHash::finish(unsigned char* out) {
    if (!out) fail("Null digest output.");
    unsigned int written = 0;
    if (EVP_DigestFinal_ex(m_ctx, out, &written) != 1 || written != m_digestSize) fail("Digest finish failed.");
    start();
}

void NqcHash::finish(NqcBucket& out) {
    out.clear();
    out.resize(m_digestSize);
    finish(out.data());
}

NqcRSA::~NqcRSA() { EVP_PKEY_free(m_key); }

void NqcRSA::setPriKeyPEM(const std::string& pem, const std::string& passPhrase) {
    ERR_clear_error();
    EVP_PKEY_free(m_key);
    m_key = nullptr;

    KeyEnvelope envelope = inspectPem(pem);
    if (envelope == KeyEnvelope::Corrupt) fail("Invalid private key.");

    BioPtr bio = memBio(pem);
    // Always a callback, also for an empty pass phrase: OpenSSL must never
    // fall back to asking on the terminal.
    EVP_PKEY* key = PEM_read_bio_PrivateKey_ex(bio.get(), nullptr, passPhraseCallback,
                                               const_cast<std::string*>(&passPhrase), nullptr, nullptr);
    if (!key) fail(envelope == KeyEnvelope::Encrypted ? NQC_KEY_IMPORT_FAILED : "Invalid private key.");
    if (!EVP_PKEY_is_a(key, "RSA")) {
        EVP_PKEY_free(key);
        fail("Private key is not an RSA key.");
    }
    m_key = key;
    ERR_clear_error();  // the decoders may queue notes even when one succeeds
}

size_t NqcRSA::getModSize() const {
    if (!m_key) return 0;
    int size = EVP_PKEY_get_size(m_key);
    return size > 0 ? static_cast<size_t>(size) : 0;
}

NqcBucket NqcRSA::sign(const unsigned char* digest, size_t len) const {
    if (!m_key) fail("No private key has been set.");
    if (!digest || len != NqcSHA256::DIGEST_SIZE) fail("Invalid SHA-256 digest.");

    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key, nullptr));
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), m_pss ? RSA_PKCS1_PSS_PADDING : RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) <= 0 ||
        (m_pss && EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx.get(), RSA_PSS_SALTLEN_DIGEST) <= 0))
        fail("Cannot prepare the RSA signature.");

    size_t sigLen = 0;
    if (EVP_PKEY_sign(ctx.get(), nullptr, &sigLen, digest, len) <= 0) fail("RSA signature failed.");
    NqcBucket out(sigLen);
    if (EVP_PKEY_sign(ctx.get(), out.data(), &sigLen, digest, len) <= 0) fail("RSA signature failed.");
    out.resize(sigLen);
    return out;
}
