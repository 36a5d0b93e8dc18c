// The checksum-list check of the "Hashing files" page: one row per listed file with its status,
// sortable and copyable, and the counts in the log.
#include "LogPanel.h"
#include "Reference.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/TestText.h"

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
#include <optional>
#include <tuple>

namespace {

// Converts through fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

class ChecksumListJob : public testing::Test {
protected:
    void SetUp() override {
        // Every test starts on the hashing tab's files page, where the check and its results table
        // live.
        Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
        Control<QTabWidget>(window, "PCHash").setCurrentWidget(&Control<QWidget>(window, "TSHF"));
    }
    void Source(const std::string& name, const std::string& content) {
        WriteAllBytes(dir.File(name), {content.begin(), content.end()});
    }
    // Lower-case hex, the form in which the lists below are written.
    static std::string Sha256(const std::string& content) {
        return ReferenceDigestHex(EVP_sha256(), content).toLower().toStdString();
    }
    // Starts the check from the button and waits until it logged its last line.
    void Verify(const QStringList& lists, int logLines) {
        // The wait ends once the log holds exactly logLines lines, or fails after 10 seconds. A
        // test running a second check must clear the log first, or the count is already met.
        prompts.AnswerFiles(lists);
        Control<QToolButton>(window, "VerifyChecksumList").click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Control<QComboBox>(window, "CBLP").count() == logLines; }, 10000));
    }
    // Reads the texts of every column of one row, in column order.
    QStringList Row(int row) const {
        QStringList cells;
        for (int column = 0;
             column < Control<QTableWidget>(window, "ChecksumResults").columnCount(); ++column)
            cells << Control<QTableWidget>(window, "ChecksumResults").item(row, column)->text();
        return cells;
    }
    QStringList Log() const { return LogLines(Control<QComboBox>(window, "CBLP")); }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

TEST_F(ChecksumListJob, EachListedFileGetsItsStatusAndTheLogTheCounts) {
    Source("ok.txt", "kept as it was\n");
    Source("changed.txt", "changed since\n");
    std::filesystem::create_directory(dir.File("folder"));
    // The list has one line each for an unchanged file, a changed file, a missing file and a
    // directory, plus one line that is not a checksum line. That makes four rows and one
    // improperly formatted count.
    const std::string list = Sha256("kept as it was\n") + "  ok.txt\n" +
                             Sha256("as it was listed\n") + "  changed.txt\n" + Sha256("gone") +
                             "  missing.txt\n" + Sha256("") + "  folder\n" +
                             "not a checksum line\n";
    Source("SHA256SUMS", list);
    // The two log lines are the start line and the summary.
    Verify({Q(dir.File("SHA256SUMS"))}, 2);

    EXPECT_EQ(Log(),
              QStringList({"Verifying checksum list...",
                           "1 OK, 1 FAILED, 1 MISSING, 1 UNREADABLE, 1 improperly formatted"}));
    ASSERT_EQ(Control<QTableWidget>(window, "ChecksumResults").rowCount(), 4);
    // Sorting by name fixes the order of the rows. Only the FAILED row fills the found-digest
    // column; the others leave it empty.
    Control<QTableWidget>(window, "ChecksumResults").sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(Row(0), QStringList({"changed.txt", "FAILED", "SHA256",
                                   Q(Sha256("as it was listed\n")), Q(Sha256("changed since\n"))}));
    EXPECT_EQ(Row(1), QStringList({"folder", "UNREADABLE", "SHA256", Q(Sha256("")), ""}));
    EXPECT_EQ(Row(2), QStringList({"missing.txt", "MISSING", "SHA256", Q(Sha256("gone")), ""}));
    EXPECT_EQ(Row(3), QStringList({"ok.txt", "OK", "SHA256", Q(Sha256("kept as it was\n")), ""}));
    // Sorting by status puts FAILED first and UNREADABLE last.
    Control<QTableWidget>(window, "ChecksumResults").sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(Row(0)[1], "FAILED");
    EXPECT_EQ(Row(3)[1], "UNREADABLE");
    // The progress bar is back at zero once the check ended.
    EXPECT_EQ(Control<QProgressBar>(window, "PBHF").value(), 0);
    // The summary label repeats the last log line, both as text and as its accessible description.
    EXPECT_EQ(Control<QLabel>(window, "ChecksumSummary").text(), Log().back());
    EXPECT_EQ(Control<QLabel>(window, "ChecksumSummary").accessibleName(), "Checksum list summary");
    EXPECT_EQ(Control<QLabel>(window, "ChecksumSummary").accessibleDescription(), Log().back());

    // The copy action joins the selected row's cells with tabs.
    Control<QTableWidget>(window, "ChecksumResults").selectRow(1);
    Control<QTableWidget>(window, "ChecksumResults")
        .findChild<QAction*>("ChecksumResultsCopy")
        ->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), Row(1).join('\t'));
}

