#pragma once

#include "cipher/LbDigests.h"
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

class TLbMD5 : public TLbHash {
public:
    using TLbHash::TLbHash;
    void HashBuffer(const void* bytes, uint32_t count) override;
    void HashFile(const std::string& fileName) override;
    void HashStream(TStream& stream) override;
    void HashString(const std::string& text) override;
    void GetDigest(TMD5Digest& digest) const { digest = digest_; }

private:
    TMD5Digest digest_ = {};
};

class TLbSHA1 : public TLbHash {
public:
    using TLbHash::TLbHash;
    void HashBuffer(const void* bytes, uint32_t count) override;
    void HashFile(const std::string& fileName) override;
    void HashStream(TStream& stream) override;
    void HashString(const std::string& text) override;
    void GetDigest(TSHA1Digest& digest) const { digest = digest_; }

private:
    TSHA1Digest digest_ = {};
};
