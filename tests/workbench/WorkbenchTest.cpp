// The workbench window as a whole: controls and their defaults, menus, dialogs, resize rules,
// the empty-passphrase confirmation, the about box, exit.
#include "support/AboutBox.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"

#include "app/CipherMethods.h"
#include "support/MenuExpectations.h"
#include "ui/Controls.h"
#include "ui/Job.h"
#include "workbench/ChecksumTable.h"
#include "workbench/JobRequests.h"
#include "workbench/Vkabt.h"
#include "workbench/Vkde1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <map>

namespace {

const QStringList kPriorities = {"Idle",   "Lowest",  "Lower",       "Normal",
                                 "Higher", "Highest", "TimeCritical"};

// Each test builds a fresh window. The prompts are declared first, so they are constructed before
// the window that receives them and destroyed after it, because members are destroyed in reverse
// order.
class Workbench : public testing::Test {
protected:
    // Turns the Control lookup into a pointer so checks can chain calls on it. T defaults to
    // QWidget for checks that need only geometry or accessibility.
    template <class T = QWidget> T* Find(const QString& name) { return &Control<T>(window, name); }
    // Tests that measure geometry or send keys call this first. A failing ASSERT inside this void
    // helper returns only from Show, so the calling test carries on and reports its own failures.
    void Show() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Collects the texts in index order, so an equality check also fails on a reordered list.
    QStringList Items(const QString& combo) {
        QStringList items;
        auto* box = Find<QComboBox>(combo);
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    TScriptedPrompts prompts;
    TVkDE window{prompts};
};

// Checks the state a freshly built window starts in, before any show, resize or user action.
TEST_F(Workbench, StartsWithTheDesignedChoices) {
    EXPECT_EQ(window.windowTitle(), "Velkora Deluxe Edition");
    // DES is index 2 in the list below, which is why the cipher-text dialogs start with their
    // third filter entry.
    EXPECT_EQ(Find<QComboBox>("CBSCM")->currentText(), "DES");
    EXPECT_EQ(Items("CBSCM"),
              QStringList({"Blowfish", "Blowfish (CBC)", "DES", "DES (CBC)", "Triple DES",
                           "Triple DES (CBC)", "Rijndael", "Rijndael (CBC)", "age (passphrase)"}));
    // Both pages' Priority lists must offer the same seven levels and start on "Normal".
    for (const char* priority : {"SYPr", "ASYPr"}) {
        EXPECT_EQ(Items(priority), kPriorities);
        EXPECT_EQ(Find<QComboBox>(priority)->currentText(), "Normal");
    }
    EXPECT_EQ(Items("CBASKS"), QStringList({"128", "256", "512", "768", "1024"}));
    EXPECT_EQ(Find<QComboBox>("CBASKS")->currentText(), "512");
    EXPECT_EQ(Find<QComboBox>("CBLP")->count(), 0);

    EXPECT_EQ(Find<QTabWidget>("PCMain")->currentWidget(), Find("TSS"));
    EXPECT_EQ(Find<QTabWidget>("PCMain")->tabPosition(), QTabWidget::South);
    EXPECT_EQ(Find<QTabWidget>("PCHash")->currentWidget(), Find("TSHS"));
    EXPECT_EQ(Find<QTabWidget>("PCHash")->tabPosition(), QTabWidget::East);
    // Collects tab captions in index order, so both the captions and the tab order are checked.
    const auto tabs = [](QTabWidget* pages) {
        QStringList texts;
        for (int i = 0; i < pages->count(); ++i)
            texts << pages->tabText(i);
        return texts;
    };
    EXPECT_EQ(tabs(&Control<QTabWidget>(window, "PCMain")),
              QStringList({"Symmetric", "Asymmetric", "Hash", "Signatures"}));
    EXPECT_EQ(tabs(&Control<QTabWidget>(window, "PCHash")),
              QStringList({"Hashing strings", "Hashing files"}));

    EXPECT_EQ(Find<TRadioGroup>("rgHashMethod")->ItemIndex(), 0);
    // The title is compared exactly, including its leading and trailing spaces.
    EXPECT_EQ(Find<TRadioGroup>("rgHashMethod")->title(), " Hash Algorithm ");
    EXPECT_EQ(Find<TRadioGroup>("rgHFHA")->ItemIndex(), 0);
    EXPECT_EQ(Find<TRadioGroup>("rgHFHA")->Button(1)->text(), "SHA-1");
    EXPECT_EQ(Find<TRadioGroup>("rgHashMethod")->Button(3)->text(), "ELF");

    // Both key-status labels start red, as neither key is loaded.
    for (const char* status : {"ASYST1", "ASYST2"})
        EXPECT_EQ(Find<QLabel>(status)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Find<QLabel>("ASYST1")->text(), "Public key is absent!");
    EXPECT_EQ(Find<QLabel>("ASYST2")->text(), "Private key is absent!");
    EXPECT_EQ(Find<QLineEdit>("SOPP")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Find<QPlainTextEdit>("MV")->isEnabled());
    EXPECT_TRUE(Find<QPlainTextEdit>("MD")->isReadOnly());
    // Every progress bar anywhere in the window must use a 0 to 100 range. This passes trivially
    // if there are none.
    for (auto* bar : window.findChildren<QProgressBar*>()) {
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
    }
}

// Every tool button: panel, designed x, name, hint, enabled at start.
struct TToolButtonRow {
    // Object name of the tool panel that must directly parent the button.
    const char* panel;
    // Designed left edge within a 688-wide panel. Values of 588 and above mark About and Exit,
    // which are anchored to the right edge instead.
    int x;
    const char* name;
    const char* hint;
    // Whether the button is enabled right after construction. The asymmetric encrypt and decrypt
    // commands and several hashing commands start disabled.
    bool enabled;
};
// Every tool button on the three command panels, listed in panel order and left to right.
const TToolButtonRow kToolButtons[] = {
    {"SYPO", 8, "SYOPT", "Load plain text...", true},
    {"SYPO", 56, "SYSPT", "Save plain text...", true},
    {"SYPO", 112, "SYOCT", "Load cipher text...", true},
    {"SYPO", 160, "SYSCT", "Save cipher text...", true},
    {"SYPO", 216, "SYEPT", "Encrypt plain text to cipher text...", true},
    {"SYPO", 264, "SYDCT", "Decrypt cipher text to plain text...", true},
    {"SYPO", 320, "SYSel", "Select file or file's ...", true},
    {"SYPO", 368, "SYE", "Encrypt file or file's ...", true},
    {"SYPO", 416, "SYD", "Decrypt file or file's ...", true},
    {"SYPO", 464, "MoveToAge", "Move to age...", true},
    {"SYPO", 588, "SYI", "About...", true},
    {"SYPO", 636, "SYExit", "Exit...", true},
    {"PASYPO", 8, "ASYOPT", "Load plain text...", true},
    {"PASYPO", 56, "ASYSPT", "Save plain text...", true},
    {"PASYPO", 112, "ASYOCT", "Load cipher text...", true},
    {"PASYPO", 160, "ASYSCT", "Save cipher text...", true},
    {"PASYPO", 216, "ASYEPT", "Encrypt plain text to cipher text...", false},
    {"PASYPO", 264, "ASYDCT", "Decrypt cipher text to plain text...", false},
    {"PASYPO", 320, "ASYLPK", "Load public key...", true},
    {"PASYPO", 368, "ASYLPrK", "Load private key...", true},
    {"PASYPO", 424, "ASYSel", "Select file or file's ...", true},
    {"PASYPO", 472, "ASYE", "Encrypt file or file's ...", false},
    {"PASYPO", 520, "ASYD", "Decrypt file or file's ...", false},
    {"PASYPO", 588, "ASYI", "About...", true},
    {"PASYPO", 636, "ASYExit", "Exit...", true},
    {"HSP", 8, "HSOM", "Load message...", true},
    {"HSP", 56, "HSSM", "Save message...", true},
    {"HSP", 112, "HSOMD", "Load verisimilar message digest...", true},
    {"HSP", 160, "HSSMD", "Save message digest...", true},
    {"HSP", 216, "HSH", "Hash message...", true},
    {"HSP", 264, "HSV", "Verify verisimilar message digest...", false},
    {"HSP", 320, "HSSel", "Select file or file's ...", false},
    {"HSP", 368, "HSHF", "Hash file or file's ...", false},
    {"HSP", 416, "VerifyChecksumList", "Verify checksum list...", false},
    {"HSP", 464, "HashFolder", "Hash folder...", false},
    {"HSP", 520, "SaveChecksumList", "Save checksum list...", false},
    {"HSP", 588, "HSI", "About...", true},
    {"HSP", 636, "HSExit", "Exit...", true},
};

// The file commands' shortcuts, which the tool tip names after the hint.
const std::map<std::string, QString> kCommandShortcuts = {
    {"SYSel", "Ctrl+O"}, {"ASYSel", "Ctrl+O"}, {"HSSel", "Ctrl+O"},
    {"SYE", "Ctrl+E"},   {"ASYE", "Ctrl+E"},   {"SYD", "Ctrl+D"},
    {"ASYD", "Ctrl+D"},  {"HSHF", "Ctrl+H"},   {"HSV", "Ctrl+Shift+V"},
};

TEST_F(Workbench, ToolButtonsSitWhereDesignedWithTheirHints) {
    Show();
    // Widening the window by 100 makes the panels wider than designed. Right-anchored buttons then
    // land somewhere other than their designed x, which tells anchoring apart from a fixed
    // position.
    window.resize(window.width() + 100, window.height());
    for (const TToolButtonRow& row : kToolButtons) {
        SCOPED_TRACE(row.name);
        auto* panel = Find(row.panel);
        // Brings the page holding the panel to the front before its button's geometry is checked.
        Control<QTabWidget>(window, "PCMain").setCurrentWidget(panel->parentWidget());
        auto* button = Find<QToolButton>(row.name);
        ASSERT_EQ(button->parentWidget(), panel);
        const auto shortcut = kCommandShortcuts.find(row.name);
        // A button missing from the shortcut map must have no shortcut at all, so it is compared
        // against an empty string.
        const QString keys = shortcut == kCommandShortcuts.end() ? QString() : shortcut->second;
        EXPECT_EQ(button->shortcut().toString(), keys);
        const QString hint = QString::fromLatin1(row.hint);
        // For example, SYE's tool tip reads "Encrypt file or file's ... (Ctrl+E)". A button
        // without keys shows the bare hint.
        EXPECT_EQ(button->toolTip(), keys.isEmpty() ? hint : hint + " (" + keys + ")");
        // The accessible name is the bare hint, never with the keys appended.
        EXPECT_EQ(button->accessibleName(), row.hint);
        EXPECT_EQ(button->isEnabled(), row.enabled);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->size(), QSize(42, 42));
        EXPECT_EQ(button->y(), 12);
        // About and Exit keep their distance from the right edge of a 688-wide panel.
        const int x = row.x < 588 ? row.x : panel->width() - (688 - row.x);
        EXPECT_EQ(button->x(), x);
        EXPECT_EQ(panel->height(), 65);
    }
}

// Checks every file dialog's kind, title, filter, entry count, default extension, multi-selection
// and preselected entry.
TEST_F(Workbench, DialogsKeepTheirDesignedSettings) {
    const QString text = "Text files|*.txt|All files|*.*";
    const QString all = "All files|*.*";
    const QString symmetricFiles = "All files|*.*|age files|*.age";
    const QString digest = "MD5 hashsum files|*.md5|SHA-1 hashsum files|*.sha1|"
                           "LMD hashsum files|*.lmd|ELF hashsum files|*.elf|"
                           "SHA-256 hashsum files|*.sha256|SHA-512 hashsum files|*.sha512|"
                           "SHA3-256 hashsum files|*.sha3-256|SHA3-512 hashsum files|*.sha3-512|"
                           "BLAKE2b hashsum files|*.b2|XXH128 hashsum files|*.xxh128";
    // One expected dialog. An empty filter means only the entry count is checked, because those
    // filters are too long to spell out here.
    const struct {
        const char* name;
        TFileDialog::TKind kind;
        const char* title;
        QString filter;
        int entries;
        const char* defaultExt;
        bool multiSelect;
    } dialogs[] = {
        {"ODSYPT", TFileDialog::Open, "Open Plain Text", text, 2, "txt", false},
        {"SDSYPT", TFileDialog::Save, "Save Plain Text As...", text, 2, "txt", false},
        {"ODSYCT", TFileDialog::Open, "Open Cipher Text", {}, 10, "vd64", false},
        {"SDSYCT", TFileDialog::Save, "Save Cipher Text As...", {}, 10, "vd64", false},
        {"ODSYOF", TFileDialog::Open, "Select file or file's", symmetricFiles, 2, "*", true},
        {"ODASYPT", TFileDialog::Open, "Open Plain Text", text, 2, "txt", false},
        {"SDASYPT", TFileDialog::Save, "Save Plain Text As...", text, 2, "txt", false},
        {"ODASYCT", TFileDialog::Open, "Open Cipher Text",
         "RSA files|*.rsa|Text files (Base64 Encoded)|*.txt", 2, "rsa", false},
        {"SDASYCT", TFileDialog::Save, "Save Cipher Text As...", {}, 2, "rsa", false},
        {"ODASYOF", TFileDialog::Open, "Select file or file's", all, 1, "*", true},
        {"ODASYOPK", TFileDialog::Open, "Load Public Key file's", {}, 5, "rp5", false},
        {"ODASYOPrK", TFileDialog::Open, "Load Private Key file's", {}, 5, "rpr5", false},
        {"ODM", TFileDialog::Open, "Open Message", text, 2, "txt", false},
        {"SDM", TFileDialog::Save, "Save Message As...", text, 2, "txt", false},
        {"ODVMD", TFileDialog::Open, "Open Verisimilar Message Digest", digest, 10, "md5", false},
        {"SDMD", TFileDialog::Save, "Save Message Digest As...", digest, 10, "md5", false},
        {"ODHSEL", TFileDialog::Open, "Select file or file's ", all, 1, "*", true},
        {"MoveToAgeDialog", TFileDialog::Open, "Move to age", {}, 9, "*", true},
    };
    for (const auto& expected : dialogs) {
        SCOPED_TRACE(expected.name);
        auto* dialog = window.findChild<TFileDialog*>(expected.name);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Kind(), expected.kind);
        EXPECT_EQ(dialog->Title(), expected.title);
        // Dialogs whose expected filter is empty skip the exact filter comparison.
        if (!expected.filter.isEmpty()) {
            EXPECT_EQ(dialog->Filter(), expected.filter);
        }
        EXPECT_EQ(dialog->FilterEntries().size(), expected.entries);
        EXPECT_EQ(dialog->DefaultExt(), expected.defaultExt);
        EXPECT_EQ(dialog->MultiSelect(), expected.multiSelect);
        // The DES cipher-text entry is preselected, as the cipher method is DES.
        const bool cipherText = QStringList({"ODSYCT", "SDSYCT"}).contains(expected.name);
        EXPECT_EQ(dialog->FilterIndex(), cipherText ? 3 : 1);
    }
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYCT").FilterEntries()[2].description,
              "DES files  (Base64 Encoded)");
    // Entry 8 counted from zero is the plain text filter, and the age armor filter follows it at
    // entry 9.
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYCT").FilterEntries()[8].pattern, "*.txt");
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYCT").FilterEntries()[9].description,
              "age files (ASCII armor)");
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYCT").FilterEntries()[9].pattern, "*.age");
    EXPECT_EQ(Control<TFileDialog>(window, "MoveToAgeDialog").FilterEntries()[3].description,
              "DES (CBC) files");
    // The nine Move to age entries end with the all-files pattern at entry 8.
    EXPECT_EQ(Control<TFileDialog>(window, "MoveToAgeDialog").FilterEntries()[3].pattern, "*.vdc");
    EXPECT_EQ(Control<TFileDialog>(window, "MoveToAgeDialog").FilterEntries()[8].pattern, "*.*");
    EXPECT_EQ(Control<TFileDialog>(window, "ODASYOPK").FilterEntries()[4].description,
              "RSA public key files(1024 bit's)");
    EXPECT_EQ(Control<TFileDialog>(window, "ODASYOPrK").FilterEntries()[0].pattern, "*.rpr1");
}

