/*
 * Loads PEM private keys, signs SHA-256 digests with them, hashes data and holds sensitive bytes,
 * all over OpenSSL. An import runs in stages: the first private-key block is read, classified as
 * plain, encrypted or corrupt, then decoded, and the result must be an RSA key before it is
 * stored. The key cache wraps that path and skips it while the PEM text and pass phrase stay the
 * same. Failures inside OpenSSL calls surface as NqException, with the thread's OpenSSL error
 * queue emptied first.
 */
#include "host/NqcCrypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>

#include "host/internal/KeyImports.h"

namespace {

thread_local uint64_t tKeyImports = 0;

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

// The BIO reads the string's own memory without copying it, so the text must outlive the BIO.
BioPtr memBio(const std::string& text) {
    BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!bio) fail("Out of memory.");
    return bio;
}

// Gives OpenSSL the pass phrase by length, without a terminating zero. A phrase longer than the
// buffer is refused with -1 rather than cut, since a cut phrase would derive a different key.
int passPhraseCallback(char* buf, int size, int /*rwflag*/, void* userdata) {
    const std::string* pass = static_cast<const std::string*>(userdata);
    if (!pass || size < 0 || pass->size() > static_cast<size_t>(size)) return -1;
    memcpy(buf, pass->data(), pass->size());
    return static_cast<int>(pass->size());
}

// Corrupt means that no pass phrase could help; setPriKeyPEM picks its error message by this
// distinction.
enum class KeyEnvelope { Plain, Encrypted, Corrupt };

bool endsWith(const char* text, const char* suffix) {
    size_t n = strlen(text), m = strlen(suffix);
    return n >= m && strcmp(text + n - m, suffix) == 0;
}

// The first private-key block of a PEM text, read once.
struct KeyBlock {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long len = 0;

    KeyBlock() = default;
    KeyBlock(const KeyBlock&) = delete;
    KeyBlock& operator=(const KeyBlock&) = delete;
    ~KeyBlock() { release(); }

    // Also run between reads, so it must leave the fields ready for reuse. The data may be an
    // unencrypted key and is therefore wiped as it is freed.
    void release() {
        OPENSSL_free(name);
        OPENSSL_free(header);
        if (data) OPENSSL_clear_free(data, static_cast<size_t>(len));
        name = header = nullptr;
        data = nullptr;
        len = 0;
    }

    // False when the text holds no readable private-key block.
    bool read(const std::string& pem) {
        BioPtr bio = memBio(pem);
        // Other blocks before the key are skipped: in a text with a certificate followed by "RSA
        // PRIVATE KEY", the second pass returns true. The end of the text makes the read fail,
        // which ends the loop.
        for (;;) {
            release();
            if (!PEM_read_bio(bio.get(), &name, &header, &data, &len)) return false;
            if (endsWith(name, "PRIVATE KEY")) return true;
        }
    }
};

// Decides, before any decryption, whether the block is encrypted, so that a
// failed import can be put down to the pass phrase only when the envelope
// itself is sound.
KeyEnvelope classifyBlock(const KeyBlock& block, EVP_CIPHER_INFO& cipher) {
    if (strcmp(block.name, PEM_STRING_PKCS8) == 0) {
        const unsigned char* p = block.data;
        X509_SIG* sig = d2i_X509_SIG(nullptr, &p, block.len);
        // d2i moves p past what it parsed, so trailing bytes after the structure also count as
        // corrupt.
        bool whole = sig && p == block.data + block.len;
        X509_SIG_free(sig);
        return whole ? KeyEnvelope::Encrypted : KeyEnvelope::Corrupt;
    }
    if (block.header && strstr(block.header, "ENCRYPTED")) {
        // Besides checking the header, this fills cipher with the algorithm and IV that
        // decodeBlock later needs.
        if (!PEM_get_EVP_CIPHER_INFO(block.header, &cipher) || !cipher.cipher) return KeyEnvelope::Corrupt;
        int size = EVP_CIPHER_get_block_size(cipher.cipher);
        // Block-cipher output is a whole number of blocks: with 16-byte blocks, 1200 bytes pass
        // and 1201 are corrupt. A block size of 1 has no such rule.
        if (block.len <= 0 || (size > 1 && block.len % size != 0)) return KeyEnvelope::Corrupt;
        return KeyEnvelope::Encrypted;
    }
    return KeyEnvelope::Plain;
}

