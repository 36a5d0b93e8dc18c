// TLbBigInt against GMP on random signed operands of random sizes.
#include "BigIntSupport.h"
#include "cipher/Lbbigint.h"
#include "support/SeededRandom.h"

#include <gtest/gtest.h>

namespace {

// The fixture holds one seeded random source; Pick and RandomOperand draw from it, and
// SCOPED_TRACE prints its trace so that a failing run can be repeated.
class BigIntAgainstGmp : public ::testing::Test {
protected:
    // Sizes from 0 to 300 bytes, small ones often; a size of 0 is a number without value.
    // Top bytes are sometimes zero (untrimmed) and runs of 00 or FF bytes test the carries.
    void RandomOperand(TLbBigInt& number, int maxBytes = 300) {
        // A quarter of operands get 0 to 8 bytes and the rest 0 to maxBytes, so empty and tiny
        // numbers come up often.
        const int size = Pick(4) == 0 ? Pick(9) : Pick(maxBytes + 1);
        std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
        // One operand in eight is all 0xFF bytes and one in eight has each byte either 00 or FF;
        // the rest are random bytes.
        const int style = Pick(8);
        for (auto& b : bytes)
            b = style == 0   ? 0xFF
                : style == 1 ? static_cast<uint8_t>(Pick(2) * 0xFF)
                             : static_cast<uint8_t>(random_());
        // The last byte is the top one, so setting it to zero leaves a multi-byte operand
        // untrimmed in about one case in six.
        if (size > 1 && Pick(6) == 0)
            bytes.back() = 0;
        number.CopyBuffer(bytes.data(), size);
        // A true sign means positive, as ExpectSame expects of zero, so half the operands are
        // positive.
        number.setSign(Pick(2) == 0);
    }
    int Pick(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }

    // Our result must equal GMP's, be trimmed, and carry a positive sign when it is zero.
    static void ExpectSame(const TLbBigInt& ours, const Mpz& expected, const std::string& what) {
        Mpz got;
        ToMpz(got, ours);
        ASSERT_EQ(mpz_cmp(got.get(), expected.get()), 0)
            << what << ": ours " << got.Text() << ", GMP " << expected.Text();
        // The trimmed size is the bit length rounded up to whole bytes; for example 256 has 9 bits
        // and needs 2 bytes, and zero still keeps one byte.
        const std::size_t bytes =
            mpz_sgn(expected.get()) == 0 ? 1 : (mpz_sizeinbase(expected.get(), 2) + 7) / 8;
        ASSERT_EQ(ours.GetSize(), static_cast<int32_t>(bytes)) << what << " is not trimmed";
        ASSERT_TRUE(mpz_sgn(expected.get()) != 0 || ours.getSign()) << what << ": negative zero";
    }