TEST_F(Workbench, ChoosingACipherMethodPreselectsItsCipherTextFilter) {
    // setCurrentIndex does not emit activated, which Qt emits only for user choices. The test
    // therefore emits it by hand, as the window reacts to activated.
    Control<QComboBox>(window, "CBSCM").setCurrentIndex(7);
    emit Control<QComboBox>(window, "CBSCM").activated(7);
    // Index 7, "Rijndael (CBC)", selects filter entry 8. For the eight classic methods the filter
    // index is the combo index plus one.
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYCT").FilterIndex(), 8);
    EXPECT_EQ(Control<TFileDialog>(window, "SDSYCT").FilterIndex(), 8);
    // Only the selected filter moves. The save dialog's default extension stays "vd64".
    EXPECT_EQ(Control<TFileDialog>(window, "SDSYCT").DefaultExt(), "vd64");

    // age's armor comes after "Text files".
    Control<QComboBox>(window, "CBSCM").setCurrentIndex(velapp::kAgeMethod);
    emit Control<QComboBox>(window, "CBSCM").activated(velapp::kAgeMethod);
    // age selects entry 10 rather than the next number, because entry 9 in 1-based counting is
    // "Text files" with *.txt.
    EXPECT_EQ(Control<TFileDialog>(window, "ODSYCT").FilterIndex(), 10);
    EXPECT_EQ(Control<TFileDialog>(window, "SDSYCT").FilterIndex(), 10);
}

