/*
 * Chooses how a signature is checked from the signer key the user gave and the signature's own
 * format, then hands off to the minisign, signify, SSH or OpenPGP verifier. CheckSignature is the
 * entry point: an explicit signature file is checked directly, a clear-signed message with an
 * OpenPGP key or no key goes to gpg, and otherwise a signature is searched for beside the file by
 * suffix. A key type that does not fit the format raises TWrongSignerKey with the kind of key
 * needed, which Advised turns into a hint.
 */
#include "sign/SignerKey.h"

#include "sign/AllowedSigners.h"
#include "sign/Minisign.h"
#include "sign/OpenPgp.h"
#include "sign/SignText.h"
#include "sign/SignatureFormat.h"
#include "sign/Signify.h"
#include "sign/SshSignature.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace velsign {

namespace {

// SignatureSuffixes takes subspans by position, so ".sig" must stay at index 1 and ".minisig"
// first.
constexpr std::array<std::string_view, 5> kSignatureSuffixes{".minisig", ".sig", ".asc", ".gpg",
                                                             ".sign"};

// Where a detached signature is looked for, in this order: an allowed_signers file checks SSH
// signatures, which are FILE.sig only; OpenPGP's are FILE.sig, .asc, .gpg or .sign.
std::span<const std::string_view> SignatureSuffixes(const TSignerKey& key) {
    // subspan(1, 1) is just ".sig"; subspan(1) is .sig, .asc, .gpg and .sign.
    if (!key.AllowedSigners.empty())
        return std::span(kSignatureSuffixes).subspan(1, 1);
    if (!key.OpenPgpKey.empty())
        return std::span(kSignatureSuffixes).subspan(1);
    return kSignatureSuffixes;
}

std::string FormatName(TSignatureFormat format) {
    switch (format) {
    case TSignatureFormat::Minisign:
        return "minisign";
    case TSignatureFormat::Signify:
        return "signify";
    case TSignatureFormat::Ssh:
        return "SSH";
    case TSignatureFormat::OpenPgp:
        break;
    }
    return "OpenPGP";
}

// A key given as a string wins over a key file; with neither set, the need reported is PublicKey.
TEd25519PublicKey Ed25519KeyOf(const TSignerKey& key, TSignatureFormat format) {
    if (!key.PublicKeyString.empty())
        return Ed25519PublicKeyOfString(key.PublicKeyString);
    if (key.PublicKeyFile.empty())
        throw TWrongSignerKey("a " + FormatName(format) +
                                  " signature is checked with a minisign or signify public key",
                              TSignerKeyNeed::PublicKey);
    return ReadEd25519PublicKeyFile(ReadSourceFile(key.PublicKeyFile));
}

TSignatureCheck SshCheck(const TSignerKey& key, const TSourceText& signature,
                         const TMessage& message) {
    // Both the allowed_signers file and a principal are required, and either one missing is
    // reported as an AllowedSigners need.
    if (key.AllowedSigners.empty() || key.Principal.empty())
        throw TWrongSignerKey(
            "an SSH signature is checked with an allowed_signers file and a principal",
            TSignerKeyNeed::AllowedSigners);
    const auto signers = ParseAllowedSigners(ReadSourceFile(key.AllowedSigners));
    return VerifySshSignature(signers, key.Principal, key.Namespace, ParseSshSignature(signature),
                              message, std::time(nullptr));
}

TSignatureCheck OpenPgpCheck(const TSignerKey& key, const std::string& signatureFile,
                             const TMessage& message) {
    // A key string or allowed_signers file cannot check OpenPGP. A PublicKeyFile can, because the
    // key file is taken from OpenPgpKey first and otherwise from PublicKeyFile.
    if (!key.PublicKeyString.empty() || !key.AllowedSigners.empty())
        throw TWrongSignerKey("a key of another type: " + signatureFile +
                                  " is an OpenPGP signature",
                              TSignerKeyNeed::OpenPgpKey);
    // An empty Signature means the message is clear-signed. With both key fields empty KeyFile
    // stays empty, and gpg's own keyring is used.
    TOpenPgpVerification verification{.File = message.Name(),
                                      .Signature = signatureFile,
                                      .KeyFile = key.OpenPgpKey.empty() ? key.PublicKeyFile
                                                                        : key.OpenPgpKey};
    // Bytes already in memory are passed on, so gpg verifies them and does not read the file
    // again.
    if (const std::string_view* bytes = message.Bytes())
        verification.FileBytes = *bytes;
    return VerifyOpenPgp(verification);
}

TSignatureCheck DetachedCheck(const TSignerKey& key, const std::string& signatureFile,
                              const TMessage& message) {
    const TSourceText signature = ReadSourceFile(signatureFile);
    const auto format = DetectSignatureFormat(signature.Text);
    if (!format)
        throw std::runtime_error(
            signatureFile + ": not a signature veltool reads (minisign, signify, SSH or OpenPGP)");
    if (*format == TSignatureFormat::OpenPgp)
        return OpenPgpCheck(key, signatureFile, message);
    // Key types are checked before parsing. An allowed_signers file fits only SSH and an OpenPGP
    // key only OpenPGP, so a minisign signature with an OpenPGP key is refused with need
    // PublicKey, and an SSH one with need AllowedSigners.
    if (*format != TSignatureFormat::Ssh && !key.AllowedSigners.empty())
        throw TWrongSignerKey("a key of another type: " + signatureFile + " is a " +
                                  FormatName(*format) +
                                  " signature, an allowed_signers file checks SSH signatures",
                              TSignerKeyNeed::PublicKey);
    if (!key.OpenPgpKey.empty())
        throw TWrongSignerKey("a key of another type: " + signatureFile + " is a " +
                                  FormatName(*format) + " signature, not an OpenPGP one",
                              *format == TSignatureFormat::Ssh ? TSignerKeyNeed::AllowedSigners
                                                               : TSignerKeyNeed::PublicKey);
    switch (*format) {
    case TSignatureFormat::Minisign:
        return VerifyMinisign(Ed25519KeyOf(key, *format), ParseMinisignSignature(signature),
                              message);
    case TSignatureFormat::Signify:
        return VerifySignify(Ed25519KeyOf(key, *format), ParseSignifySignature(signature), message);
    case TSignatureFormat::Ssh:
    case TSignatureFormat::OpenPgp:
        break;
    }
    return SshCheck(key, signature, message);
}

bool IsClearSignedMessage(const TMessage& message) {
    const std::string_view* bytes = message.Bytes();
    // Only the first 4096 bytes are looked at, the same as FileHead's limit, so messages in memory
    // and on disk are judged alike.
    return bytes != nullptr ? IsClearSigned(bytes->substr(0, 4096))
                            : IsClearSignedFile(message.Name());
}

// A clear-signed file carries its signature inside; an OpenPGP key, or none, checks it.
bool ClearSignedAlone(const TSignerKey& key, const TMessage& message) {
    // PublicKeyFile may still be set; OpenPgpCheck then uses it as the OpenPGP key.
    return key.PublicKeyString.empty() && key.AllowedSigners.empty() &&
           IsClearSignedMessage(message);
}

} // namespace

