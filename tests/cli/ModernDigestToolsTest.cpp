// veltool's BLAKE2b, XXH128 and SHA-3 lines next to b2sum, xxhsum -H2 and openssl, and its
// folder walk next to find, sort and sha256sum, all run side by side on the same files.
#include "Processes.h"
#include "RandomFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::string> Joined(std::vector<std::string> front,
                                const std::vector<std::string>& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// Names with blanks, an empty file and one of several 64 KiB chunks. xxhsum 0.8.1 writes names
// with a backslash or a line feed unescaped, so such names are compared with coreutils only.
class ModernDigestTools : public testing::Test {
protected:
    void SetUp() override {
        files_ = WriteRandomFiles(dir_, {{"plain.txt", 1000},
                                         {"with blank", 1},
                                         {"two  blanks ", 300},
                                         {"empty", 0},
                                         {"big.bin", 3 * 65536 + 17}});
    }

    ProcessSetting InDir() const { return {.directory = dir_.Path().string()}; }

    std::string Run(const std::string& program, const std::vector<std::string>& arguments) {
        const auto result = RunProgram(program, arguments, "", InDir());
        EXPECT_EQ(result.status, 0) << program << ": " << result.err;
        return result.out;
    }

    TempDir dir_;
    std::vector<std::string> files_;
};

struct Tool {
    std::string algorithm;
    std::string program;
    std::vector<std::string> layout; // their options for the line layout
    std::vector<std::string> ourLayout;
};

const Tool kTools[] = {
    {"blake2b", "b2sum", {}, {}},
    {"blake2b", "b2sum", {"--tag"}, {"--tag"}},
    {"xxh128", "xxhsum", {"-H2"}, {}},
    {"xxh128", "xxhsum", {"-H2", "--tag"}, {"--tag"}},
};

std::string OkLines(const std::vector<std::string>& files) {
    std::string lines;
    for (const auto& file : files)
        lines += file + ": OK\n";
    return lines;
}

} // namespace

TEST_F(ModernDigestTools, OurLinesAreTheirsAndTheyCheckOurLists) {
    for (const auto& tool : kTools) {
        SCOPED_TRACE(tool.program + " " + testing::PrintToString(tool.layout));
        const auto ours = RunVeltool(
            Joined(Joined({"hash", "-a", tool.algorithm, "-j", "3"}, tool.ourLayout), files_), "",
            InDir());
        ASSERT_EQ(ours.status, 0) << ours.err;
        EXPECT_EQ(ours.out, Run(tool.program, Joined(tool.layout, files_)));
        WriteAllBytes(dir_.File("ours.list"), Bytes(ours.out));
        EXPECT_EQ(Run(tool.program, {"-c", "ours.list"}), OkLines(files_));
    }
}

// Untagged lines of 128 or 32 digits could be several algorithms: the list's name or -a tells.
TEST_F(ModernDigestTools, TheirListsPassOurCheck) {
    for (const auto& tool : kTools) {
        SCOPED_TRACE(tool.program + " " + testing::PrintToString(tool.layout));
        const std::string list = Run(tool.program, Joined(tool.layout, files_));
        const std::string named = tool.algorithm == "blake2b" ? "B2SUMS" : "backup.xxh128";
        WriteAllBytes(dir_.File(named), Bytes(list));
        WriteAllBytes(dir_.File("theirs.list"), Bytes(list));
        for (const auto& arguments : {std::vector<std::string>{"hash", "--check", named},
                                      {"hash", "--check", "-a", tool.algorithm, "theirs.list"}}) {
            const auto checked = RunVeltool(arguments, "", InDir());
            EXPECT_EQ(checked.status, 0) << checked.err;
            EXPECT_EQ(checked.out, OkLines(files_)) << testing::PrintToString(arguments);
        }
    }
    // A tag says it all, and a changed file fails.
    WriteAllBytes(dir_.File("tagged"), Bytes(Run("b2sum", {"--tag", "plain.txt"}) +
                                             Run("xxhsum", {"-H2", "--tag", "empty"})));
    EXPECT_EQ(RunVeltool({"hash", "--check", "tagged"}, "", InDir()).out,
              "plain.txt: OK\nempty: OK\n");
    WriteAllBytes(dir_.File("empty"), {'x'});
    EXPECT_EQ(RunVeltool({"hash", "--check", "tagged"}, "", InDir()).status, 1);
}

// openssl prints "SHA3-256(NAME)= HEX": the hex digits must be ours.
TEST_F(ModernDigestTools, Sha3DigestsAreOpenssls) {
    for (const std::string algorithm : {"sha3-256", "sha3-512"}) {
        const auto ours = RunVeltool(Joined({"hash", "-a", algorithm}, files_), "", InDir());
        const auto tagged =
            RunVeltool({"hash", "--tag", "-a", algorithm, "with blank"}, "", InDir());
        std::string expected;
        for (const auto& file : files_) {
            const std::string theirs = Run("openssl", {"dgst", "-" + algorithm, "-r", file});
            const std::string hex = theirs.substr(0, theirs.find(' '));
            expected += hex + "  " + file + "\n";
            if (file == "with blank") {
                EXPECT_EQ(tagged.out, (algorithm == "sha3-256" ? "SHA3-256" : "SHA3-512") +
                                          std::string(" (with blank) = ") + hex + "\n");
            }
        }
        EXPECT_EQ(ours.out, expected) << algorithm;
    }
}

// A tree with blanks in names, empty files, nested folders, names that sort differently by
// path than by folder, and links to a folder and to a file, which find -type f leaves out.
TEST_F(ModernDigestTools, RecursiveListsWhatFindAndSortList) {
    namespace fs = std::filesystem;
    const fs::path tree = dir_.Path() / "tree";
    for (const char* folder : {"sub dir/deep", "a", "z", "empty folder"})
        fs::create_directories(tree / folder);
    const std::pair<const char*, const char*> files[] = {
        {"sub dir/deep/f 1", "one"}, {"a-1", "two"}, {"a0", ""},     {"a/x", "three"},
        {"z/inside", "four"},        {"top", ""},    {"a b", "five"}};
    for (const auto& [name, text] : files)
        WriteAllBytes((tree / name).string(), Bytes(text));
    fs::create_directory_symlink("z", tree / "link to z");
    fs::create_symlink("top", tree / "link to top");
    for (const std::string root : {"tree", "tree/", "."}) {
        const auto theirs = RunProgram(
            "sh", {"-c", "find '" + root + "' -type f | LC_ALL=C sort | xargs -d '\\n' sha256sum"},
            "", InDir());
        ASSERT_EQ(theirs.status, 0) << theirs.err;
        for (const std::string jobs : {"1", "3"}) {
            const auto ours =
                RunVeltool({"hash", "-a", "sha256", "-r", "-j", jobs, root}, "", InDir());
            EXPECT_EQ(ours.status, 0) << ours.err;
            EXPECT_EQ(ours.out, theirs.out) << root << " with " << jobs << " jobs";
        }
    }
    // Files named beside a folder are hashed as given.
    EXPECT_EQ(RunVeltool({"hash", "-r", "plain.txt", "tree/a"}, "", InDir()).out,
              Run("md5sum", {"plain.txt", "tree/a/x"}));
}
