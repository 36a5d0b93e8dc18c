// The help viewer's window: its controls, the history behind Back and Next, the address box, the
// download line, the start page, the about box and exit.
#include "HelpPages.h"
#include "support/AboutBox.h"
#include "support/Control.h"
#include "support/ProgramStarts.h"

#include "support/ScriptedPrompts.h"

#include "help/Vkdehelp1.h"
#include "ui/StatusBar.h"
#include "workbench/Vkabt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// Each test gets a fresh window over a fresh copy of the sample site. Show is called only where
// real mouse or key input must reach an exposed window.
class HelpWindow : public testing::Test {
protected:
    void Show() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Reads the combo's items from top to bottom. The newest address sits at index 0, so visiting
    // index.htm, b.htm and c.htm reads back as c, b, index.
    QStringList History() const {
        QStringList items;
        for (int i = 0; i < Control<QComboBox>(*window, "CBURL").count(); ++i)
            items << Control<QComboBox>(*window, "CBURL").itemText(i);
        return items;
    }
    // Back and Next as the user sees them.
    std::pair<bool, bool> Buttons() const {
        // The tests expect Back to be enabled while an older item lies below the current one, and
        // Next while a newer one lies above it. With b.htm at 0 and index.htm at 1, standing on 1
        // gives kNextOnly.
        return {Control<QToolButton>(*window, "TBBack").isEnabled(),
                Control<QToolButton>(*window, "TBForward").isEnabled()};
    }
    // LocationName gives the page title, or the file name when the page has none, as c.htm shows.
    QString Shown() const { return Control<TWebBrowser>(*window, "CWB").LocationName(); }

    // Members are built in declaration order, so the site exists and is the current directory
    // before the window is made and opens its index.htm. window must stay declared after these
    // three.
    THelpPages pages;
    TCurrentDirectory inPages{pages.Folder()};
    TScriptedPrompts prompts;
    TStartedPrograms desktop;
    // The window is given this desktop, so web and mail links are recorded in desktop rather than
    // opened for real.
    std::unique_ptr<TVkH> window =
        std::make_unique<TVkH>(prompts, QStringList(), desktop.Desktop());
};

// Pairs of (Back enabled, Next enabled), in the form Buttons returns.
constexpr std::pair<bool, bool> kNeither{false, false};
constexpr std::pair<bool, bool> kBackOnly{true, false};
constexpr std::pair<bool, bool> kNextOnly{false, true};
constexpr std::pair<bool, bool> kBoth{true, true};

TEST_F(HelpWindow, HasItsDesignedControls) {
    EXPECT_EQ(window->windowTitle(), "Velkora Help");
    EXPECT_EQ(window->size(), QSize(717, 480));
    EXPECT_EQ(Control<QToolButton>(*window, "TBBack").text(), "Back");
    EXPECT_EQ(Control<QToolButton>(*window, "TBForward").text(), "Next");
    EXPECT_EQ(Control<QToolButton>(*window, "TBBack").toolButtonStyle(),
              Qt::ToolButtonTextUnderIcon);
    EXPECT_GE(Control<QToolButton>(*window, "TBBack").width(), 32);
    EXPECT_GE(Control<QToolButton>(*window, "TBBack").height(), 36);
    EXPECT_FALSE(Control<QToolButton>(*window, "TBBack").icon().isNull());
    EXPECT_FALSE(Control<QToolButton>(*window, "TBForward").icon().isNull());
    EXPECT_TRUE(Control<QComboBox>(*window, "CBURL").isEditable());
    EXPECT_TRUE(Control<QComboBox>(*window, "CBURL").isHidden());
    EXPECT_TRUE(Control<QWidget>(*window, "URLBand").isHidden());
    EXPECT_EQ(Control<QWidget>(*window, "URLBand").findChild<QLabel*>()->text(), "URL:");

    // Each row holds a menu, its caption, its only action, and that action's caption and shortcut.
    // The loop checks that each menu holds exactly that one action.
    const std::tuple<QMenu*, QString, QAction*, QString, QString> items[] = {
        {&Control<QMenu>(*window, "File1"), "&File", &Control<QAction>(*window, "Exit1"), "E&xit",
         "Alt+X"},
        {&Control<QMenu>(*window, "Help1"), "&Help", &Control<QAction>(*window, "About1"),
         "&About...", "Alt+A"},
    };
    for (const auto& [menu, menuCaption, item, caption, shortcut] : items) {
        EXPECT_EQ(menu->title(), menuCaption);
        EXPECT_EQ(menu->actions(), QList<QAction*>{item});
        EXPECT_EQ(item->text(), caption);
        EXPECT_EQ(item->shortcut().toString(), shortcut);
    }
    // Only the two menus above sit on the menu bar.
    EXPECT_EQ(Control<QMenuBar>(*window, "MainMenu1").actions().size(), 2);
}