    TSeededRandom random_;
};

enum class Op { Add, Subtract, Multiply, Divide, Modulus };

TEST_F(BigIntAgainstGmp, ArithmeticOnSignedOperands) {
    SCOPED_TRACE(random_.Trace());
    for (int i = 0; i < 5000; ++i) {
        TLbBigInt a(64), b(64);
        RandomOperand(a);
        RandomOperand(b);
        const Op op = static_cast<Op>(Pick(5));
        Mpz x, y, expected;
        ToMpz(x, a);
        ToMpz(y, b);
        const std::string what = "case " + std::to_string(i) + " op " +
                                 std::to_string(static_cast<int>(op)) + " on " + x.Text() + ", " +
                                 y.Text();
        // An operand with no bytes reports "No Number", and this takes priority over division by
        // zero.
        const bool noValue = a.GetSize() == 0 || b.GetSize() == 0;
        const bool byZero = (op == Op::Divide || op == Op::Modulus) && mpz_sgn(y.get()) == 0;
        // MessageOf runs the call and yields the thrown message, or an empty string when nothing
        // is thrown.
        const std::string message = MessageOf([&] {
            switch (op) {
            case Op::Add:
                a.Add(b);
                break;
            case Op::Subtract:
                a.Subtract(b);
                break;
            case Op::Multiply:
                a.Multiply(b);
                break;
            case Op::Divide:
                a.Divide(b);
                break;
            case Op::Modulus:
                a.Modulus(b);
                break;
            }
        });
        if (noValue || byZero) {
            ASSERT_EQ(message, noValue ? "No Number" : "Division by zero") << what;
            continue;
        }
        ASSERT_EQ(message, "") << what;
        switch (op) {
        case Op::Add:
            mpz_add(expected.get(), x.get(), y.get());
            break;
        case Op::Subtract:
            mpz_sub(expected.get(), x.get(), y.get());
            break;
        case Op::Multiply:
            mpz_mul(expected.get(), x.get(), y.get());
            break;
        case Op::Divide:
            // tdiv truncates toward zero, so Divide must do the same: -7 / 2 gives -3.
            mpz_tdiv_q(expected.get(), x.get(), y.get());
            break;
        case Op::Modulus:
            // Modulus is compared on absolute values, so the result never depends on the signs: -7
            // mod 3 gives 1.
            mpz_abs(x.get(), x.get());
            mpz_abs(y.get(), y.get());
            mpz_mod(expected.get(), x.get(), y.get());
            break;
        }
        ExpectSame(a, expected, what);
    }
}

TEST_F(BigIntAgainstGmp, ByteOperations) {
    SCOPED_TRACE(random_.Trace());
    for (int i = 0; i < 3000; ++i) {
        TLbBigInt a(64);
        RandomOperand(a);
        if (a.GetSize() == 0)
            continue;
        const auto byte = static_cast<uint8_t>(Pick(256));
        const int op = Pick(5);
        Mpz x, expected;
        ToMpz(x, a);
        const std::string what = "case " + std::to_string(i) + " op " + std::to_string(op) +
                                 " on " + x.Text() + ", " + std::to_string(byte);
        // Only dividing or taking a remainder by zero must throw; adding, subtracting or
        // multiplying by 0 goes ahead.
        if (byte == 0 && op >= 3) {
            ASSERT_EQ(MessageOf([&] { op == 3 ? a.DivideByte(0) : a.ModByte(0); }),
                      "Division by zero");
            continue;
        }
        switch (op) {
        case 0:
            // The comma operator runs our operation and GMP's one after the other.
            a.AddByte(byte), mpz_add_ui(expected.get(), x.get(), byte);
            break;
        case 1:
            a.SubtractByte(byte), mpz_sub_ui(expected.get(), x.get(), byte);
            break;
        case 2:
            a.MultiplyByte(byte), mpz_mul_ui(expected.get(), x.get(), byte);
            break;
        case 3:
            a.DivideByte(byte), mpz_tdiv_q_ui(expected.get(), x.get(), byte);
            break;
        default:
            // ModByte is checked on the absolute value, like Modulus.
            a.ModByte(byte);
            mpz_abs(x.get(), x.get());
            mpz_mod_ui(expected.get(), x.get(), byte);
        }
        ExpectSame(a, expected, what);
    }
}

TEST_F(BigIntAgainstGmp, ShiftsAndComparisons) {
    SCOPED_TRACE(random_.Trace());
    for (int i = 0; i < 2000; ++i) {
        TLbBigInt a(64), b(64);
        RandomOperand(a);
        RandomOperand(b);
        if (a.GetSize() == 0 || b.GetSize() == 0)
            continue;
        Mpz x, y, expected;
        ToMpz(x, a);
        ToMpz(y, b);
        const std::string what = "case " + std::to_string(i) + " on " + x.Text() + ", " + y.Text();
        const int compare = mpz_cmp(x.get(), y.get());
        // mpz_cmp only promises a sign, so it is reduced to -1, 0 or 1 before comparing it with
        // Compare's result.
        ASSERT_EQ(a.Compare(b), (compare > 0) - (compare < 0)) << what;
        const int abs = mpz_cmpabs(x.get(), y.get());
        // Abs compares magnitudes, ignoring both signs.
        ASSERT_EQ(a.Abs(b), (abs > 0) - (abs < 0)) << what;
        const bool negative = mpz_sgn(x.get()) < 0;
        mpz_abs(x.get(), x.get());
        const int bits = 1 + Pick(700); // a shift by 0 keeps the bytes as they are held
        if (Pick(2) == 0) {
            a.Shl_(bits);
            mpz_mul_2exp(expected.get(), x.get(), static_cast<mp_bitcnt_t>(bits));
        } else {
            a.Shr_(bits);
            // Shifts act on the magnitude and floor it, and the sign is put back after: -5 shifted
            // right by 1 gives -2, not -3. A result of zero must still be positive.
            mpz_fdiv_q_2exp(expected.get(), x.get(), static_cast<mp_bitcnt_t>(bits));
        }
        if (negative)
            mpz_neg(expected.get(), expected.get());
        ExpectSame(a, expected, what + " shifted by " + std::to_string(bits));
    }
}

TEST_F(BigIntAgainstGmp, PowerAndMod) {
    SCOPED_TRACE(random_.Trace());
    for (int i = 0; i < 1500; ++i) {
        TLbBigInt base(64), exponent(64), modulus(64);
        RandomOperand(base);
        // Full-size exponents on a tenth of the cases keep the run short.
        RandomOperand(exponent, i % 10 == 0 ? 300 : 24);
        RandomOperand(modulus, i % 10 == 0 ? 300 : 140);
        if (base.GetSize() == 0 || exponent.GetSize() == 0 || modulus.GetSize() == 0)
            continue;
        Mpz x, e, m, expected;
        ToMpz(x, base);
        ToMpz(e, exponent);
        ToMpz(m, modulus);
        const std::string what =
            "case " + std::to_string(i) + ": " + x.Text() + " ^ " + e.Text() + " mod " + m.Text();
        // A zero exponent yields 1 whatever the modulus, even 0 or 1, so it is checked before the
        // zero modulus.
        if (mpz_sgn(e.get()) == 0) {
            base.PowerAndMod(exponent, modulus);
            mpz_set_ui(expected.get(), 1);
            ExpectSame(base, expected, what);
            continue;
        }
        if (mpz_sgn(m.get()) == 0) {
            ASSERT_EQ(MessageOf([&] { base.PowerAndMod(exponent, modulus); }), "Division by zero");
            continue;
        }
        base.PowerAndMod(exponent, modulus);
        // The expected value drops all three signs, so PowerAndMod must work on magnitudes.
        mpz_abs(x.get(), x.get());
        mpz_abs(e.get(), e.get());
        mpz_abs(m.get(), m.get());
        mpz_powm(expected.get(), x.get(), e.get(), m.get());
        ExpectSame(base, expected, what);
    }
}

TEST_F(BigIntAgainstGmp, ModInv) {
    SCOPED_TRACE(random_.Trace());
    int found = 0;
    for (int i = 0; i < 2000; ++i) {
        TLbBigInt value(64), modulus(64);
        RandomOperand(value);
        RandomOperand(modulus);
        if (value.GetSize() == 0 || modulus.GetSize() == 0)
            continue;
        Mpz x, m, expected;
        ToMpz(x, value);
        ToMpz(m, modulus);
        if (mpz_cmpabs_ui(m.get(), 1) <= 0)
            continue; // GMP leaves moduli 0 and 1 undefined; the fixed cases cover them
        const std::string what = "case " + std::to_string(i) + ": " + x.Text() + " mod " + m.Text();
        const bool exists = mpz_invert(expected.get(), x.get(), m.get()) != 0;
        // ModInv reports whether an inverse exists; mpz_invert gives it in the range 0 to |m| - 1.
        ASSERT_EQ(value.ModInv(modulus), exists) << what;
        if (exists) {
            ExpectSame(value, expected, what);
            ++found;
        } else {
            // When no inverse exists, the value must be left with no bytes.
            ASSERT_EQ(value.GetSize(), 0) << what;
        }
    }
    // More than 100 inverses found keeps the success path from going almost unchecked.
    EXPECT_GT(found, 100);
}

// Random numbers, primes, products of two primes above the trial divisors, and Carmichael
// numbers (6k+1)(12k+1)(18k+1) whose factors all lie above 2003, which only Rabin–Miller
// exposes.
TEST_F(BigIntAgainstGmp, IsComposite) {
    SCOPED_TRACE(random_.Trace());
    // GMP's own random state is seeded from the fixture's source, so the generated primes repeat
    // with the same trace.
    gmp_randstate_t state;
    gmp_randinit_default(state);
    gmp_randseed_ui(state, static_cast<unsigned long>(random_()));
    std::vector<std::string> candidates;
    for (int i = 0; i < 600; ++i) {
        TLbBigInt number(64);
        RandomOperand(number, 1 + i % 120);
        if (number.GetSize() == 0)
            continue;
        // Only positive numbers are tested; sizes of 1 to 120 bytes cycle over the loop.
        number.setSign(true);
        candidates.push_back(Text(number));
    }
    for (int i = 0; i < 150; ++i) {
        Mpz p, q, product;
        mpz_urandomb(p.get(), state, static_cast<mp_bitcnt_t>(2 + Pick(300)));
        mpz_nextprime(p.get(), p.get());
        candidates.push_back(p.Text());
        mpz_urandomb(q.get(), state, static_cast<mp_bitcnt_t>(12 + Pick(120)));
        mpz_nextprime(q.get(), q.get());
        // p is replaced by the next prime above q, so each product has two prime factors lying
        // close together.
        mpz_nextprime(p.get(), q.get());
        mpz_mul(product.get(), p.get(), q.get());
        candidates.push_back(product.Text());
    }
    // Starting at k = 334 makes the smallest factor 6k + 1 = 2005, above 2003; k rises until five
    // values make all three factors prime.
    for (unsigned long k = 334, found = 0; found < 5; ++k) {
        Mpz a, b, c, product;
        mpz_set_ui(a.get(), 6 * k + 1);
        mpz_set_ui(b.get(), 12 * k + 1);
        mpz_set_ui(c.get(), 18 * k + 1);
        if (!mpz_probab_prime_p(a.get(), 30) || !mpz_probab_prime_p(b.get(), 30) ||
            !mpz_probab_prime_p(c.get(), 30))
            continue;
        mpz_mul(product.get(), a.get(), b.get());
        mpz_mul(product.get(), product.get(), c.get());
        candidates.push_back(product.Text());
        ++found;
    }
    gmp_randclear(state);

    int primes = 0;
    for (const auto& text : candidates) {
        TLbBigInt number(64);
        SetDecimal(number, text.c_str());
        Mpz value(text.c_str());
        // mpz_probab_prime_p returns 0 only for numbers it has proved composite; 30 rounds make a
        // wrong "prime" very unlikely.
        const bool composite = mpz_probab_prime_p(value.get(), 30) == 0;
        primes += composite ? 0 : 1;
        ASSERT_EQ(number.IsComposite(20), composite) << text;
    }
    // The 150 primes pushed above give most of the more than 100 primes needed.
    EXPECT_GT(primes, 100);
}

// Stepping mpz_nextprime up from 1 gives 2, 3, 5 and so on, and each entry of SmallPrimes must
// match the next one in order.
TEST(SmallPrimes, AreTheFirst2064Primes) {
    Mpz p;
    mpz_set_ui(p.get(), 1);
    for (const uint32_t prime : SmallPrimes) {
        mpz_nextprime(p.get(), p.get());
        ASSERT_EQ(mpz_get_ui(p.get()), prime);
    }
}

} // namespace
