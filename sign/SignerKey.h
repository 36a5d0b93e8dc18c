#pragma once

#include "sign/MessageFile.h"
#include "sign/SignatureCheck.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velsign {

// Who may have signed: a minisign or signify public key (a file or its Base64 line), the
// lines of an allowed_signers file for one principal in one namespace, or an OpenPGP key or
// keyring. A public key file meets an OpenPGP signature as an OpenPGP key, so one key file
// serves every format; with no key at all, OpenPGP signatures are checked against the user's
// own keyring, as gpg --verify does.
struct TSignerKey {
    std::string PublicKeyFile = {};
    std::string PublicKeyString = {};
    std::string OpenPgpKey = {};
    std::string AllowedSigners = {};
    std::string Principal = {};
    std::string Namespace = "file";
};

bool HasSignerKey(const TSignerKey& key);

// What a signature needs of its signer's key, when the key given is missing or of another type.
enum class TSignerKeyNeed {
    PublicKey,      // a minisign or signify public key
    AllowedSigners, // an allowed_signers file and a principal
    OpenPgpKey,     // an OpenPGP key or keyring, or none for the user's own keyring
};

// How a program tells its users to give the key each need asks for, in its own words.
struct TSignerKeyAdvice {
    std::string_view PublicKey;
    std::string_view AllowedSigners;
    std::string_view OpenPgpKey;
};

// Raised by CheckSignature when the signer's key cannot check the signature; the message says so
// in words, and each caller tells how its own users give that key (as it tells how to name a
// signature not found).
class TWrongSignerKey : public std::runtime_error {
public:
    TWrongSignerKey(const std::string& what, TSignerKeyNeed need)
        : std::runtime_error(what), need_(need) {}
    TSignerKeyNeed Need() const { return need_; }
    // The message, then the advice for what it needs: "...; give -p or -P".
    std::string Advised(const TSignerKeyAdvice& advice) const;

private:
    TSignerKeyNeed need_;
};

// Raised when no signature is beside a file under any name tried; the message names them.
class TSignatureNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The signature beside `file` that `key` can check; raises TSignatureNotFound when there is none.
std::string FoundSignature(const TSignerKey& key, const std::string& file);

// Whether a name ends as detached signatures' names do: .minisig, .sig, .asc, .gpg or .sign.
bool HasSignatureSuffix(std::string_view name);

// The file a detached signature signs: its name without the suffix, when that file is there and
// `signatureFile` holds a signature (a key.asc or an encrypted FILE.gpg does not); empty
// otherwise.
std::string SignedFileBeside(const std::string& signatureFile);

// The verdict on `message`'s signature: the one named, a clear-signed message's own when none
// is named and the key can check one, or else the one found beside it. The format is told by
// the signature; a malformed signature or key raises TSignatureError, a key that cannot check it
// TWrongSignerKey, no signature found TSignatureNotFound.
TSignatureCheck CheckSignature(const TSignerKey& key, const std::string& signatureFile,
                               const TMessage& message);

// "Good signature", "BAD signature", "Unknown key", "Expired key" or "Revoked key".
std::string VerdictText(TSignatureVerdict verdict);

// "Good signature (minisign) on NAME", or after any other verdict its problem: "...: why".
std::string VerdictSummary(const TSignatureCheck& check, const std::string& name);

// Who signed, with which key and when, a "Label: value" line each, as veltool prints them and
// the workbench shows them. A minisign signer is its trusted comment, named as minisign names it.
std::vector<std::string> SignerDetails(const TSignatureCheck& check);

} // namespace velsign
