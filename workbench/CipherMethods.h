#pragma once

#include "age/AgeKeys.h"
#include "cipher/LbKeys.h"
#include "platform/Streams.h"

#include <QString>

#include <string>

// The two keys a symmetric job derives from the passphrase with GenerateLMDKey: the 8-byte key
// of the DES methods and the 16-byte key of the others; age takes the passphrase itself, with
// the scrypt work factor its new files get. Wiped when released.
struct TSymmetricKeys {
    explicit TSymmetricKeys(const std::string& passphrase,
                            int ageWorkFactor = age::kDefaultScryptWorkFactor);
    ~TSymmetricKeys();
    TSymmetricKeys(const TSymmetricKeys&) = delete;
    TSymmetricKeys& operator=(const TSymmetricKeys&) = delete;

    TKey64 key8;
    TKey128 key16;
    std::string passphrase;
    int ageWorkFactor;
};

// One of the cipher methods of the Symmetric page, by its index in the method list: the
// string routine of the text jobs and the file routine of the file jobs, both with the key of
// the method's length (Rijndael as AES-128; none for age, which takes the passphrase), and the
// file naming. The file jobs run the stream routine from file to file.
struct TCipherMethod {
    using TStringRoutine = std::string (*)(const std::string& input, const TSymmetricKeys& keys,
                                           bool encrypt);
    using TStreamRoutine = void (*)(TStream& input, TStream& output, const TSymmetricKeys& keys,
                                    bool encrypt);

    const char* name;
    int keyLength;
    TStringRoutine encryptString;
    TStreamRoutine encryptStream;
    const char* extension; // added to a file's name on encryption
    const char* decryptionClosingLine;
};

// The eight legacy methods, then age: its text jobs write the ASCII armor, its file jobs ".age".
inline constexpr int kCipherMethodCount = 8;
inline constexpr int kAgeMethod = kCipherMethodCount;
inline constexpr int kMethodListSize = kAgeMethod + 1;

// The method at `index` (0 to 8); raises std::out_of_range for any other index.
const TCipherMethod& CipherMethod(int index);

// Encryption writes beside the source under its full name plus the method's extension
// (decryption, whatever the method, under DecryptedFileName).
QString EncryptedFileName(const QString& source, const TCipherMethod& method);
