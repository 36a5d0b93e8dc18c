/*
 * Builds the Signatures page and turns its four commands into jobs on the window's queue. Each
 * command first fills what its fields lack through file dialogs and prompts. It then hands the job
 * a request copied from the fields, and the job reports back through the page's verdict and
 * checksum-table methods. Construction order matters: the file dialogs exist before the field rows
 * that point to them, and the field box exists before its rows. Files dropped on the page are
 * split by SortDroppedFiles into the file field and the signature field.
 */
#include "workbench/SignaturesPage.h"

#include "platform/Exceptions.h"
#include "sign/OpenPgp.h"
#include "sign/SignerKey.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/FileDrop.h"
#include "ui/FileFilters.h"
#include "ui/Job.h"
#include "ui/JobProgress.h"
#include "ui/PaneText.h"
#include "ui/Prompts.h"
#include "workbench/ChecksumTable.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

namespace {

// Width given to the page's tool panel.
constexpr int kPanelWidth = 688;

} // namespace

// A file with a signature suffix fills the signature only while it is still empty; every other
// file, and any later signature file, overwrites signedFile, so the last one wins. For {"a.iso",
// "a.iso.minisig"} this gives signedFile "a.iso" and signature "a.iso.minisig". A lone
// "a.iso.minisig" also gives signedFile "a.iso", its name cut at the last dot.
TDroppedSignatureFiles SortDroppedFiles(const QStringList& files) {
    TDroppedSignatureFiles sorted;
    for (const QString& file : files)
        (velsign::HasSignatureSuffix(file.toStdString()) && sorted.signature.isEmpty()
             ? sorted.signature
             : sorted.signedFile) = file;
    // A signature dropped alone stands beside the file it signs.
    if (sorted.signedFile.isEmpty() && !sorted.signature.isEmpty())
        sorted.signedFile = sorted.signature.left(sorted.signature.lastIndexOf(QLatin1Char('.')));
    return sorted;
}

TSignaturesPage::TSignaturesPage(QWidget* window, TJobLog& log, TPrompts& prompts)
    : window_(window), log_(log), prompts_(prompts) {
    setObjectName(QStringLiteral("SignaturesPage"));
    setAccessibleName(QStringLiteral("Signatures"));
    // Every dialog lists all files under the "*" pattern; only the files-to-sign dialog passes
    // true for multiSelect.
    const auto dialog = [this](const char* name, TFileDialog::TKind kind, const char* title,
                               bool multiSelect = false) {
        auto* made = new TFileDialog(this, prompts_, kind, QLatin1String(title), AllFilesFilter(),
                                     QStringLiteral("*"), multiSelect);
        made->setObjectName(QLatin1String(name));
        return made;
    };
    // These dialogs must exist before BuildFields runs, because AddFileRow binds each one to its
    // row's Browse button.
    signedFileDialog_ = dialog("SignedFileDialog", TFileDialog::Open, "Signed file");
    signatureDialog_ = dialog("SignatureDialog", TFileDialog::Open, "Signature");
    keyDialog_ = dialog("SignerKeyDialog", TFileDialog::Open, "Signer's key");
    secretKeyDialog_ = dialog("SecretSigningKeyDialog", TFileDialog::Open, "Secret signing key");
    filesToSignDialog_ = dialog("FilesToSignDialog", TFileDialog::Open, "Sign files", true);
    newKeyDialog_ = dialog("NewSigningKeyDialog", TFileDialog::Save, "New signing key");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each builder appends to the layout made just above, so the page stacks tools, fields, result
    // and progress in call order.
    BuildTools();
    BuildFields();
    BuildResult();
    BuildProgress();
    // A drop replaces both fields. A drop without a signature file therefore empties the signature
    // field, which leaves the signature to be found beside the file.
    new TFileDropTarget(this, [this](const QStringList& files) {
        const TDroppedSignatureFiles sorted = SortDroppedFiles(files);
        signedFile_->setText(sorted.signedFile);
        signature_->setText(sorted.signature);
    });
}

TSignaturesPage::~TSignaturesPage() = default;