TEST_F(HelpWindow, OpensIndexOfTheCurrentDirectoryWithOneItemInTheHistory) {
    EXPECT_EQ(History(), QStringList{pages.Path("index.htm")});
    EXPECT_EQ(Control<QComboBox>(*window, "CBURL").currentIndex(), 0);
    EXPECT_EQ(Control<QComboBox>(*window, "CBURL").currentText(), pages.Path("index.htm"));
    EXPECT_EQ(Buttons(), kNeither);
    EXPECT_EQ(Shown(), "Index");
}

// As the workbench and the key manager start it: the tutorial shows, not the current folder's
// index.htm, and the pages given make the whole history.
TEST_F(HelpWindow, PagesGivenOpenInPlaceOfTheStartPage) {
    // The tutorial is looked for beside the test program, where IsInstalledBesideThePrograms
    // checks that a copy is installed.
    const QString tutorial = QCoreApplication::applicationDirPath() + "/tutorial/index.htm";
    TVkH started(prompts, QStringList{tutorial});
    EXPECT_EQ(Control<TWebBrowser>(started, "CWB").LocationName(), "Velkora tutorial");
    EXPECT_EQ(Control<QComboBox>(started, "CBURL").itemText(0), tutorial);
    EXPECT_EQ(Control<QComboBox>(started, "CBURL").count(), 1);

    // With two pages given, the last one is shown and the first is the only older item, so one
    // Back reaches it and disables Back.
    TVkH twoPages(prompts, QStringList{pages.Path("b.htm"), pages.Path("d.htm")});
    EXPECT_EQ(Control<TWebBrowser>(twoPages, "CWB").LocationName(), "Page D");
    Control<QToolButton>(twoPages, "TBBack").click();
    EXPECT_EQ(Control<TWebBrowser>(twoPages, "CWB").LocationName(), "Page B");
    EXPECT_FALSE(Control<QToolButton>(twoPages, "TBBack").isEnabled());
}

TEST_F(HelpWindow, BackAndNextWalkTheHistory) {
    Show();
    ClickLink(Control<TWebBrowser>(*window, "CWB"), "b.htm");
    EXPECT_EQ(Buttons(), kBackOnly);
    EXPECT_EQ(Shown(), "Page B");
    Control<QToolButton>(*window, "TBBack").click();
    EXPECT_EQ(Buttons(), kNextOnly);
    EXPECT_EQ(Shown(), "Index");
    Control<QToolButton>(*window, "TBForward").click();
    EXPECT_EQ(Buttons(), kBackOnly);
    EXPECT_EQ(Shown(), "Page B");
    // Following a link from b.htm puts c.htm on top. Back then lands on the middle of three items,
    // so both buttons are enabled.
    ClickLink(Control<TWebBrowser>(*window, "CWB"), "c.htm");
    Control<QToolButton>(*window, "TBBack").click();
    EXPECT_EQ(Buttons(), kBoth);
    EXPECT_EQ(Shown(), "Page B");
    EXPECT_EQ(History(),
              QStringList({pages.Path("c.htm"), pages.Path("b.htm"), pages.Path("index.htm")}));
}

