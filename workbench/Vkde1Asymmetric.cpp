// The Asymmetric page: the method, the key size, loading the keys, loading and saving the panes,
// the text jobs, the file selection and the file jobs.
#include "workbench/Vkde1.h"

#include "app/KeyFiles.h"
#include "app/SecretText.h"
#include "platform/Streams.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/FileDialog.h"
#include "ui/FileFilters.h"
#include "ui/Job.h"
#include "ui/KeySize.h"
#include "ui/PaneText.h"
#include "workbench/AgeRecipientsChoice.h"
#include "workbench/AgeRecipientsJobs.h"
#include "workbench/Asy_decr.h"
#include "workbench/Asy_decrct.h"
#include "workbench/Asy_encr.h"
#include "workbench/Asy_encrpt.h"
#include "workbench/SymmetricFileJob.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <optional>

namespace {

// These texts are compared with the status labels in AsymmetricMethodChanged, so a label's text
// doubles as the key-loaded flag.
const QString kPublicKeyLoaded = QStringLiteral("Public key is ok!");
const QString kPrivateKeyLoaded = QStringLiteral("Private key is ok!");
const QString kNoRecipientChecked = QStringLiteral(
    "Check the recipients to encrypt to in the list. Add other people's keys to the address "
    "book, and make your own identity, on the key manager's age keys page.");

// Names an age output by the age method's extension, whatever method the Symmetric page has
// chosen.
QString AgeFileName(const QString& input) {
    return EncryptedFileName(input, velapp::CipherMethodAt(velapp::kAgeMethod));
}

} // namespace

// age needs no loaded key: its commands are open; RSA's again wait for their keys.
void TVkDE::AsymmetricMethodChanged(const QString& problem) {
    const bool age = AsymmetricMethodChoice->AgeChosen();
    // With age, both directions are enabled; with RSA, each direction needs its own key to be
    // shown as loaded.
    const bool publicKey = age || ASYST1->text() == kPublicKeyLoaded;
    const bool privateKey = age || ASYST2->text() == kPrivateKeyLoaded;
    for (QToolButton* encrypt : {ASYEPT, ASYE})
        encrypt->setEnabled(publicKey);
    for (QToolButton* decrypt : {ASYDCT, ASYD})
        decrypt->setEnabled(privateKey);
    // An empty problem means there is nothing to log.
    if (!problem.isEmpty())
        Log(problem);
}

bool TVkDE::AgeRecipientsChecked() {
    // Returns false after a warning when no recipient is checked; decryption does not call this,
    // since the identities decide it.
    const bool checked = !AsymmetricMethodChoice->CheckedRecipients().empty();
    if (!checked)
        prompts_.Warn(kNoRecipientChecked);
    return checked;
}

TAgeRecipientsRequest TVkDE::AgeRecipientsRequest(bool encrypt) {
    TAgeRecipientsRequest request;
    request.recipients = AsymmetricMethodChoice->CheckedRecipients();
    request.identities = AsymmetricMethodChoice->Identities();
    // The callback runs on the job thread; the QPointer lets it see that the window is gone and
    // cancel the job instead of calling into a deleted window.
    request.ask = [window = QPointer<TVkDE>(this)](const velapp::AgeIdentityEntry& identity) {
        if (!window)
            throw TJobCancelled{};
        return window->AskIdentityPassphrase(identity);
    };
    request.priority = PriorityOf(*ASYPr);
    request.files = ODASYOF->Files();
    // Encryption reads the plain pane with Linux line breaks; decryption reads the cipher pane as
    // it is.
    request.text = encrypt ? PaneBytes(*ASPT, TLineBreaks::Linux) : PaneBytes(*ASCT);
    return request;
}

