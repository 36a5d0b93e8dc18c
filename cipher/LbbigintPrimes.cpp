// Prime tests and prime generation of TLbBigInt: trial division, Rabin–Miller and the sieved
// search from a random start.
#include "cipher/Lbbigint.h"

#include "cipher/Lbrandom.h"

#include <algorithm>
#include <array>
#include <vector>

using limbs::Limb;
using limbs::Magnitude;

namespace {

bool IsSmallValue(const Magnitude& value, uint32_t small) {
    return value.size() == 1 && value[0] == small;
}

// Rabin–Miller rounds on an odd w above the trial-division primes; true when all pass.
bool PassesRabinMiller(const Magnitude& w, uint32_t iterations) {
    const Magnitude wMinusOne = limbs::Subtract(w, Magnitude{1});
    const std::size_t twos = limbs::TrailingZeroBits(wMinusOne);
    const Magnitude oddPart = limbs::ShiftRight(wMinusOne, twos);
    const std::size_t witnessBytes = limbs::ToBytes(w).size() / 2 + 1;
    const limbs::Montgomery field(w);
    const Magnitude minusOne = field.ToResidue(wMinusOne);
    TLbRandomGenerator generator;
    TWipedByteVector witnessDigits(witnessBytes);
    for (uint32_t round = 0; round < std::max<uint32_t>(iterations, 1); ++round) {
        Magnitude witness;
        do {
            generator.RandomBytes(witnessDigits.data(), static_cast<uint32_t>(witnessBytes));
            witness = limbs::FromBytes(witnessDigits.data(), witnessBytes);
        } while (limbs::Compare(witness, Magnitude{1}) <= 0 || limbs::Compare(witness, w) >= 0);
        Magnitude z = field.Power(field.ToResidue(witness), oddPart);
        if (z == field.One() || z == minusOne)
            continue;
        for (std::size_t squarings = 1;; ++squarings) {
            if (squarings >= twos)
                return false;
            field.Square(z);
            if (z == minusOne)
                break;
            if (z == field.One())
                return false;
        }
    }
    return true;
}

// Trial division by the primes up to 2003, then Rabin–Miller. A value equal to one of those
// primes is prime; values below 2 are not.
bool IsCompositeValue(const Magnitude& w, uint32_t iterations) {
    if (w.empty() || limbs::IsOne(w))
        return true;
    for (std::size_t i = 0; i < cTrialDivisionPrimes; ++i) {
        if (IsSmallValue(w, SmallPrimes[i]))
            return false;
        if (limbs::ModSmall(w, SmallPrimes[i]) == 0)
            return true;
    }
    return !PassesRabinMiller(w, iterations);
}

// The prime search from one random start, stepping by 2. A sieve over a window of odd offsets
// strikes exactly the candidates that trial division would reject, so only the others pay for
// Rabin–Miller. Returns false when the search ran past `bytes` bytes.
bool SearchFromStart(const Magnitude& start, std::size_t bytes, uint8_t iterations,
                     Magnitude& prime) {
    constexpr std::size_t kWindow = 1024;
    std::array<uint32_t, cTrialDivisionPrimes> residues{};
    for (std::size_t i = 1; i < cTrialDivisionPrimes; ++i)
        residues[i] = limbs::ModSmall(start, SmallPrimes[i]);
    std::vector<bool> struck(kWindow);
    for (uint64_t windowStart = 0;; windowStart += 2 * kWindow) {
        std::fill(struck.begin(), struck.end(), false);
        for (std::size_t i = 1; i < cTrialDivisionPrimes; ++i) {
            const uint64_t p = SmallPrimes[i];
            const uint64_t residue = (residues[i] + windowStart) % p;
            // first j with residue + 2j divisible by p; (p + 1) / 2 is the inverse of 2
            const uint64_t first = (p - residue) % p * ((p + 1) / 2) % p;
            for (uint64_t j = first; j < kWindow; j += p)
                struck[j] = true;
        }
        for (std::size_t j = 0; j < kWindow; ++j) {
            if (struck[j])
                continue;
            Magnitude candidate = limbs::Add(start, Magnitude{windowStart + 2 * j});
            if (limbs::BitLength(candidate) > 8 * bytes)
                return false;
            if (PassesRabinMiller(candidate, iterations)) {
                prime = std::move(candidate);
                return true;
            }
        }
    }
}

// Numbers of one byte are below twice the trial primes, so the sieve does not apply to them.
bool SearchOneByte(const Magnitude& start, uint8_t iterations, Magnitude& prime) {
    for (Limb candidate = start[0]; candidate < 256; candidate += 2) {
        if (!IsCompositeValue(Magnitude{candidate}, iterations)) {
            prime = Magnitude{candidate};
            return true;
        }
    }
    return false;
}

} // namespace

bool TLbBigInt::IsComposite(uint32_t iterations) const {
    RequireValue();
    const Magnitude w = Value();
    // Negative numbers are not prime (and would leave no witness between 1 and w).
    if (!sign_ && !w.empty())
        return true;
    return IsCompositeValue(w, iterations);
}

void TLbBigInt::RandomPrime(uint8_t iterations) {
    const std::size_t bytes = digits_.size();
    TLbRandomGenerator generator;
    TWipedByteVector start(bytes);
    Magnitude prime;
    for (;;) {
        generator.RandomBytes(start.data(), static_cast<uint32_t>(bytes));
        start.front() |= 0x01;
        start.back() |= 0x80;
        const Magnitude from = limbs::FromBytes(start.data(), bytes);
        const bool found = bytes == 1 ? SearchOneByte(from, iterations, prime)
                                      : SearchFromStart(from, bytes, iterations, prime);
        if (found)
            break;
    }
    SetValue(prime, true);
}

void TLbBigInt::RandomSimplePrime() {
    TLbRandomGenerator generator;
    uint16_t index = 0;
    do {
        uint8_t drawn[2];
        generator.RandomBytes(drawn, sizeof drawn);
        index = static_cast<uint16_t>((drawn[0] | (drawn[1] << 8)) & 0x0FFF);
    } while (index < cFirstSimplePrime || index >= SmallPrimes.size());
    PrependWord(static_cast<uint16_t>(SmallPrimes[index]));
}
