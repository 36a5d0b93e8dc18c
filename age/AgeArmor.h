#pragma once

#include "age/AgeSource.h"
#include "platform/Streams.h"

#include <string>

namespace age {

// The ASCII armor of c2sp.org/age: strict PEM (RFC 7468, section 3) with the label
// "AGE ENCRYPTED FILE", padded Base64 in lines of 64 columns.
class ArmorWriter : public TStream {
public:
    explicit ArmorWriter(TStream& output);

    int32_t Write(const void* buffer, int32_t count) override;
    // Writes the last line and the end line.
    void Finish();

    int32_t Read(void*, int32_t) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t) override;

private:
    void WriteLine(std::size_t bytes);

    TStream& output_;
    uint8_t pending_[48];
    std::size_t pendingSize_ = 0;
    int64_t written_ = 0;
};

// Reads the bytes out of armored input. Whitespace may surround the block and lines may end
// in LF or CR LF; anything else that is not the strict encoding raises EAgeError "armor".
class ArmorReader : public TStream {
public:
    explicit ArmorReader(BufferedSource& source);

    int32_t Read(void* buffer, int32_t count) override;

    int32_t Write(const void*, int32_t) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return -1; }
    void SetSize(int64_t) override;

private:
    bool NextLine();
    void ExpectOnlyWhitespace();
    [[noreturn]] void Refuse(const std::string& what) const;

    BufferedSource& source_;
    std::string decoded_;
    std::size_t decodedPos_ = 0;
    bool lastDataLine_ = false;
    bool ended_ = false;
    std::string line_; // the line being read, kept to spare an allocation per line
    int lineNumber_ = 0;
    int64_t read_ = 0;
};

} // namespace age
