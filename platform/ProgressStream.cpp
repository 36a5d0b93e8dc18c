/*
 * Forwards each call to the source stream and keeps its own position and size, so every Read can
 * tell the watcher its progress without asking the source.
 */
#include "platform/ProgressStream.h"

TProgressStream::TProgressStream(TStream& source, TWatcher watcher)
    : source_(source), watcher_(std::move(watcher)), size_(source.Size()),
      position_(source.Position()) {}

int32_t TProgressStream::Read(void* buffer, int32_t count) {
    const int32_t got = source_.Read(buffer, count);
    position_ += got;
    // The watcher runs after position_ has already moved, also for a read that returns 0 at the
    // end.
    watcher_(position_, size_);
    return got;
}

int32_t TProgressStream::Write(const void* buffer, int32_t count) {
    const int32_t written = source_.Write(buffer, count);
    position_ += written;
    return written;
}

int64_t TProgressStream::Seek(int64_t offset, TSeekOrigin origin) {
    position_ = source_.Seek(offset, origin);
    return position_;
}

void TProgressStream::SetSize(int64_t size) {
    source_.SetSize(size);
    size_ = size;
}
