// SIGINT and SIGTERM stop veltool's file work at its next chunk: the temporary output goes, the
// files done before stay, "cancelled" is printed and the status is the shell's 128 + signal.
#include "Processes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr std::size_t kBigFileBytes = 512u << 20;

void WriteBigFile(const std::string& name) {
    std::ofstream out(name, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (std::size_t written = 0; written < kBigFileBytes; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// The temporary output of a safe file stream: ".<target>.<random>.part".
bool HasPartFile(const TempDir& dir, const std::string& target = "") {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".part" && name.rfind("." + target, 0) == 0)
            return true;
    }
    return false;
}

// Runs the command in the folder and sends the signal once the big file's output is being
// written.
ProcessResult SignalWhenWriting(const TempDir& dir, const std::vector<std::string>& arguments,
                                int signal) {
    const ProcessSetting setting = {.directory = dir.Path().string(),
                                    .environment = {{"VT_PASS", "stop me"}}};
    return RunVeltoolWhile(arguments, setting, [&](pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!HasPartFile(dir, "big.") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid, signal);
    });
}

TEST(StopSignals, StopTheFileBeingWrittenAndLeaveNoPartialOutput) {
    const struct {
        int signal;
        int status;
        std::vector<std::string> arguments;
    } cases[] = {
        {SIGINT, 130, {"encrypt", "-m", "aes", "--pass-env", "VT_PASS", "small", "big"}},
        {SIGTERM, 143, {"encrypt", "-m", "bf", "--pass-env", "VT_PASS", "small", "big"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + std::to_string(c.signal));
        TempDir dir;
        WriteBigFile(dir.File("big"));
        std::ofstream(dir.File("small")) << "done before the signal";
        const ProcessResult result = SignalWhenWriting(dir, c.arguments, c.signal);
        EXPECT_EQ(result.status, c.status);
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

// The new file is read back in full before it takes its name: a stop then still leaves nothing.
TEST(StopSignals, StopMigrateWhileTheNewFileIsReadBack) {
    TempDir dir;
    WriteBigFile(dir.File("big"));
    const ProcessSetting setting = {.directory = dir.Path().string(),
                                    .environment = {{"VT_PASS", "stop me"}}};
    const ProcessResult legacy = RunVeltool(
        {"encrypt", "-m", "aes", "--pass-env", "VT_PASS", "-o", "big.legacy", "big"}, "", setting);
    ASSERT_EQ(legacy.status, 0) << legacy.err;
    const ProcessResult identity = RunVeltool({"age-keygen"});
    const std::size_t key = identity.out.find("age1");
    ASSERT_NE(key, std::string::npos) << identity.out;
    const std::string recipient = identity.out.substr(key, identity.out.find('\n', key) - key);

    // Every chunk of the new file written (a 16-byte tag each) means the legacy file has been
    // read to its end; what follows is the reading back.
    const auto chunksWritten = static_cast<std::uintmax_t>(kBigFileBytes + kBigFileBytes / 4096);
    const auto partSize = [&dir] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().extension() == ".part")
                return entry.file_size();
        return std::uintmax_t{0};
    };
    const ProcessResult result = RunVeltoolWhile(
        {"migrate", "-m", "aes", "--pass-env", "VT_PASS", "-r", recipient, "-o", "big.age",
         "big.legacy"},
        setting, [&](pid_t pid) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (partSize() < chunksWritten && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::kill(pid, SIGINT);
        });
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("big.age")));
    EXPECT_FALSE(HasPartFile(dir));
}

} // namespace
