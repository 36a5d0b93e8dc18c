#pragma once

#include "app/SecretText.h"

#include <span>
#include <string_view>

namespace velapp {

// Word passphrases from the EFF long word list: 7,776 words, log2(7776) = 12.9 bits each.
inline constexpr int kDefaultPassphraseWords = 7;
inline constexpr std::string_view kDefaultWordSeparator = "-";

// The list's words, in its order.
std::span<const std::string_view> PassphraseWords();

// `words` words drawn uniformly and independently with the kernel's secure random source.
SecretText GenerateWordPassphrase(int words, std::string_view separator = kDefaultWordSeparator);

// What a generated passphrase of `words` words is worth, in bits.
double WordPassphraseBits(int words);

} // namespace velapp
