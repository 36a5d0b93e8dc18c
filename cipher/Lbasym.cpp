#include "cipher/Lbasym.h"

#include "cipher/LbDigests.h"
#include "cipher/LbWipe.h"
#include "cipher/Lbconst.h"
#include "cipher/Lbproc.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The key structure is at most 4096 bytes; key files are read into a buffer one byte longer.
constexpr int32_t kMaxStructure = 4096;
constexpr int32_t kScratchBytes = kMaxStructure + 1;
constexpr int64_t kBlowfishBlock = 8;
constexpr uint32_t kHighTagNumber = 0x1F;
constexpr uint8_t kIntegerTag = 0x02;
constexpr uint32_t kIntegerNumber = 2;

using TScratch = TWipedBytes<kScratchBytes>;

[[noreturn]] void RaiseBadKey() {
    RaiseLibraryError(TLibraryErrorKind::sASNKeyBadKey);
}

int32_t LengthFieldBytes(int32_t length) {
    int32_t bytes = 1;
    for (int32_t rest = length; length >= 0x80 && rest > 0; rest >>= 8)
        ++bytes;
    return bytes;
}

void WriteLengthField(uint8_t* at, int32_t length) {
    const int32_t bytes = LengthFieldBytes(length);
    if (bytes == 1) {
        at[0] = static_cast<uint8_t>(length);
        return;
    }
    at[0] = static_cast<uint8_t>(0x80 + bytes - 1);
    for (int32_t i = 1; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(length >> (8 * (bytes - 1 - i)));
}

TKey128 PassphraseKey(const std::string& passphrase) {
    TKey128 key;
    StringHashMD5(key, passphrase);
    return key;
}

// Decrypts a protected key file into the scratch buffer and returns the structure's length.
// ECB blocks decrypt independently and only the final one can fail, so when the plain bytes
// cannot fit whatever the final count byte says, the final block alone tells which error the
// file raises.
int32_t DecryptKeyFile(TStream& file, const std::string& passphrase, TScratch& scratch) {
    TKey128 key = PassphraseKey(passphrase);
    TWipeOnExit wipeKey([&key] { SecureZero(key.data(), key.size()); });
    TWipedMemoryStream plain;
    const int64_t blocks = file.Size() / kBlowfishBlock;
    if ((blocks - 1) * kBlowfishBlock > kScratchBytes) {
        TMemoryStream finalBlock;
        file.SetPosition((blocks - 1) * kBlowfishBlock);
        finalBlock.CopyFrom(file, kBlowfishBlock);
        finalBlock.SetPosition(0);
        BFEncryptStream(finalBlock, plain, key, false);
        RaiseBadKey();
    }
    BFEncryptStream(file, plain, key, false);
    if (plain.Size() > kScratchBytes)
        RaiseBadKey();
    std::copy_n(plain.Memory(), plain.Size(), scratch.data());
    return static_cast<int32_t>(plain.Size());
}

} // namespace

// ---- structure reader and writer steps ----

void TLbAsymmetricKey::MovePtr(const uint8_t*& cursor, int32_t& remaining) {
    MovePtrCount(cursor, remaining, 1);
}

void TLbAsymmetricKey::MovePtrCount(const uint8_t*& cursor, int32_t& remaining, int32_t count) {
    if (count < 0 || count > remaining)
        RaiseBadKey();
    cursor += count;
    remaining -= count;
}

uint8_t TLbAsymmetricKey::TakeByte(const uint8_t*& cursor, int32_t& remaining) {
    MovePtr(cursor, remaining);
    return cursor[-1];
}

// The tag number is the low five bits; all five set start the high-tag-number form, whose
// number is 31 or more and so never one we look for.
uint32_t TLbAsymmetricKey::GetASN1StructNum(const uint8_t*& cursor, int32_t& remaining) {
    const uint32_t number = TakeByte(cursor, remaining) & kHighTagNumber;
    if (number == kHighTagNumber) {
        while ((TakeByte(cursor, remaining) & 0x80) != 0) {
        }
    }
    return number;
}

