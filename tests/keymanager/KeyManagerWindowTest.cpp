// The key manager window as a whole: controls and their defaults, the fixed size, buttons,
// menus, dialogs, the key-size link to the save dialogs, the passphrase confirmation, All clear,
// About, Tutorial and Exit.
#include "KeyManager.h"
#include "support/AboutBox.h"
#include "support/Control.h"

#include "support/MenuExpectations.h"
#include "support/ProgramStarts.h"
#include "ui/FileDialog.h"
#include "workbench/Vkabt.h"

#include <QAccessible>
#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <sys/stat.h>

namespace {

// Item texts are gathered in combo order, so whole lists can be compared at once.
QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

TEST_F(KeyManager, StartsWithTheDesignedChoicesAtItsFixedSize) {
    EXPECT_EQ(window.windowTitle(), "Velkora RSA key manager");
    EXPECT_EQ(window.objectName(), "RSAKM");
    // Equal minimum and maximum sizes fix the window's size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), window.minimumSize());
    // The designed window's content is the first page and keeps the designed room: the row of
    // page tabs comes on top of the 641 x 482.
    const auto* pages = Find<QTabWidget>("KeyPages");
    EXPECT_EQ(pages->widget(0), Find("RsaKeys"));
    EXPECT_EQ(pages->tabText(0), "RSA keys");
    EXPECT_EQ(pages->tabText(1), "age keys");
    EXPECT_EQ(window.width(), 641);
    // The menu bar, the first page and the status bar together fill the designed height of 482.
    EXPECT_EQ(window.menuBar()->height() + Find("RsaKeys")->height() + window.statusBar()->height(),
              482);

    auto* keySize = Find<QComboBox>("cbxKeySize");
    EXPECT_EQ(Items(keySize), QStringList({"128", "256", "512", "768", "1024"}));
    EXPECT_EQ(keySize->currentText(), "512");
    // The pair starts at 512 bits with 20 iterations while the edit shows 30. The edit's value
    // reaches the pair only when a generation reads it.
    EXPECT_EQ(window.KeyPair().KeySize(), aks512);
    EXPECT_EQ(window.KeyPair().PrimeTestIterations(), 20);
    EXPECT_EQ(keySize->toolTip(), "Set of the size of a key");
    auto* priority = Find<QComboBox>("CBP");
    EXPECT_EQ(Items(priority), QStringList({"Idle", "Lowest", "Lower", "Normal", "Higher",
                                            "Highest", "TimeCritical"}));
    EXPECT_EQ(priority->currentText(), "Normal");
    EXPECT_EQ(Text("PTI"), "30");
    EXPECT_EQ(Control<TLabeledEdit>(window, "PTI").EditLabel()->text(), "Prime test iterations");
    EXPECT_EQ(Find<QLabel>("LKS")->text(), "Key size");
    EXPECT_EQ(Find<QLabel>("LP")->text(), "Priority");
    // All six number and passphrase edits start empty.
    for (const char* edit : {"PE", "PM", "PP", "PrE", "PrM", "PrP"})
        EXPECT_EQ(Text(edit), "") << edit;
    EXPECT_EQ(Status(), "");

    EXPECT_EQ(Find<QGroupBox>("GBOp")->title(), "");
    EXPECT_EQ(Find<QGroupBox>("GBPK")->title(), "Public key ");
    EXPECT_EQ(Find<QGroupBox>("GBPrK")->title(), "Private key ");
    // Each entry lists an edit, its caption and whether it hides its text.
    const struct {
        const char* name;
        const char* caption;
        bool password;
    } edits[] = {{"PE", "Exponent", false},
                 {"PM", "Modulus", false},
                 {"PP", "Passphrase", true},
                 {"PrE", "Exponent", false},
                 {"PrM", "Modulus", false},
                 {"PrP", "Passphrase", true},
                 {"PTI", "Prime test iterations", false}};
    for (const auto& expected : edits) {
        auto* edit = Find<TLabeledEdit>(expected.name);
        EXPECT_EQ(edit->EditLabel()->text(), expected.caption) << expected.name;
        EXPECT_EQ(edit->echoMode() == QLineEdit::Password, expected.password) << expected.name;
        // Captions sit above their edits.
        EXPECT_LT(edit->EditLabel()->geometry().bottom(), edit->y()) << expected.name;
    }
    // The modulus edits span the page and share one width.
    EXPECT_GT(Control<TLabeledEdit>(window, "PM").width(), 560); // full width
    EXPECT_EQ(Control<TLabeledEdit>(window, "PrM").width(),
              Control<TLabeledEdit>(window, "PM").width());
    EXPECT_TRUE(Control<TToolPanel>(window, "RSPO").isEnabled() &&
                Control<QGroupBox>(window, "GBPK").isEnabled() &&
                Control<QGroupBox>(window, "GBPrK").isEnabled());
}

TEST_F(KeyManager, CommandButtonsShowTheirHintsAndAboutAndExitSitOnTheRight) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct {
        const char* name;
        const char* hint;
    } buttons[] = {{"LPK", "Load public key..."},
                   {"SPK", "Save public key..."},
                   {"LPrK", "Load private key..."},
                   {"SPrK", "Save private key..."},
                   {"KG", "New key's pair..."},
                   {"CL", "All clear..."},
                   {"I", "About..."},
                   {"Ext", "Exit..."}};
    // left holds the previous button's x, so each button must sit right of the one before it.
    int left = 0;
    for (const auto& expected : buttons) {
        auto* button = Find<QToolButton>(expected.name);
        EXPECT_EQ(button->toolTip(), expected.hint);
        EXPECT_EQ(button->accessibleName(), expected.hint);
        EXPECT_EQ(button->size(), QSize(42, 42));
        EXPECT_FALSE(button->icon().isNull()) << expected.name;
        EXPECT_GT(button->x(), left) << expected.name; // in this order from left to right
        left = button->x();
    }
    EXPECT_EQ(Control<TToolPanel>(window, "RSPO").height(), 65);
    // geometry().right() is x + width - 1, hence the + 1: Exit's right edge sits 8 px inside the
    // panel.
    EXPECT_EQ(Control<QToolButton>(window, "Ext").geometry().right() + 1,
              Control<TToolPanel>(window, "RSPO").width() - 8);
    // About sits 48 px left of Exit, one 42 px button plus a 6 px gap.
    EXPECT_EQ(Control<QToolButton>(window, "I").x(), Control<QToolButton>(window, "Ext").x() - 48);
}

