// The "Hashing files" page's checksum commands: an expected checksum compared with the file
// hashed, several algorithms at once, a whole folder, and checksum lists that coreutils, b2sum
// and cksum check.
#include "LogPanel.h"
#include "cli/Processes.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include "ui/Controls.h"
#include "workbench/HashFileChoices.h"
#include "workbench/Vkde1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace {

// Turns a std::string into a QString so that paths and digests can be compared with widget text
// and passed to the scripted file chooser.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The first word a checksum tool prints for a file: its digest, in lower case.
std::string ToolDigest(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& file) {
    // The arguments are copied so the file can be appended last, where each checksum tool expects
    // it.
    std::vector<std::string> withFile = arguments;
    withFile.push_back(file);
    const ProcessResult result = RunProgram(program, withFile);
    EXPECT_EQ(result.status, 0) << program << ": " << result.err;
    // Keeps the output up to its first space: "digest  name" becomes "digest". If the output has
    // no space, find returns npos and substr keeps the whole output.
    return result.out.substr(0, result.out.find(' '));
}

// The file-hashing job's Results lines with a digest: "Hash = D" and "SHA3-256 = D".
QString ResultDigest(const QStringList& results, const QString& heading) {
    // Returns the first line that starts with the heading, lowercased so it compares with the
    // tools' lower-case output. The "+ 3" skips " = ", so "Hash = AB12" gives "ab12".
    for (const QString& line : results)
        if (line.startsWith(heading + " = "))
            return line.mid(heading.size() + 3).toLower();
    // An empty string when no line has the heading, so the caller's comparison fails with a
    // readable value.
    return {};
}

// Leaves only the files named under the folder: no digest file nor list of an earlier run.
void RemoveAllBut(const std::string& folder, const QStringList& kept) {
    // Paths are collected first and removed afterwards, so nothing is deleted while the recursive
    // iterator is walking the tree. The kept list is compared as whole path strings, spelled the
    // way find printed them.
    std::vector<std::filesystem::path> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink() &&
            !kept.contains(Q(entry.path().string())))
            made.push_back(entry.path());
    for (const auto& path : made)
        std::filesystem::remove(path);
}

// Fixture for the file-checksum tests: each test gets a new temp dir, scripted prompts and a
// window built on those prompts. Members are constructed in declaration order, so prompts exists
// before window takes it. Destruction runs in reverse, so window goes first and dir last.
class FileChecksums : public testing::Test {
protected:
    // Selects the outer tab page first and then the inner page that holds the file-hashing
    // controls.
    void SetUp() override {
        Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
        Control<QTabWidget>(window, "PCHash").setCurrentWidget(&Control<QWidget>(window, "TSHF"));
    }
    // Creates parent folders for nested names like "tree/a/deeper/x.bin". Writes in binary so runs
    // of '\0' or '\x7f' reach the disk unchanged. The temporary stream is closed before the path
    // is returned.
    std::string Source(const std::string& name, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        std::ofstream(dir.File(name), std::ios::binary) << content;
        return dir.File(name);
    }
    // Clicks the button and waits for the job it starts to log its closing line.
    void RunJob(const char* button) {
        // Clearing the log first means the count of two items, with "Complete!" second, belongs
        // only to this job. The wait lasts up to 10000 ms, and on timeout the log lines are
        // printed.
        window.ClearLog();
        Control<QToolButton>(window, button).click();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Control<QComboBox>(window, "CBLP").count() == 2; }, 10000))
            << LogLines(Control<QComboBox>(window, "CBLP")).join('\n').toStdString();
        EXPECT_EQ(Control<QComboBox>(window, "CBLP").itemText(1), "Complete!");
    }
    void HashFile(const std::string& file) {
        // The answer is queued before HSSel is clicked, so the chooser that the click opens picks
        // this file.
        prompts.AnswerFiles({Q(file)});
        Control<QToolButton>(window, "HSSel").click();
        RunJob("HSHF");
    }
    void Choose(int item) { Control<TRadioGroup>(window, "rgHFHA").SetItemIndex(item); }
    // Builds the object name from the prefix, so "XXH128" looks up "AlsoHashWithXXH128".
    void AlsoHashWith(const char* name) {
        Control<QCheckBox>(window, (QStringLiteral("AlsoHashWith") + name).toLatin1())
            .setChecked(true);
    }
    void Expect(const QString& checksum) {
        // Setting the text alone updates the outcome label, which the tests read before any
        // hashing.
        Control<QLineEdit>(window, "ExpectedChecksum").setText(checksum);
    }
    QLabel& Outcome() const { return Control<QLabel>(window, "ExpectedChecksumResult"); }
    QStringList Results() const {
        return Control<QPlainTextEdit>(window, "CBHFR").toPlainText().split('\n');
    }
    void SaveList(const std::string& list) {
        // The save dialog's answer is queued before the click, as in HashFile.
        prompts.AnswerFiles({Q(list)});
        Control<QToolButton>(window, "SaveChecksumList").click();
    }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

