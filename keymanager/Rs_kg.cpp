#include "keymanager/Rs_kg.h"

#include "keymanager/StatusBar.h"
#include "keymanager/Vkdeekg1.h"
#include "ui/Controls.h"

#include <QComboBox>

namespace {

constexpr uint8_t kDefaultPrimeTestIterations = 20;

} // namespace

uint8_t PrimeTestIterationsFromText(const QString& text) {
    bool isNumber = false;
    const int iterations = text.toInt(&isNumber, 10);
    return isNumber ? static_cast<uint8_t>(iterations) : kDefaultPrimeTestIterations;
}

RS_KG::RS_KG(TRSAKM& window) : TJob(&window, window.CBP), window_(window) {}

void RS_KG::DoWork() {
    TRSAKM& w = window_;
    const TBusyCursor busy;
    w.RSB->SetSimpleText(QStringLiteral("Generating key pair, this may take a while"));
    w.LbRSA1.SetPrimeTestIterations(PrimeTestIterationsFromText(w.PTI->text()));
    w.LbRSA1.SetKeySize(static_cast<TLbAsymKeySize>(w.cbxKeySize->currentIndex()));
    w.LbRSA1.GenerateKeyPair();
    w.ShowKeyPair();
    w.RSB->SetSimpleText(QString());
}

void RS_KG::ReportFailure(const QString& message) {
    window_.RSB->SetSimpleText(message);
}
