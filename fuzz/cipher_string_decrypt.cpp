// String decryption of any text, by every cipher and mode (chosen by the first byte), either
// raises "Invalid Base64 Character" or "Invalid file format", or gives a text that encrypts
// and decrypts back to itself.
#include "cipher/Lbconst.h"
#include "cipher/Lbstring.h"

#include <cstdlib>
#include <string>

namespace {

using TStringRoutine = std::string (*)(const std::string&, bool);

const TKey128 kKey = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
const TKey64 kShortKey = {2, 7, 1, 8, 2, 8, 1, 8};

const TStringRoutine kMethods[] = {
    [](const std::string& s, bool e) { return BFEncryptStringEx(s, kKey, e); },
    [](const std::string& s, bool e) { return BFEncryptStringCBCEx(s, kKey, e); },
    [](const std::string& s, bool e) { return DESEncryptStringEx(s, kShortKey, e); },
    [](const std::string& s, bool e) { return DESEncryptStringCBCEx(s, kShortKey, e); },
    [](const std::string& s, bool e) { return TripleDESEncryptStringEx(s, kKey, e); },
    [](const std::string& s, bool e) { return TripleDESEncryptStringCBCEx(s, kKey, e); },
    [](const std::string& s, bool e) { return RDLEncryptStringEx(s, kKey.data(), 16, e); },
    [](const std::string& s, bool e) { return RDLEncryptStringCBCEx(s, kKey.data(), 16, e); },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const TStringRoutine method = kMethods[data[0] % std::size(kMethods)];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string plain;
    try {
        plain = method(text, false);
    } catch (const ELibraryError& e) {
        if (e.Kind() != TLibraryErrorKind::sLbInvalidBase64 &&
            e.Kind() != TLibraryErrorKind::sLbInvalidFileFormat)
            std::abort();
        return 0;
    }
    if (plain.size() > text.size())
        std::abort();
    if (method(method(plain, true), false) != plain)
        std::abort();
    return 0;
}
