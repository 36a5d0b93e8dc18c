#pragma once

// The files minisign and signify share: an "untrusted comment:" line above a Base64 line, and
// public keys and signatures that begin with a two-letter algorithm and an 8-byte key number
// (minisign's documentation, signify's documentation).

#include "sign/SignText.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velsign {

using TKeyNumber = std::array<uint8_t, 8>;

struct TEd25519PublicKey {
    TKeyNumber KeyNumber{};
    std::array<uint8_t, 32> Key{};
};

// libsodium's 64 bytes (the seed, then the public key), wiped when they go.
struct TEd25519SecretKey {
    TEd25519SecretKey() = default;
    ~TEd25519SecretKey();
    TEd25519SecretKey(TEd25519SecretKey&& other) noexcept;
    TEd25519SecretKey(const TEd25519SecretKey&) = delete;
    TEd25519SecretKey& operator=(const TEd25519SecretKey&) = delete;
    std::array<uint8_t, 64> Key{};
};

struct TEd25519Signature {
    std::string Algorithm; // "Ed", or minisign's prehashed "ED"
    TKeyNumber KeyNumber{};
    std::array<uint8_t, 64> Signature{};
};

inline constexpr char kUntrustedCommentPrefix[] = "untrusted comment: ";
// Algorithm, key number and signature.
inline constexpr std::size_t kSignatureBlockSize = 2 + 8 + 64;

// The Base64 block of `size` bytes on line `index` + 1 (0-based), below its untrusted comment.
TBytes ReadCommentedBlock(const std::vector<std::string_view>& lines, std::size_t index,
                          const std::string& source, std::size_t size, const char* what);

// A public key file, or its Base64 line alone given as a string.
TEd25519PublicKey ReadEd25519PublicKeyFile(const TSourceText& file);
TEd25519PublicKey Ed25519PublicKeyOfString(const std::string& base64);

// The block of a signature: algorithm, key number and signature; `hashedAllowed` lets "ED"
// through for minisign.
TEd25519Signature Ed25519SignatureOf(const TBytes& block, const std::string& source,
                                     std::size_t line, bool hashedAllowed);

bool VerifyEd25519(const std::array<uint8_t, 32>& key, const std::array<uint8_t, 64>& signature,
                   const uint8_t* message, std::size_t size);

// The "untrusted comment:" and Base64 lines of a block.
std::string CommentedBlockText(const std::string& comment, const TBytes& block);

// Starts libsodium; raises TSignatureError when it cannot.
void StartSodium();

} // namespace velsign
