/*
 * Implements TLbBigInt, a signed integer stored as base-256 digits in digits_, where used_ counts
 * the digits that hold the value and a used_ of 0 means there is no value. Most reads of a number
 * with no value raise "No Number". Arithmetic turns the used digits into a limb magnitude through
 * Value, computes with the limbs routines, and stores the result through SetValue. The byte
 * writers all go through WriteAt, which grows the capacity and the used length as needed. Digits
 * at and above used_ are kept zero, and Extend and Bytewise depend on that.
 */
#include "cipher/Lbbigint.h"

#include "cipher/Lbconst.h"
#include "cipher/Lbrandom.h"
#include "cipher/Lbutils.h"

#include <algorithm>

using limbs::Magnitude;

namespace {

constexpr int32_t kDefaultCapacity = 64;

[[noreturn]] void RaiseNoNumber() {
    // Raised by RequireValue whenever a number whose used_ is 0 is read.
    RaiseLibraryError(TLibraryErrorKind::sBINoNumber);
}
[[noreturn]] void RaiseZeroDivide() {
    RaiseLibraryError(TLibraryErrorKind::sBIZeroDivide);
}

Magnitude ByteMagnitude(uint8_t value) {
    Magnitude m{value};
    limbs::Normalize(m);
    return m;
}

// Mirrors the bit order within one byte: bit 0 moves to bit 7. For example, 0x01 becomes 0x80 and
// 0x03 becomes 0xC0.
uint8_t ReversedBits(uint8_t value) {
    uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
        reversed = static_cast<uint8_t>(reversed | (((value >> bit) & 1) << (7 - bit)));
    return reversed;
}

} // namespace

// All digits start at zero and used_ starts at 0, so the new number raises "No Number" until
// something is written to it.
TLbBigInt::TLbBigInt(int32_t capacity)
    : digits_(static_cast<std::size_t>(capacity > 0 ? capacity : kDefaultCapacity), 0) {}

TLbBigInt::~TLbBigInt() = default;

// ---- value access ----

void TLbBigInt::RequireValue() const {
    if (used_ == 0)
        RaiseNoNumber();
}

Magnitude TLbBigInt::Value() const {
    // Only the first used_ digits are read, so stale capacity beyond them never reaches the
    // arithmetic.
    return limbs::FromBytes(digits_.data(), static_cast<std::size_t>(used_));
}

void TLbBigInt::SetValue(const Magnitude& value, bool sign) {
    TWipedByteVector bytes = limbs::ToBytes(value);
    Reserve(static_cast<int32_t>(bytes.size()));
    // The whole buffer is zeroed before the copy so that the digits above the new, possibly
    // shorter, length are zero again.
    std::fill(digits_.begin(), digits_.end(), 0);
    std::copy(bytes.begin(), bytes.end(), digits_.begin());
    used_ = static_cast<int32_t>(bytes.size());
    sign_ = sign || value.empty();
}

void TLbBigInt::Reserve(int32_t bytes) {
    // The storage it outgrows is wiped as it goes.
    if (bytes > GetCapacity())
        digits_.resize(static_cast<std::size_t>(bytes), 0);
}

TWipedByteVector TLbBigInt::Bytes() const {
    return {digits_.begin(), digits_.begin() + used_};
}

void TLbBigInt::Extend(int32_t length) {
    // The digits between the old and new used_ are already zero because of the buffer invariant,
    // so no extra fill is needed.
    Reserve(length);
    used_ = std::max(used_, length);
}

void TLbBigInt::WriteAt(int32_t index, TWipedByteVector bytes) {
    // Extend runs first so the copy below stays inside digits_. The used length grows only when
    // index plus size goes past it.
    Extend(index + static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), digits_.begin() + index);
}

