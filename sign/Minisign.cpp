/*
 * Reads, checks, generates and writes minisign keys and signatures with libsodium. Verifying
 * compares key numbers first, then the main signature over the file or its streamed BLAKE2b-512
 * digest, then the global signature over the main signature followed by the trusted comment. A
 * secret key block is decoded, unmasked by XOR with scrypt output when its KDF bytes ask for it,
 * and accepted only when its BLAKE2b-256 checksum holds; generation builds the same block in the
 * reverse order. Secret bytes are held in TWipedBytes so they are zeroed however the function
 * leaves.
 */
#include "sign/Minisign.h"

#include "sign/MessageFile.h"

#include <sodium.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>

namespace velsign {

namespace {

constexpr char kTrustedCommentPrefix[] = "trusted comment: ";
constexpr char kSignatureComment[] = "signature from minisign secret key";
constexpr char kSecretKeyComment[] = "minisign encrypted secret key";
constexpr char kScrypt[2] = {'S', 'c'};
constexpr char kNoKdf[2] = {0, 0};
constexpr char kBlake2Checksum[2] = {'B', '2'};

// The secret key block: algorithms, the KDF's salt and limits, then the part scrypt's output
// covers: key number, secret key, checksum.
constexpr std::size_t kSaltOffset = 6;
// Bytes 0 and 1 are the signature algorithm, 2 and 3 the KDF, 4 and 5 the checksum algorithm, then
// the salt; each limit is 8 bytes, little-endian.
constexpr std::size_t kOperationsOffset =
    kSaltOffset + crypto_pwhash_scryptsalsa208sha256_SALTBYTES;
constexpr std::size_t kMemoryOffset = kOperationsOffset + 8;
constexpr std::size_t kCoveredOffset = kMemoryOffset + 8;
// Key number (8), secret key (64) and checksum (32): 104 bytes masked together by scrypt.
constexpr std::size_t kCoveredSize = 8 + 64 + 32;
constexpr std::size_t kSecretBlockSize = kCoveredOffset + kCoveredSize;

// Wiped when it goes, whichever way that is.
struct TWipedBytes {
    explicit TWipedBytes(std::size_t size) : Bytes(size) {}
    ~TWipedBytes() { sodium_memzero(Bytes.data(), Bytes.size()); }
    TWipedBytes(const TWipedBytes&) = delete;
    TWipedBytes& operator=(const TWipedBytes&) = delete;
    TBytes Bytes;
};

// An unkeyed 64-byte BLAKE2b of the message, fed block by block so a large file is never held
// whole; "ED" signatures sign this digest.
std::array<uint8_t, 64> FileBlake2b(const TMessage& name) {
    StartSodium();
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 64);
    ReadInBlocks(name, [&](const uint8_t* data, std::size_t size) {
        crypto_generichash_update(&state, data, size);
    });
    std::array<uint8_t, 64> digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

// Byte 7 is the most significant: bytes 01 00 00 00 00 00 00 00 give 1.
uint64_t LittleEndian(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The inverse of LittleEndian: 1 is written as 01 followed by seven zero bytes.
void PutLittleEndian(uint8_t* bytes, uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8)
        bytes[i] = static_cast<uint8_t>(value);
}

// The global signature covers the main signature's 64 bytes followed by the comment text, so the
// comment cannot be moved to another signature.
TBytes GlobalMessage(const std::array<uint8_t, 64>& signature, const std::string& comment) {
    TBytes message(signature.begin(), signature.end());
    message.insert(message.end(), comment.begin(), comment.end());
    return message;
}

// For "timestamp:123\tfile:a" the digits are "123"; with no tab the digits run to the end. Up to
// 12 digits keeps std::stoll in range; anything else gives an empty time.
std::string TimeOfTrustedComment(const std::string& comment) {
    static const char kTimestamp[] = "timestamp:";
    if (!comment.starts_with(kTimestamp))
        return {};
    const std::string digits =
        comment.substr(sizeof kTimestamp - 1, comment.find('\t') - (sizeof kTimestamp - 1));
    if (digits.empty() || digits.size() > 12 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return UtcTimeText(static_cast<std::time_t>(std::stoll(digits)));
}

// BLAKE2b-256 of the algorithm, key number and secret key.
std::array<uint8_t, 32> SecretKeyChecksum(const uint8_t* keyNumberAndKey) {
    // The algorithm "Ed" is hashed first, then the 72 bytes of key number and secret key.
    StartSodium();
    std::array<uint8_t, 32> checksum{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, checksum.size());
    crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>("Ed"), 2);
    crypto_generichash_update(&state, keyNumberAndKey, 8 + 64);
    crypto_generichash_final(&state, checksum.data(), checksum.size());
    return checksum;
}

// scrypt's output over the covered part, applied (or removed) in place.
void ApplyScrypt(uint8_t* block, const std::string& passphrase) {
    // Because the stream is XORed in, the same call masks a key when generating and unmasks it
    // when reading.
    TWipedBytes stream(kCoveredSize);
    if (crypto_pwhash_scryptsalsa208sha256(
            stream.Bytes.data(), stream.Bytes.size(), passphrase.data(), passphrase.size(),
            block + kSaltOffset, LittleEndian(block + kOperationsOffset),
            static_cast<std::size_t>(LittleEndian(block + kMemoryOffset))) != 0)
        throw TSignatureError("the secret key's scrypt limits cannot be met on this computer");
    // Only the covered part changes; the header, salt and limits stay readable for the next call.
    for (std::size_t i = 0; i < kCoveredSize; ++i)
        block[kCoveredOffset + i] ^= stream.Bytes[i];
}

// An algorithm, a key number and a key or signature: the blocks of public keys and signatures.
TBytes Block(const char* algorithm, const TKeyNumber& keyNumber, const uint8_t* data,
             std::size_t size) {
    // Example: "Ed", an 8-byte key number and a 32-byte key make a 42-byte public key block.
    TBytes block(2 + keyNumber.size() + size);
    std::copy_n(algorithm, 2, block.begin());
    std::copy(keyNumber.begin(), keyNumber.end(), block.begin() + 2);
    std::copy_n(data, size, block.begin() + 2 + static_cast<std::ptrdiff_t>(keyNumber.size()));
    return block;
}

// The trusted comment names the file without its folders.
std::string WithoutDirectory(const std::string& name) {
    return std::filesystem::path(name).filename().string();
}

} // namespace

// Unpadded, as minisign prints key ids, so that the two can be compared by eye.
std::string MinisignKeyId(const TKeyNumber& keyNumber) {
    // 16 hexadecimal digits and the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%" PRIX64, LittleEndian(keyNumber.data()));
    return text;
}

TMinisignSignature ParseMinisignSignature(const TSourceText& file) {
    const auto lines = SplitLines(file.Text);
    TMinisignSignature signature;
    signature.Main = Ed25519SignatureOf(
        ReadCommentedBlock(lines, 0, file.Source, kSignatureBlockSize, "the signature"),
        file.Source, 2, true);
    if (lines.size() < 3 || !lines[2].starts_with(kTrustedCommentPrefix))
        Malformed(file.Source, 3, "expected \"trusted comment:\" below the signature");
    signature.TrustedComment = lines[2].substr(sizeof kTrustedCommentPrefix - 1);
    // A missing fourth line is treated like bad Base64 and gets the same error.
    const auto global = lines.size() < 4 ? std::nullopt : DecodeBase64(lines[3]);
    if (!global || global->size() != signature.GlobalSignature.size())
        Malformed(file.Source, 4, "expected the trusted comment's 64-byte signature in Base64");
    std::copy(global->begin(), global->end(), signature.GlobalSignature.begin());
    for (std::size_t i = 4; i < lines.size(); ++i)
        if (!lines[i].empty())
            Malformed(file.Source, i + 1, "unexpected text after the signature");
    return signature;
}

TSignatureCheck VerifyMinisign(const TEd25519PublicKey& key, const TMinisignSignature& signature,
                               const TMessage& messageFile) {
    TSignatureCheck check;
    check.Format = "minisign";
    check.Fingerprint = MinisignKeyId(key.KeyNumber);
    // A signature by another key number is reported before any hashing of the file is done.
    if (signature.Main.KeyNumber != key.KeyNumber) {
        check.Verdict = TSignatureVerdict::UnknownKey;
        check.Problem = "signed by key id " + MinisignKeyId(signature.Main.KeyNumber) +
                        ", not by the key given (" + check.Fingerprint + ")";
        return check;
    }
    bool holds = false;
    // "ED" signs the streamed BLAKE2b-512 digest; "Ed" signs the file itself, read wholly into
    // memory.
    if (signature.Main.Algorithm == "ED") {
        const auto digest = FileBlake2b(messageFile);
        holds = VerifyEd25519(key.Key, signature.Main.Signature, digest.data(), digest.size());
    } else {
        const TBytes message = ReadWholeMessage(messageFile);
        holds = VerifyEd25519(key.Key, signature.Main.Signature, message.data(), message.size());
    }
    if (!holds) {
        check.Problem = "the signature does not match the file";
        return check;
    }
    // The global signature is checked only after the main one holds, so a changed file is reported
    // as such, not as a changed comment.
    const TBytes global = GlobalMessage(signature.Main.Signature, signature.TrustedComment);
    if (!VerifyEd25519(key.Key, signature.GlobalSignature, global.data(), global.size())) {
        check.Problem = "the trusted comment was changed after signing";
        return check;
    }
    // The whole trusted comment becomes the signer text, and its timestamp, when readable, the
    // time.
    check.Verdict = TSignatureVerdict::Good;
    check.Signer = signature.TrustedComment;
    check.Time = TimeOfTrustedComment(signature.TrustedComment);
    return check;
}

TScryptCost MinisignScryptCost() {
    return {crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_SENSITIVE,
            crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_SENSITIVE};
}

// Only the comment prefix and the decoded size of the second line are tested; the algorithm bytes
// are checked when the key is read.
bool IsMinisignSecretKey(const std::string& text) {
    const auto lines = SplitLines(text);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrustedCommentPrefix))
        return false;
    const auto block = DecodeBase64(lines[1]);
    return block && block->size() == kSecretBlockSize;
}