TEST_F(KeyManager, MenuItemsAndTheirShortcuts) {
    // Each entry gives the menu's object name and caption, then the item's object name, caption
    // and shortcut.
    ExpectMenuItems(window, {
                                {"File1", "&File", "Exit1", "E&xit", "Alt+X"},
                                {"Help1", "&Help", "Tutorial1", "&Tutorial", "Alt+T"},
                                {"Help1", "&Help", "About1", "&About...", "Alt+A"},
                            });
    EXPECT_EQ(window.menuBar()->objectName(), "RMM");
    // Only the File and Help menus sit on the bar.
    EXPECT_EQ(window.menuBar()->actions().size(), 2);
}

TEST_F(KeyManager, DialogsKeepTheirDesignedSettings) {
    // A filter holds description|pattern pairs, five per dialog, one for each key size. The
    // default extensions rp5 and rpr5 belong to the 512-bit entries.
    const QString publicKeys =
        "RSA public key files(128 bit's)|*.rp1|RSA public key files(256 bit's)|*.rp2|"
        "RSA public key files(512 bit's)|*.rp5|RSA public key files(768 bit's)|*.rp7|"
        "RSA public key files(1024 bit's)|*.rp10";
    const QString privateKeys =
        "RSA private key files(128 bit's)|*.rpr1|RSA private key files(256 bit's)|*.rpr2|"
        "RSA private key files(512 bit's)|*.rpr5|RSA private key files(768 bit's)|*.rpr7|"
        "RSA private key files(1024 bit's)|*.rpr10";
    const struct {
        const char* name;
        TFileDialog::TKind kind;
        const char* title;
        QString filter;
        const char* defaultExt;
    } dialogs[] = {
        {"ODASYOPK", TFileDialog::Open, "Load Public Key file's", publicKeys, "rp5"},
        {"ODASYOPrK", TFileDialog::Open, "Load Private Key file's", privateKeys, "rpr5"},
        {"SDASYOPK", TFileDialog::Save, "Save Public Key file's", publicKeys, "rp5"},
        {"SDASYOPrK", TFileDialog::Save, "Save Private Key file's", privateKeys, "rpr5"},
    };
    for (const auto& expected : dialogs) {
        SCOPED_TRACE(expected.name);
        auto* dialog = window.findChild<TFileDialog*>(expected.name);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Kind(), expected.kind);
        EXPECT_EQ(dialog->Title(), expected.title);
        EXPECT_EQ(dialog->Filter(), expected.filter);
        EXPECT_EQ(dialog->DefaultExt(), expected.defaultExt);
        EXPECT_FALSE(dialog->MultiSelect());
        // Selecting "512" at start does not run the key-size change.
        EXPECT_EQ(dialog->FilterIndex(), 1);
    }
}

