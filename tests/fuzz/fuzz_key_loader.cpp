// The key loader with any PEM text and pass phrase: the first line of the
// input is the pass phrase, the rest the PEM text. Loading and signing raise
// nothing but NqException, with one of the loader's fixed messages (so never
// a pass phrase or key text); a failed load leaves no key; a loaded key signs a SHA-256 digest
// into a signature of the modulus size; OpenSSL's error queue is left empty;
// and nothing ever asks for a pass phrase on a terminal (OpenSSL's prompt is
// replaced by one that aborts).

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/ui.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "host/NqcCrypto.h"

namespace {

// Work bounds of one input, so that every run takes milliseconds: key
// derivations of encrypted keys (a mutated iteration count or scrypt cost
// can ask for hours) and the modulus of the signing key.
const long kMaxIterations = 100000;
const long kMaxScryptWork = 1L << 20;  // N * r * p
const size_t kMaxModulusBytes = 1024;

int PromptAborts(UI*, UI_STRING*) {
    std::fprintf(stderr, "the key loader asked for a pass phrase on the terminal\n");
    std::abort();
}

long IntegerOf(const ASN1_INTEGER* value) {
    if (!value) return 0;
    int64_t v = 0;
    return ASN1_INTEGER_get_int64(&v, value) == 1 && v >= 0 && v <= INT32_MAX ? static_cast<long>(v) : LONG_MAX;
}

template <typename T>
struct Freed {
    void (*free)(T*);
    void operator()(T* p) const { free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Freed<T>>;

// Whether the key derivation of one encrypted PKCS#8 block stays within the bounds.
bool DerivationIsCheap(const unsigned char* der, long len) {
    const unsigned char* p = der;
    Owned<X509_SIG> sig(d2i_X509_SIG(nullptr, &p, len), {X509_SIG_free});
    if (!sig) return true;  // refused before any derivation
    const X509_ALGOR* alg = nullptr;
    X509_SIG_get0(sig.get(), &alg, nullptr);
    const ASN1_OBJECT* oid = nullptr;
    int paramType = 0;
    const void* param = nullptr;
    X509_ALGOR_get0(&oid, &paramType, &param, alg);
    if (paramType != V_ASN1_SEQUENCE) return true;
    const ASN1_TYPE* params = alg->parameter;
    if (OBJ_obj2nid(oid) != NID_pbes2) {
        Owned<PBEPARAM> pbe(static_cast<PBEPARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBEPARAM), params)),
                            {PBEPARAM_free});
        return !pbe || IntegerOf(pbe->iter) <= kMaxIterations;
    }
    Owned<PBE2PARAM> pbe2(static_cast<PBE2PARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBE2PARAM), params)),
                          {PBE2PARAM_free});
    if (!pbe2 || !pbe2->keyfunc || !pbe2->keyfunc->parameter) return true;
    const ASN1_TYPE* kdf = pbe2->keyfunc->parameter;
    if (kdf->type != V_ASN1_SEQUENCE) return true;
    switch (OBJ_obj2nid(pbe2->keyfunc->algorithm)) {
    case NID_id_pbkdf2: {
        Owned<PBKDF2PARAM> pbkdf2(
            static_cast<PBKDF2PARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBKDF2PARAM), kdf)), {PBKDF2PARAM_free});
        return !pbkdf2 || IntegerOf(pbkdf2->iter) <= kMaxIterations;
    }
    case NID_id_scrypt: {
        Owned<SCRYPT_PARAMS> scrypt(
            static_cast<SCRYPT_PARAMS*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(SCRYPT_PARAMS), kdf)),
            {SCRYPT_PARAMS_free});
        if (!scrypt) return true;
        const long n = IntegerOf(scrypt->costParameter), r = IntegerOf(scrypt->blockSize),
                   par = IntegerOf(scrypt->parallelizationParameter);
        return n <= kMaxScryptWork && r <= kMaxScryptWork && par <= kMaxScryptWork && n * r <= kMaxScryptWork &&
               n * r * par <= kMaxScryptWork;
    }
    default:
        return true;
    }
}

bool WithinWorkBounds(const std::string& pem) {
    Owned<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), {BIO_free_all});
    bool cheap = true;
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* der = nullptr;
        long len = 0;
        if (!PEM_read_bio(bio.get(), &name, &header, &der, &len)) break;
        if (std::strcmp(name, PEM_STRING_PKCS8) == 0) cheap = cheap && DerivationIsCheap(der, len);
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(der);
    }
    ERR_clear_error();
    return cheap;
}

bool KnownMessage(const std::string& message) {
    static const char* const kMessages[] = {"Invalid private key.",           NQC_KEY_IMPORT_FAILED,
                                            "Private key is not an RSA key.", "Out of memory.",
                                            "RSA signature failed.",          "Cannot prepare the RSA signature."};
    for (const char* m : kMessages)
        if (message == m) return true;
    return false;
}

void CheckRefusal(const NqException& e) {
    FUZZ_CHECK(KnownMessage(e.getMessage()));
    FUZZ_CHECK(ERR_peek_error() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UI_METHOD* prompt = UI_create_method("aborts");
    UI_method_set_reader(prompt, PromptAborts);
    UI_method_set_writer(prompt, PromptAborts);
    UI_set_default_method(prompt);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string passPhrase, pem;
    fuzz::SplitFirstLine(fuzz::Text(data, size), passPhrase, pem);
    if (!WithinWorkBounds(pem)) return 0;
    try {
        NqcRSA rsa;
        try {
            rsa.setPriKeyPEM(pem, passPhrase);
        } catch (const NqException& e) {
            CheckRefusal(e);
            FUZZ_CHECK(rsa.getModSize() == 0);
            return 0;
        }
        FUZZ_CHECK(ERR_peek_error() == 0);
        const size_t modulus = rsa.getModSize();
        FUZZ_CHECK(modulus > 0);
        if (modulus > kMaxModulusBytes) return 0;
        unsigned char digest[NqcSHA256::DIGEST_SIZE];
        memset(digest, 0x5a, sizeof digest);
        for (bool pss : {false, true}) {
            rsa.enablePadding(pss);
            try {
                const NqcBucket signature = rsa.sign(digest, sizeof digest);
                FUZZ_CHECK(signature.size() == modulus);
            } catch (const NqException& e) {
                CheckRefusal(e);
            }
        }
    } catch (const NqException& e) {
        std::fprintf(stderr, "unexpected refusal: %s\n", e.what());
        FUZZ_CHECK(!"an NqException outside loading and signing");
    } catch (...) {
        FUZZ_CHECK(!"the key loader let an exception other than NqException through");
    }
    return 0;
}
