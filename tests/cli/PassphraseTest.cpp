/*
 * Tests how ObtainPassphrase takes a passphrase from a file, an environment variable or a terminal
 * prompt. ScriptedPrompt plays the terminal: it hands out queued answers and records each prompt
 * and each told line. Obtain returns the passphrase text, and UsageMessage turns a thrown
 * UsageError into its message, so refusals can be compared as strings. The cases cover first-line
 * reading, when an empty passphrase is allowed, asking once or twice, strength reports, generated
 * passphrases, and sources that cannot give one. A real pseudo-terminal checks that typing is not
 * echoed, and the 64 KiB bound stops an endless file.
 */
#include "cli/Passphrase.h"
#include "Processes.h"
#include "cli/ExitStatus.h"
#include "cli/Terminal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>

using namespace velcli;

namespace {

// A terminal whose user types the given answers.
class ScriptedPrompt : public PassphrasePrompt {
public:
    // Answers are used front first. With available false, the prompt reports no terminal, as a
    // process without one would.
    explicit ScriptedPrompt(std::deque<std::string> answers, bool available = true)
        : answers_(std::move(answers)), available_(available) {}
    bool Available() override { return available_; }
    Passphrase Ask(const std::string& prompt) override {
        prompts.push_back(prompt);
        // Each Ask takes the next queued answer, so a test queues one answer for each prompt it
        // expects.
        std::string answer = answers_.front();
        answers_.pop_front();
        return Passphrase(answer);
    }
    void Tell(const std::string& line) override { told.push_back(line); }
    // Every prompt text and every line passed to Tell, in order, so tests can compare exactly what
    // was asked and said.
    std::vector<std::string> prompts;
    std::vector<std::string> told;

private:
    std::deque<std::string> answers_;
    bool available_;
};

// Any exception from ObtainPassphrase passes through unchanged.
std::string Obtain(const PassphraseOptions& options, PassphrasePrompt& prompt,
                   PassphraseAsking asking = PassphraseAsking::Once) {
    return std::string(ObtainPassphrase(options, prompt, "passphrase", asking).Text());
}

// Gives the message of a UsageError; other exceptions propagate. A successful call returns "no
// usage error", so an expected refusal that does not happen shows up in the comparison.
std::string UsageMessage(const PassphraseOptions& options, PassphrasePrompt& prompt,
                         PassphraseAsking asking = PassphraseAsking::Once) {
    try {
        Obtain(options, prompt, asking);
    } catch (const UsageError& error) {
        return error.what();
    }
    return "no usage error";
}

} // namespace

TEST(Passphrase, FileGivesItsFirstLineAndEnvironmentItsValueExactly) {
    TempDir dir;
    // Only the first line counts, spaces kept: " pw " from the first file, and its "x" line is
    // ignored. "\r\n" is dropped as a whole, and a file with no line break gives all of its bytes.
    WriteAllBytes(dir.File("unix"), {' ', 'p', 'w', ' ', '\n', 'x', '\n'});
    WriteAllBytes(dir.File("dos"), {'p', 'w', '\r', '\n'});
    WriteAllBytes(dir.File("bare"), {'p', 'w'});
    // An unavailable prompt shows that file and variable sources never need a terminal.
    ScriptedPrompt none({}, false);
    EXPECT_EQ(Obtain({.file = dir.File("unix")}, none), " pw ");
    EXPECT_EQ(Obtain({.file = dir.File("dos")}, none), "pw");
    EXPECT_EQ(Obtain({.file = dir.File("bare")}, none), "pw");
    ::setenv("VELTOOL_TEST_PASS", "Geheim \xC3\xA4", 1);
    // The variable's value comes back byte for byte, including its non-ASCII UTF-8 bytes.
    EXPECT_EQ(Obtain({.variable = "VELTOOL_TEST_PASS"}, none), "Geheim \xC3\xA4");
}

TEST(Passphrase, EmptyOnlyWhenAllowed) {
    TempDir dir;
    // A file holding only a line break has an empty first line.
    WriteAllBytes(dir.File("empty"), {'\n'});
    ScriptedPrompt none({}, false);
    EXPECT_EQ(UsageMessage({.file = dir.File("empty")}, none),
              "the passphrase is empty; give --empty-passphrase to use it");
    EXPECT_EQ(Obtain({.file = dir.File("empty"), .allowEmpty = true}, none), "");
    // Allowed and nothing named: the empty passphrase, and nobody is asked.
    ScriptedPrompt unused({"typed"});
    // With allowEmpty and no source named, the result is empty and the queued answer is never
    // used.
    EXPECT_EQ(Obtain({.allowEmpty = true}, unused), "");
    EXPECT_TRUE(unused.prompts.empty());
    ScriptedPrompt typedEmpty({""});
    // The option prefix is also put into the suggested option, giving --private-empty-passphrase.
    EXPECT_EQ(UsageMessage({.optionPrefix = "private-"}, typedEmpty),
              "the passphrase is empty; give --private-empty-passphrase to use it");
}

