/*
 * The copy's whole buffer, up to capacity, is wiped when it goes.
 */
#include "app/SecretText.h"

#include "platform/SecureRandom.h"

namespace velapp {

PlainSecretCopy::~PlainSecretCopy() {
    SecureZero(text_.data(), text_.capacity());
}

} // namespace velapp
