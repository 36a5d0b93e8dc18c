#include "cipher/Lbclass.h"

#include "cipher/LbStreamHash.h"
#include "cipher/Lbconst.h"

std::string TLBBaseComponent::Version() const {
    return sLbVersion;
}

void TLbHash::HashBuffer(const void*, uint32_t) {
    throw EAbstractError();
}
void TLbHash::HashFile(const std::string&) {
    throw EAbstractError();
}
void TLbHash::HashStream(TStream&) {
    throw EAbstractError();
}
void TLbHash::HashString(const std::string&) {
    throw EAbstractError();
}

namespace {

// Opens the file shared with other readers and writers and hashes it through the component's
// own (virtual) stream hashing.
void HashFileThrough(TLbHash& hash, const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    hash.HashStream(file);
}

} // namespace

void TLbMD5::HashBuffer(const void* bytes, uint32_t count) {
    HashMD5(digest_, bytes, static_cast<int32_t>(count));
}

void TLbMD5::HashFile(const std::string& fileName) {
    HashFileThrough(*this, fileName);
}

void TLbMD5::HashStream(TStream& stream) {
    TMD5Digest digest;
    HashStreamMD5(digest, stream, buffer_, sizeof buffer_);
    digest_ = digest;
}

void TLbMD5::HashString(const std::string& text) {
    StringHashMD5(digest_, text);
}

void TLbSHA1::HashBuffer(const void* bytes, uint32_t count) {
    HashSHA1(digest_, bytes, static_cast<int32_t>(count));
}

void TLbSHA1::HashFile(const std::string& fileName) {
    HashFileThrough(*this, fileName);
}

void TLbSHA1::HashStream(TStream& stream) {
    TSHA1Digest digest;
    HashStreamSHA1(digest, stream, buffer_, sizeof buffer_);
    digest_ = digest;
}

void TLbSHA1::HashString(const std::string& text) {
    StringHashSHA1(digest_, text);
}