// Ctrl+O selects files on the page showing; no command key is a menu item's.
TEST_F(Workbench, CommandShortcutsActOnThePageShowingAndLeaveTheMenusTheirs) {
    Show();
    // The window is made active because window-level shortcuts fire only while their window is
    // active.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const char* page : {"TSS", "TSA"}) {
        Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, page));
        // Scripts the next file dialog to be cancelled, so pressing Ctrl+O opens a dialog without
        // choosing any file.
        prompts.CancelFileDialog();
        // Records the dialog count so the wait below detects only the dialog this key press opens.
        const std::size_t before = prompts.DialogsShown().size();
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        // A shortcut clicks its button as a pressed key would, a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.DialogsShown().size() > before; }));
    }
    // Exactly two dialogs, one per page and in page order. This shows Ctrl+O reached only the
    // showing page's Select button.
    ASSERT_EQ(prompts.DialogsShown().size(), 2u);
    EXPECT_EQ(prompts.DialogsShown()[0].name, "ODSYOF");
    EXPECT_EQ(prompts.DialogsShown()[1].name, "ODASYOF");

    // Gathers the shortcut of every action in the window, which covers all the menu items.
    QStringList menuKeys;
    for (const QAction* action : window.findChildren<QAction*>())
        if (!action->shortcut().isEmpty())
            menuKeys << action->shortcut().toString();
    // Confirms that menu shortcuts were actually collected, so the negative checks below cannot
    // pass on an empty list.
    EXPECT_TRUE(menuKeys.contains("Alt+V"));
    // No command key may also belong to a menu item, so each key press has a single owner.
    for (const auto& [name, keys] : kCommandShortcuts)
        EXPECT_FALSE(menuKeys.contains(keys)) << name;
}

