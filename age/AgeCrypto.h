#pragma once

// The primitives of c2sp.org/age, every one from OpenSSL's libcrypto.

#include "platform/LockedMemory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace age {

using Bytes = std::vector<uint8_t>;
using Key32 = std::array<uint8_t, 32>;
using Nonce12 = std::array<uint8_t, 12>;
constexpr std::size_t kTagSize = 16;

// Bytes that are locked in memory and wiped when they go: file keys, wrap keys, secret scalars.
template <std::size_t N> struct Secret {
    TLocked<std::array<uint8_t, N>> bytes;
    uint8_t* data() { return bytes->data(); }
    const uint8_t* data() const { return bytes->data(); }
    static constexpr std::size_t size() { return N; }
};
void WipeBytes(void* data, std::size_t size) noexcept;

void RandomBytes(void* buffer, std::size_t count);

// HKDF-SHA-256 (RFC 5869), extract then expand, 32 bytes out.
Secret<32> HkdfSha256(const uint8_t* ikm, std::size_t ikmSize, std::string_view salt,
                      std::string_view info);
std::array<uint8_t, 32> HmacSha256(const uint8_t* key, std::size_t keySize, std::string_view data);
// SHA-256 of data that arrives in pieces.
class Sha256Hasher {
public:
    Sha256Hasher();
    ~Sha256Hasher();
    Sha256Hasher(const Sha256Hasher&) = delete;
    Sha256Hasher& operator=(const Sha256Hasher&) = delete;
    void Update(const void* data, std::size_t size);
    std::array<uint8_t, 32> Final();

private:
    EVP_MD_CTX* context_;
};
// scrypt (RFC 7914) with r = 8, p = 1 and N = 2^logN.
Secret<32> Scrypt(std::string_view passphrase, std::string_view salt, int logN);
// The general form, for the standard's vectors.
Bytes ScryptRaw(std::string_view passphrase, std::string_view salt, uint64_t n, uint32_t r,
                uint32_t p, std::size_t length);

// X25519 (RFC 7748): the public share of a secret scalar, and the shared secret; the latter
// raises EAgeError when the result is all zeros.
std::array<uint8_t, 32> X25519Public(const Secret<32>& secret);
Secret<32> X25519Shared(const Secret<32>& secret, const uint8_t* peerPublic);

// ChaCha20-Poly1305 (RFC 8439) with one key for many messages, as the payload needs.
class ChaChaPoly {
public:
    explicit ChaChaPoly(const uint8_t* key);
    ~ChaChaPoly();
    ChaChaPoly(const ChaChaPoly&) = delete;
    ChaChaPoly& operator=(const ChaChaPoly&) = delete;

    // out receives size + kTagSize bytes.
    void Seal(const Nonce12& nonce, const uint8_t* in, std::size_t size, uint8_t* out,
              std::string_view aad = {});
    // in holds size bytes, the tag last; out receives size - kTagSize bytes. False when the tag
    // does not match.
    bool Open(const Nonce12& nonce, const uint8_t* in, std::size_t size, uint8_t* out,
              std::string_view aad = {});

private:
    EVP_CIPHER_CTX* encrypt_;
    EVP_CIPHER_CTX* decrypt_;
};

} // namespace age
