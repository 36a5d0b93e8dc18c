#pragma once

#include "platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A keyed block cipher fixed to one direction, as the stream routines drive it.
class TLbBlockCipher {
public:
    TLbBlockCipher() = default;
    TLbBlockCipher(const TLbBlockCipher&) = delete;
    TLbBlockCipher& operator=(const TLbBlockCipher&) = delete;
    virtual ~TLbBlockCipher() = default;

    virtual int32_t BlockSize() const = 0;
    // Each block on its own, in place.
    virtual void Blocks(uint8_t* data, std::size_t count) const = 0;
    // Chained blocks in place; `chain` holds the chaining value in and the next one out.
    virtual void BlocksCBC(uint8_t* chain, uint8_t* data, std::size_t count) const = 0;
    // The first block of CBC cipher text before it is encrypted.
    virtual void FillFirstBlock(uint8_t* block) const = 0;
};

// The encrypted format of the library, in ECB and CBC, from the input's position; the block
// count comes from the input's total size.
void CipherStreamECB(const TLbBlockCipher& cipher, TStream& input, TStream& output, bool encrypt);
void CipherStreamCBC(const TLbBlockCipher& cipher, TStream& input, TStream& output, bool encrypt);

using TStreamRoutine = std::function<void(TStream& input, TStream& output)>;

// Runs a stream routine from one file into another. The output takes its name only when the
// routine succeeded, replacing a file of that name only when `replace` allows; the same file as
// input and output raises "Cannot create file".
void CipherFile(const std::string& inputName, const std::string& outputName,
                const TStreamRoutine& routine,
                TSafeFileStream::TReplace replace = TSafeFileStream::kReplaceExisting);

// A stream routine over a text's bytes; what it writes, as a text.
std::string RunOnString(const std::string& input, const TStreamRoutine& routine);

// A stream routine over a text: encrypting, the Base64 text of its output over the text's
// bytes; decrypting, its output over the bytes the Base64 text decodes to.
std::string CipherString(const std::string& input, bool encrypt, const TStreamRoutine& routine);
