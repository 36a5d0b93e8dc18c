#pragma once

#include "age/AgeFile.h"
#include "platform/Streams.h"

#include <string>

// The plain bytes of an age file or armor for a passphrase, read by the age module on its own.
inline std::string AgeDecryptWithPassphrase(const std::string& cipher,
                                            const std::string& passphrase) {
    TMemoryStream input;
    input.Write(cipher.data(), static_cast<int32_t>(cipher.size()));
    input.Seek(0, TSeekOrigin::soBeginning);
    TMemoryStream plain;
    const age::ScryptIdentity identity(passphrase);
    age::AgeDecryptStream(input, plain, {&identity});
    return {reinterpret_cast<const char*>(plain.Memory()), static_cast<std::size_t>(plain.Size())};
}
