#include "app/WordPassphrase.h"

#include "platform/SecureRandom.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace velapp {

// The list as published: one "DICE<TAB>word" line per word. Generated from
// data/words/eff_large_wordlist.txt at build time.
extern const std::string_view kEffLargeWordList;

namespace {

std::vector<std::string_view> SplitWordList(std::string_view list) {
    std::vector<std::string_view> words;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find('\n'), list.size());
        const std::string_view line = list.substr(0, end);
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos)
            words.push_back(line.substr(tab + 1));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return words;
}

// Uniform in [0, count): two random bytes, drawn again when they fall in the incomplete last
// round of `count`, so that no word is likelier than another.
std::size_t UniformIndex(std::size_t count) {
    const std::uint32_t range = 1u << 16;
    const std::uint32_t usable = range - range % static_cast<std::uint32_t>(count);
    for (;;) {
        std::uint8_t bytes[2];
        SecureRandomBytes(bytes, sizeof bytes);
        const std::uint32_t value = bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8;
        if (value < usable)
            return value % count;
    }
}

} // namespace

std::span<const std::string_view> PassphraseWords() {
    static const std::vector<std::string_view> words = SplitWordList(kEffLargeWordList);
    return words;
}

SecretText GenerateWordPassphrase(int words, std::string_view separator) {
    const auto list = PassphraseWords();
    std::string text;
    // Room for the longest words up front: growing would leave copies behind.
    text.reserve(static_cast<std::size_t>(words) * (10 + separator.size()));
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += separator;
        text += list[UniformIndex(list.size())];
    }
    return SecretText(std::move(text));
}

double WordPassphraseBits(int words) {
    return words * std::log2(static_cast<double>(PassphraseWords().size()));
}

} // namespace velapp
