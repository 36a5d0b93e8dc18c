// veltool passphrase, the strength told where a new passphrase is typed, and the core dumps a
// crash must not leave.
#include "Processes.h"
#include "app/WordPassphrase.h"
#include "platform/CoreDumps.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

// Splits with getline: a separator at the very end yields no empty last part, and empty text
// yields no parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

// The default gives 7 words joined by '-'; --words 10 with --separator . gives 10 words joined by
// '.'. Every word must come from PassphraseWords.
TEST(PassphraseCommand, PrintsWordsOfTheListJoinedAsAsked) {
    const auto list = velapp::PassphraseWords();
    const std::set<std::string_view> known(list.begin(), list.end());
    for (const auto& [arguments, count, separator] :
         std::vector<std::tuple<std::vector<std::string>, std::size_t, char>>{
             {{"passphrase"}, 7, '-'},
             {{"passphrase", "--words", "10", "--separator", "."}, 10, '.'}}) {
        const ProcessResult result = RunVeltool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_TRUE(result.out.ends_with("\n"));
        // The single trailing line feed is removed before splitting, so the last word is compared
        // cleanly.
        const auto words = Split(result.out.substr(0, result.out.size() - 1), separator);
        EXPECT_EQ(words.size(), count) << result.out;
        for (const std::string& word : words)
            EXPECT_TRUE(known.contains(word)) << word;
    }
    // Asking for zero words is rejected with status 2.
    EXPECT_EQ(RunVeltool({"passphrase", "--words", "0"}).status, 2);
}

TEST(PassphraseCommand, CheckTellsBitsAndBandAndFailsBelowGood) {
    const ProcessResult weak = RunVeltool({"passphrase", "--check"}, "password1\n");
    EXPECT_EQ(weak.status, 1);
    // Output that ends in a line feed splits into exactly the strength line and the hint line.
    const auto lines = Split(weak.out, '\n');
    ASSERT_EQ(lines.size(), 2u) << weak.out;
    EXPECT_TRUE(lines[0].starts_with("strength: ") && lines[0].ends_with(" bits (poor)"))
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with("hint: ")) << lines[1];

    const ProcessResult strong = RunVeltool(
        {"passphrase", "--check"}, "tactful-unsworn-ripeness-gazing-oxidant-slacked-evident\r\n");
    EXPECT_EQ(strong.status, 0);
    EXPECT_TRUE(strong.out.ends_with(" bits (excellent)\n")) << strong.out;
}

// Where a new passphrase is typed on a terminal its strength shows before it is asked again; a
// weak one is warned of, and still taken.
TEST(PassphraseCommand, ANewPassphraseOnATerminalShowsItsStrengthAndAWeakOneAWarning) {
    TempDir dir;
    std::ofstream(dir.File("m")) << "message";
    const ProcessSetting in{.directory = dir.Path().string()};
    // The same weak passphrase is typed at both prompts. Its strength must appear before the
    // repeat prompt, a warning is shown, and m.vri is still written.
    const TerminalSession weak =
        RunVeltoolOnTerminal({"encrypt", "-m", "aes", "m"}, {"password1", "password1"}, in);
    EXPECT_EQ(weak.status, 0) << weak.screen;
    const auto strength = weak.screen.find("strength: ");
    const auto repeat = weak.screen.find("Repeat the passphrase: ");
    EXPECT_LT(strength, repeat) << weak.screen;
    EXPECT_NE(weak.screen.find("bits (poor)"), std::string::npos) << weak.screen;
    EXPECT_NE(weak.screen.find("warning: "), std::string::npos) << weak.screen;
    EXPECT_TRUE(std::filesystem::exists(dir.File("m.vri")));

    // Decrypting asks for an existing passphrase, so no strength is shown.
    const TerminalSession decrypting =
        RunVeltoolOnTerminal({"decrypt", "-m", "aes", "-f", "m.vri"}, {"password1"}, in);
    EXPECT_EQ(decrypting.status, 0) << decrypting.screen;
    EXPECT_EQ(decrypting.screen.find("strength: "), std::string::npos) << decrypting.screen;
}

