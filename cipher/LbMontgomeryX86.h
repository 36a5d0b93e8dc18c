#pragma once

#include <cstddef>
#include <cstdint>

// Montgomery products of 8 and 16 limbs (512- and 1024-bit moduli) on x86-64 processors with
// mulx (BMI2) and the two independent carry chains of adcx/adox (ADX). Each leaves
// a * b / 2^(64N) mod m, plus possibly m (the value is below 2m), in scratch[N, 2N) and returns
// its top bit; the caller makes the final subtraction. Operands are residues below m; scratch
// holds 2N + 2 limbs and may not overlap them.
namespace limbs::x86 {

using Limb = uint64_t;

// True when this processor has both extensions; asked once.
bool HasMulxAdx();

template <std::size_t N>
Limb MultiplyUnreduced(const Limb* a, const Limb* b, const Limb* m, Limb inverse, Limb* scratch);
template <std::size_t N>
Limb SquareUnreduced(const Limb* a, const Limb* m, Limb inverse, Limb* scratch);

} // namespace limbs::x86
