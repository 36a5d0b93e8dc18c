/*
 * Checks checksum lists in the layouts of the coreutils sum tools. Lines built by ChecksumLine are
 * compared with what sha256sum itself prints. ChecksumListReader turns list text into entries with
 * line numbers, plus the numbers of improperly formatted lines. A reader keeps its layout decision
 * between Read calls, so tests make a new one unless they check that carry-over. CheckEntry hashes
 * the named file and gives a status that CheckCounts tallies, and ChecksumListLines reads a list
 * from a callback in pieces, stopping at a too-long line or a read error.
 */
#include "app/ChecksumLists.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace velapp;

namespace {

// Digests of the three bytes "abc", which the test files hold. A line's digit count, 32, 40, 64 or
// 128, picks its algorithm, as the rows below show.
const std::string kMD5 = "900150983cd24fb0d6963f7d28e17f72"; // of "abc"
const std::string kSHA1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
const std::string kSHA256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kSHA512 =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3f"
    "eebbd454d4423643ce80e2a9ac94fa54ca49f";

// Upper-case hex, which list lines accept just as they accept lower case.
std::string Upper(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What `sha256sum [--tag] -- *` prints in `folder`, split into lines and sorted.
std::vector<std::string> Sha256sumLines(const TempDir& folder, bool tag) {
    // The "--" keeps names that start with "-" from being read as options. The shell's * expands
    // to every file, including names with line breaks.
    const std::string command =
        "cd '" + folder.Path().string() + "' && sha256sum " + (tag ? "--tag " : "") + "-- *";
    // pclose closes the stream through the unique_ptr deleter. A failed popen gives null, and the
    // loop reads nothing.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        out.append(buffer, n);
    std::vector<std::string> lines;
    // Splits on line feeds only, because sha256sum escapes line feeds in names. A last piece
    // without a line feed is dropped.
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    // Glob order and the order of names differ, so both sides are sorted before comparing.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// Names with a backslash, a line feed or a carriage return are escaped as coreutils escapes them,
// and what it prints reads back to the names.
TEST(ChecksumLists, LinesAreSha256sumsOwnAndReadBackToTheirNames) {
    // The last name mixes a backslash, a line feed, a carriage return and a literal backslash
    // followed by n. The literal pair must come back distinct from an escaped line feed.
    const std::vector<std::string> names = {"plain.txt",  "with blank",       "back\\slash",
                                            "line\nfeed", "carriage\rreturn", "\\\n\r\\n"};
    TempDir folder;
    for (const std::string& name : names)
        WriteAllBytes(folder.File(name), {'a', 'b', 'c'});
    for (const bool tag : {false, true}) {
        SCOPED_TRACE(tag ? "--tag" : "coreutils layout");
        std::vector<std::string> ours;
        for (const std::string& name : names)
            ours.push_back(ChecksumLine(HashAlgorithm::SHA256, kSHA256, name, tag));
        std::sort(ours.begin(), ours.end());
        const std::vector<std::string> theirs = Sha256sumLines(folder, tag);
        EXPECT_EQ(ours, theirs);

        std::string list;
        for (const std::string& line : theirs)
            list += line + "\n";
        ChecksumListReader reader;
        std::vector<std::string> read;
        // The name SHA256SUMS fixes the algorithm, and the reader must undo sha256sum's escapes to
        // get the names back.
        for (const ChecksumEntry& entry : reader.Read("SHA256SUMS", list).entries)
            read.push_back(entry.name);
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, sorted);
    }
}

TEST(ChecksumLists, EachLineFormAndItsAlgorithm) {
    struct Case {
        std::string line;
        std::optional<HashAlgorithm> algorithm; // nothing: an improperly formatted line
        std::string name, expected;
    };
    // The rows cover two blanks, the binary "*", tabs, upper case, a leading backslash that turns
    // on escapes, a dropped trailing CR and the tagged "NAME (file) = digest" form. A tag fixes
    // the digit count, so BLAKE2b with 64 digits is refused. In the NUL row the name stops at the
    // NUL, leaving "a".
    const Case cases[] = {
        {kSHA256 + "  a b", HashAlgorithm::SHA256, "a b", kSHA256},
        {kMD5 + " *binary.iso", HashAlgorithm::MD5, "binary.iso", kMD5},
        {" \t" + kSHA1 + "\tname", HashAlgorithm::SHA1, "name", kSHA1},
        {Upper(kSHA512) + "  big", HashAlgorithm::SHA512, "big", Upper(kSHA512)},
        {"\\" + kSHA1 + "  a\\nb\\\\c\\r", HashAlgorithm::SHA1, "a\nb\\c\r", kSHA1},
        {kSHA256 + "  crlf\r", HashAlgorithm::SHA256, "crlf", kSHA256},
        {"SHA512 (x (1).iso) = " + kSHA512, HashAlgorithm::SHA512, "x (1).iso", kSHA512},
        {"MD5(a)=" + kMD5, HashAlgorithm::MD5, "a", kMD5},
        // The tags of b2sum --tag, xxhsum -H2 --tag and SHA-3 lines.
        {"BLAKE2b (b 2) = " + kSHA512, HashAlgorithm::BLAKE2b, "b 2", kSHA512},
        {"XXH128 (copy) = " + kMD5, HashAlgorithm::XXH128, "copy", kMD5},
        {"SHA3-256 (k) = " + kSHA256, HashAlgorithm::SHA3_256, "k", kSHA256},
        {"SHA3-512 (k) = " + kSHA512, HashAlgorithm::SHA3_512, "k", kSHA512},
        {"BLAKE2b (a) = " + kSHA256, std::nullopt, "", ""},
        {"\\SHA256 (back\\\\slash) = " + kSHA256, HashAlgorithm::SHA256, "back\\slash", kSHA256},
        {kSHA256 + "  a" + std::string(1, '\0') + "b", HashAlgorithm::SHA256, "a", kSHA256},
        {"\\" + kSHA256 + "  bad\\q", std::nullopt, "", ""},   // only \\, \n and \r escape
        {"\\" + kSHA256 + "  ends\\", std::nullopt, "", ""},   // a lone backslash at the end
        {kSHA256.substr(1) + "  short", std::nullopt, "", ""}, // 63 digits: no algorithm
        {"2aa17baa  lmd", std::nullopt, "", ""},               // 8 digits: LMD or ELF?
        {kSHA256 + "0  long", std::nullopt, "", ""},
        {"SHA256 (a) = " + kMD5, std::nullopt, "", ""},
        {"sha256 (a) = " + kSHA256, std::nullopt, "", ""},
        {"SHA256 (a = " + kSHA256, std::nullopt, "", ""},
        {kSHA256 + "  ", HashAlgorithm::SHA256, " ", kSHA256}, // one space, then a name " "
        {"   ", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        // Each line gets a new reader, because a reader remembers the layout it has seen.
        ChecksumListReader reader;
        const ChecksumList list = reader.Read("list", c.line + "\n");
        SCOPED_TRACE(testing::PrintToString(c.line));
        if (!c.algorithm) {
            EXPECT_TRUE(list.entries.empty());
            // Improper lines give no entry and are reported by 1-based line number.
            EXPECT_EQ(list.improperLines, std::vector<std::size_t>{1});
            continue;
        }
        ASSERT_EQ(list.entries.size(), 1u);
        EXPECT_TRUE(list.improperLines.empty());
        EXPECT_EQ(list.entries[0].algorithm, *c.algorithm);
        EXPECT_EQ(list.entries[0].name, c.name);
        EXPECT_EQ(list.entries[0].expected, c.expected);
        // exactText is for digest files alone, never for lines of a list.
        EXPECT_FALSE(list.entries[0].exactText);
    }
}

TEST(ChecksumLists, TheListsNameOrTheUserFixesTheAlgorithm) {
    struct Case {
        std::string listName;
        std::optional<HashAlgorithm> algorithm;
    };
    // Only the list's own file name counts, in any case, by a whole name like SHA256SUMS or a
    // suffix like .sha512. sha256.d/list therefore gives nothing, and so does blake2bsums, while
    // B2SUMS gives BLAKE2b.
    const Case cases[] = {
        {"SHA256SUMS", HashAlgorithm::SHA256},
        {"/d/sha1sums.txt", HashAlgorithm::SHA1},
        {"x.iso.sha512", HashAlgorithm::SHA512},
        {"x.iso.sha256sum", HashAlgorithm::SHA256},
        {"MD5SUMS", HashAlgorithm::MD5},
        {"a.MD5", HashAlgorithm::MD5},
        {"a.lmd", HashAlgorithm::LMD},
        {"notes.txt", std::nullopt},
        {"sha256.d/list", std::nullopt},
        {"B2SUMS", HashAlgorithm::BLAKE2b},
        {"x.iso.b2sum", HashAlgorithm::BLAKE2b},
        {"xxh128sums", HashAlgorithm::XXH128},
        {"backup.xxh128", HashAlgorithm::XXH128},
        {"SHA3-256SUMS", HashAlgorithm::SHA3_256},
        {"x.sha3-512sum", HashAlgorithm::SHA3_512},
        {"blake2bsums", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HashAlgorithmOfListName(c.listName), c.algorithm) << c.listName;

    // A fixed algorithm reads lines as that algorithm's checker does: an 8-digit LMD line now
    // reads, a 32-digit line does not.
    const std::string text = "2aa17baa  a\n" + kMD5 + "  b\n";
    ChecksumListReader byName;
    const auto lmd = byName.Read("x.lmd", text);
    ASSERT_EQ(lmd.entries.size(), 1u);
    EXPECT_EQ(lmd.entries[0].algorithm, HashAlgorithm::LMD);
    EXPECT_EQ(lmd.improperLines, std::vector<std::size_t>{2});
    // Given ELF, the reader takes the 8-digit line even though the list is named MD5SUMS, so the
    // given algorithm wins over the name.
    ChecksumListReader given(HashAlgorithm::ELF);
    EXPECT_EQ(given.Read("MD5SUMS", text).entries.size(), 1u);
}

TEST(ChecksumLists, CommentsAndBlankLinesCountAsLinesButAreSkipped) {
    ChecksumListReader reader;
    // The lines are a comment (1), an empty line (2), a CR alone (3), MD5 with CRLF (4), nonsense
    // (5) and SHA1 without a final line feed (6). Entries therefore sit on 4 and 6, and only 5 is
    // improper.
    const auto list =
        reader.Read("l", "# made by hand\n\n\r\n" + kMD5 + "  a\r\nnonsense\n" + kSHA1 + "  b");
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].line, 4u);
    EXPECT_EQ(list.entries[1].line, 6u);
    EXPECT_EQ(list.entries[1].name, "b"); // the last line needs no line break
    EXPECT_EQ(list.improperLines, std::vector<std::size_t>{5});
    // Empty text gives no entries and no error.
    EXPECT_TRUE(reader.Read("l", "").entries.empty());
}

TEST(ChecksumLists, NamesAreTakenFromTheListsFolder) {
    ChecksumListReader reader;
    const std::string text = kMD5 + "  a\n" + kMD5 + "  sub/b\n" + kMD5 + "  /abs/c\n";
    // A relative name is joined to the list's folder for path, and an absolute one is kept. A list
    // with no folder, or one read from "-", leaves paths relative to the working directory.
    const auto inFolder = reader.Read("/d/MD5SUMS", text);
    ASSERT_EQ(inFolder.entries.size(), 3u);
    EXPECT_EQ(inFolder.entries[0].path, "/d/a");
    EXPECT_EQ(inFolder.entries[1].path, "/d/sub/b");
    EXPECT_EQ(inFolder.entries[2].path, "/abs/c");
    EXPECT_EQ(inFolder.entries[1].name, "sub/b"); // shown as listed
    EXPECT_EQ(reader.Read("MD5SUMS", text).entries[0].path, "a");
    EXPECT_EQ(reader.Read("-", text).entries[0].path, "a");
    // Standard input cannot name itself.
    EXPECT_EQ(reader.Read("-", kMD5 + "  -\n").improperLines, std::vector<std::size_t>{1});
}

TEST(ChecksumLists, OneSpaceLayoutNeverMixesWithTheMarkedOne) {
    ChecksumListReader oneSpace;
    // The first line sets the layout. With one blank after the digest, everything after it is the
    // name, so "  b" gives " b".
    const auto first = oneSpace.Read("MD5SUMS", kMD5 + " a\n" + kMD5 + "  b\n");
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.entries[1].name, " b"); // the second blank belongs to the name
    ChecksumListReader marked;
    // The two-blank layout comes first here, so the one-blank line after it is improper.
    const auto second = marked.Read("MD5SUMS", kMD5 + "  a\n" + kMD5 + " b\n");
    EXPECT_EQ(second.entries.size(), 1u);
    EXPECT_EQ(second.improperLines, std::vector<std::size_t>{2});
    // The decision holds for the next list of the same run.
    EXPECT_EQ(marked.Read("MD5SUMS", kMD5 + " c\n").improperLines, std::vector<std::size_t>{1});
}

TEST(ChecksumLists, AWorkbenchDigestFileNamesItsSourceAndComparesExactly) {
    ChecksumListReader reader;
    // A list named as another file plus an algorithm suffix, holding only a digest with no name
    // and no line feed. It names the file beside it, /d/a.txt, and compares as exact text.
    const auto list = reader.Read("/d/a.txt.sha256", Upper(kSHA256));
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].name, "/d/a.txt");
    EXPECT_EQ(list.entries[0].path, "/d/a.txt");
    EXPECT_EQ(list.entries[0].algorithm, HashAlgorithm::SHA256);
    EXPECT_TRUE(list.entries[0].exactText);
    // With a name or a line break it is a list.
    EXPECT_FALSE(reader.Read("/d/a.txt.md5", kMD5 + "  a.txt\n").entries[0].exactText);
    // A bare digest with a line feed is neither a list line nor a digest file.
    EXPECT_EQ(reader.Read("/d/a.txt.md5", kMD5 + "\n").improperLines, std::vector<std::size_t>{1});
}

