/*
 * Runs the veltool hash command in a fresh temporary folder and compares what it prints, writes
 * and reports with digests computed independently: OpenSSL for MD5, SHA-1, SHA-256 and SHA-512,
 * and the library's HashLMD and HashELF for "lmd" and "elf". The fixture fills a 3-byte and a
 * 300000-byte file from a seeded random source, so every test sees the same content. InDir makes
 * the folder the working directory, so bare names resolve there and are echoed back unchanged. The
 * tests cover the md5sum-style print layout, --write digest files, --check results and exit
 * statuses, per-file errors, bounded memory while reading a list, --text, terminal progress, and
 * PrimitivesUsed.
 */
#include "cli/HashCommand.h"
#include "Processes.h"
#include "cipher/LbDigests.h"
#include "cipher/Lbutils.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>

namespace {

// One-shot EVP_Digest into a buffer sized for the largest digest; size receives the actual length,
// for example 16 bytes for MD5 or 64 for SHA-512. The hex is left in BufferToHex's case, which is
// what --upper and --write are expected to produce.
std::string OpenSSLHex(const EVP_MD* md, const std::vector<uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, md, nullptr);
    return BufferToHex(digest, size);
}

// Asks HashLMD for exactly 4 bytes. The length is narrowed to int32_t, which holds the 300000
// bytes of the large file.
std::string LibraryLMDHex(const std::vector<uint8_t>& bytes) {
    uint8_t digest[4];
    HashLMD(digest, 4, bytes.data(), static_cast<int32_t>(bytes.size()));
    return BufferToHex(digest, 4);
}

// HashELF yields one 32-bit value, which is printed least significant byte first. For example,
// 0x12345678 becomes the bytes 78 56 34 12 and the hex "78563412".
std::string LibraryELFHex(const std::vector<uint8_t>& bytes) {
    int32_t hash = 0;
    HashELF(hash, bytes.data(), static_cast<int32_t>(bytes.size()));
    // Converting to unsigned first keeps the right shifts from dragging in the sign bit of a
    // negative hash.
    const auto value = static_cast<uint32_t>(hash);
    const uint8_t littleEndian[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                     uint8_t(value >> 24)};
    return BufferToHex(littleEndian, 4);
}

// Each character goes through unsigned char, because std::tolower is undefined for negative char
// values other than EOF.
std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Two files of random content in a fresh folder.
class HashCommand : public testing::Test {
protected:
    // The name "large file.bin" contains a blank, to check that names are printed verbatim after
    // the two-space separator.
    void SetUp() override {
        TSeededRandom random;
        small_.resize(3);
        large_.resize(300000);
        for (auto& b : small_)
            b = static_cast<uint8_t>(random());
        for (auto& b : large_)
            b = static_cast<uint8_t>(random());
        WriteAllBytes(dir_.File("small.bin"), small_);
        WriteAllBytes(dir_.File("large file.bin"), large_);
    }

    ProcessSetting InDir() const { return {.directory = dir_.Path().string()}; }

    TempDir dir_;
    std::vector<uint8_t> small_, large_;
};

} // namespace

// Lower-case hex digits by default, as md5sum prints them; --upper gives the workbench's capitals.
TEST_F(HashCommand, PrintsOneLinePerFileInTheLayoutOfMd5sum) {
    // Each case pairs the -a spelling with the function that gives its expected hex.
    struct Case {
        std::string algorithm;
        std::function<std::string(const std::vector<uint8_t>&)> reference;
    };
    const Case cases[] = {
        {"md5", [](const auto& b) { return OpenSSLHex(EVP_md5(), b); }},
        {"sha1", [](const auto& b) { return OpenSSLHex(EVP_sha1(), b); }},
        {"lmd", LibraryLMDHex},
        {"elf", LibraryELFHex},
        {"sha256", [](const auto& b) { return OpenSSLHex(EVP_sha256(), b); }},
        {"sha512", [](const auto& b) { return OpenSSLHex(EVP_sha512(), b); }},
    };
    for (const auto& c : cases) {
        // Expected layout: the digest, two blanks, the name and a line feed, one line per file in
        // argument order.
        const std::string expected =
            c.reference(small_) + "  small.bin\n" + c.reference(large_) + "  large file.bin\n";
        const auto result =
            RunVeltool({"hash", "-a", c.algorithm, "small.bin", "large file.bin"}, "", InDir());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, Lower(expected)) << c.algorithm;
        EXPECT_EQ(result.err, "");
        // With --upper the output must equal the reference hex exactly, without lowering.
        EXPECT_EQ(RunVeltool({"hash", "--upper", "-a", c.algorithm, "small.bin", "large file.bin"},
                             "", InDir())
                      .out,
                  expected)
            << c.algorithm;
    }
    // With no -a option the digest is MD5.
    EXPECT_EQ(RunVeltool({"hash", "small.bin"}, "", InDir()).out,
              Lower(OpenSSLHex(EVP_md5(), small_)) + "  small.bin\n"); // MD5 unless told
}

