// The workbench's jobs under the user's control: progress within a file with its text, Cancel
// and Escape at several points of a large file leaving nothing behind, jobs started back to
// back keeping their lines together, closing the window mid-job, and files dropped on the
// pages.
#include "FileJobFixture.h"
#include "RSAKeyPairs.h"
#include "support/Control.h"

#include "support/JobWait.h"
#include "ui/Controls.h"
#include "workbench/Vkde1.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>

namespace {

// Item index of the CBSCM method list that SetUp selects.
constexpr int kRijndael = 6;

class JobControl : public TFileJobFixture {
protected:
    // A passphrase is set so no job stops at the absent-passphrase question, which the drop test
    // shows appears when SOPP is empty. The symmetric page's bar and select button are attached.
    void SetUp() override {
        Control<TLabeledEdit>(window, "SOPP").setText("secret");
        Control<QComboBox>(window, "CBSCM").setCurrentIndex(kRijndael);
        Attach(Control<QProgressBar>(window, "PBSY"), "SYSel");
    }
    void Click(QAbstractButton* button) { button->click(); }
    // Polls for up to 20 s. qWaitFor processes events meanwhile, so the job's queued log lines are
    // delivered.
    bool WaitForLastLine(const QString& line) {
        return QTest::qWaitFor([&] { return !Log().isEmpty() && Log().back() == line; }, 20000);
    }
    bool WaitForProgress(int atLeast) {
        return QTest::qWaitFor(
            [&] { return Control<QProgressBar>(window, "PBSY").value() >= atLeast; }, 20000);
    }
    // The job is taken as ended once SymmetricCancel is disabled again.
    bool WaitForIdle() {
        return QTest::qWaitFor(
            [&] { return !Control<QPushButton>(window, "SymmetricCancel").isEnabled(); }, 20000);
    }
};

// Before the first chunk, at the first report and further in; also a second file cancelled
// after a first was done, which stays. An existing target stays as it was.
TEST_F(JobControl, CancelAtAnyPointLeavesNoPartialOutputAndLogsTheFilesDone) {
    // Point -1 cancels right after the click with no wait; 1 and 30 wait until the bar reaches
    // that percentage. Yes answers the question about replacing big.bin.vri. After each cancel the
    // old target keeps its text, and the exact folder listing shows that no partial or temporary
    // file is left.
    const std::string small = Source("small.txt", "done before the cancel");
    const std::string big = BigFile(dir, "big.bin");
    const std::string existing = Source("big.bin.vri", "an existing target");
    for (const int point : {-1, 1, 30}) {
        const std::string trace = "cancelled at " + std::to_string(point);
        SCOPED_TRACE(trace);
        Select({big});
        prompts.AnswerConfirm(true); // replace the existing target: the cancel must keep it
        Click(&Control<QToolButton>(window, "SYE"));
        EXPECT_TRUE(Control<QPushButton>(window, "SymmetricCancel").isEnabled());
        if (point >= 0) {
            ASSERT_TRUE(WaitForProgress(point));
        }
        Click(&Control<QPushButton>(window, "SymmetricCancel"));
        ASSERT_TRUE(WaitForLastLine("Cancelled: 0 of 1 files done"));
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(Control<QProgressBar>(window, "PBSY").value(), 0);
        EXPECT_EQ(Control<QLabel>(window, "SymmetricProgressText").text(), "");
        EXPECT_EQ(Content(existing), "an existing target");
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"big.bin", "big.bin.vri", "small.txt"}));
    }

    // The window must be shown and active for Escape to reach it.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Select({small, big});
    prompts.AnswerConfirm(true);
    Click(&Control<QToolButton>(window, "SYE"));
    // With two files the first completed file brings the bar to 50, so 51 means the big second
    // file is under way when Escape is pressed.
    ASSERT_TRUE(WaitForProgress(51));
    prompts.AnswerConfirm(true);
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(WaitForLastLine("Cancelled: 1 of 2 files done"));
    // The small file keeps its four lines and its output. The big file gets its heading and the
    // cancel count of 1 of 2.
    EXPECT_EQ(Log(), FileLines("Encrypting file:", small, small + ".vri") +
                         QStringList({"Encrypting file:", Q(big), "Cancelled: 1 of 2 files done"}));
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"big.bin", "big.bin.vri", "small.txt", "small.txt.vri"}));
    EXPECT_EQ(Content(existing), "an existing target");
}