TEST_F(HelpWindow, ALinkFollowedFromAnOlderPageGoesOnTopAndBackLeadsToThePreviousNewest) {
    Show();
    ClickLink(Control<TWebBrowser>(*window, "CWB"), "b.htm");
    ClickLink(Control<TWebBrowser>(*window, "CWB"), "c.htm");
    Control<QToolButton>(*window, "TBBack").click();
    Control<QToolButton>(*window, "TBBack").click();
    ASSERT_EQ(Shown(), "Index");
    // After two Backs the window stands on the oldest item. Following d.htm adds d on top and
    // keeps c and b, giving d, c, b, index. Back then goes to c.htm, which is shown by file name
    // because it has no title.
    ClickLink(Control<TWebBrowser>(*window, "CWB"), "d.htm");
    EXPECT_EQ(History(), QStringList({pages.Path("d.htm"), pages.Path("c.htm"), pages.Path("b.htm"),
                                      pages.Path("index.htm")}));
    EXPECT_EQ(Buttons(), kBackOnly);
    Control<QToolButton>(*window, "TBBack").click();
    EXPECT_EQ(Shown(), "c.htm");
}

// The window's desktop, not the real one, gets them; the page and the history stay.
TEST_F(HelpWindow, WebAndMailLinksGoToTheDesktopTheWindowWasGiven) {
    Show();
    // Neither click changes the page or the history. Both URLs end up in desktop.Opened, and
    // nothing is started as a program.
    ClickLink(Control<TWebBrowser>(*window, "CWB"), "https://example.org/velkora");
    ClickLink(Control<TWebBrowser>(*window, "CWB"), "mailto:someone@example.org");
    EXPECT_EQ(desktop.Opened(), std::vector<QUrl>({QUrl("https://example.org/velkora"),
                                                   QUrl("mailto:someone@example.org")}));
    EXPECT_TRUE(desktop.Started().empty());
    EXPECT_EQ(Shown(), "Index");
    EXPECT_EQ(History(), QStringList{pages.Path("index.htm")});
}

TEST_F(HelpWindow, AnAddressAlreadyInTheHistorySelectsItsItemWhateverItsLetterCase) {
    Show();
    ClickLink(Control<TWebBrowser>(*window, "CWB"), "b.htm");
    // index.htm is already item 1, so navigating to it selects that item instead of adding a new
    // one. Next is enabled because b.htm is newer.
    Control<TWebBrowser>(*window, "CWB").Navigate(pages.Path("index.htm"));
    EXPECT_EQ(History().size(), 2);
    EXPECT_EQ(Control<QComboBox>(*window, "CBURL").currentIndex(), 1);
    EXPECT_EQ(Buttons(), kNextOnly);
    // B.HTM differs from the stored b.htm only in letter case, yet it still selects item 0.
    Control<TWebBrowser>(*window, "CWB").Navigate(pages.Path("B.HTM"));
    EXPECT_EQ(History().size(), 2);
    EXPECT_EQ(Control<QComboBox>(*window, "CBURL").currentIndex(), 0);
    EXPECT_EQ(Buttons(), kBackOnly);
}

