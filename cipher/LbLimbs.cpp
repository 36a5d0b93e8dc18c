/*
 * Implements unsigned multi-precision arithmetic on Magnitude vectors of 64-bit limbs, least
 * significant first, kept normalized (no zero top limbs, zero is empty) except inside the
 * Montgomery code, which pads residues to exactly n limbs. Addition, subtraction, schoolbook
 * multiplication, shifts and Knuth division build Mod, ModInverse and PowerMod. For an odd modulus
 * PowerMod uses a Montgomery context, which precomputes the negated limb inverse, R^2 mod m and R
 * mod m for R = 2^(64n), and picks a product-scanning kernel by limb count. All kernel calls on
 * one context share its scratch buffer.
 */
#include "cipher/LbLimbs.h"

#include "cipher/LbMontgomeryX86.h"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <utility>

namespace limbs {

namespace {

using Wide = unsigned __int128;

constexpr Limb Low(Wide value) {
    return static_cast<Limb>(value);
}
constexpr Limb High(Wide value) {
    return static_cast<Limb>(value >> 64);
}

// a >= b over n limbs.
bool NotBelow(const Limb* a, const Limb* b, std::size_t n) {
    for (std::size_t i = n; i-- > 0;) {
        if (a[i] != b[i])
            return a[i] > b[i];
    }
    return true;
}

// out = a - b over n limbs; returns the borrow.
Limb SubtractLimbs(Limb* out, const Limb* a, const Limb* b, std::size_t n) {
    Limb borrow = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Limb difference = a[i] - b[i];
        // The borrow out is set when either the limb subtraction or taking the incoming borrow
        // wraps; e.g. 0 - 0 with borrow in 1 gives 2^64-1 and borrow out 1.
        const Limb nextBorrow = (a[i] < b[i]) | (difference < borrow);
        out[i] = difference - borrow;
        borrow = nextBorrow;
    }
    return borrow;
}

// The Montgomery kernels, in product scanning: each column of a * b and of q * m is summed in a
// three-limb accumulator, so partial products never go through memory. N is the limb count
// when it is known at compile time (so the loops unroll), 0 for any count given at run time.
// q is scratch of n limbs for the quotient digits.

// A column sum: acc holds the low two limbs, top the third.
struct Column {
    Wide acc = 0;
    Limb top = 0;