template <typename Word> TWipedByteVector TLbBigInt::WordBytes(Word value) {
    // Writes the bytes least significant first to match digit order. For example, uint16_t 0x1234
    // gives the bytes 0x34, 0x12.
    TWipedByteVector bytes(sizeof(Word));
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

TWipedByteVector TLbBigInt::BufferBytes(const void* buffer, int32_t count) {
    // A count of zero or less yields no bytes, and the buffer is not read.
    if (count <= 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    return {bytes, bytes + count};
}

// ---- arithmetic ----

void TLbBigInt::AddSigned(const Magnitude& b, bool bSign) {
    RequireValue();
    const Magnitude a = Value();
    // When the signs are equal the magnitudes add. Otherwise the smaller magnitude is subtracted
    // from the larger, and the result takes the larger one's sign. For example, 5 + (-7): 5 < 7,
    // so 7 - 5 = 2 with sign negative, giving -2.
    if (sign_ == bSign) {
        SetValue(limbs::Add(a, b), sign_);
        return;
    }
    const int order = limbs::Compare(a, b);
    if (order >= 0)
        SetValue(limbs::Subtract(a, b), sign_);
    else
        SetValue(limbs::Subtract(b, a), bSign);
}

void TLbBigInt::Add(const TLbBigInt& b) {
    b.RequireValue();
    AddSigned(b.Value(), b.sign_);
}

void TLbBigInt::Subtract(const TLbBigInt& b) {
    b.RequireValue();
    // Subtraction is addition with b's sign flipped. b itself is not modified.
    AddSigned(b.Value(), !b.sign_);
}

void TLbBigInt::Multiply(const TLbBigInt& b) {
    RequireValue();
    b.RequireValue();
    SetValue(limbs::Multiply(Value(), b.Value()), sign_ == b.sign_);
}

Magnitude TLbBigInt::Divisor(const TLbBigInt& b) {
    b.RequireValue();
    // Static so that it can check any operand. Its value check comes before the zero check, so a
    // number with no value raises "No Number" rather than "Division by zero".
    Magnitude divisor = b.Value();
    if (divisor.empty())
        RaiseZeroDivide();
    return divisor;
}

void TLbBigInt::Divide(const TLbBigInt& b) {
    RequireValue();
    const Magnitude divisor = Divisor(b);
    Magnitude quotient;
    limbs::DivMod(Value(), divisor, &quotient, nullptr);
    // A zero quotient comes out positive whatever the signs, because SetValue forces it.
    SetValue(quotient, sign_ == b.sign_);
}

void TLbBigInt::Modulus(const TLbBigInt& b) {
    RequireValue();
    SetValue(limbs::Mod(Value(), Divisor(b)), true);
}

void TLbBigInt::AddByte(uint8_t b) {
    // AddByte adds b as a positive operand, and SubtractByte adds it as a negative one, so both
    // follow AddSigned's sign rules.
    AddSigned(ByteMagnitude(b), true);
}

void TLbBigInt::SubtractByte(uint8_t b) {
    AddSigned(ByteMagnitude(b), false);
}

void TLbBigInt::MultiplyByte(uint8_t b) {
    RequireValue();
    SetValue(limbs::Multiply(Value(), ByteMagnitude(b)), sign_);
}

void TLbBigInt::DivideByte(uint8_t b) {
    RequireValue();
    if (b == 0)
        RaiseZeroDivide();
    Magnitude quotient;
    limbs::DivMod(Value(), ByteMagnitude(b), &quotient, nullptr);
    SetValue(quotient, sign_);
}

void TLbBigInt::ModByte(uint8_t b) {
    RequireValue();
    if (b == 0)
        RaiseZeroDivide();
    // The remainder is below b, which is at most 255, so the narrowing cast keeps it whole. The
    // result is always positive.
    SetValue(ByteMagnitude(static_cast<uint8_t>(limbs::ModSmall(Value(), b))), true);
}

void TLbBigInt::PowerAndMod(const TLbBigInt& exponent, const TLbBigInt& modulus) {
    RequireValue();
    exponent.RequireValue();
    const Magnitude power = exponent.Value();
    // A zero exponent yields 1 before the modulus is examined, so even a zero or missing modulus
    // does not raise here.
    if (power.empty()) {
        SetValue(Magnitude{1}, true);
        return;
    }
    SetValue(limbs::PowerMod(Value(), power, Divisor(modulus)), true);
}

bool TLbBigInt::ModInv(const TLbBigInt& modulus) {
    RequireValue();
    modulus.RequireValue();
    const Magnitude m = modulus.Value();
    Magnitude inverse;
    bool found = false;
    if (!m.empty()) {
        Magnitude reduced = limbs::Mod(Value(), m);
        // A negative self is brought into range by m minus its remainder. For example, -3 mod 7
        // gives 3, then 7 - 3 = 4.
        if (!sign_ && !reduced.empty())
            reduced = limbs::Subtract(m, reduced);
        found = limbs::ModInverse(reduced, m, inverse);
    }
    if (found)
        SetValue(inverse, true);
    else
        Clear();
    return found;
}

// ---- tests ----

int8_t TLbBigInt::Compare(const TLbBigInt& b) const {
    RequireValue();
    b.RequireValue();
    const Magnitude a = Value();
    const Magnitude other = b.Value();
    // A zero held with a negative sign is still zero.
    const bool aPositive = sign_ || a.empty();
    const bool bPositive = b.sign_ || other.empty();
    // Numbers of different signs are ordered by sign alone. With the same sign the magnitude order
    // is used, reversed for negatives: -5 vs -3 gives magnitude order 1, so the result is -1.
    if (aPositive != bPositive)
        return aPositive ? 1 : -1;
    const int order = limbs::Compare(a, other);
    return static_cast<int8_t>(aPositive ? order : -order);
}

int8_t TLbBigInt::Abs(const TLbBigInt& b) const {
    RequireValue();
    b.RequireValue();
    // Signs are ignored, so -5 against 3 gives 1.
    return static_cast<int8_t>(limbs::Compare(Value(), b.Value()));
}

bool TLbBigInt::IsZero() const {
    RequireValue();
    return Value().empty();
}

bool TLbBigInt::IsOne() const {
    RequireValue();
    // -1 does not count: the sign must be positive.
    return sign_ && limbs::IsOne(Value());
}

bool TLbBigInt::IsOdd() const {
    RequireValue();
    return (digits_[0] & 1) != 0;
}

bool TLbBigInt::IsEven() const {
    return !IsOdd();
}

bool TLbBigInt::GetBit(int32_t bit) const {
    // A bit outside the used digits reads as 0. For example, bit 10 is bit 2 of digit 1, and with
    // used_ 1 it returns false.
    if (bit < 0 || bit / 8 >= used_)
        return false;
    return ((digits_[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1) != 0;
}

// ---- random numbers ----

void TLbBigInt::RandomBytes(uint32_t count) {
    Clear();
    if (count == 0)
        return;
    // The buffer is resized to exactly count bytes, so the capacity becomes count.
    digits_.assign(count, 0);
    TLbRandomGenerator generator;
    generator.RandomBytes(digits_.data(), count);
    used_ = static_cast<int32_t>(count);
}

// ---- byte writers and readers ----

void TLbBigInt::Clear() {
    std::fill(digits_.begin(), digits_.end(), 0);
    used_ = 0;
    sign_ = true;
}

void TLbBigInt::Trim() {
    // At least one digit stays, so a zero that is held still has a value.
    while (used_ > 1 && digits_[static_cast<std::size_t>(used_ - 1)] == 0)
        --used_;
}

void TLbBigInt::Copy(const TLbBigInt& b) {
    // The bytes are taken before Clear so that copying a number into itself keeps its digits.
    TWipedByteVector bytes = b.Bytes();
    Clear();
    WriteAt(0, std::move(bytes));
}

void TLbBigInt::CopyLen(const TLbBigInt& b, int32_t count) {
    TWipedByteVector bytes = b.Bytes();
    // The count is clamped between 0 and b's used length. For example, 10 with used_ 4 copies 4
    // bytes.
    bytes.resize(static_cast<std::size_t>(std::clamp(count, 0, b.used_)));
    Clear();
    WriteAt(0, std::move(bytes));
}

void TLbBigInt::CopyByte(uint8_t value) {
    Clear();
    WriteAt(0, WordBytes(value));
}

void TLbBigInt::CopyWord(uint16_t value) {
    Clear();
    WriteAt(0, WordBytes(value));
}

void TLbBigInt::CopyDWord(uint32_t value) {
    Clear();
    WriteAt(0, WordBytes(value));
}

void TLbBigInt::CopyBuffer(const void* buffer, int32_t count) {
    TWipedByteVector bytes = BufferBytes(buffer, count);
    Clear();
    WriteAt(0, std::move(bytes));
}

void TLbBigInt::Append(const TLbBigInt& b) {
    // Writing at used_ places the new bytes above the current most significant digit.
    WriteAt(used_, b.Bytes());
}
void TLbBigInt::AppendByte(uint8_t value) {
    WriteAt(used_, WordBytes(value));
}
void TLbBigInt::AppendWord(uint16_t value) {
    WriteAt(used_, WordBytes(value));
}
void TLbBigInt::AppendDWord(uint32_t value) {
    WriteAt(used_, WordBytes(value));
}
void TLbBigInt::AppendBuffer(const void* buffer, int32_t count) {
    WriteAt(used_, BufferBytes(buffer, count));
}

void TLbBigInt::Prepend(const TLbBigInt& b) {
    // Writes over the lowest digits from 0 on: the digits there are replaced, not shifted up.
    WriteAt(0, b.Bytes());
}
void TLbBigInt::PrependByte(uint8_t value) {
    WriteAt(0, WordBytes(value));
}
void TLbBigInt::PrependWord(uint16_t value) {
    WriteAt(0, WordBytes(value));
}
void TLbBigInt::PrependDWord(uint32_t value) {
    WriteAt(0, WordBytes(value));
}
void TLbBigInt::PrependBuffer(const void* buffer, int32_t count) {
    WriteAt(0, BufferBytes(buffer, count));
}

int32_t TLbBigInt::ToBuffer(void* buffer, int32_t maximum) const {
    // Copies at most used_ bytes, least significant first. A negative maximum copies nothing and
    // returns 0.
    const int32_t count = std::clamp(maximum, 0, used_);
    std::copy_n(digits_.begin(), count, static_cast<uint8_t*>(buffer));
    return count;
}

std::string TLbBigInt::GetIntStr() const {
    // The hex follows storage order, so the least significant digit comes first.
    return BufferToHex(digits_.data(), static_cast<uint32_t>(used_));
}

uint8_t TLbBigInt::GetByteValue(int32_t position) const {
    // Positions outside 1..used_ read as 0 instead of raising.
    if (position < 1 || position > used_)
        return 0;
    return digits_[static_cast<std::size_t>(position - 1)];
}

// ---- shifts and bytewise operations ----

void TLbBigInt::Shr_(int32_t bits) {
    // A count of zero or less returns before the value check, so it does not raise even on a
    // number with no value.
    if (bits <= 0)
        return;
    RequireValue();
    SetValue(limbs::ShiftRight(Value(), static_cast<std::size_t>(bits)), sign_);
}

void TLbBigInt::Shl_(int32_t bits) {
    if (bits <= 0)
        return;
    RequireValue();
    SetValue(limbs::ShiftLeft(Value(), static_cast<std::size_t>(bits)), sign_);
}

void TLbBigInt::XOR_(const TLbBigInt& b) {
    Bytewise(b, [](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x ^ y); });
}

void TLbBigInt::OR_(const TLbBigInt& b) {
    Bytewise(b, [](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x | y); });
}

void TLbBigInt::Bytewise(const TLbBigInt& b, uint8_t (*op)(uint8_t, uint8_t)) {
    const TWipedByteVector other = b.Bytes();
    // Extend makes this number at least as long as b. The digits it adds are zero, so they take
    // b's digits under XOR and OR.
    Extend(static_cast<int32_t>(other.size()));
    for (std::size_t i = 0; i < other.size(); ++i)
        digits_[i] = op(digits_[i], other[i]);
    sign_ = true;
}

void TLbBigInt::ReverseBytes() {
    std::reverse(digits_.begin(), digits_.begin() + used_);
}

void TLbBigInt::ReverseBits() {
    // Reversing the byte order and then the bits within each byte reverses the whole used bit
    // string.
    ReverseBytes();
    for (int32_t i = 0; i < used_; ++i)
        digits_[static_cast<std::size_t>(i)] = ReversedBits(digits_[static_cast<std::size_t>(i)]);
}