// A stale small.bin.md5 ending in CR LF is put in place first, so the md5 case checks that --write
// replaces it. The file must then hold only the hex digest, with no name and no line break.
TEST_F(HashCommand, WriteMakesTheWorkbenchsDigestFilesAndReplacesOldOnes) {
    WriteAllBytes(dir_.File("small.bin.md5"), Bytes("stale digest\r\n"));
    struct Case {
        std::string algorithm, extension, digest;
    };
    const Case cases[] = {
        {"md5", ".md5", OpenSSLHex(EVP_md5(), small_)},
        {"sha1", ".sha1", OpenSSLHex(EVP_sha1(), small_)},
        {"lmd", ".lmd", LibraryLMDHex(small_)},
        {"elf", ".elf", LibraryELFHex(small_)},
        {"sha256", ".sha256", OpenSSLHex(EVP_sha256(), small_)},
        {"sha512", ".sha512", OpenSSLHex(EVP_sha512(), small_)},
    };
    for (const auto& c : cases) {
        const auto result =
            RunVeltool({"hash", "--write", "-a", c.algorithm, "small.bin"}, "", InDir());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(Text(ReadAllBytes(dir_.File("small.bin" + c.extension))), c.digest);
    }
    // The sorted listing must contain the two sources plus exactly one file per algorithm, and
    // nothing else.
    EXPECT_EQ(dir_.Entries(),
              (std::vector<std::string>{"large file.bin", "small.bin", "small.bin.elf",
                                        "small.bin.lmd", "small.bin.md5", "small.bin.sha1",
                                        "small.bin.sha256", "small.bin.sha512"}));
}

TEST_F(HashCommand, CheckPassesAndFailsWithTheRightStatus) {
    ASSERT_EQ(
        RunVeltool({"hash", "--write", "-a", "sha1", "small.bin", "large file.bin"}, "", InDir())
            .status,
        0);
    // An ELF digest sits beside the SHA-1 ones, so one --check run has to work out each file's
    // algorithm from its extension.
    ASSERT_EQ(RunVeltool({"hash", "--write", "-a", "elf", "small.bin"}, "", InDir()).status, 0);

    auto result = RunVeltool(
        {"hash", "--check", "small.bin.sha1", "large file.bin.sha1", "small.bin.elf"}, "", InDir());
    EXPECT_EQ(result.status, 0) << result.err;
    // Each result names the source file, which is the digest file's name without its extension, in
    // the order the lists were given.
    EXPECT_EQ(result.out, "small.bin: OK\nlarge file.bin: OK\nsmall.bin: OK\n");

    // The source changed: that file fails, the others still pass.
    large_[123456] ^= 1;
    WriteAllBytes(dir_.File("large file.bin"), large_);
    result = RunVeltool({"hash", "--check", "large file.bin.sha1", "small.bin.sha1"}, "", InDir());
    // A single mismatch among the lists makes the exit status 1.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "large file.bin: FAILED\nsmall.bin: OK\n");
    // Each digest file is a list of its own, with the summary of sha256sum -c.
    EXPECT_EQ(result.err, "veltool: WARNING: 1 computed checksum did NOT match\n");
}

