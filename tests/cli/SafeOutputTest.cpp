// What veltool leaves when its output cannot or may not be written: races between two runs on
// one output, a full disk, a read-only one. Every message names the file and the reason.
#include "Processes.h"
#include "RunningOutput.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Two runs on one output, the second started before the first's output existed: without
// --force the first to finish keeps its file and the second fails as on any existing output,
// leaving nothing of its own; with --force the last one wins.
TEST(SafeOutput, TwoRunsOnOneOutputNeverReplaceSilently) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        TempDir dir;
        const ProcessSetting in = {.directory = dir.Path().string()};
        ASSERT_EQ(RunVeltool({"age-keygen", "-o", "key"}, "", in).status, 0);
        std::string recipient = RunVeltool({"age-keygen", "-y", "key"}, "", in).out;
        recipient.pop_back(); // its line's end
        const auto arguments = [&](const std::string& input) {
            std::vector<std::string> line = {"encrypt", "-m", "age",     "-r",
                                             recipient, "-o", "out.age", input};
            if (force)
                line.push_back("--force");
            return line;
        };
        InputPipe first(dir.File("first")), second(dir.File("second"));
        ProcessResult secondResult;
        const ProcessResult firstResult = RunVeltoolWhile(arguments("first"), in, [&](pid_t a) {
            ASSERT_TRUE(WaitUntil([&] { return OutputBeingWritten(a, dir.Path()).has_value(); }));
            secondResult = RunVeltoolWhile(arguments("second"), in, [&](pid_t b) {
                ASSERT_TRUE(
                    WaitUntil([&] { return OutputBeingWritten(b, dir.Path()).has_value(); }));
                first.Feed("the first text");
                first.End();
                ASSERT_TRUE(
                    WaitUntil([&] { return std::filesystem::exists(dir.File("out.age")); }));
                second.Feed("the second text");
                second.End();
            });
        });
        EXPECT_EQ(firstResult.status, 0) << firstResult.err;
        if (force) {
            EXPECT_EQ(secondResult.status, 0) << secondResult.err;
        } else {
            EXPECT_EQ(secondResult.status, 1);
            EXPECT_EQ(secondResult.err, "veltool: second: out.age already exists; not overwritten "
                                        "(--force replaces it)\n");
        }
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"first", "key", "out.age", "second"}));
        const ProcessResult decrypted =
            RunVeltool({"decrypt", "-m", "age", "-i", "key", "-o", "check", "out.age"}, "", in);
        ASSERT_EQ(decrypted.status, 0) << decrypted.err;
        EXPECT_EQ(Text(ReadAllBytes(dir.File("check"))),
                  force ? "the second text" : "the first text");
    }
}

TEST(SafeOutput, AFullOrReadOnlyDiskIsNamedWithTheOutput) {
    const SmallFileSystem full, readOnly("size=64k,ro");
    if (!full.Mounted() || !readOnly.Mounted())
        GTEST_SKIP() << "mounting a small file system takes root";
    TempDir dir;
    WriteAllBytes(dir.File("big"), std::vector<uint8_t>(256 * 1024, 7));
    const ProcessSetting in = {.directory = dir.Path().string(),
                               .environment = {{"VT_PASS", "full"}}};
    const auto encryptTo = [&](const std::string& output) {
        return RunVeltool({"encrypt", "-m", "aes", "--pass-env", "VT_PASS", "-o", output, "big"},
                          "", in);
    };
    const ProcessResult onFull = encryptTo(full.File("out"));
    EXPECT_EQ(onFull.status, 1);
    EXPECT_EQ(onFull.err, "veltool: big: Stream write error: " + full.File("out") +
                              ": No space left on device\n");
    EXPECT_TRUE(full.Entries().empty());

    const ProcessResult onReadOnly = encryptTo(readOnly.File("out"));
    EXPECT_EQ(onReadOnly.status, 1);
    EXPECT_EQ(onReadOnly.err, "veltool: big: Cannot create file " + readOnly.File("out") +
                                  ": Read-only file system\n");

    // An identity file is small: the disk must be full already.
    std::ofstream(full.File("filler"), std::ios::binary)
        << std::string(128 * 1024, 'f') << std::flush;
    const ProcessResult keygen = RunVeltool({"age-keygen", "-o", full.File("key")});
    EXPECT_NE(keygen.status, 0);
    EXPECT_NE(keygen.err.find(full.File("key") + ": No space left on device"), std::string::npos)
        << keygen.err;
    EXPECT_EQ(full.Entries(), std::vector<std::string>{"filler"});
}

} // namespace
