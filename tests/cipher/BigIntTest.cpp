/*
 * Unit tests for TLbBigInt covering its byte writers, signed arithmetic, modular routines,
 * primality checks and bit operations. Results are checked either as hex byte strings from
 * GetIntStr, lowest byte first, or as decimal through the GMP helpers. Operands are mostly built
 * with SetInt or SetDecimal. Errors are matched by the text of the Exception raised: "No Number"
 * for a number never given a value, and "Division by zero".
 */
#include "BigIntSupport.h"
#include "cipher/Lbbigint.h"
#include "cipher/Lbconst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

TEST(BigInt, NewNumbersHaveTheirCapacityAndNoValue) {
    // A requested capacity of zero or less falls back to 64 bytes.
    for (const auto& [asked, capacity] : {std::pair{0, 64}, {-5, 64}, {8, 8}}) {
        TLbBigInt number(asked);
        EXPECT_EQ(number.GetCapacity(), capacity) << asked;
        EXPECT_EQ(number.GetSize(), 0);
        EXPECT_TRUE(number.getSign());
        EXPECT_EQ(number.GetIntStr(), "");
        // A fresh number has no bytes, and reading it as a value raises rather than treating it as
        // zero.
        EXPECT_EQ(MessageOf([&] { number.IsZero(); }), "No Number");
    }
}

TEST(BigInt, ByteWritersKeepZeroBytesUntilTrim) {
    TLbBigInt number(8);
    const uint8_t oneWithZeroTop[] = {0x01, 0x00};
    number.CopyBuffer(oneWithZeroTop, 2);
    EXPECT_EQ(number.GetSize(), 2);
    // The stored bytes print lowest first, so the zero top byte shows as the trailing 00.
    EXPECT_EQ(number.GetIntStr(), "0100");
    EXPECT_TRUE(number.IsOne());
    number.Shl_(0);
    number.Shr_(-3);
    EXPECT_EQ(number.GetSize(), 2) << "a shift by 0 or less changes nothing";
    number.Trim();
    EXPECT_EQ(number.GetSize(), 1);
    EXPECT_EQ(number.GetIntStr(), "01");
    EXPECT_TRUE(number.IsOne());

    // The low byte is stored first, so 0x12345678 prints as 78563412. GetByteValue counts from 1,
    // and index 0 or an index past the length reads 0.
    number.CopyDWord(0x12345678);
    EXPECT_EQ(number.GetIntStr(), "78563412");
    EXPECT_EQ(number.GetByteValue(1), 0x78);
    EXPECT_EQ(number.GetByteValue(4), 0x12);
    EXPECT_EQ(number.GetByteValue(5), 0);
    EXPECT_EQ(number.GetByteValue(0), 0);

    number.CopyWord(0x0007);
    EXPECT_EQ(number.GetIntStr(), "0700");
    number.CopyByte(0);
    EXPECT_EQ(number.GetIntStr(), "00");
    number.Trim();
    EXPECT_EQ(number.GetSize(), 1) << "Trim keeps one zero byte";
}

TEST(BigInt, AppendAndPrependWriteAboveOrOverTheUsedBytes) {
    TLbBigInt number(4);
    TLbBigInt other(4);
    number.CopyWord(0x2211);
    // Each Append writes above the current top byte, giving 11 22 33 44 55 66 77 88 99 AA 00. The
    // capacity of 4 grows to hold the 11 bytes.
    number.AppendByte(0x33);
    number.AppendWord(0x5544);
    number.AppendDWord(0x99887766);
    const uint8_t tail[] = {0xAA, 0x00};
    number.AppendBuffer(tail, 2);
    EXPECT_EQ(number.GetIntStr(), "112233445566778899AA00");
    EXPECT_GE(number.GetCapacity(), 11);

    // Prepend writes over the lowest bytes without shifting or lengthening. F0 replaces 11, then
    // E1 E2 replace F0 22, and later D1..D4 replace bytes 1 to 4.
    number.PrependByte(0xF0);
    number.PrependWord(0xE2E1);
    EXPECT_EQ(number.GetIntStr(), "E1E233445566778899AA00");
    const uint8_t head[] = {1, 2, 3};
    number.PrependBuffer(head, 3);
    number.PrependDWord(0xD4D3D2D1);
    EXPECT_EQ(number.GetIntStr(), "D1D2D3D45566778899AA00");

    other.CopyBuffer(head, 3);
    // number now holds two bytes, so prepending the three-byte other lengthens it to 3.
    number.CopyWord(0xBBAA);
    number.Prepend(other);
    EXPECT_EQ(number.GetIntStr(), "010203") << "Prepend grows the length when B is longer";
    number.Append(other);
    EXPECT_EQ(number.GetIntStr(), "010203010203");
    // Appending a number to itself doubles its 6 bytes to 12.
    number.Append(number);
    EXPECT_EQ(number.GetSize(), 12);
}

