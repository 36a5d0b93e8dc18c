/*
 * Builds the key manager window and runs its commands. The public and private keys share one load
 * path and one save path, LoadKey and SaveKey; a TKeySide table points them at the right key of
 * LbRSA1 and at that key's dialogs, edits and unsaved flag. The key size lives in both the size
 * box and LbRSA1, kept in step by SetKeySize, and it picks the file dialogs' filter entries. Load
 * and save errors go to the status bar, and key generation runs as an RS_KG job that reports back
 * through the view methods.
 */
#include "keymanager/Vkdeekg1.h"

#include "app/KeyFiles.h"
#include "app/SecretText.h"
#include "keymanager/AgeKeysPage.h"
#include "keymanager/Rs_kg.h"
#include "platform/Streams.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/FileDialog.h"
#include "ui/FileFilters.h"
#include "ui/KeySize.h"
#include "ui/PaneText.h"
#include "ui/Prompts.h"
#include "ui/StatusBar.h"
#include "workbench/Vkabt.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 641;
constexpr int kWindowHeight = 482;
constexpr int kGroupMargin = 4;

// The passphrase as UTF-8 bytes in a secret copy; callers pass its Text() straight to the library
// call.
velapp::PlainSecretCopy PassphraseBytes(const QLineEdit& edit) {
    return velapp::PlainSecretCopy(edit.text().toUtf8().toStdString());
}

// A key number's hex text, shown from its first digits (the least significant byte).
void ShowNumber(QLineEdit& edit, const std::string& hex) {
    edit.setText(QString::fromStdString(hex));
    edit.setCursorPosition(0);
}

// What All clear would drop that no file holds; empty when nothing.
QString UnsavedKeysQuestion(bool publicUnsaved, bool privateUnsaved) {
    if (!publicUnsaved && !privateUnsaved)
        return {};
    // With only the public key unsaved, !publicUnsaved is false and !privateUnsaved true, so the
    // question names the public key; both unsaved give key pair.
    const QString what = !publicUnsaved    ? QStringLiteral("private key")
                         : !privateUnsaved ? QStringLiteral("public key")
                                           : QStringLiteral("key pair");
    return QStringLiteral("The generated %1 has not been saved.\nClear both keys all the same?")
        .arg(what);
}

} // namespace

TRSAKM::TRSAKM(TPrompts& prompts, TDesktop desktop, QWidget* parent)
    : QMainWindow(parent), prompts_(prompts), desktop_(std::move(desktop)) {
    setObjectName(QStringLiteral("RSAKM"));
    setWindowTitle(QStringLiteral("Velkora RSA key manager"));
    BuildMenu();

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("RsaKeys"));
    central->setAccessibleName(QStringLiteral("RSA keys"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Creates the command panel that the next line adds; each builder sets the member pointers
    // that later steps use.
    BuildCommandPanel();
    layout->addWidget(RSPO);
    // The group boxes keep a small distance from the window's sides, where their captions sit.
    auto* groups = new QVBoxLayout;
    groups->setContentsMargins(kGroupMargin, 0, kGroupMargin, 0);
    groups->setSpacing(0);
    groups->addWidget(BuildOptions());
    GBPK = BuildKeyGroup("GBPK", QStringLiteral("Public key "), PE, "PE", PM, "PM", PP, "PP");
    groups->addWidget(GBPK);
    GBPrK =
        BuildKeyGroup("GBPrK", QStringLiteral("Private key "), PrE, "PrE", PrM, "PrM", PrP, "PrP");
    groups->addWidget(GBPrK, 1);
    layout->addLayout(groups, 1);
    RSB = new TSimpleStatusBar(this, "RSB");
    setStatusBar(RSB);
    BuildPages(central);
    BuildJobControls();

    BuildDialogs();
    ConnectHandlers();
    // The RSA page keeps the window's designed size; the row of page tabs comes on top of it.
    setFixedSize(kWindowWidth, kWindowHeight + pages_->tabBar()->sizeHint().height());
    // Last, once the size box exists: shows LbRSA1's key size in it.
    FormCreate();
}

// The designed window's content is the first page, unchanged; the age keys come after it.
void TRSAKM::BuildPages(QWidget* rsaPage) {
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("KeyPages"));
    pages_->setAccessibleName(QStringLiteral("Key pages"));
    pages_->setDocumentMode(true);
    pages_->addTab(rsaPage, QStringLiteral("RSA keys"));
    // The age page's results and errors go to this window's status bar.
    pages_->addTab(new TAgeKeysPage(prompts_, velapp::DefaultAgeKeyFolder(),
                                    [this](const QString& text) { RSB->SetSimpleText(text); }),
                   QStringLiteral("age keys"));
    setCentralWidget(pages_);
}

void TRSAKM::Run(THandler handler) {
    RunHandler(prompts_, *this, handler);
}

void TRSAKM::Bind(QAbstractButton* button, THandler handler) {
    BindGuarded(prompts_, button, &QAbstractButton::clicked, *this, handler);
}