void ReadMinisignSecretKey(const TSourceText& file, const TPassphraseSource& passphrase,
                           TMinisignSecretKey& key) {
    const auto lines = SplitLines(file.Text);
    TWipedBytes block(kSecretBlockSize);
    block.Bytes = ReadCommentedBlock(lines, 0, file.Source, kSecretBlockSize, "the secret key");
    uint8_t* bytes = block.Bytes.data();
    // The block has exactly kSecretBlockSize bytes, so the fixed offsets below stay inside it.
    if (bytes[0] != 'E' || bytes[1] != 'd')
        Malformed(file.Source, 2, "unknown secret key algorithm; Ed25519 (\"Ed\") keys only");
    if (!std::equal(bytes + 4, bytes + 6, kBlake2Checksum))
        Malformed(file.Source, 2, "unknown checksum algorithm; BLAKE2b (\"B2\") only");
    // KDF bytes "Sc" mean a passphrase-protected key and two zero bytes an unprotected one;
    // anything else is refused.
    const bool protectedKey = std::equal(bytes + 2, bytes + 4, kScrypt);
    if (!protectedKey && !std::equal(bytes + 2, bytes + 4, kNoKdf))
        Malformed(file.Source, 2, "unknown key derivation; scrypt (\"Sc\") only");
    if (protectedKey) {
        // The passphrase is asked for only for a protected key, and is zeroed whether scrypt
        // succeeds or throws.
        std::string answer = passphrase();
        try {
            ApplyScrypt(bytes, answer);
        } catch (...) {
            sodium_memzero(answer.data(), answer.size());
            throw;
        }
        sodium_memzero(answer.data(), answer.size());
    }
    // In the covered part the key number takes 8 bytes and the secret key 64, so the stored
    // checksum starts at offset 72.
    const uint8_t* covered = bytes + kCoveredOffset;
    const auto checksum = SecretKeyChecksum(covered);
    // sodium_memcmp takes the same time wherever the bytes differ.
    const bool checked = sodium_memcmp(checksum.data(), covered + 72, checksum.size()) == 0;
    // minisign leaves the checksum of an unprotected key as zeros.
    if (!checked && (protectedKey || !sodium_is_zero(covered + 72, checksum.size())))
        throw TSignatureError(file.Source + (protectedKey
                                                 ? ": wrong passphrase, or a damaged secret key"
                                                 : ": the secret key is damaged"));
    // Key number and secret key are copied out only once the checksum has held, or the unprotected
    // key's checksum is all zeros.
    std::copy_n(covered, 8, key.KeyNumber.begin());
    std::copy_n(covered + 8, 64, key.Secret.Key.begin());
}