// Only the four command buttons are connected here; About... and Exit... are handed out through
// AboutButton and ExitButton for the window to connect.
void TSignaturesPage::BuildTools() {
    auto* panel = new TToolPanel(this, "SignaturesTools", kPanelWidth);
    verifySignature_ = panel->AddButton(8, "VerifySignature", QStringLiteral("Verify signature..."),
                                        QStringLiteral("verify-signature"));
    verifyDownload_ = panel->AddButton(56, "VerifyDownload", QStringLiteral("Verify download..."),
                                       QStringLiteral("verify-download"));
    signFiles_ = panel->AddButton(112, "SignFiles", QStringLiteral("Sign files..."),
                                  QStringLiteral("sign-files"));
    newSigningKey_ = panel->AddButton(160, "NewSigningKey", QStringLiteral("New signing key..."),
                                      QStringLiteral("new-signing-key"));
    about_ = panel->AddRightButton(588, "SignaturesAbout", QStringLiteral("About..."),
                                   QStringLiteral("about"));
    exit_ = panel->AddRightButton(636, "SignaturesExit", QStringLiteral("Exit..."),
                                  QStringLiteral("exit"));
    connect(verifySignature_, &QToolButton::clicked, this, &TSignaturesPage::VerifySignature);
    connect(verifyDownload_, &QToolButton::clicked, this, &TSignaturesPage::VerifyDownload);
    connect(signFiles_, &QToolButton::clicked, this, &TSignaturesPage::SignFiles);
    connect(newSigningKey_, &QToolButton::clicked, this, &TSignaturesPage::NewSigningKey);
    layout()->addWidget(panel);
}

// Puts a caption, an edit and an optional Browse button on grid row `row` of the "SignatureFields"
// box, so BuildFields must create that box and its grid before the first call.
QLineEdit* TSignaturesPage::AddFileRow(int row, const char* name, const QString& caption,
                                       const QString& placeholder, TFileDialog* dialog) {
    auto* grid = static_cast<QGridLayout*>(findChild<QGroupBox*>("SignatureFields")->layout());
    QWidget* box = grid->parentWidget();
    const std::string labelName = std::string(name) + "Label";
    QLabel* label = MakeLabel(box, labelName.c_str(), caption);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QLatin1String(name));
    // The caption loses its final character, the colon: "Signer's key:" becomes "Signer's key",
    // and its Browse button becomes "Browse for Signer's key".
    edit->setAccessibleName(caption.chopped(1));
    edit->setPlaceholderText(placeholder);
    edit->setToolTip(placeholder);
    edit->setClearButtonEnabled(true);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    // A null dialog, as the principal row passes, gives a row with no Browse button.
    if (dialog != nullptr) {
        auto* browse = new QPushButton(QStringLiteral("Browse..."), box);
        browse->setObjectName(QLatin1String(name) + QLatin1String("Browse"));
        browse->setAccessibleName(QStringLiteral("Browse for ") + edit->accessibleName());
        browse->setToolTip(QStringLiteral("Choose the file in a dialog"));
        connect(browse, &QPushButton::clicked, this,
                [this, dialog, edit] { Choose(*dialog, *edit); });
        grid->addWidget(browse, row, 2);
    }
    return edit;
}

