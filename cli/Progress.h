#pragma once

#include "cipher/LbBlockStream.h"
#include "platform/ProgressStream.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace velcli {

// One line on a terminal showing how far a command has got over its files and within the
// current file. Disabled, it draws nothing.
class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool enabled, int columns);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // File `index` of `count` begins.
    void StartFile(std::size_t index, std::size_t count, const std::string& name);
    // `done` of `total` bytes of the current file are through.
    void Advance(int64_t done, int64_t total);
    // Takes the bar off the line so that other output can be written; the next step redraws it.
    void Clear();

private:
    void Draw(int percent);

    std::ostream& out_;
    bool enabled_;
    int columns_;
    std::size_t index_ = 0;
    std::size_t count_ = 1;
    std::string name_;
    int shownPercent_ = -1;
};

// A line of text on a terminal while a step without measurable progress runs.
class StatusLine {
public:
    StatusLine(std::ostream& out, bool enabled, const std::string& text);
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

private:
    std::ostream& out_;
    bool enabled_;
};

// Reads through another stream, moving the bar as the reading goes and stopping at a stop
// signal.
class ProgressStream : public TProgressStream {
public:
    ProgressStream(TStream& source, ProgressBar& bar);
};

// The library's file helper (the output replaces its file only when complete) over a stream
// routine that reads the input through a ProgressStream: the one way a command shows how far
// a file has got.
void CipherFileWithProgress(const std::string& inputName, const std::string& outputName,
                            TSafeFileStream::TReplace replace, ProgressBar& bar,
                            const TStreamRoutine& routine);

} // namespace velcli