// As age -p: Enter alone at the first prompt takes a generated passphrase, shown once.
TEST(PassphraseCommand, AnEmptyAgePassphraseOnATerminalIsGenerated) {
    TempDir dir;
    std::ofstream(dir.File("m")) << "message";
    const ProcessSetting in{.directory = dir.Path().string()};
    // A single empty answer is the only input typed.
    const TerminalSession session = RunVeltoolOnTerminal({"encrypt", "-m", "age", "m"}, {""}, in);
    ASSERT_EQ(session.status, 0) << session.screen;
    const std::string marker = "Using the generated passphrase \"";
    const auto start = session.screen.find(marker);
    ASSERT_NE(start, std::string::npos) << session.screen;
    const auto end = session.screen.find('"', start + marker.size());
    // Takes the text between the marker's opening quote and the next quote; it must be 7 words
    // joined by '-'.
    const std::string generated =
        session.screen.substr(start + marker.size(), end - start - marker.size());
    EXPECT_EQ(Split(generated, '-').size(), 7u) << generated;

    // age decrypting with the generated passphrase shows that this passphrase is the one the file
    // was made with.
    const TerminalSession opened = RunProgramOnTerminal("age", {"-d", "m.age"}, {generated}, in);
    EXPECT_NE(opened.screen.find("message"), std::string::npos) << opened.screen;
}

TEST(CoreDumps, AreSwitchedOffUnlessTheVariableAsksForThem) {
    for (const auto& [value, dumpable] :
         std::vector<std::pair<const char*, bool>>{{nullptr, false}, {"0", false}, {"1", true}}) {
        // Each case runs in a forked child, so the environment and limit changes never reach the
        // test process. The child's exit code carries the verdict.
        const pid_t child = ::fork();
        if (child == 0) {
            if (value)
                ::setenv(kCoreDumpsVariable, value, 1);
            else
                ::unsetenv(kCoreDumpsVariable);
            rlimit core{};
            ::getrlimit(RLIMIT_CORE, &core);
            // The soft core limit is raised to 4096 bytes, capped at the hard limit so no
            // privilege is needed. A zero afterwards can then only come from
            // KeepSecretsOutOfCoreDumps.
            core.rlim_cur = std::min<rlim_t>(4096, core.rlim_max);
            ::setrlimit(RLIMIT_CORE, &core);
            KeepSecretsOutOfCoreDumps();
            ::getrlimit(RLIMIT_CORE, &core);
            // The child passes only if the dumpable flag equals the expected value and the soft
            // limit is zero exactly when dumps are off.
            const bool isDumpable = ::prctl(PR_GET_DUMPABLE) == 1;
            ::_exit(isDumpable == dumpable && (core.rlim_cur == 0) != dumpable ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << (value ? value : "unset");
    }
}

// veltool as started from a shell allowing core files (prlimit starts it with a limit of 4096
// bytes): while it waits for input its limit is zero, the hard one too.
TEST(CoreDumps, VeltoolLeavesNoneFromItsStart) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    // veltool is made to hash a FIFO. Opening it for reading blocks until there is a writer, which
    // keeps veltool waiting while its limits are read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string soft, hard;
    const ProcessResult result = RunProgramWhile(
        "prlimit", {"--core=4096:4096", VELTOOL_PATH, "hash", fifo}, {}, [&](pid_t pid) {
            // /proc/<pid>/limits is polled every 10 ms until both core values read 0, or until 10
            // seconds have passed.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (soft + " " + hard != "0 0" && std::chrono::steady_clock::now() < deadline) {
                std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
                for (std::string line; std::getline(limits, line);)
                    if (line.starts_with("Max core file size"))
                        std::istringstream(line.substr(18)) >> soft >> hard;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Writing to the FIFO releases veltool's read, so it can hash the data and exit.
            std::ofstream(fifo) << "data";
        });
    // The test is skipped when the failure came from prlimit itself, since then the core limit
    // could not be raised.
    if (result.status != 0 && result.err.find("prlimit") != std::string::npos)
        GTEST_SKIP() << "no core limit to raise here: " << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(soft + " " + hard, "0 0");
}

} // namespace
