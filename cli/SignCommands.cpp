/*
 * Runs the signing commands: verify checks one file's signature against a key and prints the
 * verdict, sign writes one signature per file with a minisign or OpenSSH secret key, and
 * sign-keygen writes a new minisign key pair. Existing outputs are refused up front unless -f is
 * given, before a signer is built or a passphrase is asked for. Files are written through
 * TSafeFileStream and committed, and secret keys get owner-only permissions. VerifyAndTell turns a
 * missing key or signature into a message that names the caller's own options, so other commands
 * can share it.
 */
#include "cli/SignCommands.h"

#include "app/SecretText.h"
#include "platform/Streams.h"
#include "sign/FileSigner.h"
#include "sign/Minisign.h"
#include "sign/OpenPgp.h"
#include "sign/SignerKey.h"

#include <filesystem>
#include <stdexcept>

namespace velcli {

namespace {

using velsign::TSignatureCheck;
using velsign::TSignatureVerdict;

// Prints the one-line verdict, then the signer's details only for a good signature, and flushes so
// the result is out before any later error message on standard error.
void Tell(const TSignatureCheck& check, const std::string& file, Console& console) {
    console.out << velsign::VerdictSummary(check, file) << '\n';
    if (check.Verdict == TSignatureVerdict::Good)
        for (const std::string& line : velsign::SignerDetails(check))
            console.out << line << '\n';
    console.out << std::flush;
}

// The verify command's own option names, quoted in the advice raised when a check lacks a key or
// finds no signature beside the file.
constexpr VerifyHints kVerifyHints{
    .keyOptions = {.PublicKey = "give -p or -P",
                   .AllowedSigners = "give --allowed-signers FILE and -I PRINCIPAL",
                   .OpenPgpKey = "give --key or --keyring, or neither for your own keyring"},
    .signatureOption = "-x"};

// Called for every output before anything is written, so one existing signature stops the whole
// command instead of leaving some files signed and others not.
void RefuseExisting(const std::string& name, bool force) {
    if (!force && std::filesystem::exists(name))
        throw std::runtime_error(name + " exists; replace it with -f");
}

// The output's name is replaced only at Commit, once all the text is written; `secret` selects
// owner-only permissions, which only the secret key file uses.
void WriteOutput(const std::string& name, const std::string& text, bool secret) {
    TSafeFileStream file(name, nullptr,
                         secret ? TSafeFileStream::kOwnerOnly : TSafeFileStream::kShared);
    file.WriteBytes(text.data(), text.size());
    file.Commit();
}

// Hands the signer a callback instead of a passphrase, so asking is left to the signer. The lambda
// captures by reference, so `options` and `console` must outlive the signer.
velsign::TPassphraseSource AskedPassphrase(const SignOptions& options, Console& console) {
    return [&options, &console] {
        const Passphrase passphrase =
            ObtainPassphrase(options.passphrase, console.terminal,
                             "Passphrase for " + options.secretKey, PassphraseAsking::Once);
        return std::string(passphrase.Text());
    };
}

} // namespace

bool VerifyAndTell(const velsign::TSignerKey& key, const std::string& signature,
                   const velsign::TMessage& message, const VerifyHints& hints, Console& console) {
    // The two lookup failures are rethrown as runtime errors that name the command's options; any
    // other exception passes through unchanged.
    const TSignatureCheck check = [&] {
        try {
            return velsign::CheckSignature(key, signature, message);
        } catch (const velsign::TWrongSignerKey& wrong) {
            throw std::runtime_error(wrong.Advised(hints.keyOptions));
        } catch (const velsign::TSignatureNotFound& missing) {
            throw std::runtime_error(std::string(missing.what()) + "; name it with " +
                                     std::string(hints.signatureOption));
        }
    }();
    Tell(check, message.Name(), console);
    // A bad or unverifiable verdict has already been printed and gives false; only a good one
    // gives true.
    return check.Verdict == TSignatureVerdict::Good;
}

ExitStatus RunVerify(const VerifyOptions& options, Console& console) {
    // With no key option, the check can still go ahead when -x names a signature (per the usage
    // text, checked with the user's own keyring) or the file is clear-signed; otherwise nothing
    // says who may have signed.
    if (!velsign::HasSignerKey(options.key) && options.signature.empty() &&
        !velsign::IsClearSignedFile(options.file))
        throw UsageError("name who may have signed: -p, -P, --key, --keyring or --allowed-signers "
                         "(an OpenPGP signature named by -x is checked with your own keyring)");
    // A printed verdict that is not good is a file failure, exit 1, not a usage error.
    return VerifyAndTell(options.key, options.signature, options.file, kVerifyHints, console)
               ? kSuccess
               : kFileFailed;
}

ExitStatus RunSign(const SignOptions& options, Console& console) {
    using velsign::TSigningKeyKind;
    const velsign::TSourceText key = velsign::ReadSourceFile(options.secretKey);
    // The kind is taken from the key's text, not from its file name. It decides whether the key is
    // refused, whether -n is allowed and which suffix the signatures get.
    const TSigningKeyKind kind = velsign::SigningKeyKindOf(key.Text);
    if (kind == TSigningKeyKind::Signify)
        throw std::runtime_error(options.secretKey +
                                 ": a signify secret key; veltool signs with minisign and "
                                 "ssh-ed25519 keys, signify-openbsd -S with its own");
    if (kind == TSigningKeyKind::Other)
        throw std::runtime_error(options.secretKey +
                                 ": neither a minisign secret key nor an OpenSSH private key");
    if (kind == TSigningKeyKind::Minisign && !options.nameSpace.empty())
        throw UsageError("-n names the namespace of SSH signatures; minisign has none");
    // Each output is FILE plus this suffix; per the command help, notes.txt signed with an SSH key
    // gives notes.txt.sig.
    const std::string suffix = velsign::SignatureSuffix(kind);
    for (const std::string& file : options.files)
        RefuseExisting(file + suffix, options.force);

    // SSH signatures carry a namespace, and "file" is used when -n is not given.
    const velsign::TFileSigner signer(key, AskedPassphrase(options, console),
                                      options.nameSpace.empty() ? "file" : options.nameSpace);
    // Every signature is written before any name is printed, so the list of outputs appears only
    // once all files succeeded.
    for (const std::string& file : options.files)
        WriteOutput(file + suffix, signer.Sign(file), false);
    for (const std::string& file : options.files)
        console.out << file << suffix << '\n';
    return kSuccess;
}

ExitStatus RunSignKeygen(const SignKeygenOptions& options, Console& console) {
    RefuseExisting(options.publicFile, options.force);
    RefuseExisting(options.secretFile, options.force);
    // Reached only after both outputs pass the existence check. --no-passphrase gives an empty
    // Passphrase without asking; otherwise an empty one is refused with the hint to use that flag.
    const Passphrase passphrase =
        options.noPassphrase
            ? Passphrase()
            : ObtainNonEmptyPassphrase(options.passphrase, console.terminal,
                                       "Passphrase for the new secret key", PassphraseAsking::New,
                                       "give --no-passphrase for a secret key without one");
    const velsign::TMinisignKeyFiles keys = velsign::GenerateMinisignKeys(
        velapp::PlainSecretCopy(passphrase.Text()).Text(), velsign::MinisignScryptCost());
    // The secret key is written first, with owner-only permissions; the public key is written
    // shared.
    WriteOutput(options.secretFile, keys.SecretText, true);
    WriteOutput(options.publicFile, keys.PublicText, false);
    // Element 1 is the public key's second line, its Base64 key line under minisign's comment
    // line; at() throws if the text has fewer than two lines.
    console.out << "Key id: " << keys.KeyId
                << "\nPublic key: " << velsign::SplitLines(keys.PublicText).at(1) << '\n';
    return kSuccess;
}

} // namespace velcli