TEST_F(Workbench, MenuItemsAndTheirShortcuts) {
    // Each row gives the menu's object name and title, then the item's object name, text and
    // shortcut.
    ExpectMenuItems(
        window,
        {
            {"File1", "&File", "Exit1", "E&xit", "Alt+X"},
            {"Options", "&Options", "RSAKM", "RSA key manager", "Alt+M"},
            {"Options", "&Options", "VerifyChecksumListItem", "Verify checksum list...", "Alt+V"},
            {"Options", "&Options", "MoveToAgeItem", "Move to age...", "Alt+G"},
            {"Options", "&Options", "HashFolderItem", "Hash folder...", "Alt+D"},
            {"Options", "&Options", "SaveChecksumListItem", "Save checksum list...", "Alt+L"},
            {"Options", "&Options", "VerifySignatureItem", "Verify signature...", "Alt+I"},
            {"Options", "&Options", "VerifyDownloadItem", "Verify download...", "Alt+W"},
            {"Options", "&Options", "SignFilesItem", "Sign files...", "Alt+N"},
            {"Options", "&Options", "NewSigningKeyItem", "New signing key...", "Alt+K"},
            {"Help1", "&Help", "Tutorial1", "&Tutorial", "Alt+T"},
            {"Help1", "&Help", "About1", "&About...", "Alt+A"},
        });
    EXPECT_EQ(window.menuBar()->objectName(), "MMVkDE");
    // Added entries come after the specified one.
    EXPECT_EQ(Control<QMenu>(window, "Options").actions(),
              QList<QAction*>({&Control<QAction>(window, "RSAKM"),
                               &Control<QAction>(window, "VerifyChecksumListItem"),
                               &Control<QAction>(window, "MoveToAgeItem"),
                               &Control<QAction>(window, "HashFolderItem"),
                               &Control<QAction>(window, "SaveChecksumListItem"),
                               &Control<QAction>(window, "VerifySignatureItem"),
                               &Control<QAction>(window, "VerifyDownloadItem"),
                               &Control<QAction>(window, "SignFilesItem"),
                               &Control<QAction>(window, "NewSigningKeyItem")}));
}

