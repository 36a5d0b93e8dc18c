#pragma once

#include "cipher/LbDigests.h"
#include "cipher/LbKeys.h"
#include "cipher/LbModernDigests.h"
#include "cipher/LbStreamHash.h"
#include "platform/Streams.h"

#include <string>

// The platform's component: something a window owns. Ownership here is by the owner's members,
// so the owner is only remembered.
class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr) : owner_(owner) {}
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    virtual ~TComponent() = default;
    TComponent* Owner() const { return owner_; }

private:
    TComponent* owner_;
};

class TLBBase : public TComponent {
public:
    using TComponent::TComponent;
};

class TLBBaseComponent : public TLBBase {
public:
    using TLBBase::TLBBase;
    std::string Version() const;
    void SetVersion(const std::string&) {}
};

// A digest component: hashes buffers, texts, streams and files and keeps the last digest.
class TLbHash : public TLBBaseComponent {
public:
    using TLBBaseComponent::TLBBaseComponent;
    virtual void HashBuffer(const void* bytes, uint32_t count);
    virtual void HashFile(const std::string& fileName);
    virtual void HashStream(TStream& stream);
    virtual void HashString(const std::string& text);

protected:
    uint8_t buffer_[1024] = {};
};

// The digest components differ only in their algorithm: how to hash bytes and how to hash the
// rest of a stream through the component's buffer.
template <typename Digest, void (*HashBytes)(Digest&, const void*, std::size_t),
          void (*HashRest)(Digest&, TStream&, uint8_t*, int32_t)>
class TLbDigestHash : public TLbHash {
public:
    using TLbHash::TLbHash;
    void HashBuffer(const void* bytes, uint32_t count) override {
        HashBytes(digest_, bytes, count);
    }
    // Opens the file shared with other readers and writers and hashes it through the (virtual)
    // stream hashing.
    void HashFile(const std::string& fileName) override {
        TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
        HashStream(file);
    }
    // The kept digest changes only when the whole stream was read.
    void HashStream(TStream& stream) override {
        Digest digest;
        HashRest(digest, stream, buffer_, sizeof buffer_);
        digest_ = digest;
    }
    void HashString(const std::string& text) override {
        HashBytes(digest_, text.data(), text.size());
    }
    void GetDigest(Digest& digest) const { digest = digest_; }

private:
    Digest digest_ = {};
};

class TLbMD5 : public TLbDigestHash<TMD5Digest, HashAnyCountMD5, HashStreamMD5> {
public:
    using TLbDigestHash::TLbDigestHash;
};

class TLbSHA1 : public TLbDigestHash<TSHA1Digest, HashAnyCountSHA1, HashStreamSHA1> {
public:
    using TLbDigestHash::TLbDigestHash;
};

class TLbSHA256 : public TLbDigestHash<TSHA256Digest, HashAnyCountSHA256, HashStreamSHA256> {
public:
    using TLbDigestHash::TLbDigestHash;
};

class TLbSHA512 : public TLbDigestHash<TSHA512Digest, HashAnyCountSHA512, HashStreamSHA512> {
public:
    using TLbDigestHash::TLbDigestHash;
};

template <TModernDigest Algorithm>
class TLbModernHash : public TLbDigestHash<TModernDigestBytes<Algorithm>, HashModern<Algorithm>,
                                           HashStreamModern<Algorithm>> {
public:
    using TLbDigestHash<TModernDigestBytes<Algorithm>, HashModern<Algorithm>,
                        HashStreamModern<Algorithm>>::TLbDigestHash;
};

// ---- Cipher components ----

enum TLbCipherMode { cmECB, cmCBC };
enum TLbKeySizeRDL { ks128, ks192, ks256 };

// The contract of every cipher component. Operations a component does not provide raise the
// abstract-method error.
class TLbCipher : public TLBBaseComponent {
public:
    using TLBBaseComponent::TLBBaseComponent;
    virtual void DecryptFile(const std::string& inputName, const std::string& outputName);
    virtual void DecryptStream(TStream& input, TStream& output);
    virtual std::string DecryptString(const std::string& input);
    virtual void EncryptFile(const std::string& inputName, const std::string& outputName);
    virtual void EncryptStream(TStream& input, TStream& output);
    virtual std::string EncryptString(const std::string& input);
    virtual uint32_t OutBufSizeNeeded(uint32_t inputSize);