    void MultiplyAdd(Limb a, Limb b) {
        // A 64x64 product is below 2^128, so it fits acc; the overflow bit of the addition carries
        // into top.
        top += __builtin_add_overflow(acc, static_cast<Wide>(a) * b, &acc);
    }
    void Add(const Column& other) {
        top += other.top + __builtin_add_overflow(acc, other.acc, &acc);
    }
    void Double() {
        top = (top << 1) | static_cast<Limb>(acc >> 127);
        acc <<= 1;
    }
    // Hands out the lowest limb and moves to the next column.
    Limb Shift() {
        const Limb low = Low(acc);
        // The two remaining limbs move down one place, so this column's carry becomes the low part
        // of the next column.
        acc = (acc >> 64) | (static_cast<Wide>(top) << 64);
        top = 0;
        return low;
    }
};

// out = (value of `high` limbs with the carry limb) minus m when that is not below m. The value
// is below 2m.
void FinalSubtract(Limb* out, const Limb* high, Limb carry, const Limb* m, std::size_t n) {
    // Because the value is below 2m, at most one subtraction of m brings it below m.
    if (carry != 0 || NotBelow(high, m, n))
        SubtractLimbs(out, high, m, n);
    else
        std::copy(high, high + n, out);
}

// The q * m terms of column i, choosing q[i] in the low columns so the column's low limb
// vanishes. Shared by multiplication and squaring.
template <std::size_t N>
void ReduceColumn(Column& column, std::size_t i, Limb* q, const Limb* m, Limb inverse,
                  std::size_t n) {
    if (i < n) {
        for (std::size_t j = 0; j < i; ++j)
            column.MultiplyAdd(q[j], m[i - j]);
        // inverse is -m^-1 mod 2^64, so adding q[i]*m[0] makes the column's low limb 0 mod 2^64;
        // Shift then discards that zero, dividing by 2^64 once per low column.
        q[i] = Low(column.acc) * inverse;
        column.MultiplyAdd(q[i], m[0]);
    } else {
        // In the high columns only the q terms with both indices below n remain: j runs from i-n+1
        // to n-1.
        for (std::size_t j = i - n + 1; j < n; ++j)
            column.MultiplyAdd(q[j], m[i - j]);
    }
}

// Runs the 2n - 1 columns of a product whose terms addTerms(i, column) adds to column i,
// reducing as it goes, and leaves the reduced result in out.
template <std::size_t N, typename Terms>
void ReduceColumns(Limb* out, const Limb* m, Limb inverse, std::size_t runtimeN, Limb* q,
                   Terms addTerms) {
    const std::size_t n = N ? N : runtimeN;
    Limb result[N ? N : 1];
    // With a run-time count the high limbs go into the scratch right after q, so the scratch needs
    // at least 2n limbs.
    Limb* high = N ? result : q + n;
    Column column;
    // Columns 0..n-1 shift out zeros, columns n..2n-2 give high limbs 0..n-2, and the two limbs
    // left in the accumulator give high[n-1] and the carry.
    for (std::size_t i = 0; i < 2 * n - 1; ++i) {
        addTerms(i, column);
        ReduceColumn<N>(column, i, q, m, inverse, n);
        const Limb low = column.Shift();
        if (i >= n)
            high[i - n] = low;
    }
    high[n - 1] = column.Shift();
    // out is written only here, after every read of the inputs, so out may be the same array as a
    // or b.
    FinalSubtract(out, high, column.Shift(), m, n);
}

template <std::size_t N>
void MontgomeryMultiply(Limb* out, const Limb* a, const Limb* b, const Limb* m, Limb inverse,
                        std::size_t runtimeN, Limb* q) {
    const std::size_t n = N ? N : runtimeN;
    ReduceColumns<N>(out, m, inverse, n, q, [&](std::size_t i, Column& column) {
        // j runs over max(0, i-n+1)..min(i, n-1); e.g. n = 4, i = 5 adds a[2]*b[3] and a[3]*b[2].
        for (std::size_t j = i < n ? 0 : i - n + 1; j <= i && j < n; ++j)
            column.MultiplyAdd(a[j], b[i - j]);
    });
}

// Each cross product of a column once, doubled, plus the square on the diagonal.
template <std::size_t N>
void MontgomerySquare(Limb* out, const Limb* a, const Limb* m, Limb inverse, std::size_t runtimeN,
                      Limb* q) {
    const std::size_t n = N ? N : runtimeN;
    ReduceColumns<N>(out, m, inverse, n, q, [&](std::size_t i, Column& column) {
        Column cross;
        // j stays below i/2, so each unordered pair is summed once; e.g. n = 4, i = 4 adds
        // a[1]*a[3], doubled, then a[2]^2 on the diagonal.
        for (std::size_t j = i < n ? 0 : i - n + 1; 2 * j < i; ++j)
            cross.MultiplyAdd(a[j], a[i - j]);
        cross.Double();
        if (i % 2 == 0)
            cross.MultiplyAdd(a[i / 2], a[i / 2]);
        column.Add(cross);
    });
}

using MulKernel = void (*)(Limb*, const Limb*, const Limb*, const Limb*, Limb, std::size_t, Limb*);
using SqrKernel = void (*)(Limb*, const Limb*, const Limb*, Limb, std::size_t, Limb*);

// Unrolled kernels up to 16 limbs (1024-bit keys); entry 0 is the general one.
constexpr std::size_t kUnrolledLimbs = 16;

template <std::size_t... I> constexpr auto MakeMulKernels(std::index_sequence<I...>) {
    // Entry k is the kernel unrolled for k limbs; entry 0, MontgomeryMultiply<0>, loops over a
    // run-time count.
    return std::array<MulKernel, sizeof...(I)>{&MontgomeryMultiply<I>...};
}
template <std::size_t... I> constexpr auto MakeSqrKernels(std::index_sequence<I...>) {
    return std::array<SqrKernel, sizeof...(I)>{&MontgomerySquare<I>...};
}
constexpr auto kMulKernels = MakeMulKernels(std::make_index_sequence<kUnrolledLimbs + 1>{});
constexpr auto kSqrKernels = MakeSqrKernels(std::make_index_sequence<kUnrolledLimbs + 1>{});

#if defined(__x86_64__)
// Adapters giving the x86 kernels the portable signature; the run-time count is unused because N
// fixes it.
template <std::size_t N>
void MulxMultiply(Limb* out, const Limb* a, const Limb* b, const Limb* m, Limb inverse, std::size_t,
                  Limb* scratch) {
    x86::MontgomeryMultiply<N>(out, a, b, m, inverse, scratch);
}

template <std::size_t N>
void MulxSquare(Limb* out, const Limb* a, const Limb* m, Limb inverse, std::size_t, Limb* scratch) {
    x86::MontgomerySquare<N>(out, a, m, inverse, scratch);
}
#endif

// The fastest kernels this processor runs for n limbs, or the portable ones.
std::pair<MulKernel, SqrKernel> KernelsFor(std::size_t n, Montgomery::Kernels choice) {
#if defined(__x86_64__)
    // The x86 kernels are taken only when Fastest is requested, x86::HasMulxAdx() reports true and
    // n is 8 or 16; every other case falls through.
    if (choice == Montgomery::Kernels::Fastest && x86::HasMulxAdx()) {
        if (n == 8)
            return {&MulxMultiply<8>, &MulxSquare<8>};
        if (n == 16)
            return {&MulxMultiply<16>, &MulxSquare<16>};
    }
#endif
    // Counts above 16 use entry 0; e.g. 32 limbs (2048 bits) get the general kernel.
    const std::size_t index = n <= kUnrolledLimbs ? n : 0;
    return {kMulKernels[index], kSqrKernels[index]};
}

// -m^-1 mod 2^64 by Newton's iteration; each step doubles the correct low bits.
Limb NegatedInverse(Limb oddLimb) {
    // Any odd m has m*m ≡ 1 mod 8, so x starts right in 3 bits; five steps give 6, 12, 24, 48,
    // then 96 ≥ 64 bits, and the negation yields -m^-1.
    Limb x = oddLimb; // correct to 3 bits for any odd value
    for (int i = 0; i < 5; ++i)
        x *= 2 - oddLimb * x;
    return ~x + 1;
}

Magnitude PowerOfTwoMod(std::size_t limbShift, const Magnitude& modulus) {
    // limbShift+1 limbs with only the top one set is 2^(64*limbShift); e.g. limbShift 2 gives
    // 2^128.
    Magnitude power(limbShift + 1, 0);
    power.back() = 1;
    return Mod(power, modulus);
}

void PadTo(Magnitude& value, std::size_t n) {
    // The kernels read exactly n limbs, so shorter normalized values need zero limbs on top.
    value.resize(n, 0);
}

// Window width for sliding-window exponentiation by exponent length.
std::size_t WindowBits(std::size_t exponentBits) {
    // E.g. a 17-bit exponent such as 65537 uses width 1, plain square-and-multiply, and a 2048-bit
    // one uses width 6 with 32 precomputed odd powers.
    if (exponentBits < 24)
        return 1;
    if (exponentBits < 80)
        return 3;
    if (exponentBits < 240)
        return 4;
    if (exponentBits < 672)
        return 5;
    return 6;
}

Magnitude SingleLimb(Limb value) {
    Magnitude result{value};
    Normalize(result);
    return result;
}

void DivModSingle(const Magnitude& dividend, Limb divisor, Magnitude* quotient,
                  Magnitude* remainder) {
    Magnitude q(dividend.size(), 0);
    Limb rest = 0;
    for (std::size_t i = dividend.size(); i-- > 0;) {
        const Wide current = (static_cast<Wide>(rest) << 64) | dividend[i];
        // rest is below divisor, so the two-limb value divided by divisor fits one limb.
        q[i] = static_cast<Limb>(current / divisor);
        rest = static_cast<Limb>(current % divisor);
    }
    if (quotient) {
        Normalize(q);
        *quotient = std::move(q);
    }
    if (remainder)
        *remainder = SingleLimb(rest);
}

// u[j .. j+n] -= q * v[0 .. n); true when the result went below zero.
bool MultiplySubtract(Limb* u, const Limb* v, std::size_t n, Limb q) {
    // u holds n+1 limbs: the product's top carry and the running borrow come out of u[n].
    Limb borrow = 0;
    Limb carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Wide product = static_cast<Wide>(q) * v[i] + carry;
        carry = High(product);
        const Limb part = Low(product);
        const Limb difference = u[i] - part;
        const Limb nextBorrow = (u[i] < part) | (difference < borrow);
        u[i] = difference - borrow;
        borrow = nextBorrow;
    }
    const Limb difference = u[n] - carry;
    const bool negative = (u[n] < carry) | (difference < borrow);
    u[n] = difference - borrow;
    return negative;
}