void TRSAKM::Bind(QAction* action, THandler handler) {
    BindGuarded(prompts_, action, &QAction::triggered, *this, handler);
}

void TRSAKM::ConnectHandlers() {
    Bind(LPK, &TRSAKM::LPKClick);
    Bind(SPK, &TRSAKM::SPKClick);
    Bind(LPrK, &TRSAKM::LPrKClick);
    Bind(SPrK, &TRSAKM::SPrKClick);
    Bind(KG, &TRSAKM::KGClick);
    Bind(CL, &TRSAKM::CLClick);
    // The tool buttons and the menu actions share the About and Exit handlers.
    Bind(I, &TRSAKM::About1Click);
    Bind(About1, &TRSAKM::About1Click);
    Bind(Ext, &TRSAKM::Exit1Click);
    Bind(Exit1, &TRSAKM::Exit1Click);
    Bind(Tutorial1, &TRSAKM::Tutorial1Click);
    // Only the user's pick: selecting an entry from code leaves the save dialogs alone.
    BindGuarded(prompts_, cbxKeySize, &QComboBox::activated, *this, &TRSAKM::cbxKeySizeChange);
}

void TRSAKM::FormCreate() {
    // The box's index is the TLbAsymKeySize value, as SelectedKeySize casts it back, so its
    // entries must follow the enum's order.
    cbxKeySize->setCurrentIndex(LbRSA1.KeySize());
}

void TRSAKM::cbxKeySizeChange() {
    // Only the save dialogs follow the pick here; the open dialogs get their filter entry each
    // time they are shown.
    for (TFileDialog* save : {SDASYOPK, SDASYOPrK})
        save->SetFilterIndex(KeyFileFilterIndex(SelectedKeySize()));
}

void TRSAKM::KGClick() {
    // The edit's validator keeps out what cannot become 1 to 255, not what can ("0").
    if (!PTI->text().isEmpty() && !PTI->hasAcceptableInput()) {
        prompts_.Warn(kPrimeTestIterationsRange);
        return;
    }
    // The window is both the job's host and its view.
    TJob::Start<RS_KG>(this, *this, KeyGenerationRequest());
}

void TRSAKM::ShowKeyPair() {
    ShowNumber(*PE, LbRSA1.PublicKey().GetExponentAsString());
    ShowNumber(*PM, LbRSA1.PublicKey().GetModulusAsString());
    ShowNumber(*PrE, LbRSA1.PrivateKey().GetExponentAsString());
    ShowNumber(*PrM, LbRSA1.PrivateKey().GetModulusAsString());
}

TRSAKM::TKeySide TRSAKM::PublicSide() const {
    // Fields in TKeySide's order; false marks the public side, which SaveKey hands to the key file
    // output.
    return {&TLbRSA::PublicKey,     ODASYOPK, SDASYOPK, PP, PE, PM, kPublicPassphraseAbsent, false,
            &TRSAKM::publicUnsaved_};
}

TRSAKM::TKeySide TRSAKM::PrivateSide() const {
    return {&TLbRSA::PrivateKey,
            ODASYOPrK,
            SDASYOPrK,
            PrP,
            PrE,
            PrM,
            kPrivatePassphraseAbsent,
            true,
            &TRSAKM::privateUnsaved_};
}

bool TRSAKM::ConfirmPassphrase(const TKeySide& side) {
    // The leading :: calls the namespace-level ConfirmPassphrase, not this member, with the side's
    // passphrase text and its passphraseAbsent text.
    return ::ConfirmPassphrase(prompts_, side.passphrase->text(),
                               QString::fromUtf8(side.passphraseAbsent));
}

void TRSAKM::LPKClick() {
    // A load goes ahead only when the confirmation returns true; the same holds for the other
    // three key commands.
    if (ConfirmPassphrase(PublicSide()))
        LoadPublicKey();
}

void TRSAKM::LPrKClick() {
    if (ConfirmPassphrase(PrivateSide()))
        LoadPrivateKey();
}

void TRSAKM::SPKClick() {
    if (ConfirmPassphrase(PublicSide()))
        SavePublicKey();
}

void TRSAKM::SPrKClick() {
    if (ConfirmPassphrase(PrivateSide()))
        SavePrivateKey();
}

void TRSAKM::LoadPublicKey() {
    LoadKey(PublicSide());
}

void TRSAKM::LoadPrivateKey() {
    LoadKey(PrivateSide());
}

void TRSAKM::SavePublicKey() {
    SaveKey(PublicSide());
}

void TRSAKM::SavePrivateKey() {
    SaveKey(PrivateSide());
}

bool TRSAKM::ReportInStatusBar(const std::function<void()>& step) {
    try {
        step();
        // A success clears the status bar, so an earlier error's message does not stay.
        RSB->SetSimpleText(QString());
        return true;
    } catch (...) {
        RSB->SetSimpleText(ExceptionMessage(std::current_exception()));
        return false;
    }
}

