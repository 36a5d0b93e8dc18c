#include "age/AgeSsh.h"

#include "age/AgeEncoding.h"
#include "age/SshWire.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace age {

const char kSupportedSshKeys[] = "age takes ssh-ed25519 and ssh-rsa keys only";

namespace {

constexpr char kEd25519Label[] = "age-encryption.org/v1/ssh-ed25519";
constexpr char kRsaLabel[] = "age-encryption.org/v1/ssh-rsa";
constexpr char kEd25519Type[] = "ssh-ed25519";
constexpr char kRsaType[] = "ssh-rsa";
constexpr int kMinimumRsaBits = 2048;

[[noreturn]] void Malformed(const std::string& what) {
    throw EAgeError("malformed SSH key: " + what);
}

// The stanza's first argument: the first 4 bytes of SHA-256 of the public key in wire form.
std::string KeyTag(const Bytes& wireKey) {
    Sha256Hasher hasher;
    hasher.Update(wireKey.data(), wireKey.size());
    const auto digest = hasher.Final();
    return EncodeBase64Raw(digest.data(), 4);
}

void EnsureSodium() {
    if (sodium_init() < 0)
        throw EAgeError("libsodium could not start");
}

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
// RSA-OAEP with SHA-256 for both hashes and age's label.
PKeyContext OaepContext(EVP_PKEY* key, bool encrypt) {
    PKeyContext context(EVP_PKEY_CTX_new(key, nullptr));
    if (!context ||
        (encrypt ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get())) <=
            0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()) <= 0)
        throw EAgeError("libcrypto: RSA-OAEP could not start");
    // The context takes the label and frees it.
    void* label = OPENSSL_memdup(kRsaLabel, sizeof kRsaLabel - 1);
    if (label == nullptr ||
        EVP_PKEY_CTX_set0_rsa_oaep_label(context.get(), label, sizeof kRsaLabel - 1) <= 0) {
        OPENSSL_free(label);
        throw EAgeError("libcrypto: RSA-OAEP could not start");
    }
    return context;
}

// HKDF-SHA-256 of no key material, salted with the SSH public key: the scalar that binds the
// shared secret to that key (age-encryption.org/v1, ssh-ed25519).
Secret<32> Ed25519Tweak(const Bytes& wireKey) {
    static const uint8_t kNoKey = 0;
    return HkdfSha256(&kNoKey, 0, ViewOf(wireKey), kEd25519Label);
}

Secret<32> Ed25519WrapKey(const Secret<32>& shared, const uint8_t* share,
                          const std::array<uint8_t, 32>& recipient) {
    std::string salt(reinterpret_cast<const char*>(share), 32);
    salt.append(reinterpret_cast<const char*>(recipient.data()), recipient.size());
    return HkdfSha256(shared.data(), shared.size(), salt, kEd25519Label);
}

Bytes Ed25519WireKey(std::string_view publicKey) {
    Bytes wire;
    AppendSshString(wire, kEd25519Type);
    AppendSshString(wire, publicKey);
    return wire;
}

std::array<uint8_t, 32> MontgomeryOf(std::string_view edwardsPublic) {
    EnsureSodium();
    std::array<uint8_t, 32> montgomery{};
    if (edwardsPublic.size() != crypto_sign_ed25519_PUBLICKEYBYTES ||
        crypto_sign_ed25519_pk_to_curve25519(
            montgomery.data(), reinterpret_cast<const uint8_t*>(edwardsPublic.data())) != 0)
        Malformed("its Ed25519 public key is not a valid point");
    return montgomery;
}

class SshEd25519Recipient : public Recipient {
public:
    explicit SshEd25519Recipient(std::string_view publicKey)
        : wire_(Ed25519WireKey(publicKey)), tag_(KeyTag(wire_)), key_(MontgomeryOf(publicKey)) {}

