#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "host/Export.h"

// Cryptography of the host layer, over OpenSSL 3 (kept out of this header).
struct evp_md_ctx_st;
struct evp_pkey_st;

class OCSDK_EXPORT NqException : public std::exception {
public:
    explicit NqException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& getMessage() const { return m_message; }

private:
    std::string m_message;
};

// Byte buffer; the content is wiped when the buffer is destroyed or cleared,
// since it may hold key material.
class OCSDK_EXPORT NqcBucket {
public:
    NqcBucket() = default;
    explicit NqcBucket(size_t size) : m_bytes(size) {}
    NqcBucket(const void* data, size_t len) { assign(data, len); }
    NqcBucket(const NqcBucket&) = default;
    NqcBucket(NqcBucket&&) = default;
    NqcBucket& operator=(const NqcBucket&);
    NqcBucket& operator=(NqcBucket&&);
    ~NqcBucket();

    unsigned char* data() { return m_bytes.data(); }
    const unsigned char* data() const { return m_bytes.data(); }
    size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }

    void assign(const void* data, size_t len);
    void resize(size_t size) { m_bytes.resize(size); }
    void clear();
    std::string toString() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<unsigned char> m_bytes;
};

// Overwrites the text's characters so that secrets do not linger in freed memory.
OCSDK_EXPORT void NqcCleanse(std::string& text);

class OCSDK_EXPORT NqcHash {
public:
    virtual ~NqcHash();
    NqcHash(const NqcHash&) = delete;
    NqcHash& operator=(const NqcHash&) = delete;

    // Throws NqException for a negative length or null data with a length.
    void addData(const void* data, int32_t len);
    // Writes getDigestSize() bytes and starts a new digest.
    void finish(unsigned char* out);
    void finish(NqcBucket& out);
    size_t getDigestSize() const { return m_digestSize; }

protected:
    explicit NqcHash(const char* algorithm);

private:
    void start();

    evp_md_ctx_st* m_ctx = nullptr;
    const char* m_algorithm;
    size_t m_digestSize = 0;
};

class OCSDK_EXPORT NqcSHA256 : public NqcHash {
public:
    static constexpr size_t DIGEST_SIZE = 32;
    NqcSHA256() : NqcHash("SHA256") {}
};

// Message of the NqException raised when an encrypted key cannot be decrypted
// with the given pass phrase; no other failure uses it.
inline constexpr char NQC_KEY_IMPORT_FAILED[] = "Failed to import private key.";

class OCSDK_EXPORT NqcRSA {
public:
    NqcRSA() = default;
    ~NqcRSA();
    NqcRSA(const NqcRSA&) = delete;
    NqcRSA& operator=(const NqcRSA&) = delete;

    // true: sign with RSASSA-PSS (salt of the digest length);
    // false (default): RSASSA-PKCS1-v1_5, the DigestInfo being added by sign.
    void enablePadding(bool enable) { m_pss = enable; }

    // Imports a plain or encrypted PEM private key (traditional or PKCS#8).
    // The pass phrase is handed to OpenSSL by callback, so nothing ever prompts.
    void setPriKeyPEM(const std::string& pem, const std::string& passPhrase);

    // Signs a SHA-256 digest; the result has getModSize() bytes.
    NqcBucket sign(const unsigned char* digest, size_t len) const;

    // Modulus size in bytes; 0 without a key.
    size_t getModSize() const;

private:
    evp_pkey_st* m_key = nullptr;
    bool m_pss = false;
};

// The key of the last import, for signing many times with one key: import
// imports again only when the PEM text or the pass phrase differs, byte for
// byte, from those of the last successful import, which are kept for the
// comparison as the secrets they are and wiped when replaced or destroyed.
// One object serves one thread at a time.
class OCSDK_EXPORT NqcRSAKeyCache {
public:
    NqcRSAKeyCache() = default;
    ~NqcRSAKeyCache();
    NqcRSAKeyCache(const NqcRSAKeyCache&) = delete;
    NqcRSAKeyCache& operator=(const NqcRSAKeyCache&) = delete;

    // The key of pem and passPhrase, signing with RSASSA-PKCS1-v1_5. Throws
    // what NqcRSA::setPriKeyPEM throws, and then holds no key.
    const NqcRSA& import(const std::string& pem, const std::string& passPhrase);
    // Drops the key and wipes the texts it came from.
    void clear();

private:
    NqcRSA m_rsa;
    std::string m_pem;
    std::string m_passPhrase;
    bool m_loaded = false;
};