TEST(ChecksumLists, CheckingGivesEachFilesStatus) {
    TempDir dir;
    WriteAllBytes(dir.File("abc"), {'a', 'b', 'c'});
    WriteAllBytes(dir.File("changed"), {'a', 'b', 'd'});
    std::filesystem::create_directory(dir.Path() / "folder");
    WriteAllBytes(dir.File("abc.md5"), {});
    ChecksumListReader reader;
    // The second line is in capitals and still passes, because list lines compare without case. A
    // missing file gives MISSING, and a folder gives UNREADABLE.
    const auto list = reader.Read(
        dir.File("SHA256SUMS"), kSHA256 + "  abc\n" + Upper(kSHA256) + "  abc\n" + kSHA256 +
                                    "  changed\n" + kSHA256 + "  gone\n" + kSHA256 + "  folder\n");
    const CheckStatus expected[] = {CheckStatus::OK, CheckStatus::OK, CheckStatus::FAILED,
                                    CheckStatus::MISSING, CheckStatus::UNREADABLE};
    ASSERT_EQ(list.entries.size(), std::size(expected));
    CheckCounts counts;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const CheckResult result = CheckEntry(list.entries[i]);
        EXPECT_EQ(result.status, expected[i]) << list.entries[i].name;
        counts.Add(result.status);
    }
    // The error text is the system's message for the failed open.
    EXPECT_EQ(CheckEntry(list.entries[3]).error, "No such file or directory");
    EXPECT_EQ(CheckEntry(list.entries[4]).error, "Is a directory");
    EXPECT_EQ(counts.ok, 2u);
    EXPECT_EQ(counts.failed, 1u);
    EXPECT_EQ(counts.missing, 1u);
    EXPECT_EQ(counts.unreadable, 1u);

    // A workbench digest file compares its text as the Hash page does: case counts.
    const std::string capital = Upper(kMD5);
    WriteAllBytes(dir.File("abc.md5"), {capital.begin(), capital.end()});
    // The same digest passes in capitals and fails in lower case.
    EXPECT_EQ(CheckEntry(reader.Read(dir.File("abc.md5"), capital).entries[0]).status,
              CheckStatus::OK);
    EXPECT_EQ(CheckEntry(reader.Read(dir.File("abc.md5"), kMD5).entries[0]).status,
              CheckStatus::FAILED);
    EXPECT_EQ(CheckStatusText(CheckStatus::UNREADABLE), "UNREADABLE");
}

