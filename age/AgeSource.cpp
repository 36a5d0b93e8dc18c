/*
 * Buffers a TStream 64 KiB at a time for the age reader. ReadLine takes header lines up to a
 * length cap, Read takes payload bytes, and Peek looks at the next byte without taking it. start_
 * and end_ bound the unread part of buffer_. consumed_ counts bytes handed out or skipped and
 * serves as the progress figure.
 */
#include "age/AgeSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace age {

namespace {

constexpr int32_t kBufferCount = 64 * 1024;

} // namespace

BufferedSource::BufferedSource(TStream& stream) : stream_(stream), buffer_(kBufferCount) {}

bool BufferedSource::Fill() {
    // Refills only when every buffered byte is taken; a negative read counts as the end.
    if (start_ < end_)
        return true;
    start_ = 0;
    end_ =
        static_cast<std::size_t>(std::max<int32_t>(0, stream_.Read(buffer_.data(), kBufferCount)));
    return end_ > 0;
}

bool BufferedSource::ReadLine(std::string& line, std::size_t maxLength, bool& complete) {
    line.clear();
    complete = false;
    if (!Fill())
        return false;
    while (Fill()) {
        const uint8_t* begin = buffer_.data() + start_;
        const auto* newline = static_cast<const uint8_t*>(std::memchr(begin, '\n', end_ - start_));
        const std::size_t take =
            newline ? static_cast<std::size_t>(newline - begin) : end_ - start_;
        // An over-long line: the part in this buffer is skipped and an empty, incomplete line
        // returned. The newline stays unread, so the next call returns an empty complete line.
        if (line.size() + take > maxLength) {
            start_ += take;
            consumed_ += static_cast<int64_t>(take);
            line.clear();
            return true;
        }
        line.append(reinterpret_cast<const char*>(begin), take);
        start_ += take;
        consumed_ += static_cast<int64_t>(take);
        if (newline) {
            ++start_;
            ++consumed_;
            complete = true;
            return true;
        }
    }
    // The stream ended without a newline: the line is returned with complete still false.
    return true;
}

std::size_t BufferedSource::Read(uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    // A whole chunk read with the buffer empty goes straight to its place: copied once.
    while (start_ == end_ && count - done >= buffer_.size()) {
        const int32_t got = stream_.Read(
            out + done, static_cast<int32_t>(std::min<std::size_t>(count - done, INT32_MAX)));
        if (got <= 0) {
            consumed_ += static_cast<int64_t>(done);
            return done;
        }
        done += static_cast<std::size_t>(got);
    }
    while (done < count && Fill()) {
        const std::size_t take = std::min(count - done, end_ - start_);
        std::memcpy(out + done, buffer_.data() + start_, take);
        start_ += take;
        done += take;
    }
    consumed_ += static_cast<int64_t>(done);
    return done;
}

int BufferedSource::Peek() {
    // The byte comes from uint8_t, so it is 0 to 255, and -1 means only the end.
    return Fill() ? buffer_[start_] : -1;
}

} // namespace age