TEST_F(Workbench, EveryControlCanBeFoundByItsAccessibleName) {
    // Every named widget must carry an accessible name, apart from Qt's internal children, two
    // exempted group boxes and containers.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Names starting with "qt_" belong to Qt's own helper widgets.
        const bool named = !control->objectName().isEmpty() &&
                           !control->objectName().startsWith("qt_") &&
                           control->objectName() != "GBHSH" && control->objectName() != "GBHF";
        // Containers are exempt: splitters, tab widgets, menus, tool panels, and the named tab
        // pages and option panels.
        const bool container =
            control->inherits("QSplitter") || control->inherits("QTabWidget") ||
            control->inherits("QMenuBar") || control->inherits("QMenu") ||
            control->inherits("TToolPanel") ||
            QString("TSS TSA TSH TSHS TSHF SOP ASOP").split(' ').contains(control->objectName());
        if (named && !container) {
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << control->objectName().toStdString();
        }
    }
    // Accessible names are words, not object names. For example, ASOPPr is "Private Key
    // Passphrase".
    const struct {
        const char* name;
        const char* accessible;
    } examples[] = {{"HSH", "Hash message..."},
                    {"HSM", "Message"},
                    {"MD", "Message Digest"},
                    {"SOPP", "Passphrase"},
                    {"CBSCM", "Cipher Method"},
                    {"CBLP", "Log Panel"},
                    {"ASOPPr", "Private Key Passphrase"}};
    for (const auto& example : examples)
        EXPECT_EQ(Find(example.name)->accessibleName(), example.accessible);
}