    Stanza Wrap(const FileKey& fileKey) const override {
        Secret<32> ephemeral;
        RandomBytes(ephemeral.data(), ephemeral.size());
        const auto share = X25519Public(ephemeral);
        const Secret<32> plain = X25519Shared(ephemeral, key_.data());
        const Secret<32> shared = X25519Shared(Ed25519Tweak(wire_), plain.data());
        return {{kEd25519Type, tag_, EncodeBase64Raw(share.data(), share.size())},
                SealFileKey(Ed25519WrapKey(shared, share.data(), key_), fileKey)};
    }

private:
    Bytes wire_;
    std::string tag_;
    std::array<uint8_t, 32> key_;
};

// The stanzas of one type whose tag names this key; a stanza of that type with the wrong number
// of arguments is damage, as for age's own types.
std::vector<const Stanza*> StanzasFor(const std::vector<Stanza>& stanzas, const char* type,
                                      std::size_t arguments, const std::string& tag) {
    std::vector<const Stanza*> found;
    for (const Stanza& stanza : stanzas) {
        if (stanza.arguments[0] != type)
            continue;
        if (stanza.arguments.size() != arguments)
            throw EAgeError(std::string("damaged header: an ") + type +
                            " stanza has the wrong number of arguments");
        CanonicalBase64Of(stanza.arguments[1], 4, std::string("an ") + type + " tag");
        if (stanza.arguments[1] == tag)
            found.push_back(&stanza);
    }
    return found;
}

class SshEd25519Identity : public Identity {
public:
    // The 64 bytes OpenSSH and libsodium keep: the seed, then the public key.
    explicit SshEd25519Identity(const Secret<64>& secretKey)
        : wire_(Ed25519WireKey(
              std::string_view(reinterpret_cast<const char*>(secretKey.data()) + 32, 32))),
          tag_(KeyTag(wire_)), public_(MontgomeryOf(std::string_view(
                                   reinterpret_cast<const char*>(secretKey.data()) + 32, 32))) {
        crypto_sign_ed25519_sk_to_curve25519(secret_.data(), secretKey.data());
    }

    std::optional<FileKey> Unwrap(const std::vector<Stanza>& stanzas) const override {
        for (const Stanza* stanza : StanzasFor(stanzas, kEd25519Type, 3, tag_)) {
            const Bytes share = CanonicalBase64Of(stanza->arguments[2], 32, "an ssh-ed25519 share");
            CheckBodySize(*stanza, kEd25519Type);
            const Secret<32> plain = X25519Shared(secret_, share.data());
            const Secret<32> shared = X25519Shared(Ed25519Tweak(wire_), plain.data());
            if (auto fileKey =
                    OpenFileKey(Ed25519WrapKey(shared, share.data(), public_), stanza->body))
                return fileKey;
        }
        return std::nullopt;
    }

private:
    Bytes wire_;
    std::string tag_;
    std::array<uint8_t, 32> public_;
    Secret<32> secret_;
};

Bytes RsaWireKey(EVP_PKEY* key) {
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) <= 0 ||
        EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e) <= 0) {
        BN_free(n);
        BN_free(e);
        throw EAgeError("libcrypto: the RSA key's numbers could not be read");
    }
    const BigNumber modulus(n), exponent(e);
    // mpint: big-endian with a zero byte before a set top bit.
    const auto mpint = [](const BIGNUM* number) {
        std::string bytes(static_cast<std::size_t>(BN_num_bytes(number)) + 1, '\0');
        BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()) + 1);
        return (static_cast<uint8_t>(bytes[1]) & 0x80) != 0 ? bytes : bytes.substr(1);
    };
    Bytes wire;
    AppendSshString(wire, kRsaType);
    AppendSshString(wire, mpint(exponent.get()));
    AppendSshString(wire, mpint(modulus.get()));
    return wire;
}

class SshRsaRecipient : public Recipient {
public:
    explicit SshRsaRecipient(PKeyPointer key)
        : key_(std::move(key)), tag_(KeyTag(RsaWireKey(key_.get()))) {}

