/*
 * Tells secret key files apart by their text and opens minisign or OpenSSH keys for TFileSigner,
 * which keeps the opened key in a variant and signs each file with whichever kind it holds:
 * minisign with the current time, SSH in the namespace given at construction.
 */
#include "sign/FileSigner.h"

#include "sign/Signify.h"

#include <ctime>

namespace velsign {

namespace {

std::variant<TMinisignSecretKey, TSshSigningKey> OpenedKey(const TSourceText& key,
                                                           const TPassphraseSource& passphrase) {
    // Any text that is not a minisign secret key goes to OpenSshSigningKey.
    if (!IsMinisignSecretKey(key.Text))
        return OpenSshSigningKey(key, passphrase);
    TMinisignSecretKey secret;
    ReadMinisignSecretKey(key, passphrase, secret);
    return secret;
}

} // namespace

// The minisign test comes first, then OpenSSH, then signify; text matching none is Other.
TSigningKeyKind SigningKeyKindOf(const std::string& keyText) {
    if (IsMinisignSecretKey(keyText))
        return TSigningKeyKind::Minisign;
    if (IsOpenSshPrivateKey(keyText))
        return TSigningKeyKind::OpenSsh;
    return IsSignifySecretKey(keyText) ? TSigningKeyKind::Signify : TSigningKeyKind::Other;
}

std::string SignatureSuffix(TSigningKeyKind kind) {
    return kind == TSigningKeyKind::Minisign ? ".minisig" : ".sig";
}

TFileSigner::TFileSigner(const TSourceText& key, const TPassphraseSource& passphrase,
                         std::string nameSpace)
    : key_(OpenedKey(key, passphrase)), nameSpace_(std::move(nameSpace)) {}

std::string TFileSigner::Sign(const std::string& file) const {
    // The variant holds an SSH key whenever it does not hold a minisign one, so the std::get below
    // cannot miss.
    if (const auto* minisign = std::get_if<TMinisignSecretKey>(&key_))
        return SignMinisign(*minisign, file, std::time(nullptr));
    return SignSsh(std::get<TSshSigningKey>(key_), nameSpace_, file);
}

} // namespace velsign
