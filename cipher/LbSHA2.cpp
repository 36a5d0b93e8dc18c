// SHA-256 and SHA-512 through libcrypto's EVP interface.
#include "cipher/LbDigests.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

// Throws bad_alloc rather than keep a null handle, so every later call on a constructed context
// has a real one.
TEVPDigestContext::TEVPDigestContext() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr)
        throw std::bad_alloc();
}

TEVPDigestContext::~TEVPDigestContext() {
    EVP_MD_CTX_free(context_);
}

namespace {

void Init(TEVPDigestContext& context, const EVP_MD* algorithm) {
    if (EVP_DigestInit_ex(context.Handle(), algorithm, nullptr) != 1)
        throw std::runtime_error("libcrypto cannot start a digest");
}

void Update(TEVPDigestContext& context, const void* bytes, int32_t count) {
    // A zero or negative count skips libcrypto entirely and leaves the digest state unchanged, so
    // a null pointer with count 0 is accepted.
    if (count > 0 && EVP_DigestUpdate(context.Handle(), bytes, static_cast<size_t>(count)) != 1)
        throw std::runtime_error("libcrypto cannot continue a digest");
}

template <typename Digest> void Finalize(TEVPDigestContext& context, Digest& digest) {
    unsigned int size = 0;
    // The length libcrypto reports must equal the Digest's size, for example 32 for SHA-256;
    // otherwise it raises.
    if (EVP_DigestFinal_ex(context.Handle(), digest.data(), &size) != 1 || size != digest.size())
        throw std::runtime_error("libcrypto cannot finish a digest");
}

template <typename Context, typename Digest>
void HashBytes(const EVP_MD* algorithm, Digest& digest, const void* bytes, int32_t count) {
    // A fresh context per call; its destructor frees the libcrypto state even when Init, Update or
    // Finalize throws.
    Context context;
    Init(context, algorithm);
    Update(context, bytes, count);
    Finalize(context, digest);
}

} // namespace

// Starts the incremental sequence: InitSHA256, any number of UpdateSHA256 calls, then
// FinalizeSHA256.
void InitSHA256(TSHA256Context& context) {
    Init(context, EVP_sha256());
}

void UpdateSHA256(TSHA256Context& context, const void* bytes, int32_t count) {
    Update(context, bytes, count);
}

void FinalizeSHA256(TSHA256Context& context, TSHA256Digest& digest) {
    Finalize(context, digest);
}

void HashSHA256(TSHA256Digest& digest, const void* bytes, int32_t count) {
    HashBytes<TSHA256Context>(EVP_sha256(), digest, bytes, count);
}

void StringHashSHA256(TSHA256Digest& digest, const std::string& text) {
    // Passes the string's size_t length on to HashAnyCountSHA256 rather than narrowing it to the
    // int32_t count HashSHA256 takes.
    HashAnyCountSHA256(digest, text.data(), text.size());
}

void InitSHA512(TSHA512Context& context) {
    Init(context, EVP_sha512());
}

void UpdateSHA512(TSHA512Context& context, const void* bytes, int32_t count) {
    Update(context, bytes, count);
}

void FinalizeSHA512(TSHA512Context& context, TSHA512Digest& digest) {
    Finalize(context, digest);
}

void HashSHA512(TSHA512Digest& digest, const void* bytes, int32_t count) {
    HashBytes<TSHA512Context>(EVP_sha512(), digest, bytes, count);
}

void StringHashSHA512(TSHA512Digest& digest, const std::string& text) {
    HashAnyCountSHA512(digest, text.data(), text.size());
}
