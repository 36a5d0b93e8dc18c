// The newer digests through libcrypto's EVP interface and libxxhash's streaming XXH3.
#include "cipher/LbModernDigests.h"

#include <openssl/evp.h>
#include <xxhash.h>
// On x86 the library picks the widest vector unit at run time (AVX2, AVX-512) for XXH3, as
// xxhsum does; its plain entry points use SSE2 only.
#if defined(__x86_64__) || defined(__i386__)
#define XXH_DISPATCH_DISABLE_REPLACE
#include <xxh_x86dispatch.h>
#endif

#include <algorithm>
#include <iterator>
#include <new>
#include <stdexcept>

namespace {

#if defined(__x86_64__) || defined(__i386__)
// On x86 the dispatching update chooses the vector unit at run time; elsewhere the plain update is
// used. Both share one signature, so the rest of the file calls UpdateXXH3 either way.
constexpr auto UpdateXXH3 = XXH3_128bits_update_dispatch;
#else
constexpr auto UpdateXXH3 = XXH3_128bits_update;
#endif

// XXH128 has no libcrypto algorithm and gives null. It is never asked for, because only the other
// algorithms get an EVP context.
const EVP_MD* LibcryptoAlgorithm(TModernDigest algorithm) {
    switch (algorithm) {
    case TModernDigest::SHA3_256:
        return EVP_sha3_256();
    case TModernDigest::SHA3_512:
        return EVP_sha3_512();
    case TModernDigest::BLAKE2b512:
        return EVP_blake2b512();
    case TModernDigest::XXH128:
        break;
    }
    return nullptr;
}

} // namespace

// The deleter for xxh3_, so libxxhash's state is freed with the record.
void TXXH3StateRelease::operator()(XXH3_state_s* state) const {
    XXH3_freeState(state);
}

TModernDigestContext::TModernDigestContext(TModernDigest algorithm) : algorithm_(algorithm) {
    // Exactly one of xxh3_ and evp_ is set. Restart, Update and Finish all choose their path by
    // testing xxh3_.
    if (algorithm == TModernDigest::XXH128) {
        xxh3_.reset(XXH3_createState());
        if (!xxh3_)
            throw std::bad_alloc();
    } else {
        evp_.emplace();
    }
    // Starts the digest now, so Update can be called straight after construction.
    Restart();
}

void TModernDigestContext::Restart() {
    if (xxh3_) {
        // Resets the existing state, so one context can hash many messages.
        if (XXH3_128bits_reset(xxh3_.get()) != XXH_OK)
            throw std::runtime_error("libxxhash cannot start a digest");
    } else if (EVP_DigestInit_ex(evp_->Handle(), LibcryptoAlgorithm(algorithm_), nullptr) != 1) {
        throw std::runtime_error("libcrypto cannot start a digest");
    }
}

void TModernDigestContext::Update(const void* bytes, std::size_t count) {
    // Empty input is skipped before either library is called.
    if (count == 0)
        return;
    if (xxh3_) {
        if (UpdateXXH3(xxh3_.get(), bytes, count) != XXH_OK)
            throw std::runtime_error("libxxhash cannot continue a digest");
    } else if (EVP_DigestUpdate(evp_->Handle(), bytes, count) != 1) {
        throw std::runtime_error("libcrypto cannot continue a digest");
    }
}

void TModernDigestContext::Finish(uint8_t* digest) {
    if (xxh3_) {
        XXH128_canonical_t canonical;
        // The canonical form is 16 big-endian bytes, and digest must have room for all of them.
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(xxh3_.get()));
        std::copy(std::begin(canonical.digest), std::end(canonical.digest), digest);
        return;
    }
    unsigned int size = 0;
    // libcrypto reports how many bytes it wrote. Any size other than ModernDigestSize is treated
    // as a failure.
    if (EVP_DigestFinal_ex(evp_->Handle(), digest, &size) != 1 ||
        size != ModernDigestSize(algorithm_))
        throw std::runtime_error("libcrypto cannot finish a digest");
}
