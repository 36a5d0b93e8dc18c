// What the workbench shows of its jobs, as a new user meets it: Help > Tutorial, the progress
// group through a failure, the log while a long file runs, Escape, and what a screen reader and
// the keyboard reach while a job runs.
#include "FileJobFixture.h"
#include "support/Control.h"
#include "support/ProgramStarts.h"

#include "ui/Controls.h"
#include "workbench/Vkde1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kRijndael = 6;

// Help opens the tutorial's own first page, found beside the program, not an index.htm of the
// folder the workbench was started from; the key manager starts without arguments.
TEST(WorkbenchTutorial, StartsHelpOnTheTutorialsOwnPage) {
    TempDir elsewhere;
    WriteAllBytes(elsewhere.File("index.htm"), {'<', 'p', '>'});
    TCurrentDirectory inElsewhere(Q(elsewhere.Path().string()));
    TStartedPrograms programs;
    TScriptedPrompts prompts;
    TVkDE window(prompts, programs.Desktop());
    Control<QAction>(window, "Tutorial1").trigger();
    Control<QAction>(window, "RSAKM").trigger();
    const QString page = QCoreApplication::applicationDirPath() + "/tutorial/index.htm";
    EXPECT_EQ(programs.Started(), (std::vector<TStartedPrograms::TStart>{
                                      {"Help", QStringList{page}}, {"velkeys", QStringList{}}}));
    EXPECT_TRUE(QFileInfo(page).isFile());
    EXPECT_TRUE(prompts.Shown().empty());
}

class JobDisplay : public TFileJobFixture {
protected:
    void SetUp() override {
        Control<TLabeledEdit>(window, "SOPP").setText("secret");
        Control<QComboBox>(window, "CBSCM").setCurrentIndex(kRijndael);
        Attach(Bar(), "SYSel");
    }
    QProgressBar& Bar() { return Control<QProgressBar>(window, "PBSY"); }
    QPushButton& Cancel() { return Control<QPushButton>(window, "SymmetricCancel"); }
    void Start() { Control<QToolButton>(window, "SYE").click(); }
    bool WaitForProgress(int atLeast) {
        return QTest::qWaitFor([&] { return Bar().value() >= atLeast; }, 20000);
    }
    bool WaitForLastLine(const QString& line) {
        return QTest::qWaitFor([&] { return !Log().isEmpty() && Log().back() == line; }, 20000);
    }
    void ShowActive() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// The group's caption names the job while it runs, and comes back with an empty bar however the
// job ended; the next job starts from there.
TEST_F(JobDisplay, TheProgressGroupSaysWhatRunsAndAFailedJobEmptiesItsBar) {
    QList<std::pair<int, QString>> seen;
    QObject::connect(&Bar(), &QProgressBar::valueChanged, [&](int value) {
        seen.append({value, Control<QGroupBox>(window, "GBSYCOM").title()});
    });
    const std::string a = Source("a", "a");
    Select({a, dir.File("missing"), Source("c", "c")});
    Run("SYE");
    EXPECT_EQ(Log().back(), "Cannot open file " + Q(dir.File("missing")));
    EXPECT_EQ(seen, (QList<std::pair<int, QString>>{{33, "Encrypting files"}, {0, "Complete"}}));
    EXPECT_EQ(Control<QGroupBox>(window, "GBSYCOM").accessibleName(), "Complete");

    seen.clear();
    Select({a + ".vri"});
    prompts.AnswerConfirm(true); // replaces a
    Run("SYD");
    EXPECT_EQ(seen,
              (QList<std::pair<int, QString>>{{100, "Decrypting files"}, {0, "Decrypting files"}}));
    EXPECT_EQ(Control<QGroupBox>(window, "GBSYCOM").title(), "Complete");
}

TEST_F(JobDisplay, AFileShowsItsLinesInTheLogAsItStarts) {
    const std::string big = BigFile(dir, "big.bin");
    Select({big});
    Start();
    ASSERT_TRUE(WaitForProgress(1));
    EXPECT_EQ(Log(), QStringList({"Encrypting file:", Q(big)}));
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").currentText(), "Encrypting file:");
    Cancel().click();
    ASSERT_TRUE(WaitForLastLine("Cancelled: 0 of 1 files done"));
    EXPECT_EQ(Log(), QStringList({"Encrypting file:", Q(big), "Cancelled: 0 of 1 files done"}));
}

// A key pressed for a drop-down or by habit must not end a long job unasked.
TEST_F(JobDisplay, EscapeAsksBeforeCancellingAndTheCancelButtonDoesNot) {
    ShowActive();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(prompts.Shown().empty()) << "nothing runs: nothing to ask";

    Select({BigFile(dir, "big.bin")});
    Start();
    ASSERT_TRUE(WaitForProgress(1));
    prompts.AnswerConfirm(false);
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].message, "Cancel the running job?");
    EXPECT_EQ(prompts.Shown()[0].byDefault, TPrompts::TDefaultAnswer::No);
    ASSERT_TRUE(WaitForProgress(Bar().value() + 1)) << "No: the job goes on";
    prompts.AnswerConfirm(true);
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_EQ(prompts.Shown().size(), 2u);
    ASSERT_TRUE(WaitForLastLine("Cancelled: 0 of 1 files done")) << Log().join('|').toStdString();

    Start();
    ASSERT_TRUE(WaitForProgress(1));
    Cancel().click();
    ASSERT_TRUE(WaitForLastLine("Cancelled: 0 of 1 files done"));
    EXPECT_EQ(prompts.Shown().size(), 2u) << "the button cancels unasked";
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.bin"});
}

TEST_F(JobDisplay, TheProgressTextReachesScreenReadersAndTabReachesCancel) {
    ShowActive();
    Select({BigFile(dir, "big.bin")});
    Start();
    QLabel& text = Control<QLabel>(window, "SymmetricProgressText");
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.text().contains(" of "); }, 20000));
    const auto description = [](QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Description);
    };
    EXPECT_EQ(description(&text), text.text());
    EXPECT_EQ(description(&Bar()), text.text());

    // Backwards from the log panel: forwards, the text panes keep Tab for their text.
    Control<QComboBox>(window, "CBLP").setFocus();
    for (int tab = 0; tab < 100 && QApplication::focusWidget() != &Cancel(); ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &Cancel());
    QTest::keyClick(&Cancel(), Qt::Key_Space);
    ASSERT_TRUE(WaitForLastLine("Cancelled: 0 of 1 files done"));
    EXPECT_EQ(description(&text), "");
}

} // namespace
