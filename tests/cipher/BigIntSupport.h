/*
 * Helpers that let tests set TLbBigInt values from int64_t or decimal text and read them back as
 * decimal, by converting through GMP. A TLbBigInt is handled as a byte buffer, lowest byte first,
 * with a separate sign flag, and Mpz owns the GMP value for one conversion.
 */
#pragma once

#include "cipher/Lbbigint.h"
#include "platform/Exceptions.h"

#include <gmp.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The message of the Exception the call raises; "" when it raises none.
inline std::string MessageOf(const std::function<void()>& call) {
    // Only Exception is caught; anything else thrown still reaches the test.
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

inline void SetInt(TLbBigInt& number, int64_t value) {
    // Negating in unsigned arithmetic gives the magnitude even for the most negative int64_t.
    // Example: -300 gives 300 = 0x12C, stored as bytes {0x2C, 0x01} with sign false.
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::vector<uint8_t> bytes;
    // The do-while makes a value of zero still produce one zero byte.
    do {
        bytes.push_back(static_cast<uint8_t>(magnitude));
        magnitude >>= 8;
    } while (magnitude != 0);
    number.CopyBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    number.setSign(value >= 0);
}

// RAII holder of a GMP integer.
class Mpz {
public:
    Mpz() { mpz_init(value_); }
    explicit Mpz(const char* decimal) { mpz_init_set_str(value_, decimal, 10); }
    ~Mpz() { mpz_clear(value_); }
    Mpz(const Mpz&) = delete;
    Mpz& operator=(const Mpz&) = delete;
    mpz_ptr get() { return value_; }
    mpz_srcptr get() const { return value_; }
    std::string Text() const {
        // With a null buffer GMP allocates the string itself, so it is released through GMP's own
        // free function, given the length plus the terminator.
        char* text = mpz_get_str(nullptr, 10, value_);
        std::string result(text);
        void (*release)(void*, size_t);
        mp_get_memory_functions(nullptr, nullptr, &release);
        release(text, result.size() + 1);
        return result;
    }

private:
    mpz_t value_;
};

// The value a number holds, digit 0 least significant, with its sign.
inline void ToMpz(Mpz& out, const TLbBigInt& number) {
    mpz_import(out.get(), static_cast<size_t>(number.GetSize()), -1, 1, 0, 0, number.GetIntBuf());
    if (!number.getSign())
        mpz_neg(out.get(), out.get());
}

inline void FromMpz(TLbBigInt& number, const Mpz& value) {
    // The buffer has one byte more than the bit length needs. For zero, mpz_export writes nothing
    // and leaves count at 0, so one zero byte is copied instead.
    std::vector<uint8_t> bytes((mpz_sizeinbase(value.get(), 2) + 7) / 8 + 1, 0);
    size_t count = 0;
    mpz_export(bytes.data(), &count, -1, 1, 0, 0, value.get());
    number.CopyBuffer(bytes.data(), static_cast<int32_t>(count == 0 ? 1 : count));
    number.setSign(mpz_sgn(value.get()) >= 0);
}

inline std::string Text(const TLbBigInt& number) {
    Mpz value;
    ToMpz(value, number);
    return value.Text();
}

inline void SetDecimal(TLbBigInt& number, const char* decimal) {
    FromMpz(number, Mpz(decimal));
}