// The stored text is compared exactly. A lower-cased copy of the digest fails, and so does a SHA-1
// digest stored under a .md5 name.
TEST_F(HashCommand, CheckComparesTheDigestTextExactlyAsTheHashPageDoes) {
    const std::string digest = OpenSSLHex(EVP_md5(), small_);
    std::string lower = digest;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::pair<std::string, std::string> stored[] = {
        {"lower case", lower}, {"other algorithm", OpenSSLHex(EVP_sha1(), small_)}};
    for (const auto& [what, text] : stored) {
        WriteAllBytes(dir_.File("small.bin.md5"), Bytes(text));
        const auto result = RunVeltool({"hash", "--check", "small.bin.md5"}, "", InDir());
        EXPECT_EQ(result.status, 1) << what;
        EXPECT_EQ(result.out, "small.bin: FAILED\n") << what;
    }
    // With a line break, or empty, it reads as a checksum list, which holds no checksum line.
    for (const std::string& text : {digest + "\n", std::string()}) {
        WriteAllBytes(dir_.File("small.bin.md5"), Bytes(text));
        const auto result = RunVeltool({"hash", "--check", "small.bin.md5"}, "", InDir());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
                  "veltool: small.bin.md5: no properly formatted checksum lines found\n");
    }
}

// Four cases in one run: orphan.txt.md5 names a source that does not exist, missing.md5 does not
// exist itself, small.bin.sum has an extension that names no algorithm, and small.bin.md5 comes
// from a --write with the default MD5.
TEST_F(HashCommand, CheckReportsDigestFilesItCannotUse) {
    WriteAllBytes(dir_.File("orphan.txt.md5"), Bytes("00"));
    WriteAllBytes(dir_.File("small.bin.sum"), Bytes("00"));
    ASSERT_EQ(RunVeltool({"hash", "--write", "small.bin"}, "", InDir()).status, 0);
    const auto result = RunVeltool(
        {"hash", "--check", "orphan.txt.md5", "missing.md5", "small.bin.sum", "small.bin.md5"}, "",
        InDir());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "orphan.txt: FAILED open or read\nsmall.bin: OK\n");
    // The orphan's open error and its one-file warning come before the next list's messages, so
    // each list is summarised on its own.
    EXPECT_EQ(result.err, "veltool: orphan.txt: No such file or directory\n"
                          "veltool: WARNING: 1 listed file could not be read\n"
                          "veltool: missing.md5: No such file or directory\n"
                          "veltool: small.bin.sum: no properly formatted checksum lines found\n");
}

// A missing name and a folder are each reported on standard error while small.bin is still hashed.
// The status is 1, and even with --write the digest line is printed.
TEST_F(HashCommand, FilesThatFailAreReportedAndTheOthersHashed) {
    std::filesystem::create_directory(dir_.Path() / "folder");
    const auto result =
        RunVeltool({"hash", "--write", "missing", "small.bin", "folder"}, "", InDir());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, Lower(OpenSSLHex(EVP_md5(), small_)) + "  small.bin\n");
    EXPECT_EQ(result.err, "veltool: missing: No such file or directory\n"
                          "veltool: folder: Is a directory\n");
    // No digest file is made for a name that failed.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("missing.md5")));
}

