/*
 * Implements the age payload as 64 KiB chunks with two ChunkBatch buffers per direction. The owner
 * thread fills or drains one batch while the WorkerPool seals or opens the other, each lane with
 * its own ChaChaPoly. A chunk's nonce is its counter plus a last-chunk flag. When the stream is a
 * regular file, PlacedOutput lets workers pwrite each chunk at base + counter × stride, and the
 * owner only moves the stream's position afterwards. Otherwise the owner writes the sealed chunks
 * in order or hands plain bytes out of Next. An opening failure is stored in its chunk and raised
 * only when Next reaches it.
 */
#include "age/AgePayload.h"

#include "age/AgeError.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace age {

namespace {

// Enough chunks for every worker to take a few before the batch runs dry.
constexpr std::size_t kChunksPerWorker = 4;

std::size_t BatchCapacity() {
    // With 8 workers a batch holds 32 chunks.
    return kChunksPerWorker * WorkerPool::WorkerCount();
}

// Eleven bytes of big-endian counter, then the last-chunk flag.
Nonce12 ChunkNonce(uint64_t counter, bool last) {
    Nonce12 nonce{};
    // Fills from byte 10 leftward and stops at byte 0, so 11 bytes: counter 0x0102 gives nonce[9]
    // = 0x01, nonce[10] = 0x02.
    for (std::size_t i = 11; i > 0 && counter != 0; counter >>= 8)
        nonce[--i] = static_cast<uint8_t>(counter);
    nonce[11] = last ? 1 : 0;
    return nonce;
}

std::exception_ptr ChunkFailure(const Chunk& chunk, const std::string& what) {
    return std::make_exception_ptr(
        EAgeError("payload chunk " + std::to_string(chunk.counter + 1) + ": " + what));
}

const char* const kTruncated = "the file ends without a final chunk (truncated)";

} // namespace

ChunkBatch::ChunkBatch(std::size_t capacity)
    : memory_(capacity * (kChunkSize + kSealedChunkSize)), chunks_(capacity) {
    for (std::size_t i = 0; i < capacity; ++i) {
        chunks_[i].plain = memory_.data() + i * (kChunkSize + kSealedChunkSize);
        chunks_[i].sealed = chunks_[i].plain + kChunkSize;
    }
}

ChunkBatch::~ChunkBatch() {
    WipeBytes(memory_.data(), memory_.size());
}

Chunk& ChunkBatch::Add(uint64_t counter) {
    // Does not check Full; callers do. Fields left from the slot's previous use are reset.
    Chunk& chunk = chunks_[used_++];
    chunk.size = 0;
    chunk.counter = counter;
    chunk.last = false;
    chunk.failure = nullptr;
    return chunk;
}

PlacedOutput::PlacedOutput(TStream& stream, std::size_t stride)
    : file_(dynamic_cast<TFileStream*>(&stream)), stride_(stride) {
    // fd_ stays -1 for any stream that is not a TFileStream. base_ is where the chunks start, past
    // what was already written, such as the header.
    fd_ = file_ ? file_->PositionedHandle() : -1;
    if (fd_ >= 0)
        base_ = file_->Position();
}

void PlacedOutput::Write(uint64_t counter, const uint8_t* bytes, std::size_t size) const {
    // Base 200, counter 3: the chunk lands at 200 + 3 × stride.
    auto offset = static_cast<off_t>(base_ + static_cast<int64_t>(counter * stride_));
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, bytes, size, offset);
        // An interrupted pwrite is retried. A write of zero bytes is reported as ENOSPC, since
        // errno says nothing then.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError(file_->FileName(), n < 0 ? errno : ENOSPC);
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
}

void PlacedOutput::Settle(int64_t size) const {
    // pwrite leaves the stream position alone, so the owner moves it past all placed bytes.
    file_->Seek(base_ + size, TSeekOrigin::soBeginning);
}

void PlacedOutput::Cut(int64_t size) const {
    // Truncates first, then positions at the new end.
    file_->SetSize(base_ + size);
    Settle(size);
}

LaneCiphers::LaneCiphers(const uint8_t* key, std::size_t lanes) {
    // Each lane has its own cipher, so workers share no cipher state.
    ciphers_.reserve(lanes);
    for (std::size_t lane = 0; lane < lanes; ++lane)
        ciphers_.push_back(std::make_unique<ChaChaPoly>(key));
}

