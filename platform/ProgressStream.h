#pragma once

#include "platform/Streams.h"

#include <cstdint>
#include <functional>

// Reads through another stream and tells, after each read, how far the reading has got. The
// watcher may raise to stop the routine that reads: the routine unwinds as from any error.
class TProgressStream : public TStream {
public:
    using TWatcher = std::function<void(int64_t position, int64_t size)>;

    TProgressStream(TStream& source, TWatcher watcher);

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }
    void SetSize(int64_t size) override;

private:
    TStream& source_;
    TWatcher watcher_;
    int64_t size_;
    int64_t position_;
};
