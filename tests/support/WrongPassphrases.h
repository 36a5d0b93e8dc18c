#pragma once

#include "app/CipherMethods.h"
#include "platform/Streams.h"

#include <exception>
#include <string>

// A wrong passphrase under which a legacy file still decrypts: its last count byte happens to
// fit the block. The legacy formats have no check value, so a few tries in a hundred find one.
inline std::string WrongPassphraseThatDecrypts(const velapp::CipherMethod& method,
                                               const std::string& legacyBytes) {
    for (int i = 0;; ++i) {
        const std::string candidate = "wrong " + std::to_string(i);
        TMemoryStream input, output;
        input.WriteBuffer(legacyBytes.data(), static_cast<int32_t>(legacyBytes.size()));
        input.SetPosition(0);
        const velapp::SymmetricKeys keys{velapp::SecretText(candidate)};
        try {
            method.CipherStream(input, output, keys, false);
            return candidate;
        } catch (const std::exception&) {
        }
    }
}