// Whether an identity needs its passphrase depends on the file's stanzas, known only once the
// job reads it: the job waits for the answer. Cancelling the dialog cancels the job.
velapp::SecretText TVkDE::AskIdentityPassphrase(const velapp::AgeIdentityEntry& identity) {
    // Must run off the window's thread: the dialog is shown there through a blocking queued call,
    // which would deadlock if called from that thread.
    std::optional<QString> typed;
    const QString explanation =
        QStringLiteral("Passphrase of your age identity \"%1\" (%2):")
            .arg(QString::fromStdString(identity.name), QString::fromStdString(identity.file));
    // The lambda writes typed by reference, and the blocking call returns only after the lambda
    // has run.
    QMetaObject::invokeMethod(
        this, [&] { typed = prompts_.AskPassphrase(QStringLiteral("age identity"), explanation); },
        Qt::BlockingQueuedConnection);
    // No value means the dialog was cancelled, which cancels the job.
    if (!typed)
        throw TJobCancelled{};
    const velapp::SecretText passphrase(TextToBytes(*typed));
    // The typed QString is overwritten with zeros once its bytes have been placed in the
    // SecretText.
    typed->fill(QChar(0));
    return passphrase;
}

TLbAsymKeySize TVkDE::SelectedKeySize() const {
    // The combo's index is taken as the TLbAsymKeySize value, so the list's order must match the
    // enum's.
    return static_cast<TLbAsymKeySize>(CBASKS->currentIndex());
}

void TVkDE::CBASKSChange() {
    // Only a user's choice in the list reaches here; SetKeySize covers changes made in code.
    LbRSA1.SetKeySize(SelectedKeySize());
}

void TVkDE::ASYLPKClick() {
    // The empty-passphrase question comes before the file dialog; a No stops the load.
    if (ConfirmPassphrase(*ASOPP, kPublicPassphraseAbsent))
        LoadPublicKey();
}

void TVkDE::ASYLPrKClick() {
    if (ConfirmPassphrase(*ASOPPr, kPrivatePassphraseAbsent))
        LoadPrivateKey();
}

void TVkDE::LoadPublicKey() {
    if (LoadKey(*ODASYOPK, *ASOPP, LbRSA1.PublicKey()))
        ShowKeyLoaded(*ASYST1, kPublicKeyLoaded, {ASYEPT, ASYE});
}

void TVkDE::LoadPrivateKey() {
    if (LoadKey(*ODASYOPrK, *ASOPPr, LbRSA1.PrivateKey()))
        ShowKeyLoaded(*ASYST2, kPrivateKeyLoaded, {ASYDCT, ASYD});
}

// The dialog's filter entry chooses the key size; a key of another size sets it to its own. A
// file that cannot be opened goes to the error box; a key that does not load is logged.
bool TVkDE::LoadKey(TFileDialog& dialog, const QLineEdit& passphrase, TLbRSAKey& key) {
    // A cancelled dialog loads nothing and leaves the status and the buttons as they were.
    if (!dialog.Execute())
        return false;
    // The size is set from the filter entry before the key is read.
    SetKeySize(KeySizeOfFilterIndex(dialog.FilterIndex()));
    TFileStream file(LibraryFileName(dialog.FileName()), fmOpenRead | fmShareDenyWrite);
    try {
        // The passphrase bytes are held in a PlainSecretCopy only for the length of the load.
        const velapp::PlainSecretCopy bytes(TextToBytes(passphrase.text()));
        velapp::LoadKeyFile(key, file, bytes.Text());
    } catch (...) {
        // Any exception from the load is logged; returning false keeps the status label and the
        // buttons untouched.
        Log(ExceptionMessage(std::current_exception()));
        return false;
    }
    // An empty result leaves the size chosen from the filter; otherwise the log names the size
    // label's text.
    if (const auto own = velapp::KeySizeFollowingKey(key, SelectedKeySize())) {
        SetKeySize(*own);
        Log(KeySizeFollowsKey(*own, ASYKSLab->text()));
    }
    return true;
}

void TVkDE::SetKeySize(TLbAsymKeySize size) {
    // Sets the list first and then the component from the list, so both hold the same size.
    CBASKS->setCurrentIndex(size);
    LbRSA1.SetKeySize(SelectedKeySize());
}

// Cipher text made at a size that is not the key's can never be decrypted: such a job is
// refused before it starts.
bool TVkDE::KeyFitsKeySize(bool publicKey) {
    const QString mismatch =
        KeySizeMismatch(publicKey ? QStringLiteral("public") : QStringLiteral("private"),
                        publicKey ? LbRSA1.PublicKey() : LbRSA1.PrivateKey(), SelectedKeySize());
    // An empty message means the key fits the selected size.
    if (!mismatch.isEmpty())
        Log(mismatch);
    return mismatch.isEmpty();
}

