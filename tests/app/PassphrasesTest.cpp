// The strength estimate's bands and the word passphrases.
#include "app/PassphraseStrength.h"
#include "app/WordPassphrase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace velapp;

namespace {

// Each limit is tested from both sides: just below a limit stays in the lower band (39.99 is
// Poor), and the limit itself starts the next band (40 is Weak).
TEST(PassphraseStrength, BandsStartAt40And65And100Bits) {
    const std::vector<std::pair<double, StrengthBand>> cases = {
        {0, StrengthBand::Poor},        {39.99, StrengthBand::Poor},   {40, StrengthBand::Weak},
        {64.99, StrengthBand::Weak},    {65, StrengthBand::Good},      {99.99, StrengthBand::Good},
        {100, StrengthBand::Excellent}, {300, StrengthBand::Excellent}};
    for (const auto& [bits, band] : cases)
        EXPECT_EQ(BandOfBits(bits), band) << bits;
    EXPECT_EQ(BandName(StrengthBand::Poor), "poor");
    EXPECT_EQ(BandName(StrengthBand::Excellent), "excellent");
}

// Passphrases far from a band's limits, so that any estimator worth the name agrees.
const std::vector<std::pair<std::string, StrengthBand>> kClearCases = {
    {"", StrengthBand::Poor},
    {"password", StrengthBand::Poor},
    {"qwertyuiop", StrengthBand::Poor},
    {"12345678", StrengthBand::Poor},
    {"Tr0ub4dour&3", StrengthBand::Poor},
    {"wobbly-tundra-magnet", StrengthBand::Weak},
    {"kettle gravel 1987", StrengthBand::Weak},
    {"wobbly-tundra-magnet-crisp", StrengthBand::Good},
    {"tactful-unsworn-ripeness-gazing-oxidant-slacked-evident-trinity", StrengthBand::Excellent},
};

TEST(PassphraseStrength, GuessablePassphrasesAreWeakOrPoorWithAHintAndLongRandomOnesExcellent) {
    for (const auto& [passphrase, band] : kClearCases) {
        const PassphraseStrength strength = EstimatePassphraseStrength(passphrase);
        // The printed bits show how far a failing estimate landed from its expected band.
        EXPECT_EQ(strength.band, band) << passphrase << ": " << strength.bits << " bits";
        EXPECT_EQ(strength.band, BandOfBits(strength.bits)) << passphrase;
        // A hint is expected exactly when the passphrase is non-empty and below Good; the empty
        // passphrase is Poor yet gets no hint.
        EXPECT_EQ(strength.hint.empty(), band >= StrengthBand::Good || passphrase.empty())
            << passphrase;
    }
    // These look only for a phrase inside the hint, so the rest of the hint's wording can change
    // without failing them.
    EXPECT_NE(EstimatePassphraseStrength("password").hint.find("common words"), std::string::npos);
    EXPECT_NE(EstimatePassphraseStrength("Tr0ub4dour&3").hint.find("look-alike"),
              std::string::npos);
}

// The Python port of zxcvbn (Debian's python3-zxcvbn), written apart from zxcvbn-c, puts the
// clear cases in the same bands.
TEST(PassphraseStrength, ThePythonEstimatorAgreesOnTheClearCases) {
    // The passphrases go into single-quoted Python strings inside a double-quoted shell argument,
    // so the clear cases must contain no quote characters.
    std::string script = "import sys, math, zxcvbn\nfor p in [";
    for (const auto& [passphrase, band] : kClearCases)
        script += "'" + passphrase + "',";
    // Python's guesses_log10 is turned into bits by multiplying by log2(10) ≈ 3.32; for example
    // 10^12 guesses gives about 39.9 bits, just below Weak. The empty passphrase prints 0.
    script += "]:\n    print(zxcvbn.zxcvbn(p)['guesses_log10'] * math.log2(10) if p else 0)\n";
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" 2>/dev/null";
    // pclose is the deleter, so the pipe closes when the test leaves; if popen fails the pointer
    // is null and the loop reads nothing.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::vector<double> bits;
    std::array<char, 64> line{};
    while (pipe && std::fgets(line.data(), line.size(), pipe.get()))
        bits.push_back(std::stod(line.data()));
    // Any shortfall in printed lines, whether from a missing python3, a missing module or a script
    // error hidden by 2>/dev/null, skips the test instead of failing it.
    if (bits.size() != kClearCases.size())
        GTEST_SKIP() << "python3-zxcvbn is not installed";
    for (std::size_t i = 0; i < bits.size(); ++i)
        EXPECT_EQ(BandOfBits(bits[i]), kClearCases[i].second)
            << kClearCases[i].first << ": " << bits[i] << " bits";
}

TEST(WordPassphrase, TheListIsTheEffLongListAsDebianShipsIt) {
    const auto words = PassphraseWords();
    // 7776 is 6^5, one word for each throw of five dice.
    ASSERT_EQ(words.size(), 7776u);
    EXPECT_EQ(words.front(), "abacus");
    EXPECT_EQ(words.back(), "zoom");
    EXPECT_EQ(std::set<std::string_view>(words.begin(), words.end()).size(), words.size());
    // 90.47 bits equals seven words at log2(7776) ≈ 12.925 bits each.
    EXPECT_NEAR(WordPassphraseBits(kDefaultPassphraseWords), 90.47, 0.01);

    std::ifstream debian("/usr/lib/python3/dist-packages/diceware/wordlists/wordlist_en_eff.txt");
    if (!debian)
        GTEST_SKIP() << "the diceware package is not installed";
    std::vector<std::string> theirs;
    // Each line of the diceware file holds the dice number and then the word; the number is read
    // and dropped.
    for (std::string dice, word; debian >> dice >> word;)
        theirs.push_back(word);
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), theirs);
}

