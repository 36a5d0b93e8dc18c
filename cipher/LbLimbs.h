#pragma once

#include "cipher/LbWipe.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Unsigned magnitudes on 64-bit limbs, least significant limb first: the machine-word engine
// under TLbBigInt. A Magnitude is normalized (no zero limb at the top; zero is empty) unless a
// function says otherwise. Limbs and bytes of values are wiped when their storage goes: a value
// may be a private exponent.
namespace limbs {

using Limb = uint64_t;
using Magnitude = std::vector<Limb, TWipingAllocator<Limb>>;

Magnitude FromBytes(const uint8_t* bytes, std::size_t count);
// The bytes of the value without zero bytes at the top; zero gives one zero byte.
TWipedByteVector ToBytes(const Magnitude& value);

void Normalize(Magnitude& value);
int Compare(const Magnitude& a, const Magnitude& b);
bool IsOne(const Magnitude& value);
std::size_t BitLength(const Magnitude& value);
bool TestBit(const Magnitude& value, std::size_t index);
std::size_t TrailingZeroBits(const Magnitude& value); // value is not zero

Magnitude Add(const Magnitude& a, const Magnitude& b);
Magnitude Subtract(const Magnitude& larger, const Magnitude& smaller); // larger >= smaller
Magnitude Multiply(const Magnitude& a, const Magnitude& b);
Magnitude ShiftLeft(const Magnitude& value, std::size_t bits);
Magnitude ShiftRight(const Magnitude& value, std::size_t bits);

// Truncating division; the divisor is not zero. Either output may be null.
void DivMod(const Magnitude& dividend, const Magnitude& divisor, Magnitude* quotient,
            Magnitude* remainder);
Magnitude Mod(const Magnitude& dividend, const Magnitude& divisor);
uint32_t ModSmall(const Magnitude& dividend, uint32_t divisor); // divisor is not zero

// base^exponent mod modulus for exponent > 0 and modulus > 0.
Magnitude PowerMod(const Magnitude& base, const Magnitude& exponent, const Magnitude& modulus);
// The inverse of value (already reduced below modulus) modulo modulus > 0, when it exists.
bool ModInverse(const Magnitude& value, const Magnitude& modulus, Magnitude& inverse);

// Arithmetic modulo an odd modulus in Montgomery form: a value x is held as the n-limb
// residue x * 2^(64n) mod m, so reductions need no division.
class Montgomery {
public:
    // Fastest uses the processor's multiply extensions where it has them; Portable never does
    // (the tests compare the two).
    enum class Kernels { Fastest, Portable };
    explicit Montgomery(const Magnitude& oddModulus, Kernels kernels = Kernels::Fastest);

    std::size_t Limbs() const { return n_; }
    // Residues are vectors of exactly Limbs() limbs.
    Magnitude ToResidue(const Magnitude& value) const; // any value; reduced first
    Magnitude FromResidue(const Magnitude& residue) const;
    const Magnitude& One() const { return one_; }
    void Square(Magnitude& residue) const;
    // The residue of base^exponent; exponent > 0.
    Magnitude Power(const Magnitude& baseResidue, const Magnitude& exponent) const;

private:
    using MulFn = void (*)(Limb*, const Limb*, const Limb*, const Limb*, Limb, std::size_t, Limb*);
    using SqrFn = void (*)(Limb*, const Limb*, const Limb*, Limb, std::size_t, Limb*);

    void Mul(Limb* out, const Limb* a, const Limb* b) const;
    void Sqr(Limb* out, const Limb* a) const;

    std::size_t n_;
    Magnitude modulus_;
    Limb inverse_;  // -modulus^-1 mod 2^64
    Magnitude rr_;  // 2^(128n) mod m
    Magnitude one_; // 2^(64n) mod m
    MulFn mul_;
    SqrFn sqr_;
    mutable Magnitude scratch_;
};

} // namespace limbs
