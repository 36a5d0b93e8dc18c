#include "keymanager/Rs_kg.h"

#include "keymanager/Vkdeekg1.h"
#include "ui/JobProgress.h"
#include "ui/StatusBar.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <memory>

namespace {

constexpr uint8_t kDefaultPrimeTestIterations = 20;
// A pair takes two primes; a rare retry takes more.
constexpr int kPrimesOfAPair = 2;

} // namespace

uint8_t PrimeTestIterationsFromText(const QString& text) {
    bool isNumber = false;
    const int iterations = text.toInt(&isNumber, 10);
    return isNumber ? static_cast<uint8_t>(iterations) : kDefaultPrimeTestIterations;
}

RS_KG::RS_KG(TRSAKM& window, TKeyGenerationRequest request)
    : TJob(&window, request.priority), window_(window), request_(std::move(request)) {}

void RS_KG::DoWork() {
    Post([&w = window_] {
        w.setCursor(Qt::BusyCursor);
        w.KGProgress->clear();
        w.PBKG->setValue(0);
        w.RSB->SetSimpleText(QStringLiteral("Generating key pair, this may take a while"));
    });
    auto generator = std::make_shared<TLbRSA>();
    generator->SetKeySize(request_.keySize);
    generator->SetPrimeTestIterations(request_.primeTestIterations);
    const TStopwatch stopwatch;
    int primes = 0;
    generator->SetOnProgress([&](TComponent* sender, bool& abort) {
        if (request_.onProgress)
            request_.onProgress(sender, abort);
        ++primes;
        const int value = std::min(primes, kPrimesOfAPair) * 100 / kPrimesOfAPair;
        const QString text = QStringLiteral("Prime %1 found · %2")
                                 .arg(primes)
                                 .arg(DurationText(stopwatch.Seconds()));
        Post([&w = window_, value, text] {
            w.PBKG->setValue(value);
            w.KGProgress->setText(text);
        });
        abort = abort || Cancelled();
    });
    generator->GenerateKeyPair();
    CheckCancelled();
    Post([&w = window_, generator] {
        w.LbRSA1.SetKeySize(generator->KeySize());
        w.LbRSA1.SetPrimeTestIterations(generator->PrimeTestIterations());
        w.LbRSA1.PrivateKey().Assign(generator->PrivateKey());
        w.LbRSA1.PublicKey().Assign(generator->PublicKey());
        w.ShowKeyPair();
    });
    ShowEnded({});
}

void RS_KG::ShowEnded(const QString& status) const {
    Post([&w = window_, status] {
        w.unsetCursor();
        w.PBKG->setValue(0);
        w.KGProgress->clear();
        w.RSB->SetSimpleText(status);
    });
}

void RS_KG::ReportFailure(const QString& message) {
    ShowEnded(message);
}

void RS_KG::ReportCancelled() {
    ShowEnded(QStringLiteral("Cancelled"));
}

void RS_KG::ShowWaiting() {
    window_.KGProgress->setText(QStringLiteral("waiting"));
}
