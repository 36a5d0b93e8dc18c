// The jobs' side of the window: the inputs each job takes when it is started, the Cancel
// buttons and Escape, closing while a job runs, and files dropped on the pages.
#include "workbench/Vkde1.h"

#include "app/ChecksumLists.h"
#include "app/FileNames.h"
#include "app/PathNames.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/FileDrop.h"
#include "ui/Job.h"
#include "ui/PaneText.h"
#include "ui/Prompts.h"
#include "workbench/HashFileChoices.h"
#include "workbench/JobRequests.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

bool AllHaveExtension(const QStringList& files, const char* extension) {
    return std::all_of(files.begin(), files.end(), [&](const QString& file) {
        return velapp::HasExtension(LibraryFileName(file), extension);
    });
}

// Named as checksum lists are: SHA256SUMS, MD5SUMS, *.sha256, *.md5 and the like, the
// workbench's own digest files included.
bool AllChecksumLists(const QStringList& files) {
    return std::all_of(files.begin(), files.end(), [](const QString& file) {
        return velapp::HashAlgorithmOfListName(LibraryFileName(file)).has_value();
    });
}

} // namespace

TSymmetricRequest TVkDE::SymmetricFileRequest() const {
    TSymmetricRequest request;
    request.method = CBSCM->currentIndex();
    request.passphrase = velapp::SecretText(TextToBytes(SOPP->text()));
    request.ageWorkFactor = ageWorkFactor_;
    request.priority = PriorityOf(*SYPr);
    request.files = ODSYOF->Files();
    return request;
}

TSymmetricRequest TVkDE::SymmetricTextRequest(bool encrypt) const {
    TSymmetricRequest request = SymmetricFileRequest();
    request.files.clear();
    const bool age = request.method == velapp::kAgeMethod;
    request.text =
        encrypt ? PaneBytes(*SPT, age ? TLineBreaks::Linux : TLineBreaks::Pane) : PaneBytes(*SCT);
    return request;
}

TMoveToAgeRequest TVkDE::MoveToAgeRequest(const QString& newPassphrase) const {
    TMoveToAgeRequest request{SymmetricFileRequest(),
                              velapp::SecretText(TextToBytes(newPassphrase))};
    request.legacy.files = MoveToAgeDialog->Files();
    return request;
}

TAsymmetricRequest TVkDE::AsymmetricFileRequest(bool encrypt) {
    TAsymmetricRequest request;
    const TLbRSAKey& key = encrypt ? LbRSA1.PublicKey() : LbRSA1.PrivateKey();
    auto copy = std::make_shared<TLbRSAKey>(key.KeySize());
    copy->Assign(key);
    request.key = std::move(copy);
    request.priority = PriorityOf(*ASYPr);
    request.files = ODASYOF->Files();
    return request;
}

TAsymmetricRequest TVkDE::AsymmetricTextRequest(bool encrypt) {
    TAsymmetricRequest request = AsymmetricFileRequest(encrypt);
    request.files.clear();
    request.text = PaneBytes(encrypt ? *ASPT : *ASCT);
    return request;
}

THashFilesRequest TVkDE::HashFilesRequest() const {
    THashFilesRequest request;
    request.algorithm = rgHFHA->ItemIndex();
    request.alsoHashWith = AlsoHashWith->Checked();
    if (const auto algorithm = ExpectedChecksumAlgorithm())
        request.expected = TExpectedChecksum{*algorithm, ExpectedChecksum->Text()};
    request.files = ODHSEL->Files();
    return request;
}

TVerifyListsRequest TVkDE::VerifyListsRequest() const {
    TVerifyListsRequest request;
    request.lists = ChecksumListDialog->Files();
    return request;
}

void TVkDE::ConnectJobControls() {
    connect(&TJobQueue::Of(this), &TJobQueue::Changed, this, &TVkDE::ShowJobState);
    for (QPushButton* cancel : {SymmetricCancel, AsymmetricCancel, HashFilesCancel})
        connect(cancel, &QPushButton::clicked, this, &TVkDE::CancelJobs);
    AddEscapeCancelsJobs(this, prompts_);

    new TFileDropTarget(TSS, [this](const QStringList& files) { SymmetricFilesDropped(files); });
    new TFileDropTarget(TSA, [this](const QStringList& files) { AsymmetricFilesDropped(files); });
    new TFileDropTarget(TSHF, [this](const QStringList& files) { HashFilesDropped(files); });
}

void TVkDE::ShowJobState() {
    const TJobQueue& queue = TJobQueue::Of(this);
    const bool active = queue.Active();
    for (QPushButton* cancel : {SymmetricCancel, AsymmetricCancel, HashFilesCancel})
        cancel->setEnabled(active);
}

void TVkDE::CancelJobs() {
    TJobQueue::Of(this).Cancel();
}

void TVkDE::closeEvent(QCloseEvent* event) {
    if (!ConfirmClosingCancelsJobs(
            this, prompts_, QStringLiteral("A job is still running. Cancel it and close?"))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Decrypting when every file has the method's extension, in any letter case as decryption takes
// it, else encrypting.
void TVkDE::SymmetricFilesDropped(const QStringList& files) {
    const velapp::CipherMethod& method = velapp::CipherMethodAt(CBSCM->currentIndex());
    const bool decrypt = AllHaveExtension(files, method.extension);
    ODSYOF->SetFiles(files);
    Run(decrypt ? &TVkDE::SYDClick : &TVkDE::SYEClick);
}

// Decrypting with the private key when every file has the extension ".rsa", else encrypting
// with the public key; the key must have been loaded, as for the buttons.
void TVkDE::AsymmetricFilesDropped(const QStringList& files) {
    const bool decrypt = AllHaveExtension(files, velapp::kRsaExtension);
    if (!(decrypt ? ASYD : ASYE)->isEnabled()) {
        prompts_.Warn(decrypt ? QStringLiteral("Private key is absent!")
                              : QStringLiteral("Public key is absent!"));
        return;
    }
    ODASYOF->SetFiles(files);
    Run(decrypt ? &TVkDE::ASYDClick : &TVkDE::ASYEClick);
}

// Checking the lists when every file is named as a checksum list, else hashing the files.
void TVkDE::HashFilesDropped(const QStringList& files) {
    if (AllChecksumLists(files)) {
        ChecksumListDialog->SetFiles(files);
        Run(&TVkDE::VerifySelectedLists);
        return;
    }
    ODHSEL->SetFiles(files);
    Run(&TVkDE::HSHFClick);
}