TEST_F(KeyManager, PickingAKeySizeSelectsItsEntryInBothSaveDialogsOnly) {
    auto* keySize = Find<QComboBox>("cbxKeySize");
    keySize->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, so the signal is sent as a user's pick would send
    // it.
    emit keySize->activated(4);
    // FilterIndex counts from 1 and the combo from 0, so index 4 selects filter 5.
    EXPECT_EQ(Control<TFileDialog>(window, "SDASYOPK").FilterIndex(), 5);
    EXPECT_EQ(Control<TFileDialog>(window, "SDASYOPrK").FilterIndex(), 5);
    EXPECT_EQ(Control<TFileDialog>(window, "ODASYOPK").FilterIndex(), 1);
    EXPECT_EQ(Control<TFileDialog>(window, "ODASYOPrK").FilterIndex(), 1);
    // The component's size follows only at the next generation or load.
    EXPECT_EQ(window.KeyPair().KeySize(), aks512);
}

TEST_F(KeyManager, EveryControlCanBeFoundByItsAccessibleName) {
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Unnamed widgets and Qt's internal "qt_" children are skipped, and containers need no
        // name.
        const bool named =
            !control->objectName().isEmpty() && !control->objectName().startsWith("qt_");
        const bool container = control->inherits("QMenuBar") || control->inherits("QMenu") ||
                               control->inherits("TToolPanel");
        if (named && !container) {
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << control->objectName().toStdString();
        }
    }
    // Sample names show that the accessible name is the visible caption or hint.
    const struct {
        const char* name;
        const char* accessible;
    } examples[] = {{"KG", "New key's pair..."}, {"cbxKeySize", "Key size"},
                    {"CBP", "Priority"},         {"PTI", "Prime test iterations"},
                    {"PM", "Modulus"},           {"PrP", "Passphrase"},
                    {"GBPK", "Public key"},      {"RSB", "Status"}};
    for (const auto& example : examples)
        EXPECT_EQ(Find(example.name)->accessibleName(), example.accessible);
}