TEST_F(JobControl, ProgressMovesWithinAFileWithBytesSpeedAndTimeLeft) {
    // 256u << 20 is 268,435,456 bytes, which the label shows as "268 MB" in decimal units.
    Select({BigFile(dir, "big.bin", 256u << 20)});
    QStringList texts;
    // The label text is captured at each bar change, because it is emptied once the job ends.
    QObject::connect(&Control<QProgressBar>(window, "PBSY"), &QProgressBar::valueChanged, [&](int) {
        texts << Control<QLabel>(window, "SymmetricProgressText").text();
    });
    Click(&Control<QToolButton>(window, "SYE"));
    ASSERT_TRUE(WaitForLastLine("Complete!"));
    const auto within = std::count_if(progress.begin(), progress.end(),
                                      [](int value) { return value > 0 && value < 100; });
    EXPECT_GE(within, 1);
    // The label shows bytes done, speed and time left, separated by middle dots.
    const QRegularExpression shape(
        R"(^[0-9.]+ [kMG]?B of 268 MB · [0-9.]+ [kMG]?B/s · [0-9]+ (s|min) left$)");
    const auto shaped = std::count_if(texts.begin(), texts.end(), [&](const QString& text) {
        return shape.match(text).hasMatch();
    });
    EXPECT_GE(shaped, 1) << texts.join(" | ").toStdString();
    EXPECT_EQ(Control<QLabel>(window, "SymmetricProgressText").text(), "");
    EXPECT_EQ(progress.back(), 0);
}

// A failure is logged right after its own job's lines, before the next job's.
TEST_F(JobControl, JobsStartedBackToBackRunInTurnWithTheirLinesTogether) {
    const std::string a = Source("a", "a");
    const std::string missing = dir.File("missing");
    Select({a, missing});
    Control<QPlainTextEdit>(window, "SPT").setPlainText("text");
    window.ClearLog();
    Click(&Control<QToolButton>(window, "SYE"));
    Click(&Control<QToolButton>(window, "SYEPT"));
    Click(&Control<QToolButton>(window, "SYEPT"));
    // Eleven lines: four for a, three for the missing file ending in its error, then two for each
    // text job. The failure ends the file job without a "Complete!" line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Log().size() == 11; }, 20000));
    EXPECT_EQ(Log(),
              FileLines("Encrypting file:", a, a + ".vri") +
                  QStringList({"Encrypting file:", Q(missing), "Cannot open file " + Q(missing),
                               "Encrypting text", "Complete!", "Encrypting text", "Complete!"}));
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentIndex(), 10);
}

// A large symmetric job occupies the queue, so the hash job queued behind it shows "waiting".
// HSSel and HSHF are enabled by hand because the hash page is not open.
TEST_F(JobControl, AJobWaitingItsTurnSaysSo) {
    Select({BigFile(dir, "big.bin")});
    Click(&Control<QToolButton>(window, "SYE"));
    Control<QToolButton>(window, "HSHF").setEnabled(true);
    prompts.AnswerFiles({Q(Source("h", "h"))});
    Control<QToolButton>(window, "HSSel").setEnabled(true);
    Control<QToolButton>(window, "HSSel").click();
    Control<QToolButton>(window, "HSHF").click();
    EXPECT_EQ(Control<QLabel>(window, "HashFilesProgressText").text(), "waiting");
    EXPECT_TRUE(Control<QPushButton>(window, "HashFilesCancel").isEnabled());
    Click(&Control<QPushButton>(window, "HashFilesCancel"));
    EXPECT_EQ(Control<QLabel>(window, "HashFilesProgressText").text(), "")
        << "dropped: it waits no more";
    // After the symmetric job ends, the log ends with a 0 of 1 count and h never gets a digest
    // file.
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Log().back(), "Cancelled: 0 of 1 files done");
    EXPECT_FALSE(std::filesystem::exists(dir.File("h.md5")));
}

TEST_F(JobControl, ClosingTheWindowMidJobAsksAndCancelsOnYes) {
    Select({BigFile(dir, "big.bin")});
    Click(&Control<QToolButton>(window, "SYE"));
    ASSERT_TRUE(WaitForProgress(1));
    // No keeps the window open and the job running. Yes closes the window and cancels the job, and
    // the same question is asked both times.
    prompts.AnswerConfirm(false);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(Control<QPushButton>(window, "SymmetricCancel").isEnabled());
    prompts.AnswerConfirm(true);
    EXPECT_TRUE(window.close());
    ASSERT_TRUE(WaitForLastLine("Cancelled: 0 of 1 files done"));
    EXPECT_EQ(prompts.Messages(), QStringList(2, "A job is still running. Cancel it and close?"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.bin"});
}

// The window is allocated on the heap so it can be deleted while the job runs. Afterwards the
// folder holds only the source file.
TEST(JobControlWindow, AWindowDeletedMidJobEndsTheJobWithoutPartialOutput) {
    TempDir dir;
    TScriptedPrompts prompts;
    auto* window = new TVkDE(prompts);
    Control<TLabeledEdit>(*window, "SOPP").setText("secret");
    prompts.AnswerFiles({QString::fromStdString(BigFile(dir, "big.bin"))});
    Control<QToolButton>(*window, "SYSel").click();
    Control<QToolButton>(*window, "SYE").click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Control<QProgressBar>(*window, "PBSY").value() > 0; }, 20000));
    delete window; // cancels the job and waits for its end
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.bin"});
}

