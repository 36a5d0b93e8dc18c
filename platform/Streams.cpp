// TStream and TMemoryStream; the file streams live in FileStream.cpp and SafeFileStream.cpp.
#include "platform/Streams.h"

#include "platform/Exceptions.h"
#include "platform/Pieces.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// ---- TStream ----

TFilePieceBuffer::TFilePieceBuffer(std::size_t roomBefore)
    : bytes_(std::make_unique_for_overwrite<uint8_t[]>(roomBefore + kWholeFilePiece + kAlignment)) {
    // std::align moves piece up to the next 4096-byte boundary; the kAlignment extra bytes always
    // leave room for the whole piece, so the result is never null.
    void* piece = bytes_.get() + roomBefore;
    std::size_t space = kWholeFilePiece + kAlignment;
    piece_ = static_cast<uint8_t*>(std::align(kAlignment, kWholeFilePiece, piece, space));
}

// Found by seeking to the end and back: two seeks, with the position left where it was.
int64_t TStream::Size() {
    const int64_t position = Position();
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int32_t count) {
    // A zero or negative count returns without calling Read; a short read raises instead of
    // returning a count.
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError();
}

void TStream::ReadBytes(void* buffer, std::size_t count) {
    // ForEachPiece hands over pieces of at most 2^30 bytes, within ReadBuffer's 32-bit count; for
    // a count of 0 it calls once with 0, which ReadBuffer ignores.
    ForEachPiece(count, [this, buffer](std::size_t offset, int32_t piece) {
        ReadBuffer(static_cast<uint8_t*>(buffer) + offset, piece);
    });
}

void TStream::WriteBytes(const void* buffer, std::size_t count) {
    ForEachPiece(count, [this, buffer](std::size_t offset, int32_t piece) {
        WriteBuffer(static_cast<const uint8_t*>(buffer) + offset, piece);
    });
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // A count of 0 rewinds the source and copies its whole size, which is also what is returned.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<uint8_t> chunk(static_cast<std::size_t>(std::min<int64_t>(count, 64 * 1024)));
    int64_t left = count;
    while (left > 0) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(left, std::ssize(chunk)));
        // A source that ends early raises EReadError here, after the earlier chunks are already
        // written.
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream ----

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || position_ >= Size())
        return 0;
    const auto n = static_cast<int32_t>(std::min<int64_t>(count, Size() - position_));
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0)
        return 0;
    // Writing past the end grows the data and resize fills the gap with zeros: with size 10 and
    // position 15, a 3-byte write leaves bytes 10 to 14 zero and size 18.
    const int64_t end = position_ + count;
    if (end > Size())
        data_.resize(static_cast<std::size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
    case TSeekOrigin::soBeginning:
        position_ = offset;
        break;
    case TSeekOrigin::soCurrent:
        position_ += offset;
        break;
    case TSeekOrigin::soEnd:
        position_ = Size() + offset;
        break;
    }
    // Negative results are clamped to 0; positions past the end are kept for a later Write.
    position_ = std::max<int64_t>(position_, 0);
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    data_.resize(static_cast<std::size_t>(std::max<int64_t>(size, 0)));
    // Shrinking below the position moves the position to the new end.
    position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    // Loads the whole source from its start, whatever its position, and leaves this stream at 0.
    source.SetPosition(0);
    SetSize(source.Size());
    source.ReadBytes(data_.data(), data_.size());
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    // Commit comes only after every byte is written; a raise before it lets the destructor discard
    // the temporary and leave an existing file unchanged.
    TSafeFileStream file(fileName);
    file.WriteBytes(data_.data(), data_.size());
    file.Commit();
}
