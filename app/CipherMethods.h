#pragma once

#include "age/AgeKeys.h"
#include "app/SecretText.h"
#include "cipher/LbKeys.h"
#include "platform/LockedMemory.h"
#include "platform/Streams.h"

#include <cstdint>
#include <span>
#include <string>

namespace velapp {

// The keys a symmetric method takes, in locked memory and wiped when they go: the 8-byte key of the
// DES methods and the 16-byte key of the others (Rijndael runs as AES-128), both derived from the
// passphrase with GenerateLMDKey; age takes the passphrase itself, with the scrypt work factor its
// new files get.
struct SymmetricKeys {
    SymmetricKeys() = default;
    explicit SymmetricKeys(const SecretText& typed, int workFactor = age::kDefaultScryptWorkFactor);
    SymmetricKeys(const SymmetricKeys&) = delete;
    SymmetricKeys& operator=(const SymmetricKeys&) = delete;

    TLocked<TKey64> key64;
    TLocked<TKey128> key128;
    SecretText passphrase;
    int ageWorkFactor = age::kDefaultScryptWorkFactor;
};

// Both keys and the passphrase itself, from the passphrase.
void DeriveKeys(SymmetricKeys& keys, const SecretText& passphrase);

// What a stream routine writes: a file's bytes, or the bytes of a pane's cipher text (age
// armors those; the legacy methods write the same bytes, which the text form wraps in Base64).
enum class CipherForm { File, Text };

// One method of the Symmetric page's cipher method list and of veltool's -m option.
struct CipherMethod {
    using StreamRoutine = void (*)(TStream& input, TStream& output, const SymmetricKeys& keys,
                                   bool encrypt, CipherForm form);

    const char* name;          // as listed: "Triple DES (CBC)"
    const char* alias;         // "3des-cbc"
    int32_t keyLength;         // bytes of raw key: 8 or 16; none for age
    const char* extension;     // appended to an encrypted file's name: ".vtdc"
    const char* paneExtension; // of the page's cipher-text files: ".vtdc64"
    const char* paneFileType;  // that file type's name in the dialogs
    const char* fileType;      // the encrypted files' type where the file selection offers it
    const char* decryptionClosingLine; // the log's last line of a decrypting file job
    StreamRoutine stream;
    bool base64Text; // the text form is the Base64 text of the file form's bytes

    // From the stream's position to its end, as a file is encrypted or decrypted.
    void CipherStream(TStream& input, TStream& output, const SymmetricKeys& keys,
                      bool encrypt) const;
    // File to file; the output replaces its file only once it is complete.
    void CipherFile(const std::string& inputName, const std::string& outputName,
                    const SymmetricKeys& keys, bool encrypt) const;
    // A pane's text to its cipher text and back.
    std::string CipherText(const std::string& input, const SymmetricKeys& keys, bool encrypt) const;
};

// The eight legacy methods in the order listed, then age.
inline constexpr int kLegacyMethodCount = 8;
inline constexpr int kAgeMethod = kLegacyMethodCount;
inline constexpr int kMethodCount = kAgeMethod + 1;

std::span<const CipherMethod> CipherMethods();
std::span<const CipherMethod> LegacyCipherMethods();
// The method at `index` of the list; raises std::out_of_range for any other index.
const CipherMethod& CipherMethodAt(int index);
int IndexOfCipherMethod(const CipherMethod& method);

// By name or alias, in any letter case, among `methods`; none when no method is so called.
const CipherMethod* FindCipherMethod(const std::string& nameOrAlias,
                                     std::span<const CipherMethod> methods = CipherMethods());

// A raw key of the method's length, given as hex digits in either case, becomes its key. False,
// with the keys left as they were, for anything else.
[[nodiscard]] bool SetRawKey(SymmetricKeys& keys, const CipherMethod& method,
                             const std::string& hex);

} // namespace velapp
