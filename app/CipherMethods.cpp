/*
 * Ties each symmetric cipher method to the routine and key it runs with. SymmetricKeys derives
 * both legacy keys from one passphrase and keeps the passphrase for age. Each row of kMethods
 * pairs a method's names, extensions and texts with an adapter (LegacyStream, RijndaelStream or
 * AgeStream) that hands the library routine the key it expects. CipherStream, CipherFile and
 * CipherText all call the row's stream pointer; they differ only in the CipherForm they pass and
 * how they wrap it. Lookups by index, name or alias search the same table, and SetRawKey can
 * overwrite a derived key with one typed as hex.
 */
#include "app/CipherMethods.h"

#include "age/AgeFile.h"
#include "cipher/LbBlockStream.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbutils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace velapp {

SymmetricKeys::SymmetricKeys(const SecretText& typed, int workFactor) : ageWorkFactor(workFactor) {
    DeriveKeys(*this, typed);
}

void DeriveKeys(SymmetricKeys& keys, const SecretText& passphrase) {
    // Both keys come from the same passphrase text, each filled to its own buffer's size. The
    // passphrase is stored as well because age uses it directly rather than a derived key.
    const PlainSecretCopy text(passphrase.Text());
    GenerateLMDKey(keys.key64->data(), static_cast<int32_t>(keys.key64->size()), text.Text());
    GenerateLMDKey(keys.key128->data(), static_cast<int32_t>(keys.key128->size()), text.Text());
    keys.passphrase = passphrase;
}

