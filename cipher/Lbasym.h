#pragma once

#include "cipher/Lbbigint.h"
#include "cipher/Lbclass.h"
#include "platform/Streams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

enum TLbAsymKeySize : uint8_t { aks128, aks256, aks512, aks768, aks1024 };

// Modulus bytes of each key size.
inline constexpr std::array<uint16_t, 5> cLbAsymKeyBytes = {16, 32, 64, 96, 128};

// An asymmetric key with its size and the passphrase that protects its key files. A key file is
// the key structure (tag and length rules of ASN.1 BER, integers least significant byte first),
// encrypted with Blowfish (ECB) under the MD5 of the passphrase when there is one.
class TLbAsymmetricKey {
public:
    explicit TLbAsymmetricKey(TLbAsymKeySize keySize) : keySize_(keySize) {}
    virtual ~TLbAsymmetricKey() = default;
    TLbAsymmetricKey(const TLbAsymmetricKey&) = delete;
    TLbAsymmetricKey& operator=(const TLbAsymmetricKey&) = delete;

    TLbAsymKeySize KeySize() const { return keySize_; }
    // Replaces the size only; the numbers keep their values.
    virtual void SetKeySize(TLbAsymKeySize value) { keySize_ = value; }
    const std::string& Passphrase() const { return passphrase_; }
    void SetPassphrase(const std::string& passphrase) { passphrase_ = passphrase; }

    // Writes the key structure into at most `maximum` bytes and returns its length.
    virtual int32_t CreateASNKey(uint8_t* buffer, int32_t maximum) const = 0;
    // Reads the key structure; true when exactly `length` bytes were consumed.
    virtual bool ParseASNKey(const uint8_t* buffer, int32_t length) = 0;
    // Copies the key size (not the passphrase).
    virtual void Assign(const TLbAsymmetricKey& source) { keySize_ = source.keySize_; }

    virtual void LoadFromStream(TStream& stream);
    virtual void StoreToStream(TStream& stream) const;
    virtual void LoadFromFile(const std::string& fileName);
    // An existing file changes only when the whole key file was written.
    virtual void StoreToFile(const std::string& fileName) const;

protected:
    // The steps of the structure reader and writer, on a cursor and the bytes left after it.
    static void MovePtr(const uint8_t*& cursor, int32_t& remaining);
    static void MovePtrCount(const uint8_t*& cursor, int32_t& remaining, int32_t count);
    // The byte at the cursor, moving past it.
    static uint8_t TakeByte(const uint8_t*& cursor, int32_t& remaining);
    static uint32_t GetASN1StructNum(const uint8_t*& cursor, int32_t& remaining);
    static uint32_t GetASN1StructLen(const uint8_t*& cursor, int32_t& remaining);
    // Puts tag and length in front of the `length` content bytes at the buffer's start, within
    // `room` bytes; `length` becomes the total.
    static void CreateASN1(uint8_t* buffer, int32_t room, int32_t& length, uint8_t tag);
    // Writes one INTEGER piece at the cursor and moves past it; returns the piece's length.
    static int32_t EncodeASN1(const TLbBigInt& number, uint8_t*& cursor, int32_t& remaining);
    static void ParseASN1(const uint8_t*& cursor, int32_t& remaining, TLbBigInt& number);

private:
    TLbAsymKeySize keySize_;
    std::string passphrase_;
};

// Called during key generation with the component; setting Abort ends the generation.
using TLbProgressEvent = std::function<void(TComponent* sender, bool& abort)>;

// A cipher component with a key pair of one size.
class TLbAsymmetricCipher : public TLbCipher {
public:
    using TLbCipher::TLbCipher;

    TLbAsymKeySize KeySize() const { return keySize_; }
    virtual void SetKeySize(TLbAsymKeySize value) { keySize_ = value; }
    // Replaces the key pair by a new one of KeySize.
    virtual void GenerateKeyPair() = 0;

    const TLbProgressEvent& OnProgress() const { return onProgress_; }
    void SetOnProgress(TLbProgressEvent handler) { onProgress_ = std::move(handler); }

private:
    TLbAsymKeySize keySize_ = aks512;
    TLbProgressEvent onProgress_;
};
