#include "app/SecretText.h"

#include "platform/SecureRandom.h"

namespace velapp {

SecretText& SecretText::operator=(const SecretText& other) {
    if (this != &other) {
        Wipe();
        text_ = other.text_;
    }
    return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        Wipe();
        text_ = std::move(other.text_);
    }
    return *this;
}

void SecretText::Wipe() noexcept {
    SecureZero(text_.data(), text_.capacity());
}

} // namespace velapp