TEST_F(FileChecksums, TheExpectedChecksumMatchesInEitherCaseWithBlanksAroundAndNotWhenItDiffers) {
    const std::string file = Source("download.iso", std::string(100000, 'v') + "elkora");
    const std::string sha256 = ToolDigest("sha256sum", {}, file);
    std::string other = sha256;
    // Changes one hex digit to another valid one: '0' becomes '1' and any other digit becomes '0'.
    // The text stays a well-formed SHA-256 digest but differs from the real one.
    other[10] = other[10] == '0' ? '1' : '0';
    const struct {
        QString expected;
        bool match;
    } cases[] = {
        {Q(sha256), true}, {Q(sha256).toUpper(), true}, {"  \t" + Q(sha256) + " \n", true},
        {Q(other), false}, {Q(other).toUpper(), false},
    };
    Choose(2); // SHA-256
    // The window is reused across the cases: each Expect replaces the earlier text and each
    // HashFile hashes again.
    for (const auto& c : cases) {
        Expect(c.expected);
        // Before hashing, the label only says how the text was read.
        EXPECT_TRUE(Outcome().text().startsWith("Taken for a SHA-256 checksum"))
            << Outcome().text().toStdString();
        HashFile(file);
        const QString said = c.match
                                 ? "Match: the file's SHA-256 checksum is the one expected"
                                 : "No match: the file's SHA-256 checksum is not the one expected";
        EXPECT_EQ(Outcome().text(), said) << c.expected.toStdString();
        EXPECT_EQ(Outcome().accessibleName(), said);
        EXPECT_EQ(Outcome().palette().color(QPalette::WindowText),
                  c.match ? QColor(0x1a, 0x7f, 0x37) : QColor(0xc0, 0x1c, 0x28));
        EXPECT_FALSE(Control<QLabel>(window, "ExpectedChecksumIcon").pixmap().isNull());
        EXPECT_EQ(Results().back(), c.match ? "Expected SHA-256 checksum: match"
                                            : "Expected SHA-256 checksum: no match");
    }
}

// An XXH128 digest has 32 hex digits, the same length as MD5. With SHA-256 chosen it is read as
// MD5 and fails to match; once XXH128 is also checked, it is read as XXH128 and matches.
TEST_F(FileChecksums, ALengthSharedByAlgorithmsTakesTheChosenOneElseTheUsualOne) {
    const std::string file = Source("backup.tar", "a copy to check\n");
    const std::string xxh128 = ToolDigest("xxhsum", {"-H2"}, file);
    const std::string sha256 = ToolDigest("sha256sum", {}, file);

    Choose(2); // SHA-256
    Expect(Q(xxh128));
    EXPECT_EQ(Outcome().text(), "Taken for a MD5 checksum: compared when the file is hashed");
    HashFile(file);
    EXPECT_TRUE(Outcome().text().startsWith("No match")) << Outcome().text().toStdString();

    AlsoHashWith("XXH128");
    EXPECT_EQ(Outcome().text(), "Taken for a XXH128 checksum: compared when the file is hashed");
    HashFile(file);
    EXPECT_EQ(Outcome().text(), "Match: the file's XXH128 checksum is the one expected");
    // "Hash" still carries the chosen algorithm's digest.
    EXPECT_EQ(ResultDigest(Results(), "Hash"), Q(sha256));
    EXPECT_EQ(ResultDigest(Results(), "XXH128"), Q(xxh128));
}

TEST_F(FileChecksums, TextThatIsNoChecksumIsRefusedBeforeHashing) {
    const std::string file = Source("a.txt", "text");
    prompts.AnswerFiles({Q(file)});
    Control<QToolButton>(window, "HSSel").click();
    // Sixty-three characters fit no checksum length, so the text is refused as soon as it is
    // entered.
    Expect(QString(63, 'a'));
    EXPECT_EQ(Outcome().text(), NotAChecksumText());
    window.ClearLog();
    // HSHF is clicked directly rather than through RunJob because no job may start: the message is
    // shown, the log stays empty and no digest file is written.
    Control<QToolButton>(window, "HSHF").click();
    EXPECT_EQ(prompts.Messages(), QStringList({NotAChecksumText()}));
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").count(), 0);
    EXPECT_FALSE(std::filesystem::exists(file + ".md5"));
}

