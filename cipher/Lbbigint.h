#pragma once

#include "cipher/LbLimbs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lbbigint_detail {
// A sieve of Eratosthenes up to 17989, cheap enough for every compiler's constant evaluation.
constexpr std::array<uint32_t, 2064> MakeSmallPrimes() {
    constexpr uint32_t kLimit = 17990;
    std::array<bool, kLimit> composite{};
    std::array<uint32_t, 2064> primes{};
    std::size_t count = 0;
    for (uint32_t candidate = 2; candidate < kLimit; ++candidate) {
        if (composite[candidate])
            continue;
        primes[count++] = candidate;
        for (uint32_t multiple = candidate * candidate; multiple < kLimit; multiple += candidate)
            composite[multiple] = true;
    }
    return primes;
}
} // namespace lbbigint_detail

// The first 2064 primes, 2 to 17989.
inline constexpr std::array<uint32_t, 2064> SmallPrimes = lbbigint_detail::MakeSmallPrimes();
// Trial division uses the primes up to 2003; RandomSimplePrime draws from 11 to 17989.
inline constexpr std::size_t cTrialDivisionPrimes = 304;
inline constexpr std::size_t cFirstSimplePrime = 4;
static_assert(SmallPrimes[cTrialDivisionPrimes - 1] == 2003);
static_assert(SmallPrimes[cFirstSimplePrime] == 11 && SmallPrimes.back() == 17989);

// A signed integer held as base-256 digits, digit 0 least significant. The digit bytes are part
// of the interface (key files, hex text and cipher blocks read and write them directly); the
// arithmetic runs on 64-bit limbs underneath.
class TLbBigInt {
public:
    // A capacity of 0 or less means 64 bytes. The new number holds no value.
    explicit TLbBigInt(int32_t capacity);
    ~TLbBigInt();
    TLbBigInt(const TLbBigInt&) = delete;
    TLbBigInt& operator=(const TLbBigInt&) = delete;

    // True for zero or positive.
    bool getSign() const { return sign_; }
    void setSign(bool value) { sign_ = value; }

    void Add(const TLbBigInt& b);
    void Subtract(const TLbBigInt& b);
    void Multiply(const TLbBigInt& b);
    // Quotient truncated toward zero.
    void Divide(const TLbBigInt& b);
    // |self| mod |b|, never negative.
    void Modulus(const TLbBigInt& b);
    void AddByte(uint8_t b);
    void SubtractByte(uint8_t b);
    void MultiplyByte(uint8_t b);
    void DivideByte(uint8_t b);
    void ModByte(uint8_t b);
    void PowerAndMod(const TLbBigInt& exponent, const TLbBigInt& modulus);
    // False, leaving no value, when self has no inverse modulo the modulus.
    bool ModInv(const TLbBigInt& modulus);

    // 1, 0 or -1 in signed order; Abs compares the magnitudes.
    int8_t Compare(const TLbBigInt& b) const;
    int8_t Abs(const TLbBigInt& b) const;
    bool IsZero() const;
    bool IsOne() const;
    bool IsOdd() const;
    bool IsEven() const;
    bool GetBit(int32_t bit) const;
    bool IsComposite(uint32_t iterations) const;

    // A random prime of exactly GetCapacity() bytes with its top bit set.
    void RandomPrime(uint8_t iterations);
    // A random entry of SmallPrimes from 11 on, written as a word at digits 0 and 1.
    void RandomSimplePrime();
    void RandomBytes(uint32_t count);

    void Clear();
    void Trim();
    void Copy(const TLbBigInt& b);
    void CopyLen(const TLbBigInt& b, int32_t count);
    void CopyByte(uint8_t value);
    void CopyWord(uint16_t value);
    void CopyDWord(uint32_t value);
    void CopyBuffer(const void* buffer, int32_t count);
    void Append(const TLbBigInt& b);
    void AppendByte(uint8_t value);
    void AppendWord(uint16_t value);
    void AppendDWord(uint32_t value);
    void AppendBuffer(const void* buffer, int32_t count);
    void Prepend(const TLbBigInt& b);
    void PrependByte(uint8_t value);
    void PrependWord(uint16_t value);
    void PrependDWord(uint32_t value);
    void PrependBuffer(const void* buffer, int32_t count);

    int32_t ToBuffer(void* buffer, int32_t maximum) const;
    int32_t GetSize() const { return used_; }
    int32_t GetCapacity() const { return static_cast<int32_t>(digits_.size()); }
    uint8_t* GetIntBuf() { return digits_.data(); }
    const uint8_t* GetIntBuf() const { return digits_.data(); }
    std::string GetIntStr() const;
    // Position 1 is the least significant digit.
    uint8_t GetByteValue(int32_t position) const;

    void Shr_(int32_t bits);
    void Shl_(int32_t bits);
    void XOR_(const TLbBigInt& b);
    void OR_(const TLbBigInt& b);
    void ReverseBytes();
    void ReverseBits();

private:
    void RequireValue() const;
    limbs::Magnitude Value() const;
    // Stores the value trimmed; a zero result is positive.
    void SetValue(const limbs::Magnitude& value, bool sign);
    void AddSigned(const limbs::Magnitude& b, bool bSign);
    // B's magnitude; raises "Division by zero" when it is zero.
    static limbs::Magnitude Divisor(const TLbBigInt& b);
    void Reserve(int32_t bytes);
    // Makes the used length at least `length`; new digits are zero.
    void Extend(int32_t length);
    // Writes the bytes from digit index on; the used length grows only past its end.
    void WriteAt(int32_t index, TWipedByteVector bytes);
    TWipedByteVector Bytes() const;
    // Combines the digits with B's over the longer length (missing digits are 0); positive.
    void Bytewise(const TLbBigInt& b, uint8_t (*op)(uint8_t, uint8_t));
    template <typename Word> static TWipedByteVector WordBytes(Word value);
    static TWipedByteVector BufferBytes(const void* buffer, int32_t count);

    bool sign_ = true;
    int32_t used_ = 0;
    TWipedByteVector digits_; // capacity bytes; zero at and above used_
};
