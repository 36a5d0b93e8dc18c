#include "cipher/LbMontgomeryX86.h"

#if defined(__x86_64__)

#include <algorithm>
#include <cpuid.h>
#include <utility>
#include <x86intrin.h>

namespace limbs::x86 {

namespace {

// One step of a row: the product x * b[j] (x in rdx) into t[j]. The low half joins t[j] on
// the CF chain (adcx) and the previous step's high half on the OF chain (adox), so the two
// additions of every step run side by side; high halves alternate between two registers.
#define VK_STEP(offset, high, previousHigh)                                                        \
    "mulx " #offset "(%[b]), %[low], %[" #high "]\n\t"                                             \
    "adcx " #offset "(%[t]), %[low]\n\t"                                                           \
    "adox %[" #previousHigh "], %[low]\n\t"                                                        \
    "mov %[low], " #offset "(%[t])\n\t"

#define VK_ROW1 VK_STEP(0, h0, h1) "mov %[low], %[first]\n\t"
#define VK_ROW2 VK_ROW1 VK_STEP(8, h1, h0) "mov %[low], %[second]\n\t"
#define VK_ROW3 VK_ROW2 VK_STEP(16, h0, h1)
#define VK_ROW4 VK_ROW3 VK_STEP(24, h1, h0)
#define VK_ROW5 VK_ROW4 VK_STEP(32, h0, h1)
#define VK_ROW6 VK_ROW5 VK_STEP(40, h1, h0)
#define VK_ROW7 VK_ROW6 VK_STEP(48, h0, h1)
#define VK_ROW8 VK_ROW7 VK_STEP(56, h1, h0)
#define VK_ROW9 VK_ROW8 VK_STEP(64, h0, h1)
#define VK_ROW10 VK_ROW9 VK_STEP(72, h1, h0)
#define VK_ROW11 VK_ROW10 VK_STEP(80, h0, h1)
#define VK_ROW12 VK_ROW11 VK_STEP(88, h1, h0)
#define VK_ROW13 VK_ROW12 VK_STEP(96, h0, h1)
#define VK_ROW14 VK_ROW13 VK_STEP(104, h1, h0)
#define VK_ROW15 VK_ROW14 VK_STEP(112, h0, h1)
#define VK_ROW16 VK_ROW15 VK_STEP(120, h1, h0)

// The last high half, in `high`, takes both chains' carries; it cannot overflow, as the row's
// sum t + x * b fits in one more limb.
#define VK_FINISH(high, spare)                                                                     \
    "mov $0, %[" #spare "]\n\t"                                                                    \
    "adcx %[" #spare "], %[" #high "]\n\t"                                                         \
    "adox %[" #spare "], %[" #high "]\n\t"

// What a row leaves: the limb that carries out of t[L - 1], and the new t[0] and t[1] (the
// latter for L >= 2), handed over in registers so the next quotient digit need not wait for
// them to pass through memory.
struct RowResult {
    Limb carry, first, second;
};

// t[0, L) += x * b[0, L). The xor clears both carry flags and the first step's previous high
// half.
template <std::size_t L>
[[gnu::always_inline]] inline RowResult AddMultipleRow(Limb* t, const Limb* b, Limb x);

#define VK_DEFINE_ROW(length, high, spare)                                                         \
    template <>                                                                                    \
    [[gnu::always_inline]] inline RowResult AddMultipleRow<length>(Limb * t, const Limb* b,        \
                                                                   Limb x) {                       \
        Limb low, h0, h1, first, second = 0;                                                       \
        asm("xor %k[h1], %k[h1]\n\t" VK_ROW##length VK_FINISH(high, spare)                         \
            : [low] "=&r"(low), [h0] "=&r"(h0), [h1] "=&r"(h1), [first] "=&r"(first),              \
              [second] "+&r"(second), "+m"(*reinterpret_cast<Limb(*)[length]>(t))                  \
            : [t] "r"(t), [b] "r"(b), "d"(x), "m"(*reinterpret_cast<const Limb(*)[length]>(b))     \
            : "cc");                                                                               \
        return {high, first, second};                                                              \
    }

VK_DEFINE_ROW(1, h0, h1)
VK_DEFINE_ROW(2, h1, h0)
VK_DEFINE_ROW(3, h0, h1)
VK_DEFINE_ROW(4, h1, h0)
VK_DEFINE_ROW(5, h0, h1)
VK_DEFINE_ROW(6, h1, h0)
VK_DEFINE_ROW(7, h0, h1)
VK_DEFINE_ROW(8, h1, h0)
VK_DEFINE_ROW(9, h0, h1)
VK_DEFINE_ROW(10, h1, h0)
VK_DEFINE_ROW(11, h0, h1)
VK_DEFINE_ROW(12, h1, h0)
VK_DEFINE_ROW(13, h0, h1)
VK_DEFINE_ROW(14, h1, h0)
VK_DEFINE_ROW(15, h0, h1)
VK_DEFINE_ROW(16, h1, h0)

// a + b + carry; carry (0 or 1) in, and out.
Limb AddCarrying(Limb a, Limb b, Limb& carry) {
    const unsigned __int128 sum = static_cast<unsigned __int128>(a) + b + carry;
    carry = static_cast<Limb>(sum >> 64);
    return static_cast<Limb>(sum);
}

// Montgomery reduction of the 2N limbs in t, one limb a step: each step adds the multiple of m
// that clears t[i]; `top` carries what overflows t[i + N] into the next step, and the next
// quotient digit comes from the row's new t[i + 1].
template <std::size_t N> Limb Reduce(Limb* t, const Limb* m, Limb inverse) {
    Limb top = 0;
    Limb next = t[0];
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) {
        const RowResult row = AddMultipleRow<N>(t + i, m, next * inverse);
        t[i + N] = AddCarrying(t[i + N], row.carry, top);
        next = row.second;
    }
    return top;
}

// out = the value of t[N, 2N) with its top bit, less m when that is not below m; the value is
// below 2m. Without branches, so that the time does not depend on the values.
template <std::size_t N>
[[gnu::always_inline]] inline void SubtractModulusOnce(Limb* out, const Limb* t, Limb top,
                                                       const Limb* m) {
    unsigned long long difference[N];
    unsigned char borrow = 0;
#pragma GCC unroll 16
    for (std::size_t j = 0; j < N; ++j)
        borrow = _subborrow_u64(borrow, t[N + j], m[j], &difference[j]);
    const Limb keep = 0 - (borrow & ~top & 1); // all ones when the value was below m
#pragma GCC unroll 16
    for (std::size_t j = 0; j < N; ++j)
        out[j] = (t[N + j] & keep) | (difference[j] & ~keep);
}

// Zeroes t[0, N): the limbs the first rows add into; every higher limb is written before it is
// read. Plain stores, as a string instruction costs more to start than these few limbs.
template <std::size_t N> [[gnu::always_inline]] inline void ClearLimbs(Limb* t) {
    static_assert(N % 2 == 0);
    const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 16
    for (std::size_t j = 0; j < N; j += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + j), zero);
}