    Stanza Wrap(const FileKey& fileKey) const override {
        const PKeyContext context = OaepContext(key_.get(), true);
        std::size_t size = 0;
        Bytes body;
        if (EVP_PKEY_encrypt(context.get(), nullptr, &size, fileKey.data(), fileKey.size()) > 0) {
            body.resize(size);
            if (EVP_PKEY_encrypt(context.get(), body.data(), &size, fileKey.data(),
                                 fileKey.size()) > 0) {
                body.resize(size);
                return {{kRsaType, tag_}, body};
            }
        }
        throw EAgeError("libcrypto: RSA-OAEP encryption failed");
    }

private:
    PKeyPointer key_;
    std::string tag_;
};

class SshRsaIdentity : public Identity {
public:
    explicit SshRsaIdentity(PKeyPointer key)
        : key_(std::move(key)), tag_(KeyTag(RsaWireKey(key_.get()))) {}

    std::optional<FileKey> Unwrap(const std::vector<Stanza>& stanzas) const override {
        for (const Stanza* stanza : StanzasFor(stanzas, kRsaType, 2, tag_)) {
            const PKeyContext context = OaepContext(key_.get(), false);
            Bytes plain(static_cast<std::size_t>(EVP_PKEY_get_size(key_.get())));
            std::size_t size = plain.size();
            const bool opened = EVP_PKEY_decrypt(context.get(), plain.data(), &size,
                                                 stanza->body.data(), stanza->body.size()) > 0;
            if (opened && size != FileKey::size())
                throw EAgeError("damaged header: an ssh-rsa stanza does not hold a 16-byte key");
            if (!opened)
                continue;
            FileKey fileKey;
            std::copy_n(plain.begin(), fileKey.size(), fileKey.data());
            WipeBytes(plain.data(), plain.size());
            return fileKey;
        }
        return std::nullopt;
    }

private:
    PKeyPointer key_;
    std::string tag_;
};

std::unique_ptr<Recipient> RecipientOfWireKey(std::string_view type, const Bytes& wire) {
    SshWireReader reader(ViewOf(wire), "SSH key");
    if (reader.String() != type)
        Malformed("the key's type differs from the one its line names");
    if (type == kEd25519Type) {
        const std::string_view key = reader.String();
        if (!reader.Empty() || key.size() != 32)
            Malformed("an ssh-ed25519 key is 32 bytes");
        return std::make_unique<SshEd25519Recipient>(key);
    }
    const std::string_view e = reader.String(), n = reader.String();
    if (!reader.Empty())
        Malformed("bytes after the RSA key");
    PKeyPointer key = RsaKeyOf(n, e);
    if (EVP_PKEY_get_bits(key.get()) < kMinimumRsaBits)
        throw EAgeError("an ssh-rsa key of " + std::to_string(EVP_PKEY_get_bits(key.get())) +
                        " bits is too small; age encrypts only to RSA keys of 2048 bits or more");
    return std::make_unique<SshRsaRecipient>(std::move(key));
}

std::unique_ptr<Identity> IdentityOfPrivateSection(const Bytes& section) {
    SshWireReader reader(ViewOf(section), "SSH key");
    const std::string_view type = PrivateSectionType(reader);
    if (type == kEd25519Type) {
        reader.String(); // the public key again
        const std::string_view secret = reader.String();
        if (secret.size() != 64)
            Malformed("an ssh-ed25519 secret key is 64 bytes");
        Secret<64> secretKey;
        std::copy(secret.begin(), secret.end(), secretKey.data());
        return std::make_unique<SshEd25519Identity>(secretKey);
    }
    if (type == kRsaType) {
        const std::string_view n = reader.String(), e = reader.String(), d = reader.String();
        return std::make_unique<SshRsaIdentity>(RsaKeyOf(n, e, d));
    }
    throw EAgeUnsupportedKey("unsupported SSH key type \"" + std::string(type) + "\"; " +
                             kSupportedSshKeys);
}

