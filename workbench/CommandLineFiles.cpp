/*
 * Puts the files named on the command line onto the workbench window's pages. OpenCommandLineFiles
 * drops every file that cannot be read, with an error box for each, and then lets
 * TVkDE::OpenOnFittingPage select the rest on the page that fits the first, starting no work.
 * ActOnCommandLineFiles maps an option such as --encrypt to a TFileCommand, and RunFileCommand
 * runs it on the readable files. Commands that need a passphrase first put one into the page's
 * field through a dialog. Any exception from these steps is reported by RunGuarded instead of
 * escaping.
 */
#include "workbench/CommandLineFiles.h"

#include "app/ChecksumLists.h"
#include "app/DigestFiles.h"
#include "app/FileKinds.h"
#include "app/FileNames.h"
#include "app/PathNames.h"
#include "sign/SignerKey.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/FileDialog.h"
#include "ui/FileFilters.h"
#include "ui/PaneText.h"
#include "ui/ReadableFile.h"
#include "workbench/AgeRecipientsChoice.h"
#include "workbench/SignaturesPage.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// The Hash page's item of a digest file it opens: one of the four digests it first had, whose
// items come first in the order of HashAlgorithm.
std::optional<int> HashPageItemOfDigestFile(const std::string& name) {
    // Only the lower-cased last extension is looked at, and digests after ELF are refused because
    // the page lists just the first four. The enum value serves as the item index because those
    // items follow HashAlgorithm's order.
    const auto algorithm = velapp::HashAlgorithmOfDigestFile(velapp::LowerCaseLastExtension(name));
    if (!algorithm || *algorithm > velapp::HashAlgorithm::ELF)
        return std::nullopt;
    return static_cast<int>(*algorithm);
}

struct TFileActionCommand {
    TFileAction action;
    TFileCommand command;
};

// Each option is paired with its help text and its command. kFileActions copies the actions alone,
// in the same order, for WorkbenchFileActions.
constexpr std::array<TFileActionCommand, 6> kFileActionCommands{{
    {{"--encrypt", "encrypt the files with the Symmetric page's cipher method"},
     TFileCommand::Encrypt},
    {{"--decrypt", "decrypt the files: .rsa files with a private key, others with a passphrase"},
     TFileCommand::Decrypt},
    {{"--hash", "hash the files on the Hashing files page"}, TFileCommand::Hash},
    {{"--verify", "verify the checksum lists (SHA256SUMS, *.sha256 ...)"}, TFileCommand::Verify},
    {{"--move-to-age", "decrypt legacy files into age files under a new passphrase"},
     TFileCommand::MoveToAge},
    {{"--verify-signature",
      "verify each file's signature, or each signature given, on the Signatures page"},
     TFileCommand::VerifySignature},
}};

// The copy is made at compile time by a lambda that is called at once.
constexpr std::array<TFileAction, kFileActionCommands.size()> kFileActions = [] {
    std::array<TFileAction, kFileActionCommands.size()> actions{};
    std::ranges::transform(kFileActionCommands, actions.begin(), &TFileActionCommand::action);
    return actions;
}();

const QString kEncryptionExplanation = QStringLiteral(
    "Type the passphrase to encrypt the files with, twice. Nothing opens them without it.");
const QString kDecryptionExplanation =
    QStringLiteral("Type the passphrase the files were encrypted with.");

QStringList ReadableFiles(TPrompts& prompts, const QStringList& files) {
    QStringList readable;
    // A file is appended only when CheckReadable does not throw; a file that fails gets its error
    // box from RunGuarded and is left out, and the input order is kept.
    for (const QString& file : files)
        RunGuarded(prompts, [&] {
            CheckReadable(file);
            readable << file;
        });
    return readable;
}

} // namespace

void TVkDE::SelectCipherMethodOf(const QString& fileName) {
    // A return of -1 leaves the page's method and filters as they were.
    const int method = CipherMethodOfFile(fileName);
    if (method < 0)
        return;
    CBSCM->setCurrentIndex(method);
    // Both the open and the save dialogs for cipher text get the filter that fits the method.
    ODSYCT->SetFilterIndex(CipherTextFilterIndex(method));
    SDSYCT->SetFilterIndex(CipherTextFilterIndex(method));
}

// The files wait in the page's selection for its encryption or decryption command.
void TVkDE::SelectFiles(QWidget* page, TFileDialog& selection, const QStringList& files) {
    PCMain->setCurrentWidget(page);
    selection.SetFiles(files);
    Log(QStringLiteral("Selected file or file's: ") + files.join(QStringLiteral(", ")));
}