// Both passphrases a key is saved under get the strength row, inside the fixed window.
TEST_F(KeyManager, EachKeyPassphraseHasItsStrengthGenerateAndShow) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Both passphrase edits are checked, each with the name prefix of its strength bar and
    // buttons.
    for (const auto& [edit, prefix] : {std::pair{"PP", QStringLiteral("PublicKey")},
                                       std::pair{"PrP", QStringLiteral("PrivateKey")}}) {
        auto* passphrase = Find<TLabeledEdit>(edit);
        auto* bar = Find<QProgressBar>(prefix + "PassphraseStrength");
        passphrase->setText("correct horse battery");
        EXPECT_TRUE(bar->format().startsWith("weak · ")) << bar->format().toStdString();
        EXPECT_TRUE(bar->accessibleDescription().contains("weak"));
        // The first click shows the passphrase and the second hides it again, before a generated
        // one replaces it.
        Find<QToolButton>(prefix + "ShowPassphrase")->click();
        EXPECT_EQ(passphrase->echoMode(), QLineEdit::Normal) << edit;
        Find<QToolButton>(prefix + "ShowPassphrase")->click();
        Find<QToolButton>(prefix + "GeneratePassphrase")->click();
        // A generated passphrase has seven parts joined by "-".
        EXPECT_EQ(passphrase->text().split('-').size(), 7) << edit;
        EXPECT_TRUE(bar->format().startsWith("excellent · ")) << bar->format().toStdString();

        // The strength row must lie inside the window and its box, below its edit.
        QWidget* row = bar->parentWidget();
        const QRect inWindow(row->mapTo(&window, QPoint(0, 0)), row->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << edit;
        const QRect box = row->parentWidget()->rect();
        EXPECT_TRUE(box.contains(row->geometry())) << edit;
        EXPECT_GT(row->y(), passphrase->geometry().bottom()) << edit;
    }
}

TEST_F(KeyManager, TheStatusMessageAndEachListReachAScreenReader) {
    const auto name = [](QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    };
    // The status label's accessible name is its message, or "Status" when there is none.
    QLabel* text = Find<QLabel>("RSBText");
    EXPECT_EQ(name(text), "Status");
    Control<TSimpleStatusBar>(window, "RSB").SetSimpleText("Invalid file format");
    EXPECT_EQ(name(text), "Invalid file format");
    Control<TSimpleStatusBar>(window, "RSB").SetSimpleText(QString());
    EXPECT_EQ(name(text), "Status");

    // On Linux a list's own name is its current entry; its label relation names it.
    for (const auto& [list, caption] :
         {std::pair{&Control<QComboBox>(window, "cbxKeySize"), &Control<QLabel>(window, "LKS")},
          std::pair{&Control<QComboBox>(window, "CBP"), &Control<QLabel>(window, "LP")}}) {
        const auto labels =
            QAccessible::queryAccessibleInterface(list)->relations(QAccessible::Label);
        // Each combo must have exactly one label relation, its caption.
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].first->object(), caption);
        EXPECT_EQ(labels[0].first->text(QAccessible::Name), caption->text());
    }
}

TEST_F(KeyManager, AllClearEmptiesBothKeysAndAllSixEdits) {
    Generate(0);
    Control<TLabeledEdit>(window, "PP").setText("public secret");
    Control<TLabeledEdit>(window, "PrP").setText("private secret");
    // The pair is unsaved, so All clear asks, and a yes is scripted.
    prompts.AnswerConfirm(true);
    Click("CL");
    for (const char* edit : {"PE", "PM", "PP", "PrE", "PrM", "PrP"})
        EXPECT_EQ(Text(edit), "") << edit;
    EXPECT_EQ(window.KeyPair().PublicKey().Modulus().GetSize(), 0);
    EXPECT_EQ(window.KeyPair().PublicKey().Exponent().GetSize(), 0);
    EXPECT_EQ(window.KeyPair().PrivateKey().Modulus().GetSize(), 0);
    EXPECT_EQ(window.KeyPair().PrivateKey().Exponent().GetSize(), 0);
    EXPECT_EQ(
        prompts.Messages(),
        QStringList{"The generated key pair has not been saved.\nClear both keys all the same?"});
}

