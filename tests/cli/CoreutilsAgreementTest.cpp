// veltool's hash lines and list checks next to coreutils' own tools, run side by side.
#include "Processes.h"
#include "RandomFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Copies the characters byte for byte, so carriage returns and line feeds reach the file
// unchanged.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The same message from coreutils' tool and from veltool, so one string compares both.
std::string AsVeltool(std::string err, const std::string& tool) {
    // Each pass searches from the start again. The loop still ends, because "veltool: " never
    // contains a prefix such as "md5sum: ".
    const std::string from = tool + ": ";
    for (std::size_t at; (at = err.find(from)) != std::string::npos;)
        err.replace(at, from.size(), "veltool: ");
    return err;
}

// Standard output must match exactly, and standard error must match after the tool's prefix is
// renamed. The exit status must match too, and what labels any failure.
void ExpectSameRun(const ProcessResult& ours, const ProcessResult& theirs, const std::string& tool,
                   const std::string& what) {
    EXPECT_EQ(ours.out, theirs.out) << what;
    EXPECT_EQ(ours.err, AsVeltool(theirs.err, tool)) << what;
    EXPECT_EQ(ours.status, theirs.status) << what;
}

// Files with the names that need care: blanks, a backslash, a line feed, a carriage return,
// an empty file and one of several 64 KiB chunks.
class Coreutils : public testing::Test {
protected:
    // The sizes cover an empty file and 3 * 65536 + 17 = 196625 bytes, which is three full 64 KiB
    // chunks plus a 17-byte tail.
    void SetUp() override {
        files_ = WriteRandomFiles(dir_, {{"plain.txt", 1000},
                                         {"with blank", 1},
                                         {"back\\slash", 70},
                                         {"line\nfeed", 64},
                                         {"carriage\rreturn", 3},
                                         {"empty", 0},
                                         {"big.bin", 3 * 65536 + 17}});
    }

    // Every child runs with dir_ as its working directory, so the names in files_ and in the lists
    // resolve there.
    ProcessSetting InDir() const { return {.directory = dir_.Path().string()}; }

    TempDir dir_;
    std::vector<std::string> files_;
};

// Only algorithms that veltool and coreutils both provide, each as a tool named after it with
// "sum" appended.
const std::string kAlgorithms[] = {"md5", "sha1", "sha256", "sha512"};

} // namespace

TEST_F(Coreutils, HashLinesAreTheirsExactlyAndTheyCheckThem) {
    for (const auto& algorithm : kAlgorithms) {
        // For example "md5" becomes "md5sum".
        const std::string tool = algorithm + "sum";
        // Covers both the default "HEX  name" lines and the --tag lines.
        for (const std::vector<std::string>& layout :
             {std::vector<std::string>{}, std::vector<std::string>{"--tag"}}) {
            // With three jobs, the lines must still come out in argument order to equal the
            // coreutils output.
            std::vector<std::string> ours = {"hash", "-a", algorithm, "-j", "3"};
            ours.insert(ours.end(), layout.begin(), layout.end());
            ours.insert(ours.end(), files_.begin(), files_.end());
            std::vector<std::string> theirs = layout;
            theirs.insert(theirs.end(), files_.begin(), files_.end());
            const auto ourLines = RunVeltool(ours, "", InDir());
            const auto theirLines = RunProgram(tool, theirs, "", InDir());
            // Stops here if coreutils itself fails, for example because the tool is absent, rather
            // than comparing against a failed run.
            ASSERT_EQ(theirLines.status, 0) << theirLines.err;
            ExpectSameRun(ourLines, theirLines, tool, tool + " lines");

            // Our list, verified by their tool.
            WriteAllBytes(dir_.File("ours.list"), Bytes(ourLines.out));
            // The other tool verifies our list, including the escaped names with a backslash or a
            // line feed.
            const auto checked = RunProgram(tool, {"-c", "ours.list"}, "", InDir());
            EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
            EXPECT_EQ(checked.err, "");
        }
        // Standard input as "-"; named twice, the second time it is empty.
        ExpectSameRun(
            RunVeltool({"hash", "-a", algorithm, "-", "plain.txt", "-"}, "piped\n", InDir()),
            RunProgram(tool, {"-", "plain.txt", "-"}, "piped\n", InDir()), tool,
            tool + " of input");
    }
}

