#pragma once

#include "cipher/Lbasym.h"
#include "cipher/Lbbigint.h"
#include "platform/Streams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Cipher block C = key bytes, plain block P = C - 11 (at least 8 padding bytes).
inline constexpr std::array<uint16_t, 5> cRSACipherBlockSize = {16, 32, 64, 96, 128};
inline constexpr std::array<uint16_t, 5> cRSAPlainBlockSize = {5, 21, 53, 85, 117};

// An RSA key: a modulus and one exponent (public e or private d; the owner knows which).
class TLbRSAKey : public TLbAsymmetricKey {
public:
    // Both numbers get the capacity of the key size and hold no value.
    explicit TLbRSAKey(TLbAsymKeySize keySize);

    // The key size and, from an RSA key, the digits of both numbers.
    void Assign(const TLbAsymmetricKey& source) override;
    void Clear();

    TLbBigInt& Modulus() { return modulus_; }
    const TLbBigInt& Modulus() const { return modulus_; }
    TLbBigInt& Exponent() { return exponent_; }
    const TLbBigInt& Exponent() const { return exponent_; }

    // Capital hex, two digits per byte, least significant byte first; empty without value.
    std::string GetModulusAsString() const { return modulus_.GetIntStr(); }
    std::string GetExponentAsString() const { return exponent_.GetIntStr(); }
    // The reverse, for the key size's bytes: further digits are ignored, missing ones are zero.
    void SetModulusAsString(const std::string& text) { SetFromHex(modulus_, text); }
    void SetExponentAsString(const std::string& text) { SetFromHex(exponent_, text); }

    // The key structure: modulus, then exponent.
    int32_t CreateASNKey(uint8_t* buffer, int32_t maximum) const override;
    bool ParseASNKey(const uint8_t* buffer, int32_t length) override;

private:
    void SetFromHex(TLbBigInt& number, const std::string& text) const;

    TLbBigInt modulus_;
    TLbBigInt exponent_;
};

// Called after each prime of key generation; setting Abort stops it.
using TLbRSACallback = std::function<void(bool& abort)>;

// Fills two new keys of the size with a fresh pair (an abort leaves them without values).
void GenerateRSAKeysEx(std::unique_ptr<TLbRSAKey>& privateKey,
                       std::unique_ptr<TLbRSAKey>& publicKey, TLbAsymKeySize keySize,
                       uint8_t primeTestIterations, const TLbRSACallback& callback);
// 512 bits, 20 Rabin–Miller rounds, no callback.
void GenerateRSAKeys(std::unique_ptr<TLbRSAKey>& privateKey, std::unique_ptr<TLbRSAKey>& publicKey);

// ---- Blocks ----
//
// A block of L data bytes is the number whose digits, least significant first, are the data,
// 0x00, padding bytes from 1 to 253, 0x02 and 0x00; it is raised to the key's exponent modulo
// its modulus. Buffers hold at least C bytes of the key's size.

// Encrypts `length` bytes (at most P) into one cipher block; returns C.
int32_t EncryptRSAEx(const TLbRSAKey& key, const void* input, void* output, int32_t length);
// Decrypts one cipher block of C bytes; returns the number of data bytes written.
int32_t DecryptRSAEx(const TLbRSAKey& key, const void* input, void* output);

// The same for keys of one size, with a whole plain block of P bytes.
int32_t EncryptRSA128(const TLbRSAKey& key, const void* input, void* output);
int32_t EncryptRSA256(const TLbRSAKey& key, const void* input, void* output);
int32_t EncryptRSA512(const TLbRSAKey& key, const void* input, void* output);
int32_t EncryptRSA768(const TLbRSAKey& key, const void* input, void* output);
int32_t EncryptRSA1024(const TLbRSAKey& key, const void* input, void* output);
int32_t DecryptRSA128(const TLbRSAKey& key, const void* input, void* output);
int32_t DecryptRSA256(const TLbRSAKey& key, const void* input, void* output);
int32_t DecryptRSA512(const TLbRSAKey& key, const void* input, void* output);
int32_t DecryptRSA768(const TLbRSAKey& key, const void* input, void* output);
int32_t DecryptRSA1024(const TLbRSAKey& key, const void* input, void* output);
int32_t EncryptRSA(const TLbRSAKey& key, const void* input, void* output);
int32_t DecryptRSA(const TLbRSAKey& key, const void* input, void* output);

// ---- Streams, files and text ----
//
// A cipher stream is max(1, ceil(L / P)) blocks of C bytes, nothing else. The input is read
// from its position, the block count taken from its whole size.
void RSAEncryptStream(TStream& input, TStream& output, const TLbRSAKey& key, bool encrypt);
// The output replaces an existing file only when the whole input was processed.
void RSAEncryptFile(const std::string& inputName, const std::string& outputName,
                    const TLbRSAKey& key, bool encrypt);
// Encrypting gives the Base64 text of the cipher stream; decrypting takes that text.
std::string RSAEncryptString(const std::string& input, const TLbRSAKey& key, bool encrypt);

// The RSA component: encrypts with PublicKey, decrypts with PrivateKey, both of KeySize.
class TLbRSA : public TLbAsymmetricCipher {
public:
    explicit TLbRSA(TComponent* owner = nullptr);

    void DecryptFile(const std::string& inputName, const std::string& outputName) override;
    void DecryptStream(TStream& input, TStream& output) override;
    std::string DecryptString(const std::string& input) override;
    void EncryptFile(const std::string& inputName, const std::string& outputName) override;
    void EncryptStream(TStream& input, TStream& output) override;
    std::string EncryptString(const std::string& input) override;
    // ceil(input size / P) * C; at most 2^32 - 1, the widest the cipher contract reports.
    uint32_t OutBufSizeNeeded(uint32_t inputSize) override;

    // Sets the size on both keys too; their numbers are kept.
    void SetKeySize(TLbAsymKeySize value) override;
    // New key objects with a fresh pair (without values when OnProgress aborts); any failure
    // leaves two keys without values and raises "RSA key pair failure".
    void GenerateKeyPair() override;
    // Clears Abort, then asks OnProgress.
    void RSACallback(bool& abort);

    TLbRSAKey& PrivateKey() { return *privateKey_; }
    TLbRSAKey& PublicKey() { return *publicKey_; }
    const TLbRSAKey& PrivateKey() const { return *privateKey_; }
    const TLbRSAKey& PublicKey() const { return *publicKey_; }
    uint8_t PrimeTestIterations() const { return primeTestIterations_; }
    void SetPrimeTestIterations(uint8_t value) { primeTestIterations_ = value; }

private:
    std::unique_ptr<TLbRSAKey> privateKey_;
    std::unique_ptr<TLbRSAKey> publicKey_;
    uint8_t primeTestIterations_ = 20;
};
