/*
 * Makes throwaway keys with OpenSSL and hands them out as PEM text, so no OpenSSL object outlives
 * a call. MakeTestKey writes one RSA key in four forms, and SharedTestKey keeps one such result
 * per index behind a mutex. Verify starts again from the public PEM, so it works on any copy of a
 * TestKey.
 */
#include "support/TestKeys.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace ocsdk_test {

namespace {

using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Writes with one of the PEM encoders; throws when OpenSSL refuses.
template <class Writer>
std::string pemOf(Writer write) {
    BioPtr bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || !write(bio.get())) throw std::runtime_error("PEM encoding failed");
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which has no closing NUL and goes away with
    // bio, hence the copy by length.
    long len = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(len));
}

std::string plainPem(EVP_PKEY* key) {
    return pemOf([&](BIO* b) { return PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); });
}

}  // namespace

TestKey MakeTestKey(const std::string& passPhrase) {
    PkeyPtr key(EVP_RSA_gen(2048), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("RSA key generation failed");
    EVP_PKEY* k = key.get();
    auto* pass = reinterpret_cast<unsigned char*>(const_cast<char*>(passPhrase.data()));
    const int passLen = static_cast<int>(passPhrase.size());
    TestKey out;
    out.passPhrase = passPhrase;
    out.privatePem = plainPem(k);
    out.publicPem = pemOf([&](BIO* b) { return PEM_write_bio_PUBKEY(b, k); });
    out.pkcs8Pem = pemOf([&](BIO* b) {
        return PEM_write_bio_PKCS8PrivateKey(b, k, EVP_aes_256_cbc(), passPhrase.data(), passLen, nullptr, nullptr);
    });
    out.traditionalPem = pemOf([&](BIO* b) {
        return PEM_write_bio_PrivateKey_traditional(b, k, EVP_aes_256_cbc(), pass, passLen, nullptr, nullptr);
    });
    // The public form is left out: it is no secret, and noting it would make harmless log lines
    // count as leaks.
    for (const std::string* pem : {&out.privatePem, &out.pkcs8Pem, &out.traditionalPem}) secrets::Note(*pem);
    return out;
}

const TestKey& SharedTestKey(int index) {
    static std::mutex mutex;
    static auto* keys = new std::map<int, TestKey>();  // kept to the end of the process
    // Held during generation too, so two threads asking for one index get the same key. Map nodes
    // never move, so earlier references stay valid as keys are added.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = keys->find(index);
    if (it == keys->end()) it = keys->emplace(index, MakeTestKey()).first;
    return it->second;
}

bool TestKey::Verify(const std::string& data, const std::string& signature, bool pss) const {
    BioPtr in(BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size())), &BIO_free);
    PkeyPtr key(in ? PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Owned by ctx once the init call has set it, so it is not freed here.
    EVP_PKEY_CTX* pctx = nullptr;
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sha256(), nullptr, key.get()) != 1) return false;
    EVP_PKEY_CTX_set_rsa_padding(pctx, pss ? RSA_PKCS1_PSS_PADDING : RSA_PKCS1_PADDING);
    // Only 1 means a match; a mismatch (0) and an error (negative) both answer false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

std::string EcPrivatePem() {
    PkeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("EC key generation failed");
    return plainPem(key.get());
}

}  // namespace ocsdk_test
