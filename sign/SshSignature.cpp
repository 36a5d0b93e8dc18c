/*
 * Reads, checks and makes SSH signatures in OpenSSH's SSHSIG form. Parsing strips the armor,
 * decodes the blob with age's SSH wire reader and refuses key types, hashes and signature
 * algorithms outside ssh-ed25519 and ssh-rsa with rsa-sha2. Checking rebuilds the signed data from
 * the namespace, reserved field, hash name and the file's digest, then verifies it under the key
 * the signature itself carries. Signing takes an ssh-ed25519 OpenSSH private key, asks for a
 * passphrase only when the key is encrypted, and always hashes with SHA-512. Errors from age's
 * reader are rethrown as TSignatureError naming their source.
 */
#include "sign/SshSignature.h"

#include "age/SshWire.h"
#include "sign/Ed25519Files.h"
#include "sign/MessageFile.h"
#include "sign/SignatureCheck.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace velsign {

namespace {

// sizeof kMagic counts the terminating NUL, so users either subtract one or take exactly 6 bytes.
constexpr char kMagic[] = "SSHSIG";
constexpr uint32_t kVersion = 1;
constexpr char kEd25519[] = "ssh-ed25519";
constexpr char kRsa[] = "ssh-rsa";
// ssh-keygen refuses smaller RSA keys.
constexpr int kMinimumRsaBits = 1024;
// The width of the armor's Base64 lines.
constexpr std::size_t kArmorWidth = 76;

// Lets unique_ptr release a digest context on every path, including the throw in FileDigest.
struct TDigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using TDigestContext = std::unique_ptr<EVP_MD_CTX, TDigestContextFree>;

// Any name but "sha512" selects SHA-256; ParseSshSignature has already refused other names, and
// SignSsh passes "sha512".
const EVP_MD* DigestOf(const std::string& algorithm) {
    return algorithm == "sha512" ? EVP_sha512() : EVP_sha256();
}

// The file is fed to the digest block by block through ReadInBlocks, so it is never held whole;
// the digest length follows the algorithm: 64 bytes for SHA-512, 32 for SHA-256.
TBytes FileDigest(const std::string& algorithm, const TMessage& messageFile) {
    TDigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), DigestOf(algorithm), nullptr) != 1)
        throw TSignatureError("libcrypto: the digest could not start");
    ReadInBlocks(messageFile, [&](const uint8_t* data, std::size_t size) {
        EVP_DigestUpdate(context.get(), data, size);
    });
    TBytes digest(static_cast<std::size_t>(EVP_MD_get_size(DigestOf(algorithm))));
    EVP_DigestFinal_ex(context.get(), digest.data(), nullptr);
    return digest;
}

TBytes BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// What the signature covers (PROTOCOL.sshsig, 3).
TBytes SignedData(const std::string& nameSpace, const TBytes& reserved,
                  const std::string& hashAlgorithm, const TBytes& digest) {
    // The preamble goes in raw, with no length prefix; the four fields after it are
    // length-prefixed SSH strings, in this order.
    TBytes data(kMagic, kMagic + sizeof kMagic - 1);
    age::AppendSshString(data, nameSpace);
    age::AppendSshString(data, age::ViewOf(reserved));
    age::AppendSshString(data, hashAlgorithm);
    age::AppendSshString(data, age::ViewOf(digest));
    return data;
}

// age's reader speaks of malformed SSH things; here they are errors of this file.
template <typename Work> auto InSource(const std::string& source, Work&& work) {
    // The work's result is returned unchanged; an age::EAgeError becomes a TSignatureError whose
    // message starts with the source and a colon.
    try {
        return work();
    } catch (const age::EAgeError& error) {
        throw TSignatureError(source + ": " + error.what());
    }
}

