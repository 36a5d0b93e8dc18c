#pragma once

#include "cipher/Lbrsa.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

class TStream;

namespace velapp {

// One RSA key size as the windows list it, with the extensions of its key files.
struct KeySize {
    TLbAsymKeySize size;
    int bits;                     // 128
    const char* publicExtension;  // ".rp1"
    const char* privateExtension; // ".rpr1"
};

// The five sizes, in the order of TLbAsymKeySize.
std::span<const KeySize> KeySizes();
const KeySize& KeySizeRow(TLbAsymKeySize size);
std::optional<TLbAsymKeySize> KeySizeOfBits(int bits);
// A key file does not record its size: the size a key really has is its modulus length. None
// when it is none of the five.
std::optional<TLbAsymKeySize> KeySizeOf(const TLbRSAKey& key);

// What a key file's extension (in any letter case) tells: which key and what size.
struct KeyFileKind {
    bool privateKey;
    TLbAsymKeySize size;
};
std::optional<KeyFileKind> KeyFileKindOf(const std::string& fileName);

// Loads a key file into `key` with the passphrase. A file that does not load (a wrong
// passphrase, a damaged or foreign file) raises the library's error and leaves the key as it
// was: the file is read into a key of its own, which replaces the held one only once it loaded.
void LoadKeyFile(TLbRSAKey& key, TStream& file, const std::string& passphrase);
// A new key of `size` from the named file.
std::unique_ptr<TLbRSAKey> LoadKeyFile(const std::string& fileName, TLbAsymKeySize size,
                                       const std::string& passphrase);

} // namespace velapp
