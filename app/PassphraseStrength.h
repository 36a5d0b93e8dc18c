#pragma once

#include <string>
#include <string_view>

namespace velapp {

// The bands of a passphrase's estimated strength, with the limits password managers use: below
// 40 bits poor, below 65 weak, below 100 good, else excellent.
enum class StrengthBand { Poor, Weak, Good, Excellent };

// Below good: such a passphrase comes with a hint and a warning, and fails a check.
inline bool IsEasyToGuess(StrengthBand band) {
    return band < StrengthBand::Good;
}

struct PassphraseStrength {
    double bits;
    StrengthBand band;
    // What makes it easy to guess, when something does; else empty.
    std::string hint;
};

// The zxcvbn estimate of how many guesses the passphrase takes, in bits.
PassphraseStrength EstimatePassphraseStrength(std::string_view passphrase);

StrengthBand BandOfBits(double bits);
// "poor", "weak", "good", "excellent".
std::string BandName(StrengthBand band);

} // namespace velapp