void AddBack(Limb* u, const Limb* v, std::size_t n) {
    Limb carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Wide sum = static_cast<Wide>(u[i]) + v[i] + carry;
        u[i] = Low(sum);
        carry = High(sum);
    }
    // The carry out of u[n] wraps, cancelling the wrap that made MultiplySubtract report a
    // negative result.
    u[n] += carry;
}

} // namespace

Magnitude FromBytes(const uint8_t* bytes, std::size_t count) {
    // Bytes are little-endian: byte i lands at bits 8*(i%8) of limb i/8; e.g. {0x01, 0x02} gives
    // 0x0201, and all-zero input gives the empty value.
    Magnitude value((count + 7) / 8, 0);
    for (std::size_t i = 0; i < count; ++i)
        value[i / 8] |= static_cast<Limb>(bytes[i]) << (8 * (i % 8));
    Normalize(value);
    return value;
}

TWipedByteVector ToBytes(const Magnitude& value) {
    TWipedByteVector bytes(value.size() * 8);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(value[i / 8] >> (8 * (i % 8)));
    // Top zero bytes are trimmed but one byte always remains, so zero becomes a single 0 byte.
    while (bytes.size() > 1 && bytes.back() == 0)
        bytes.pop_back();
    if (bytes.empty())
        bytes.push_back(0);
    return bytes;
}

