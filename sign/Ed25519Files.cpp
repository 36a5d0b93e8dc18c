/*
 * Reads and writes the two-line blocks that minisign and signify files share, turns their decoded
 * bytes into Ed25519 public keys and signatures, and checks signatures with libsodium.
 * ReadCommentedBlock checks the comment line, the Base64 and the exact size, so the parsers after
 * it can index fixed offsets in the block. Each libsodium entry point here calls StartSodium
 * first. Secret keys are wiped on destruction and on move.
 */
#include "sign/Ed25519Files.h"

#include "sign/SignatureCheck.h"

#include <sodium.h>

#include <algorithm>

namespace velsign {

namespace {

// Two-letter algorithm, 8-byte key number and 32-byte Ed25519 key: the 42 bytes the error message
// for a key string names.
constexpr std::size_t kPublicKeySize = 2 + 8 + 32;

// Expects a block already checked to be kPublicKeySize bytes: bytes 2 to 9 become the key number
// and 10 to 41 the key; `line` is only used in the error.
TEd25519PublicKey PublicKeyOfBlock(const TBytes& block, const std::string& source,
                                   std::size_t line) {
    if (block[0] != 'E' || block[1] != 'd')
        Malformed(source, line,
                  "unknown public key algorithm \"" +
                      std::string(block.begin(), block.begin() + 2) +
                      "\"; Ed25519 (\"Ed\") keys only");
    TEd25519PublicKey key;
    std::copy_n(block.begin() + 2, 8, key.KeyNumber.begin());
    std::copy_n(block.begin() + 10, 32, key.Key.begin());
    return key;
}

} // namespace

TEd25519SecretKey::~TEd25519SecretKey() {
    sodium_memzero(Key.data(), Key.size());
}

// The secret is copied first and only then zeroed in `other`, so the moved-from object keeps no
// copy of it.
TEd25519SecretKey::TEd25519SecretKey(TEd25519SecretKey&& other) noexcept : Key(other.Key) {
    sodium_memzero(other.Key.data(), other.Key.size());
}

// sodium_init returns 1 when libsodium is already started, so calling this before every use costs
// little and fails only on a real error.
void StartSodium() {
    if (sodium_init() < 0)
        throw TSignatureError("libsodium could not start");
}

TBytes ReadCommentedBlock(const std::vector<std::string_view>& lines, std::size_t index,
                          const std::string& source, std::size_t size, const char* what) {
    if (index >= lines.size() || !lines[index].starts_with(kUntrustedCommentPrefix))
        Malformed(source, index + 1, std::string("expected \"untrusted comment:\" above ") + what);
    if (index + 1 >= lines.size())
        Malformed(source, index + 2, std::string("the file ends before ") + what);
    auto block = DecodeBase64(lines[index + 1]);
    if (!block)
        Malformed(source, index + 2, std::string(what) + " is not Base64");
    // An exact size is required, so callers can copy from fixed offsets without their own length
    // checks.
    if (block->size() != size)
        Malformed(source, index + 2,
                  std::string(what) + " is " + std::to_string(block->size()) + " bytes, not " +
                      std::to_string(size));
    return std::move(*block);
}

TEd25519PublicKey ReadEd25519PublicKeyFile(const TSourceText& file) {
    const auto lines = SplitLines(file.Text);
    const TBytes block = ReadCommentedBlock(lines, 0, file.Source, kPublicKeySize, "a public key");
    // The key file holds only the comment and the Base64 line.
    if (lines.size() > 2)
        Malformed(file.Source, 3, "unexpected text after the public key");
    return PublicKeyOfBlock(block, file.Source, 2);
}

TEd25519PublicKey Ed25519PublicKeyOfString(const std::string& base64) {
    const auto block = DecodeBase64(base64);
    if (!block || block->size() != kPublicKeySize)
        Malformed("the public key string", 0, "not the Base64 of a 42-byte Ed25519 public key");
    return PublicKeyOfBlock(*block, "the public key string", 0);
}

TEd25519Signature Ed25519SignatureOf(const TBytes& block, const std::string& source,
                                     std::size_t line, bool hashedAllowed) {
    TEd25519Signature signature;
    // Two characters, not an iterator range: GCC's -O3 warns of a restrict overlap in the latter.
    signature.Algorithm = {static_cast<char>(block[0]), static_cast<char>(block[1])};
    // "ED" passes only when the caller allows minisign's prehashed form; signify callers pass
    // false and get "Ed" only.
    if (signature.Algorithm != "Ed" && !(hashedAllowed && signature.Algorithm == "ED"))
        Malformed(
            source, line,
            std::string("unknown signature algorithm \"").append(signature.Algorithm).append("\""));
    // The caller passes a block of kSignatureBlockSize bytes: key number at offset 2, signature at
    // offset 10.
    std::copy_n(block.begin() + 2, 8, signature.KeyNumber.begin());
    std::copy_n(block.begin() + 10, 64, signature.Signature.begin());
    return signature;
}

bool VerifyEd25519(const std::array<uint8_t, 32>& key, const std::array<uint8_t, 64>& signature,
                   const uint8_t* message, std::size_t size) {
    StartSodium();
    // crypto_sign_verify_detached returns 0 only when the signature is valid for this key and
    // message.
    return crypto_sign_verify_detached(signature.data(), message, size, key.data()) == 0;
}

// For comment "x" this gives "untrusted comment: x", a newline, the Base64 of the block and a
// final newline.
std::string CommentedBlockText(const std::string& comment, const TBytes& block) {
    return kUntrustedCommentPrefix + comment + "\n" + EncodeBase64(block.data(), block.size()) +
           "\n";
}

} // namespace velsign