TEST_F(HelpWindow, AClickOnTheStatusBarShowsAndHidesTheAddressBox) {
    Show();
    // A left click on the label shows both the address box and its band.
    QTest::mouseClick(&Control<QLabel>(*window, "SBHText"), Qt::LeftButton);
    EXPECT_TRUE(Control<QComboBox>(*window, "CBURL").isVisible());
    EXPECT_TRUE(Control<QWidget>(*window, "URLBand").isVisible());
    // A click on the status bar itself, near its corner, hides them again.
    QTest::mouseClick(&Control<TSimpleStatusBar>(*window, "SBH"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(2, 2));
    EXPECT_FALSE(Control<QComboBox>(*window, "CBURL").isVisible());
    EXPECT_FALSE(Control<QWidget>(*window, "URLBand").isVisible());
    // A right click on the label does not show the box.
    QTest::mouseClick(&Control<QLabel>(*window, "SBHText"), Qt::RightButton);
    EXPECT_FALSE(Control<QComboBox>(*window, "CBURL").isVisible());
}

class AddressBox : public HelpWindow {
protected:
    // The window must be active for QApplication::focusWidget, which Typing returns, to point into
    // it, so that key clicks reach the address box.
    void SetUp() override {
        Show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::mouseClick(&Control<QLabel>(*window, "SBHText"), Qt::LeftButton);
        ASSERT_TRUE(Control<QComboBox>(*window, "CBURL").isVisible());
    }
    QWidget* Typing() const { return QApplication::focusWidget(); }

    // The base members, window among them, are built before this spy, so the start page opened by
    // the constructor is not counted.
    QSignalSpy announced{&Control<TWebBrowser>(*window, "CWB"), &TWebBrowser::BeforeNavigate2};
};

TEST_F(AddressBox, EnteringItOpensItsText) {
    // Clicking into the line edit opens the address it holds once and adds no second item for
    // index.htm.
    QTest::mouseClick(Control<QComboBox>(*window, "CBURL").lineEdit(), Qt::LeftButton);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString(), pages.Path("index.htm"));
    EXPECT_EQ(History().size(), 1);
}

TEST_F(AddressBox, TypingOpensNothingUntilEnterAndOnlyTheOpenedPageEntersTheHistory) {
    Control<QComboBox>(*window, "CBURL").setFocus(Qt::TabFocusReason);
    // Focusing the box may itself announce its address, as the click in the previous test does.
    // The spy is cleared so the counts below cover only the typing.
    announced.clear();
    const QStringList before = History();
    // Selecting all makes the typed keys replace the current address instead of adding to it.
    Control<QComboBox>(*window, "CBURL").lineEdit()->selectAll();
    const QString typed = pages.Path("d.htm");
    QTest::keyClicks(Typing(), typed);
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(Shown(), "Index");
    EXPECT_EQ(History(), before);
    EXPECT_EQ(Control<QComboBox>(*window, "CBURL").currentText(), typed);

    // Return opens the typed text, and the new address goes on top of the earlier history.
    QTest::keyClick(Typing(), Qt::Key_Return);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.last().at(0).toString(), typed);
    EXPECT_EQ(Shown(), "Page D");
    EXPECT_EQ(History(), QStringList{typed} + before);
    // Keypad Enter opens the same address again and announces it a second time, but no duplicate
    // item is added.
    QTest::keyClick(Typing(), Qt::Key_Enter);
    EXPECT_EQ(announced.count(), 2);
    EXPECT_EQ(History().size(), before.size() + 1);
}

TEST_F(AddressBox, PickingAnItemOpensIt) {
    // After the link, the combo holds b.htm at 0 and index.htm at 1. Down moves to item 1, which
    // opens index.htm and leaves only Next enabled.
    ClickLink(Control<TWebBrowser>(*window, "CWB"), "b.htm");
    announced.clear();
    Control<QComboBox>(*window, "CBURL").setFocus(Qt::TabFocusReason);
    QTest::keyClick(Typing(), Qt::Key_Down);
    EXPECT_EQ(Control<QComboBox>(*window, "CBURL").currentIndex(), 1);
    EXPECT_EQ(Shown(), "Index");
    EXPECT_EQ(Buttons(), kNextOnly);
}