TEST_F(Coreutils, FilesThatCannotBeHashedGiveTheirReasons) {
    // A directory, ".", and a name that does not exist each give an error. plain.txt sits between
    // them to show that hashing goes on after a failure.
    std::filesystem::create_directory(dir_.Path() / "folder");
    ExpectSameRun(
        RunVeltool({"hash", "-a", "sha256", "folder", "plain.txt", "missing", "."}, "", InDir()),
        RunProgram("sha256sum", {"folder", "plain.txt", "missing", "."}, "", InDir()), "sha256sum",
        "files that cannot be hashed");
}

TEST_F(Coreutils, TheirListsCheckAsTheyCheckThem) {
    for (const auto& algorithm : kAlgorithms) {
        const std::string tool = algorithm + "sum";
        // An empty string stands for the default layout with no option.
        for (const std::string& layout : {std::string(), std::string("--tag")}) {
            std::vector<std::string> arguments = files_;
            if (!layout.empty())
                arguments.insert(arguments.begin(), layout);
            // Overwritten on each round with the tool's output for the current layout.
            WriteAllBytes(dir_.File("theirs"), Bytes(RunProgram(tool, arguments, "", InDir()).out));
            // The list's name tells no algorithm: the lines tell it by tag or by length.
            ExpectSameRun(RunVeltool({"hash", "--check", "theirs"}, "", InDir()),
                          RunProgram(tool, {"-c", "theirs"}, "", InDir()), tool,
                          tool + " check " + layout);
        }
    }
}

