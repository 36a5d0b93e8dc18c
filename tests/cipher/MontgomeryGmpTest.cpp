// The Montgomery kernels against GMP on random operands of every size from 1 to 32 limbs, each
// with the processor's multiply extensions (where it has them) and with the portable code.
#include "BigIntSupport.h"
#include "cipher/LbLimbs.h"
#include "support/SeededRandom.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using limbs::Magnitude;
using limbs::Montgomery;

// Imports the limbs least significant first (order -1), each in native byte order (endian 0), so
// GMP sees the value the limbs encode.
void ToMpz(Mpz& out, const Magnitude& value) {
    mpz_import(out.get(), value.size(), -1, sizeof(limbs::Limb), 0, 0, value.data());
}

class MontgomeryAgainstGmp : public ::testing::Test {
protected:
    // n limbs with the top one not zero; sometimes all ones, so every carry is taken.
    Magnitude RandomLimbs(std::size_t n) {
        Magnitude value(n);
        const bool allOnes = random_() % 4 == 0;
        for (auto& limb : value)
            limb = allOnes ? ~limbs::Limb{0} : random_();
        if (!value.empty() && value.back() == 0)
            value.back() = 1;
        return value;
    }

    // Below the modulus; sometimes the largest such value.
    Magnitude RandomBelow(const Magnitude& modulus) {
        // Modulus minus one is the largest residue and tests the top of the range; otherwise an
        // n-limb random value is reduced into range.
        if (random_() % 4 == 0)
            return limbs::Subtract(modulus, Magnitude{1});
        return limbs::Mod(RandomLimbs(modulus.size()), modulus);
    }

    static void ExpectEqual(const Magnitude& ours, const Mpz& expected, const std::string& what) {
        Mpz got;
        ToMpz(got, ours);
        ASSERT_EQ(mpz_cmp(got.get(), expected.get()), 0)
            << what << ": ours " << got.Text() << ", GMP " << expected.Text();
    }

    TSeededRandom random_;
};

TEST_F(MontgomeryAgainstGmp, PowersAndSquaresOfEverySize) {
    SCOPED_TRACE(random_.Trace());
    for (std::size_t n = 1; n <= 32; ++n) {
        // Sizes 8 and 16 get ten times as many trials as the other sizes.
        const int trials = n == 8 || n == 16 ? 60 : 6;
        for (int trial = 0; trial < trials; ++trial) {
            Magnitude modulus = RandomLimbs(n);
            // Montgomery reduction needs an odd modulus; setting bit 0 leaves the top limb, and so
            // the size, unchanged.
            modulus[0] |= 1;
            const Magnitude base = RandomBelow(modulus);
            // The exponent has from 1 to min(n, 4) limbs, for example 1 to 3 limbs when n is 3.
            const Magnitude exponent = RandomLimbs(1 + random_() % std::min<std::size_t>(n, 4));
            Mpz m, b, e, power, square;
            ToMpz(m, modulus);
            ToMpz(b, base);
            ToMpz(e, exponent);
            mpz_powm(power.get(), b.get(), e.get(), m.get());
            mpz_mul(square.get(), b.get(), b.get());
            mpz_mod(square.get(), square.get(), m.get());

            const Montgomery fastest(modulus, Montgomery::Kernels::Fastest);
            const Montgomery portable(modulus, Montgomery::Kernels::Portable);
            const std::string what = std::to_string(n) + " limbs, trial " + std::to_string(trial);
            const Magnitude fastestPower = fastest.Power(fastest.ToResidue(base), exponent);
            // The two kernels are compared directly in Montgomery form; only the fastest result is
            // then checked against GMP, and the equality covers the portable one.
            ASSERT_EQ(fastestPower, portable.Power(portable.ToResidue(base), exponent)) << what;
            ExpectEqual(fastest.FromResidue(fastestPower), power, what + " power");
            for (const Montgomery* context : {&fastest, &portable}) {
                Magnitude residue = context->ToResidue(base);
                // Square works in place on the residue, so each context converts its own copy of
                // the base first.
                context->Square(residue);
                ExpectEqual(context->FromResidue(residue), square, what + " square");
            }
        }
    }
}

} // namespace