TEST(Passphrase, TerminalAsksOnceOrTwiceAndBothMustAgree) {
    ScriptedPrompt once({"secret"});
    EXPECT_EQ(Obtain({}, once), "secret");
    EXPECT_EQ(once.prompts, (std::vector<std::string>{"Passphrase: "}));

    ScriptedPrompt twice({"secret", "secret"});
    EXPECT_EQ(Obtain({}, twice, PassphraseAsking::Twice), "secret");
    EXPECT_EQ(twice.prompts, (std::vector<std::string>{"Passphrase: ", "Repeat the passphrase: "}));
    // Twice asks for the repeat but does not report strength; only New and NewOrGenerated do.
    EXPECT_TRUE(twice.told.empty()) << "a passphrase that exists is not judged";

    ScriptedPrompt differ({"secret", "Secret"});
    // The comparison is case-sensitive: "secret" and "Secret" are refused as different.
    EXPECT_EQ(UsageMessage({}, differ, PassphraseAsking::New), "the two passphrases differ");
}

// A new passphrase's strength shows after its first entry, with a warning below good; nothing
// is refused.
TEST(Passphrase, ANewOneIsJudgedAfterItsFirstEntryAndNeverRefused) {
    ScriptedPrompt weak({"password1", "password1"});
    EXPECT_EQ(Obtain({}, weak, PassphraseAsking::New), "password1");
    // A weak entry gives three told lines, the strength with its rating, a hint and a warning, and
    // is still returned.
    ASSERT_EQ(weak.told.size(), 3u);
    EXPECT_TRUE(weak.told[0].starts_with("strength: ")) << weak.told[0];
    EXPECT_TRUE(weak.told[0].ends_with(" bits (poor)")) << weak.told[0];
    EXPECT_TRUE(weak.told[1].starts_with("hint: ")) << weak.told[1];
    EXPECT_TRUE(weak.told[2].starts_with("warning: ")) << weak.told[2];

    const std::string strong = "correct-horse-battery-staple-quilt-ember-sonnet";
    ScriptedPrompt good({strong, strong});
    EXPECT_EQ(Obtain({}, good, PassphraseAsking::New), strong);
    // A strong one gives the strength line alone, with no hint or warning.
    ASSERT_EQ(good.told.size(), 1u);
    EXPECT_TRUE(good.told[0].ends_with("(excellent)")) << good.told[0];
}

// As age -p: an empty first entry takes a generated passphrase, told once and not asked again.
TEST(Passphrase, AnEmptyFirstEntryForAnAgeFileTakesAGeneratedOne) {
    ScriptedPrompt empty({""});
    // An empty first entry changes the outcome: one prompt only, with its own text, and a
    // generated passphrase containing exactly six hyphens.
    const std::string generated = Obtain({}, empty, PassphraseAsking::NewOrGenerated);
    EXPECT_EQ(empty.prompts,
              (std::vector<std::string>{"Passphrase (empty for a generated one): "}));
    EXPECT_EQ(std::count(generated.begin(), generated.end(), '-'), 6) << generated;
    EXPECT_EQ(empty.told,
              (std::vector<std::string>{"Using the generated passphrase \"" + generated + "\"."}));

    ScriptedPrompt typed({"my own words here", "my own words here"});
    EXPECT_EQ(Obtain({}, typed, PassphraseAsking::NewOrGenerated), "my own words here");
    // A typed entry is asked for twice, as with New.
    EXPECT_EQ(typed.prompts.size(), 2u);
}

TEST(Passphrase, SourcesThatCannotGiveOneAreUsageErrors) {
    ScriptedPrompt none({}, false);
    // With no source and no terminal, the message names the two options that could supply one.
    EXPECT_EQ(UsageMessage({}, none),
              "no terminal to ask the passphrase on; give it with --pass-file or --pass-env");
    EXPECT_EQ(UsageMessage({.file = "/nonexistent/pass"}, none),
              "Cannot open file /nonexistent/pass");
    ::unsetenv("VELTOOL_TEST_UNSET");
    EXPECT_EQ(UsageMessage({.variable = "VELTOOL_TEST_UNSET"}, none),
              "the environment variable VELTOOL_TEST_UNSET is not set");
}

TEST(TerminalPrompt, AsksOnTheTerminalWithoutEcho) {
    // The lambda runs in a child process on a new pseudo-terminal, and "s3cret pass" is typed at
    // the prompt. Exit 3 means no terminal was found; exit 4 means the wrong text arrived.
    const TerminalSession session = RunOnTerminal(
        [] {
            TerminalPrompt terminal;
            if (!terminal.Available())
                return 3;
            const Passphrase answer = terminal.Ask("Passphrase: ");
            // Prints only the length, 11, so the test can see the answer arrived without its text
            // reaching the screen.
            std::cout << "[" << answer.Text().size() << "]" << std::flush;
            return answer.Text() == "s3cret pass" ? 0 : 4;
        },
        {"s3cret pass"});
    EXPECT_EQ(session.status, 0) << session.screen;
    EXPECT_NE(session.screen.find("Passphrase: "), std::string::npos) << session.screen;
    EXPECT_NE(session.screen.find("[11]"), std::string::npos) << session.screen;
    // The typed text must not appear on the screen, which shows that echo was off while asking.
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

    // /dev/zero never ends and has no line break. EndWithin kills the process after 10 seconds, so
    // a run that reads forever fails the test instead of hanging it. The command is expected to
    // stop by itself with status 2 and the length message.
    const auto endless = RunVeltoolWhile(
        {"encrypt-text", "-m", "aes", "--pass-file", "/dev/zero"}, {},
        [](pid_t pid) { EndWithin(pid, 10); }, "text");
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "veltool: the first line of /dev/zero is longer than 64 KiB\n");
}
