// Any bytes decrypted as an RSA cipher stream or cipher text either give plain data of at most
// P bytes per block or raise one of the decoding errors. The first byte picks the key's size,
// the size it is used at, and stream or text.
#include "cipher/Lbconst.h"
#include "cipher/Lbrsa.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kSizes = 5;
constexpr size_t kMaxInput = 4 * 128 + 7;

// Deterministic pairs: the primes following fixed starting points.
void NextPrime(TLbBigInt& number) {
    number.setSign(true);
    if (number.IsEven())
        number.AddByte(1);
    while (number.IsComposite(20))
        number.AddByte(2);
}

std::unique_ptr<TLbRSAKey> MakeKey(TLbAsymKeySize size) {
    const int32_t half = cLbAsymKeyBytes[size] / 2;
    TLbBigInt p(half), q(half), phi(2 * half), d(2 * half);
    std::string digits(static_cast<std::size_t>(half), '\x5A');
    digits.back() = '\xC3';
    p.CopyBuffer(digits.data(), half);
    digits.back() = '\xE1';
    q.CopyBuffer(digits.data(), half);
    NextPrime(p);
    NextPrime(q);
    auto key = std::make_unique<TLbRSAKey>(size);
    key->Modulus().Copy(p);
    key->Modulus().Multiply(q);
    p.SubtractByte(1);
    q.SubtractByte(1);
    phi.Copy(p);
    phi.Multiply(q);
    d.CopyDWord(65537);
    if (!d.ModInv(phi))
        std::abort();
    key->Exponent().Copy(d);
    return key;
}

const TLbRSAKey& PrivateKey(int size) {
    static std::unique_ptr<TLbRSAKey> keys[kSizes];
    if (!keys[size])
        keys[size] = MakeKey(static_cast<TLbAsymKeySize>(size));
    return *keys[size];
}

bool IsDecodingError(TLibraryErrorKind kind) {
    using enum TLibraryErrorKind;
    return kind == sRSADecodingErrBTS || kind == sRSADecodingErrBTL || kind == sRSADecodingErrIBT ||
           kind == sRSADecodingErrIBF || kind == sRSAOutBlockSizeErr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int keySize = data[0] % kSizes;
    const auto usedAt = static_cast<std::size_t>(data[0] / kSizes % kSizes);
    const bool asText = data[0] >= 2 * kSizes * kSizes;
    TLbRSAKey key(static_cast<TLbAsymKeySize>(usedAt));
    key.Assign(PrivateKey(keySize));
    key.SetKeySize(static_cast<TLbAsymKeySize>(usedAt));
    // A few blocks show every path; each costs a full exponentiation.
    const std::string input(reinterpret_cast<const char*>(data + 1),
                            std::min<size_t>(size - 1, kMaxInput));
    try {
        if (asText) {
            RSAEncryptString(input, key, false);
            return 0;
        }
        TMemoryStream cipher, plain;
        cipher.WriteBuffer(input.data(), static_cast<int32_t>(input.size()));
        cipher.SetPosition(0);
        RSAEncryptStream(cipher, plain, key, false);
        const int64_t blocks = std::max<int64_t>(
            1, (cipher.Size() + cRSACipherBlockSize[usedAt] - 1) / cRSACipherBlockSize[usedAt]);
        if (plain.Size() > blocks * cRSAPlainBlockSize[usedAt])
            std::abort();
    } catch (const ELibraryError& e) {
        if (!IsDecodingError(e.Kind()) &&
            !(asText && e.Kind() == TLibraryErrorKind::sLbInvalidBase64))
            std::abort();
    }
    return 0;
}