void TVkDE::OpenDigest(const QString& fileName) {
    PCMain->setCurrentWidget(TSH);
    PCHash->setCurrentWidget(TSHS);
    LoadPaneFromFile(*MV, fileName);
    // A digest file the page cannot show gives -1, which clears the item; the filter index is one
    // past the item, so that case gives filter 0.
    const int algorithm = HashPageItemOfDigestFile(LibraryFileName(fileName)).value_or(-1);
    rgHashMethod->SetItemIndex(algorithm);
    SDMD->SetFilterIndex(algorithm + 1);
    Log(QStringLiteral("Digest to verify against: ") + fileName);
}

// The lists wait for "Verify checksum list...", whose dialog opens on the first.
void TVkDE::OpenChecksumLists(const QStringList& lists) {
    PCMain->setCurrentWidget(TSH);
    PCHash->setCurrentWidget(TSHF);
    ChecksumListDialog->SetFiles(lists);
    // The dialog opens on the first list, so the list must not be empty; callers pass only
    // non-empty readable lists.
    ChecksumListDialog->SetFileName(lists.first());
    Log(QStringLiteral("Checksum list to verify: ") + lists.join(QStringLiteral(", ")));
}

// The signature and its file wait for "Verify signature...", as if the signature were dropped.
void TVkDE::OpenSignature(const QString& signature) {
    // SortDroppedFiles finds the signed file next to the signature, just as a drop does.
    const TDroppedSignatureFiles files = SortDroppedFiles({signature});
    PCMain->setCurrentWidget(SignaturesPage);
    SignaturesPage->SetSignedFile(files.signedFile, files.signature);
    Log(QStringLiteral("Signature to verify: ") + signature);
}

void TVkDE::OpenOnFittingPage(const QStringList& readable) {
    const QString& first = readable.first();
    // Only the first file chooses the page. The selection kinds take every file, while text,
    // digest and signature use the first file alone.
    switch (CommandLineFileKind(first)) {
    case TCommandLineFileKind::AgeRecipientsFile:
        AsymmetricMethodChoice->ChooseAge(true);
        SelectFiles(TSA, *ODASYOF, readable);
        break;
    case TCommandLineFileKind::SymmetricFile:
        SelectCipherMethodOf(first);
        SelectFiles(TSS, *ODSYOF, readable);
        break;
    case TCommandLineFileKind::SymmetricText:
        PCMain->setCurrentWidget(TSS);
        SelectCipherMethodOf(first);
        LoadPaneFromFile(*SCT, first);
        Log(QStringLiteral("Cipher text: ") + first);
        break;
    case TCommandLineFileKind::RsaFile:
        SelectFiles(TSA, *ODASYOF, readable);
        break;
    case TCommandLineFileKind::Digest:
        OpenDigest(first);
        break;
    case TCommandLineFileKind::ChecksumList:
        OpenChecksumLists(readable);
        break;
    case TCommandLineFileKind::Signature:
        OpenSignature(first);
        break;
    }
}

// A passphrase typed in a dialog goes on the page, as if typed there; cancelled, nothing runs.
bool TVkDE::PassphraseOnPage(const QString& title, const QString& explanation, bool twice) {
    // A passphrase already typed on the page is used as it stands, and no dialog is shown.
    if (!SOPP->text().isEmpty())
        return true;
    std::optional<QString> passphrase =
        twice ? prompts_.AskNewPassphrase(title, explanation, QString())
              : prompts_.AskPassphrase(title, explanation);
    if (!passphrase)
        return false;
    SOPP->setText(*passphrase);
    // The dialog's copy is overwritten with zero characters once it has been put in the field.
    passphrase->fill(QChar(0));
    return true;
}

void TVkDE::EncryptFiles(const QStringList& files) {
    SelectFiles(TSS, *ODSYOF, files);
    // Read before PassphraseOnPage can fill the field, so EncryptSelectedFiles is told whether the
    // passphrase came from the dialog.
    const bool typedOnPage = !SOPP->text().isEmpty();
    if (PassphraseOnPage(QStringLiteral("Encrypt"), kEncryptionExplanation, true))
        EncryptSelectedFiles(!typedOnPage);
}

// .rsa files want the private key, asked for as "Load private key" asks when none is loaded.
// An age file for recipients is opened with the user's identities.
void TVkDE::DecryptFiles(const QStringList& files) {
    const TCommandLineFileKind kind = CommandLineFileKind(files.first());
    if (kind == TCommandLineFileKind::AgeRecipientsFile) {
        AsymmetricMethodChoice->ChooseAge(true);
        SelectFiles(TSA, *ODASYOF, files);
        ASYDClick();
        return;
    }
    if (kind == TCommandLineFileKind::RsaFile) {
        SelectFiles(TSA, *ODASYOF, files);
        // With no private key loaded, the decrypt button is disabled, so the key is asked for
        // first. The button is checked again because loading may be cancelled.
        if (!ASYD->isEnabled())
            ASYLPrKClick();
        if (ASYD->isEnabled())
            ASYDClick();
        return;
    }
    SelectCipherMethodOf(files.first());
    SelectFiles(TSS, *ODSYOF, files);
    if (PassphraseOnPage(QStringLiteral("Decrypt"), kDecryptionExplanation, false))
        SYDClick();
}