namespace {

// Every line a list gives when its bytes arrive `chunk` at a time, the last one failing when
// `readError` is set.
struct ReadOut {
    std::vector<std::pair<std::size_t, std::string>> lines; // number and name ("" when improper)
    // How the reader stopped after the last line.
    ChecksumListLines::Ending ending;
    // The number of the line where reading stopped, as LineNumber reports it after the end.
    std::size_t lastNumber;
};

ReadOut ReadInChunks(const std::string& listName, const std::string& text, std::size_t chunk,
                     bool readError = false) {
    ChecksumListReader reader;
    std::size_t taken = 0;
    // The callback copies no more than the chunk and the space offered. When the text is used up
    // it returns 0 for the end, or -1 when readError is set, so a failure comes only after every
    // byte has been delivered.
    ChecksumListLines lines(reader, listName, [&](char* buffer, std::size_t size) -> ssize_t {
        // For example, a size of 4096 with a chunk of 7 and 3 bytes left copies 3.
        const std::size_t count = std::min({size, chunk, text.size() - taken});
        if (count == 0 && readError)
            return -1;
        std::copy_n(text.data() + taken, count, buffer);
        taken += count;
        return static_cast<ssize_t>(count);
    });
    ReadOut out;
    // Next gives lines until it returns nothing, and improper lines are recorded with an empty
    // name.
    while (const auto line = lines.Next())
        out.lines.emplace_back(line->number, line->entry ? line->entry->name : "");
    EXPECT_FALSE(lines.Next().has_value()); // the end stays the end
    out.ending = lines.HowItEnded();
    out.lastNumber = lines.LineNumber();
    return out;
}

} // namespace