void TRSAKM::LoadKey(const TKeySide& side) {
    // A cancelled dialog changes nothing.
    if (!ExecuteOnShownKeySize(*side.openDialog))
        return;
    // A key file does not record its size: the filter entry the user chose gives it, unless
    // the key's modulus says otherwise.
    LoadKeyFrom(side, side.openDialog->FileName(),
                KeySizeOfFilterIndex(side.openDialog->FilterIndex()));
}

void TRSAKM::LoadKeyFile(bool privateKey, const QString& fileName, TLbAsymKeySize keySize,
                         const QString& passphrase) {
    const TKeySide side = privateKey ? PrivateSide() : PublicSide();
    // LoadKeyFrom reads the passphrase from the edit, so it is put there first; it stays there for
    // later saves.
    side.passphrase->setText(passphrase);
    LoadKeyFrom(side, fileName, keySize);
}

// Key size changes only with a key that loaded: to the key's own size where its modulus tells
// one, else to the size chosen for the file.
void TRSAKM::LoadKeyFrom(const TKeySide& side, const QString& fileName, TLbAsymKeySize keySize) {
    // Opened outside ReportInStatusBar: an exception from opening reaches the caller's guard, not
    // the status bar.
    TFileStream file(LibraryFileName(fileName), fmOpenRead | fmShareDenyWrite);
    // Calls PublicKey or PrivateKey of LbRSA1 through the member pointer; the file loads into that
    // key itself.
    TLbRSAKey& key = (LbRSA1.*side.key)();
    const bool loaded = ReportInStatusBar([&] {
        velapp::LoadKeyFile(key, file, PassphraseBytes(*side.passphrase).Text());
        ShowNumber(*side.exponent, key.GetExponentAsString());
        ShowNumber(*side.modulus, key.GetModulusAsString());
    });
    if (!loaded)
        return;
    // A loaded key is held by a file, so All clear need not ask about it.
    this->*side.unsaved = false;
    const auto own = velapp::KeySizeFollowingKey(key, keySize);
    SetKeySize(own.value_or(keySize));
    // Only a size taken from the key is announced; otherwise the status stays as ReportInStatusBar
    // cleared it.
    if (own)
        RSB->SetSimpleText(KeySizeFollowsKey(*own, LKS->text()));
}

TLbAsymKeySize TRSAKM::SelectedKeySize() const {
    return static_cast<TLbAsymKeySize>(cbxKeySize->currentIndex());
}

void TRSAKM::SetKeySize(TLbAsymKeySize size) {
    // Selecting from code does not emit activated, so the save dialogs keep their filter; LbRSA1
    // takes the same size, keeping it in step with the box.
    cbxKeySize->setCurrentIndex(size);
    LbRSA1.SetKeySize(size);
}

// The dialogs offer the type of the size shown: a save's extension tells the size, and a load
// lists the files of that size.
bool TRSAKM::ExecuteOnShownKeySize(TFileDialog& dialog) {
    dialog.SetFilterIndex(KeyFileFilterIndex(SelectedKeySize()));
    return dialog.Execute();
}

void TRSAKM::SaveKey(const TKeySide& side) {
    if (!ExecuteOnShownKeySize(*side.saveDialog))
        return;
    {
        // The block ends the busy cursor, then the output, before the dialog's file name is
        // cleared; locals end in reverse order.
        velapp::KeyFileOutput file(LibraryFileName(side.saveDialog->FileName()), side.privateKey);
        const TBusyCursor busy;
        const bool saved = ReportInStatusBar(
            [&] { file.Store((LbRSA1.*side.key)(), PassphraseBytes(*side.passphrase).Text()); });
        // Only a stored key stops counting as unsaved; a failed store leaves All clear asking.
        if (saved)
            this->*side.unsaved = false;
    }
    // Whether saved or not, the next save starts with no file name.
    side.saveDialog->SetFileName(QString());
}

bool TRSAKM::ConfirmDroppingUnsavedKeys() {
    const QString question = UnsavedKeysQuestion(publicUnsaved_, privateUnsaved_);
    // No unsaved key gives an empty question, and clearing goes on without asking.
    return question.isEmpty() || prompts_.Confirm(question);
}

void TRSAKM::CLClick() {
    if (!ConfirmDroppingUnsavedKeys())
        return;
    // The flags go with the keys: after clearing, nothing is left to ask about.
    publicUnsaved_ = privateUnsaved_ = false;
    LbRSA1.PrivateKey().Clear();
    LbRSA1.PublicKey().Clear();
    // The passphrase edits are cleared too, not only the numbers.
    for (TLabeledEdit* edit : {PrE, PrM, PE, PM, PP, PrP})
        edit->clear();
}

void TRSAKM::About1Click() {
    TVkAB::Open(this);
}

void TRSAKM::Tutorial1Click() {
    StartTutorial(desktop_.startProgram);
}

void TRSAKM::Exit1Click() {
    // close() goes through the closeEvent override.
    close();
}
