// The Asymmetric page: the key size, loading the keys, loading and saving the panes, the text
// jobs, the file selection and the file jobs.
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
#include "workbench/Asy_decr.h"
#include "workbench/Asy_decrct.h"
#include "workbench/Asy_encr.h"
#include "workbench/Asy_encrpt.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

TLbAsymKeySize TVkDE::SelectedKeySize() const {
    return static_cast<TLbAsymKeySize>(CBASKS->currentIndex());
}

void TVkDE::CBASKSChange() {
    LbRSA1.SetKeySize(SelectedKeySize());
}

void TVkDE::ASYLPKClick() {
    if (ConfirmPassphrase(*ASOPP, kPublicPassphraseAbsent))
        LoadPublicKey();
}

void TVkDE::ASYLPrKClick() {
    if (ConfirmPassphrase(*ASOPPr, kPrivatePassphraseAbsent))
        LoadPrivateKey();
}

void TVkDE::LoadPublicKey() {
    if (LoadKey(*ODASYOPK, *ASOPP, LbRSA1.PublicKey()))
        ShowKeyLoaded(*ASYST1, QStringLiteral("Public key is ok!"), {ASYEPT, ASYE});
}

void TVkDE::LoadPrivateKey() {
    if (LoadKey(*ODASYOPrK, *ASOPPr, LbRSA1.PrivateKey()))
        ShowKeyLoaded(*ASYST2, QStringLiteral("Private key is ok!"), {ASYDCT, ASYD});
}

// The dialog's filter entry chooses the key size; a key of another size sets it to its own. A
// file that cannot be opened goes to the error box; a key that does not load is logged.
bool TVkDE::LoadKey(TFileDialog& dialog, const QLineEdit& passphrase, TLbRSAKey& key) {
    if (!dialog.Execute())
        return false;
    SetKeySize(KeySizeOfFilterIndex(dialog.FilterIndex()));
    TFileStream file(LibraryFileName(dialog.FileName()), fmOpenRead | fmShareDenyWrite);
    try {
        const velapp::PlainSecretCopy bytes(TextToBytes(passphrase.text()));
        velapp::LoadKeyFile(key, file, bytes.Text());
    } catch (...) {
        Log(ExceptionMessage(std::current_exception()));
        return false;
    }
    if (const auto own = velapp::KeySizeFollowingKey(key, SelectedKeySize())) {
        SetKeySize(*own);
        Log(KeySizeFollowsKey(*own, ASYKSLab->text()));
    }
    return true;
}

void TVkDE::SetKeySize(TLbAsymKeySize size) {
    CBASKS->setCurrentIndex(size);
    LbRSA1.SetKeySize(SelectedKeySize());
}

// Cipher text made at a size that is not the key's can never be decrypted: such a job is
// refused before it starts.
bool TVkDE::KeyFitsKeySize(bool publicKey) {
    const QString mismatch =
        KeySizeMismatch(publicKey ? QStringLiteral("public") : QStringLiteral("private"),
                        publicKey ? LbRSA1.PublicKey() : LbRSA1.PrivateKey(), SelectedKeySize());
    if (!mismatch.isEmpty())
        Log(mismatch);
    return mismatch.isEmpty();
}

void TVkDE::ShowKeyLoaded(QLabel& status, const QString& text,
                          std::initializer_list<QToolButton*> enabled) {
    for (QToolButton* button : enabled)
        button->setEnabled(true);
    QPalette loaded = status.palette();
    loaded.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    status.setPalette(loaded);
    status.setText(text);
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
    if (KeyFitsKeySize(true))
        TJob::Start<ASY_ENCRPT>(JobViewsOf(TJobPage::Asymmetric), TextPanesOf(TJobPage::Asymmetric),
                                AsymmetricTextRequest(true));
}

void TVkDE::ASYDCTClick() {
    if (KeyFitsKeySize(false))
        TJob::Start<ASY_DECRCT>(JobViewsOf(TJobPage::Asymmetric), TextPanesOf(TJobPage::Asymmetric),
                                AsymmetricTextRequest(false));
}

void TVkDE::ASYSelClick() {
    ODASYOF->Execute();
}

void TVkDE::ASYEClick() {
    if (KeyFitsKeySize(true) && ConfirmOutputs(*ODASYOF, RSAEncryptedFileName))
        TJob::Start<ASY_ENCR>(JobViewsOf(TJobPage::Asymmetric), AsymmetricFileRequest(true));
}

void TVkDE::ASYDClick() {
    if (KeyFitsKeySize(false) && ConfirmOutputs(*ODASYOF, DecryptedFileName))
        TJob::Start<ASY_DECR>(JobViewsOf(TJobPage::Asymmetric), AsymmetricFileRequest(false));
}
