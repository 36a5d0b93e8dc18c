#include "cli/SignCommands.h"

#include "app/SecretText.h"
#include "platform/Streams.h"
#include "sign/AllowedSigners.h"
#include "sign/Minisign.h"
#include "sign/OpenPgp.h"
#include "sign/SignatureFormat.h"
#include "sign/Signify.h"
#include "sign/SshSignature.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace velcli {

namespace {

using velsign::TSignatureCheck;
using velsign::TSignatureFormat;
using velsign::TSignatureVerdict;

// Where a detached signature is looked for, in this order: an allowed_signers file checks SSH
// signatures, which are FILE.sig only; OpenPGP's are FILE.sig, .asc, .gpg or .sign.
std::vector<std::string> SignatureSuffixes(const SignerKeyOptions& key) {
    if (!key.allowedSigners.empty())
        return {".sig"};
    if (!key.openPgpKey.empty())
        return {".sig", ".asc", ".gpg", ".sign"};
    return {".minisig", ".sig", ".asc", ".gpg", ".sign"};
}

std::string FoundSignature(const SignerKeyOptions& key, const std::string& file) {
    std::string tried;
    for (const std::string& suffix : SignatureSuffixes(key)) {
        if (std::filesystem::exists(file + suffix))
            return file + suffix;
        tried += (tried.empty() ? "" : " or ") + file + suffix;
    }
    throw std::runtime_error("no signature beside " + file + " (" + tried + "); name it with -x");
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

velsign::TEd25519PublicKey Ed25519KeyOf(const SignerKeyOptions& key, TSignatureFormat format) {
    if (!key.publicKeyString.empty())
        return velsign::Ed25519PublicKeyOfString(key.publicKeyString);
    if (key.publicKeyFile.empty())
        throw std::runtime_error("a " + FormatName(format) +
                                 " signature is checked with a public key: give -p or -P "
                                 "(--key and --keyring name OpenPGP keys)");
    return velsign::ReadEd25519PublicKeyFile(velsign::ReadSourceFile(key.publicKeyFile));
}

TSignatureCheck SshCheck(const SignerKeyOptions& key, const velsign::TSourceText& signature,
                         const std::string& file) {
    if (key.allowedSigners.empty() || key.principal.empty())
        throw std::runtime_error(
            "an SSH signature is checked with --allowed-signers FILE and -I PRINCIPAL");
    const auto signers = velsign::ParseAllowedSigners(velsign::ReadSourceFile(key.allowedSigners));
    return velsign::VerifySshSignature(signers, key.principal, key.nameSpace,
                                       velsign::ParseSshSignature(signature), file,
                                       std::time(nullptr));
}

TSignatureCheck OpenPgpCheck(const SignerKeyOptions& key, const std::string& signatureFile,
                             const std::string& file) {
    if (!key.publicKeyString.empty() || !key.allowedSigners.empty())
        throw std::runtime_error("a key of another type: " + signatureFile +
                                 " is an OpenPGP signature; give --key or --keyring");
    return velsign::VerifyOpenPgp(
        {.File = file,
         .Signature = signatureFile,
         .KeyFile = key.openPgpKey.empty() ? key.publicKeyFile : key.openPgpKey});
}

TSignatureCheck Check(const SignerKeyOptions& key, const std::string& signatureFile,
                      const std::string& file) {
    const velsign::TSourceText signature = velsign::ReadSourceFile(signatureFile);
    const auto format = velsign::DetectSignatureFormat(signature.Text);
    if (!format)
        throw std::runtime_error(
            signatureFile + ": not a signature veltool reads (minisign, signify, SSH or OpenPGP)");
    if (*format != TSignatureFormat::Ssh && !key.allowedSigners.empty())
        throw std::runtime_error("a key of another type: " + signatureFile + " is a " +
                                 FormatName(*format) + " signature, --allowed-signers is for SSH");
    if (*format == TSignatureFormat::OpenPgp)
        return OpenPgpCheck(key, signatureFile, file);
    if (!key.openPgpKey.empty())
        throw std::runtime_error("a key of another type: " + signatureFile + " is a " +
                                 FormatName(*format) +
                                 " signature, --key and --keyring are for "
                                 "OpenPGP");
    switch (*format) {
    case TSignatureFormat::Minisign:
        return velsign::VerifyMinisign(Ed25519KeyOf(key, *format),
                                       velsign::ParseMinisignSignature(signature), file);
    case TSignatureFormat::Signify:
        return velsign::VerifySignify(Ed25519KeyOf(key, *format),
                                      velsign::ParseSignifySignature(signature), file);
    case TSignatureFormat::Ssh:
    case TSignatureFormat::OpenPgp:
        break;
    }
    return SshCheck(key, signature, file);
}

// A clear-signed file carries its signature inside; an OpenPGP key, or none, checks it.
bool ClearSignedAlone(const SignerKeyOptions& key, const std::string& file) {
    return key.publicKeyString.empty() && key.allowedSigners.empty() &&
           velsign::IsClearSignedFile(file);
}

bool HasSignerKey(const SignerKeyOptions& key) {
    return !key.publicKeyFile.empty() || !key.publicKeyString.empty() ||
           !key.allowedSigners.empty() || !key.openPgpKey.empty();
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

void Tell(const TSignatureCheck& check, const std::string& file, Console& console) {
    console.out << VerdictText(check.Verdict) << " (" << check.Format << ") on " << file;
    if (check.Verdict != TSignatureVerdict::Good) {
        console.out << ": " << check.Problem << std::endl;
        return;
    }
    console.out << '\n';
    if (!check.Signer.empty())
        console.out << "Signer: " << check.Signer << '\n';
    console.out << "Key: " << check.Fingerprint << '\n';
    if (!check.Time.empty())
        console.out << "Signed: " << check.Time << " UTC\n";
    console.out << std::flush;
}

void RefuseExisting(const std::string& name, bool force) {
    if (!force && std::filesystem::exists(name))
        throw std::runtime_error(name + " exists; replace it with -f");
}

void WriteOutput(const std::string& name, const std::string& text, bool secret) {
    TSafeFileStream file(name, nullptr,
                         secret ? TSafeFileStream::kOwnerOnly : TSafeFileStream::kShared);
    file.WriteBytes(text.data(), text.size());
    file.Commit();
}

velsign::TPassphraseSource AskedPassphrase(const SignOptions& options, Console& console) {
    return [&options, &console] {
        const Passphrase passphrase =
            ObtainPassphrase(options.passphrase, console.terminal,
                             "Passphrase for " + options.secretKey, PassphraseAsking::Once);
        return std::string(passphrase.Text());
    };
}

} // namespace

bool VerifyAndTell(const SignerKeyOptions& key, const std::string& signature,
                   const std::string& file, Console& console) {
    const TSignatureCheck check = !signature.empty() ? Check(key, signature, file)
                                  : ClearSignedAlone(key, file)
                                      ? OpenPgpCheck(key, std::string(), file)
                                      : Check(key, FoundSignature(key, file), file);
    Tell(check, file, console);
    return check.Verdict == TSignatureVerdict::Good;
}

ExitStatus RunVerify(const VerifyOptions& options, Console& console) {
    if (!HasSignerKey(options.key) && options.signature.empty() &&
        !velsign::IsClearSignedFile(options.file))
        throw UsageError("name who may have signed: -p, -P, --key, --keyring or --allowed-signers "
                         "(an OpenPGP signature named by -x is checked with your own keyring)");
    return VerifyAndTell(options.key, options.signature, options.file, console) ? kSuccess
                                                                                : kFileFailed;
}

ExitStatus RunSign(const SignOptions& options, Console& console) {
    const velsign::TSourceText key = velsign::ReadSourceFile(options.secretKey);
    const bool minisign = velsign::IsMinisignSecretKey(key.Text);
    if (velsign::IsSignifySecretKey(key.Text))
        throw std::runtime_error(options.secretKey +
                                 ": a signify secret key; veltool signs with minisign and "
                                 "ssh-ed25519 keys, signify-openbsd -S with its own");
    if (!minisign && !velsign::IsOpenSshPrivateKey(key.Text))
        throw std::runtime_error(options.secretKey +
                                 ": neither a minisign secret key nor an OpenSSH private key");
    if (minisign && !options.nameSpace.empty())
        throw UsageError("-n names the namespace of SSH signatures; minisign has none");
    const std::string suffix = minisign ? ".minisig" : ".sig";
    for (const std::string& file : options.files)
        RefuseExisting(file + suffix, options.force);

    const auto passphrase = AskedPassphrase(options, console);
    if (minisign) {
        velsign::TMinisignSecretKey secret;
        velsign::ReadMinisignSecretKey(key, passphrase, secret);
        for (const std::string& file : options.files)
            WriteOutput(file + suffix, velsign::SignMinisign(secret, file, std::time(nullptr)),
                        false);
    } else {
        const velsign::TSshSigningKey secret = velsign::OpenSshSigningKey(key, passphrase);
        const std::string nameSpace = options.nameSpace.empty() ? "file" : options.nameSpace;
        for (const std::string& file : options.files)
            WriteOutput(file + suffix, velsign::SignSsh(secret, nameSpace, file), false);
    }
    for (const std::string& file : options.files)
        console.out << file << suffix << '\n';
    return kSuccess;
}

ExitStatus RunSignKeygen(const SignKeygenOptions& options, Console& console) {
    RefuseExisting(options.publicFile, options.force);
    RefuseExisting(options.secretFile, options.force);
    const Passphrase passphrase =
        options.noPassphrase
            ? Passphrase()
            : ObtainNonEmptyPassphrase(options.passphrase, console.terminal,
                                       "Passphrase for the new secret key", PassphraseAsking::New,
                                       "give --no-passphrase for a secret key without one");
    const velsign::TMinisignKeyFiles keys = velsign::GenerateMinisignKeys(
        velapp::PlainSecretCopy(passphrase.Text()).Text(), velsign::MinisignScryptCost());
    WriteOutput(options.secretFile, keys.SecretText, true);
    WriteOutput(options.publicFile, keys.PublicText, false);
    console.out << "Key id: " << keys.KeyId
                << "\nPublic key: " << velsign::SplitLines(keys.PublicText).at(1) << '\n';
    return kSuccess;
}

} // namespace velcli
