#pragma once

// minisign's keys and signatures (minisign's documentation): Ed25519 over the file ("Ed") or
// over its BLAKE2b-512 ("ED"), a trusted comment under a global signature, and secret keys
// protected by scrypt with a BLAKE2b-256 checksum.

#include "sign/Ed25519Files.h"
#include "sign/MessageFile.h"
#include "sign/SignatureCheck.h"

#include <ctime>

namespace velsign {

// The key id as minisign prints it: the key number read as a little-endian 64-bit number.
std::string MinisignKeyId(const TKeyNumber& keyNumber);

struct TMinisignSignature {
    TEd25519Signature Main;
    std::string TrustedComment;
    std::array<uint8_t, 64> GlobalSignature{};
};

TMinisignSignature ParseMinisignSignature(const TSourceText& file);

// The verdict on `messageFile`; Good only when both signatures hold for this key.
TSignatureCheck VerifyMinisign(const TEd25519PublicKey& key, const TMinisignSignature& signature,
                               const TMessage& messageFile);

// libsodium's scryptsalsa208sha256 limits; minisign writes its "sensitive" ones.
struct TScryptCost {
    uint64_t Operations;
    uint64_t Memory;
};
TScryptCost MinisignScryptCost();

struct TMinisignSecretKey {
    TKeyNumber KeyNumber{};
    TEd25519SecretKey Secret;
};

// Whether the text is a minisign secret key file (its comment line and block size).
bool IsMinisignSecretKey(const std::string& text);
// Raises TSignatureError for a malformed key, a wrong passphrase or a damaged key.
void ReadMinisignSecretKey(const TSourceText& file, const TPassphraseSource& passphrase,
                           TMinisignSecretKey& key);

struct TMinisignKeyFiles {
    std::string PublicText;
    std::string SecretText;
    std::string KeyId;
};
// A new key pair; an empty passphrase leaves the secret key unprotected.
TMinisignKeyFiles GenerateMinisignKeys(const std::string& passphrase, const TScryptCost& cost);

// A prehashed signature of `messageFile` with the trusted comment minisign writes for it.
std::string SignMinisign(const TMinisignSecretKey& key, const std::string& messageFile,
                         std::time_t now);

} // namespace velsign