TEST(BigInt, CopyTakesTheHeldBytesAndAPositiveSign) {
    TLbBigInt source(8), target(8);
    const uint8_t bytes[] = {5, 0, 0};
    source.CopyBuffer(bytes, 3);
    source.setSign(false);
    // Copy takes every stored byte, high zeros included, but not the negative sign.
    target.Copy(source);
    EXPECT_EQ(target.GetIntStr(), "050000");
    EXPECT_TRUE(target.getSign());
    target.CopyLen(source, 2);
    EXPECT_EQ(target.GetIntStr(), "0500");
    target.CopyLen(source, 10);
    EXPECT_EQ(target.GetSize(), 3) << "no more than B holds";
    TLbBigInt empty(8);
    target.Copy(empty);
    EXPECT_EQ(target.GetSize(), 0);

    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // ToBuffer writes at most the requested count and returns how many it wrote. Here it writes 2
    // of the 3 bytes, leaving out[2] untouched, and then all 3 when 4 are allowed.
    EXPECT_EQ(source.ToBuffer(out, 2), 2);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0xEE);
    EXPECT_EQ(source.ToBuffer(out, 4), 3);
}

TEST(BigInt, SignedComparison) {
    struct Case {
        int64_t a, b;
        int compare, abs;
    };
    // compare is the expected signed Compare result and abs the result of comparing magnitudes. -7
    // against 7 differs only in sign, so Abs reports them equal.
    for (const Case c : {Case{-5, -3, -1, 1},
                         {-5, 3, -1, 1},
                         {5, -3, 1, 1},
                         {3, 5, -1, -1},
                         {-3, -5, 1, -1},
                         {7, 7, 0, 0},
                         {-7, 7, -1, 0},
                         {0, 0, 0, 0}}) {
        TLbBigInt a(8), b(8);
        SetInt(a, c.a);
        SetInt(b, c.b);
        EXPECT_EQ(a.Compare(b), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(a.Abs(b), c.abs) << c.a << " vs " << c.b;
    }
    TLbBigInt untrimmed(8), three(8);
    const uint8_t threeWithZeros[] = {3, 0, 0, 0};
    untrimmed.CopyBuffer(threeWithZeros, 4);
    SetInt(three, 3);
    // Compare ignores high zero bytes but does not trim the number it reads.
    EXPECT_EQ(untrimmed.Compare(three), 0) << "comparisons look at the trimmed value";
    EXPECT_EQ(untrimmed.GetSize(), 4);
}

TEST(BigInt, DivisionSigns) {
    struct Case {
        int64_t a, b, quotient, remainder;
    };
    // Quotients truncate toward zero. The remainder is that of the magnitudes and is positive in
    // every case listed: 7 / -2 gives -3 and 7 mod -2 gives 1, and -7 mod 2 also gives 1.
    for (const Case c : {Case{7, -2, -3, 1},
                         {-7, 2, -3, 1},
                         {-7, -2, 3, 1},
                         {7, 2, 3, 1},
                         {1234, 10, 123, 4},
                         {5, 7, 0, 5},
                         {-5, 1, -5, 0}}) {
        TLbBigInt a(8), b(8), r(8);
        SetInt(a, c.a);
        SetInt(b, c.b);
        SetInt(r, c.a);
        a.Divide(b);
        r.Modulus(b);
        EXPECT_EQ(Text(a), std::to_string(c.quotient)) << c.a << " / " << c.b;
        EXPECT_EQ(Text(r), std::to_string(c.remainder)) << c.a << " mod " << c.b;
        EXPECT_TRUE(r.getSign());
    }
    TLbBigInt n(8);
    SetInt(n, 1234);
    n.ModByte(10);
    EXPECT_EQ(Text(n), "4");
    SetInt(n, 1234);
    n.DivideByte(10);
    EXPECT_EQ(Text(n), "123");
    SetInt(n, 20);
    n.ModByte(10);
    EXPECT_EQ(Text(n), "0") << "ModByte never leaves a multiple of the byte";
}

TEST(BigInt, ZeroResultsArePositive) {
    // Each way of reaching zero below leaves the sign positive: subtraction, multiplying by zero,
    // a quotient truncated to zero, and a right shift past every bit.
    TLbBigInt a(8), b(8);
    SetInt(a, -5);
    SetInt(b, -5);
    a.Subtract(b);
    EXPECT_TRUE(a.getSign());
    EXPECT_TRUE(a.IsZero());
    SetInt(a, -5);
    SetInt(b, 0);
    a.Multiply(b);
    EXPECT_TRUE(a.getSign());
    SetInt(a, -1);
    SetInt(b, 2);
    a.Divide(b);
    EXPECT_TRUE(a.getSign());
    EXPECT_EQ(a.Compare(b), -1);
    SetInt(a, -255);
    // 255 is 0xFF, so an 8-bit shift leaves a single zero byte.
    a.Shr_(8);
    EXPECT_TRUE(a.getSign());
    EXPECT_EQ(a.GetIntStr(), "00");
}

TEST(BigInt, ByteArithmetic) {
    TLbBigInt n(2);
    SetInt(n, 250);
    // 250 + 10 = 260 = 0x104, stored as 04 01. That still fits the capacity of 2, so the capacity
    // stays unchanged.
    n.AddByte(10);
    EXPECT_EQ(n.GetIntStr(), "0401");
    EXPECT_EQ(n.GetCapacity(), 2);
    n.SubtractByte(255);
    EXPECT_EQ(Text(n), "5");
    // 5 - 7 crosses zero, so the sign flips and the magnitude becomes 2.
    n.SubtractByte(7);
    EXPECT_EQ(Text(n), "-2");
    n.MultiplyByte(200);
    EXPECT_EQ(Text(n), "-400");
    // -400 / 3 truncates toward zero to -133.
    n.DivideByte(3);
    EXPECT_EQ(Text(n), "-133");
    n.MultiplyByte(0);
    EXPECT_EQ(n.GetIntStr(), "00");
    EXPECT_TRUE(n.getSign());
}

TEST(BigInt, CapacityGrowsOnlyWhenAResultDoesNotFit) {
    TLbBigInt a(8), b(8);
    const std::vector<uint8_t> full(8, 0xFF);
    // Eight 0xFF bytes are 2^64 - 1, and subtracting 1 fits in place.
    a.CopyBuffer(full.data(), 8);
    a.SubtractByte(1);
    EXPECT_EQ(a.GetCapacity(), 8);
    b.CopyBuffer(full.data(), 8);
    // (2^64 - 2)(2^64 - 1) needs 128 bits, so the product grows to 16 bytes.
    a.Multiply(b);
    EXPECT_EQ(a.GetSize(), 16);
    EXPECT_GE(a.GetCapacity(), 16);
    // A 64-bit shift moves the eight bytes up by eight, giving 16.
    b.Shl_(64);
    EXPECT_EQ(b.GetSize(), 16);
    EXPECT_GE(b.GetCapacity(), 16);
}

TEST(BigInt, PowerAndMod) {
    TLbBigInt base(8), exponent(8), modulus(8);
    SetInt(base, 4);
    SetInt(exponent, 13);
    SetInt(modulus, 497);
    // 4^13 = 67108864, and 67108864 - 135027 * 497 = 445.
    base.PowerAndMod(exponent, modulus);
    EXPECT_EQ(Text(base), "445");

    SetInt(base, 12345);
    SetInt(exponent, 0);
    SetInt(modulus, 1);
    base.PowerAndMod(exponent, modulus);
    EXPECT_EQ(Text(base), "1") << "an exponent of zero gives 1";

    SetInt(base, 3);
    SetInt(exponent, 5);
    SetInt(modulus, 0);
    EXPECT_EQ(MessageOf([&] { base.PowerAndMod(exponent, modulus); }), "Division by zero");

    SetInt(base, 3);
    SetInt(modulus, 100);
    // base is passed as both number and exponent: 3^3 mod 100 = 27.
    base.PowerAndMod(base, modulus);
    EXPECT_EQ(Text(base), "27") << "the exponent may be the number itself";
}

TEST(BigInt, ModInv) {
    struct Case {
        int64_t value, modulus;
        bool found;
        const char* inverse;
    };
    // An inverse exists only when value and modulus share no factor. For example 3 * 5 = 15 ≡ 1
    // mod 7, while 6 and 9 share 3. For a negative value, -3 * 2 = -6 ≡ 1 mod 7. A modulus of 1
    // gives 0, and a modulus of 0 gives none.
    for (const Case c : {Case{3, 7, true, "5"},
                         {17, 3120, true, "2753"},
                         {6, 9, false, ""},
                         {12, 18, false, ""},
                         {-3, 7, true, "2"},
                         {1, 2, true, "1"},
                         {10, 7, true, "5"},
                         {5, 1, true, "0"},
                         {5, 0, false, ""}}) {
        TLbBigInt value(8), modulus(8);
        SetInt(value, c.value);
        SetInt(modulus, c.modulus);
        EXPECT_EQ(value.ModInv(modulus), c.found) << c.value << " mod " << c.modulus;
        // On failure the number is left with no bytes rather than keeping its old value.
        if (c.found)
            EXPECT_EQ(Text(value), c.inverse) << c.value << " mod " << c.modulus;
        else
            EXPECT_EQ(value.GetSize(), 0) << "no value is left";
    }
}

TEST(BigInt, NoNumberAndDivisionByZero) {
    TLbBigInt empty(8), two(8), zero(8);
    SetInt(two, 2);
    SetInt(zero, 0);
    // Each call reads the empty number either as an operand or as the target. two is reset after
    // every call so each case starts from 2.
    const std::vector<std::function<void()>> readEmpty = {
        [&] { empty.Add(two); },      [&] { two.Add(empty); },
        [&] { two.Multiply(empty); }, [&] { empty.Divide(two); },
        [&] { two.Modulus(empty); },  [&] { empty.AddByte(1); },
        [&] { empty.Compare(two); },  [&] { two.Abs(empty); },
        [&] { empty.IsOdd(); },       [&] { empty.IsComposite(1); },
        [&] { empty.Shl_(1); },       [&] { two.PowerAndMod(empty, two); },
        [&] { two.ModInv(empty); },
    };
    for (std::size_t i = 0; i < readEmpty.size(); ++i) {
        EXPECT_EQ(MessageOf(readEmpty[i]), "No Number") << "case " << i;
        SetInt(two, 2);
    }
    const std::vector<std::function<void()>> byZero = {
        [&] { two.Divide(zero); }, [&] { two.Modulus(zero); },          [&] { two.DivideByte(0); },
        [&] { two.ModByte(0); },   [&] { two.PowerAndMod(two, zero); },
    };
    for (std::size_t i = 0; i < byZero.size(); ++i) {
        EXPECT_EQ(MessageOf(byZero[i]), "Division by zero") << "case " << i;
        SetInt(two, 2);
    }
    // GetBit answers false for an empty number instead of raising.
    EXPECT_FALSE(empty.GetBit(0));
}

TEST(BigInt, TrialDivisionAndRabinMiller) {
    TLbBigInt n(8);
    // Every prime used for trial division must pass as not composite, even with a single round.
    for (std::size_t i = 0; i < cTrialDivisionPrimes; ++i) {
        SetInt(n, SmallPrimes[i]);
        EXPECT_FALSE(n.IsComposite(1)) << SmallPrimes[i];
    }
    struct Case {
        const char* value;
        bool composite;
    };
    // 4009 = 19 * 211, and 561 = 3 * 11 * 17 passes Fermat's test for every coprime base.
    // 2305843009213693951 is 2^61 - 1, and 2^61 + 1 is divisible by 3. 4044121 is 2011^2. 0, 1 and
    // negative values count as composite.
    for (const Case c : {Case{"4009", true},
                         {"1", true},
                         {"561", true},
                         {"2", false},
                         {"2305843009213693951", false},
                         {"2305843009213693953", true},
                         {"0", true},
                         {"-7", true},
                         {"4", true},
                         {"2011", false},
                         {"4022", true},
                         {"4044121", true}}) {
        SetDecimal(n, c.value);
        EXPECT_EQ(n.IsComposite(20), c.composite) << c.value;
    }
}

TEST(BigInt, RandomPrimeHasExactlyTheCapacityInBytes) {
    for (const int32_t capacity : {8, 2, 1}) {
        for (int i = 0; i < 20; ++i) {
            TLbBigInt prime(capacity);
            prime.RandomPrime(20);
            ASSERT_EQ(prime.GetSize(), capacity);
            EXPECT_TRUE(prime.IsOdd());
            // GetByteValue(capacity) is the top byte. A value of at least 0x80 means the prime
            // uses the full bit length.
            EXPECT_GE(prime.GetByteValue(capacity), 0x80);
            EXPECT_FALSE(prime.IsComposite(20));
            Mpz value;
            ToMpz(value, prime);
            // GMP's own probabilistic test checks the result independently.
            EXPECT_NE(mpz_probab_prime_p(value.get(), 30), 0) << value.Text();
            EXPECT_EQ(prime.GetCapacity(), capacity);
        }
    }
}

TEST(BigInt, RandomSimplePrimeDrawsFromElevenTo17989) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 3000; ++i) {
        TLbBigInt number(64);
        number.RandomSimplePrime();
        ASSERT_EQ(number.GetSize(), 2);
        // The two bytes are read lowest first.
        const auto value =
            static_cast<uint32_t>(number.GetByteValue(1) | (number.GetByteValue(2) << 8));
        // binary_search needs SmallPrimes sorted. Every draw must lie in the range starting at
        // cFirstSimplePrime.
        ASSERT_TRUE(
            std::binary_search(SmallPrimes.begin() + cFirstSimplePrime, SmallPrimes.end(), value))
            << value;
        seen.insert(value);
    }
    // More than 1000 distinct values in 3000 draws shows the choice is spread over the table.
    EXPECT_GT(seen.size(), 1000u);

    TLbBigInt longer(8);
    longer.CopyDWord(0xAABBCCDD);
    longer.RandomSimplePrime();
    // Only the two lowest bytes are written, so the length of 4 and the top byte 0xAA survive.
    EXPECT_EQ(longer.GetSize(), 4) << "written over digits 0 and 1 without clearing";
    EXPECT_EQ(longer.GetByteValue(4), 0xAA);
}