// The key of a block whose envelope is sound, decrypted with the pass phrase
// where it is encrypted; null when it cannot be had. The forms are those of
// OpenSSL's PEM key reader: PKCS#8, encrypted PKCS#8 and the traditional
// "<type> PRIVATE KEY" forms, plain or encrypted in the PEM header.
EVP_PKEY* decodeBlock(KeyBlock& block, KeyEnvelope envelope, EVP_CIPHER_INFO& cipher, const std::string& passPhrase) {
    // Pass phrases reach OpenSSL through a buffer of this size.
    if (envelope == KeyEnvelope::Encrypted && passPhrase.size() > PEM_BUFSIZE) return nullptr;
    const unsigned char* p = block.data;
    if (strcmp(block.name, PEM_STRING_PKCS8) == 0) {
        X509_SIG* sig = d2i_X509_SIG(nullptr, &p, block.len);
        PKCS8_PRIV_KEY_INFO* info =
            sig ? PKCS8_decrypt_ex(sig, passPhrase.data(), static_cast<int>(passPhrase.size()), nullptr, nullptr)
                : nullptr;
        X509_SIG_free(sig);
        EVP_PKEY* key = info ? EVP_PKCS82PKEY_ex(info, nullptr, nullptr) : nullptr;
        PKCS8_PRIV_KEY_INFO_free(info);
        return key;
    }
    if (strcmp(block.name, PEM_STRING_PKCS8INF) == 0) {
        PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, block.len);
        EVP_PKEY* key = info ? EVP_PKCS82PKEY_ex(info, nullptr, nullptr) : nullptr;
        PKCS8_PRIV_KEY_INFO_free(info);
        return key;
    }
    // Decrypts block.data in place and updates block.len to the plaintext length, so the decoders
    // below must run after it. A wrong pass phrase normally fails here on the padding; if it slips
    // through, the decoding below is what fails.
    if (envelope == KeyEnvelope::Encrypted &&
        !PEM_do_header(&cipher, block.data, &block.len, passPhraseCallback, const_cast<std::string*>(&passPhrase)))
        return nullptr;
    p = block.data;
    const struct {
        const char* name;
        int type;
    } kTraditional[] = {
        {PEM_STRING_RSA, EVP_PKEY_RSA}, {PEM_STRING_ECPRIVATEKEY, EVP_PKEY_EC}, {PEM_STRING_DSA, EVP_PKEY_DSA}};
    // The block name fixes the key type here; a name outside the table leaves the type to be
    // detected from the data.
    for (const auto& t : kTraditional)
        if (strcmp(block.name, t.name) == 0) return d2i_PrivateKey_ex(t.type, nullptr, &p, block.len, nullptr, nullptr);
    return d2i_AutoPrivateKey_ex(nullptr, &p, block.len, nullptr, nullptr);
}

}  // namespace

// The old bytes are wiped before the copy, because the vector may otherwise free or overwrite its
// storage with them still inside. The self-check keeps clear from erasing the source.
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

// The old content goes first, even when the call then throws, so data must not point into this
// bucket. Null data is accepted with length 0.
void NqcBucket::assign(const void* data, size_t len) {
    clear();
    if (len == 0) return;
    if (!data) throw NqException("Null data for a non-empty buffer.");
    const unsigned char* p = static_cast<const unsigned char*>(data);
    m_bytes.assign(p, p + len);
}

