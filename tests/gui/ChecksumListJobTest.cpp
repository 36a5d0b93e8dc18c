// The checksum-list check of the "Hashing files" page: one row per listed file with its status,
// sortable and copyable, and the counts in the log.
#include "LogPanel.h"
#include "Reference.h"
#include "ScriptedPrompts.h"
#include "TestText.h"
#include "support/TempDir.h"

#include "workbench/Vkde1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

class ChecksumListJob : public testing::Test {
protected:
    // Puts the main tabs on TSH and its inner tabs on TSHF before each test, so every test starts
    // on the page whose table and summary it checks.
    void SetUp() override {
        window.PCMain->setCurrentWidget(window.TSH);
        window.PCHash->setCurrentWidget(window.TSHF);
    }
    void Source(const std::string& name, const std::string& content) {
        WriteAllBytes(dir.File(name), {content.begin(), content.end()});
    }
    // Lowercased so the digests written into the lists and the ones expected in the table's third
    // column compare equal as text.
    static std::string Sha256(const std::string& content) {
        return ReferenceDigestHex(EVP_sha256(), content).toLower().toStdString();
    }
    // Starts the check from the button and waits until it logged its last line.
    void Verify(const QStringList& lists, int logLines) {
        // Queued before the click, so the file prompt the button raises is answered with these
        // lists.
        prompts.AnswerFiles(lists);
        window.findChild<QToolButton*>("HSVL")->click();
        // Waits up to ten seconds for exactly logLines entries; callers that check twice clear the
        // log between runs so the count starts from zero again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.CBLP->count() == logLines; }, 10000));
    }
    // Reads the cells in their current display order, so after sortByColumn the same row index can
    // name a different file.
    QStringList Row(int row) const {
        QStringList cells;
        for (int column = 0; column < window.HFCL->columnCount(); ++column)
            cells << window.HFCL->item(row, column)->text();
        return cells;
    }
    QStringList Log() const { return LogLines(*window.CBLP); }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

TEST_F(ChecksumListJob, EachListedFileGetsItsStatusAndTheLogTheCounts) {
    Source("ok.txt", "kept as it was\n");
    Source("changed.txt", "changed since\n");
    std::filesystem::create_directory(dir.File("folder"));
    // Five lines, one per outcome: ok.txt matches, changed.txt is listed with the digest of other
    // content (FAILED), missing.txt does not exist (MISSING), folder exists but cannot be hashed
    // as a file (UNREADABLE), and the last line is no checksum line, so it is only counted and
    // gets no row, which leaves the four rows checked below.
    const std::string list = Sha256("kept as it was\n") + "  ok.txt\n" +
                             Sha256("as it was listed\n") + "  changed.txt\n" + Sha256("gone") +
                             "  missing.txt\n" + Sha256("") + "  folder\n" +
                             "not a checksum line\n";
    Source("SHA256SUMS", list);
    Verify({Q(dir.File("SHA256SUMS"))}, 2);

    EXPECT_EQ(Log(),
              QStringList({"Verifying checksum list...",
                           "1 OK, 1 FAILED, 1 MISSING, 1 UNREADABLE, 1 improperly formatted"}));
    ASSERT_EQ(window.HFCL->rowCount(), 4);
    // Sorting by the path column puts the rows in name order: changed, folder, missing, ok.
    window.HFCL->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(Row(0), QStringList({Q(dir.File("changed.txt")), "SHA256",
                                   Q(Sha256("as it was listed\n")), "FAILED"}));
    EXPECT_EQ(Row(1), QStringList({Q(dir.File("folder")), "SHA256", Q(Sha256("")), "UNREADABLE"}));
    EXPECT_EQ(Row(2),
              QStringList({Q(dir.File("missing.txt")), "SHA256", Q(Sha256("gone")), "MISSING"}));
    EXPECT_EQ(Row(3),
              QStringList({Q(dir.File("ok.txt")), "SHA256", Q(Sha256("kept as it was\n")), "OK"}));
    // Sorting by the status text gives FAILED, MISSING, OK, UNREADABLE, so the first and last rows
    // are known without the paths.
    window.HFCL->sortByColumn(3, Qt::AscendingOrder);
    EXPECT_EQ(Row(0)[3], "FAILED");
    EXPECT_EQ(Row(3)[3], "UNREADABLE");
    // The progress bar is back at zero once the check has ended.
    EXPECT_EQ(window.PBHF->value(), 0);
    // The summary label repeats the last log line, and carries it as its accessible description
    // too.
    EXPECT_EQ(window.HFCLSummary->text(), Log().back());
    EXPECT_EQ(window.HFCLSummary->accessibleName(), "Checksum list summary");
    EXPECT_EQ(window.HFCLSummary->accessibleDescription(), Log().back());

    window.HFCL->selectRow(1);
    // The copy action takes the selected row and joins its cells with tabs in column order.
    window.HFCL->findChild<QAction*>("HFCLCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), Row(1).join('\t'));
}

TEST_F(ChecksumListJob, SeveralListsOfEveryFormCheckTogetherFromTheMenu) {
    Source("a.bin", "alpha");
    Source("b.bin", "beta");
    Source("a.bin.md5", ReferenceDigestHex(EVP_md5(), "alpha").toStdString());
    Source("b.sums", "SHA512 (b.bin) = " +
                         ReferenceDigestHex(EVP_sha512(), "beta").toLower().toStdString() + "\r\n");
    prompts.AnswerFiles({Q(dir.File("a.bin.md5")), Q(dir.File("b.sums"))});
    window.findChild<QAction*>("VerifyLists1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.CBLP->count() == 2; }, 10000));
    EXPECT_EQ(Log().back(), "2 OK, 0 FAILED, 0 MISSING, 0 UNREADABLE");
    window.HFCL->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(Row(0).mid(0, 2), QStringList({Q(dir.File("a.bin")), "MD5"}));
    EXPECT_EQ(Row(1).mid(0, 2), QStringList({Q(dir.File("b.bin")), "SHA512"}));
}

// The summary and the table then show nothing of an earlier check.
TEST_F(ChecksumListJob, AListWithoutChecksumLinesIsAnError) {
    Source("a", "a");
    Source("a.md5", ReferenceDigestHex(EVP_md5(), "a").toStdString());
    Verify({Q(dir.File("a.md5"))}, 2);
    // A first check that fills the table and summary, so the second one can show that it empties
    // them.
    ASSERT_EQ(window.HFCLSummary->text(), "1 OK, 0 FAILED, 0 MISSING, 0 UNREADABLE");
    // Clears the log so the second Verify again waits for two new lines.
    window.ClearLog();

    Source("SHA256SUMS", "# nothing listed\n\n");
    Verify({Q(dir.File("SHA256SUMS"))}, 2);
    EXPECT_EQ(Log().back(), "No properly formatted checksum lines found");
    EXPECT_EQ(window.HFCL->rowCount(), 0);
    EXPECT_TRUE(window.HFCLSummary->text().isEmpty());
}

} // namespace
