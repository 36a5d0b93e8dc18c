#pragma once

#include "cipher/LbKeys.h"
#include "platform/Streams.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velcli {

// The two keys of the Symmetric page: 8 bytes for DES, 16 for the other ciphers (Rijndael
// runs as AES-128). Wiped when they go.
struct SymmetricKeys {
    SymmetricKeys() = default;
    SymmetricKeys(const SymmetricKeys&) = delete;
    SymmetricKeys& operator=(const SymmetricKeys&) = delete;
    ~SymmetricKeys();

    TKey64 key64 = {};
    TKey128 key128 = {};
};

// From the input's position to its end, as a file is encrypted or decrypted.
using StreamRoutine = void (*)(TStream& input, TStream& output, const SymmetricKeys& keys,
                               bool encrypt);
// Text to Base64 cipher text and back, as the Symmetric page's text jobs do it.
using TextRoutine = std::string (*)(const std::string& input, const SymmetricKeys& keys,
                                    bool encrypt);

// One entry of the workbench's cipher method list, with what its jobs do for it.
struct CipherMethod {
    const char* name;      // as listed: "Triple DES (CBC)"
    const char* alias;     // "3des-cbc"
    int32_t keySize;       // the bytes of key the method takes: 8 or 16
    const char* extension; // appended to an encrypted file's name: ".vtdc"
    StreamRoutine stream;
    TextRoutine text;

    // File to file through the stream routine; the output replaces its file only when complete.
    void file(const std::string& inputName, const std::string& outputName,
              const SymmetricKeys& keys, bool encrypt) const;
};

const std::vector<CipherMethod>& CipherMethods();
// By name or alias, in any letter case.
std::optional<CipherMethod> FindCipherMethod(const std::string& nameOrAlias);

// Both keys derived from the passphrase exactly as the workbench derives them.
void DeriveKeys(SymmetricKeys& keys, const std::string& passphrase);
// A raw key of the method's length, given as hex digits (either case); raises UsageError for
// anything else.
void SetRawKey(SymmetricKeys& keys, const CipherMethod& method, const std::string& hex);

// The output name of the workbench's encrypting file job; the decrypting one takes the name
// less its last extension (NameLessLastExtension).
std::string EncryptedFileName(const std::string& inputName, const CipherMethod& method);

} // namespace velcli