void TVkDE::HashFiles(const QStringList& files) {
    SelectFiles(TSH, *ODHSEL, files);
    PCHash->setCurrentWidget(TSHF);
    HSHFClick();
}

void TVkDE::MoveFilesToAge(const QStringList& files) {
    SelectCipherMethodOf(files.first());
    // Stops unless the page's method, after the first file's name has been looked at, is a legacy
    // one.
    if (!LegacyMethodChosen())
        return;
    SelectFiles(TSS, *MoveToAgeDialog, files);
    if (PassphraseOnPage(QStringLiteral("Move to age"), kDecryptionExplanation, false))
        MoveSelectedToAge();
}

void TVkDE::RunFileCommand(TFileCommand command, const QStringList& readable) {
    switch (command) {
    case TFileCommand::Encrypt:
        EncryptFiles(readable);
        break;
    case TFileCommand::Decrypt:
        DecryptFiles(readable);
        break;
    case TFileCommand::Hash:
        HashFiles(readable);
        break;
    case TFileCommand::Verify:
        OpenChecksumLists(readable);
        // Unlike the plain open, --verify starts the verification at once.
        VerifySelectedLists();
        break;
    case TFileCommand::MoveToAge:
        MoveFilesToAge(readable);
        break;
    case TFileCommand::VerifySignature:
        VerifySignaturesOf(readable);
        break;
    }
}

TCommandLineFileKind CommandLineFileKind(const QString& fileName) {
    const std::string name = LibraryFileName(fileName);
    // The order of the tests matters: a recipients age file must be caught before the generic age
    // test, and any file that matches nothing falls through to SymmetricFile.
    if (velapp::IsAgeRecipientsFile(name))
        return TCommandLineFileKind::AgeRecipientsFile;
    if (velapp::IsAgeFile(name) || velapp::LegacyMethodOfCipherFile(name) != nullptr)
        return TCommandLineFileKind::SymmetricFile;
    if (velapp::HasExtension(name, velapp::kRsaExtension))
        return TCommandLineFileKind::RsaFile;
    if (velapp::LegacyMethodOfPaneFile(name) != nullptr)
        return TCommandLineFileKind::SymmetricText;
    // A digest file whose digested file exists beside it is not a message digest, and it falls
    // through to the checksum-list test.
    if (HashPageItemOfDigestFile(name) &&
        !std::filesystem::exists(velapp::SourceOfDigestFile(name)))
        return TCommandLineFileKind::Digest;
    if (velapp::HashAlgorithmOfListName(name))
        return TCommandLineFileKind::ChecksumList;
    if (!velsign::SignedFileBeside(name).empty())
        return TCommandLineFileKind::Signature;
    return TCommandLineFileKind::SymmetricFile;
}

int CipherMethodOfFile(const QString& fileName) {
    const std::string name = LibraryFileName(fileName);
    // age is tested first, then a legacy cipher-file extension, then a cipher-text pane extension.
    if (velapp::IsAgeFile(name))
        return velapp::kAgeMethod;
    const velapp::CipherMethod* method = velapp::LegacyMethodOfCipherFile(name);
    if (method == nullptr)
        method = velapp::LegacyMethodOfPaneFile(name);
    return method == nullptr ? -1 : velapp::IndexOfCipherMethod(*method);
}

void OpenCommandLineFiles(TVkDE& w, TPrompts& prompts, const QStringList& files) {
    const QStringList readable = ReadableFiles(prompts, files);
    // With nothing readable, no page changes.
    if (readable.isEmpty())
        return;
    RunGuarded(prompts, [&] { w.OpenOnFittingPage(readable); });
}

std::span<const TFileAction> WorkbenchFileActions() {
    return kFileActions;
}

void ActOnCommandLineFiles(TVkDE& w, TPrompts& prompts, const std::string& action,
                           const QStringList& files) {
    const auto found = std::ranges::find_if(
        kFileActionCommands, [&](const auto& known) { return action == known.action.option; });
    // Files are checked even for an unknown option, so each unreadable file still gets its error
    // box before nothing runs.
    const QStringList readable = ReadableFiles(prompts, files);
    if (found == kFileActionCommands.end() || readable.isEmpty())
        return;
    RunGuarded(prompts, [&] { w.RunFileCommand(found->command, readable); });
}
