// The key generation job's side of the window: its inputs, its progress, Cancel and Escape,
// and closing while it runs.
#include "keymanager/Rs_kg.h"
#include "keymanager/Vkdeekg1.h"
#include "ui/Controls.h"
#include "ui/Job.h"
#include "ui/JobProgress.h"
#include "ui/Prompts.h"
#include "ui/StatusBar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Fixed, so the bar keeps one size among the status bar's permanent widgets, whatever the label
// beside it holds.
constexpr int kProgressBarWidth = 100;

} // namespace

// Puts the progress label, the bar and Cancel at the status bar's permanent end, in that order,
// where temporary messages don't cover them. Cancel starts disabled and then follows the job
// queue: every Changed signal sets it to whether a job is active.
void TRSAKM::BuildJobControls() {
    KeyGenerationProgressText = new QLabel(RSB);
    KeyGenerationProgressText->setObjectName(QStringLiteral("KeyGenerationProgressText"));
    KeyGenerationProgressText->setAccessibleName(QStringLiteral("Progress"));
    RSB->addPermanentWidget(KeyGenerationProgressText);
    KeyGenerationProgress = new QProgressBar(RSB);
    KeyGenerationProgress->setObjectName(QStringLiteral("KeyGenerationProgress"));
    KeyGenerationProgress->setAccessibleName(QStringLiteral("Progress"));
    KeyGenerationProgress->setRange(0, 100);
    KeyGenerationProgress->setValue(0);
    // The bar shows no percentage of its own; the label beside it carries the text.
    KeyGenerationProgress->setTextVisible(false);
    KeyGenerationProgress->setFixedWidth(kProgressBarWidth);
    RSB->addPermanentWidget(KeyGenerationProgress);
    KeyGenerationCancel = new QPushButton(QStringLiteral("Cancel"), RSB);
    KeyGenerationCancel->setObjectName(QStringLiteral("KeyGenerationCancel"));
    KeyGenerationCancel->setAccessibleName(QStringLiteral("Cancel"));
    KeyGenerationCancel->setToolTip(QStringLiteral("Stop the key generation (Esc)"));
    KeyGenerationCancel->setEnabled(false);
    RSB->addPermanentWidget(KeyGenerationCancel);

    TJobQueue& queue = TJobQueue::Of(this);
    connect(&queue, &TJobQueue::Changed, this,
            [this, &queue] { KeyGenerationCancel->setEnabled(queue.Active()); });
    connect(KeyGenerationCancel, &QPushButton::clicked, this, &TRSAKM::CancelJobs);
    AddEscapeCancelsJobs(this, prompts_);
}

// Reads the options as they stand at the moment of the call into a request of plain values,
// together with LbRSA1's progress callback.
TKeyGenerationRequest TRSAKM::KeyGenerationRequest() const {
    TKeyGenerationRequest request;
    request.keySize = SelectedKeySize();
    request.primeTestIterations = PrimeTestIterationsFromText(PTI->text());
    request.priority = PriorityOf(*CBP);
    request.onProgress = LbRSA1.OnProgress();
    return request;
}

// The busy cursor stays until ShowGenerationEnded unsets it. The label is cleared and the bar
// zeroed, so nothing remains of an earlier run.
void TRSAKM::ShowGenerationStarted() {
    setCursor(Qt::BusyCursor);
    ShowProgressText(*KeyGenerationProgressText, *KeyGenerationProgress, {});
    KeyGenerationProgress->setValue(0);
    RSB->SetSimpleText(QStringLiteral("Generating key pair, this may take a while"));
}

void TRSAKM::ShowGenerationProgress(int value, const QString& text) {
    KeyGenerationProgress->setValue(value);
    ShowProgressText(*KeyGenerationProgressText, *KeyGenerationProgress, text);
}

void TRSAKM::ShowGenerationWaiting() {
    ShowProgressText(*KeyGenerationProgressText, *KeyGenerationProgress, QStringLiteral("waiting"));
}

// Copies the generator's size, rounds and both keys into LbRSA1, then marks both halves unsaved,
// since neither new key has been written to a file yet.
void TRSAKM::TakeGeneratedPair(const TLbRSA& generator) {
    LbRSA1.SetKeySize(generator.KeySize());
    LbRSA1.SetPrimeTestIterations(generator.PrimeTestIterations());
    LbRSA1.PrivateKey().Assign(generator.PrivateKey());
    LbRSA1.PublicKey().Assign(generator.PublicKey());
    publicUnsaved_ = privateUnsaved_ = true;
    ShowKeyPair();
}

// Undoes ShowGenerationStarted and puts the outcome in the status bar.
void TRSAKM::ShowGenerationEnded(const QString& status) {
    unsetCursor();
    KeyGenerationProgress->setValue(0);
    ShowProgressText(*KeyGenerationProgressText, *KeyGenerationProgress, {});
    RSB->SetSimpleText(status);
}

void TRSAKM::CancelJobs() {
    TJobQueue::Of(this).Cancel();
}

// Refusing the confirmation ignores the event, which keeps the window open; otherwise QMainWindow
// closes it as usual.
void TRSAKM::closeEvent(QCloseEvent* event) {
    if (!ConfirmClosingCancelsJobs(
            this, prompts_,
            QStringLiteral("A key pair is still being generated. Cancel it and close?"))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
