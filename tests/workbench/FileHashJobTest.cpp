// The file-hashing job: digest files beside the sources, the Results and Hash panes, progress,
// log lines, and a failure that ends the job with its message in the log.
#include "LogPanel.h"
#include "Reference.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include "ui/Controls.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Converts with QString::fromStdString, which reads the bytes as UTF-8, so paths and digests can
// be compared with the text of Qt widgets.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Copies the bytes by length into a std::string, zero bytes included, so a file's contents can be
// compared as text.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Each test gets its own temporary folder, scripted prompts and a fresh window built on those
// prompts. The prompts are declared before the window, so they are constructed first and destroyed
// after it.
class FileHashJob : public testing::Test {
protected:
    // Opens the TSH page and its TSHF inner page, then records each value the PBHF bar reports.
    // valueChanged fires only on a change, so a run of two files leaves {50, 100, 0} and not one
    // entry per update.
    void SetUp() override {
        Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
        Control<QTabWidget>(window, "PCHash").setCurrentWidget(&Control<QWidget>(window, "TSHF"));
        QObject::connect(&Control<QProgressBar>(window, "PBHF"), &QProgressBar::valueChanged,
                         [this](int value) { progress.push_back(value); });
    }
    std::string Source(const std::string& name, const std::string& content) {
        WriteAllBytes(dir.File(name), {content.begin(), content.end()});
        return dir.File(name);
    }
    // The answer must be queued before the click, because HSSel opens the file dialog at once and
    // takes the queued names as the selection.
    void Select(const std::vector<std::string>& files) {
        QStringList names;
        for (const std::string& file : files)
            names << Q(file);
        prompts.AnswerFiles(names);
        Control<QToolButton>(window, "HSSel").click();
    }
    QStringList Log() const { return LogLines(Control<QComboBox>(window, "CBLP")); }
    // Starts the job and waits until it logged its last line.
    void HashFiles(int logLines) {
        // Waits up to 10 s until the log holds exactly logLines lines. qWaitFor keeps processing
        // events, so the job's queued updates arrive meanwhile. A failed ASSERT here returns only
        // from this helper, and the calling test goes on with its checks.
        Control<QToolButton>(window, "HSHF").click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Control<QComboBox>(window, "CBLP").count() == logLines; }, 10000));
    }
    QStringList Results() const {
        // Each line of the results pane becomes one entry, so a file's block of five lines gives
        // five entries.
        return Control<QPlainTextEdit>(window, "CBHFR").toPlainText().split('\n');
    }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
    std::vector<int> progress;
};

// For every file the results pane gets five lines: heading, path, digest, success line and digest
// file. The Hash pane is left holding the digest of the last file.
TEST_F(FileHashJob, WritesADigestFileBesideEachSource) {
    const std::string a = Source("a.txt", "first file\n");
    // 3000 copies of one byte, so the second file differs in size and content from the first.
    const std::string b = Source("b.bin", std::string(3000, '\x5A'));
    Select({a, b});
    HashFiles(2);

    const QString digestA = ReferenceDigestHex(EVP_md5(), "first file\n");
    const QString digestB = ReferenceDigestHex(EVP_md5(), std::string(3000, '\x5A'));
    EXPECT_EQ(Q(Bytes(ReadAllBytes(a + ".md5"))), digestA);
    EXPECT_EQ(Q(Bytes(ReadAllBytes(b + ".md5"))), digestB);
    EXPECT_EQ(Results(), QStringList({"Creating hash for file:", Q(a), "Hash = " + digestA,
                                      "Succes! Was created hash-file:", Q(a + ".md5"),
                                      "Creating hash for file:", Q(b), "Hash = " + digestB,
                                      "Succes! Was created hash-file:", Q(b + ".md5")}));
    EXPECT_EQ(Control<QPlainTextEdit>(window, "MH").toPlainText(), digestB);
    // With two files each finished file moves the bar by 100 / 2 = 50; after the last one the bar
    // returns to 0.
    EXPECT_EQ(progress, (std::vector<int>{50, 100, 0}));
    EXPECT_EQ(Log(), QStringList({"Hashing file or file's...", "Complete!"}));
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentText(), "Complete!");
}

// Item 1 of rgHFHA selects SHA-1. The old digest file is longer than forty digits, so exact
// equality shows it was truncated and not overwritten in place, which would leave its tail. The
// folder listing shows that no backup or temporary file remains.
TEST_F(FileHashJob, Sha1ReplacesAnExistingDigestFileWithFortyCapitalDigits) {
    const std::string a = Source("a.txt", "abc");
    Source("a.txt.sha1", "an older, longer digest file\r\n");
    Control<TRadioGroup>(window, "rgHFHA").SetItemIndex(1);
    Select({a});
    HashFiles(2);
    const std::string written = Bytes(ReadAllBytes(a + ".sha1"));
    // FIPS 180-1, appendix A
    EXPECT_EQ(written, "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.txt", "a.txt.sha1"}));
}

