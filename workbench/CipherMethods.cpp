/*
 * Builds the table of nine cipher methods that the Symmetric page chooses from by index, and the
 * key material they all share. Templates adapt each legacy routine, which takes one fixed key, to
 * the common string and stream signatures that take TSymmetricKeys, choosing key8 or key16 from
 * the method's key length. The Rijndael routines are wrapped once more to pass the 16-byte key
 * with its size. The age row takes the passphrase and work factor instead, and its text path runs
 * through memory streams. TSymmetricKeys derives both keys when built and wipes them and the
 * passphrase when destroyed.
 */
#include "workbench/CipherMethods.h"

#include "age/AgeFile.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbstring.h"
#include "platform/SecureRandom.h"

#include <array>

namespace {

// The Rijndael routines take a raw key pointer and a length, and 16 bytes of key16 gives AES-128.
constexpr int32_t kRijndaelKeySize = 16;

// Chosen at compile time: a length of 8 gives key8, and any other length gives key16.
template <int KeyLength> const auto& KeyOf(const TSymmetricKeys& keys) {
    if constexpr (KeyLength == 8)
        return keys.key8;
    else
        return keys.key16;
}

// The Rijndael routines in the shape of the others: the 16-byte key as AES-128.
template <auto Routine>
std::string RijndaelString(const std::string& input, const TKey128& key, bool encrypt) {
    return Routine(input, key.data(), kRijndaelKeySize, encrypt);
}

template <auto Routine>
void RijndaelStream(TStream& input, TStream& output, const TKey128& key, bool encrypt) {
    Routine(input, output, key.data(), kRijndaelKeySize, encrypt);
}

template <int KeyLength, auto Routine>
std::string StringWithKey(const std::string& input, const TSymmetricKeys& keys, bool encrypt) {
    return Routine(input, KeyOf<KeyLength>(keys), encrypt);
}

template <int KeyLength, auto Routine>
void StreamWithKey(TStream& input, TStream& output, const TSymmetricKeys& keys, bool encrypt) {
    Routine(input, output, KeyOf<KeyLength>(keys), encrypt);
}

// Binding the key length into both routine pointers keeps the row's keyLength and the key its
// routines receive in step.
template <int KeyLength, auto StringRoutine, auto StreamRoutine>
constexpr TCipherMethod Method(const char* name, const char* extension,
                               const char* decryptionClosingLine) {
    return {name,
            KeyLength,
            &StringWithKey<KeyLength, StringRoutine>,
            &StreamWithKey<KeyLength, StreamRoutine>,
            extension,
            decryptionClosingLine};
}

// Text is armored; files are binary. Decryption reads either.
void AgeStream(TStream& input, TStream& output, const TSymmetricKeys& keys, bool encrypt,
               bool armor) {
    // Encryption needs the work factor for the new file's scrypt recipient, while decryption
    // builds its identity from the passphrase alone.
    if (encrypt) {
        const age::ScryptRecipient recipient(keys.passphrase, keys.ageWorkFactor);
        age::AgeEncryptStream(input, output, {&recipient}, armor);
    } else {
        const age::ScryptIdentity identity(keys.passphrase);
        age::AgeDecryptStream(input, output, {&identity});
    }
}

void AgeFileStream(TStream& input, TStream& output, const TSymmetricKeys& keys, bool encrypt) {
    AgeStream(input, output, keys, encrypt, false);
}

std::string AgeString(const std::string& input, const TSymmetricKeys& keys, bool encrypt) {
    TMemoryStream source;
    source.Write(input.data(), static_cast<int32_t>(input.size()));
    // Rewinding is needed because Write leaves the position at the end, and AgeStream would
    // otherwise read nothing.
    source.Seek(0, TSeekOrigin::soBeginning);
    TMemoryStream target;
    AgeStream(source, target, keys, encrypt, true);
    // The bytes are copied out by Size rather than as a C string, so any zero bytes in the output
    // are kept.
    return {reinterpret_cast<const char*>(target.Memory()),
            static_cast<std::size_t>(target.Size())};
}

// The position of each row is the index that CipherMethod serves and the page selects, so the
// eight legacy rows come first and age sits at kAgeMethod, 8. Its keyLength of 0 reflects that it
// uses no derived key.
constexpr std::array<TCipherMethod, kMethodListSize> kCipherMethods = {
    Method<16, BFEncryptStringEx, BFEncryptStream>("Blowfish", ".vb", "Succes!"),
    Method<16, BFEncryptStringCBCEx, BFEncryptStreamCBC>("Blowfish (CBC)", ".vbc", "Succes!"),
    Method<8, DESEncryptStringEx, DESEncryptStream>("DES", ".vd", "Complete!"),
    Method<8, DESEncryptStringCBCEx, DESEncryptStreamCBC>("DES (CBC)", ".vdc", "Complete!"),
    Method<16, TripleDESEncryptStringEx, TripleDESEncryptStream>("Triple DES", ".vtd", "Complete!"),
    Method<16, TripleDESEncryptStringCBCEx, TripleDESEncryptStreamCBC>("Triple DES (CBC)", ".vtdc",
                                                                       "Complete!"),
    Method<16, RijndaelString<RDLEncryptStringEx>, RijndaelStream<RDLEncryptStream>>(
        "Rijndael", ".vri", "Complete!"),
    Method<16, RijndaelString<RDLEncryptStringCBCEx>, RijndaelStream<RDLEncryptStreamCBC>>(
        "Rijndael (CBC)", ".vric", "Complete!"),
    TCipherMethod{"age (passphrase)", 0, &AgeString, &AgeFileStream, ".age", "Complete!"},
};

} // namespace

TSymmetricKeys::TSymmetricKeys(const std::string& passphrase, int ageWorkFactor)
    : passphrase(passphrase), ageWorkFactor(ageWorkFactor) {
    // Both keys come from the same passphrase, each filled to its array's full size.
    GenerateLMDKey(key8.data(), static_cast<int32_t>(key8.size()), passphrase);
    GenerateLMDKey(key16.data(), static_cast<int32_t>(key16.size()), passphrase);
}

TSymmetricKeys::~TSymmetricKeys() {
    // All three are wiped over their full sizes before the memory is released.
    SecureZero(key8.data(), key8.size());
    SecureZero(key16.data(), key16.size());
    SecureZero(passphrase.data(), passphrase.size());
}

const TCipherMethod& CipherMethod(int index) {
    // at() bounds-checks the index, so a negative index, converted to a very large size_t, raises
    // std::out_of_range just like 9 does.
    return kCipherMethods.at(static_cast<std::size_t>(index));
}

QString EncryptedFileName(const QString& source, const TCipherMethod& method) {
    return source + QLatin1String(method.extension);
}
