#pragma once

#include "cipher/Lbasym.h"
#include "cipher/Lbrsa.h"

#include <memory>
#include <optional>
#include <string>

namespace velcli {

// The key sizes by their bits: 128, 256, 512, 768, 1024.
std::optional<TLbAsymKeySize> KeySizeOfBits(int bits);

// A key file loaded as the workbench loads it: the key used with `size`, whatever size its
// numbers have.
std::unique_ptr<TLbRSAKey> LoadKeyFile(const std::string& fileName, TLbAsymKeySize size,
                                       const std::string& passphrase);

// The output name of the workbench's RSA encrypting job; the decrypting one takes the name less
// its last extension (NameLessLastExtension).
std::string RsaEncryptedFileName(const std::string& inputName);

} // namespace velcli
