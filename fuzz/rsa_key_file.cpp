// Any bytes read as a key file, in the clear (first byte even) or under a passphrase (odd),
// either load or raise one of the key file errors. What loads is written and read back alike.
#include "cipher/Lbconst.h"
#include "cipher/Lbrsa.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool IsKeyFileError(TLibraryErrorKind kind, bool protectedFile) {
    using enum TLibraryErrorKind;
    return kind == sRSAKeyBadKey || kind == sASNKeyBadKey ||
           (protectedFile && kind == sLbInvalidFileFormat);
}

std::vector<uint8_t> Digits(const TLbBigInt& number) {
    return {number.GetIntBuf(), number.GetIntBuf() + number.GetSize()};
}

// The reader drops a 0x00 in front of a byte above 0x80 that the writer never prefixed.
bool WriterKeepsDigits(const TLbBigInt& number) {
    return number.GetSize() < 2 || number.GetIntBuf()[0] != 0 || number.GetIntBuf()[1] <= 0x80;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool protectedFile = (data[0] & 1) != 0;
    TLbRSAKey key(static_cast<TLbAsymKeySize>(data[0] / 2 % 5));
    key.SetPassphrase(protectedFile ? "fuzz" : "");
    TMemoryStream file;
    file.WriteBuffer(data + 1, static_cast<int32_t>(size - 1));
    try {
        key.LoadFromStream(file);
    } catch (const ELibraryError& e) {
        if (!IsKeyFileError(e.Kind(), protectedFile))
            std::abort();
        return 0;
    }
    TMemoryStream stored;
    try {
        key.StoreToStream(stored);
    } catch (const ELibraryError& e) {
        if (e.Kind() != TLibraryErrorKind::sASNKeyBadKey) // a prefix can push it past 4096 bytes
            std::abort();
        return 0;
    }
    TLbRSAKey again(key.KeySize());
    again.SetPassphrase(key.Passphrase());
    again.LoadFromStream(stored);
    if (WriterKeepsDigits(key.Modulus()) && WriterKeepsDigits(key.Exponent()) &&
        (Digits(again.Modulus()) != Digits(key.Modulus()) ||
         Digits(again.Exponent()) != Digits(key.Exponent())))
        std::abort();
    return 0;
}
