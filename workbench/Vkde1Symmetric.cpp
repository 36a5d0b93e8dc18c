// The Symmetric page: loading and saving the panes, the text jobs, the file selection, the
// file jobs and moving legacy files to age.
#include "workbench/Vkde1.h"

#include "app/CipherMethods.h"
#include "app/DecryptionInputs.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/Job.h"
#include "ui/PaneText.h"
#include "ui/Prompts.h"
#include "workbench/FileJob.h"
#include "workbench/JobRequests.h"
#include "workbench/MoveToAgeJob.h"
#include "workbench/Sy_decr.h"
#include "workbench/Sy_decrct.h"
#include "workbench/Sy_encr.h"
#include "workbench/Sy_encrpt.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <optional>

namespace {

// SYOPTClick's neighbour MoveToAgeClick shows this warning through LegacyMethodChosen when the
// Cipher Method index is the age method.
const QString kMoveNeedsLegacyMethod = QStringLiteral(
    "Move to age... reads files of the eight legacy methods. Choose in Cipher Method the method "
    "the files were encrypted with; files of \"age (passphrase)\" are age files already.");
const QString kAgeNeedsPassphrase = QStringLiteral(
    "Type a passphrase: \"age (passphrase)\" does not encrypt with an empty one, because the "
    "age command cannot open such a file.");
const QString kRepeatAgePassphrase =
    QStringLiteral("Type the passphrase again; age encrypts with it:");
const QString kAgePassphrasesDiffer = QStringLiteral(
    "The passphrase typed again differs from the one on the page: nothing was encrypted.");
const QString kNewPassphraseExplanation = QStringLiteral(
    "The files are decrypted with the Cipher Method and Passphrase on the page and written as "
    "age files for this new passphrase. Type the page's passphrase once more: the legacy "
    "formats cannot tell a wrong one, which would give files of garbage. The legacy files are "
    "left as they are: open the new files before you delete them.");

// ShowMethodProtection shows this text for every method index other than the age method.
const QString kLegacyProtection =
    QStringLiteral("legacy: no integrity check, key without salt; use for old files");
const QString kAgeProtection =
    QStringLiteral("authenticated, salted (scrypt): recommended for new files");

// ConfirmDecryptionInputs asks this one question. %1 occurs twice, so the method name fills both
// places. The files come one per line.
QString OtherMethodQuestion(const QString& method, const QStringList& files) {
    return QStringLiteral("These files are not %1 files:\n\n%2\n\nDecrypt them with %1 anyway?")
        .arg(method, files.join(QLatin1Char('\n')));
}

} // namespace

// The text and the accessible description are set to the same string, so screen readers hear the
// note the label shows.
void TVkDE::ShowMethodProtection() {
    const QString& protection =
        CBSCM->currentIndex() == velapp::kAgeMethod ? kAgeProtection : kLegacyProtection;
    SymmetricMethodProtection->setText(protection);
    SymmetricMethodProtection->setAccessibleDescription(protection);
}

// The four pane buttons each pair a dialog with a pane. ODSYPT and SDSYPT go with SPT, the pane
// text encryption reads. ODSYCT and SDSYCT go with SCT, the pane decryption reads.
void TVkDE::SYOPTClick() {
    LoadPaneWith(*ODSYPT, *SPT);
}

void TVkDE::SYSPTClick() {
    SavePaneWith(*SDSYPT, *SPT);
}

void TVkDE::SYOCTClick() {
    LoadPaneWith(*ODSYCT, *SCT);
}

void TVkDE::SYSCTClick() {
    SavePaneWith(*SDSYCT, *SCT);
}

// age refuses an empty passphrase and has it typed twice, since a mistyped one would lock the
// output away for good; the legacy methods ask whether to go on without one.
bool TVkDE::ConfirmEncryptionPassphrase(bool typedTwice) {
    // Every non-age method goes through the shared ConfirmPassphrase check, and its answer is
    // returned unchanged.
    if (CBSCM->currentIndex() != velapp::kAgeMethod)
        return ConfirmPassphrase(*SOPP, kPassphraseAbsent);
    if (SOPP->text().isEmpty()) {
        prompts_.Warn(kAgeNeedsPassphrase);
        return false;
    }
    // A caller that already had the passphrase typed twice skips the second prompt. SYEPTClick and
    // SYEClick pass false.
    if (typedTwice)
        return true;
    std::optional<QString> again =
        prompts_.AskPassphrase(QStringLiteral("Confirm passphrase"), kRepeatAgePassphrase);
    // Cancelling the prompt stops encryption without any warning.
    if (!again)
        return false;
    const bool same = *again == SOPP->text();
    // The comparison is kept before the typed copy is overwritten with zeros. SOPP's own text is
    // left as it is.
    again->fill(QChar(0));
    if (!same)
        prompts_.Warn(kAgePassphrasesDiffer);
    return same;
}

