/*
 * Implements the two recipient kinds and their identities: X25519 public keys and scrypt
 * passphrases. Each Wrap derives a fresh 32-byte wrap key, from a random ephemeral key or a random
 * salt, and seals the 16-byte file key under it with ChaCha20-Poly1305. Each Unwrap scans the
 * header's stanzas of its own type, derives the same wrap key and tries to open the body.
 * UnwrapFileKey ties these together: it requires an scrypt stanza to stand alone, asks each
 * identity in turn, and checks the header MAC with the first file key found.
 */
#include "age/AgeKeys.h"

#include "age/AgeEncoding.h"
#include "age/AgeError.h"

#include <algorithm>

namespace age {

namespace {

constexpr char kX25519Info[] = "age-encryption.org/v1/X25519";
constexpr char kScryptLabel[] = "age-encryption.org/v1/scrypt";
// Every wrap uses this zero nonce. Each Wrap draws a new random ephemeral key or salt, so the wrap
// key differs per stanza and no nonce repeats under one key.
constexpr Nonce12 kZeroNonce = {};

std::string_view View(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The HKDF salt is the ephemeral share followed by the recipient's public key, 64 bytes in all,
// which binds the wrap key to both.
Secret<32> X25519WrapKey(const Secret<32>& shared, const uint8_t* share, const uint8_t* recipient) {
    std::string salt(View(share, 32));
    salt += View(recipient, 32);
    return HkdfSha256(shared.data(), shared.size(), salt, kX25519Info);
}

Secret<32> ScryptWrapKey(std::string_view passphrase, const Bytes& salt, int workFactor) {
    // The scrypt salt is the label followed by the 16 random bytes carried in the stanza.
    std::string fullSalt = kScryptLabel;
    fullSalt += View(salt.data(), salt.size());
    return Scrypt(passphrase, fullSalt, workFactor);
}

// ^[1-9][0-9]*$, kept short enough to be a number at all.
std::optional<int> WorkFactorOf(const std::string& text) {
    // Only one or two digits are accepted, giving 1 to 99, so stoi cannot overflow. "18" gives 18,
    // while "0", "018" and "100" give nothing.
    if (text.empty() || text.size() > 2 || text[0] == '0' ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(text);
}

} // namespace

Bytes SealFileKey(const Secret<32>& wrapKey, const FileKey& fileKey) {
    // The body holds the 16 key bytes plus the Poly1305 tag, kWrappedKeySize bytes in all.
    Bytes body(kWrappedKeySize);
    ChaChaPoly(wrapKey.data()).Seal(kZeroNonce, fileKey.data(), fileKey.size(), body.data());
    return body;
}

std::optional<FileKey> OpenFileKey(const Secret<32>& wrapKey, const Bytes& body) {
    FileKey fileKey;
    // A body that fails to open is reported as an empty optional rather than an error, so callers
    // move on to the next stanza.
    if (!ChaChaPoly(wrapKey.data()).Open(kZeroNonce, body.data(), body.size(), fileKey.data()))
        return std::nullopt;
    return fileKey;
}

Bytes CanonicalBase64Of(const std::string& text, std::size_t size, const std::string& what) {
    auto bytes = DecodeBase64Raw(text);
    // A wrong decoded length is an error too: a 32-byte value is 43 characters and a 16-byte one
    // is 22.
    if (!bytes || bytes->size() != size)
        throw EAgeError("damaged header: " + what + " is not canonical Base64 of " +
                        std::to_string(size) + " bytes");
    return std::move(*bytes);
}

void CheckBodySize(const Stanza& stanza, const std::string& type) {
    if (stanza.body.size() != kWrappedKeySize)
        throw EAgeError("damaged header: the " + type + " stanza's body is not 32 bytes");
}

X25519Recipient X25519Recipient::Parse(const std::string& text) {
    const auto decoded = DecodeBech32(text);
    // Any uppercase letter is rejected, so only the lowercase form is accepted.
    if (!decoded || decoded->hrp != "age" || decoded->data.size() != 32 ||
        text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
        throw EAgeError("malformed recipient \"" + text + "\" (expected age1...)");
    std::array<uint8_t, 32> key{};
    std::copy(decoded->data.begin(), decoded->data.end(), key.begin());
    return X25519Recipient(key);
}

std::string X25519Recipient::Encode() const {
    return EncodeBech32("age", Bytes(publicKey_.begin(), publicKey_.end()));
}

Stanza X25519Recipient::Wrap(const FileKey& fileKey) const {
    // Each call makes a fresh random ephemeral key. Its public key, share, goes into the stanza so
    // that the identity can compute the same shared secret.
    Secret<32> ephemeral;
    RandomBytes(ephemeral.data(), ephemeral.size());
    const auto share = X25519Public(ephemeral);
    const Secret<32> shared = X25519Shared(ephemeral, publicKey_.data());
    const Secret<32> wrapKey = X25519WrapKey(shared, share.data(), publicKey_.data());
    return {{"X25519", EncodeBase64Raw(share.data(), share.size())}, SealFileKey(wrapKey, fileKey)};
}

X25519Identity X25519Identity::Generate() {
    Secret<32> secret;
    RandomBytes(secret.data(), secret.size());
    return X25519Identity(secret);
}

X25519Identity X25519Identity::Parse(const std::string& text) {
    auto decoded = DecodeBech32(text);
    // upper is true only when no lowercase letter appears, so identities are accepted only in
    // uppercase.
    const bool upper = text.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    if (!decoded || decoded->hrp != "age-secret-key-" || decoded->data.size() != 32 || !upper) {
        // Decoded secret bytes are wiped on the failure path too, and the error message leaves the
        // text out.
        if (decoded)
            WipeBytes(decoded->data.data(), decoded->data.size());
        throw EAgeError("malformed identity (expected AGE-SECRET-KEY-1...)");
    }
    Secret<32> secret;
    std::copy(decoded->data.begin(), decoded->data.end(), secret.data());
    // The decoded copy is wiped once the secret has been moved into a Secret.
    WipeBytes(decoded->data.data(), decoded->data.size());
    return X25519Identity(secret);
}

std::string X25519Identity::Encode() const {
    Bytes data(secret_.bytes->begin(), secret_.bytes->end());
    std::string text = EncodeBech32("age-secret-key-", data);
    WipeBytes(data.data(), data.size());
    // The encoder's output is made uppercase, the only form Parse accepts.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

X25519Recipient X25519Identity::ToRecipient() const {
    return X25519Recipient(X25519Public(secret_));
}

std::optional<FileKey> X25519Identity::Unwrap(const std::vector<Stanza>& stanzas) const {
    // The identity's own public key goes into the HKDF salt, matching the recipient key the sender
    // used.
    const auto own = X25519Public(secret_);
    for (const Stanza& stanza : stanzas) {
        // arguments[0] is present because ParseHeader never produces a stanza with an empty
        // argument list.
        if (stanza.arguments[0] != "X25519")
            continue;
        // Once the type matches, a stanza that breaks the rules raises at once instead of being
        // skipped. So one damaged X25519 stanza stops the search even if a later stanza would
        // open.
        if (stanza.arguments.size() != 2)
            throw EAgeError("damaged header: an X25519 stanza does not have two arguments");
        const Bytes share = CanonicalBase64Of(stanza.arguments[1], 32, "an X25519 share");
        CheckBodySize(stanza, "X25519");
        const Secret<32> shared = X25519Shared(secret_, share.data());
        // A body that does not open belongs to another recipient, and the loop goes on to the next
        // stanza.
        if (auto fileKey =
                OpenFileKey(X25519WrapKey(shared, share.data(), own.data()), stanza.body))
            return fileKey;
    }
    return std::nullopt;
}

ScryptRecipient::ScryptRecipient(std::string passphrase, int workFactor)
    : passphrase_(std::move(passphrase)), workFactor_(workFactor) {}

Stanza ScryptRecipient::Wrap(const FileKey& fileKey) const {
    Bytes salt(16);
    RandomBytes(salt.data(), salt.size());
    const Secret<32> wrapKey = ScryptWrapKey(passphrase_.Text(), salt, workFactor_);
    return {{"scrypt", EncodeBase64Raw(salt.data(), salt.size()), std::to_string(workFactor_)},
            SealFileKey(wrapKey, fileKey)};
}

ScryptIdentity::ScryptIdentity(std::string passphrase, int maxWorkFactor)
    : passphrase_(std::move(passphrase)), maxWorkFactor_(maxWorkFactor) {}

std::optional<FileKey> ScryptIdentity::Unwrap(const std::vector<Stanza>& stanzas) const {
    for (const Stanza& stanza : stanzas) {
        if (stanza.arguments[0] != "scrypt")
            continue;
        if (stanza.arguments.size() != 3)
            throw EAgeError("damaged header: an scrypt stanza does not have three arguments");
        const Bytes salt = CanonicalBase64Of(stanza.arguments[1], 16, "the scrypt salt");
        const auto workFactor = WorkFactorOf(stanza.arguments[2]);
        if (!workFactor)
            throw EAgeError("damaged header: the scrypt work factor \"" + stanza.arguments[2] +
                            "\" is not a decimal number without leading zeros");
        // The limit is checked before scrypt runs, so a stanza asking for 23 against the default
        // limit of 22 fails without spending the memory.
        if (*workFactor > maxWorkFactor_)
            throw EAgeError("the scrypt work factor " + std::to_string(*workFactor) +
                            " is above the limit of " + std::to_string(maxWorkFactor_) +
                            " (it would take too long or too much memory)");
        CheckBodySize(stanza, "scrypt");
        if (auto fileKey =
                OpenFileKey(ScryptWrapKey(passphrase_.Text(), salt, *workFactor), stanza.body))
            return fileKey;
    }
    return std::nullopt;
}

FileKey UnwrapFileKey(const Header& header, const std::vector<const Identity*>& identities) {
    // A passphrase file is authenticated by its passphrase only when nobody else can open it.
    const bool hasScrypt = std::any_of(header.stanzas.begin(), header.stanzas.end(),
                                       [](const Stanza& s) { return s.arguments[0] == "scrypt"; });
    // An scrypt stanza next to any other stanza rejects the header before any identity is tried.
    if (hasScrypt && header.stanzas.size() != 1)
        throw EAgeError("damaged header: an scrypt stanza must be the only stanza");
    for (const Identity* identity : identities)
        if (auto fileKey = identity->Unwrap(header.stanzas)) {
            VerifyHeaderMac(header, *fileKey);
            return *fileKey;
        }
    // This is also reached when the identity list is empty.
    throw EAgeNoMatch(hasScrypt ? "no identity matches: wrong passphrase" : "no identity matches");
}

} // namespace age
