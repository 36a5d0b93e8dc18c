#include "cli/Passphrase.h"
#include "Processes.h"
#include "cli/ExitStatus.h"
#include "cli/Terminal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <iostream>

using namespace velcli;

namespace {

// A terminal whose user types the given answers.
class ScriptedPrompt : public PassphrasePrompt {
public:
    explicit ScriptedPrompt(std::deque<std::string> answers, bool available = true)
        : answers_(std::move(answers)), available_(available) {}
    bool Available() override { return available_; }
    Passphrase Ask(const std::string& prompt) override {
        prompts.push_back(prompt);
        std::string answer = answers_.front();
        answers_.pop_front();
        return Passphrase(answer);
    }
    std::vector<std::string> prompts;

private:
    std::deque<std::string> answers_;
    bool available_;
};

std::string Obtain(const PassphraseOptions& options, PassphrasePrompt& prompt,
                   bool askTwice = false) {
    return ObtainPassphrase(options, prompt, "passphrase", askTwice).Text();
}

std::string UsageMessage(const PassphraseOptions& options, PassphrasePrompt& prompt,
                         bool askTwice = false) {
    try {
        Obtain(options, prompt, askTwice);
    } catch (const UsageError& error) {
        return error.what();
    }
    return "no usage error";
}

} // namespace

TEST(Passphrase, FileGivesItsFirstLineAndEnvironmentItsValueExactly) {
    TempDir dir;
    WriteAllBytes(dir.File("unix"), {' ', 'p', 'w', ' ', '\n', 'x', '\n'});
    WriteAllBytes(dir.File("dos"), {'p', 'w', '\r', '\n'});
    WriteAllBytes(dir.File("bare"), {'p', 'w'});
    ScriptedPrompt none({}, false);
    EXPECT_EQ(Obtain({.file = dir.File("unix")}, none), " pw ");
    EXPECT_EQ(Obtain({.file = dir.File("dos")}, none), "pw");
    EXPECT_EQ(Obtain({.file = dir.File("bare")}, none), "pw");
    ::setenv("VELTOOL_TEST_PASS", "Geheim \xC3\xA4", 1);
    EXPECT_EQ(Obtain({.variable = "VELTOOL_TEST_PASS"}, none), "Geheim \xC3\xA4");
}

TEST(Passphrase, EmptyOnlyWhenAllowed) {
    TempDir dir;
    WriteAllBytes(dir.File("empty"), {'\n'});
    ScriptedPrompt none({}, false);
    EXPECT_EQ(UsageMessage({.file = dir.File("empty")}, none),
              "the passphrase is empty; give --empty-passphrase to use it");
    EXPECT_EQ(Obtain({.file = dir.File("empty"), .allowEmpty = true}, none), "");
    // Allowed and nothing named: the empty passphrase, and nobody is asked.
    ScriptedPrompt unused({"typed"});
    EXPECT_EQ(Obtain({.allowEmpty = true}, unused), "");
    EXPECT_TRUE(unused.prompts.empty());
    ScriptedPrompt typedEmpty({""});
    EXPECT_EQ(UsageMessage({.optionPrefix = "private-"}, typedEmpty),
              "the passphrase is empty; give --private-empty-passphrase to use it");
}

TEST(Passphrase, TerminalAsksOnceOrTwiceAndBothMustAgree) {
    ScriptedPrompt once({"secret"});
    EXPECT_EQ(Obtain({}, once), "secret");
    EXPECT_EQ(once.prompts, (std::vector<std::string>{"Passphrase: "}));

    ScriptedPrompt twice({"secret", "secret"});
    EXPECT_EQ(Obtain({}, twice, true), "secret");
    EXPECT_EQ(twice.prompts, (std::vector<std::string>{"Passphrase: ", "Repeat the passphrase: "}));

    ScriptedPrompt differ({"secret", "Secret"});
    EXPECT_EQ(UsageMessage({}, differ, true), "the two passphrases differ");
}

TEST(Passphrase, SourcesThatCannotGiveOneAreUsageErrors) {
    ScriptedPrompt none({}, false);
    EXPECT_EQ(UsageMessage({}, none),
              "no terminal to ask the passphrase on; give it with --pass-file or --pass-env");
    EXPECT_EQ(UsageMessage({.file = "/nonexistent/pass"}, none),
              "Cannot open file /nonexistent/pass");
    ::unsetenv("VELTOOL_TEST_UNSET");
    EXPECT_EQ(UsageMessage({.variable = "VELTOOL_TEST_UNSET"}, none),
              "the environment variable VELTOOL_TEST_UNSET is not set");
}

TEST(TerminalPrompt, AsksOnTheTerminalWithoutEcho) {
    const TerminalSession session = RunOnTerminal(
        [] {
            TerminalPrompt terminal;
            if (!terminal.Available())
                return 3;
            const Passphrase answer = terminal.Ask("Passphrase: ");
            std::cout << "[" << answer.Text().size() << "]" << std::flush;
            return answer.Text() == "s3cret pass" ? 0 : 4;
        },
        {"s3cret pass"});
    EXPECT_EQ(session.status, 0) << session.screen;
    EXPECT_NE(session.screen.find("Passphrase: "), std::string::npos) << session.screen;
    EXPECT_NE(session.screen.find("[11]"), std::string::npos) << session.screen;
    EXPECT_EQ(session.screen.find("s3cret"), std::string::npos) << session.screen;
}

// A passphrase file is read up to its first line break, 64 KiB at most: a file without one, as
// /dev/zero, is refused at once instead of read without end.
TEST(Passphrase, FileLineIsBoundedAndTheCommandEndsOnAnEndlessFile) {
    TempDir dir;
    const std::string longest(64 * 1024, 'p');
    WriteAllBytes(dir.File("longest"), std::vector<uint8_t>(longest.begin(), longest.end()));
    WriteAllBytes(dir.File("longer"), std::vector<uint8_t>(longest.size() + 1, 'p'));
    ScriptedPrompt none({}, false);
    EXPECT_EQ(Obtain({.file = dir.File("longest")}, none), longest);
    EXPECT_EQ(UsageMessage({.file = dir.File("longer")}, none),
              "the first line of " + dir.File("longer") + " is longer than 64 KiB");

    const auto endless = RunVeltoolWhile(
        {"encrypt-text", "-m", "aes", "--pass-file", "/dev/zero"}, {},
        [](pid_t pid) { EndWithin(pid, 10); }, "text");
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "veltool: the first line of /dev/zero is longer than 64 KiB\n");
}