class FileDrops : public JobControl {
protected:
    // Sends a drag over the widget and drops the files on it; true when both were accepted.
    static bool Drop(QWidget* target, const std::vector<std::string>& files) {
        // The URLs are built with QUrl::fromLocalFile, so the page sees local files. sendEvent
        // delivers at once, so the mime data on the stack outlives both events.
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& file : files)
            urls << QUrl::fromLocalFile(Q(file));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return enter.isAccepted() && drop.isAccepted();
    }
};

TEST_F(FileDrops, OnTheSymmetricPageFilesAreEncryptedOrDecryptedWithThePagesMethod) {
    const std::string a = Source("a.txt", "first");
    const std::string b = Source("b.txt", "second");
    // Files without the method's extension are encrypted, whether they are dropped on the text
    // pane or on the page.
    ASSERT_TRUE(Drop(Control<QPlainTextEdit>(window, "SPT").viewport(), {a, b}));
    ASSERT_TRUE(WaitForLastLine("Complete!"));
    EXPECT_EQ(Log(), FileLines("Encrypting file:", a, a + ".vri") +
                         FileLines("Encrypting file:", b, b + ".vri") + QStringList{"Complete!"});
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    window.ClearLog();
    // Files with the .vri extension are decrypted back to their original names and contents.
    ASSERT_TRUE(Drop(&Control<QWidget>(window, "TSS"), {a + ".vri", b + ".vri"}));
    ASSERT_TRUE(WaitForLastLine("Complete!"));
    EXPECT_EQ(Content(a), "first");
    EXPECT_EQ(Content(b), "second");

    // The passphrase check of the buttons holds: No starts nothing.
    Control<TLabeledEdit>(window, "SOPP").clear();
    window.ClearLog();
    prompts.AnswerConfirm(false);
    ASSERT_TRUE(Drop(&Control<QWidget>(window, "TSS"), {a}));
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_EQ(prompts.Messages(), QStringList{"Passphrase is absent! \n Continue?"});
}

// Decryption takes an extension in any letter case, so a drop does too: "A.TXT.VRI" is
// decrypted as "a.txt.vri" is, not encrypted once more.
TEST_F(FileDrops, AnExtensionInCapitalsIsTheMethodsExtension) {
    const std::string a = Source("A.TXT", "capitals");
    ASSERT_TRUE(Drop(&Control<QWidget>(window, "TSS"), {a}));
    ASSERT_TRUE(WaitForLastLine("Complete!"));
    // The target is renamed to capitals and the original removed, so decryption must recreate it.
    std::filesystem::rename(a + ".vri", a + ".VRI");
    std::filesystem::remove(a);
    window.ClearLog();
    ASSERT_TRUE(Drop(&Control<QWidget>(window, "TSS"), {a + ".VRI"}));
    ASSERT_TRUE(WaitForLastLine("Complete!"));
    EXPECT_EQ(Content(a), "capitals");
    EXPECT_FALSE(std::filesystem::exists(a + ".VRI.vri"));
}

