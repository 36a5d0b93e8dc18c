/*
 * Thin wrappers over OpenSSL's libcrypto for the age primitives: HKDF, HMAC and SHA-256, scrypt,
 * X25519 and ChaCha20-Poly1305. Every libcrypto failure is turned into EAgeError through Fail and
 * Check. The small owning structs free their libcrypto handles on every path, including throws.
 * HKDF and scrypt go through the EVP_KDF interface with OSSL_PARAM arrays. ChaChaPoly sets its key
 * once in two cipher contexts and sets only a fresh nonce for each message.
 */
#include "age/AgeCrypto.h"

#include "age/AgeError.h"
#include "age/AgeMemory.h"
#include "platform/SecureRandom.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <climits>

namespace age {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw EAgeError("libcrypto: " + what + " failed");
}

// libcrypto signals failure with zero or a negative value, so both raise.
void Check(int result, const char* what) {
    if (result <= 0)
        Fail(what);
}

// A size as libcrypto's int count, refused when it does not fit.
int IntCount(std::size_t size, const char* what) {
    if (size > static_cast<std::size_t>(INT_MAX))
        Fail(what);
    return static_cast<int>(size);
}

struct KdfContext {
    // The fetched algorithm is released right after the context is made, since the context keeps
    // its own reference.
    explicit KdfContext(const char* name) {
        EVP_KDF* kdf = EVP_KDF_fetch(nullptr, name, nullptr);
        if (kdf == nullptr)
            Fail(name);
        context = EVP_KDF_CTX_new(kdf);
        EVP_KDF_free(kdf);
        if (context == nullptr)
            Fail(name);
    }
    ~KdfContext() { EVP_KDF_CTX_free(context); }
    KdfContext(const KdfContext&) = delete;
    KdfContext& operator=(const KdfContext&) = delete;
    EVP_KDF_CTX* context;
};

// OSSL_PARAM stores a non-const pointer, hence the cast on read-only input.
OSSL_PARAM OctetParam(const char* key, const void* data, std::size_t size) {
    return OSSL_PARAM_construct_octet_string(key, const_cast<void*>(data), size);
}

struct PKey {
    // Receives the result of a raw key constructor, so a null from a rejected key raises here.
    explicit PKey(EVP_PKEY* owned) : key(owned) {
        if (key == nullptr)
            Fail("X25519 key");
    }
    ~PKey() { EVP_PKEY_free(key); }
    PKey(const PKey&) = delete;
    PKey& operator=(const PKey&) = delete;
    EVP_PKEY* key;
};

} // namespace

void WipeBytes(void* data, std::size_t size) noexcept {
    OPENSSL_cleanse(data, size);
}

void RandomBytes(void* buffer, std::size_t count) {
    SecureRandomBytes(buffer, count);
}

Secret<32> HkdfSha256(const uint8_t* ikm, std::size_t ikmSize, std::string_view salt,
                      std::string_view info) {
    KdfContext kdf(OSSL_KDF_NAME_HKDF);
    char digest[] = "SHA256";
    // Five slots at most: digest, key, optional salt, info and the end marker.
    OSSL_PARAM params[5];
    std::size_t n = 0;
    // A size of 0 lets libcrypto take the length of the terminated digest name.
    params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[n++] = OctetParam(OSSL_KDF_PARAM_KEY, ikm, ikmSize);
    // An empty salt is the hash length of zeros (RFC 5869, 2.2), which is libcrypto's default.
    if (!salt.empty())
        params[n++] = OctetParam(OSSL_KDF_PARAM_SALT, salt.data(), salt.size());
    params[n++] = OctetParam(OSSL_KDF_PARAM_INFO, info.data(), info.size());
    params[n] = OSSL_PARAM_construct_end();
    Secret<32> out;
    Check(EVP_KDF_derive(kdf.context, out.data(), out.size(), params), "HKDF");
    return out;
}