TEST_F(ChecksumListJob, SeveralListsOfEveryFormCheckTogetherFromTheMenu) {
    Source("a.bin", "alpha");
    Source("b.bin", "beta");
    // One list holds only a digest and names no file; its row still reads "a.bin". The other uses
    // the tagged "SHA512 (name) = digest" form with a "\r\n" line end.
    Source("a.bin.md5", ReferenceDigestHex(EVP_md5(), "alpha").toStdString());
    Source("b.sums", "SHA512 (b.bin) = " +
                         ReferenceDigestHex(EVP_sha512(), "beta").toLower().toStdString() + "\r\n");
    prompts.AnswerFiles({Q(dir.File("a.bin.md5")), Q(dir.File("b.sums"))});
    // Both lists are chosen in one dialog, started from the menu action instead of the button.
    Control<QAction>(window, "VerifyChecksumListItem").trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Control<QComboBox>(window, "CBLP").count() == 2; }, 10000));
    // With nothing badly formatted, the summary leaves out the "improperly formatted" part.
    EXPECT_EQ(Log().back(), "2 OK, 0 FAILED, 0 MISSING, 0 UNREADABLE");
    EXPECT_EQ(Row(0).mid(0, 3), QStringList({"a.bin", "OK", "MD5"}));
    EXPECT_EQ(Row(1).mid(0, 3), QStringList({"b.bin", "OK", "SHA512"}));
}