void Normalize(Magnitude& value) {
    while (!value.empty() && value.back() == 0)
        value.pop_back();
}

int Compare(const Magnitude& a, const Magnitude& b) {
    // Sizes are compared first, which gives the right order only for normalized values.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

bool IsOne(const Magnitude& value) {
    return value.size() == 1 && value[0] == 1;
}

std::size_t BitLength(const Magnitude& value) {
    if (value.empty())
        return 0;
    return 64 * value.size() - static_cast<std::size_t>(std::countl_zero(value.back()));
}

bool TestBit(const Magnitude& value, std::size_t index) {
    const std::size_t limb = index / 64;
    return limb < value.size() && ((value[limb] >> (index % 64)) & 1) != 0;
}

std::size_t TrailingZeroBits(const Magnitude& value) {
    std::size_t limb = 0;
    while (value[limb] == 0)
        ++limb;
    return 64 * limb + static_cast<std::size_t>(std::countr_zero(value[limb]));
}

Magnitude Add(const Magnitude& a, const Magnitude& b) {
    const Magnitude& longer = a.size() >= b.size() ? a : b;
    const Magnitude& shorter = a.size() >= b.size() ? b : a;
    // One extra limb takes the final carry; Normalize drops it when it is zero.
    Magnitude sum(longer.size() + 1, 0);
    Limb carry = 0;
    for (std::size_t i = 0; i < longer.size(); ++i) {
        const Wide s = static_cast<Wide>(longer[i]) + (i < shorter.size() ? shorter[i] : 0) + carry;
        sum[i] = Low(s);
        carry = High(s);
    }
    sum.back() = carry;
    Normalize(sum);
    return sum;
}

Magnitude Subtract(const Magnitude& larger, const Magnitude& smaller) {
    // larger must not be below smaller: the final borrow is discarded.
    Magnitude difference(larger.size(), 0);
    Limb borrow = 0;
    for (std::size_t i = 0; i < larger.size(); ++i) {
        const Limb b = i < smaller.size() ? smaller[i] : 0;
        const Limb d = larger[i] - b;
        const Limb nextBorrow = (larger[i] < b) | (d < borrow);
        difference[i] = d - borrow;
        borrow = nextBorrow;
    }
    Normalize(difference);
    return difference;
}

Magnitude Multiply(const Magnitude& a, const Magnitude& b) {
    if (a.empty() || b.empty())
        return {};
    Magnitude product(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        Limb carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const Wide p = static_cast<Wide>(a[i]) * b[j] + product[i + j] + carry;
            product[i + j] = Low(p);
            carry = High(p);
        }
        // Earlier rows reach index i-1+b.size() at most, so this slot is still zero and the row's
        // carry is assigned, not added.
        product[i + b.size()] = carry;
    }
    Normalize(product);
    return product;
}