// Lists of every kind run through `sha256sum -c` and `veltool hash --check` with each option:
// the same standard output, the same messages and the same exit status.
TEST_F(Coreutils, ChecksumListsGiveWhatSha256sumGives) {
    // The folder is named inside SHA256SUMS-folder and is also passed as a list that cannot be
    // read.
    std::filesystem::create_directory(dir_.Path() / "folder");
    const std::string good = RunProgram("sha256sum", files_, "", InDir()).out;
    const std::string tagged =
        RunProgram("sha256sum", {"--tag", "plain.txt", "back\\slash"}, "", InDir()).out;
    const std::string plain = good.substr(0, good.find('\n') + 1); // "HEX  plain.txt\n"
    // A SHA-256 digest is 32 bytes, which is 64 hex digits at the start of the line.
    const std::string digest = plain.substr(0, 64);
    std::string upper = plain;
    // Only the digest is uppercased; the file name after it keeps its case.
    for (std::size_t i = 0; i < 64; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    std::string crlf;
    // Every line feed, including the last, becomes CR LF.
    for (const char c : good)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // More lines than are ever in flight at once, every outcome in turn.
    const std::string outcomes[] = {plain, digest + "  gone\n", "junk\n",
                                    std::string(64, '0') + "  empty\n"};
    // 1500 lines cycling through four outcomes give 375 of each: a match, a missing file, a
    // malformed line and a wrong digest for the empty file.
    std::string many;
    for (std::size_t i = 0; i < 1500; ++i)
        many += outcomes[i % std::size(outcomes)];

    // In the escaped list, "\\\\" in the source is one escaped backslash, so "plain\\txt" names
    // plain\txt, and "\\q" is an escape with no meaning. The malformed list holds a 63-digit and a
    // 65-digit digest, a short tag line, blank and whitespace lines, and an MD5 line.
    const std::pair<std::string, std::string> lists[] = {
        {"SHA256SUMS", good},
        {"SHA256SUMS-tagged", tagged + plain},
        {"SHA256SUMS-binary", digest + " *plain.txt\n"},
        {"SHA256SUMS-crlf", crlf},
        {"SHA256SUMS-upper", upper},
        {"SHA256SUMS-escaped", "\\" + digest + "  plain\\\\txt\n\\" + digest + "  plain\\q\n" +
                                   "\\" + digest + "  back\\\\slash\n"},
        {"SHA256SUMS-malformed", "# comment\n\nnot a line\n" + digest.substr(1) + "  short\n" +
                                     plain + digest + "0  long\nSHA256 (x) = 00\n   \n" +
                                     "MD5 (plain.txt) = " + digest.substr(0, 32) + "\n"},
        {"SHA256SUMS-missing", digest + "  gone\n" + digest + "  missing file\n" + plain + digest +
                                   "  it's\n" + digest + "  a:b\n"},
        {"SHA256SUMS-changed",
         std::string(64, '0') + "  plain.txt\n" + plain + std::string(64, 'f') + "  line\\nfeed\n"},
        {"SHA256SUMS-folder", digest + "  folder\n" + plain},
        {"SHA256SUMS-onespace", digest + " plain.txt\n" + digest + "  plain.txt\n"},
        {"SHA256SUMS-many", many},
        {"SHA256SUMS-longname", digest + "  " + std::string(5000, 'n') + "\n" + plain},
        {"SHA256SUMS-empty", ""},
        {"SHA256SUMS-junk", "junk\nmore junk\n"},
    };
    // names keeps the array's order, so the all-in-one run reads the lists in the same order.
    std::vector<std::string> names;
    for (const auto& [name, text] : lists) {
        WriteAllBytes(dir_.File(name), Bytes(text));
        names.push_back(name);
    }
    // The empty set checks the default behaviour; each other set adds one option.
    const std::vector<std::vector<std::string>> optionSets = {
        {}, {"--quiet"}, {"--status"}, {"--ignore-missing"}, {"--strict"}, {"--warn"}};
    for (const auto& options : optionSets) {
        std::vector<std::vector<std::string>> runs;
        // One run per list, plus the combined run and the unreadable run.
        runs.reserve(names.size() + 2);
        for (const auto& name : names)
            runs.push_back({name});
        runs.push_back(names);                      // every list in one run
        // A list that does not exist and a directory given as a list.
        runs.push_back({"no-such-list", "folder"}); // lists that cannot be read
        for (const auto& run : runs) {
            std::vector<std::string> theirs = {"-c"};
            theirs.insert(theirs.end(), options.begin(), options.end());
            theirs.insert(theirs.end(), run.begin(), run.end());
            // The same options and names as theirs, after "hash --check" instead of "-c".
            std::vector<std::string> ours = {"hash", "--check"};
            ours.insert(ours.end(), options.begin(), options.end());
            ours.insert(ours.end(), run.begin(), run.end());
            ExpectSameRun(RunVeltool(ours, "", InDir()),
                          RunProgram("sha256sum", theirs, "", InDir()), "sha256sum",
                          testing::PrintToString(theirs));
        }
    }
    // "-" in a list is standard input, read once.
    WriteAllBytes(dir_.File("SHA256SUMS-input"),
                  Bytes(RunProgram("sha256sum", {"-"}, "piped\n").out + good +
                        RunProgram("sha256sum", {"-"}, "").out));
    // The first "-" line carries the digest of "piped\n" and the last the digest of empty input,
    // so both match only if the second read of standard input finds it already at its end.
    ExpectSameRun(RunVeltool({"hash", "--check", "SHA256SUMS-input"}, "piped\n", InDir()),
                  RunProgram("sha256sum", {"-c", "SHA256SUMS-input"}, "piped\n", InDir()),
                  "sha256sum", "a list naming standard input");
    // A list on standard input.
    ExpectSameRun(RunVeltool({"hash", "-a", "sha256", "--check"}, good + "junk\n", InDir()),
                  RunProgram("sha256sum", {"-c"}, good + "junk\n", InDir()), "sha256sum",
                  "standard input");
}
