#pragma once

#include <cstddef>
#include <cstdint>

// Montgomery products of 8 and 16 limbs (512- and 1024-bit moduli) on x86-64 processors with
// mulx (BMI2) and the two independent carry chains of adcx/adox (ADX): out = a * b / 2^(64N)
// mod m, for residues a and b below m. out may be a or b; scratch holds 2N + 2 limbs and
// overlaps none of them.
namespace limbs::x86 {

using Limb = uint64_t;

// True when this processor has both extensions; asked once.
bool HasMulxAdx();

template <std::size_t N>
void MontgomeryMultiply(Limb* out, const Limb* a, const Limb* b, const Limb* m, Limb inverse,
                        Limb* scratch);
template <std::size_t N>
void MontgomerySquare(Limb* out, const Limb* a, const Limb* m, Limb inverse, Limb* scratch);

} // namespace limbs::x86