namespace {

constexpr int32_t kRijndaelKeySize = 16;

// Chosen at compile time: length 8 gives key64, any other length key128. So LegacyStream<8, …>
// hands the DES routines the 8-byte key, and LegacyStream<16, …> hands the others the 16-byte one.
template <int32_t KeyLength> const auto& KeyOf(const SymmetricKeys& keys) {
    if constexpr (KeyLength == 8)
        return *keys.key64;
    else
        return *keys.key128;
}

// The library's stream routine of a legacy method with the key of its length: the same bytes
// in both forms.
template <int32_t KeyLength, auto Routine>
void LegacyStream(TStream& input, TStream& output, const SymmetricKeys& keys, bool encrypt,
                  CipherForm) {
    // The form is ignored because the legacy routines write the same bytes either way; CipherText
    // adds the Base64 wrapping for text.
    Routine(input, output, KeyOf<KeyLength>(keys), encrypt);
}

template <auto Routine>
void RijndaelStream(TStream& input, TStream& output, const SymmetricKeys& keys, bool encrypt,
                    CipherForm) {
    // These routines take a pointer and a length, and a length of 16 selects AES-128 from key128.
    Routine(input, output, keys.key128->data(), kRijndaelKeySize, encrypt);
}

// Text is armored; files are binary. Decryption reads either.
void AgeStream(TStream& input, TStream& output, const SymmetricKeys& keys, bool encrypt,
               CipherForm form) {
    // The age keys take a string over and wipe it.
    const std::string_view passphrase = keys.passphrase.Text();
    // Only encryption needs the form, since it decides whether the output is armored; decryption
    // accepts either form.
    if (encrypt) {
        const age::ScryptRecipient recipient(std::string(passphrase), keys.ageWorkFactor);
        age::AgeEncryptStream(input, output, {&recipient}, form == CipherForm::Text);
    } else {
        const age::ScryptIdentity identity{std::string(passphrase)};
        age::AgeDecryptStream(input, output, {&identity});
    }
}

// Order matters: the first kLegacyMethodCount rows are the legacy methods, and age must sit at
// kAgeMethod. LegacyCipherMethods and IndexOfCipherMethod depend on these positions.
constexpr std::array<CipherMethod, kMethodCount> kMethods = {{
    {"Blowfish", "bf", 16, ".vb", ".vb64", "Blowfish files (Base64 Encoded)", nullptr, "Succes!",
     &LegacyStream<16, BFEncryptStream>, true},
    {"Blowfish (CBC)", "bf-cbc", 16, ".vbc", ".vbc64", "Blowfish (CBC) files (Base64 Encoded)",
     nullptr, "Succes!", &LegacyStream<16, BFEncryptStreamCBC>, true},
    {"DES", "des", 8, ".vd", ".vd64", "DES files  (Base64 Encoded)", nullptr, "Complete!",
     &LegacyStream<8, DESEncryptStream>, true},
    {"DES (CBC)", "des-cbc", 8, ".vdc", ".vdc64", "DES (CBC) files  (Base64 Encoded)", nullptr,
     "Complete!", &LegacyStream<8, DESEncryptStreamCBC>, true},
    {"Triple DES", "3des", 16, ".vtd", ".vtd64", "Triple DES files  (Base64 Encoded)", nullptr,
     "Complete!", &LegacyStream<16, TripleDESEncryptStream>, true},
    {"Triple DES (CBC)", "3des-cbc", 16, ".vtdc", ".vtdc64",
     "Triple DES (CBC) files  (Base64 Encoded)", nullptr, "Complete!",
     &LegacyStream<16, TripleDESEncryptStreamCBC>, true},
    {"Rijndael", "aes", 16, ".vri", ".vri64", "Rijndael files  (Base64 Encoded)", nullptr,
     "Complete!", &RijndaelStream<RDLEncryptStream>, true},
    {"Rijndael (CBC)", "aes-cbc", 16, ".vric", ".vric64", "Rijndael (CBC) files  (Base64 Encoded)",
     nullptr, "Complete!", &RijndaelStream<RDLEncryptStreamCBC>, true},
    {"age (passphrase)", "age", 0, ".age", ".age", "age files (ASCII armor)", "age files",
     "Complete!", &AgeStream, false},
}};

bool SameIgnoringCase(const std::string& a, const char* b) {
    const std::string other(b);
    // The four-iterator std::equal returns false when the lengths differ, so "aes" never matches
    // "aes-cbc".
    return std::equal(a.begin(), a.end(), other.begin(), other.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

void CipherMethod::CipherStream(TStream& input, TStream& output, const SymmetricKeys& keys,
                                bool encrypt) const {
    stream(input, output, keys, encrypt, CipherForm::File);
}

void CipherMethod::CipherFile(const std::string& inputName, const std::string& outputName,
                              const SymmetricKeys& keys, bool encrypt) const {
    ::CipherFile(inputName, outputName, [&](TStream& input, TStream& output) {
        CipherStream(input, output, keys, encrypt);
    });
}

std::string CipherMethod::CipherText(const std::string& input, const SymmetricKeys& keys,
                                     bool encrypt) const {
    const auto textForm = [&](TStream& source, TStream& target) {
        stream(source, target, keys, encrypt, CipherForm::Text);
    };
    // For legacy methods, CipherString wraps the cipher bytes in Base64. Age armors its own
    // output, so it runs straight on the string.
    return base64Text ? CipherString(input, encrypt, textForm) : RunOnString(input, textForm);
}

std::span<const CipherMethod> CipherMethods() {
    return kMethods;
}

std::span<const CipherMethod> LegacyCipherMethods() {
    return CipherMethods().first(kLegacyMethodCount);
}

const CipherMethod& CipherMethodAt(int index) {
    // A negative index also raises, because it converts to a huge size_t: -1 becomes SIZE_MAX.
    return kMethods.at(static_cast<std::size_t>(index));
}

int IndexOfCipherMethod(const CipherMethod& method) {
    // Gives a valid index only for a reference into kMethods, such as one from CipherMethods() or
    // FindCipherMethod.
    return static_cast<int>(&method - kMethods.data());
}

const CipherMethod* FindCipherMethod(const std::string& nameOrAlias,
                                     std::span<const CipherMethod> methods) {
    // The first match in table order wins, and a row's name is checked before its alias.
    for (const CipherMethod& method : methods)
        if (SameIgnoringCase(nameOrAlias, method.name) ||
            SameIgnoringCase(nameOrAlias, method.alias))
            return &method;
    return nullptr;
}

bool SetRawKey(SymmetricKeys& keys, const CipherMethod& method, const std::string& hex) {
    const bool allHex = std::all_of(hex.begin(), hex.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c));
    });
    // Age (keyLength 0) is refused. Otherwise the hex must give exactly two digits per byte: 16
    // for DES, 32 for the rest. An empty string passes all_of but fails the length test. Every
    // check comes before any write, so a refused key leaves the keys unchanged.
    if (method.keyLength == 0 || !allHex ||
        hex.size() != static_cast<std::size_t>(2 * method.keyLength))
        return false;
    uint8_t* key = method.keyLength == 8 ? keys.key64->data() : keys.key128->data();
    HexToBuffer(hex, key, static_cast<uint32_t>(method.keyLength));
    return true;
}

} // namespace velapp