void TSignaturesPage::BuildFields() {
    QGroupBox* box = MakeGroupBox(this, "SignatureFields", QStringLiteral("Signature"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    signedFile_ = AddFileRow(0, "SignedFile", QStringLiteral("File or checksum list:"),
                             QStringLiteral("The file whose signature is checked, or a checksum "
                                            "list such as SHA256SUMS"),
                             signedFileDialog_);
    signature_ = AddFileRow(1, "SignatureFile", QStringLiteral("Signature:"),
                            QStringLiteral("Empty: found beside the file (.minisig, .sig, .asc, "
                                           ".gpg, .sign) or inside a clear-signed file"),
                            signatureDialog_);
    signerKey_ = AddFileRow(2, "SignerKey", QStringLiteral("Signer's key:"),
                            QStringLiteral("The signer's public key (a file, or a minisign key's "
                                           "RWQ... line) or an allowed_signers file; empty: your "
                                           "own OpenPGP keyring"),
                            keyDialog_);
    // The principal is typed, not browsed, so this row gets no dialog.
    principal_ = AddFileRow(3, "SignerPrincipal", QStringLiteral("Principal:"),
                            QStringLiteral("Who signed, as the allowed_signers file names them "
                                           "(SSH signatures only)"),
                            nullptr);
    secretKey_ = AddFileRow(4, "SecretSigningKey", QStringLiteral("Secret key:"),
                            QStringLiteral("A minisign secret key or an OpenSSH ed25519 private "
                                           "key, to sign files with"),
                            secretKeyDialog_);
    // Read only by NewSigningKey: when ticked, no passphrase is asked and the new secret key is
    // written unprotected.
    noPassphrase_ = new QCheckBox(QStringLiteral("New signing key without a passphrase"), box);
    noPassphrase_->setObjectName(QStringLiteral("NoSigningKeyPassphrase"));
    noPassphrase_->setAccessibleName(noPassphrase_->text());
    noPassphrase_->setToolTip(
        QStringLiteral("Leave the new secret key unprotected: anyone who reads it can sign"));
    // Sits in the edit column under the five file rows.
    grid->addWidget(noPassphrase_, 5, 1);
    layout()->addWidget(box);
}

// Lays out the icon and the verdict text on one row, then the details, the checksum table and the
// summary below them.
void TSignaturesPage::BuildResult() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 0);
    resultIcon_ = new QLabel(this);
    resultIcon_->setObjectName(QStringLiteral("SignatureResultIcon"));
    resultIcon_->setFixedSize(kVerdictIconSize, kVerdictIconSize);
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("SignatureResult"));
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result_->setWordWrap(true);
    row->addWidget(resultIcon_);
    row->addWidget(result_, 1);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    details_ = new QLabel(this);
    details_->setObjectName(QStringLiteral("SignatureDetails"));
    details_->setAccessibleName(QStringLiteral("Signature details"));
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details_->setContentsMargins(4, 2, 4, 2);
    layout()->addWidget(details_);
    table_ = MakeChecksumTable(this);
    table_->setObjectName(QStringLiteral("DownloadChecksumResults"));
    table_->setAccessibleName(QStringLiteral("Download checksum results"));
    layout()->addWidget(table_);
    // Only the table gets a stretch factor, so any extra page height goes to it.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(table_, 1);
    summary_ = MakeLabel(this, "DownloadChecksumSummary", QString());
    summary_->setAccessibleName(QStringLiteral("Download checksum summary"));
    summary_->setContentsMargins(4, 2, 4, 2);
    layout()->addWidget(summary_);
    // Starts in the plain look with no text, which also sets the first accessible names of the
    // labels and the icon.
    ShowResult(TVerdictLook::Plain, QString(), QString());
}

void TSignaturesPage::BuildProgress() {
    QGroupBox* box = MakeGroupBox(this, "SignaturesProgress", QStringLiteral("Complete"));
    box->setFixedHeight(36);
    QProgressBar* bar = AddProgressBar(box, "SignaturesProgressBar");
    auto [text, cancel] = AddJobControls(box, bar, "SignaturesProgressText", "SignaturesCancel");
    progress_ = std::make_unique<TProgressGroupView>(*box, *bar, *text);
    // The queue is the window's; Cancel calls its Cancel and is enabled only while the queue
    // reports Active, rechecked on each Changed.
    TJobQueue& queue = TJobQueue::Of(window_);
    connect(cancel, &QPushButton::clicked, &queue, &TJobQueue::Cancel);
    connect(&queue, &TJobQueue::Changed, cancel,
            [cancel, &queue] { cancel->setEnabled(queue.Active()); });
    layout()->addWidget(box);
}

// progress_ is created in BuildProgress, so Views is usable only once construction has finished.
TPageViews TSignaturesPage::Views() {
    return {window_, log_, *progress_};
}

void TSignaturesPage::SetSignedFile(const QString& file, const QString& signature) {
    signedFile_->setText(file);
    signature_->setText(signature);
}