// A protected OpenSSH key: known by its public key, opened only when a stanza is addressed to it.
class ProtectedSshIdentity : public Identity {
public:
    ProtectedSshIdentity(std::string text, std::string source, const Bytes& publicKey,
                         PassphraseSource passphrase)
        : text_(std::move(text)), source_(std::move(source)), passphrase_(std::move(passphrase)) {
        SshWireReader reader(ViewOf(publicKey), "SSH key");
        type_ = reader.String();
        if (type_ != kEd25519Type && type_ != kRsaType)
            throw EAgeUnsupportedKey("unsupported SSH key type \"" + type_ + "\"; " +
                                     kSupportedSshKeys);
        tag_ = KeyTag(publicKey);
    }
    ~ProtectedSshIdentity() override { WipeBytes(text_.data(), text_.size()); }

    std::optional<FileKey> Unwrap(const std::vector<Stanza>& stanzas) const override {
        if (StanzasFor(stanzas, type_.c_str(), type_ == kRsaType ? 2 : 3, tag_).empty())
            return std::nullopt;
        if (!opened_)
            opened_ = NamingSource(source_, [this] { return Open(); });
        return opened_->Unwrap(stanzas);
    }

private:
    std::unique_ptr<Identity> Open() const {
        std::string passphrase = passphrase_();
        std::string plain;
        try {
            plain = UnprotectedOpenSshKey(text_, passphrase);
        } catch (...) {
            WipeBytes(passphrase.data(), passphrase.size());
            throw;
        }
        WipeBytes(passphrase.data(), passphrase.size());
        const OpenSshContainer container = ReadOpenSshContainer(plain);
        WipeBytes(plain.data(), plain.size());
        return IdentityOfPrivateSection(container.privateSection);
    }

    std::string text_;
    std::string source_;
    PassphraseSource passphrase_;
    std::string type_;
    std::string tag_;
    mutable std::unique_ptr<Identity> opened_;
};

int PemPassphrase(char* buffer, int size, int, void* source) {
    std::string passphrase = (*static_cast<const PassphraseSource*>(source))();
    const int length = std::min(size, static_cast<int>(passphrase.size()));
    std::memcpy(buffer, passphrase.data(), static_cast<std::size_t>(length));
    WipeBytes(passphrase.data(), passphrase.size());
    return length;
}

PKeyPointer ReadPemKey(const std::string& text, const PassphraseSource& passphrase) {
    const std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    PKeyPointer key(PEM_read_bio_PrivateKey(bio.get(), nullptr, &PemPassphrase,
                                            const_cast<PassphraseSource*>(&passphrase)));
    if (!key)
        throw EAgeNoMatch("the PEM private key does not open: a wrong passphrase or a damaged key");
    if (!EVP_PKEY_is_a(key.get(), "RSA") && !EVP_PKEY_is_a(key.get(), "ED25519"))
        throw EAgeUnsupportedKey(std::string("unsupported private key type; ") + kSupportedSshKeys);
    return key;
}

// The 64 bytes of an Ed25519 key as OpenSSH keeps them: the seed, then the public key.
Secret<64> Ed25519SecretOf(EVP_PKEY* key) {
    Secret<64> secretKey;
    std::size_t seedSize = 32, publicSize = 32;
    if (EVP_PKEY_get_raw_private_key(key, secretKey.data(), &seedSize) <= 0 ||
        EVP_PKEY_get_raw_public_key(key, secretKey.data() + 32, &publicSize) <= 0)
        throw EAgeError("libcrypto: the Ed25519 key could not be read");
    return secretKey;
}

