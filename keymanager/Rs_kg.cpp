/*
 * Runs RSA key generation as a job whose work runs on the job's thread, with every view update
 * posted back. The updates are: started, progress after each prime, the new pair, and an end
 * status that a failure or a cancel also produces.
 */
#include "keymanager/Rs_kg.h"

#include "ui/JobProgress.h"
#include "ui/KeySize.h"

#include <algorithm>
#include <memory>

namespace {

constexpr uint8_t kDefaultPrimeTestIterations = 20;
// A pair takes two primes; a rare retry takes more.
constexpr int kPrimesOfAPair = 2;

} // namespace

// toInt fails on empty or non-digit text, so "" and "abc" both give 20.
uint8_t PrimeTestIterationsFromText(const QString& text) {
    bool isNumber = false;
    const int iterations = text.toInt(&isNumber, 10);
    return isNumber ? static_cast<uint8_t>(iterations) : kDefaultPrimeTestIterations;
}

RS_KG::RS_KG(QObject* host, TKeyGenerationView& view, TKeyGenerationRequest request)
    : TJob(host, request.priority), view_(view), request_(std::move(request)) {}

void RS_KG::DoWork() {
    Post([&view = view_] { view.ShowGenerationStarted(); });
    auto generator = std::make_shared<TLbRSA>();
    generator->SetKeySize(request_.keySize);
    generator->SetPrimeTestIterations(request_.primeTestIterations);
    const TStopwatch stopwatch;
    int primes = 0;
    generator->SetOnProgress([&](TComponent* sender, bool& abort) {
        if (request_.onProgress)
            request_.onProgress(sender, abort);
        ++primes;
        // Two primes fill the bar: the first gives 1 * 100 / 2 = 50, the second 100, and a third
        // after a retry stays at 100.
        const int value = std::min(primes, kPrimesOfAPair) * 100 / kPrimesOfAPair;
        const QString text = QStringLiteral("Prime %1 found · %2")
                                 .arg(primes)
                                 .arg(DurationText(stopwatch.Seconds()));
        Post([&view = view_, value, text] { view.ShowGenerationProgress(value, text); });
        // Keeps an abort that the request's handler set and adds the job's own cancel.
        abort = abort || Cancelled();
    });
    generator->GenerateKeyPair();
    CheckCancelled();
    // The shared pointer, copied into the update, keeps the generator alive until the UI thread
    // takes the pair, after DoWork has returned.
    Post([&view = view_, generator] { view.TakeGeneratedPair(*generator); });
    ShowEnded(QStringLiteral("New %1-bit key pair generated, not saved yet")
                  .arg(KeySizeBits(request_.keySize)));
}

void RS_KG::ShowEnded(const QString& status) const {
    Post([&view = view_, status] { view.ShowGenerationEnded(status); });
}

void RS_KG::ReportFailure(const QString& message) {
    ShowEnded(message);
}

void RS_KG::ReportCancelled() {
    ShowEnded(QStringLiteral("Cancelled"));
}

void RS_KG::ShowWaiting() {
    view_.ShowGenerationWaiting();
}