// When the dialog is cancelled or returns no file, the field is left untouched and false is
// returned. Several chosen files would be joined by spaces.
bool TSignaturesPage::Choose(TFileDialog& dialog, QLineEdit& field) {
    if (!dialog.Execute() || dialog.Files().isEmpty())
        return false;
    field.setText(dialog.Files().join(QLatin1Char(' ')));
    return true;
}

// Copies the field texts into the request, so edits made while a job runs do not reach it.
TVerifySignatureRequest TSignaturesPage::VerifyRequest() const {
    return {signedFile_->text(), signature_->text(), {signerKey_->text(), principal_->text()}};
}

// Asks only for what is missing, in order: the file, then the signature, then the key. An
// Exception from SignatureToCheck means no signature was named or found, so the signature dialog
// is shown. An empty result means a clear-signed file. An empty key field stands for the user's
// OpenPGP keyring, so the key dialog appears only when the key field is empty and the signature is
// not OpenPGP.
bool TSignaturesPage::CompleteVerifyFields() {
    if (signedFile_->text().isEmpty() && !Choose(*signedFileDialog_, *signedFile_))
        return false;
    QString signature;
    try {
        signature = SignatureToCheck(VerifyRequest());
    } catch (const Exception&) {
        if (!Choose(*signatureDialog_, *signature_))
            return false;
        signature = signature_->text();
    }
    const bool openPgp = signature.isEmpty()
                             ? velsign::IsClearSignedFile(LibraryFileName(signedFile_->text()))
                             : velsign::IsOpenPgpSignatureFile(LibraryFileName(signature));
    return !signerKey_->text().isEmpty() || openPgp || Choose(*keyDialog_, *signerKey_);
}

void TSignaturesPage::VerifySignature() {
    if (CompleteVerifyFields())
        TJob::Start<TVerifySignatureJob>(Views(), *this, VerifyRequest());
}

// The page serves the download job both as its verdict view and as its checksum table.
void TSignaturesPage::VerifyDownload() {
    if (CompleteVerifyFields())
        TJob::Start<TVerifyDownloadJob>(Views(), *this, *this, VerifyRequest());
}

// The key field is asked for only when empty; the files chosen to sign are not kept in any field.
void TSignaturesPage::SignFiles() {
    if (secretKey_->text().isEmpty() && !Choose(*secretKeyDialog_, *secretKey_))
        return;
    if (!filesToSignDialog_->Execute() || filesToSignDialog_->Files().isEmpty())
        return;
    const QStringList files = filesToSignDialog_->Files();
    // Collects the signatures this run would overwrite. SignatureNameFor raises for a key that
    // signs nothing here, and that ends the command before any job starts, with the message shown
    // as the verdict.
    QStringList existing;
    try {
        for (const QString& file : files)
            if (QFileInfo::exists(SignatureNameFor(secretKey_->text(), file)))
                existing << SignatureNameFor(secretKey_->text(), file);
    } catch (const std::exception& error) {
        ShowSignatureProblem(QString::fromUtf8(error.what()));
        return;
    }
    // The prompt defaults to No, so replacing existing signatures needs an explicit yes.
    if (!existing.isEmpty() &&
        !prompts_.Confirm(QStringLiteral("These signatures exist already:\n%1\nReplace them?")
                              .arg(existing.join(QLatin1Char('\n'))),
                          TPrompts::TDefaultAnswer::No))
        return;
    // The key is copied, so the prompt names the key the job was given even if the field changes
    // later.
    const QString key = secretKey_->text();
    // The job calls this from its own thread. The blocking queued call runs the prompt on the
    // page's thread and waits for it, so `typed`, captured by reference, is filled before it is
    // returned. AskPassphrase's result, empty or not, is passed back as it is.
    TSignFilesRequest request{key, files, [this, key] {
                                  std::optional<QString> typed;
                                  QMetaObject::invokeMethod(
                                      this,
                                      [&] {
                                          typed = prompts_.AskPassphrase(
                                              QStringLiteral("Secret signing key"),
                                              QStringLiteral("Passphrase of %1:").arg(key));
                                      },
                                      Qt::BlockingQueuedConnection);
                                  return typed;
                              }};
    TJob::Start<TSignFilesJob>(Views(), std::move(request));
}