// A generated key lives only in the window until a save succeeds: All clear asks first, naming
// what would be lost, and No keeps both keys.
TEST_F(KeyManager, AllClearAsksBeforeDroppingGeneratedKeysThatWereNotSaved) {
    Generate(0);
    const QStringList generated = Numbers();
    // A save sets a passphrase, scripts the file dialog's answer with the first filter, and clicks
    // the save button.
    const auto save = [&](const char* button, const char* passphrase, const std::string& file) {
        Control<TLabeledEdit>(window, passphrase).setText("p");
        prompts.AnswerFiles({QString::fromStdString(file)}, 1);
        Click(button);
    };
    // Answering No must leave all four numbers as generated.
    const auto clearAnsweringNo = [&] {
        prompts.AnswerConfirm(false);
        Click("CL");
        EXPECT_EQ(Numbers(), generated);
    };
    clearAnsweringNo();
    save("SPK", "PP", File("pair.rp1"));
    clearAnsweringNo();
    // A save that fails keeps the key unsaved.
    save("SPrK", "PrP", File("no/such/folder/pair.rpr1"));
    clearAnsweringNo();
    save("SPrK", "PrP", File("pair.rpr1"));
    // Both keys are now saved, so nothing is asked and no answer is scripted.
    Click("CL");
    EXPECT_EQ(Numbers(), QStringList(4, ""));
    EXPECT_EQ(prompts.Messages(),
              QStringList(
                  {"The generated key pair has not been saved.\nClear both keys all the same?",
                   "The generated private key has not been saved.\nClear both keys all the "
                   "same?",
                   QString::fromStdString("Cannot create file " + File("no/such/folder/pair.rpr1") +
                                          ": No such file or directory"),
                   "The generated private key has not been saved.\nClear both keys all the "
                   "same?"}));

    // Keys loaded from files are held there: nothing to ask.
    Generate(0);
    Control<TLabeledEdit>(window, "PP").setText("p");
    prompts.AnswerFiles({QString::fromStdString(File("pair.rp1"))}, 1);
    Click("LPK");
    Control<TLabeledEdit>(window, "PrP").setText("p");
    prompts.AnswerFiles({QString::fromStdString(File("pair.rpr1"))}, 1);
    Click("LPrK");
    Click("CL");
    // The count stays at four, so clearing keys loaded from files raised no new question.
    EXPECT_EQ(prompts.Messages().size(), 4);
}

TEST_F(KeyManager, AboutButtonAndMenuItemEachOpenAFreshAboutBox) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::function<void()> commands[] = {
        [&] { Click("I"); }, [&] { Control<QAction>(window, "About1").trigger(); }};
    // withOk alternates, so one box is closed with OK and the other without it.
    bool withOk = true;
    for (const auto& command : commands) {
        TAboutSeen seen;
        CloseAboutBoxWhenShown(seen, withOk);
        command();
        // Pending deferred deletions are run, so a box deleted on close is gone before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(seen.modal);
        EXPECT_EQ(seen.title, "Velkora About");
        // A null box pointer shows that the box was destroyed, so each command made a fresh one.
        EXPECT_TRUE(seen.box.isNull());
        withOk = !withOk;
    }
    EXPECT_TRUE(window.findChildren<TVkAB*>().isEmpty());
}

TEST_F(KeyManager, ExitButtonAndMenuItemCloseTheWindow) {
    const std::function<void()> commands[] = {[&] { Click("Ext"); },
                                              [&] { Control<QAction>(window, "Exit1").trigger(); }};
    for (const auto& command : commands) {
        // The window is shown again each round because the previous command hid it.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        command();
        EXPECT_FALSE(window.isVisible());
    }
}

// Help opens the tutorial's own first page, found beside the program, not an index.htm of the
// folder the key manager was started from.
TEST(KeyManagerTutorial, StartsHelpOnTheTutorialsOwnPage) {
    // A decoy index.htm in the current folder must not be the page that opens.
    TempDir elsewhere;
    WriteAllBytes(elsewhere.File("index.htm"), {'<', 'p', '>'});
    TCurrentDirectory inElsewhere(QString::fromStdString(elsewhere.Path().string()));
    TStartedPrograms programs;
    TScriptedPrompts prompts;
    // The window starts programs through programs.Desktop(), so the start is recorded in programs.
    TRSAKM window(prompts, programs.Desktop());
    Control<QAction>(window, "Tutorial1").trigger();
    // The expected page is found beside the program's binary.
    const QString page = QCoreApplication::applicationDirPath() + "/tutorial/index.htm";
    EXPECT_EQ(programs.Started(),
              (std::vector<TStartedPrograms::TStart>{{"Help", QStringList{page}}}));
    EXPECT_TRUE(QFileInfo(page).isFile());
    EXPECT_TRUE(prompts.Shown().empty());
}

} // namespace