// Before any key is loaded, a drop only shows that the public key is absent.
TEST_F(FileDrops, OnTheAsymmetricPageTheLoadedKeyIsUsedAndAMissingKeyIsSaid) {
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSA"));
    const std::string a = Source("a.txt", "rsa");
    ASSERT_TRUE(Drop(&Control<QWidget>(window, "TSA"), {a}));
    ASSERT_TRUE(WaitForJobsToFinish(&window));
    EXPECT_EQ(prompts.Messages(), QStringList{"Public key is absent!"});
    EXPECT_FALSE(std::filesystem::exists(a + ".rsa"));

    TempDir keys;
    const TKeyPair& pair = KeyPair(aks512);
    // Both keys are stored under the passphrase " ", the same text that is put in the two
    // passphrase edits before loading with filter 3.
    StoreKeyFile(*pair.publicKey, keys.File("k.rp5"), " ");
    StoreKeyFile(*pair.privateKey, keys.File("k.rpr5"), " ");
    Control<TLabeledEdit>(window, "ASOPP").setText(" ");
    Control<TLabeledEdit>(window, "ASOPPr").setText(" ");
    prompts.AnswerFiles({Q(keys.File("k.rp5"))}, 3);
    Control<QToolButton>(window, "ASYLPK").click();
    prompts.AnswerFiles({Q(keys.File("k.rpr5"))}, 3);
    Control<QToolButton>(window, "ASYLPrK").click();
    ASSERT_TRUE(Drop(Control<QPlainTextEdit>(window, "ASPT").viewport(), {a}));
    ASSERT_TRUE(WaitForLastLine("Complete!"));
    std::filesystem::remove(a);
    ASSERT_TRUE(Drop(&Control<QWidget>(window, "TSA"), {a + ".rsa"}));
    // The log still ends with the encryption's "Complete!", so the test first waits for the
    // decrypted file to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(a); }, 20000));
    ASSERT_TRUE(WaitForLastLine("Complete!"));
    EXPECT_EQ(Content(a), "rsa");
}

TEST_F(FileDrops, OnTheHashFilePageFilesAreHashedAndTextOnAPaneIsText) {
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
    Control<QTabWidget>(window, "PCHash").setCurrentWidget(&Control<QWidget>(window, "TSHF"));
    const std::string a = Source("a", "abc");
    ASSERT_TRUE(Drop(Control<QPlainTextEdit>(window, "CBHFR").viewport(), {a}));
    ASSERT_TRUE(WaitForLastLine("Complete!"));
    // The MD5 of "abc" is the RFC 1321 value, written in capitals.
    EXPECT_EQ(Content(a + ".md5"), "900150983CD24FB0D6963F7D28E17F72");

    // A web address is no file: the drop is not taken as one.
    QMimeData web;
    web.setUrls({QUrl("https://example.org/a")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    // The event is ignored before it is sent, so an acceptance could only come from the page's
    // handler.
    enter.ignore();
    QApplication::sendEvent(&Control<QWidget>(window, "TSHF"), &enter);
    EXPECT_FALSE(enter.isAccepted());

    // The text drop goes to the SPT pane on the shown window and inserts the dropped text.
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSS"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMimeData text;
    text.setText("dropped text");
    QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Control<QPlainTextEdit>(window, "SPT").viewport(), &textEnter);
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Control<QPlainTextEdit>(window, "SPT").viewport(), &textDrop);
    EXPECT_EQ(Control<QPlainTextEdit>(window, "SPT").toPlainText(), "dropped text");
}

// Lists are told by their names, the workbench's one-digest files among them; a drop that
// mixes a list with other files hashes them all.
TEST_F(FileDrops, OnTheHashFilePageChecksumListsAreCheckedNotHashed) {
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
    Control<QTabWidget>(window, "PCHash").setCurrentWidget(&Control<QWidget>(window, "TSHF"));
    Source("a.txt", "abc");
    Source("b.txt", "changed");
    // Both entries carry the SHA-256 of "abc": a.txt matches, and b.txt, whose content differs,
    // fails.
    const std::string sums = Source(
        "SHA256SUMS", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  a.txt\n"
                      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  b.txt\n");
    const std::string digestFile = Source("a.txt.md5", "900150983CD24FB0D6963F7D28E17F72");
    ASSERT_TRUE(Drop(Control<QPlainTextEdit>(window, "CBHFR").viewport(), {sums, digestFile}));
    // Two OK results come from a.txt in the list and from the one-digest file a.txt.md5; b.txt
    // fails. That gives three rows, and no digest of the list itself is written.
    const QString counts = "2 OK, 1 FAILED, 0 MISSING, 0 UNREADABLE";
    ASSERT_TRUE(WaitForLastLine(counts));
    EXPECT_EQ(Control<QTableWidget>(window, "ChecksumResults").rowCount(), 3);
    EXPECT_EQ(Control<QLabel>(window, "ChecksumSummary").text(), counts);
    EXPECT_FALSE(std::filesystem::exists(sums + ".md5"));

    // Mixed with an ordinary file, the list is hashed too, so SHA256SUMS.md5 appears.
    ASSERT_TRUE(Drop(&Control<QWidget>(window, "TSHF"), {sums, dir.File("a.txt")}));
    ASSERT_TRUE(WaitForLastLine("Complete!"));
    EXPECT_TRUE(std::filesystem::exists(sums + ".md5"));
}

} // namespace
