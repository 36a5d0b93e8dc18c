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

constexpr int kProgressBarWidth = 100;

} // namespace

void TRSAKM::BuildJobControls() {
    KGProgress = new QLabel(RSB);
    KGProgress->setObjectName(QStringLiteral("KGProgress"));
    KGProgress->setAccessibleName(QStringLiteral("Progress"));
    RSB->addPermanentWidget(KGProgress);
    PBKG = new QProgressBar(RSB);
    PBKG->setObjectName(QStringLiteral("PBKG"));
    PBKG->setAccessibleName(QStringLiteral("Progress"));
    PBKG->setRange(0, 100);
    PBKG->setValue(0);
    PBKG->setTextVisible(false);
    PBKG->setFixedWidth(kProgressBarWidth);
    RSB->addPermanentWidget(PBKG);
    KGCancel = new QPushButton(QStringLiteral("Cancel"), RSB);
    KGCancel->setObjectName(QStringLiteral("KGCancel"));
    KGCancel->setAccessibleName(QStringLiteral("Cancel"));
    KGCancel->setToolTip(QStringLiteral("Stop the key generation (Esc)"));
    KGCancel->setEnabled(false);
    RSB->addPermanentWidget(KGCancel);

    TJobQueue& queue = TJobQueue::Of(this);
    connect(&queue, &TJobQueue::Changed, this,
            [this, &queue] { KGCancel->setEnabled(queue.Active()); });
    connect(KGCancel, &QPushButton::clicked, this, &TRSAKM::CancelJobs);
    AddEscapeCancelsJobs(this, prompts_);
}

TKeyGenerationRequest TRSAKM::KeyGenerationRequest() const {
    TKeyGenerationRequest request;
    request.keySize = SelectedKeySize();
    request.primeTestIterations = PrimeTestIterationsFromText(PTI->text());
    request.priority = PriorityOf(*CBP);
    request.onProgress = LbRSA1.OnProgress();
    return request;
}

void TRSAKM::ShowGenerationStarted() {
    setCursor(Qt::BusyCursor);
    ShowProgressText(*KGProgress, *PBKG, {});
    PBKG->setValue(0);
    RSB->SetSimpleText(QStringLiteral("Generating key pair, this may take a while"));
}

void TRSAKM::ShowGenerationProgress(int value, const QString& text) {
    PBKG->setValue(value);
    ShowProgressText(*KGProgress, *PBKG, text);
}

void TRSAKM::ShowGenerationWaiting() {
    ShowProgressText(*KGProgress, *PBKG, QStringLiteral("waiting"));
}

void TRSAKM::TakeGeneratedPair(const TLbRSA& generator) {
    LbRSA1.SetKeySize(generator.KeySize());
    LbRSA1.SetPrimeTestIterations(generator.PrimeTestIterations());
    LbRSA1.PrivateKey().Assign(generator.PrivateKey());
    LbRSA1.PublicKey().Assign(generator.PublicKey());
    publicUnsaved_ = privateUnsaved_ = true;
    ShowKeyPair();
}

void TRSAKM::ShowGenerationEnded(const QString& status) {
    unsetCursor();
    PBKG->setValue(0);
    ShowProgressText(*KGProgress, *PBKG, {});
    RSB->SetSimpleText(status);
}

void TRSAKM::CancelJobs() {
    TJobQueue::Of(this).Cancel();
}

void TRSAKM::closeEvent(QCloseEvent* event) {
    if (!ConfirmClosingCancelsJobs(
            this, prompts_,
            QStringLiteral("A key pair is still being generated. Cancel it and close?"))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