void NqcBucket::clear() {
    // OPENSSL_cleanse is used because a plain memset before a free may be optimised away.
    if (!m_bytes.empty()) OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

void NqcCleanse(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

// Keeps the algorithm pointer, not a copy, so the name must live as long as the object; start
// reads it again after every finish.
NqcHash::NqcHash(const char* algorithm) : m_algorithm(algorithm) {
    m_ctx = EVP_MD_CTX_new();
    if (!m_ctx) fail("Out of memory.");
    try {
        start();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the context is freed here.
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

// The caller provides room for getDigestSize() bytes, 32 for SHA-256. Restarting at the end lets
// the same object hash the next message.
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

uint64_t ocsdk::crypto::KeyImportsOnThisThread() { return tKeyImports; }

void NqcRSA::setPriKeyPEM(const std::string& pem, const std::string& passPhrase) {
    // Counted before anything can throw, so failed imports are included.
    ++tKeyImports;
    ERR_clear_error();
    // The previous key is dropped before the new text is looked at, so a failed import leaves no
    // key and sign then throws.
    EVP_PKEY_free(m_key);
    m_key = nullptr;

    // The text is parsed once: the block read here is both classified and decoded.
    KeyBlock block;
    EVP_CIPHER_INFO cipher;
    memset(&cipher, 0, sizeof cipher);
    const KeyEnvelope envelope = block.read(pem) ? classifyBlock(block, cipher) : KeyEnvelope::Corrupt;
    if (envelope == KeyEnvelope::Corrupt) fail("Invalid private key.");

    // Never a prompt: the pass phrase is always handed over, also when empty.
    EVP_PKEY* key = decodeBlock(block, envelope, cipher, passPhrase);
    // Only an encrypted block with a sound envelope gets the pass-phrase message; a plain block
    // that does not decode is reported as invalid.
    if (!key) fail(envelope == KeyEnvelope::Encrypted ? NQC_KEY_IMPORT_FAILED : "Invalid private key.");
    if (!EVP_PKEY_is_a(key, "RSA")) {
        // m_key does not own the key yet, so it must be freed before fail throws.
        EVP_PKEY_free(key);
        fail("Private key is not an RSA key.");
    }
    m_key = key;
    ERR_clear_error();  // the decoders may queue notes even when one succeeds
}

namespace {

// Compares the contents without stopping at the first difference, so the timing does not tell how
// much of a secret matched.
bool sameBytes(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

NqcRSAKeyCache::~NqcRSAKeyCache() { clear(); }

void NqcRSAKeyCache::clear() {
    m_loaded = false;
    NqcCleanse(m_pem);
    NqcCleanse(m_passPhrase);
}

// Returns a reference to the cache's one key object, so a later import with other texts changes
// the key behind references already handed out.
const NqcRSA& NqcRSAKeyCache::import(const std::string& pem, const std::string& passPhrase) {
    if (m_loaded && sameBytes(pem, m_pem) && sameBytes(passPhrase, m_passPhrase)) return m_rsa;
    // Clearing first leaves m_loaded false if the import or a string copy throws; the flag is set
    // only once key and texts belong together.
    clear();
    m_rsa.enablePadding(false);
    m_rsa.setPriKeyPEM(pem, passPhrase);
    m_pem = pem;
    m_passPhrase = passPhrase;
    m_loaded = true;
    return m_rsa;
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
    // Order matters: the operation is initialised before its parameters, and PSS padding is chosen
    // before its salt length. Naming the digest makes OpenSSL add the DigestInfo for PKCS#1 v1.5.
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), m_pss ? RSA_PKCS1_PSS_PADDING : RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) <= 0 ||
        (m_pss && EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx.get(), RSA_PSS_SALTLEN_DIGEST) <= 0))
        fail("Cannot prepare the RSA signature.");

    size_t sigLen = 0;
    // With a null output this call only reports the room needed, 256 bytes for a 2048-bit key; the
    // second call signs and sets the actual length.
    if (EVP_PKEY_sign(ctx.get(), nullptr, &sigLen, digest, len) <= 0) fail("RSA signature failed.");
    NqcBucket out(sigLen);
    if (EVP_PKEY_sign(ctx.get(), out.data(), &sigLen, digest, len) <= 0) fail("RSA signature failed.");
    out.resize(sigLen);
    return out;
}