void TVkDE::ShowKeyLoaded(QLabel& status, const QString& text,
                          std::initializer_list<QToolButton*> enabled) {
    for (QToolButton* button : enabled)
        button->setEnabled(true);
    QPalette loaded = status.palette();
    // Restores the window's normal text colour, replacing whatever colour the label had before the
    // key was loaded.
    loaded.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    status.setPalette(loaded);
    status.setText(text);
    // The accessible name follows the text, so assistive tools read the new status.
    status.setAccessibleName(text);
}

void TVkDE::ASYOPTClick() {
    LoadPaneWith(*ODASYPT, *ASPT);
}

void TVkDE::ASYSPTClick() {
    SavePaneWith(*SDASYPT, *ASPT);
}

void TVkDE::ASYOCTClick() {
    LoadPaneWith(*ODASYCT, *ASCT);
}

void TVkDE::ASYSCTClick() {
    SavePaneWith(*SDASYCT, *ASCT);
}

void TVkDE::ASYEPTClick() {
    if (AsymmetricMethodChoice->AgeChosen()) {
        // Only encryption needs checked recipients; decryption relies on the identities.
        if (AgeRecipientsChecked())
            TJob::Start<TAgeRecipientsTextJob>(JobViewsOf(TJobPage::Asymmetric),
                                               TextPanesOf(TJobPage::Asymmetric),
                                               AgeRecipientsRequest(true), true);
    } else if (KeyFitsKeySize(true))
        TJob::Start<ASY_ENCRPT>(JobViewsOf(TJobPage::Asymmetric), TextPanesOf(TJobPage::Asymmetric),
                                AsymmetricTextRequest(true));
}

void TVkDE::ASYDCTClick() {
    // age decryption skips the recipient check; RSA decryption first checks that the private key
    // fits the selected size.
    if (AsymmetricMethodChoice->AgeChosen())
        TJob::Start<TAgeRecipientsTextJob>(JobViewsOf(TJobPage::Asymmetric),
                                           TextPanesOf(TJobPage::Asymmetric),
                                           AgeRecipientsRequest(false), false);
    else if (KeyFitsKeySize(false))
        TJob::Start<ASY_DECRCT>(JobViewsOf(TJobPage::Asymmetric), TextPanesOf(TJobPage::Asymmetric),
                                AsymmetricTextRequest(false));
}

void TVkDE::ASYSelClick() {
    // Only selects the files; each job takes them from ODASYOF when it is started.
    ODASYOF->Execute();
}

void TVkDE::ASYEClick() {
    if (AsymmetricMethodChoice->AgeChosen()) {
        // The checks run left to right and stop at the first refusal, so the outputs question
        // comes only after the recipients pass.
        if (AgeRecipientsChecked() && ConfirmOutputs(*ODASYOF, AgeFileName))
            TJob::Start<TAgeRecipientsFileJob>(JobViewsOf(TJobPage::Asymmetric),
                                               AgeRecipientsRequest(true), true);
    } else if (KeyFitsKeySize(true) && ConfirmOutputs(*ODASYOF, RSAEncryptedFileName))
        TJob::Start<ASY_ENCR>(JobViewsOf(TJobPage::Asymmetric), AsymmetricFileRequest(true));
}

void TVkDE::ASYDClick() {
    if (AsymmetricMethodChoice->AgeChosen()) {
        // Decrypted outputs take DecryptedFileName for both methods.
        if (ConfirmOutputs(*ODASYOF, DecryptedFileName))
            TJob::Start<TAgeRecipientsFileJob>(JobViewsOf(TJobPage::Asymmetric),
                                               AgeRecipientsRequest(false), false);
    } else if (KeyFitsKeySize(false) && ConfirmOutputs(*ODASYOF, DecryptedFileName))
        TJob::Start<ASY_DECR>(JobViewsOf(TJobPage::Asymmetric), AsymmetricFileRequest(false));
}