TEST_F(Workbench, PlainTextGroupsFollowTheResizeRule) {
    Show();
    // The symmetric page is 447 high once shown.
    EXPECT_EQ(Control<QWidget>(window, "TSS").height(), 447);
    // The option panel is 30 higher than designed (81, not 51), for the row under its controls.
    EXPECT_EQ(Find("GBSPT")->height(), 130);
    // The passphrase edit stretches to end 8 px short of its option panel's right edge.
    EXPECT_EQ(Control<TLabeledEdit>(window, "SOPP").width(),
              Control<QWidget>(window, "SOP").width() - Control<TLabeledEdit>(window, "SOPP").x() -
                  8);
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSA"));
    EXPECT_EQ(Control<QWidget>(window, "TSA").height(), 447);
    // The asymmetric page is just as high, but its plain text group gets 126, so its fixed part
    // differs.
    EXPECT_EQ(Find("GBASPT")->height(), 126);
    EXPECT_EQ(Control<TLabeledEdit>(window, "ASOPPr").width(),
              Control<QWidget>(window, "ASOP").width() -
                  Control<TLabeledEdit>(window, "ASOPPr").x() - 8);
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSS"));

    Control<QWidget>(window, "TSS").resize(Control<QWidget>(window, "TSS").width(), 420);
    EXPECT_EQ(Find("GBSPT")->height(), 117);

    // The user may move the border until the next resize applies the rule again.
    const QList<int> sizes = Control<QSplitter>(window, "SYS").sizes();
    // The first pane gets 110 and the second gets the rest, so the splitter's total height stays
    // the same.
    Control<QSplitter>(window, "SYS").setSizes({110, sizes[0] + sizes[1] - 110});
    EXPECT_EQ(Find("GBSPT")->height(), 110);
    // Any window resize reapplies the rule and discards the 110 the user chose.
    window.resize(window.width() + 40, window.height() + 20);
    EXPECT_EQ(Find("GBSPT")->height(), (Control<QWidget>(window, "TSS").height() - 186) / 2);
    EXPECT_EQ(Control<TLabeledEdit>(window, "SOPP").width(),
              Control<QWidget>(window, "SOP").width() - Control<TLabeledEdit>(window, "SOPP").x() -
                  8);
    // The log combo fills its group's full width.
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").width(),
              Control<QGroupBox>(window, "GBLP").width());
    EXPECT_EQ(window.minimumWidth(), 704);
}

// The rows added to the "Hashing files" page leave the checksum table room for a few rows of
// results, and the specified groups keep their heights.
TEST_F(Workbench, HashingFilesTableShowsSeveralRowsAtTheDesignedSize) {
    Show();
    Control<QTabWidget>(window, "PCMain").setCurrentWidget(&Control<QWidget>(window, "TSH"));
    Control<QTabWidget>(window, "PCHash").setCurrentWidget(&Control<QWidget>(window, "TSHF"));
    // The results table on the Hashing files page.
    auto& table = Control<QTableWidget>(window, "ChecksumResults");
    constexpr int kRows = 3;
    // Fills three failed rows with 64-character digests, which is long content for the table to
    // hold.
    for (int row = 0; row < kRows; ++row)
        AddChecksumRow(table, {QStringLiteral("file%1.bin").arg(row),
                               {},
                               QStringLiteral("SHA256"),
                               QString(64, '0'),
                               QString(64, '1'),
                               velapp::CheckStatus::FAILED,
                               {}});
    // Lets the table lay out the new rows before their positions are read.
    QApplication::processEvents();
    // The last row's bottom edge must lie inside the viewport, so all three rows show without
    // scrolling.
    EXPECT_LE(table.rowViewportPosition(kRows - 1) + table.rowHeight(kRows - 1),
              table.viewport()->height());
    EXPECT_EQ(Find("GBHFR")->height(), 91);
    EXPECT_EQ(Find("GBHFC")->height(), 36);
    // The hashing-files group keeps at least 70 px for the table.
    EXPECT_GE(Find("GBHF")->height(), 70);
}