// One selection is reused for two runs, and the log is not cleared between them. The empty file b
// checks the digest of zero bytes.
TEST_F(FileHashJob, Sha2WritesSha256AndSha512DigestFilesThatMatchOpenSsl) {
    const std::string content(100000, '\x3C');
    const std::string a = Source("a.bin", content);
    const std::string b = Source("b.txt", "");
    const struct {
        int item;
        const char* extension;
        const EVP_MD* reference;
    } cases[] = {{2, ".sha256", EVP_sha256()}, {3, ".sha512", EVP_sha512()}};
    Select({a, b});
    int logLines = 0;
    for (const auto& c : cases) {
        Control<TRadioGroup>(window, "rgHFHA").SetItemIndex(c.item);
        // The log keeps growing, so the awaited count is 2 after the first run and 4 after the
        // second.
        HashFiles(logLines += 2);
        EXPECT_EQ(Q(Bytes(ReadAllBytes(a + c.extension))), ReferenceDigestHex(c.reference, content))
            << c.extension;
        EXPECT_EQ(Q(Bytes(ReadAllBytes(b + c.extension))), ReferenceDigestHex(c.reference, ""))
            << c.extension;
        // The last results line is b's digest file, so the files are handled in the order they
        // were selected.
        EXPECT_EQ(Results().back(), Q(b + c.extension));
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.bin", "a.bin.sha256", "a.bin.sha512",
                                                       "b.txt", "b.txt.sha256", "b.txt.sha512"}));
}

// The missing file sits between two readable ones. The job stops at it: a has its digest file, and
// c is never hashed.
TEST_F(FileHashJob, AnUnreadableFileEndsTheJobWithItsErrorLogged) {
    const std::string a = Source("a.txt", "one");
    const std::string missing = dir.File("missing.txt");
    const std::string c = Source("c.txt", "three");
    Select({a, missing, c});
    HashFiles(2);
    EXPECT_EQ(Log(), QStringList({"Hashing file or file's...", "Cannot open file " + Q(missing)}));
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 1);
    // After the first of three files the bar shows 100 / 3 with the fraction dropped, which is 33;
    // the failure then resets it to 0.
    EXPECT_EQ(progress, (std::vector<int>{33, 0})) << "a failed job empties its bar";
    // Five lines are a's block alone, so nothing is added to the results for the missing file.
    EXPECT_EQ(Results().size(), 5);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.txt", "a.txt.md5", "c.txt"}));
}

TEST_F(FileHashJob, ADigestFileThatCannotBeWrittenEndsTheJobWithItsErrorLogged) {
    const std::string a = Source("a.txt", "one");
    const std::string b = Source("b.txt", "two");
    // A folder where the digest file should go makes the write fail. The log line ends with the
    // system's error text.
    std::filesystem::create_directory(dir.File("b.txt.md5"));
    const std::string c = Source("c.txt", "three");
    Select({a, b, c});
    HashFiles(2);
    EXPECT_EQ(Log(), QStringList({"Hashing file or file's...",
                                  "Cannot create file " + Q(b + ".md5") + ": Is a directory"}));
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("b.txt.md5")));
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"a.txt", "a.txt.md5", "b.txt", "b.txt.md5", "c.txt"}));
}

// Cancelling the dialog leaves an empty selection. The job still clears the earlier results and
// the bar value of 40, and logs both of its lines.
TEST_F(FileHashJob, AnEmptySelectionOnlyClearsAndCompletes) {
    Control<QPlainTextEdit>(window, "CBHFR").setPlainText("lines of an earlier run");
    Control<QProgressBar>(window, "PBHF").setValue(40);
    prompts.CancelFileDialog();
    Control<QToolButton>(window, "HSSel").click();
    HashFiles(2);
    EXPECT_EQ(Control<QPlainTextEdit>(window, "CBHFR").toPlainText(), "");
    EXPECT_EQ(Control<QProgressBar>(window, "PBHF").value(), 0);
    EXPECT_EQ(Log(), QStringList({"Hashing file or file's...", "Complete!"}));
}

// The first click starts a job, and HashFiles clicks a second time while that job may still be
// running. The 200000-byte file is selected three times, so each job takes a while.
TEST_F(FileHashJob, TwoQuickJobsNeverInterleaveInTheLog) {
    const std::string a = Source("a.txt", std::string(200000, 'a'));
    Select({a, a, a});
    Control<QToolButton>(window, "HSHF").click();
    HashFiles(4);
    EXPECT_EQ(Log(), QStringList({"Hashing file or file's...", "Complete!",
                                  "Hashing file or file's...", "Complete!"}));
    // Each job counts three files: 100 / 3 → 33, 200 / 3 → 66, then 100, and back to 0 before the
    // next job starts.
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100, 0, 33, 66, 100, 0}));
}

} // namespace
