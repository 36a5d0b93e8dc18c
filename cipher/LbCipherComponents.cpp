/*
 * Implements the members of the cipher classes. The base TLbCipher raises EAbstractError from
 * every file, stream and string operation and from OutBufSizeNeeded, while its buffer operations
 * copy the input into a memory stream, run the stream operation named by a member pointer and copy
 * the result out. TLbSymmetricCipher routes its file, stream and string operations to one
 * CipherStream call with a direction flag, and gets keys through KeyBytes and KeyLength. Each of
 * the four ciphers picks its CBC or ECB stream routine from CipherMode and passes its own key.
 * Rijndael keeps a byte length that SetKeySize derives from the key size, and GetKey and SetKey
 * copy that many bytes.
 */
#include "cipher/LbBlockStream.h"
#include "cipher/Lbclass.h"
#include "cipher/Lbproc.h"
#include "platform/Exceptions.h"

#include <cstring>
#include <limits>

// ---- TLbCipher ----

void TLbCipher::DecryptFile(const std::string&, const std::string&) {
    // Calling this on the base class raises EAbstractError; TLbSymmetricCipher below supplies a
    // working version, as it does for each of the operations that follow.
    throw EAbstractError();
}
void TLbCipher::DecryptStream(TStream&, TStream&) {
    throw EAbstractError();
}
std::string TLbCipher::DecryptString(const std::string&) {
    throw EAbstractError();
}
void TLbCipher::EncryptFile(const std::string&, const std::string&) {
    throw EAbstractError();
}
void TLbCipher::EncryptStream(TStream&, TStream&) {
    throw EAbstractError();
}
std::string TLbCipher::EncryptString(const std::string&) {
    throw EAbstractError();
}
uint32_t TLbCipher::OutBufSizeNeeded(uint32_t) {
    throw EAbstractError();
}

namespace {

using TStreamOperation = void (TLbCipher::*)(TStream&, TStream&);

// The caller's output must have room for every byte the operation writes, since the full result is
// copied there and only its size is returned.
uint32_t ThroughStreams(TLbCipher& cipher, TStreamOperation operation, const void* input,
                        uint32_t inputSize, void* output) {
    TMemoryStream source;
    // Sizing first and then writing from position 0 leaves the stream exactly inputSize bytes
    // long.
    source.SetSize(inputSize);
    source.WriteBytes(input, inputSize);
    // Rewound because the stream routines start from the input's current position, which the write
    // left at the end.
    source.SetPosition(0);
    TMemoryStream result;
    (cipher.*operation)(source, result);
    result.SetPosition(0);
    // The size returned has 32 bits: an output beyond them could not be told, so none is written.
    if (result.Size() > std::numeric_limits<uint32_t>::max())
        throw EWriteError();
    const auto size = static_cast<uint32_t>(result.Size());
    // With an empty result, output is never touched.
    if (size > 0)
        std::memcpy(output, result.Memory(), size);
    return size;
}

} // namespace

uint32_t TLbCipher::EncryptBuffer(const void* input, uint32_t inputSize, void* output) {
    return ThroughStreams(*this, &TLbCipher::EncryptStream, input, inputSize, output);
}

uint32_t TLbCipher::DecryptBuffer(const void* input, uint32_t inputSize, void* output) {
    return ThroughStreams(*this, &TLbCipher::DecryptStream, input, inputSize, output);
}

// ---- TLbSymmetricCipher ----

void TLbSymmetricCipher::DecryptFile(const std::string& inputName, const std::string& outputName) {
    // The lambda fixes the direction, so CipherFile sees a plain two-stream routine.
    CipherFile(inputName, outputName,
               [this](TStream& in, TStream& out) { CipherStream(in, out, false); });
}

void TLbSymmetricCipher::DecryptStream(TStream& input, TStream& output) {
    CipherStream(input, output, false);
}

std::string TLbSymmetricCipher::DecryptString(const std::string& input) {
    return CipherString(input, false,
                        [this](TStream& in, TStream& out) { CipherStream(in, out, false); });
}

void TLbSymmetricCipher::EncryptFile(const std::string& inputName, const std::string& outputName) {
    CipherFile(inputName, outputName,
               [this](TStream& in, TStream& out) { CipherStream(in, out, true); });
}

void TLbSymmetricCipher::EncryptStream(TStream& input, TStream& output) {
    CipherStream(input, output, true);
}

std::string TLbSymmetricCipher::EncryptString(const std::string& input) {
    return CipherString(input, true,
                        [this](TStream& in, TStream& out) { CipherStream(in, out, true); });
}

// Always rounds up to the next whole block, adding a full block when the size is already a
// multiple: for block size 8, an input of 20 gives (2 + 1) * 8 = 24, and an input of 16 also gives
// (2 + 1) * 8 = 24.
uint32_t TLbSymmetricCipher::OutBufSizeNeeded(uint32_t inputSize) {
    return (inputSize / BlockSize() + 1) * BlockSize();
}

// Fills KeyLength() bytes at KeyBytes() from the passphrase.
void TLbSymmetricCipher::GenerateKey(const std::string& passphrase) {
    GenerateLMDKey(KeyBytes(), KeyLength(), passphrase);
}

// Without the global qualifier, lookup would find this parameterless member instead of the free
// function.
void TLbSymmetricCipher::GenerateRandomKey() {
    ::GenerateRandomKey(KeyBytes(), KeyLength());
}

// ---- The four ciphers ----

void TLbBlowfish::CipherStream(TStream& input, TStream& output, bool encrypt) {
    (CipherMode() == cmCBC ? BFEncryptStreamCBC : BFEncryptStream)(input, output, key_, encrypt);
}

// Both routines have the same type, so the conditional yields one function pointer; cmCBC selects
// CBC and any other mode selects ECB.
void TLbDES::CipherStream(TStream& input, TStream& output, bool encrypt) {
    (CipherMode() == cmCBC ? DESEncryptStreamCBC : DESEncryptStream)(input, output, key_, encrypt);
}

void TLb3DES::CipherStream(TStream& input, TStream& output, bool encrypt) {
    (CipherMode() == cmCBC ? TripleDESEncryptStreamCBC : TripleDESEncryptStream)(input, output,
                                                                                 key_, encrypt);
}

// Only the first keyLength_ bytes of key_ are meaningful, so that count goes along with the data.
void TLbRijndael::CipherStream(TStream& input, TStream& output, bool encrypt) {
    (CipherMode() == cmCBC ? RDLEncryptStreamCBC : RDLEncryptStream)(input, output, key_.data(),
                                                                     keyLength_, encrypt);
}

// Copies keyLength_ bytes (16, 24 or 32), so the caller's buffer must hold that many.
void TLbRijndael::GetKey(void* key) const {
    std::memcpy(key, key_.data(), static_cast<std::size_t>(keyLength_));
}

void TLbRijndael::SetKey(const void* key) {
    std::memcpy(key_.data(), key, static_cast<std::size_t>(keyLength_));
}

// keySize is used as an index here, so its value must be 0, 1 or 2; for example, 1 gives 24 bytes.
void TLbRijndael::SetKeySize(TLbKeySizeRDL keySize) {
    static constexpr int32_t kLengths[] = {16, 24, 32};
    keySize_ = keySize;
    // keyLength_ has to follow keySize_, because GetKey, SetKey and CipherStream all rely on it.
    keyLength_ = kLengths[keySize];
}