TEST_F(HelpWindow, TheStatusBarShowsTheDownloadLine) {
    // The line divides byte counts by 1024 and drops the remainder. index.htm is under 1024 bytes,
    // so both counts read 0 kb.
    EXPECT_EQ(Control<QLabel>(*window, "SBHText").text(), "File Index: download 0 kb form 0 kb.");
    pages.Write("big.htm", "<html><head><title>Big</title></head><body><p>" +
                               QByteArray(5000, 'x') + "</p></body></html>");
    // big.htm holds 5000 x's plus its markup, a little under 5 KB, so it reads 4 kb of 4 kb.
    Control<TWebBrowser>(*window, "CWB").Navigate(pages.Path("big.htm"));
    EXPECT_EQ(Control<QLabel>(*window, "SBHText").text(), "File Big: download 4 kb form 4 kb.");

    struct TCase {
        qint64 progress;
        qint64 maximum;
        QString line;
    };
    // The cases run in order against one label. 2048 of 10240 gives 2 of 10, and 1023 gives 0. A
    // progress of 0 or -1 keeps the earlier 10 kb although 5000 is passed. 3*1024*1024*1024 bytes
    // gives 3145728 kb, and a maximum of -1 shows 0 kb.
    const TCase cases[] = {
        {2048, 10240, "File Big: download 2 kb form 10 kb."},
        {1023, 10240, "File Big: download 0 kb form 10 kb."},
        {0, 5000, "File Big: download 0 kb form 10 kb."}, // kept
        {-1, 5000, "File Big: download 0 kb form 10 kb."},
        {3 * 1024 * 1024 * 1024LL, -1, "File Big: download 3145728 kb form 0 kb."},
    };
    for (const TCase& test : cases) {
        // The signal is emitted by hand, so the label is tested without loading files of these
        // sizes.
        emit Control<TWebBrowser>(*window, "CWB").ProgressChange(test.progress, test.maximum);
        EXPECT_EQ(Control<QLabel>(*window, "SBHText").text(), test.line) << test.progress;
    }
}

TEST(StartPage, IsIndexOfTheCurrentDirectoryWhenThereElseTheTutorialBesideTheProgram) {
    THelpPages withIndex;
    QTemporaryDir without;
    // StartPage has to check for a file, not just a path. A folder named index.htm falls through
    // to the tutorial under the given program folder.
    QDir(without.path()).mkdir("index.htm"); // a folder of that name is no page
    EXPECT_EQ(StartPage(withIndex.Folder(), "/opt/velkora/bin"), withIndex.Path("index.htm"));
    EXPECT_EQ(StartPage(without.path(), "/opt/velkora/bin"), "/opt/velkora/bin/tutorial/index.htm");
}

TEST(StartPage, TheWindowFallsBackToTheTutorialInstalledBesideTheProgram) {
    QTemporaryDir empty;
    // With an empty current directory, the window shows the tutorial beside the test program, and
    // the error page's text must not appear.
    TCurrentDirectory inEmpty(empty.path());
    TScriptedPrompts prompts;
    TVkH window(prompts);
    const QString installed = QCoreApplication::applicationDirPath() + "/tutorial/index.htm";
    EXPECT_EQ(Control<QComboBox>(window, "CBURL").itemText(0), installed);
    EXPECT_EQ(Control<TWebBrowser>(window, "CWB").LocationName(), "Velkora tutorial");
    EXPECT_FALSE(PageText(Control<TWebBrowser>(window, "CWB")).contains("cannot be shown"));
}

TEST_F(HelpWindow, AboutOpensAFreshModalAboutBoxThatIsGoneAfterClosing) {
    Show();
    // The box is closed once with OK and once without it, each time with a new TAboutSeen.
    for (const bool withOk : {true, false}) {
        TAboutSeen seen;
        CloseAboutBoxWhenShown(seen, withOk);
        Control<QAction>(*window, "About1").trigger();
        // Runs pending deferred deletions, so that a box scheduled for deletion when it closed is
        // destroyed before seen.box is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.modal);
        EXPECT_TRUE(seen.box.isNull());
    }
    // The about box never goes through the scripted prompts.
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(HelpWindow, ExitClosesTheWindow) {
    Show();
    // Exit only hides the window. The window object stays owned by the fixture.
    Control<QAction>(*window, "Exit1").trigger();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
