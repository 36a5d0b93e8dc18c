/*
 * Estimates a passphrase's strength with zxcvbn-c and places the bits in a band. When the band is
 * below good, it also picks a hint from the part zxcvbn recognised that adds the fewest bits per
 * character. The match list that zxcvbn allocates is freed through the Matches handle once the
 * hint has been read from it.
 */
#include "app/PassphraseStrength.h"

#include "app/SecretText.h"

#include <zxcvbn.h>

#include <memory>

namespace velapp {

namespace {

struct MatchesDeleter {
    void operator()(ZxcMatch_t* matches) const { ZxcvbnFreeInfo(matches); }
};
using Matches = std::unique_ptr<ZxcMatch_t, MatchesDeleter>;

// zxcvbn-c tells the kind of each part it recognised; the part that adds the fewest bits per
// character is what gives the passphrase away.
std::string HintOfMatch(ZxcTypeMatch_t type) {
    // Clearing the MULTIPLE_MATCH flag lets a repeated kind map to the same hint as its single
    // form.
    switch (static_cast<int>(type) & ~MULTIPLE_MATCH) {
    case DICTIONARY_MATCH:
    case USER_MATCH:
        return "common words and names are easy to guess; add more words that do not belong "
               "together";
    case DICT_LEET_MATCH:
    case USER_LEET_MATCH:
        return "letters swapped for look-alike digits or symbols do not make a word much harder "
               "to guess";
    case REPEATS_MATCH:
        return "repeated characters or words add little";
    case SEQUENCE_MATCH:
        return "sequences like abc or 6543 are easy to guess";
    case SPATIAL_MATCH:
        return "rows of keys on the keyboard are easy to guess";
    case DATE_MATCH:
    case YEAR_MATCH:
        return "dates and years are easy to guess";
    // Kinds with no hint give empty text, and WeakestPartHint passes over them.
    default:
        return {};
    }
}

std::string WeakestPartHint(const ZxcMatch_t* matches) {
    const ZxcMatch_t* weakest = nullptr;
    // Compares entropy per character; Length > 0 keeps the division defined. For example, 8
    // characters worth 16 bits (2 per character) beat 4 characters worth 20 bits (5 per
    // character). On a tie the earlier match stays.
    for (const ZxcMatch_t* match = matches; match != nullptr; match = match->Next)
        if (match->Length > 0 && !HintOfMatch(match->Type).empty() &&
            (weakest == nullptr ||
             match->Entrpy / match->Length < weakest->Entrpy / weakest->Length))
            weakest = match;
    return weakest == nullptr ? std::string() : HintOfMatch(weakest->Type);
}

} // namespace

StrengthBand BandOfBits(double bits) {
    // Each limit belongs to the band above it: exactly 40 is weak, 65 is good and 100 is
    // excellent.
    if (bits < 40)
        return StrengthBand::Poor;
    if (bits < 65)
        return StrengthBand::Weak;
    if (bits < 100)
        return StrengthBand::Good;
    return StrengthBand::Excellent;
}

std::string BandName(StrengthBand band) {
    switch (band) {
    case StrengthBand::Poor:
        return "poor";
    case StrengthBand::Weak:
        return "weak";
    case StrengthBand::Good:
        return "good";
    case StrengthBand::Excellent:
        return "excellent";
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

PassphraseStrength EstimatePassphraseStrength(std::string_view passphrase) {
    // zxcvbn wants a terminated string: a copy, wiped when it goes.
    const SecretText terminated{std::string(passphrase)};
    ZxcMatch_t* info = nullptr;
    // No user words are passed; zxcvbn fills `info` with the parts it recognised.
    const double bits = ZxcvbnMatch(terminated.CString(), nullptr, &info);
    // Owns the list from here on and frees it on return, after WeakestPartHint below has read it.
    const Matches matches(info);
    const StrengthBand band = BandOfBits(bits);
    return {bits, band, IsEasyToGuess(band) ? WeakestPartHint(info) : std::string()};
}

} // namespace velapp
