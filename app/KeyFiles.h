#pragma once

#include "cipher/Lbrsa.h"
#include "platform/Streams.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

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
// Whether `size` is the key's own: a key used with another size makes cipher text that never
// decrypts.
bool KeyFitsKeySize(const TLbRSAKey& key, TLbAsymKeySize size);
// The key size follows a key that loaded: the size it sets in place of the one chosen for its
// file is its own, when that is one of the five and not the chosen one; none when the chosen
// size stands.
std::optional<TLbAsymKeySize> KeySizeFollowingKey(const TLbRSAKey& key, TLbAsymKeySize chosen);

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

// A key file as every program saves it, in two steps so that a window can tell a file that
// cannot be created from a key that cannot be written. Created at once (EFCreateError naming it
// when it cannot be); a private key's file is its owner's alone, and replacing a file never widens
// its permissions. Until Store has succeeded the name holds what it held before.
class KeyFileOutput {
public:
    KeyFileOutput(const std::string& fileName, bool privateKey,
                  TSafeFileStream::TReplace replace = TSafeFileStream::kReplaceExisting);

    // The key under the passphrase, which the key keeps from now on: in the clear when it is
    // empty.
    void Store(TLbRSAKey& key, const std::string& passphrase);

private:
    TSafeFileStream file_;
};

} // namespace velapp