Magnitude ShiftLeft(const Magnitude& value, std::size_t bits) {
    if (value.empty())
        return {};
    const std::size_t limbShift = bits / 64;
    const unsigned bitShift = bits % 64;
    Magnitude shifted(value.size() + limbShift + 1, 0);
    for (std::size_t i = 0; i < value.size(); ++i) {
        shifted[i + limbShift] |= value[i] << bitShift;
        // The guard skips the carry-over when bitShift is 0, where a shift by 64 would be
        // undefined; e.g. 70 bits give limbShift 1 and bitShift 6.
        if (bitShift != 0)
            shifted[i + limbShift + 1] = value[i] >> (64 - bitShift);
    }
    Normalize(shifted);
    return shifted;
}

Magnitude ShiftRight(const Magnitude& value, std::size_t bits) {
    const std::size_t limbShift = bits / 64;
    if (limbShift >= value.size())
        return {};
    const unsigned bitShift = bits % 64;
    Magnitude shifted(value.size() - limbShift, 0);
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        shifted[i] = value[i + limbShift] >> bitShift;
        if (bitShift != 0 && i + limbShift + 1 < value.size())
            shifted[i] |= value[i + limbShift + 1] << (64 - bitShift);
    }
    Normalize(shifted);
    return shifted;
}

// Long division with 64-bit digits (Knuth's algorithm D): the divisor is normalized so its top
// bit is set, which keeps every two-digit quotient estimate at most two too large.
void DivMod(const Magnitude& dividend, const Magnitude& divisor, Magnitude* quotient,
            Magnitude* remainder) {
    // A dividend below the divisor is its own remainder, with a quotient of zero.
    if (Compare(dividend, divisor) < 0) {
        if (remainder)
            *remainder = dividend;
        if (quotient)
            quotient->clear();
        return;
    }
    // Algorithm D needs the divisor's top two limbs, so a one-limb divisor takes the short
    // division.
    if (divisor.size() == 1) {
        DivModSingle(dividend, divisor[0], quotient, remainder);
        return;
    }
    // Shifting by the divisor's leading zero count sets its top bit while keeping its limb count
    // n.
    const unsigned shift = static_cast<unsigned>(std::countl_zero(divisor.back()));
    Magnitude v = ShiftLeft(divisor, shift);
    Magnitude u = ShiftLeft(dividend, shift);
    const std::size_t n = v.size();
    // u gets exactly one limb more than the dividend, room for the shifted bits and the top limb
    // the first step reads; the quotient has m+1 digits.
    u.resize(dividend.size() + 1, 0);
    const std::size_t m = u.size() - n - 1;
    Magnitude q(m + 1, 0);
    const Limb vTop = v[n - 1];
    const Limb vNext = v[n - 2];
    for (std::size_t j = m + 1; j-- > 0;) {
        const Wide top = (static_cast<Wide>(u[j + n]) << 64) | u[j + n - 1];
        // When the top dividend limb reaches vTop the quotient would not fit a limb, so the
        // estimate starts at 2^64-1.
        Wide estimate = u[j + n] >= vTop ? ~Limb{0} : top / vTop;
        Wide rest = top - estimate * vTop;
        // The test against the next divisor limb lowers the estimate while it is provably too
        // large, stopping once rest no longer fits one limb.
        while (High(rest) == 0 && estimate * vNext > ((rest << 64) | u[j + n - 2])) {
            --estimate;
            rest += vTop;
        }
        Limb digit = Low(estimate);
        // If the estimate was still one too large the subtraction goes negative; the digit is
        // lowered and v added back once.
        if (MultiplySubtract(&u[j], v.data(), n, digit)) {
            --digit;
            AddBack(&u[j], v.data(), n);
        }
        q[j] = digit;
    }
    if (quotient) {
        Normalize(q);
        *quotient = std::move(q);
    }
    if (remainder) {
        // The remainder is the low n limbs, shifted back by the normalization shift.
        u.resize(n);
        Normalize(u);
        *remainder = ShiftRight(u, shift);
    }
}