TEST(ChecksumLists, ListsReadAsTheyArriveGiveTheSameLinesInAnyChunks) {
    const std::string text = "# c\n\n" + kMD5 + "  a\r\njunk\n\r\n\\" + kMD5 + "  b\\nc\n" + kMD5 +
                             "  " + std::string(3000, 'n') + "\n" + kSHA1 + "  last";
    const std::vector<std::pair<std::size_t, std::string>> expected = {
        {3, "a"}, {4, ""}, {6, "b\nc"}, {7, std::string(3000, 'n')}, {8, "last"}};
    // The chunk sizes run from one byte at a time to 1 MiB, more than the whole text.
    for (const std::size_t chunk : {1u, 2u, 5u, 64u, 4096u, 1u << 20}) {
        const ReadOut out = ReadInChunks("list", text, chunk);
        EXPECT_EQ(out.lines, expected) << chunk;
        EXPECT_EQ(out.ending, ChecksumListLines::Ending::End);
    }
    // A digest file is one line without a line feed, however it arrives.
    EXPECT_EQ(ReadInChunks("/d/a.md5", kMD5, 3).lines,
              (std::vector<std::pair<std::size_t, std::string>>{{1, "/d/a"}}));
    // With a line feed, the bare digest is an improper line, however it arrives.
    EXPECT_EQ(ReadInChunks("/d/a.md5", kMD5 + "\n", 3).lines,
              (std::vector<std::pair<std::size_t, std::string>>{{1, ""}}));
}

