#pragma once

#include <string>

namespace velapp {

// Text that holds a secret (a passphrase, a pane's plain text): every copy wipes its bytes when
// it goes, the spare room of its buffer included.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : text_(std::move(text)) {}
    SecretText(const SecretText& other) : text_(other.text_) {}
    SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) {}
    SecretText& operator=(const SecretText& other);
    SecretText& operator=(SecretText&& other) noexcept;
    ~SecretText() { Wipe(); }

    const std::string& Text() const { return text_; }

private:
    void Wipe() noexcept;

    std::string text_;
};

} // namespace velapp