std::array<uint8_t, 32> HmacSha256(const uint8_t* key, std::size_t keySize, std::string_view data) {
    std::array<uint8_t, 32> mac{};
    unsigned int length = 0;
    // One-shot HMAC; the key size is narrowed to libcrypto's int, and any output length other than
    // 32 is treated as failure.
    if (HMAC(EVP_sha256(), key, IntCount(keySize, "HMAC-SHA-256"),
             reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(),
             &length) == nullptr ||
        length != mac.size())
        Fail("HMAC-SHA-256");
    return mac;
}

Sha256Hasher::Sha256Hasher() : context_(EVP_MD_CTX_new()) {
    // A failed init frees the context here, since the destructor does not run when the constructor
    // throws.
    if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) <= 0) {
        EVP_MD_CTX_free(context_);
        Fail("SHA-256");
    }
}

Sha256Hasher::~Sha256Hasher() {
    EVP_MD_CTX_free(context_);
}

void Sha256Hasher::Update(const void* data, std::size_t size) {
    Check(EVP_DigestUpdate(context_, data, size), "SHA-256");
}

std::array<uint8_t, 32> Sha256Hasher::Final() {
    std::array<uint8_t, 32> digest{};
    Check(EVP_DigestFinal_ex(context_, digest.data(), nullptr), "SHA-256");
    return digest;
}

Bytes ScryptRaw(std::string_view passphrase, std::string_view salt, uint64_t n, uint32_t r,
                uint32_t p, std::size_t length) {
    KdfContext kdf(OSSL_KDF_NAME_SCRYPT);
    // scrypt needs 128 * r * N bytes; libcrypto's default ceiling is lower than work factor 22.
    uint64_t maxMemory = 128ULL * r * n + (64ULL << 20);
    OSSL_PARAM params[] = {
        OctetParam(OSSL_KDF_PARAM_PASSWORD, passphrase.data(), passphrase.size()),
        OctetParam(OSSL_KDF_PARAM_SALT, salt.data(), salt.size()),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_N, &n),
        OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_R, &r),
        OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_P, &p),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_MAXMEM, &maxMemory),
        OSSL_PARAM_construct_end(),
    };
    Bytes out(length);
    Check(EVP_KDF_derive(kdf.context, out.data(), out.size(), params), "scrypt");
    return out;
}

Secret<32> Scrypt(std::string_view passphrase, std::string_view salt, int logN) {
    // 128 * r * N bytes with r = 8; refused up front rather than left to swap for minutes.
    RequireMemory(uint64_t{1024} << logN, "the scrypt work factor " + std::to_string(logN));
    // N = 2^logN with r = 8 and p = 1; logN 18 asks RequireMemory for 1024 << 18 = 256 MiB first.
    Bytes derived = ScryptRaw(passphrase, salt, uint64_t{1} << logN, 8, 1, 32);
    Secret<32> out;
    std::copy(derived.begin(), derived.end(), out.data());
    // The intermediate vector is wiped once its bytes are in locked memory.
    WipeBytes(derived.data(), derived.size());
    return out;
}

std::array<uint8_t, 32> X25519Public(const Secret<32>& secret) {
    PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), secret.size()));
    std::array<uint8_t, 32> share{};
    // In: the buffer size; out: the bytes written.
    std::size_t length = share.size();
    Check(EVP_PKEY_get_raw_public_key(key.key, share.data(), &length), "X25519 public key");
    return share;
}

Secret<32> X25519Shared(const Secret<32>& secret, const uint8_t* peerPublic) {
    PKey own(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), secret.size()));
    PKey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublic, 32));
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(own.key, nullptr);
    if (context == nullptr)
        Fail("X25519");
    Secret<32> shared;
    std::size_t length = shared.size();
    // The steps are chained so that each one runs only after the previous one succeeds.
    const bool derived =
        EVP_PKEY_derive_init(context) > 0 && EVP_PKEY_derive_set_peer(context, peer.key) > 0 &&
        EVP_PKEY_derive(context, shared.data(), &length) > 0 && length == shared.size();
    // Freed before the check below, so a throw leaves no context behind.
    EVP_PKEY_CTX_free(context);
    // libcrypto refuses an all-zero result itself; the check stays for clarity of intent.
    static const Secret<32> kZero;
    // A failed derivation raises the same EAgeError as an all-zero result; CRYPTO_memcmp compares
    // in constant time.
    if (!derived || CRYPTO_memcmp(shared.data(), kZero.data(), shared.size()) == 0)
        throw EAgeError("X25519 shared secret is zero (a low-order share)");
    return shared;
}

