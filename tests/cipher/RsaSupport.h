#pragma once

#include "BigIntSupport.h"
#include "cipher/Lbrsa.h"

#include <map>
#include <memory>
#include <vector>

struct RsaTestKeys {
    std::unique_ptr<TLbRSAKey> privateKey, publicKey;
};

// One generated pair per size, shared by the tests of a run.
inline const RsaTestKeys& TestKeys(TLbAsymKeySize size) {
    static std::map<TLbAsymKeySize, RsaTestKeys> pairs;
    auto& keys = pairs[size];
    if (!keys.privateKey)
        GenerateRSAKeysEx(keys.privateKey, keys.publicKey, size, 20, nullptr);
    return keys;
}

// GMP's (digits)^exponent mod modulus, digit 0 first, as at least `bytes` bytes.
inline std::vector<uint8_t> RawPower(const std::vector<uint8_t>& digits, const TLbBigInt& exponent,
                                     const TLbBigInt& modulus, std::size_t bytes) {
    Mpz base, e, m, result;
    mpz_import(base.get(), digits.size(), -1, 1, 0, 0, digits.data());
    ToMpz(e, exponent);
    ToMpz(m, modulus);
    mpz_powm(result.get(), base.get(), e.get(), m.get());
    std::vector<uint8_t> out(std::max(bytes, (mpz_sizeinbase(result.get(), 2) + 7) / 8), 0);
    mpz_export(out.data(), nullptr, -1, 1, 0, 0, result.get());
    return out;
}
