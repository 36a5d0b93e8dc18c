#include "cipher/LbBlockStream.h"

#include "cipher/Lbconst.h"
#include "cipher/Lbproc.h"
#include "platform/SecureRandom.h"

#include <algorithm>
#include <limits>
#include <vector>

TProgressProc LbOnProgress = nullptr;
int32_t LbProgressSize = 64;

void ReportLbProgress(int64_t position, int64_t size) {
    if (LbOnProgress == nullptr)
        return;
    int shift = 0;
    while (std::max(position, size) >> shift > std::numeric_limits<int32_t>::max())
        ++shift;
    LbOnProgress(static_cast<int32_t>(position >> shift), static_cast<int32_t>(size >> shift));
}

namespace {

constexpr int32_t kChunkBytes = 64 * 1024; // a whole number of blocks of every cipher
constexpr int32_t kLargestBlock = 16;

[[noreturn]] void RaiseInvalidFormat() {
    RaiseLibraryError(TLibraryErrorKind::sLbInvalidFileFormat);
}

bool ProgressWanted() {
    return LbOnProgress != nullptr && LbProgressSize > 0;
}

void ReportProgress(TStream& input) {
    ReportLbProgress(input.Position(), input.Size());
}

void FinalProgress(TStream& input) {
    if (LbOnProgress != nullptr)
        ReportProgress(input);
}

// Moves whole blocks from the input through the cipher to the output, many per read and
// write, with the output bytes, errors and progress calls of moving them one at a time: a
// chunk ends where a block would reach a progress position, and a short read writes the
// whole blocks it got before it raises. Chunks also end at multiples of the chunk size in the
// output, so that each write after the first is a whole chunk at an aligned offset: on ext4 the
// CBC decryption (whose output runs one block behind its input) spent a fifth more system time
// when its writes were split around the file stream's buffer instead. The reads, a block off
// the chunk grid, still go straight from the file into the chunk.
class TBlockPump {
public:
    TBlockPump(TStream& input, TStream& output, int32_t blockSize)
        : input_(input), output_(output), blockSize_(blockSize), chunk_(kChunkBytes) {}
    TBlockPump(const TBlockPump&) = delete;
    TBlockPump& operator=(const TBlockPump&) = delete;
    ~TBlockPump() { SecureZero(chunk_.data(), chunk_.size()); }

    template <typename Transform> void Move(int64_t blocks, Transform transform) {
        int64_t outputPosition = blocks > 0 ? output_.Position() : 0;
        while (blocks > 0) {
            const bool progress = ProgressWanted();
            int64_t count = std::min(blocks, BlocksToChunkBoundary(outputPosition));
            if (progress)
                count = BlocksToProgressPosition(count);
            const auto wanted = static_cast<int32_t>(count * blockSize_);
            const int32_t got = input_.Read(chunk_.data(), wanted);
            const int32_t whole = got / blockSize_;
            outputPosition += whole * blockSize_;
            transform(chunk_.data(), static_cast<std::size_t>(whole));
            output_.WriteBuffer(chunk_.data(), whole * blockSize_);
            if (got < wanted)
                RaiseInvalidFormat();
            if (progress && input_.Position() % LbProgressSize == 0)
                ReportProgress(input_);
            blocks -= count;
        }
    }

private:
    // The blocks that fit before the output's next chunk boundary; a whole chunk when not even
    // one does (an output written from a position inside a block never reaches a boundary).
    int64_t BlocksToChunkBoundary(int64_t position) const {
        const int64_t count = (kChunkBytes - position % kChunkBytes) / blockSize_;
        return count > 0 ? count : kChunkBytes / blockSize_;
    }

    // The number of blocks, at most `limit`, after which the input reaches the next multiple
    // of the progress size.
    int64_t BlocksToProgressPosition(int64_t limit) {
        const int64_t position = input_.Position();
        for (int64_t count = 1; count < limit; ++count)
            if ((position + count * blockSize_) % LbProgressSize == 0)
                return count;
        return limit;
    }

    TStream& input_;
    TStream& output_;
    int32_t blockSize_;
    std::vector<uint8_t> chunk_;
};

// The last block of the format: the remaining plain bytes, zeros, and their count in the
// last byte.
template <typename Transform>
void WriteFinalBlock(const TLbBlockCipher& cipher, TStream& input, TStream& output,
                     int64_t inputSize, Transform transform) {
    const int32_t size = cipher.BlockSize();
    uint8_t block[kLargestBlock] = {};
    const auto remaining = static_cast<int32_t>(inputSize % size);
    if (input.Read(block, remaining) != remaining)
        RaiseInvalidFormat();
    block[size - 1] = static_cast<uint8_t>(remaining);
    transform(block, 1);
    output.WriteBuffer(block, size);
}

// Decrypts the last block and writes as many of its bytes as its count says. A count above
// the block size only comes from a wrong key or damaged data.
template <typename Transform>
void ReadFinalBlock(const TLbBlockCipher& cipher, TStream& input, TStream& output,
                    Transform transform) {
    const int32_t size = cipher.BlockSize();
    uint8_t block[kLargestBlock] = {};
    if (input.Read(block, size) != size)
        RaiseInvalidFormat();
    transform(block, 1);
    const int32_t count = block[size - 1];
    if (count > size)
        RaiseInvalidFormat();
    output.WriteBuffer(block, count);
}

} // namespace

void CipherStreamECB(const TLbBlockCipher& cipher, TStream& input, TStream& output, bool encrypt) {
    const int64_t inputSize = input.Size();
    const int64_t blocks = inputSize / cipher.BlockSize();
    const auto ecb = [&cipher](uint8_t* data, std::size_t count) { cipher.Blocks(data, count); };
    TBlockPump pump(input, output, cipher.BlockSize());
    pump.Move(encrypt ? blocks : blocks - 1, ecb);
    if (encrypt)
        WriteFinalBlock(cipher, input, output, inputSize, ecb);
    else
        ReadFinalBlock(cipher, input, output, ecb);
    FinalProgress(input);
}

void CipherStreamCBC(const TLbBlockCipher& cipher, TStream& input, TStream& output, bool encrypt) {
    const int32_t size = cipher.BlockSize();
    const int64_t inputSize = input.Size();
    const int64_t blocks = inputSize / size;
    uint8_t chain[kLargestBlock] = {};
    if (encrypt) {
        cipher.FillFirstBlock(chain);
        cipher.Blocks(chain, 1);
        output.WriteBuffer(chain, size);
    } else {
        // A short first block is caught at the final block.
        input.Read(chain, size);
    }
    const auto cbc = [&cipher, &chain](uint8_t* data, std::size_t count) {
        cipher.BlocksCBC(chain, data, count);
    };
    TBlockPump pump(input, output, size);
    pump.Move(encrypt ? blocks : blocks - 2, cbc);
    if (encrypt)
        WriteFinalBlock(cipher, input, output, inputSize, cbc);
    else
        ReadFinalBlock(cipher, input, output, cbc);
    FinalProgress(input);
}

void CipherFile(const std::string& inputName, const std::string& outputName,
                const TStreamRoutine& routine, TSafeFileStream::TReplace replace) {
    TFileStream input(inputName, fmOpenRead | fmShareDenyWrite);
    TSafeFileStream output(outputName, &input, TSafeFileStream::kShared, replace);
    routine(input, output);
    output.Commit();
}
