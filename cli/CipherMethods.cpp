/*
 * Holds the table of legacy block-cipher methods and the helpers that pick one by name, fill its
 * key from a passphrase or from hex text, and name its output. Each CipherMethod pairs a stream
 * function with a string function. Both read their key from a SymmetricKeys that carries key64 and
 * key128 side by side, and the entry's key size of 8 or 16 bytes says which one is used. The keys
 * must be filled by DeriveKeys or SetRawKey before a method runs, and the SymmetricKeys destructor
 * wipes both.
 */
#include "cli/CipherMethods.h"

#include "cipher/LbBlockStream.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbstring.h"
#include "cipher/Lbutils.h"
#include "cli/ExitStatus.h"
#include "platform/SecureRandom.h"

#include <algorithm>
#include <cctype>

namespace velcli {

// Hands this method's stream function, with the keys and the direction, to CipherFile for the two
// named files.
void CipherMethod::file(const std::string& inputName, const std::string& outputName,
                        const SymmetricKeys& keys, bool encrypt) const {
    CipherFile(inputName, outputName,
               [&](TStream& input, TStream& output) { stream(input, output, keys, encrypt); });
}

// Both arrays are wiped, whichever of them the method used.
SymmetricKeys::~SymmetricKeys() {
    SecureZero(key64.data(), key64.size());
    SecureZero(key128.data(), key128.size());
}

namespace {

// Rijndael uses the first 16 bytes of key128, a 128-bit key.
constexpr int32_t kRijndaelKeySize = 16;

// Each entry gives a display name, the alias that FindCipherMethod also accepts, the key size in
// bytes that SetRawKey checks, and the extension that EncryptedFileName appends.
const std::vector<CipherMethod> kMethods = {
    {"Blowfish", "bf", 16, ".vb",
     [](TStream& in, TStream& out, const SymmetricKeys& keys, bool encrypt) {
         BFEncryptStream(in, out, keys.key128, encrypt);
     },
     [](const std::string& in, const SymmetricKeys& keys, bool encrypt) {
         return BFEncryptStringEx(in, keys.key128, encrypt);
     }},
    {"Blowfish (CBC)", "bf-cbc", 16, ".vbc",
     [](TStream& in, TStream& out, const SymmetricKeys& keys, bool encrypt) {
         BFEncryptStreamCBC(in, out, keys.key128, encrypt);
     },
     [](const std::string& in, const SymmetricKeys& keys, bool encrypt) {
         return BFEncryptStringCBCEx(in, keys.key128, encrypt);
     }},
    {"DES", "des", 8, ".vd",
     [](TStream& in, TStream& out, const SymmetricKeys& keys, bool encrypt) {
         DESEncryptStream(in, out, keys.key64, encrypt);
     },
     [](const std::string& in, const SymmetricKeys& keys, bool encrypt) {
         return DESEncryptStringEx(in, keys.key64, encrypt);
     }},
    {"DES (CBC)", "des-cbc", 8, ".vdc",
     [](TStream& in, TStream& out, const SymmetricKeys& keys, bool encrypt) {
         DESEncryptStreamCBC(in, out, keys.key64, encrypt);
     },
     [](const std::string& in, const SymmetricKeys& keys, bool encrypt) {
         return DESEncryptStringCBCEx(in, keys.key64, encrypt);
     }},
    {"Triple DES", "3des", 16, ".vtd",
     [](TStream& in, TStream& out, const SymmetricKeys& keys, bool encrypt) {
         TripleDESEncryptStream(in, out, keys.key128, encrypt);
     },
     [](const std::string& in, const SymmetricKeys& keys, bool encrypt) {
         return TripleDESEncryptStringEx(in, keys.key128, encrypt);
     }},
    {"Triple DES (CBC)", "3des-cbc", 16, ".vtdc",
     [](TStream& in, TStream& out, const SymmetricKeys& keys, bool encrypt) {
         TripleDESEncryptStreamCBC(in, out, keys.key128, encrypt);
     },
     [](const std::string& in, const SymmetricKeys& keys, bool encrypt) {
         return TripleDESEncryptStringCBCEx(in, keys.key128, encrypt);
     }},
    {"Rijndael", "aes", 16, ".vri",
     [](TStream& in, TStream& out, const SymmetricKeys& keys, bool encrypt) {
         RDLEncryptStream(in, out, keys.key128.data(), kRijndaelKeySize, encrypt);
     },
     [](const std::string& in, const SymmetricKeys& keys, bool encrypt) {
         return RDLEncryptStringEx(in, keys.key128.data(), kRijndaelKeySize, encrypt);
     }},
    {"Rijndael (CBC)", "aes-cbc", 16, ".vric",
     [](TStream& in, TStream& out, const SymmetricKeys& keys, bool encrypt) {
         RDLEncryptStreamCBC(in, out, keys.key128.data(), kRijndaelKeySize, encrypt);
     },
     [](const std::string& in, const SymmetricKeys& keys, bool encrypt) {
         return RDLEncryptStringCBCEx(in, keys.key128.data(), kRijndaelKeySize, encrypt);
     }},
};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // The four-iterator std::equal treats different lengths as unequal, so "AES" matches "aes" but
    // "aes-" does not.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

const std::vector<CipherMethod>& CipherMethods() {
    return kMethods;
}

// Returns a copy of the first entry whose name or alias matches, in table order.
std::optional<CipherMethod> FindCipherMethod(const std::string& nameOrAlias) {
    for (const auto& method : kMethods)
        if (SameIgnoringCase(nameOrAlias, method.name) ||
            SameIgnoringCase(nameOrAlias, method.alias))
            return method;
    return std::nullopt;
}

// Both keys come from the same passphrase, so any method in the table can run afterwards.
void DeriveKeys(SymmetricKeys& keys, const std::string& passphrase) {
    GenerateLMDKey(keys.key64.data(), static_cast<int32_t>(keys.key64.size()), passphrase);
    GenerateLMDKey(keys.key128.data(), static_cast<int32_t>(keys.key128.size()), passphrase);
}

void SetRawKey(SymmetricKeys& keys, const CipherMethod& method, const std::string& hex) {
    const bool allHex = std::all_of(hex.begin(), hex.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c));
    });
    // For DES the text must be exactly 16 hex digits, for the others 32. A "0x" prefix fails
    // because 'x' is not a hex digit.
    if (!allHex || hex.size() != static_cast<std::size_t>(2 * method.keySize))
        throw UsageError("--key takes " + std::to_string(2 * method.keySize) + " hex digits for " +
                         method.name);
    // A key size of 8 selects key64, and any other size selects key128. The text holds exactly two
    // digits per byte, so HexToBuffer fills every byte of the key.
    uint8_t* key = method.keySize == 8 ? keys.key64.data() : keys.key128.data();
    HexToBuffer(hex, key, static_cast<uint32_t>(method.keySize));
}

// "notes.txt" with Blowfish becomes "notes.txt.vb".
std::string EncryptedFileName(const std::string& inputName, const CipherMethod& method) {
    return inputName + method.extension;
}

} // namespace velcli