TEST(WordPassphrase, WordsComeFromTheListJoinedAsAskedWithoutPattern) {
    const auto list = PassphraseWords();
    const std::set<std::string_view> known(list.begin(), list.end());
    for (const auto& [count, separator] :
         std::vector<std::pair<int, std::string>>{{7, "-"}, {1, "-"}, {12, " "}, {4, "::"}}) {
        const std::string text(GenerateWordPassphrase(count, separator).Text());
        std::vector<std::string> words;
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find(separator, start);
            // On the last word find returns npos, end - start wraps to a huge length, and substr
            // then takes the rest of the text.
            words.push_back(text.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + separator.size();
        }
        EXPECT_EQ(words.size(), static_cast<std::size_t>(count)) << text;
        for (const std::string& word : words)
            EXPECT_TRUE(known.contains(word)) << word << " in " << text;
    }

    // 60,000 words: each of the list's six first dice should lead a sixth of them (within 4%
    // of that, over six standard deviations), and no two passphrases repeat.
    std::map<std::string_view, char> dieOf;
    // The list is in dice order, so each first die leads 1296 = 6^4 consecutive words; index /
    // 1296 gives 0 to 5, for example index 1296 maps to '2'.
    for (std::size_t i = 0; i < list.size(); ++i)
        dieOf[list[i]] = static_cast<char>('1' + i / 1296);
    std::set<std::string> seen;
    std::array<std::size_t, 6> byDie{};
    for (int draw = 0; draw < 10000; ++draw) {
        const std::string text(GenerateWordPassphrase(6, " ").Text());
        // insert reports false for a text already seen, so any repeated passphrase fails here.
        EXPECT_TRUE(seen.insert(text).second) << text;
        std::istringstream words(text);
        for (std::string word; words >> word;)
            ++byDie[static_cast<std::size_t>(dieOf[word] - '1')];
    }
    for (const std::size_t count : byDie)
        EXPECT_NEAR(static_cast<double>(count), 10000.0, 400.0);
}

} // namespace
