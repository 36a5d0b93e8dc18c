#pragma once

#include "ui/Job.h"

#include <QString>

#include <cstdint>

class TRSAKM;

// The Rabin–Miller rounds that the "Prime test iterations" text asks for: a decimal integer,
// 20 when the text is not one, kept to its low 8 bits (300 gives 44).
uint8_t PrimeTestIterationsFromText(const QString& text);

// Generates a new key pair in the window's RSA component with the chosen key size and prime
// test iterations and shows both keys. A failure's message is left in the status bar.
class RS_KG : public TJob {
public:
    explicit RS_KG(TRSAKM& window);

private:
    void DoWork() override;
    void ReportFailure(const QString& message) override;

    TRSAKM& window_;
};