// A list is checked as it is read, with a bounded number of entries in flight: a million lines
// (71 MB) are checked in an address space that holding them would overflow several times over
// (most of it is the C library's reserve for each thread), and a list without line breaks ends at
// its first line instead of filling memory.
TEST_F(HashCommand, CheckReadsAListAsItGoesInBoundedMemory) {
    // The test is skipped where kMemoryMeasuresHold is false.
    if (!kMemoryMeasuresHold)
        GTEST_SKIP() << kMemoryMeasuresDoNotHold;
    const std::string digest = Lower(OpenSSLHex(EVP_sha256(), small_));
    {
        std::ofstream list(dir_.File("SHA256SUMS"), std::ios::binary);
        // Ten of the million lines, every 100000th, name small.bin. The rest name "gone", which
        // --ignore-missing passes over, so exactly ten OK lines are expected.
        for (int i = 1; i <= 1000000; ++i)
            list << digest << (i % 100000 == 0 ? "  small.bin\n" : "  gone\n");
        // The one malformed line only produces a warning: the status stays 0.
        list << "junk\n";
    }
    // prlimit caps the address space at 256 << 20 = 268435456 bytes, which is 256 MiB.
    const std::vector<std::string> limited = {"--as=" + std::to_string(256 << 20), VELTOOL_PATH,
                                              "hash", "--check"};
    auto arguments = limited;
    arguments.insert(arguments.end(), {"--ignore-missing", "-j", "2", "SHA256SUMS"});
    auto result = RunProgram("prlimit", arguments, "", InDir());
    EXPECT_EQ(result.status, 0) << result.err;
    std::string expected;
    for (int i = 0; i < 10; ++i)
        expected += "small.bin: OK\n";
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "veltool: WARNING: 1 line is improperly formatted\n");

    arguments = limited;
    // /dev/zero has no line break, so its first line is rejected as too long and the status is 1.
    arguments.push_back("/dev/zero");
    result = RunProgram("prlimit", arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "veltool: /dev/zero: 1: line too long\n");
}

TEST_F(HashCommand, TextHashesTheMessageAsThePaneHoldsIt) {
    // These expected values are compared in the case shown; --text output is not lowered.
    EXPECT_EQ(RunVeltool({"hash", "-a", "lmd", "--text", "abc"}).out, "2AA17BAA\n");
    EXPECT_EQ(RunVeltool({"hash", "-a", "elf", "--text", "abc"}).out, "83670000\n");
    // With no message argument, the text is read from standard input; empty input gives the MD5 of
    // no bytes.
    EXPECT_EQ(RunVeltool({"hash", "--text"}, "").out, OpenSSLHex(EVP_md5(), {}) + "\n");
    // Lines of standard input are joined with CR LF, as in the message pane.
    const auto piped = RunVeltool({"hash", "-a", "sha1", "--text"}, "first\nsecond\n");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, OpenSSLHex(EVP_sha1(), Bytes("first\r\nsecond\r\n")) + "\n");
}

TEST_F(HashCommand, ProgressShowsOnATerminalOnly) {
    // When output goes to a pipe, standard error stays empty: no progress is written.
    const auto quiet = RunVeltool({"hash", "large file.bin"}, "", InDir());
    EXPECT_EQ(quiet.err, "");
    const auto shown = RunVeltoolOnTerminal({"hash", "large file.bin"}, {}, InDir());
    EXPECT_EQ(shown.status, 0);
    // On a terminal, the screen shows the progress bar's 100% line as well as the digest line.
    EXPECT_NE(shown.screen.find("] 100% large file.bin"), std::string::npos) << shown.screen;
    EXPECT_NE(shown.screen.find(Lower(OpenSSLHex(EVP_md5(), large_)) + "  large file.bin"),
              std::string::npos)
        << shown.screen;
}

// The self-test waits for libcrypto's start-up only when the command may use it: a hash command
// names its one digest unless lists decide what is computed.
TEST(HashCommandPrimitives, TheDigestChosenOrNothingWhenListsDecide) {
    using Primitives = std::optional<std::vector<std::string>>;
    // An explicit algorithm maps to its upper-case primitive name and an empty one to MD5. With
    // --check, or with an unknown name, the result is nullopt.
    const struct {
        std::string algorithm;
        bool check;
        Primitives expected;
    } cases[] = {
        {"xxh128", false, std::vector<std::string>{"XXH128"}},
        {"sha3-256", false, std::vector<std::string>{"SHA3-256"}},
        {"", false, std::vector<std::string>{"MD5"}},
        {"sha256", true, std::nullopt},
        {"nonesuch", false, std::nullopt},
    };
    for (const auto& [algorithm, check, expected] : cases) {
        velcli::HashOptions options;
        options.algorithm = algorithm;
        options.check = check;
        EXPECT_EQ(velcli::PrimitivesUsed(options), expected) << algorithm;
    }
}
