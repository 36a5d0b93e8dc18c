#pragma once

// The payload of c2sp.org/age: 64 KiB chunks, each sealed under its own nonce, so a batch of
// them is sealed or opened on every core. The owner reads the next batch and writes the last
// one while the workers seal or open this one: two batches in flight, constant memory, output
// in order. Where the output is a regular file the workers write each chunk at its place.

#include "age/AgeCrypto.h"
#include "age/AgeSource.h"
#include "age/AgeWorkers.h"
#include "platform/Streams.h"

#include <array>
#include <exception>
#include <span>

namespace age {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::size_t kSealedChunkSize = kChunkSize + kTagSize;

struct Chunk {
    uint8_t* plain;
    uint8_t* sealed;
    std::size_t size = 0; // of the plain bytes
    uint64_t counter = 0;
    bool last = false;
    // Opening: why this chunk, and so the payload, fails; raised when it is reached.
    std::exception_ptr failure;
};

class ChunkBatch {
public:
    explicit ChunkBatch(std::size_t capacity);
    ~ChunkBatch();
    ChunkBatch(const ChunkBatch&) = delete;
    ChunkBatch& operator=(const ChunkBatch&) = delete;

    bool Full() const { return used_ == chunks_.size(); }
    bool Empty() const { return used_ == 0; }
    std::size_t Used() const { return used_; }
    Chunk& operator[](std::size_t index) { return chunks_[index]; }
    Chunk& Back() { return chunks_[used_ - 1]; }
    Chunk& Add(uint64_t counter);
    void DropBack() { --used_; }
    void Clear() { used_ = 0; }

private:
    std::vector<uint8_t> memory_;
    std::vector<Chunk> chunks_;
    std::size_t used_ = 0;
};

// Chunks written by the workers at their places in a regular file: chunk n at base + n * stride.
class PlacedOutput {
public:
    // Unplaced when the stream is not a regular file (a pipe, a device, another stream).
    PlacedOutput(TStream& stream, std::size_t stride);
    explicit operator bool() const { return fd_ >= 0; }
    void Write(uint64_t counter, const uint8_t* bytes, std::size_t size) const;
    // Moves the stream past the `size` bytes from the base; Cut also drops what lies beyond.
    void Settle(int64_t size) const;
    void Cut(int64_t size) const;

private:
    TFileStream* file_ = nullptr;
    int fd_ = -1;
    int64_t base_ = 0;
    std::size_t stride_;
};

// The parallel workers' ciphers, one per lane, under one payload key.
class LaneCiphers {
public:
    LaneCiphers(const uint8_t* key, std::size_t lanes);
    ChaChaPoly& operator[](std::size_t lane) { return *ciphers_[lane]; }

private:
    std::vector<std::unique_ptr<ChaChaPoly>> ciphers_;
};

// Seals plain bytes written in any pieces; a full chunk is sealed only once more bytes show it
// is not the last. Finish seals the final chunk and writes out everything.
class PayloadSealer {
public:
    PayloadSealer(TStream& sink, const uint8_t* key);
    void Write(const uint8_t* bytes, std::size_t count);
    void Finish();

private:
    void Send(bool final);
    void Seal(std::size_t lane, Chunk& chunk);
    void Drain(ChunkBatch& batch);

    TStream& sink_;
    PlacedOutput placed_;
    std::array<ChunkBatch, 2> batches_;
    std::size_t filling_ = 0;
    uint64_t counter_ = 0;
    int64_t sealedBytes_ = 0;
    LaneCiphers ciphers_;
    WorkerPool pool_;
};

// Opens the chunks read from a source, in order; each chunk is authenticated before any of its
// bytes is released, and a chunk that fails stops the payload there.
class PayloadOpener {
public:
    PayloadOpener(BufferedSource& source, const uint8_t* key);
    // Before the first chunk: the workers write the plain bytes to `output` themselves when it
    // is a regular file (Next then gives the chunks without their bytes). False otherwise.
    bool PlaceInto(TStream& output);
    // Input bytes taken so far, for progress.
    int64_t InputConsumed() const { return source_.Consumed(); }
    // The next chunk's plain bytes; false after the final chunk. Raises a damaged chunk's error.
    bool Next(std::span<const uint8_t>& plain);

private:
    void Fill(ChunkBatch& batch);
    void ReadChunk(ChunkBatch& batch);
    void Open(std::size_t lane, Chunk& chunk);
    void Advance();
    [[noreturn]] void Fail(const Chunk& chunk);

    BufferedSource& source_;
    std::unique_ptr<PlacedOutput> placed_;
    std::array<ChunkBatch, 2> batches_;
    std::size_t taking_ = 0;
    std::size_t taken_ = 0;
    uint64_t counter_ = 0;
    int64_t plainBytes_ = 0;
    bool readAll_ = false;
    bool inFlight_ = false;
    bool finished_ = false;
    LaneCiphers ciphers_;
    WorkerPool pool_;
};

} // namespace age
