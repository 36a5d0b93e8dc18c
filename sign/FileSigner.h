#pragma once

#include "sign/Minisign.h"
#include "sign/SignText.h"
#include "sign/SshSignature.h"

#include <string>
#include <variant>

namespace velsign {

// What a secret key file is, to the programs that sign with it: only minisign and ssh-ed25519
// OpenSSH keys sign here; each program words its refusal of the others.
enum class TSigningKeyKind { Minisign, OpenSsh, Signify, Other };
TSigningKeyKind SigningKeyKindOf(const std::string& keyText);

// The name a signing key's signature takes beside the file: ".minisig" for minisign, ".sig" for
// SSH.
std::string SignatureSuffix(TSigningKeyKind kind);

// A minisign or OpenSSH secret key, opened once (a protected key asks `passphrase`), signing one
// file after another: minisign prehashed with the trusted comment minisign writes, SSH in
// `nameSpace`.
class TFileSigner {
public:
    TFileSigner(const TSourceText& key, const TPassphraseSource& passphrase, std::string nameSpace);
    std::string Sign(const std::string& file) const;

private:
    std::variant<TMinisignSecretKey, TSshSigningKey> key_;
    std::string nameSpace_;
};

} // namespace velsign
