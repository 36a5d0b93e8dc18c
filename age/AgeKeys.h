#pragma once

#include "age/AgeHeader.h"
#include "platform/LockedMemory.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace age {

// The scrypt work factor (log2 N) new passphrase files get, and the largest one accepted when
// decrypting: 2^22 already needs 4 GiB of memory.
constexpr int kDefaultScryptWorkFactor = 18;
constexpr int kMaxScryptWorkFactor = 22;

// The pieces every recipient type's stanza shares: the file key sealed under a wrap key with
// ChaCha20-Poly1305 and a zero nonce, and arguments that must be canonical Base64.
constexpr std::size_t kWrappedKeySize = 16 + kTagSize;
Bytes SealFileKey(const Secret<32>& wrapKey, const FileKey& fileKey);
// Nothing when the body does not open with this key.
std::optional<FileKey> OpenFileKey(const Secret<32>& wrapKey, const Bytes& body);
// Raises EAgeError "damaged header" naming `what` unless the text is canonical Base64 of
// `size` bytes.
Bytes CanonicalBase64Of(const std::string& text, std::size_t size, const std::string& what);
void CheckBodySize(const Stanza& stanza, const std::string& type);

// Wraps the file key into stanzas for one recipient.
class Recipient {
public:
    virtual ~Recipient() = default;
    virtual Stanza Wrap(const FileKey& fileKey) const = 0;
};

// Unwraps the file key from the stanzas addressed to it: nothing when none is, or none opens
// with it; EAgeError when a stanza of its type breaks the type's rules.
class Identity {
public:
    virtual ~Identity() = default;
    virtual std::optional<FileKey> Unwrap(const std::vector<Stanza>& stanzas) const = 0;
};

class X25519Recipient : public Recipient {
public:
    explicit X25519Recipient(const std::array<uint8_t, 32>& publicKey) : publicKey_(publicKey) {}
    // "age1..."; raises EAgeError naming the string otherwise.
    static X25519Recipient Parse(const std::string& text);
    std::string Encode() const;
    Stanza Wrap(const FileKey& fileKey) const override;

private:
    std::array<uint8_t, 32> publicKey_;
};

class X25519Identity : public Identity {
public:
    static X25519Identity Generate();
    // "AGE-SECRET-KEY-1..."; raises EAgeError otherwise (without repeating the secret).
    static X25519Identity Parse(const std::string& text);
    std::string Encode() const;
    X25519Recipient ToRecipient() const;
    std::optional<FileKey> Unwrap(const std::vector<Stanza>& stanzas) const override;

private:
    explicit X25519Identity(const Secret<32>& secret) : secret_(secret) {}
    Secret<32> secret_;
};

class ScryptRecipient : public Recipient {
public:
    // Takes the passphrase over, wiping the string it came in.
    ScryptRecipient(std::string passphrase, int workFactor = kDefaultScryptWorkFactor);
    Stanza Wrap(const FileKey& fileKey) const override;

private:
    TLockedText passphrase_;
    int workFactor_;
};

class ScryptIdentity : public Identity {
public:
    explicit ScryptIdentity(std::string passphrase, int maxWorkFactor = kMaxScryptWorkFactor);
    std::optional<FileKey> Unwrap(const std::vector<Stanza>& stanzas) const override;

private:
    TLockedText passphrase_;
    int maxWorkFactor_;
};

// The file key out of the header's stanzas with the first identity that opens one, header
// MAC checked. Raises EAgeNoMatch "no identity matches" when none does.
FileKey UnwrapFileKey(const Header& header, const std::vector<const Identity*>& identities);

} // namespace age