bool HasSignerKey(const TSignerKey& key) {
    return !key.PublicKeyFile.empty() || !key.PublicKeyString.empty() ||
           !key.AllowedSigners.empty() || !key.OpenPgpKey.empty();
}

std::string TWrongSignerKey::Advised(const TSignerKeyAdvice& advice) const {
    std::string advised = what();
    advised += "; ";
    switch (need_) {
    case TSignerKeyNeed::PublicKey:
        return advised += advice.PublicKey;
    case TSignerKeyNeed::AllowedSigners:
        return advised += advice.AllowedSigners;
    case TSignerKeyNeed::OpenPgpKey:
        break;
    }
    return advised += advice.OpenPgpKey;
}

std::string FoundSignature(const TSignerKey& key, const std::string& file) {
    std::string tried;
    // The first name that exists wins, so FILE.minisig is preferred to FILE.sig. When none exists,
    // the error lists every name tried, joined by " or ".
    for (const std::string_view suffix : SignatureSuffixes(key)) {
        std::string named = file + std::string(suffix);
        if (std::filesystem::exists(named))
            return named;
        tried += (tried.empty() ? "" : " or ") + named;
    }
    throw TSignatureNotFound("no signature beside " + file + " (" + tried + ")");
}

bool HasSignatureSuffix(std::string_view name) {
    return std::ranges::any_of(kSignatureSuffixes,
                               [name](std::string_view suffix) { return name.ends_with(suffix); });
}

std::string SignedFileBeside(const std::string& signatureFile) {
    const auto suffix = std::ranges::find_if(kSignatureSuffixes, [&](std::string_view known) {
        // The size check refuses a bare suffix such as ".sig", which would leave an empty name.
        return signatureFile.ends_with(known) && signatureFile.size() > known.size();
    });
    if (suffix == kSignatureSuffixes.end())
        return {};
    std::string signedFile = signatureFile.substr(0, signatureFile.size() - suffix->size());
    std::error_code error;
    // The error_code keeps is_regular_file from throwing. A missing signed file or an unrecognised
    // signature head both give empty.
    if (!std::filesystem::is_regular_file(signedFile, error) ||
        !DetectSignatureFormat(FileHead(signatureFile)))
        return {};
    return signedFile;
}

TSignatureCheck CheckSignature(const TSignerKey& key, const std::string& signatureFile,
                               const TMessage& message) {
    // An explicit signature file wins. Only without one is the message tested for clear-signing,
    // and only after that is a detached signature searched for.
    if (!signatureFile.empty())
        return DetachedCheck(key, signatureFile, message);
    if (ClearSignedAlone(key, message))
        return OpenPgpCheck(key, std::string(), message);
    return DetachedCheck(key, FoundSignature(key, message.Name()), message);
}

std::string VerdictText(TSignatureVerdict verdict) {
    switch (verdict) {
    case TSignatureVerdict::Good:
        return "Good signature";
    case TSignatureVerdict::Bad:
        return "BAD signature";
    case TSignatureVerdict::UnknownKey:
        return "Unknown key";
    case TSignatureVerdict::ExpiredKey:
        return "Expired key";
    case TSignatureVerdict::RevokedKey:
        break;
    }
    return "Revoked key";
}

std::string VerdictSummary(const TSignatureCheck& check, const std::string& name) {
    // A Good check gives "Good signature (minisign) on FILE"; any other verdict adds ": " and the
    // Problem text.
    std::string summary = VerdictText(check.Verdict);
    summary += " (";
    summary += check.Format;
    summary += ") on ";
    summary += name;
    if (check.Verdict != TSignatureVerdict::Good) {
        summary += ": ";
        summary += check.Problem;
    }
    return summary;
}

std::vector<std::string> SignerDetails(const TSignatureCheck& check) {
    std::vector<std::string> lines;
    if (!check.Signer.empty())
        lines.push_back((check.Format == FormatName(TSignatureFormat::Minisign)
                             ? "Trusted comment: "
                             : "Signer: ") +
                        check.Signer);
    lines.push_back("Key: " + check.Fingerprint);
    if (!check.Time.empty())
        lines.push_back("Signed: " + check.Time + " UTC");
    return lines;
}

} // namespace velsign