PayloadSealer::PayloadSealer(TStream& sink, const uint8_t* key)
    : sink_(sink), placed_(sink, kSealedChunkSize), batches_{ChunkBatch(BatchCapacity()),
                                                             ChunkBatch(BatchCapacity())},
      ciphers_(key, WorkerPool::Lanes()) {}

void PayloadSealer::Write(const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        ChunkBatch& batch = batches_[filling_];
        // A full chunk is sealed only once more bytes show it is not the last.
        if (batch.Empty() || batch.Back().size == kChunkSize) {
            // The batch is full and its last chunk too: it is handed to the workers and the other
            // batch becomes the one filling; continue re-checks with that empty batch.
            if (batch.Full()) {
                Send(false);
                continue;
            }
            batch.Add(counter_++);
        }
        Chunk& chunk = batch.Back();
        // A chunk holding 60000 bytes takes 5536 of 10000 offered; the other 4464 start a new
        // chunk.
        const std::size_t take = std::min(kChunkSize - chunk.size, count);
        std::memcpy(chunk.plain + chunk.size, bytes, take);
        chunk.size += take;
        bytes += take;
        count -= take;
    }
}

void PayloadSealer::Finish() {
    Send(true);
}

void PayloadSealer::Send(bool final) {
    ChunkBatch& batch = batches_[filling_];
    ChunkBatch& previous = batches_[1 - filling_];
    if (final) {
        // Empty input still gets one empty final chunk, counter 0.
        if (batch.Empty())
            batch.Add(counter_++);
        batch.Back().last = true;
    }
    // The other batch must be sealed before its buffers are drained or reused; starting this batch
    // before draining keeps workers busy while the owner writes.
    pool_.Wait();
    pool_.Start(batch.Used(),
                [this, &batch](std::size_t lane, std::size_t index) { Seal(lane, batch[index]); });
    // Sealing of the previous batch ended with the Wait above, so its bytes are complete.
    Drain(previous);
    filling_ = 1 - filling_;
    if (final) {
        // The final batch is drained only after its workers finish. In placed mode the position is
        // then moved past every sealed byte.
        pool_.Wait();
        Drain(batch);
        if (placed_)
            placed_.Settle(sealedBytes_);
    }
}

void PayloadSealer::Seal(std::size_t lane, Chunk& chunk) {
    ciphers_[lane].Seal(ChunkNonce(chunk.counter, chunk.last), chunk.plain, chunk.size,
                        chunk.sealed);
    // Workers write at the chunk's own offset, so completion order does not matter.
    if (placed_)
        placed_.Write(chunk.counter, chunk.sealed, chunk.size + kTagSize);
}

void PayloadSealer::Drain(ChunkBatch& batch) {
    for (std::size_t i = 0; i < batch.Used(); ++i) {
        const std::size_t size = batch[i].size + kTagSize;
        // sealedBytes_ counts in both modes; placed mode needs it for Settle.
        if (!placed_)
            sink_.WriteBytes(batch[i].sealed, size);
        sealedBytes_ += static_cast<int64_t>(size);
    }
    batch.Clear();
}

PayloadOpener::PayloadOpener(BufferedSource& source, const uint8_t* key)
    : source_(source), batches_{ChunkBatch(BatchCapacity()), ChunkBatch(BatchCapacity())},
      ciphers_(key, WorkerPool::Lanes()) {}

bool PayloadOpener::PlaceInto(TStream& output) {
    // Must precede the first Next, as workers read placed_ while opening.
    placed_ = std::make_unique<PlacedOutput>(output, kChunkSize);
    if (!*placed_)
        placed_.reset();
    return placed_ != nullptr;
}

bool PayloadOpener::Next(std::span<const uint8_t>& plain) {
    if (finished_)
        return false;
    // On the first call both batches are empty. Advance fills batch 0 and starts it; the loop runs
    // again, filling batch 1 and starting it after batch 0 finishes. Batch 0 is then taken.
    while (taken_ == batches_[taking_].Used())
        Advance();
    const Chunk& chunk = batches_[taking_][taken_++];
    if (chunk.failure)
        Fail(chunk);
    plainBytes_ += static_cast<int64_t>(chunk.size);
    finished_ = chunk.last;
    if (finished_ && placed_)
        placed_->Settle(plainBytes_);
    // In placed mode the bytes are already in the file, so an empty span is given.
    plain = {chunk.plain, placed_ ? 0 : chunk.size};
    return true;
}

