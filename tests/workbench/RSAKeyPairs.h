#pragma once

#include "cipher/Lbrsa.h"

#include <map>
#include <memory>
#include <string>

// Key pairs made by the library's generator, one per key size for the whole test program.
struct TKeyPair {
    std::unique_ptr<TLbRSAKey> privateKey;
    std::unique_ptr<TLbRSAKey> publicKey;
};

inline const TKeyPair& KeyPair(TLbAsymKeySize size, int which = 0) {
    static std::map<std::pair<TLbAsymKeySize, int>, TKeyPair> pairs;
    TKeyPair& pair = pairs[{size, which}];
    if (!pair.publicKey)
        GenerateRSAKeysEx(pair.privateKey, pair.publicKey, size, 20, {});
    return pair;
}

// Writes the key as a key file protected by the passphrase (in the clear when it is empty).
inline void StoreKeyFile(const TLbRSAKey& key, const std::string& fileName,
                         const std::string& passphrase) {
    TLbRSAKey copy(key.KeySize());
    copy.Assign(key);
    copy.SetPassphrase(passphrase);
    copy.StoreToFile(fileName);
}
