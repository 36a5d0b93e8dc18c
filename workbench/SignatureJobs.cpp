/*
 * Runs the workbench's signature jobs. The page's signer choice becomes a signer key: an
 * allowed_signers file with a principal, a pasted public-key line, or a key file. Verification
 * finds the signature (given, found beside the file, or inside a clear-signed file), insists on a
 * key unless the signature is OpenPGP, and reports a verdict. The download check verifies a
 * checksum list's signature on the same in-memory text it then checks. Signing classifies the
 * secret key before touching any file.
 */
#include "workbench/SignatureJobs.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "sign/Ed25519Files.h"
#include "sign/FileSigner.h"
#include "sign/OpenPgp.h"
#include "sign/SignerKey.h"
#include "ui/PaneText.h"

#include <QFileInfo>

#include <optional>
#include <string>

namespace {

// A pasted key line, as "minisign -P" takes it: no file of that name, and a key it is.
std::optional<std::string> PublicKeyLine(const QString& key) {
    // The text is trimmed for parsing, but the untrimmed text is what gets tested as a file name.
    // An existing path is therefore taken as a file, even if it would also parse as a key.
    const std::string line = key.trimmed().toStdString();
    if (line.empty() || QFileInfo::exists(key))
        return std::nullopt;
    try {
        // Parsed only to validate it. A throw means the text is no key, and the parsed result is
        // discarded.
        velsign::Ed25519PublicKeyOfString(line);
        return line;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Precedence: a principal makes keyFile an allowed_signers file; otherwise text that parses as a
// key line is used as it stands; anything else is a public-key file name.
velsign::TSignerKey SignerKeyOf(const TSignerChoice& signer) {
    if (!signer.principal.isEmpty())
        return {.AllowedSigners = LibraryFileName(signer.keyFile),
                .Principal = signer.principal.toStdString()};
    if (const std::optional<std::string> line = PublicKeyLine(signer.keyFile))
        return {.PublicKeyString = *line};
    return {.PublicKeyFile = LibraryFileName(signer.keyFile)};
}

// Only OpenPGP has a keyring to fall back on; every other format needs its key chosen.
void RequireKey(const TVerifySignatureRequest& request, const QString& signature) {
    // With no key chosen, only OpenPGP can go on. An empty signature name means the file itself is
    // tested as clear-signed; otherwise the signature file's format decides.
    if (!request.signer.keyFile.isEmpty())
        return;
    const bool openPgp = signature.isEmpty()
                             ? velsign::IsClearSignedFile(LibraryFileName(request.file))
                             : velsign::IsOpenPgpSignatureFile(LibraryFileName(signature));
    if (!openPgp)
        throw Exception("Choose the signer's key: a minisign, signify or OpenPGP public key, or "
                        "an allowed_signers file with the principal");
}

// How the page's fields give the key a signature needs.
constexpr velsign::TSignerKeyAdvice kKeyFields{
    .PublicKey = "choose the signer's public key and leave Principal empty",
    .AllowedSigners = "choose an allowed_signers file as the signer's key and fill in Principal",
    .OpenPgpKey = "choose the signer's OpenPGP key, or none for your own keyring, and leave "
                  "Principal empty"};

// Job thread: the verdict on `message`, checked against the request's signer.
velsign::TSignatureCheck Check(const TVerifySignatureRequest& request,
                               const velsign::TMessage& message) {
    // May return an empty name for a clear-signed file, and RequireKey then tests the file itself.
    const QString signature = SignatureToCheck(request);
    RequireKey(request, signature);
    try {
        return velsign::CheckSignature(SignerKeyOf(request.signer), LibraryFileName(signature),
                                       message);
    } catch (const velsign::TWrongSignerKey& wrong) {
        throw Exception(wrong.Advised(kKeyFields));
    }
}

// Commit follows only after every byte is written. Secret keys are written with kOwnerOnly access,
// everything else with kShared.
void WriteOutput(const QString& name, const std::string& text, TSafeFileStream::TAccess access) {
    TSafeFileStream file(LibraryFileName(name), nullptr, access);
    file.WriteBytes(text.data(), text.size());
    file.Commit();
}

// ".minisig" or ".sig"; raises an Exception for a key that signs nothing here.
QString SignatureSuffixOf(const velsign::TSourceText& key) {
    using velsign::TSigningKeyKind;
    // Signify keys and unrecognised keys are rejected before any file is signed, each message led
    // by the key's source.
    const TSigningKeyKind kind = velsign::SigningKeyKindOf(key.Text);
    if (kind == TSigningKeyKind::Signify)
        throw Exception(key.Source +
                        ": a signify secret key; sign with minisign or ssh-ed25519 keys");
    if (kind == TSigningKeyKind::Other)
        throw Exception(key.Source + ": neither a minisign secret key nor an OpenSSH private key");
    return QString::fromStdString(velsign::SignatureSuffix(kind));
}

} // namespace

// An explicit signature wins. A clear-signed file with no allowed_signers file gets an empty name,
// meaning the file carries its own signature. Otherwise a signature is looked for beside the file,
// and a miss becomes an Exception listing the suffixes to choose from.
QString SignatureToCheck(const TVerifySignatureRequest& request) {
    if (!request.signature.isEmpty())
        return request.signature;
    const std::string file = LibraryFileName(request.file);
    const velsign::TSignerKey key = SignerKeyOf(request.signer);
    if (velsign::IsClearSignedFile(file) && key.AllowedSigners.empty())
        return {};
    try {
        return QString::fromStdString(velsign::FoundSignature(key, file));
    } catch (const std::runtime_error&) {
        throw Exception("No signature beside " + file +
                        ": choose the signature file (.minisig, .sig, .asc, .gpg or .sign)");
    }
}

TVerifySignatureJob::TVerifySignatureJob(const TPageViews& views, TSignatureResultView& result,
                                         TVerifySignatureRequest request)
    : TWorkbenchJob(views, QThread::NormalPriority), result_(result), request_(std::move(request)) {
}

void TVerifySignatureJob::DoWork() {
    Log(QStringLiteral("Verifying signature..."));
    // The old verdict is cleared first. If Check throws, ReportFailure fills the view with the
    // problem instead.
    Post([&result = result_] { result.ClearSignatureResult(); });
    const velsign::TSignatureCheck check = Check(request_, LibraryFileName(request_.file));
    Post([&result = result_, check] { result.ShowSignatureCheck(check); });
    Log(QString::fromStdString(velsign::VerdictSummary(check, request_.file.toStdString())));
}

void TVerifySignatureJob::ReportFailure(const QString& message) {
    Post([&result = result_, message] { result.ShowSignatureProblem(message); });
    // Shows the problem in the result view, then lets the base report it as well.
    TWorkbenchJob::ReportFailure(message);
}

QString TVerifySignatureJob::Activity() const {
    return QStringLiteral("Verifying a signature");
}

// The base receives the request's file as the single list to check.
TVerifyDownloadJob::TVerifyDownloadJob(const TPageViews& views, TSignatureResultView& result,
                                       TChecksumResults& table, TVerifySignatureRequest request)
    : TChecksumListJob(views, table, {{request.file}}), result_(result), table_(table),
      request_(std::move(request)) {}

void TVerifyDownloadJob::DoWork() {
    Log(QStringLiteral("Verifying download..."));
    Post([&result = result_, &table = table_] {
        result.ClearSignatureResult();
        table.ClearChecksumRows();
        table.ShowChecksumSummary({});
    });
    // The list is read once. Its signature is checked on this in-memory text, and CheckListTexts
    // then checks the same text, so the entries checked are exactly the bytes whose signature was
    // verified.
    const std::string text = ListText(request_.file);
    const velsign::TSignatureCheck check =
        Check(request_, velsign::TMessage::InMemory(text, LibraryFileName(request_.file)));
    Post([&result = result_, check] { result.ShowSignatureCheck(check); });
    Log(QString::fromStdString(velsign::VerdictSummary(check, request_.file.toStdString())));
    // Only a Good verdict goes on to the entries. Any other verdict ends the job after logging
    // why, with the table left cleared.
    if (check.Verdict != velsign::TSignatureVerdict::Good) {
        Log(QStringLiteral("No file was checked: the list's signature is not good"));
        return;
    }
    CheckListTexts({{request_.file, text}});
}

void TVerifyDownloadJob::ReportFailure(const QString& message) {
    Post([&result = result_, message] { result.ShowSignatureProblem(message); });
    TChecksumListJob::ReportFailure(message);
}

QString TVerifyDownloadJob::Activity() const {
    return QStringLiteral("Verifying a download");
}

// Reads the secret key to pick the suffix appended to the file name, and throws for any key
// SignatureSuffixOf rejects.
QString SignatureNameFor(const QString& secretKey, const QString& file) {
    return file + SignatureSuffixOf(velsign::ReadSourceFile(LibraryFileName(secretKey)));
}

TSignFilesJob::TSignFilesJob(const TPageViews& views, TSignFilesRequest request)
    : TWorkbenchJob(views, QThread::NormalPriority, request.files), request_(std::move(request)) {}

void TSignFilesJob::DoWork() {
    // The key is read and its suffix settled before the loop, so an unusable key fails with no
    // signature written.
    const velsign::TSourceText key = velsign::ReadSourceFile(LibraryFileName(request_.secretKey));
    const QString suffix = SignatureSuffixOf(key);
    const velsign::TFileSigner signer(
        key,
        [this] {
            const std::optional<QString> typed = request_.passphrase();
            if (!typed)
                throw TJobCancelled{};
            return TextToBytes(*typed);
        },
        "file");
    for (int i = 0; i < request_.files.size(); ++i) {
        // Checked between files, so a cancel stops before the next file and keeps the signatures
        // already written.
        CheckCancelled();
        const QString& file = request_.files[i];
        const QString output = file + suffix;
        AddFileStartLines(QStringLiteral("Signing file:"), file);
        WriteOutput(output, signer.Sign(LibraryFileName(file)), TSafeFileStream::kShared);
        AddFileDoneLines(output);
        ShowFileDone(i);
    }
    SetProgress(0);
}

QString TSignFilesJob::Activity() const {
    return QStringLiteral("Signing files");
}

TNewSigningKeyJob::TNewSigningKeyJob(const TPageViews& views, TNewSigningKeyRequest request)
    : TWorkbenchJob(views, QThread::NormalPriority), request_(std::move(request)) {}

void TNewSigningKeyJob::DoWork() {
    Log(QStringLiteral("Making a signing key..."));
    const velsign::TMinisignKeyFiles keys =
        velsign::GenerateMinisignKeys(TextToBytes(request_.passphrase), request_.cost);
    // Zero-filled right after generation, so the passphrase text does not stay in the request.
    request_.passphrase.fill(QChar(0));
    WriteOutput(request_.secretFile, keys.SecretText, TSafeFileStream::kOwnerOnly);
    WriteOutput(request_.publicFile, keys.PublicText, TSafeFileStream::kShared);
    // Only the public key file is reported in the done lines, and the key id follows in the log.
    AddFileDoneLines(request_.publicFile);
    Log(QStringLiteral("Key id: %1").arg(QString::fromStdString(keys.KeyId)));
}

QString TNewSigningKeyJob::Activity() const {
    return QStringLiteral("Making a signing key");
}