std::unique_ptr<Identity> PemIdentity(const std::string& text, const PassphraseSource& passphrase) {
    PKeyPointer key = ReadPemKey(text, passphrase);
    if (EVP_PKEY_is_a(key.get(), "RSA"))
        return std::make_unique<SshRsaIdentity>(std::move(key));
    return std::make_unique<SshEd25519Identity>(Ed25519SecretOf(key.get()));
}

Bytes PemWireKey(const std::string& text, const PassphraseSource& passphrase) {
    const PKeyPointer key = ReadPemKey(text, passphrase);
    if (EVP_PKEY_is_a(key.get(), "RSA"))
        return RsaWireKey(key.get());
    const Secret<64> secretKey = Ed25519SecretOf(key.get());
    return Ed25519WireKey(
        std::string_view(reinterpret_cast<const char*>(secretKey.data()) + 32, 32));
}

std::string_view WithoutLeadingSpace(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return text;
}

} // namespace

bool LooksLikeSshPublicKey(std::string_view line) {
    return line.starts_with("ssh-") || line.starts_with("ecdsa-") || line.starts_with("sk-");
}

std::unique_ptr<Recipient> ParseSshRecipient(const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string type = line.substr(0, space);
    if (type != kEd25519Type && type != kRsaType)
        throw EAgeUnsupportedKey("unsupported SSH key type \"" + type + "\"; " + kSupportedSshKeys);
    if (space == std::string::npos)
        Malformed("no key after \"" + type + "\"");
    const std::size_t keyEnd = line.find(' ', space + 1);
    const auto wire = DecodeBase64Padded(std::string_view(line).substr(
        space + 1, keyEnd == std::string::npos ? keyEnd : keyEnd - space - 1));
    if (!wire)
        Malformed("the key after \"" + type + "\" is not Base64");
    return RecipientOfWireKey(type, *wire);
}

bool IsSshPrivateKey(std::string_view text) {
    // EC and DSA keys too, so that they are refused as keys of another type.
    static const char* const kBeginnings[] = {
        kOpenSshBegin,
        "-----BEGIN RSA PRIVATE KEY-----",
        "-----BEGIN PRIVATE KEY-----",
        "-----BEGIN ENCRYPTED PRIVATE KEY-----",
        "-----BEGIN EC PRIVATE KEY-----",
        "-----BEGIN DSA PRIVATE KEY-----",
    };
    text = WithoutLeadingSpace(text);
    return std::any_of(std::begin(kBeginnings), std::end(kBeginnings),
                       [&](const char* beginning) { return text.starts_with(beginning); });
}

std::unique_ptr<Identity> ParseSshIdentity(const std::string& text, const std::string& source,
                                           const PassphraseSource& passphrase) {
    if (!WithoutLeadingSpace(text).starts_with(kOpenSshBegin))
        return PemIdentity(text, passphrase);
    const OpenSshContainer container = ReadOpenSshContainer(text);
    if (container.cipher == "none")
        return IdentityOfPrivateSection(container.privateSection);
    return std::make_unique<ProtectedSshIdentity>(text, source, container.publicKey, passphrase);
}

bool IsProtectedSshKey(const std::string& text) {
    if (WithoutLeadingSpace(text).starts_with(kOpenSshBegin))
        return ReadOpenSshContainer(text).cipher != "none";
    return text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
           text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos;
}

std::string SshPublicKeyOf(const std::string& text, const std::string& source,
                           const PassphraseSource& passphrase) {
    return NamingSource(source, [&] {
        const Bytes wire = WithoutLeadingSpace(text).starts_with(kOpenSshBegin)
                               ? ReadOpenSshContainer(text).publicKey
                               : PemWireKey(text, passphrase);
        SshWireReader reader(ViewOf(wire), "SSH key");
        const std::string type(reader.String());
        if (type != kEd25519Type && type != kRsaType)
            throw EAgeUnsupportedKey("unsupported SSH key type \"" + type + "\"; " +
                                     kSupportedSshKeys);
        return type + " " + EncodeBase64Padded(wire.data(), wire.size());
    });
}

} // namespace age