// Short form below 0x80, else 0x80 plus the count of length bytes, most significant first.
// Lengths too large for 32 bits saturate, so they still exceed whatever is left.
uint32_t TLbAsymmetricKey::GetASN1StructLen(const uint8_t*& cursor, int32_t& remaining) {
    const uint8_t first = TakeByte(cursor, remaining);
    if (first < 0x80)
        return first;
    uint32_t length = 0;
    for (int count = first & 0x7F; count > 0; --count) {
        const uint8_t next = TakeByte(cursor, remaining);
        length = length > (std::numeric_limits<uint32_t>::max() >> 8)
                     ? std::numeric_limits<uint32_t>::max()
                     : (length << 8) | next;
    }
    return length;
}

void TLbAsymmetricKey::CreateASN1(uint8_t* buffer, int32_t room, int32_t& length, uint8_t tag) {
    if (length > kMaxStructure)
        RaiseBadKey();
    const int32_t header = 1 + LengthFieldBytes(length);
    if (header + length > kMaxStructure || header + length > room)
        RaiseBadKey();
    std::memmove(buffer + header, buffer, static_cast<std::size_t>(length));
    buffer[0] = tag;
    WriteLengthField(buffer + 1, length);
    length += header;
}

// A first digit above 0x80 gets a 0x00 byte in front (exactly 0x80 does not).
int32_t TLbAsymmetricKey::EncodeASN1(const TLbBigInt& number, uint8_t*& cursor,
                                     int32_t& remaining) {
    const int32_t size = number.GetSize();
    const bool prefixed = size > 0 && number.GetIntBuf()[0] > 0x80;
    int32_t length = size + (prefixed ? 1 : 0);
    if (remaining < length)
        RaiseBadKey();
    if (prefixed)
        cursor[0] = 0x00;
    number.ToBuffer(cursor + (prefixed ? 1 : 0), size);
    CreateASN1(cursor, remaining, length, kIntegerTag);
    cursor += length;
    remaining -= length;
    return length;
}

// The reader drops a leading 0x00 only before a byte above 0x80.
void TLbAsymmetricKey::ParseASN1(const uint8_t*& cursor, int32_t& remaining, TLbBigInt& number) {
    const uint32_t tag = GetASN1StructNum(cursor, remaining);
    const uint32_t length = GetASN1StructLen(cursor, remaining);
    if (length > static_cast<uint32_t>(remaining) || tag != kIntegerNumber)
        RaiseBadKey();
    const uint8_t* content = cursor;
    auto count = static_cast<int32_t>(length);
    MovePtrCount(cursor, remaining, count);
    if (count >= 2 && content[0] == 0x00 && content[1] > 0x80) {
        ++content;
        --count;
    }
    number.CopyBuffer(content, count);
}

// ---- key files ----

void TLbAsymmetricKey::StoreToStream(TStream& stream) const {
    TScratch scratch;
    const int32_t length = CreateASNKey(scratch.data(), kScratchBytes);
    if (passphrase_.empty()) {
        stream.WriteBuffer(scratch.data(), length);
        return;
    }
    TWipedMemoryStream plain;
    plain.WriteBuffer(scratch.data(), length);
    plain.SetPosition(0);
    TKey128 key = PassphraseKey(passphrase_);
    TWipeOnExit wipeKey([&key] { SecureZero(key.data(), key.size()); });
    BFEncryptStream(plain, stream, key, true);
}

void TLbAsymmetricKey::LoadFromStream(TStream& stream) {
    TScratch scratch;
    stream.SetPosition(0);
    int32_t length = 0;
    if (passphrase_.empty()) {
        const int64_t size = stream.Size();
        if (size > kScratchBytes)
            RaiseBadKey();
        length = static_cast<int32_t>(size);
        stream.ReadBuffer(scratch.data(), length);
    } else {
        length = DecryptKeyFile(stream, passphrase_, scratch);
    }
    ParseASNKey(scratch.data(), length);
}

void TLbAsymmetricKey::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TLbAsymmetricKey::StoreToFile(const std::string& fileName) const {
    TSafeFileStream file(fileName);
    StoreToStream(file);
    file.Commit();
}