    // Through EncryptStream / DecryptStream; the output must have room for the whole result.
    // Returns the output size.
    uint32_t EncryptBuffer(const void* input, uint32_t inputSize, void* output);
    uint32_t DecryptBuffer(const void* input, uint32_t inputSize, void* output);
};

// A block cipher component holding one key: its file, stream and string operations are the
// cipher's routines in the component's mode, with the held key.
class TLbSymmetricCipher : public TLbCipher {
public:
    using TLbCipher::TLbCipher;
    void DecryptFile(const std::string& inputName, const std::string& outputName) override;
    void DecryptStream(TStream& input, TStream& output) override;
    std::string DecryptString(const std::string& input) override;
    void EncryptFile(const std::string& inputName, const std::string& outputName) override;
    void EncryptStream(TStream& input, TStream& output) override;
    std::string EncryptString(const std::string& input) override;
    // The length of the ECB cipher bytes, whatever the mode; CBC adds one block.
    uint32_t OutBufSizeNeeded(uint32_t inputSize) override;

    // The held key from the LMD digest of the passphrase, or from the secure random source.
    virtual void GenerateKey(const std::string& passphrase);
    virtual void GenerateRandomKey();

    TLbCipherMode CipherMode() const { return cipherMode_; }
    void SetCipherMode(TLbCipherMode mode) { cipherMode_ = mode; }

protected:
    // The cipher's stream routine in the current mode, with the held key.
    virtual void CipherStream(TStream& input, TStream& output, bool encrypt) = 0;
    virtual uint32_t BlockSize() const = 0;
    // The bytes of the held key that are in use.
    virtual uint8_t* KeyBytes() = 0;
    virtual int32_t KeyLength() const = 0;

private:
    TLbCipherMode cipherMode_ = cmECB;
};

// The 8-byte-block ciphers: each holds one key of a fixed type.
template <typename Key> class TLbFixedKeyCipher : public TLbSymmetricCipher {
public:
    using TLbSymmetricCipher::TLbSymmetricCipher;
    void GetKey(Key& key) const { key = key_; }
    void SetKey(const Key& key) { key_ = key; }

protected:
    uint32_t BlockSize() const override { return 8; }
    uint8_t* KeyBytes() override { return key_.data(); }
    int32_t KeyLength() const override { return static_cast<int32_t>(key_.size()); }

    Key key_ = {};
};

class TLbBlowfish : public TLbFixedKeyCipher<TKey128> {
public:
    using TLbFixedKeyCipher::TLbFixedKeyCipher;

protected:
    void CipherStream(TStream& input, TStream& output, bool encrypt) override;
};

class TLbDES : public TLbFixedKeyCipher<TKey64> {
public:
    using TLbFixedKeyCipher::TLbFixedKeyCipher;

protected:
    void CipherStream(TStream& input, TStream& output, bool encrypt) override;
};

// Two-key Triple DES.
class TLb3DES : public TLbFixedKeyCipher<TKey128> {
public:
    using TLbFixedKeyCipher::TLbFixedKeyCipher;

protected:
    void CipherStream(TStream& input, TStream& output, bool encrypt) override;
};

// Holds 32 key bytes and uses the first 16, 24 or 32 of them, as KeySize says.
class TLbRijndael : public TLbSymmetricCipher {
public:
    using TLbSymmetricCipher::TLbSymmetricCipher;
    // Copy the key bytes in use out of and into untyped buffers.
    void GetKey(void* key) const;
    void SetKey(const void* key);

    TLbKeySizeRDL KeySize() const { return keySize_; }
    void SetKeySize(TLbKeySizeRDL keySize);

protected:
    void CipherStream(TStream& input, TStream& output, bool encrypt) override;
    uint32_t BlockSize() const override { return 16; }
    uint8_t* KeyBytes() override { return key_.data(); }
    int32_t KeyLength() const override { return keyLength_; }

private:
    TKey256 key_ = {};
    TLbKeySizeRDL keySize_ = ks128;
    int32_t keyLength_ = 16;
};