// Read at a glance: rows in the lists' order until a column is chosen, the names as the list
// writes them, a file that is not OK marked by an icon and a colour besides its status, for a
// FAILED file the digest found, and each digest whole in its tool tip and when copied.
TEST_F(ChecksumListJob, RowsKeepTheListsOrderAndFilesThatAreNotOkStandOut) {
    std::filesystem::create_directory(dir.File("sub"));
    Source("zeta.txt", "zeta\n");
    Source("alpha.txt", "alpha, changed\n");
    Source("sub/beta.txt", "beta\n");
    std::filesystem::create_directory(dir.File("folder"));
    // The list names, in order: an unchanged file, a changed file, a missing file, a directory,
    // and an unchanged file in a subfolder.
    Source("SHA256SUMS", Sha256("zeta\n") + "  zeta.txt\n" + Sha256("alpha\n") + "  alpha.txt\n" +
                             Sha256("gone") + "  mid.txt\n" + Sha256("") + "  folder\n" +
                             Sha256("beta\n") + "  sub/beta.txt\n");
    Verify({Q(dir.File("SHA256SUMS"))}, 2);

    const QTableWidget& table = Control<QTableWidget>(window, "ChecksumResults");
    ASSERT_EQ(table.rowCount(), 5);
    QStringList names, paths;
    for (int row = 0; row < table.rowCount(); ++row) {
        names << table.item(row, 0)->text();
        // The name column shows the name as the list writes it, and its tool tip holds the full
        // path.
        paths << table.item(row, 0)->toolTip();
    }
    EXPECT_EQ(names, QStringList({"zeta.txt", "alpha.txt", "mid.txt", "folder", "sub/beta.txt"}));
    EXPECT_EQ(paths.back(), Q(dir.File("sub/beta.txt")));

    // FAILED rows are red and MISSING or UNREADABLE rows amber across every column. OK rows have
    // no foreground brush at all.
    const QColor red(0xc8, 0x42, 0x3b), amber(0xb3, 0x6b, 0x00);
    const std::tuple<int, QString, std::optional<QColor>> marks[] = {{0, "OK", std::nullopt},
                                                                     {1, "FAILED", red},
                                                                     {2, "MISSING", amber},
                                                                     {3, "UNREADABLE", amber},
                                                                     {4, "OK", std::nullopt}};
    for (const auto& [row, status, colour] : marks) {
        SCOPED_TRACE(status.toStdString());
        EXPECT_EQ(table.item(row, 1)->text(), status);
        EXPECT_FALSE(table.item(row, 1)->icon().isNull());
        for (int column = 0; column < table.columnCount(); ++column) {
            const QBrush foreground = table.item(row, column)->foreground();
            if (colour)
                EXPECT_EQ(foreground.color(), *colour);
            else
                EXPECT_EQ(foreground.style(), Qt::NoBrush);
        }
    }
    // FAILED and MISSING get different icons. The MISSING status carries the system's error text
    // as its tool tip.
    EXPECT_NE(table.item(1, 1)->icon().cacheKey(), table.item(2, 1)->icon().cacheKey());
    EXPECT_EQ(table.item(2, 1)->toolTip(), "No such file or directory");

    const QString expected = Q(Sha256("alpha\n"));
    const QString found = Q(Sha256("alpha, changed\n"));
    EXPECT_EQ(Row(1).mid(2), QStringList({"SHA256", expected, found}));
    EXPECT_EQ(table.item(1, 3)->toolTip(), expected);
    EXPECT_EQ(table.item(1, 4)->toolTip(), found);
    // Long digests are shortened in the middle in the view only. Tool tips and the copy keep them
    // whole.
    EXPECT_EQ(table.textElideMode(), Qt::ElideMiddle);
    Control<QTableWidget>(window, "ChecksumResults").selectRow(1);
    table.findChild<QAction*>("ChecksumResultsCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "alpha.txt\tFAILED\tSHA256\t" + expected + "\t" + found);

    // A column chosen sorts; the next check is in its lists' order again.
    Control<QTableWidget>(window, "ChecksumResults").sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(Row(0)[0], "alpha.txt");
    // Clearing lets Verify's count of two wait for the new check's lines.
    window.ClearLog();
    Verify({Q(dir.File("SHA256SUMS"))}, 2);
    EXPECT_EQ(Row(0)[0], "zeta.txt");
    EXPECT_EQ(Row(4)[0], "sub/beta.txt");
}

// The summary and the table then show nothing of an earlier check.
TEST_F(ChecksumListJob, AListWithoutChecksumLinesIsAnError) {
    Source("a", "a");
    Source("a.md5", ReferenceDigestHex(EVP_md5(), "a").toStdString());
    Verify({Q(dir.File("a.md5"))}, 2);
    ASSERT_EQ(Control<QLabel>(window, "ChecksumSummary").text(),
              "1 OK, 0 FAILED, 0 MISSING, 0 UNREADABLE");
    // Cleared so the next Verify waits for the new check's two lines.
    window.ClearLog();

    // A comment line and an empty line leave the list with nothing to check.
    Source("SHA256SUMS", "# nothing listed\n\n");
    Verify({Q(dir.File("SHA256SUMS"))}, 2);
    EXPECT_EQ(Log().back(), "No properly formatted checksum lines found");
    EXPECT_EQ(Control<QTableWidget>(window, "ChecksumResults").rowCount(), 0);
    EXPECT_TRUE(Control<QLabel>(window, "ChecksumSummary").text().isEmpty());
}

} // namespace