TEST(ChecksumLists, ATooLongLineOrAReadErrorEndsTheList) {
    const std::string good = kMD5 + "  a\n";
    // The digest and two blanks take 32 + 2 = 34 characters, so longest is exactly
    // kLongestListLine long without its line feed. tooLong is one more.
    const std::string longest = kMD5 + "  " + std::string(kLongestListLine - 34, 'n');
    const std::string tooLong = longest + "n";
    struct Case {
        std::string what, text;
        bool readError;
        std::size_t lines;
        ChecksumListLines::Ending ending;
        std::size_t lastNumber;
    };
    const Case cases[] = {
        {"longest line", good + longest + "\n" + good, false, 3, ChecksumListLines::Ending::End, 3},
        {"too long", good + tooLong + "\n" + good, false, 1, ChecksumListLines::Ending::TooLongLine,
         2},
        {"too long at the end", good + tooLong, false, 1, ChecksumListLines::Ending::TooLongLine,
         2},
        {"endless", std::string(3 * kLongestListLine, '\0'), false, 0,
         ChecksumListLines::Ending::TooLongLine, 1},
        {"read error", good + good, true, 2, ChecksumListLines::Ending::ReadError, 2},
    };
    for (const auto& c : cases)
        for (const std::size_t chunk : {7u, 65536u}) {
            const ReadOut out = ReadInChunks("list", c.text, chunk, c.readError);
            EXPECT_EQ(out.lines.size(), c.lines) << c.what;
            EXPECT_EQ(out.ending, c.ending) << c.what;
            EXPECT_EQ(out.lastNumber, c.lastNumber) << c.what;
        }
    // Held whole in memory, the too-long line is one more improperly formatted line.
    ChecksumListReader reader;
    const ChecksumList list = reader.Read("list", good + tooLong + "\n" + good);
    EXPECT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.improperLines, std::vector<std::size_t>{2});
}