Magnitude Mod(const Magnitude& dividend, const Magnitude& divisor) {
    Magnitude remainder;
    DivMod(dividend, divisor, nullptr, &remainder);
    return remainder;
}

uint32_t ModSmall(const Magnitude& dividend, uint32_t divisor) {
    Limb rest = 0;
    for (std::size_t i = dividend.size(); i-- > 0;)
        rest = static_cast<Limb>(((static_cast<Wide>(rest) << 64) | dividend[i]) % divisor);
    return static_cast<uint32_t>(rest);
}

Magnitude PowerMod(const Magnitude& base, const Magnitude& exponent, const Magnitude& modulus) {
    // An odd modulus goes through Montgomery multiplication; an even one falls back to
    // square-and-multiply with a full division after each product.
    if ((modulus[0] & 1) != 0) {
        const Montgomery context(modulus);
        Magnitude result = context.FromResidue(context.Power(context.ToResidue(base), exponent));
        return result;
    }
    const Magnitude reducedBase = Mod(base, modulus);
    // Mod of 1 rather than 1 itself, so a modulus of 1 gives 0.
    Magnitude result = Mod(Magnitude{1}, modulus);
    for (std::size_t bit = BitLength(exponent); bit-- > 0;) {
        result = Mod(Multiply(result, result), modulus);
        if (TestBit(exponent, bit))
            result = Mod(Multiply(result, reducedBase), modulus);
    }
    return result;
}

// Extended Euclid keeping only the magnitudes of the value's coefficients: their signs
// alternate, so the step count tells the sign of the last one.
bool ModInverse(const Magnitude& value, const Magnitude& modulus, Magnitude& inverse) {
    Magnitude r0 = modulus;
    Magnitude r1 = value;
    Magnitude s0;
    Magnitude s1{1};
    std::size_t index = 0; // index of s0 in the coefficient sequence s0 = 0, s1 = 1, ...
    while (!r1.empty()) {
        Magnitude q;
        Magnitude r;
        DivMod(r0, r1, &q, &r);
        // Magnitudes follow s2 = s0 + q*s1, the signed recurrence with its alternating signs taken
        // out.
        Magnitude s2 = Add(s0, Multiply(q, s1));
        r0 = std::move(r1);
        r1 = std::move(r);
        s0 = std::move(s1);
        s1 = std::move(s2);
        ++index;
    }
    if (!IsOne(r0))
        return false;
    // Coefficient k is positive for odd k and negative for even k from 2 on; e.g. value 3, modulus
    // 7: quotients 2 and 3, index 2, s0 = 2, negative, so the inverse is 7 - 2 = 5, and 3*5 = 15 ≡
    // 1 mod 7.
    const bool negative = index % 2 == 0 && !s0.empty();
    inverse = negative ? Subtract(modulus, s0) : s0;
    return true;
}

// ---- Montgomery ----

Montgomery::Montgomery(const Magnitude& oddModulus, Kernels kernels)
    : n_(oddModulus.size()), modulus_(oddModulus), inverse_(NegatedInverse(oddModulus[0])),
      rr_(PowerOfTwoMod(2 * oddModulus.size(), oddModulus)),
      one_(PowerOfTwoMod(oddModulus.size(), oddModulus)), scratch_(2 * n_ + 2, 0) {
    // rr_ is R^2 mod m and one_ is R mod m for R = 2^(64n), both padded below to n limbs for the
    // kernels.
    std::tie(mul_, sqr_) = KernelsFor(n_, kernels);
    PadTo(rr_, n_);
    PadTo(one_, n_);
}