// The key number and key pair are made first, the checksum over them next, and only then the
// covered part is masked, the order ReadMinisignSecretKey undoes.
TMinisignKeyFiles GenerateMinisignKeys(const std::string& passphrase, const TScryptCost& cost) {
    StartSodium();
    TWipedBytes block(kSecretBlockSize);
    uint8_t* bytes = block.Bytes.data();
    std::array<uint8_t, 32> publicKey{};
    uint8_t* covered = bytes + kCoveredOffset;
    randombytes_buf(covered, 8);
    // The 64-byte secret key is written straight into the block, after the key number.
    crypto_sign_keypair(publicKey.data(), covered + 8);
    const auto checksum = SecretKeyChecksum(covered);
    std::copy(checksum.begin(), checksum.end(), covered + 72);
    TKeyNumber keyNumber{};
    std::copy_n(covered, 8, keyNumber.begin());
    bytes[0] = 'E';
    bytes[1] = 'd';
    std::copy_n(kBlake2Checksum, 2, bytes + 4);
    // With an empty passphrase the KDF, salt and limit fields are not written.
    if (!passphrase.empty()) {
        std::copy_n(kScrypt, 2, bytes + 2);
        randombytes_buf(bytes + kSaltOffset, crypto_pwhash_scryptsalsa208sha256_SALTBYTES);
        PutLittleEndian(bytes + kOperationsOffset, cost.Operations);
        PutLittleEndian(bytes + kMemoryOffset, cost.Memory);
        ApplyScrypt(bytes, passphrase);
    }

    // The public key shares the key number with the secret key, so signatures can be matched to it
    // by id.
    const TBytes publicBlock = Block("Ed", keyNumber, publicKey.data(), publicKey.size());
    const std::string keyId = MinisignKeyId(keyNumber);
    return {CommentedBlockText("minisign public key " + keyId, publicBlock),
            CommentedBlockText(kSecretKeyComment, block.Bytes), keyId};
}

std::string SignMinisign(const TMinisignSecretKey& key, const std::string& messageFile,
                         std::time_t now) {
    // Only the digest is signed, so the signature is always the prehashed "ED" kind.
    const auto digest = FileBlake2b(messageFile);
    std::array<uint8_t, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(),
                         key.Secret.Key.data());
    // Example: a file "dir/a.txt" signed at time 123 gives "timestamp:123\tfile:a.txt\thashed".
    const std::string trustedComment =
        "timestamp:" + std::to_string(now) + "\tfile:" + WithoutDirectory(messageFile) + "\thashed";
    const TBytes global = GlobalMessage(signature, trustedComment);
    std::array<uint8_t, 64> globalSignature{};
    crypto_sign_detached(globalSignature.data(), nullptr, global.data(), global.size(),
                         key.Secret.Key.data());

    // The output is four lines: untrusted comment, signature block, trusted comment and the Base64
    // of the global signature.
    return CommentedBlockText(kSignatureComment,
                              Block("ED", key.KeyNumber, signature.data(), signature.size())) +
           kTrustedCommentPrefix + trustedComment + "\n" +
           EncodeBase64(globalSignature.data(), globalSignature.size()) + "\n";
}

} // namespace velsign