TEST(BigInt, RandomBytesSetsLengthAndCapacity) {
    TLbBigInt number(64);
    // RandomBytes resets the capacity to the requested length, down from 64 here.
    number.RandomBytes(5);
    EXPECT_EQ(number.GetSize(), 5);
    EXPECT_EQ(number.GetCapacity(), 5);
    TLbBigInt other(8);
    other.RandomBytes(5);
    EXPECT_NE(number.GetIntStr(), other.GetIntStr());
}

TEST(BigInt, Shifts) {
    TLbBigInt n(8);
    n.CopyWord(0xFFFF);
    // A shift past every bit leaves one zero byte.
    n.Shr_(100);
    EXPECT_EQ(n.GetIntStr(), "00");
    SetInt(n, -0x1234);
    // Shifts act on the magnitude and keep the sign: 0x1234 << 12 = 0x1234000, and a further >> 16
    // leaves 0x123.
    n.Shl_(12);
    EXPECT_EQ(Text(n), std::to_string(-0x1234000));
    n.Shr_(16);
    EXPECT_EQ(Text(n), std::to_string(-0x123));
}

TEST(BigInt, BitsAndBytewiseOperations) {
    TLbBigInt a(8), b(8);
    a.CopyWord(0x8001);
    // Bits are numbered from 0 at the lowest bit of the lowest byte, so 0x8001 sets bits 0 and 15.
    // Bits outside the number, including -1, read false.
    EXPECT_TRUE(a.GetBit(0));
    EXPECT_FALSE(a.GetBit(1));
    EXPECT_TRUE(a.GetBit(15));
    EXPECT_FALSE(a.GetBit(16));
    EXPECT_FALSE(a.GetBit(-1));

    const uint8_t left[] = {0x0F, 0xF0, 0x00};
    const uint8_t right[] = {0xFF};
    a.CopyBuffer(left, 3);
    a.setSign(false);
    b.CopyBuffer(right, 1);
    // b is one byte, so only the lowest byte changes (0F ^ FF = F0), and the negative sign of a is
    // dropped.
    a.XOR_(b);
    EXPECT_EQ(a.GetIntStr(), "F0F000");
    EXPECT_TRUE(a.getSign());
    // OR with a longer operand extends b to three bytes: FF | F0 gives FF, followed by F0 and 00.
    b.OR_(a);
    EXPECT_EQ(b.GetIntStr(), "FFF000");

    const uint8_t bits[] = {0x01, 0x80, 0x0F};
    a.CopyBuffer(bits, 3);
    a.ReverseBytes();
    EXPECT_EQ(a.GetIntStr(), "0F8001");
    a.CopyBuffer(bits, 3);
    // The whole 24-bit string is reversed, so byte order and the bit order within each byte both
    // flip: 01 80 0F becomes F0 01 80.
    a.ReverseBits();
    EXPECT_EQ(a.GetIntStr(), "F00180");
}

} // namespace
