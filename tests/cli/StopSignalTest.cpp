// The stop signals (SIGINT, SIGQUIT, SIGTERM, SIGHUP) stop veltool's file work at its next
// chunk: the temporary output goes, the files done before stay, "cancelled" is printed and the
// status is the shell's 128 + signal. Even a run killed outright leaves no partial output.
#include "Processes.h"
#include "RunningOutput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::size_t kBigFileBytes = 512u << 20;

void WriteBigFile(const std::string& name) {
    std::ofstream out(name, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (std::size_t written = 0; written < kBigFileBytes; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

bool HasPartFile(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().extension() == ".part")
            return true;
    return false;
}

bool HasOutputOf(const TempDir& dir, const std::string& input) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().starts_with(input + "."))
            return true;
    return false;
}

// Runs the command in the folder and sends the signal once the big file's output is being
// written: the small file's output is there and another is being written.
ProcessResult SignalWhenWriting(const TempDir& dir, const std::vector<std::string>& arguments,
                                int signal) {
    const ProcessSetting setting = {.directory = dir.Path().string(),
                                    .environment = {{"VT_PASS", "stop me"}}};
    return RunVeltoolWhile(arguments, setting, [&](pid_t pid) {
        EXPECT_TRUE(WaitUntil(
            [&] { return HasOutputOf(dir, "small") && OutputBeingWritten(pid, dir.Path()); }));
        ::kill(pid, signal);
    });
}

std::string NewRecipient() {
    const ProcessResult identity = RunVeltool({"age-keygen"});
    const std::size_t key = identity.out.find("age1");
    if (key == std::string::npos)
        return "no recipient: " + identity.out;
    return identity.out.substr(key, identity.out.find('\n', key) - key);
}

TEST(StopSignals, StopTheFileBeingWrittenAndLeaveNoPartialOutput) {
    TempDir bigFiles;
    WriteBigFile(bigFiles.File("big"));
    const std::vector<std::string> aes = {"encrypt", "-m",    "aes", "--pass-env",
                                          "VT_PASS", "small", "big"};
    const struct {
        int signal;
        std::vector<std::string> arguments;
    } cases[] = {
        {SIGINT, aes},
        {SIGTERM, {"encrypt", "-m", "bf", "--pass-env", "VT_PASS", "small", "big"}},
        {SIGHUP, aes},  // the terminal closed
        {SIGQUIT, aes}, // the keyboard's quit key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[2] + " " + std::to_string(c.signal));
        TempDir dir;
        std::filesystem::create_hard_link(bigFiles.File("big"), dir.File("big"));
        std::ofstream(dir.File("small")) << "done before the signal";
        const ProcessResult result = SignalWhenWriting(dir, c.arguments, c.signal);
        EXPECT_EQ(result.status, 128 + c.signal);
        EXPECT_NE(result.err.find("veltool: cancelled"), std::string::npos) << result.err;
        EXPECT_FALSE(HasPartFile(dir));
        std::size_t outputs = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_NE(name.rfind("big.", 0), 0u) << name; // nothing for the big file
            outputs += name.rfind("small.", 0) == 0;
        }
        EXPECT_EQ(outputs, 1u); // the small file's output stays
    }
}

// Killed outright, mid-job, a run has not named its output yet: nothing is left, not even a
// hidden partial file (partial plain text, after a decryption).
TEST(StopSignals, AKilledRunLeavesNoOutputAtAll) {
    const std::string recipient = NewRecipient();
    TempDir dir;
    InputPipe input(dir.File("plain"));
    input.Feed("the start of a long plain text");
    const ProcessResult result = RunVeltoolWhile(
        {"encrypt", "-m", "age", "-r", recipient, "-o", "plain.age", "plain"},
        {.directory = dir.Path().string()}, [&](pid_t pid) {
            EXPECT_TRUE(WaitUntil([&] { return OutputBeingWritten(pid, dir.Path()).has_value(); }));
            ::kill(pid, SIGKILL);
        });
    EXPECT_EQ(result.status, 128 + SIGKILL) << result.err;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain"});
}

// The new file is read back in full before it takes its name: a stop then still leaves nothing.
TEST(StopSignals, StopMigrateWhileTheNewFileIsReadBack) {
    TempDir dir;
    WriteBigFile(dir.File("big"));
    const ProcessSetting setting = {.directory = dir.Path().string(),
                                    .environment = {{"VT_PASS", "stop me"}}};
    const ProcessResult legacy = RunVeltool(
        {"encrypt", "-m", "aes", "--pass-env", "VT_PASS", "-o", "big.legacy", "big"}, "", setting);
    ASSERT_EQ(legacy.status, 0) << legacy.err;
    const std::string recipient = NewRecipient();

    // Every chunk of the new file written (a 16-byte tag each) means the legacy file has been
    // read to its end; what follows is the reading back.
    const auto chunksWritten = static_cast<std::uintmax_t>(kBigFileBytes + kBigFileBytes / 4096);
    const ProcessResult result = RunVeltoolWhile(
        {"migrate", "-m", "aes", "--pass-env", "VT_PASS", "-r", recipient, "-o", "big.age",
         "big.legacy"},
        setting, [&](pid_t pid) {
            EXPECT_TRUE(WaitUntil(
                [&] { return OutputBeingWritten(pid, dir.Path()).value_or(0) >= chunksWritten; }));
            ::kill(pid, SIGINT);
        });
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("big.age")));
    EXPECT_FALSE(HasPartFile(dir));
}

} // namespace