// t = 2t + the squares of a's limbs on the diagonal, over 2N limbs: adcx doubles each limb with
// the carry of the one below (the CF chain), adox adds the square's half (the OF chain). Neither
// chain carries out of the top: the result is a^2.
template <std::size_t N>
[[gnu::always_inline]] inline void DoubleAndAddSquares(Limb* t, const Limb* a) {
    Limb low, high, limb;
    asm(".set vk_square, 0\n\t"
        "xor %k[limb], %k[limb]\n\t"
        ".rept %c[n]\n\t"
        "mov vk_square*8(%[a]), %%rdx\n\t"
        "mulx %%rdx, %[low], %[high]\n\t"
        "mov vk_square*16(%[t]), %[limb]\n\t"
        "adcx %[limb], %[limb]\n\t"
        "adox %[low], %[limb]\n\t"
        "mov %[limb], vk_square*16(%[t])\n\t"
        "mov vk_square*16+8(%[t]), %[limb]\n\t"
        "adcx %[limb], %[limb]\n\t"
        "adox %[high], %[limb]\n\t"
        "mov %[limb], vk_square*16+8(%[t])\n\t"
        ".set vk_square, vk_square+1\n\t"
        ".endr"
        : [low] "=&r"(low), [high] "=&r"(high), [limb] "=&r"(limb),
          "+m"(*reinterpret_cast<Limb(*)[2 * N]>(t))
        : [t] "r"(t), [a] "r"(a), [n] "i"(N), "m"(*reinterpret_cast<const Limb(*)[N]>(a))
        : "rdx", "cc");
}

} // namespace

bool HasMulxAdx() {
    static const bool available = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        constexpr unsigned kBMI2 = 1u << 8, kADX = 1u << 19; // leaf 7, EBX
        return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 &&
               (ebx & (kBMI2 | kADX)) == (kBMI2 | kADX);
    }();
    return available;
}

// Operand scanning interleaved with the reduction, in a window that slides up one limb a step
// (t[i] is zero after step i), so no limb is ever shifted. The window's value stays below
// 2^(64N + 1) after each step; `top` is its top bit.
template <std::size_t N>
void MontgomeryMultiply(Limb* out, const Limb* a, const Limb* b, const Limb* m, Limb inverse,
                        Limb* t) {
    ClearLimbs<N>(t);
    Limb top = 0;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) {
        const RowResult product = AddMultipleRow<N>(t + i, b, a[i]);
        const RowResult reduction = AddMultipleRow<N>(t + i, m, product.first * inverse);
        t[i + N] = AddCarrying(product.carry, reduction.carry, top);
    }
    SubtractModulusOnce<N>(out, t, top, m);
}

// Row i of the cross products: a[i] * a[i + 1, N) into t[2i + 1, i + N), its carry into
// t[i + N], which no earlier row reached.
template <std::size_t N, std::size_t... I>
void CrossProducts(Limb* t, const Limb* a, std::index_sequence<I...>) {
    ((t[I + N] = AddMultipleRow<N - 1 - I>(t + 2 * I + 1, a + I + 1, a[I]).carry), ...);
}

// The full square from its cross products, each once, doubled, plus the diagonal; then the
// reduction.
template <std::size_t N>
void MontgomerySquare(Limb* out, const Limb* a, const Limb* m, Limb inverse, Limb* t) {
    ClearLimbs<N>(t);
    t[2 * N - 1] = 0; // no cross product reaches the top limb
    CrossProducts<N>(t, a, std::make_index_sequence<N - 1>{});
    DoubleAndAddSquares<N>(t, a);
    SubtractModulusOnce<N>(out, t, Reduce<N>(t, m, inverse), m);
}

template void MontgomeryMultiply<8>(Limb*, const Limb*, const Limb*, const Limb*, Limb, Limb*);
template void MontgomeryMultiply<16>(Limb*, const Limb*, const Limb*, const Limb*, Limb, Limb*);
template void MontgomerySquare<8>(Limb*, const Limb*, const Limb*, Limb, Limb*);
template void MontgomerySquare<16>(Limb*, const Limb*, const Limb*, Limb, Limb*);

} // namespace limbs::x86

#endif