void Montgomery::Mul(Limb* out, const Limb* a, const Limb* b) const {
    // Every Mul and Sqr call passes the context's single scratch buffer, so calls on one context
    // must not run at the same time.
    mul_(out, a, b, modulus_.data(), inverse_, n_, scratch_.data());
}

void Montgomery::Sqr(Limb* out, const Limb* a) const {
    sqr_(out, a, modulus_.data(), inverse_, n_, scratch_.data());
}

Magnitude Montgomery::ToResidue(const Magnitude& value) const {
    // The Montgomery product of value mod m with R^2 gives value*R mod m.
    Magnitude reduced = Compare(value, modulus_) < 0 ? value : Mod(value, modulus_);
    PadTo(reduced, n_);
    Magnitude residue(n_, 0);
    Mul(residue.data(), reduced.data(), rr_.data());
    return residue;
}

Magnitude Montgomery::FromResidue(const Magnitude& residue) const {
    Magnitude unit{1};
    PadTo(unit, n_);
    Magnitude value(n_, 0);
    // Multiplying by the plain 1 divides by R, giving the ordinary value below m.
    Mul(value.data(), residue.data(), unit.data());
    Normalize(value);
    return value;
}

void Montgomery::Square(Magnitude& residue) const {
    Sqr(residue.data(), residue.data());
}

// Sliding-window exponentiation from the top bit: a window of up to w bits ending in a one
// bit costs its squarings and one multiplication by a precomputed odd power.
Magnitude Montgomery::Power(const Magnitude& baseResidue, const Magnitude& exponent) const {
    const std::size_t bits = BitLength(exponent);
    const std::size_t window = WindowBits(bits);
    const std::size_t oddPowers = std::size_t{1} << (window - 1);
    // The table holds base^1, base^3, ..., base^(2*oddPowers-1), n limbs each; e.g. window 3
    // stores base, base^3, base^5, base^7, each the previous one times base^2.
    Magnitude table(oddPowers * n_);
    std::copy(baseResidue.begin(), baseResidue.end(), table.begin());
    if (oddPowers > 1) {
        Magnitude square(n_);
        Sqr(square.data(), baseResidue.data());
        for (std::size_t k = 1; k < oddPowers; ++k)
            Mul(&table[k * n_], &table[(k - 1) * n_], square.data());
    }
    Magnitude accumulator(n_, 0);
    bool started = false;
    // The top bit of a normalized exponent is set, so the first pass takes the window branch and
    // the zero accumulator is overwritten before any squaring.
    std::size_t i = bits;
    while (i-- > 0) {
        if (!TestBit(exponent, i)) {
            Sqr(accumulator.data(), accumulator.data());
            continue;
        }
        std::size_t low = i + 1 >= window ? i + 1 - window : 0;
        // Raising low to the first set bit makes every window value odd, an index into the table.
        while (!TestBit(exponent, low))
            ++low;
        std::size_t value = 0;
        for (std::size_t k = i + 1; k-- > low;)
            value = (value << 1) | (TestBit(exponent, k) ? 1 : 0);
        // Odd value v is base^v at index v>>1; e.g. 5 is at index 2.
        const Limb* power = &table[(value >> 1) * n_];
        if (started) {
            // One squaring per window bit, i-low+1 of them, before the multiplication.
            for (std::size_t k = low; k <= i; ++k)
                Sqr(accumulator.data(), accumulator.data());
            Mul(accumulator.data(), accumulator.data(), power);
        } else {
            std::copy(power, power + n_, accumulator.begin());
            started = true;
        }
        // The loop's decrement then moves to the bit just below the window; e.g. exponent 1011
        // with window 3 takes bits 3..1 as 5, then bit 0, so base^5 squared times base gives
        // base^11.
        i = low;
    }
    return accumulator;
}

} // namespace limbs
