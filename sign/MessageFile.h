#pragma once

#include "sign/SignText.h"

#include <functional>
#include <string>
#include <string_view>

namespace velsign {

// The signed message: a file read where it lies, or bytes already read, so that what is
// verified is what the caller goes on to use. A file name alone names a file.
class TMessage {
public:
    TMessage(const std::string& file) : name_(file) {}
    TMessage(const char* file) : name_(file) {}
    // `bytes` must outlive the message; `name` is what messages call it.
    static TMessage InMemory(std::string_view bytes, const std::string& name);

    const std::string& Name() const { return name_; }
    const std::string_view* Bytes() const { return inMemory_ ? &bytes_ : nullptr; }

private:
    std::string name_;
    std::string_view bytes_;
    bool inMemory_ = false;
};

// The message handed to `take` a large block at a time, so that a prehashed signature checks a
// file of any size in little memory. Raises std::runtime_error naming the file when it cannot
// be read.
void ReadInBlocks(const TMessage& message,
                  const std::function<void(const uint8_t* data, std::size_t size)>& take);

// The whole message, for the formats that sign the message itself.
TBytes ReadWholeMessage(const TMessage& message);

} // namespace velsign