void TVkDE::SYEPTClick() {
    // This is a text job: SymmetricTextRequest(true) clears the files and carries SPT's bytes.
    if (ConfirmEncryptionPassphrase(false))
        TJob::Start<SY_ENCRPT>(JobViewsOf(TJobPage::Symmetric), TextPanesOf(TJobPage::Symmetric),
                               SymmetricTextRequest(true));
}

void TVkDE::SYDCTClick() {
    // Decryption asks only the shared passphrase question, even for age, and never asks for it
    // twice.
    if (ConfirmPassphrase(*SOPP, kPassphraseAbsent))
        TJob::Start<SY_DECRCT>(JobViewsOf(TJobPage::Symmetric), TextPanesOf(TJobPage::Symmetric),
                               SymmetricTextRequest(false));
}

void TVkDE::SYSelClick() {
    // This only opens the dialog. SymmetricFileRequest and ConfirmOutputs later read its
    // selection.
    ODSYOF->Execute();
}

void TVkDE::SYEClick() {
    EncryptSelectedFiles(false);
}

void TVkDE::EncryptSelectedFiles(bool passphraseTypedTwice) {
    const velapp::CipherMethod& method = velapp::CipherMethodAt(CBSCM->currentIndex());
    // The && short-circuits, so the output question is never asked after a refused passphrase. The
    // lambda names each output with the method read at click time.
    if (ConfirmEncryptionPassphrase(passphraseTypedTwice) &&
        ConfirmOutputs(*ODSYOF,
                       [&](const QString& input) { return EncryptedFileName(input, method); }))
        TJob::Start<SY_ENCR>(JobViewsOf(TJobPage::Symmetric), SymmetricFileRequest());
}

// Files of another method would fail one by one, an age file as "Invalid file format": they are
// named in one question before any work.
bool TVkDE::ConfirmDecryptionInputs() {
    const velapp::CipherMethod& method = velapp::CipherMethodAt(CBSCM->currentIndex());
    // For a file not of the method, others gets its name. For an age file, it gets a whole
    // explanatory message.
    QStringList others;
    for (const QString& file : ODSYOF->Files())
        switch (velapp::FitForDecryption(LibraryFileName(file), method)) {
        case velapp::DecryptionFit::Fits:
            break;
        case velapp::DecryptionFit::NotOfMethod:
            others << file;
            break;
        case velapp::DecryptionFit::AgeFile:
            others << QString::fromStdString(
                velapp::AgeFileForLegacyMethodMessage(file.toStdString()));
            break;
        }
    // There is no question when every file fits. Otherwise one answer decides for all of them.
    return others.isEmpty() ||
           prompts_.Confirm(OtherMethodQuestion(QString::fromLatin1(method.name), others));
}

void TVkDE::SYDClick() {
    // The checks run in order: file fitness, then passphrase, then outputs. Any refusal ends the
    // click before SY_DECR starts.
    if (ConfirmDecryptionInputs() && ConfirmPassphrase(*SOPP, kPassphraseAbsent) &&
        ConfirmOutputs(*ODSYOF, DecryptedFileName))
        TJob::Start<SY_DECR>(JobViewsOf(TJobPage::Symmetric), SymmetricFileRequest());
}

bool TVkDE::LegacyMethodChosen() {
    // The tab switches first, even when false is returned, so the Cipher Method box the warning
    // names is in view.
    PCMain->setCurrentWidget(TSS);
    if (CBSCM->currentIndex() != velapp::kAgeMethod)
        return true;
    prompts_.Warn(kMoveNeedsLegacyMethod);
    return false;
}

void TVkDE::MoveToAgeClick() {
    if (!LegacyMethodChosen())
        return;
    // The filter index is the method index plus one. For example, method 2 selects filter 3.
    MoveToAgeDialog->SetFilterIndex(CBSCM->currentIndex() + 1);
    if (MoveToAgeDialog->Execute())
        MoveSelectedToAge();
}

// The page's method and passphrase open the legacy files, the passphrase confirmed by a second
// typing; the new passphrase, asked twice, is the one the age files get.
void TVkDE::MoveSelectedToAge() {
    // Here the page's method is legacy, so the legacy passphrase check applies rather than
    // ConfirmEncryptionPassphrase.
    if (!ConfirmPassphrase(*SOPP, kPassphraseAbsent) ||
        !ConfirmOutputs(*MoveToAgeDialog, MigratedFileName))
        return;
    // The page's passphrase is handed to the dialog, which asks for it once more. An empty result
    // means cancelled, and nothing starts.
    std::optional<QString> newPassphrase = prompts_.AskNewPassphrase(
        QStringLiteral("Move to age"), kNewPassphraseExplanation, SOPP->text());
    if (!newPassphrase)
        return;
    // The request is built from the string before the string is zeroed. Reversing these two steps
    // would give the job a passphrase of zeros.
    const TMoveToAgeRequest request = MoveToAgeRequest(*newPassphrase);
    newPassphrase->fill(QChar(0));
    TJob::Start<TMoveToAgeJob>(JobViewsOf(TJobPage::Symmetric), request);
}
