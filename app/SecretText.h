#pragma once

#include "platform/LockedMemory.h"

#include <string>
#include <string_view>

namespace velapp {

// Text that holds a secret (a passphrase, a pane's plain text), locked in memory.
using SecretText = TLockedText;

// A std::string copy of a secret for a routine that takes one, wiped when it goes.
class PlainSecretCopy {
public:
    explicit PlainSecretCopy(std::string_view text) : text_(text) {}
    // Takes the string over.
    explicit PlainSecretCopy(std::string&& text) : text_(std::move(text)) {}
    PlainSecretCopy(const PlainSecretCopy&) = delete;
    PlainSecretCopy& operator=(const PlainSecretCopy&) = delete;
    ~PlainSecretCopy();

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

} // namespace velapp