// Combos are 110 wide at their designed x unless the desktop's font needs more room for their
// longest item; what lies right of a wider combo moves by as much.
TEST_F(Workbench, OptionPanelsShowEveryComboItemWhole) {
    Show();
    const struct {
        const char* label;
        const char* combo;
        int x;
    } columns[] = {{"SCML", "CBSCM", 8},
                   {"SYPrLab", "SYPr", 128},
                   {"ASYKSLab", "CBASKS", 8},
                   {"ASYPrLab", "ASYPr", 128}};
    // How far the current panel row has been pushed right by earlier combos wider than 110.
    int shift = 0;
    for (const auto& column : columns) {
        SCOPED_TRACE(column.combo);
        auto* combo = Find<QComboBox>(column.combo);
        // An x of 8 starts a new option panel, so the shift resets.
        if (column.x == 8)
            shift = 0;
        // Labels sit at y 6 and combos at y 22, both at their designed x plus the current shift.
        EXPECT_EQ(Find(column.label)->pos(), QPoint(column.x + shift, 6));
        EXPECT_EQ(combo->pos(), QPoint(column.x + shift, 22));
        EXPECT_GE(combo->width(), 110);
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
        // Asks the style for the edit field rectangle, the room the text actually gets inside the
        // frame and arrow.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, combo);
        EXPECT_GE(text.width(), widest);
        // For example, a 130-wide CBSCM adds 20, so SYPr and its label move to x 148.
        shift += combo->width() - 110;
        // After the second combo, the passphrase edit sits at 250 plus both combos' extra width.
        if (column.x == 128) {
            EXPECT_EQ(column.combo == QString("SYPr") ? Control<TLabeledEdit>(window, "SOPP").x()
                                                      : Control<TLabeledEdit>(window, "ASOPP").x(),
                      250 + shift);
        }
    }
    // The private-key passphrase lines up with the public one on the asymmetric panel.
    EXPECT_EQ(Control<TLabeledEdit>(window, "ASOPPr").x(),
              Control<TLabeledEdit>(window, "ASOPP").x());
}

TEST_F(Workbench, EmptyPassphraseConfirmation) {
    // A single space counts as a passphrase, so no prompt appears and the call returns true.
    Control<TLabeledEdit>(window, "SOPP").setText(" ");
    EXPECT_TRUE(window.ConfirmPassphrase(Control<TLabeledEdit>(window, "SOPP"), kPassphraseAbsent));
    EXPECT_TRUE(prompts.Shown().empty());

    // An empty passphrase asks for confirmation, and the scripted "no" makes the call return
    // false.
    Control<TLabeledEdit>(window, "SOPP").clear();
    prompts.AnswerConfirm(false);
    EXPECT_FALSE(
        window.ConfirmPassphrase(Control<TLabeledEdit>(window, "SOPP"), kPassphraseAbsent));
    // The scripted "yes" lets the call go on. The message comes from the kind passed, not from the
    // edit.
    prompts.AnswerConfirm(true);
    EXPECT_TRUE(
        window.ConfirmPassphrase(Control<TLabeledEdit>(window, "ASOPP"), kPublicPassphraseAbsent));
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].kind, TScriptedPrompts::Confirmation);
    // Each prompt ends with " \n Continue?" after the absent-passphrase text.
    EXPECT_EQ(prompts.Messages(), QStringList({"Passphrase is absent! \n Continue?",
                                               "Public Key Passphrase is absent! \n Continue?"}));
    // Neither confirmation writes to the log panel.
    EXPECT_EQ(Control<QComboBox>(window, "CBLP").count(), 0);
}

