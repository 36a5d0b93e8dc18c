/*
 * Wraps a byte stream in the age ASCII armor and unwraps it again. ArmorWriter writes the begin
 * line at construction, gathers written bytes into 48-byte groups, and emits each group as one
 * 64-column padded Base64 line; Finish flushes the short remainder and writes the end line.
 * ArmorReader checks the begin line at construction, then decodes one line at a time into decoded_
 * as Read asks for bytes. It refuses any line that breaks the strict layout, and any data after
 * the end line.
 */
#include "age/AgeArmor.h"

#include "age/AgeEncoding.h"
#include "age/AgeError.h"

#include <algorithm>
#include <cstring>

namespace age {

namespace {

constexpr char kBegin[] = "-----BEGIN AGE ENCRYPTED FILE-----";
constexpr char kEnd[] = "-----END AGE ENCRYPTED FILE-----";
constexpr std::size_t kColumns = 64;
// 48 bytes encode to exactly 64 Base64 characters, so a full buffer makes one full line.
constexpr std::size_t kLineBytes = 48;

bool IsWhitespace(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

ArmorWriter::ArmorWriter(TStream& output) : output_(output) {
    const std::string begin = std::string(kBegin) + "\n";
    output_.WriteBytes(begin.data(), begin.size());
}

void ArmorWriter::WriteLine(std::size_t bytes) {
    const std::string line = EncodeBase64Padded(pending_, bytes) + "\n";
    output_.WriteBytes(line.data(), line.size());
}

int32_t ArmorWriter::Write(const void* buffer, int32_t count) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (int32_t done = 0; done < count;) {
        // Fills pending_ up to 48 bytes; for example, 100 bytes written at once make two full
        // lines and leave 4 bytes pending for a later Write or Finish.
        const std::size_t take = std::min<std::size_t>(kLineBytes - pendingSize_,
                                                       static_cast<std::size_t>(count - done));
        std::memcpy(pending_ + pendingSize_, bytes + done, take);
        pendingSize_ += take;
        done += static_cast<int32_t>(take);
        if (pendingSize_ == kLineBytes) {
            WriteLine(kLineBytes);
            pendingSize_ = 0;
        }
    }
    written_ += count;
    return count;
}

void ArmorWriter::Finish() {
    // With 4 bytes left this writes "xxxxxx==" as the last line; with nothing written at all only
    // the begin and end lines appear.
    if (pendingSize_ > 0)
        WriteLine(pendingSize_);
    pendingSize_ = 0;
    const std::string end = std::string(kEnd) + "\n";
    output_.WriteBytes(end.data(), end.size());
}

int32_t ArmorWriter::Read(void*, int32_t) {
    RaiseNotSupported();
}

int64_t ArmorWriter::Seek(int64_t offset, TSeekOrigin origin) {
    // The only seek allowed reports the position, which is the count of bytes accepted so far.
    if (offset == 0 && origin == TSeekOrigin::soCurrent)
        return written_;
    RaiseNotSupported();
}

void ArmorWriter::SetSize(int64_t) {
    RaiseNotSupported();
}

ArmorReader::ArmorReader(BufferedSource& source) : source_(source) {
    while (IsWhitespace(source_.Peek())) {
        uint8_t skipped;
        source_.Read(&skipped, 1);
    }
    std::string line;
    bool complete = false;
    // A limit of 64 plus 2 admits the longest line with a CR LF ending; the begin line must end in
    // a line break for complete to be set.
    source_.ReadLine(line, kColumns + 2, complete);
    ++lineNumber_;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!complete || line != kBegin)
        throw EAgeError("armor: the input does not start with \"" + std::string(kBegin) + "\"");
}

[[noreturn]] void ArmorReader::Refuse(const std::string& what) const {
    throw EAgeError("armor line " + std::to_string(lineNumber_) + ": " + what);
}

bool ArmorReader::NextLine() {
    std::string& line = line_;
    bool complete = false;
    // The same buffer is reused for every line, and the line number feeds Refuse's messages.
    const bool any = source_.ReadLine(line, kColumns + 2, complete);
    ++lineNumber_;
    // The end line may be the input's last bytes, without a line break after it.
    if (!any || (!complete && line != kEnd))
        Refuse("the armor ends without its end line");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line == kEnd) {
        ExpectOnlyWhitespace();
        ended_ = true;
        return false;
    }
    // A short or padded line has to be the last data line, so any later data line is refused.
    if (lastDataLine_)
        Refuse("a line follows the short last line");
    if (line.empty() || line.size() > kColumns || line.size() % 4 != 0)
        Refuse("lines hold 64 columns, the last one a whole Base64 group");
    // Counts trailing '=' characters. An all-'=' line gives a count equal to its length, fails the
    // padding bound and is refused.
    const std::size_t padding = line.size() - line.find_last_not_of('=') - 1;
    const std::string_view data(line.data(), line.size() - padding);
    auto bytes = padding <= 2 && data.size() % 4 != 1 ? DecodeBase64Raw(data) : std::nullopt;
    // Padding must be exactly what the data length needs: "QUI=" has 3 data characters, so (4 - 3)
    // % 4 = 1 '=' is required.
    if (!bytes || (padding != (4 - data.size() % 4) % 4))
        Refuse("not canonical Base64");
    lastDataLine_ = line.size() < kColumns || padding > 0;
    decoded_.assign(bytes->begin(), bytes->end());
    decodedPos_ = 0;
    return true;
}

void ArmorReader::ExpectOnlyWhitespace() {
    // Only whitespace may follow the end line, up to the end of the input.
    for (int c; (c = source_.Peek()) != -1;) {
        if (!IsWhitespace(c))
            throw EAgeError("armor: data after the end line");
        uint8_t skipped;
        source_.Read(&skipped, 1);
    }
}

int32_t ArmorReader::Read(void* buffer, int32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        // Once ended_ is set no further line is read; otherwise an exhausted line buffer pulls in
        // the next line, and the end line stops the loop.
        if (decodedPos_ == decoded_.size() && (ended_ || !NextLine()))
            break;
        const std::size_t take = std::min<std::size_t>(decoded_.size() - decodedPos_,
                                                       static_cast<std::size_t>(count - done));
        std::memcpy(out + done, decoded_.data() + decodedPos_, take);
        decodedPos_ += take;
        done += static_cast<int32_t>(take);
    }
    read_ += done;
    return done;
}

int32_t ArmorReader::Write(const void*, int32_t) {
    RaiseNotSupported();
}

int64_t ArmorReader::Seek(int64_t offset, TSeekOrigin origin) {
    if (offset == 0 && origin == TSeekOrigin::soCurrent)
        return read_;
    RaiseNotSupported();
}

void ArmorReader::SetSize(int64_t) {
    RaiseNotSupported();
}

} // namespace age