// The batch just taken is read again while the workers open the one in flight, which is taken
// next.
void PayloadOpener::Advance() {
    ChunkBatch& reading = batches_[taking_];
    // Every chunk of this batch has been taken, so its buffers are free to refill.
    reading.Clear();
    Fill(reading);
    if (inFlight_)
        pool_.Wait();
    inFlight_ = !reading.Empty();
    if (inFlight_)
        pool_.Start(reading.Used(), [this, &reading](std::size_t lane, std::size_t index) {
            Open(lane, reading[index]);
        });
    taking_ = 1 - taking_;
    taken_ = 0;
}

void PayloadOpener::Fail(const Chunk& chunk) {
    finished_ = true;
    if (placed_) {
        // What the workers wrote past the chunk goes; they stop writing first.
        if (inFlight_) {
            inFlight_ = false;
            try {
                // Waiting stops every worker's pwrite before the cut.
                pool_.Wait();
            } catch (...) {
                // This chunk's failure comes first.
            }
        }
        // plainBytes_ excludes the failing chunk, so the cut drops it and any later chunk a worker
        // wrote.
        placed_->Cut(plainBytes_);
    }
    std::rethrow_exception(chunk.failure);
}

void PayloadOpener::Fill(ChunkBatch& batch) {
    while (!readAll_ && !batch.Full())
        ReadChunk(batch);
}

// Whether a full chunk is the last shows in what follows it: the next read in the batch, or a
// look at the next byte for the batch's last chunk.
void PayloadOpener::ReadChunk(ChunkBatch& batch) {
    Chunk& chunk = batch.Add(counter_);
    try {
        const std::size_t got = source_.Read(chunk.sealed, kSealedChunkSize);
        // Nothing after a full chunk means that chunk was final, and the empty slot goes. At the
        // batch's first slot there is no chunk to mark, so the read counts as truncation.
        if (got == 0 && batch.Used() > 1) {
            batch.DropBack();
            batch.Back().last = readAll_ = true;
            return;
        }
        ++counter_;
        if (got < kTagSize)
            chunk.failure = ChunkFailure(chunk, got == 0 ? kTruncated : "truncated");
        chunk.size = got - std::min(got, kTagSize);
        // A short read is the last chunk. A full chunk that fills the batch has no next read in
        // it, so it peeks.
        chunk.last = got < kSealedChunkSize || (batch.Full() && source_.Peek() == -1);
    } catch (...) {
        // Raised when the chunks before it have been taken, as a serial reader would.
        chunk.failure = std::current_exception();
    }
    // Reading stops after the final chunk or the first failure.
    readAll_ = chunk.last || chunk.failure;
}

void PayloadOpener::Open(std::size_t lane, Chunk& chunk) {
    if (chunk.failure)
        return;
    ChaChaPoly& cipher = ciphers_[lane];
    const std::size_t sealedSize = chunk.size + kTagSize;
    if (!cipher.Open(ChunkNonce(chunk.counter, chunk.last), chunk.sealed, sealedSize,
                     chunk.plain)) {
        // Trying the opposite flag tells a chunk sealed as non-final, so the file was cut here,
        // from a final chunk with more data after it.
        if (cipher.Open(ChunkNonce(chunk.counter, !chunk.last), chunk.sealed, sealedSize,
                        chunk.plain)) {
            // These bytes came out under the wrong flag and are never released.
            WipeBytes(chunk.plain, chunk.size);
            chunk.failure =
                ChunkFailure(chunk, chunk.last ? kTruncated : "data after the final chunk");
        } else {
            chunk.failure = ChunkFailure(chunk, "damaged (authentication failed)");
        }
        return;
    }
    // An empty final chunk is accepted only as counter 0, an empty payload.
    if (chunk.last && chunk.size == 0 && chunk.counter > 0)
        chunk.failure = ChunkFailure(chunk, "an empty final chunk after other chunks");
    else if (placed_)
        placed_->Write(chunk.counter, chunk.plain, chunk.size);
}

} // namespace age
