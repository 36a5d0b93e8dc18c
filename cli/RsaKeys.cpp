/*
 * Small helpers for the RSA commands: they map a bit count to a key size, load a key file with its
 * passphrase, and name encrypted outputs.
 */
#include "cli/RsaKeys.h"

namespace velcli {

std::optional<TLbAsymKeySize> KeySizeOfBits(int bits) {
    // A bit count matches a size only when it equals eight times that size's byte count; any other
    // value, such as 500, gives nullopt.
    for (const TLbAsymKeySize size : {aks128, aks256, aks512, aks768, aks1024})
        if (8 * cLbAsymKeyBytes[size] == bits)
            return size;
    return std::nullopt;
}

std::unique_ptr<TLbRSAKey> LoadKeyFile(const std::string& fileName, TLbAsymKeySize size,
                                       const std::string& passphrase) {
    auto key = std::make_unique<TLbRSAKey>(size);
    key->SetPassphrase(passphrase);
    key->LoadFromFile(fileName);
    return key;
}

std::string RsaEncryptedFileName(const std::string& inputName) {
    return inputName + ".rsa";
}

} // namespace velcli