ChaChaPoly::ChaChaPoly(const uint8_t* key)
    : encrypt_(EVP_CIPHER_CTX_new()), decrypt_(EVP_CIPHER_CTX_new()) {
    // Both contexts take the key with no nonce; Seal and Open supply the nonce per message.
    if (encrypt_ == nullptr || decrypt_ == nullptr ||
        EVP_EncryptInit_ex(encrypt_, EVP_chacha20_poly1305(), nullptr, key, nullptr) <= 0 ||
        EVP_DecryptInit_ex(decrypt_, EVP_chacha20_poly1305(), nullptr, key, nullptr) <= 0) {
        // Frees whichever contexts were made, since the destructor will not run.
        EVP_CIPHER_CTX_free(encrypt_);
        EVP_CIPHER_CTX_free(decrypt_);
        Fail("ChaCha20-Poly1305");
    }
}

ChaChaPoly::~ChaChaPoly() {
    EVP_CIPHER_CTX_free(encrypt_);
    EVP_CIPHER_CTX_free(decrypt_);
}

void ChaChaPoly::Seal(const Nonce12& nonce, const uint8_t* in, std::size_t size, uint8_t* out,
                      std::string_view aad) {
    int length = 0;
    // Null cipher and key keep those already set and only install this nonce.
    Check(EVP_EncryptInit_ex(encrypt_, nullptr, nullptr, nullptr, nonce.data()), "ChaCha20");
    // AAD goes in with a null output buffer; empty AAD is skipped.
    if (!aad.empty())
        Check(EVP_EncryptUpdate(encrypt_, nullptr, &length,
                                reinterpret_cast<const unsigned char*>(aad.data()),
                                IntCount(aad.size(), "ChaCha20-Poly1305")),
              "ChaCha20-Poly1305");
    Check(EVP_EncryptUpdate(encrypt_, out, &length, in, IntCount(size, "ChaCha20-Poly1305")),
          "ChaCha20-Poly1305");
    // For this stream cipher all ciphertext came from the update, length equal to size; finishing
    // computes the tag, which is then appended at out + size.
    Check(EVP_EncryptFinal_ex(encrypt_, out + length, &length), "ChaCha20-Poly1305");
    Check(EVP_CIPHER_CTX_ctrl(encrypt_, EVP_CTRL_AEAD_GET_TAG, kTagSize, out + size), "Poly1305");
}

bool ChaChaPoly::Open(const Nonce12& nonce, const uint8_t* in, std::size_t size, uint8_t* out,
                      std::string_view aad) {
    // Input shorter than a tag cannot be authentic.
    if (size < kTagSize)
        return false;
    const std::size_t plainSize = size - kTagSize;
    int length = 0;
    Check(EVP_DecryptInit_ex(decrypt_, nullptr, nullptr, nullptr, nonce.data()), "ChaCha20");
    if (!aad.empty())
        Check(EVP_DecryptUpdate(decrypt_, nullptr, &length,
                                reinterpret_cast<const unsigned char*>(aad.data()),
                                IntCount(aad.size(), "ChaCha20-Poly1305")),
              "ChaCha20-Poly1305");
    Check(EVP_DecryptUpdate(decrypt_, out, &length, in, IntCount(plainSize, "ChaCha20-Poly1305")),
          "ChaCha20-Poly1305");
    // The expected tag must be set before the final call, which verifies it.
    Check(EVP_CIPHER_CTX_ctrl(decrypt_, EVP_CTRL_AEAD_SET_TAG, kTagSize,
                              const_cast<uint8_t*>(in + plainSize)),
          "Poly1305");
    if (EVP_DecryptFinal_ex(decrypt_, out + length, &length) > 0)
        return true;
    // The unverified plaintext is wiped so that a caller cannot use it after a tag mismatch.
    WipeBytes(out, plainSize);
    return false;
}

} // namespace age
