#pragma once

#include "cipher/Lbrsa.h"
#include "keymanager/KeyGenerationView.h"
#include "ui/Job.h"

#include <QString>

#include <cstdint>

// The Rabin–Miller rounds that the "Prime test iterations" text asks for: a decimal integer,
// 20 when the text is not one, kept to its low 8 bits (300 gives 44).
uint8_t PrimeTestIterationsFromText(const QString& text);

// What key generation takes from the window when it is started.
struct TKeyGenerationRequest {
    TLbAsymKeySize keySize = aks512;
    uint8_t primeTestIterations = 20;
    QThread::Priority priority = QThread::NormalPriority;
    // The RSA component's progress event, called after each prime on the job's thread.
    TLbProgressEvent onProgress;
};

// Generates a new key pair of the requested size and prime test iterations on its own thread;
// the pair goes to the view, which shows both keys when it is complete, with its size in the
// status bar. The progress text counts the primes found. A failure's message is left in the
// status bar; a cancel leaves the window's keys as they were.
class RS_KG : public TJob {
public:
    // `host` owns the view: its job queue runs the job, and once it is gone no update reaches
    // the view.
    RS_KG(QObject* host, TKeyGenerationView& view, TKeyGenerationRequest request);

private:
    void DoWork() override;
    void ReportFailure(const QString& message) override;
    void ReportCancelled() override;
    void ShowWaiting() override;
    // Job thread: the view's state once generation has ended, successfully or not.
    void ShowEnded(const QString& status) const;

    TKeyGenerationView& view_;
    const TKeyGenerationRequest request_;
};