TEST_F(FileChecksums, SeveralAlgorithmsGiveALineAndADigestFileEachAsTheToolsMakeThem) {
    const std::string file = Source("release.tar.gz", std::string(200000, '\x7f') + "end");
    Choose(2); // SHA-256
    // Checking SHA256 next to the chosen SHA-256 must not produce a second line, as the closing
    // check shows.
    for (const char* name : {"SHA3_256", "SHA3_512", "BLAKE2b", "XXH128", "SHA256"})
        AlsoHashWith(name);
    HashFile(file);

    const struct {
        QString heading;
        std::string extension;
        std::string digest;
    } expected[] = {
        {"Hash", ".sha256", ToolDigest("sha256sum", {}, file)},
        {"SHA3-256", ".sha3-256", ToolDigest("openssl", {"dgst", "-sha3-256", "-r"}, file)},
        {"SHA3-512", ".sha3-512", ToolDigest("openssl", {"dgst", "-sha3-512", "-r"}, file)},
        {"BLAKE2b", ".b2", ToolDigest("b2sum", {}, file)},
        {"XXH128", ".xxh128", ToolDigest("xxhsum", {"-H2"}, file)},
    };
    QStringList headings;
    for (const auto& e : expected) {
        EXPECT_EQ(ResultDigest(Results(), e.heading), Q(e.digest)) << e.heading.toStdString();
        // Each digest file sits next to the source, named with its extension. Its first word must
        // equal the tool's digest in upper case.
        std::ifstream digestFile(file + e.extension);
        std::string stored;
        digestFile >> stored;
        EXPECT_EQ(Q(stored), Q(e.digest).toUpper()) << e.extension;
        headings << e.heading;
    }
    // One line each, the one chosen first; SHA-256 checked as well is hashed once.
    QStringList shown;
    // Collects the headings of the digest lines in the order the Results pane shows them.
    for (const QString& line : Results())
        if (line.contains(" = "))
            shown << line.left(line.indexOf(" = "));
    EXPECT_EQ(shown, headings);
}

TEST_F(FileChecksums, AFolderIsHashedAsFindListsItAndItsListIsCheckedByTheTools) {
    Source("tree/b file.txt", "two words\n");
    Source("tree/a/empty", "");
    Source("tree/a/deeper/x.bin", std::string(5000, '\0'));
    Source("tree/Z upper", "capital first\n");
    // find without -L does not follow this directory link, so files under "tree/a" are listed
    // once. The job must also skip the link for its order to match.
    std::filesystem::create_directory_symlink(dir.File("tree/a"), dir.File("tree/link to a"));
    const std::string tree = dir.File("tree");
    const ProcessResult found =
        RunProgram("sh", {"-c", "find \"$0\" -type f | LC_ALL=C sort", tree});
    ASSERT_EQ(found.status, 0);
    const QStringList findOrder = Q(found.out).trimmed().split('\n');

    const struct {
        int item;
        const char* alsoHashWith;
        std::string list;
        std::string checker;
    } cases[] = {
        {2, nullptr, "SHA256SUMS", "sha256sum"}, {6, nullptr, "B2SUMS", "b2sum"},
        {0, nullptr, "MD5SUMS", "md5sum"},       {7, nullptr, "XXH128SUMS", "xxhsum"},
        {2, "BLAKE2b", "CHECKSUMS", "cksum"},
    };
    for (const auto& c : cases) {
        Choose(c.item);
        if (c.alsoHashWith)
            AlsoHashWith(c.alsoHashWith);
        prompts.AnswerFiles({Q(tree)});
        RunJob("HashFolder");
        QStringList hashed;
        const QStringList results = Results();
        // Each hashed path is the line after "Creating hash for file:"; the i + 1 bound keeps that
        // read inside the list.
        for (qsizetype i = 0; i + 1 < results.size(); ++i)
            if (results[i] == "Creating hash for file:")
                hashed << results[i + 1];
        EXPECT_EQ(hashed, findOrder);

        const std::string list = tree + "/" + c.list;
        SaveList(list);
        // Proposed in the folder hashed, under the name the checker's lists have.
        EXPECT_EQ(prompts.DialogsShown().back().fileName, Q(list));
        // The checker runs inside the tree and reads the list by its relative name, so the entries
        // in the list must resolve from there.
        const ProcessResult checked =
            RunProgram(c.checker, {"-c", c.list}, "", {.directory = tree});
        EXPECT_EQ(checked.status, 0) << c.checker << ": " << checked.out << checked.err;
        // Expects one output line per file, or two when a second algorithm adds its own entries to
        // the same list, which cksum checks together.
        EXPECT_EQ(std::count(checked.out.begin(), checked.out.end(), '\n'),
                  findOrder.size() * (c.alsoHashWith ? 2 : 1))
            << checked.out;
        // Removes the digest files and the saved list, so the next case hashes only the source
        // files in the same order.
        RemoveAllBut(tree, findOrder);
    }
}

TEST_F(FileChecksums, SavingBeforeAnyHashingSaysThereIsNothingToSave) {
    // With nothing hashed, the menu action shows a single message and opens no save dialog.
    Control<QAction>(window, "SaveChecksumListItem").trigger();
    EXPECT_EQ(prompts.Messages(),
              QStringList({"No checksums to save yet: hash files or a folder first"}));
    EXPECT_TRUE(prompts.DialogsShown().empty());
}

} // namespace