TBytes ArmoredBlob(const TSourceText& file) {
    const auto lines = SplitLines(file.Text);
    if (lines.empty() || lines[0] != kSshSignatureBegin)
        Malformed(file.Source, 1, std::string("expected \"") + kSshSignatureBegin + "\"");
    std::string base64;
    std::size_t line = 1;
    // Every line between the markers is joined into one Base64 string with no separators.
    for (; line < lines.size() && lines[line] != kSshSignatureEnd; ++line)
        base64 += lines[line];
    // Running out of lines means there was no end marker; the line reported is one past the last.
    if (line == lines.size())
        Malformed(file.Source, line + 1, std::string("expected \"") + kSshSignatureEnd + "\"");
    // Only empty lines may follow the end marker.
    for (std::size_t after = line + 1; after < lines.size(); ++after)
        if (!lines[after].empty())
            Malformed(file.Source, after + 1, "unexpected text after the signature");
    auto blob = DecodeBase64(base64);
    if (!blob)
        Malformed(file.Source, 2, "the signature is not Base64");
    return std::move(*blob);
}

void CheckSignatureType(const std::string& keyType, const std::string& signatureType,
                        const std::string& source) {
    if (keyType == kEd25519 && signatureType == kEd25519)
        return;
    if (keyType == kRsa && (signatureType == "rsa-sha2-512" || signatureType == "rsa-sha2-256"))
        return;
    if (keyType == kRsa && signatureType == kRsa)
        Malformed(source, 0, "RSA signatures over SHA-1 (ssh-rsa) are refused");
    Malformed(source, 0,
              "unknown signature algorithm \"" + signatureType + "\" for a " + keyType + " key");
}

// The reader stands just past the key type, so the next string is the raw key; a key or signature
// of the wrong size counts as a failed check, not as a malformed file.
bool Ed25519Holds(age::SshWireReader& key, const TBytes& signature, const TBytes& data) {
    const std::string_view publicKey = key.String();
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES)
        return false;
    StartSodium();
    return crypto_sign_verify_detached(signature.data(), data.data(), data.size(),
                                       reinterpret_cast<const uint8_t*>(publicKey.data())) == 0;
}

bool RsaHolds(age::SshWireReader& key, const std::string& signatureType, const TBytes& signature,
              const TBytes& data) {
    // The wire form holds e before n, while RsaKeyOf takes n first.
    const std::string_view e = key.String(), n = key.String();
    const age::PKeyPointer rsa = age::RsaKeyOf(n, e);
    // A key under 1024 bits raises rather than returning false, so it is reported as an error and
    // not as a bad signature.
    if (EVP_PKEY_get_bits(rsa.get()) < kMinimumRsaBits)
        throw TSignatureError("an RSA key of " + std::to_string(EVP_PKEY_get_bits(rsa.get())) +
                              " bits is too small to trust");
    TDigestContext context(EVP_MD_CTX_new());
    // Parsing admits only rsa-sha2-512 and rsa-sha2-256, so every other name here means SHA-256.
    const EVP_MD* digest = signatureType == "rsa-sha2-512" ? EVP_sha512() : EVP_sha256();
    return context &&
           EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, rsa.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(),
                            data.size()) == 1;
}

} // namespace