void TSignaturesPage::NewSigningKey() {
    // Proposes a default name for the public key file.
    newKeyDialog_->SetFileName(QStringLiteral("minisign.pub"));
    if (!newKeyDialog_->Execute() || newKeyDialog_->Files().isEmpty())
        return;
    const QString publicFile = newKeyDialog_->Files().front();
    // The secret key's name comes from the public key's: "minisign.pub" gives "minisign.key", and
    // a name without ".pub", such as "release", gives "release.key".
    const QString secretFile =
        (publicFile.endsWith(QLatin1String(".pub")) ? publicFile.chopped(4) : publicFile) +
        QStringLiteral(".key");
    // Only the secret file's existence is checked here before the job writes it.
    if (QFileInfo::exists(secretFile) &&
        !prompts_.Confirm(QStringLiteral("%1 exists already. Replace it?").arg(secretFile),
                          TPrompts::TDefaultAnswer::No))
        return;
    QString passphrase;
    if (!noPassphrase_->isChecked()) {
        const std::optional<QString> typed = prompts_.AskNewPassphrase(
            QStringLiteral("New signing key"),
            QStringLiteral("Passphrase protecting the secret key %1:").arg(secretFile), QString());
        // Cancelling the passphrase prompt abandons the command before anything is written.
        if (!typed)
            return;
        passphrase = *typed;
    }
    // The secret key field points at the new key before the job starts, so a following Sign files
    // uses it without asking.
    secretKey_->setText(secretFile);
    TJob::Start<TNewSigningKeyJob>(
        Views(), TNewSigningKeyRequest{publicFile, secretFile, passphrase, signingKeyCost_});
}

void TSignaturesPage::ClearSignatureResult() {
    ShowResult(TVerdictLook::Plain, QString(), QString());
}

// A good verdict shows its text alone; any other verdict appends ": " and the check's problem. The
// details list the signer lines, then a final "Format: ..." line.
void TSignaturesPage::ShowSignatureCheck(const velsign::TSignatureCheck& check) {
    const bool good = check.Verdict == velsign::TSignatureVerdict::Good;
    QString text = QString::fromStdString(velsign::VerdictText(check.Verdict));
    if (!good)
        text += QStringLiteral(": ") + QString::fromStdString(check.Problem);
    QStringList details;
    for (const std::string& line : velsign::SignerDetails(check))
        details << QString::fromStdString(line);
    details << QStringLiteral("Format: ") + QString::fromStdString(check.Format);
    ShowResult(good ? TVerdictLook::Passed : TVerdictLook::Failed, text,
               details.join(QLatin1Char('\n')));
}

// Shown in the failed look, with no details.
void TSignaturesPage::ShowSignatureProblem(const QString& problem) {
    ShowResult(TVerdictLook::Failed, problem, QString());
}

// Every verdict passes through here. It sets the look, the text and the details, plus the
// accessible names: an empty text names the label "Signature result", and the icon is named after
// the look.
void TSignaturesPage::ShowResult(TVerdictLook look, const QString& text, const QString& details) {
    ShowVerdictLook(*result_, *resultIcon_, look);
    result_->setText(text);
    result_->setAccessibleName(text.isEmpty() ? QStringLiteral("Signature result") : text);
    details_->setText(details);
    details_->setAccessibleDescription(details);
    resultIcon_->setAccessibleName(look == TVerdictLook::Plain ? QStringLiteral("Signature result")
                                   : look == TVerdictLook::Passed
                                       ? QStringLiteral("Good signature")
                                       : QStringLiteral("Not a good signature"));
}

// The leading :: calls the free function of the same name rather than this member, which would
// call itself.
void TSignaturesPage::ClearChecksumRows() {
    ::ClearChecksumRows(*table_);
}

void TSignaturesPage::AddChecksumRow(const TChecksumRow& row) {
    ::AddChecksumRow(*table_, row);
}

// The summary's text doubles as its accessible description.
void TSignaturesPage::ShowChecksumSummary(const QString& text) {
    summary_->setText(text);
    summary_->setAccessibleDescription(text);
}
