#pragma once

#include "cli/Console.h"
#include "cli/Progress.h"
#include "platform/Streams.h"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace velcli {

// The name that stands for standard input as a FILE, and for standard output after -o.
inline constexpr char kStandardStream[] = "-";

// A standard stream: read or written once, front to back, with no size.
class OneWayStream : public TStream {
public:
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return -1; }
    void SetSize(int64_t) override;

protected:
    int64_t position_ = 0;
};

// Standard input as a stream.
class InputStream : public OneWayStream {
public:
    explicit InputStream(std::istream& in) : in_(in) {}
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void*, int32_t) override;

private:
    std::istream& in_;
};

// Standard output as a stream.
class OutputStream : public OneWayStream {
public:
    explicit OutputStream(std::ostream& out) : out_(out) {}
    int32_t Read(void*, int32_t) override;
    int32_t Write(const void* buffer, int32_t count) override;

private:
    std::ostream& out_;
};

// Everything left in standard input, for formats that must know the size before they start.
// Raises an error that says `limitText` once more than `limit` bytes arrive, without reading on.
std::string ReadAtMost(std::istream& in, std::size_t limit, const std::string& limitText);

// How a command takes its input from standard input: streamed, or whole up to a limit.
struct StandardInputUse {
    std::size_t limit = 0; // 0: streamed as it comes
    std::string limitText = {};
};

// The legacy formats need their input's size before they start, so standard input is held in
// memory: at most this much plain text, or the cipher text of at most twice as much (their text
// forms are one Base64 line of it).
inline constexpr std::size_t kLegacyPlainLimit = std::size_t{64} << 20;
StandardInputUse LegacyStandardInput(bool encrypt);

// One input through the routine into one output, either of them a file or, named "-", the
// standard stream; the bar follows the reading. A file output replaces its file only once
// complete, and is never the input file; `replace` says whether it may replace one.
void CipherWithProgress(Console& console, const std::string& inputName,
                        const std::string& outputName, ProgressBar& bar,
                        const StandardInputUse& standardInput, TSafeFileStream::TReplace replace,
                        const TStreamRoutine& routine);

// The output of a FILE: -o when given, standard output for standard input, else the name that
// `named` gives.
template <typename Named>
std::string OutputNameOf(const std::string& output, const std::string& input, Named named) {
    if (!output.empty())
        return output;
    return input == kStandardStream ? std::string(kStandardStream) : named();
}

} // namespace velcli