// A public key line may name any of these types; only the two in IsCheckedSshKeyType are verified.
bool IsKnownSshKeyType(std::string_view type) {
    static const char* const kTypes[] = {kEd25519,
                                         kRsa,
                                         "ssh-dss",
                                         "ecdsa-sha2-nistp256",
                                         "ecdsa-sha2-nistp384",
                                         "ecdsa-sha2-nistp521",
                                         "sk-ssh-ed25519@openssh.com",
                                         "sk-ecdsa-sha2-nistp256@openssh.com"};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

bool IsCheckedSshKeyType(std::string_view type) {
    return type == kEd25519 || type == kRsa;
}

// Reads only the leading type string of the wire form; a blob too short for it is reported through
// Malformed with the given source and line.
std::string SshKeyTypeOf(const TBytes& publicKey, const std::string& source, std::size_t line) {
    try {
        age::SshWireReader reader(age::ViewOf(publicKey), "SSH public key");
        return std::string(reader.String());
    } catch (const age::EAgeError& error) {
        Malformed(source, line, error.what());
    }
}

TSshSignature ParseSshSignature(const TSourceText& file) {
    const TBytes blob = ArmoredBlob(file);
    return InSource(file.Source, [&] {
        // The preamble is compared without its NUL and skipped, so the wire reader starts at the
        // version number.
        if (blob.size() < 6 || !std::equal(kMagic, kMagic + 6, blob.begin()))
            Malformed(file.Source, 0, "not an SSH signature (no SSHSIG preamble)");
        age::SshWireReader reader(age::ViewOf(blob).substr(6), "SSH signature");
        const uint32_t version = reader.Number();
        if (version != kVersion)
            Malformed(file.Source, 0,
                      "SSH signature version " + std::to_string(version) + " is not supported");
        TSshSignature signature;
        signature.PublicKey = BytesOf(reader.String());
        signature.Namespace = reader.String();
        signature.Reserved = BytesOf(reader.String());
        signature.HashAlgorithm = reader.String();
        // The signature field is itself a wire blob holding a type and the raw signature; it is
        // kept as a view into blob and read after the outer checks.
        const std::string_view wrapped = reader.String();
        // Trailing bytes are refused here and again in the inner blob.
        if (!reader.Empty())
            Malformed(file.Source, 0, "bytes after the signature");
        if (signature.Namespace.empty())
            Malformed(file.Source, 0, "the signature has an empty namespace");
        if (signature.HashAlgorithm != "sha256" && signature.HashAlgorithm != "sha512")
            Malformed(file.Source, 0, "unknown hash algorithm \"" + signature.HashAlgorithm + "\"");
        // The key type comes from the embedded public key and must be one that SshSignatureHolds
        // can verify.
        const std::string keyType = SshKeyTypeOf(signature.PublicKey, file.Source, 0);
        if (!IsCheckedSshKeyType(keyType))
            Malformed(file.Source, 0,
                      "unsupported key type \"" + keyType + "\"; ssh-ed25519 and ssh-rsa only");
        age::SshWireReader inner(wrapped, "SSH signature");
        signature.SignatureType = inner.String();
        signature.Signature = BytesOf(inner.String());
        if (!inner.Empty())
            Malformed(file.Source, 0, "bytes after the signature");
        // The algorithm must fit the key: ssh-ed25519 with ssh-ed25519, ssh-rsa with rsa-sha2-512
        // or rsa-sha2-256.
        CheckSignatureType(keyType, signature.SignatureType, file.Source);
        return signature;
    });
}

// The file is hashed with the algorithm the signature names, and the signed data is checked under
// the embedded key; any type but ssh-ed25519 takes the RSA path, because parsing admitted only
// these two.
bool SshSignatureHolds(const TSshSignature& signature, const TMessage& messageFile) {
    const TBytes data = SignedData(signature.Namespace, signature.Reserved, signature.HashAlgorithm,
                                   FileDigest(signature.HashAlgorithm, messageFile));
    return InSource("the signature's public key", [&] {
        age::SshWireReader key(age::ViewOf(signature.PublicKey), "SSH public key");
        const std::string_view type = key.String();
        return type == kEd25519 ? Ed25519Holds(key, signature.Signature, data)
                                : RsaHolds(key, signature.SignatureType, signature.Signature, data);
    });
}

// SHA-256 over the whole wire form: its 32 bytes give 44 Base64 characters ending in one '=',
// which is stripped, leaving 43.
std::string SshFingerprint(const TBytes& publicKey) {
    std::array<uint8_t, SHA256_DIGEST_LENGTH> digest{};
    SHA256(publicKey.data(), publicKey.size(), digest.data());
    std::string base64 = EncodeBase64(digest.data(), digest.size());
    while (base64.ends_with('='))
        base64.pop_back();
    return "SHA256:" + base64;
}

bool IsOpenSshPrivateKey(const std::string& text) {
    // Leading whitespace is skipped, and only the begin marker at that point is compared; the rest
    // of the text is not examined.
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    return start != std::string::npos &&
           text.compare(start, std::strlen(age::kOpenSshBegin), age::kOpenSshBegin) == 0;
}

TSshSigningKey OpenSshSigningKey(const TSourceText& privateKey,
                                 const TPassphraseSource& passphrase) {
    TSshSigningKey key;
    InSource(privateKey.Source, [&] {
        age::OpenSshContainer container = age::ReadOpenSshContainer(privateKey.Text);
        // An encrypted key asks for the passphrase once; the answer is wiped on both the success
        // and failure paths, and the container is read again from the decrypted text to reach its
        // private section.
        if (container.cipher != "none") {
            std::string answer = passphrase();
            std::string plain;
            try {
                plain = age::UnprotectedOpenSshKey(privateKey.Text, answer);
            } catch (...) {
                sodium_memzero(answer.data(), answer.size());
                throw;
            }
            sodium_memzero(answer.data(), answer.size());
            container = age::ReadOpenSshContainer(plain);
            sodium_memzero(plain.data(), plain.size());
        }
        age::SshWireReader reader(age::ViewOf(container.privateSection), "SSH key");
        const std::string_view type = age::PrivateSectionType(reader);
        // Only ssh-ed25519 keys can sign, although checking also accepts RSA.
        if (type != kEd25519)
            Malformed(privateKey.Source, 0,
                      "a " + std::string(type) +
                          " key; SSH signatures are made with "
                          "ssh-ed25519 keys only");
        const std::string_view publicPart = reader.String(), secret = reader.String();
        // The 64-byte secret is libsodium's form, the seed followed by the public key, which
        // crypto_sign_detached takes directly.
        if (publicPart.size() != 32 || secret.size() != 64)
            Malformed(privateKey.Source, 0, "malformed ssh-ed25519 private key");
        std::copy(secret.begin(), secret.end(), key.Secret.Key.begin());
        key.PublicKey = container.publicKey;
        // The value is returned only because InSource returns the work's result; the key itself is
        // filled through the capture.
        return true;
    });
    return key;
}

std::string SignSsh(const TSshSigningKey& key, const std::string& nameSpace,
                    const std::string& messageFile) {
    StartSodium();
    // Signing always uses SHA-512 and an empty reserved field.
    const std::string hashAlgorithm = "sha512";
    const TBytes data =
        SignedData(nameSpace, {}, hashAlgorithm, FileDigest(hashAlgorithm, messageFile));
    std::array<uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, data.data(), data.size(),
                         key.Secret.Key.data());

    TBytes wrapped;
    age::AppendSshString(wrapped, kEd25519);
    age::AppendSshString(wrapped, std::string_view(reinterpret_cast<const char*>(signature.data()),
                                                   signature.size()));
    // The version is written as four big-endian bytes, 00 00 00 01, because it is a number and not
    // a length-prefixed string.
    TBytes blob(kMagic, kMagic + 6);
    for (int shift = 24; shift >= 0; shift -= 8)
        blob.push_back(static_cast<uint8_t>(kVersion >> shift));
    age::AppendSshString(blob, age::ViewOf(key.PublicKey));
    age::AppendSshString(blob, nameSpace);
    age::AppendSshString(blob, "");
    age::AppendSshString(blob, hashAlgorithm);
    age::AppendSshString(blob, age::ViewOf(wrapped));

    // The Base64 is cut into lines of 76 characters, so a 300-character string gives lines of 76,
    // 76, 76 and 72.
    const std::string base64 = EncodeBase64(blob.data(), blob.size());
    std::string armor = std::string(kSshSignatureBegin) + "\n";
    for (std::size_t at = 0; at < base64.size(); at += kArmorWidth)
        armor += base64.substr(at, kArmorWidth) + "\n";
    return armor + kSshSignatureEnd + "\n";
}

} // namespace velsign