TEST_F(Workbench, EachAboutCommandOpensAFreshAboutBoxThatIsGoneAfterClosing) {
    Show();
    // Every place the About command can be started from: the Help menu and the four pages'
    // buttons.
    const std::function<void()> commands[] = {
        [&] { Control<QAction>(window, "About1").trigger(); },
        [&] { Control<QToolButton>(window, "SYI").click(); },
        [&] { Control<QToolButton>(window, "ASYI").click(); },
        [&] { Control<QToolButton>(window, "HSI").click(); },
        [&] { Control<QToolButton>(window, "SignaturesAbout").click(); },
    };
    // Alternates closing the box with its Ok button and with its close box, so both ways are
    // covered.
    bool withOk = true;
    for (const auto& command : commands) {
        TAboutSeen seen;
        // Arranges for the next About box to be recorded and then closed once it shows.
        CloseAboutBoxWhenShown(seen, withOk);
        command();
        // Processes pending deleteLater requests, so a box scheduled for deletion is destroyed
        // before the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(seen.modal);
        EXPECT_EQ(seen.title, "Velkora About");
        EXPECT_EQ(seen.modules,
                  QStringList({"Velkora Deluxe Edition v.2.10.00",
                               "Velkora RSA key manager v.2.10.00", "Velkora Help v.2.10.00"}));
        // The recorded box pointer must be null by now, so each command made its own box and none
        // outlived its closing.
        EXPECT_TRUE(seen.box.isNull());
        withOk = !withOk; // the close box does what "Ok!" does
    }
    // No About box is left as a child of the window.
    EXPECT_TRUE(window.findChildren<TVkAB*>().isEmpty());
}

TEST(AboutBox, HasTheDesignedSizeAndTexts) {
    TVkAB box(nullptr);
    // Equal minimum and maximum sizes fix the box at 540 by 370.
    EXPECT_EQ(box.minimumSize(), QSize(540, 370));
    EXPECT_EQ(box.maximumSize(), QSize(540, 370));
    EXPECT_EQ(Control<QLabel>(box, "LVkDE").text(), "Velkora Deluxe Edition");
    EXPECT_EQ(Control<QGroupBox>(box, "GBS").title(), "Support:");
    EXPECT_EQ(Control<QGroupBox>(box, "GBMI").title(), "Modules informations:");
    EXPECT_EQ(Control<QPushButton>(box, "AOK").text(), "Ok!");
    EXPECT_EQ(Control<QPushButton>(box, "AOK").size(), QSize(75, 25));
    // The support text holds four lines.
    EXPECT_EQ(Control<QPlainTextEdit>(box, "MS").toPlainText().split('\n').size(), 4);
    EXPECT_TRUE(Control<QPlainTextEdit>(box, "MS").isReadOnly());
    // The modules list never takes keyboard focus.
    EXPECT_EQ(Control<QPlainTextEdit>(box, "MMI").focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(Control<QLabel>(box, "IL").pixmap().isNull());
}

TEST_F(Workbench, ExitClosesTheWindowFromEachPlace) {
    const std::function<void()> commands[] = {
        [&] { Control<QAction>(window, "Exit1").trigger(); },
        [&] { Control<QToolButton>(window, "SYExit").click(); },
        [&] { Control<QToolButton>(window, "ASYExit").click(); },
        [&] { Control<QToolButton>(window, "HSExit").click(); },
        [&] { Control<QToolButton>(window, "SignaturesExit").click(); },
    };
    for (const auto& command : commands) {
        // Shows the window again each time, because the previous command hid it.
        Show();
        command();
        // Each exit command leaves the window hidden.
        EXPECT_FALSE(window.isVisible());
    }
}

} // namespace

// Each page's jobs run at the priority chosen in that page's own Priority list, taken when the
// job starts; the other page's choice has no say.
TEST_F(Workbench, EachPagesJobsTakeThePriorityOfItsOwnList) {
    // Pairs each index with its mirror image, so the two lists mostly differ. For example, index 0
    // pairs with 6, giving Idle against TimeCritical. Only index 3 matches itself, where both are
    // Normal.
    for (int index = 0; index < Control<QComboBox>(window, "SYPr").count(); ++index) {
        const int other = Control<QComboBox>(window, "SYPr").count() - 1 - index;
        // Both lists are set before any request is built, so each request must read its priority
        // when it is made.
        Control<QComboBox>(window, "SYPr").setCurrentIndex(index);
        Control<QComboBox>(window, "ASYPr").setCurrentIndex(other);
        const QThread::Priority symmetric = PriorityFromIndex(index);
        const QThread::Priority asymmetric = PriorityFromIndex(other);
        // Every symmetric request takes SYPr's level, and every asymmetric request takes ASYPr's
        // level, regardless of the other list.
        EXPECT_EQ(window.SymmetricFileRequest().priority, symmetric) << index;
        EXPECT_EQ(window.SymmetricTextRequest(true).priority, symmetric) << index;
        EXPECT_EQ(window.SymmetricTextRequest(false).priority, symmetric) << index;
        EXPECT_EQ(window.AsymmetricFileRequest(true).priority, asymmetric) << index;
        EXPECT_EQ(window.AsymmetricTextRequest(false).priority, asymmetric) << index;
    }
}
