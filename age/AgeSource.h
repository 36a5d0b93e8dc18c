#pragma once

#include "platform/Streams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace age {

// Buffered reading of a stream by lines and by blocks, so that the header can be read line by
// line and the payload right after it without reading past either.
class BufferedSource {
public:
    explicit BufferedSource(TStream& stream);

    // The next line without its LF. False at the end of input; a last line without LF sets
    // `complete` false, and so does a line longer than maxLength, which also leaves `line` empty.
    bool ReadLine(std::string& line, std::size_t maxLength, bool& complete);
    // Reads until `count` bytes or the end; returns how many were read.
    std::size_t Read(uint8_t* out, std::size_t count);
    // The next byte without taking it, or -1 at the end.
    int Peek();
    // Bytes taken from the underlying stream so far (for progress).
    int64_t Consumed() const { return consumed_; }

private:
    bool Fill();

    TStream& stream_;
    std::vector<uint8_t> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    int64_t consumed_ = 0;
};

} // namespace age
