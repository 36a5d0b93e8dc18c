// The window's controls, laid out as designed: positions and sizes inside the tool and option
// panels are the designed ones, everything else follows Qt layouts.
#include "workbench/Vkde1.h"

#include "app/CipherMethods.h"
#include "app/DigestFiles.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/FileFilters.h"
#include "ui/Job.h"
#include "ui/JobProgress.h"
#include "ui/KeySize.h"
#include "ui/NewPassphraseField.h"
#include "workbench/AgeRecipientsChoice.h"
#include "workbench/ChecksumTable.h"
#include "workbench/HashFileChoices.h"
#include "workbench/Hs_hf.h"
#include "workbench/ResizeRules.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The tool panels' width in the designed layout; About and Exit keep their distance from its
// right edge.
constexpr int kDesignedPanelWidth = 688;
// The designed combo width: a combo is never narrower, and any extra width moves the later columns
// right.
constexpr int kComboWidth = 110;
// The passphrase edits' designed x, moved by the columns' shift.
constexpr int kPassphraseLeft = 250;
// Designed radio group width, used as a minimum.
constexpr int kRadioGroupWidth = 281;

const QString kHashHint = QStringLiteral("Select modes of operation");

// Captions come in the order of the given algorithms, so radio item i stands for algorithms[i].
QStringList HashAlgorithmCaptions(std::span<const velapp::HashAlgorithm> algorithms) {
    QStringList captions;
    for (const velapp::HashAlgorithm algorithm : algorithms)
        captions << QString::fromStdString(velapp::HashAlgorithmCaption(algorithm));
    return captions;
}

// Names come in CipherMethods order, so the combo's index follows that list.
QStringList CipherMethodNames() {
    QStringList names;
    for (const velapp::CipherMethod& method : velapp::CipherMethods())
        names << QLatin1String(method.name);
    return names;
}

// No margins and no spacing, so the panels stack flush against each other.
QVBoxLayout* StackLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QWidget* MakePage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    return page;
}

// Only the height is fixed; the width follows the page layout.
QWidget* MakeOptionPanel(QWidget* parent, const char* name, int height) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFixedHeight(height);
    return panel;
}

QGroupBox* FixedGroupBox(QWidget* parent, const char* name, const QString& caption, int height) {
    QGroupBox* box = MakeGroupBox(parent, name, caption);
    box->setFixedHeight(height);
    return box;
}

// A group box without caption, holding a radio group on its left and, where given, a choice
// that goes with it on the group's right.
QGroupBox* RadioGroupHolder(QWidget* parent, const char* name, TRadioGroup* group,
                            QWidget* beside = nullptr) {
    // 70 is the designed height; it only grows below when the content needs more.
    QGroupBox* holder = FixedGroupBox(parent, name, QString(), 70);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(2, 2, 2, 2);
    group->setParent(holder);
    // A group with more items than the designed one grows to show them all.
    group->setFixedWidth(std::max(kRadioGroupWidth, group->sizeHint().width()));
    layout->addWidget(group);
    // The choice beside the group gets stretch factor 1 and takes the remaining width; without
    // one, a stretch keeps the group on the left.
    if (beside != nullptr)
        layout->addWidget(beside, 1);
    else
        layout->addStretch();
    // The holder never shrinks below its fixed 70; it grows to its size hint when the group and
    // the choice beside it need more.
    holder->setFixedHeight(std::max(holder->height(), holder->sizeHint().height()));
    return holder;
}

// One tool button: where it sits, its name, hint and glyph, and the window member it becomes.
struct TToolButtonPlace {
    // MakeToolPanel stores the created button into this member of the window, so the window fields
    // are set as the panel is built.
    QToolButton* TVkDE::*member;
    // Designed x inside the panel.
    int x;
    const char* name;
    const char* hint;
    const char* icon;
};

// A tool panel with its buttons from left to right; the last two (About, Exit) keep their
// distance from the panel's right edge.
TToolPanel* MakeToolPanel(TVkDE& window, QWidget* page, const char* name,
                          std::initializer_list<TToolButtonPlace> buttons) {
    auto* panel = new TToolPanel(page, name, kDesignedPanelWidth);
    // The list must hold at least two entries. With the 12 entries of SYPO this gives 10: entries
    // 10 and 11, SYI and SYExit, go to AddRightButton.
    const std::size_t firstRight = buttons.size() - 2;
    std::size_t index = 0;
    for (const TToolButtonPlace& b : buttons) {
        const QString hint = QLatin1String(b.hint);
        const QString icon = QLatin1String(b.icon);
        // The index is compared before it is incremented, so the entry at position firstRight is
        // the first one placed on the right.
        window.*b.member = index++ < firstRight ? panel->AddButton(b.x, b.name, hint, icon)
                                                : panel->AddRightButton(b.x, b.name, hint, icon);
    }
    return panel;
}

// The plain-text group over the cipher-text group, split by a bevelled 4-pixel splitter: the
// splitter, each group and its memo.
std::tuple<QSplitter*, QGroupBox*, QPlainTextEdit*, QGroupBox*, QPlainTextEdit*>
MakeTextPanes(QWidget* page, const char* splitterName, const char* plainBoxName,
              const char* plainName, const char* cipherBoxName, const char* cipherName) {
    // Vertical, so the plain-text group sits above the cipher-text group.
    auto* splitter = new QSplitter(Qt::Vertical, page);
    splitter->setObjectName(QLatin1String(splitterName));
    splitter->setHandleWidth(4);
    // Neither group can be dragged down to zero height.
    splitter->setChildrenCollapsible(false);
    QGroupBox* plainBox = MakeGroupBox(splitter, plainBoxName, QStringLiteral("Plain Text"));
    QPlainTextEdit* plain = AddMemo(plainBox, plainName, TScrollBars::Both);
    QGroupBox* cipherBox =
        MakeGroupBox(splitter, cipherBoxName, QStringLiteral("Cipher Text (Base64 Encoded)"));
    QPlainTextEdit* cipher = AddMemo(cipherBox, cipherName, TScrollBars::Vertical);
    // Base64 is one unbroken run: wrapping at its "/" would look like a line break.
    cipher->setWordWrapMode(QTextOption::WrapAnywhere);
    splitter->addWidget(plainBox);
    splitter->addWidget(cipherBox);
    // The order matches the std::tie at the callers: splitter, plain box, plain memo, cipher box,
    // cipher memo.
    return {splitter, plainBox, plain, cipherBox, cipher};
}

QLabel* PlaceLabel(QWidget* panel, const char* name, int x, int y, const QString& caption) {
    QLabel* label = MakeLabel(panel, name, caption);
    label->move(x, y);
    return label;
}

// The row under the designed controls of the Symmetric page's option panel.
void PlaceUnderControls(QWidget* control, int x, int width) {
    // The y where the designed controls end; the row starts 4 pixels above it and reaches the
    // bottom of the option panel.
    constexpr int kDesignedBottom = 51;
    control->setGeometry(x, kDesignedBottom - 4, width, kSymmetricOptionHeight - kDesignedBottom);
}

// The columns of an option panel, each a caption over a combo box, at their designed x. A combo
// is 110 wide, wider only where the desktop's font needs more room to show its longest item;
// everything right of it moves by as much.
class TOptionColumns {
public:
    explicit TOptionColumns(QWidget* panel) : panel_(panel) {}

    // Where a control designed at `designedX`, right of the columns placed so far, goes.
    int X(int designedX) const { return designedX + shift_; }

    QLabel* AddCaption(const char* name, int designedX, const QString& caption) {
        return PlaceLabel(panel_, name, X(designedX), 6, caption);
    }
    // The caption is the combo's buddy: the list is named by it and linked to it.
    QComboBox* AddCombo(const char* name, int designedX, const QStringList& items,
                        const QString& hint, QLabel* caption) {
        QComboBox* combo = MakeComboBox(panel_, name, items, hint, caption->text());
        caption->setBuddy(combo);
        // The combo takes its size hint when that is wider than 110, so a long item is not cut
        // off.
        const int width = std::max(kComboWidth, combo->sizeHint().width());
        combo->setGeometry(X(designedX), 22, width, combo->sizeHint().height());
        // The shift only grows, because width is never below kComboWidth, and it applies to every
        // control placed afterwards.
        shift_ += width - kComboWidth;
        return combo;
    }

private:
    QWidget* panel_;
    // Extra width of the combos placed so far.
    int shift_ = 0;
};

} // namespace

void TVkDE::BuildMenu() {
    MMVkDE = menuBar();
    MMVkDE->setObjectName(QStringLiteral("MMVkDE"));
    File1 = AddMenu(MMVkDE, "File1", QStringLiteral("&File"));
    Exit1 = AddMenuItem(File1, "Exit1", QStringLiteral("E&xit"), Qt::Key_X);
    Options = AddMenu(MMVkDE, "Options", QStringLiteral("&Options"));
    RSAKM = AddMenuItem(Options, "RSAKM", QStringLiteral("RSA key manager"), Qt::Key_M);
    VerifyChecksumListItem = AddMenuItem(Options, "VerifyChecksumListItem",
                                         QStringLiteral("Verify checksum list..."), Qt::Key_V);
    MoveToAgeItem =
        AddMenuItem(Options, "MoveToAgeItem", QStringLiteral("Move to age..."), Qt::Key_G);
    HashFolderItem =
        AddMenuItem(Options, "HashFolderItem", QStringLiteral("Hash folder..."), Qt::Key_D);
    SaveChecksumListItem = AddMenuItem(Options, "SaveChecksumListItem",
                                       QStringLiteral("Save checksum list..."), Qt::Key_L);
    Help1 = AddMenu(MMVkDE, "Help1", QStringLiteral("&Help"));
    Tutorial1 = AddMenuItem(Help1, "Tutorial1", QStringLiteral("&Tutorial"), Qt::Key_T);
    About1 = AddMenuItem(Help1, "About1", QStringLiteral("&About..."), Qt::Key_A);
}

// The file commands' shortcuts, as desktops have them (Ctrl+O opens, Ctrl+E and Ctrl+D encrypt
// and decrypt), beside the menus' Alt letters. The pages share them: a hidden page's button
// takes no key. The tool tip names the keys after the hint.
void TVkDE::AddCommandShortcuts() {
    // The same key can sit on buttons of different pages; the existing note explains why that
    // works.
    const std::pair<std::vector<QToolButton*>, QKeySequence> shortcuts[] = {
        {{SYSel, ASYSel, HSSel}, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {{SYE, ASYE}, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {{SYD, ASYD}, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {{HSHF}, QKeySequence(Qt::CTRL | Qt::Key_H)},
        {{HSV}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
    };
    for (const auto& [buttons, keys] : shortcuts)
        for (QToolButton* button : buttons) {
            button->setShortcut(keys);
            // The keys are appended to the hint, for example "Select file or file's ... (Ctrl+O)".
            // This needs the buttons the Build*Page functions create, and each call appends them
            // again, so it must run only once.
            button->setToolTip(QStringLiteral("%1 (%2)").arg(
                button->toolTip(), keys.toString(QKeySequence::NativeText)));
        }
}

// The page stacks the tool panel, the option panel, the text panes and the progress box from top
// to bottom; only the panes stretch. PCMain must exist before this runs.
void TVkDE::BuildSymmetricPage() {
    TSS = MakePage("TSS");
    QVBoxLayout* layout = StackLayout(TSS);

    SYPO = MakeToolPanel(
        *this, TSS, "SYPO",
        {{&TVkDE::SYOPT, 8, "SYOPT", "Load plain text...", "open-text"},
         {&TVkDE::SYSPT, 56, "SYSPT", "Save plain text...", "save-text"},
         {&TVkDE::SYOCT, 112, "SYOCT", "Load cipher text...", "open-cipher"},
         {&TVkDE::SYSCT, 160, "SYSCT", "Save cipher text...", "save-cipher"},
         {&TVkDE::SYEPT, 216, "SYEPT", "Encrypt plain text to cipher text...", "encrypt-text"},
         {&TVkDE::SYDCT, 264, "SYDCT", "Decrypt cipher text to plain text...", "decrypt-text"},
         {&TVkDE::SYSel, 320, "SYSel", "Select file or file's ...", "select-files"},
         {&TVkDE::SYE, 368, "SYE", "Encrypt file or file's ...", "encrypt-files"},
         {&TVkDE::SYD, 416, "SYD", "Decrypt file or file's ...", "decrypt-files"},
         {&TVkDE::MoveToAge, 464, "MoveToAge", "Move to age...", "move-to-age"},
         {&TVkDE::SYI, 588, "SYI", "About...", "about"},
         {&TVkDE::SYExit, 636, "SYExit", "Exit...", "exit"}});
    layout->addWidget(SYPO);

    SOP = MakeOptionPanel(TSS, "SOP", kSymmetricOptionHeight);
    // Columns are added left to right, so each combo's extra width moves everything placed after
    // it.
    TOptionColumns columns(SOP);
    SCML = columns.AddCaption("SCML", 8, QStringLiteral("Cipher Method"));
    CBSCM = columns.AddCombo("CBSCM", 8, CipherMethodNames(),
                             QStringLiteral("Set of algorithm of enciphering"), SCML);
    // Priority sits at designed x 128, moved right by any extra width of the cipher combo.
    SYPrLab = columns.AddCaption("SYPrLab", 128, QStringLiteral("Priority"));
    SYPr = columns.AddCombo("SYPr", 128, PriorityItems(), PriorityHint(), SYPrLab);
    SOPP = new TLabeledEdit(SOP, "SOPP", QStringLiteral("Passphrase"),
                            QStringLiteral("The offer, with which is coded the message or file"));
    // The edit starts after the shifted columns and keeps its designed 426 width.
    SOPP->SetBounds(columns.X(kPassphraseLeft), 22, 426);
    // The protection label fills the row below the combos, from x 8 to 16 pixels short of the
    // passphrase edit.
    PlaceUnderControls(SymmetricMethodProtection =
                           MakeLabel(SOP, "SymmetricMethodProtection", QString()),
                       8, SOPP->x() - 16);
    SymmetricMethodProtection->setAccessibleName(QStringLiteral("What the Cipher Method protects"));
    SymmetricMethodProtection->setWordWrap(true);
    SymmetricMethodProtection->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SymmetricPassphraseField = new TNewPassphraseField(
        SOP, SOPP, QStringLiteral("Symmetric"),
        QStringLiteral("It matters when encrypting: decrypting takes the passphrase the files "
                       "were made with."));
    // The passphrase field sits under the edit with the same x and width.
    PlaceUnderControls(SymmetricPassphraseField, SOPP->x(), SOPP->width());
    layout->addWidget(SOP);

    std::tie(SYS, GBSPT, SPT, GBSCT, SCT) =
        MakeTextPanes(TSS, "SYS", "GBSPT", "SPT", "GBSCT", "SCT");
    layout->addWidget(SYS, 1);

    // Fixed 36 pixels high, so the text panes take any extra height.
    GBSYCOM = FixedGroupBox(TSS, "GBSYCOM", QStringLiteral("Complete"), 36);
    PBSY = AddProgressBar(GBSYCOM, "PBSY");
    PBSY->setToolTip(QStringLiteral("Progress"));
    std::tie(SymmetricProgressText, SymmetricCancel) =
        AddJobControls(GBSYCOM, PBSY, "SymmetricProgressText", "SymmetricCancel");
    layout->addWidget(GBSYCOM);

    PCMain->addTab(TSS, QStringLiteral("Symmetric"));
}

void TVkDE::BuildAsymmetricPage() {
    TSA = MakePage("TSA");
    QVBoxLayout* layout = StackLayout(TSA);

    PASYPO = MakeToolPanel(
        *this, TSA, "PASYPO",
        {{&TVkDE::ASYOPT, 8, "ASYOPT", "Load plain text...", "open-text"},
         {&TVkDE::ASYSPT, 56, "ASYSPT", "Save plain text...", "save-text"},
         {&TVkDE::ASYOCT, 112, "ASYOCT", "Load cipher text...", "open-cipher"},
         {&TVkDE::ASYSCT, 160, "ASYSCT", "Save cipher text...", "save-cipher"},
         {&TVkDE::ASYEPT, 216, "ASYEPT", "Encrypt plain text to cipher text...", "encrypt-text"},
         {&TVkDE::ASYDCT, 264, "ASYDCT", "Decrypt cipher text to plain text...", "decrypt-text"},
         {&TVkDE::ASYLPK, 320, "ASYLPK", "Load public key...", "public-key"},
         {&TVkDE::ASYLPrK, 368, "ASYLPrK", "Load private key...", "private-key"},
         {&TVkDE::ASYSel, 424, "ASYSel", "Select file or file's ...", "select-files"},
         {&TVkDE::ASYE, 472, "ASYE", "Encrypt file or file's ...", "encrypt-files"},
         {&TVkDE::ASYD, 520, "ASYD", "Decrypt file or file's ...", "decrypt-files"},
         {&TVkDE::ASYI, 588, "ASYI", "About...", "about"},
         {&TVkDE::ASYExit, 636, "ASYExit", "Exit...", "exit"}});
    // The key-dependent buttons start disabled; this function does not enable them again.
    for (QToolButton* needsKey : {ASYEPT, ASYDCT, ASYE, ASYD})
        needsKey->setEnabled(false);
    layout->addWidget(PASYPO);

    // 89 pixels leave room for the two passphrase edits at y 22 and 64.
    ASOP = MakeOptionPanel(TSA, "ASOP", 89);
    TOptionColumns columns(ASOP);
    ASYKSLab = columns.AddCaption("ASYKSLab", 8, QStringLiteral("Key Size"));
    CBASKS = columns.AddCombo("CBASKS", 8, KeySizeItems(),
                              QStringLiteral("Set of the size of a key"), ASYKSLab);
    ASYPrLab = columns.AddCaption("ASYPrLab", 128, QStringLiteral("Priority"));
    ASYPr = columns.AddCombo("ASYPr", 128, PriorityItems(), PriorityHint(), ASYPrLab);
    ASOPP = new TLabeledEdit(ASOP, "ASOPP", QStringLiteral("Public Key Passphrase"),
                             QStringLiteral("The offer, with which is coded the Public Key"));
    ASOPP->SetBounds(columns.X(kPassphraseLeft), 22, 426);
    ASOPPr = new TLabeledEdit(ASOP, "ASOPPr", QStringLiteral("Private Key Passphrase"),
                              QStringLiteral("The offer, with which is coded the Private key"));
    // The private-key edit sits under the public-key one, at the same shifted x.
    ASOPPr->SetBounds(columns.X(kPassphraseLeft), 64, 426);
    // The status labels sit in the left column under the combos, at y 48 and 64.
    ASYST1 = PlaceLabel(ASOP, "ASYST1", 8, 48, QStringLiteral("Public key is absent!"));
    ASYST2 = PlaceLabel(ASOP, "ASYST2", 8, 64, QStringLiteral("Private key is absent!"));
    // Both status texts are shown in red through the label palette's WindowText role.
    for (QLabel* status : {ASYST1, ASYST2}) {
        QPalette absent = status->palette();
        absent.setColor(QPalette::WindowText, Qt::red);
        status->setPalette(absent);
    }
    layout->addWidget(ASOP);
    // The age recipient choice sits between the option panel and the text panes, and its method
    // changes go to AsymmetricMethodChanged.
    layout->addWidget(AsymmetricMethodChoice = new TAgeRecipientsChoice(TSA));
    connect(AsymmetricMethodChoice, &TAgeRecipientsChoice::MethodChanged, this,
            &TVkDE::AsymmetricMethodChanged);

    std::tie(ASYS, GBASPT, ASPT, GBASCT, ASCT) =
        MakeTextPanes(TSA, "ASYS", "GBASPT", "ASPT", "GBASCT", "ASCT");
    layout->addWidget(ASYS, 1);

    GBASYCOM = FixedGroupBox(TSA, "GBASYCOM", QStringLiteral("Complete"), 36);
    PBASY = AddProgressBar(GBASYCOM, "PBASY");
    std::tie(AsymmetricProgressText, AsymmetricCancel) =
        AddJobControls(GBASYCOM, PBASY, "AsymmetricProgressText", "AsymmetricCancel");
    layout->addWidget(GBASYCOM);

    PCMain->addTab(TSA, QStringLiteral("Asymmetric"));
}

void TVkDE::BuildHashPage() {
    TSH = MakePage("TSH");
    QVBoxLayout* layout = StackLayout(TSH);

    HSP = MakeToolPanel(
        *this, TSH, "HSP",
        {{&TVkDE::HSOM, 8, "HSOM", "Load message...", "open-text"},
         {&TVkDE::HSSM, 56, "HSSM", "Save message...", "save-text"},
         {&TVkDE::HSOMD, 112, "HSOMD", "Load verisimilar message digest...", "open-digest"},
         {&TVkDE::HSSMD, 160, "HSSMD", "Save message digest...", "save-digest"},
         {&TVkDE::HSH, 216, "HSH", "Hash message...", "hash-message"},
         {&TVkDE::HSV, 264, "HSV", "Verify verisimilar message digest...", "verify-digest"},
         {&TVkDE::HSSel, 320, "HSSel", "Select file or file's ...", "select-files"},
         {&TVkDE::HSHF, 368, "HSHF", "Hash file or file's ...", "hash-files"},
         {&TVkDE::VerifyChecksumList, 416, "VerifyChecksumList", "Verify checksum list...",
          "verify-list"},
         {&TVkDE::HashFolder, 464, "HashFolder", "Hash folder...", "hash-folder"},
         {&TVkDE::SaveChecksumList, 520, "SaveChecksumList", "Save checksum list...", "save-list"},
         {&TVkDE::HSI, 588, "HSI", "About...", "about"},
         {&TVkDE::HSExit, 636, "HSExit", "Exit...", "exit"}});
    // The strings page is shown first, so only its tools start enabled; Verify waits for a message
    // edit, and the file tools wait for TSHSHide.
    for (QToolButton* later : {HSV, HSSel, HSHF, VerifyChecksumList, HashFolder, SaveChecksumList})
        later->setEnabled(false);
    layout->addWidget(HSP);

    PCHash = new QTabWidget(TSH);
    PCHash->setObjectName(QStringLiteral("PCHash"));
    // Tabs on the east side, so the inner pages sit to the right of their content.
    PCHash->setTabPosition(QTabWidget::East);
    // PCHashChange compares widgets, not indexes, so this tab order does not matter to it.
    PCHash->addTab(BuildHashStringsPage(), QStringLiteral("Hashing strings"));
    PCHash->addTab(BuildHashFilesPage(), QStringLiteral("Hashing files"));
    layout->addWidget(PCHash, 1);

    PCMain->addTab(TSH, QStringLiteral("Hash"));
}

QWidget* TVkDE::BuildHashStringsPage() {
    TSHS = MakePage("TSHS");
    QVBoxLayout* layout = StackLayout(TSHS);
    // Items follow AllHashAlgorithms, the order ShowMessageDigest relies on when it casts the
    // index.
    rgHashMethod =
        new TRadioGroup(TSHS, "rgHashMethod", QStringLiteral(" Hash Algorithm "),
                        HashAlgorithmCaptions(velapp::AllHashAlgorithms()), 4, kHashHint);
    // An item is selected from the start, so the index is never negative when it is used.
    rgHashMethod->SetItemIndex(0);
    GBHSH = RadioGroupHolder(TSHS, "GBHSH", rgHashMethod);
    layout->addWidget(GBHSH);
    GBHSM = MakeGroupBox(TSHS, "GBHSM", QStringLiteral("Message"));
    HSM = AddMemo(GBHSM, "HSM", TScrollBars::Both);
    layout->addWidget(GBHSM, 1);
    GBHSMD = MakeGroupBox(TSHS, "GBHSMD", QStringLiteral("Message Digest"));
    MD = AddLineMemo(GBHSMD, "MD", 40, true);
    layout->addWidget(GBHSMD);
    GBV = MakeGroupBox(TSHS, "GBV", QStringLiteral("Verisimilar Message Digest"));
    MV = AddLineMemo(GBV, "MV", 40);
    // Stays disabled until the first message edit.
    MV->setEnabled(false);
    layout->addWidget(GBV);
    return TSHS;
}

QWidget* TVkDE::BuildHashFilesPage() {
    TSHF = MakePage("TSHF");
    QVBoxLayout* layout = StackLayout(TSHF);
    // Items follow FileHashAlgorithms, which ExpectedChecksumAlgorithm indexes with the same
    // position.
    rgHFHA = new TRadioGroup(TSHF, "rgHFHA", QStringLiteral(" Hash Algorithm "),
                             HashAlgorithmCaptions(FileHashAlgorithms()), 4, kHashHint);
    rgHFHA->SetItemIndex(0);
    // Beside the radio group, so that the checksum table below keeps room for its rows.
    auto* choices = new QWidget;
    auto* choicesLayout = new QVBoxLayout(choices);
    choicesLayout->setContentsMargins(4, 2, 0, 0);
    choicesLayout->setSpacing(2);
    // Offers the same algorithm list as the radio group.
    AlsoHashWith = new TAlsoHashWith(choices, FileHashAlgorithms(), 4);
    choicesLayout->addWidget(AlsoHashWith, 0, Qt::AlignLeft);
    ExpectedChecksum = new TExpectedChecksumField(choices);
    choicesLayout->addWidget(ExpectedChecksum);
    choicesLayout->addStretch();
    GBHF = RadioGroupHolder(TSHF, "GBHF", rgHFHA, choices);
    layout->addWidget(GBHF);
    // The results memo keeps the designed 91 pixels.
    GBHFR = FixedGroupBox(TSHF, "GBHFR", QStringLiteral("Results"), 91);
    CBHFR = AddMemo(GBHFR, "CBHFR", TScrollBars::Vertical, true);
    layout->addWidget(GBHFR);
    GBH = MakeGroupBox(TSHF, "GBH", QStringLiteral("Hash"));
    MH = AddLineMemo(GBH, "MH", 40, true);
    layout->addWidget(GBH);
    ChecksumResults = MakeChecksumTable(TSHF);
    // The page's other groups keep their heights at the designed size; the table takes the rest.
    ChecksumResults->setMinimumHeight(ChecksumResults->horizontalHeader()->sizeHint().height());
    layout->addWidget(ChecksumResults, 1);
    ChecksumSummary = MakeLabel(TSHF, "ChecksumSummary", QString());
    ChecksumSummary->setAccessibleName(QStringLiteral("Checksum list summary"));
    ChecksumSummary->setContentsMargins(4, 2, 4, 2);
    // The summary text can be selected and copied with the mouse.
    ChecksumSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ChecksumSummary);
    GBHFC = FixedGroupBox(TSHF, "GBHFC", QStringLiteral("Complete"), 36);
    PBHF = AddProgressBar(GBHFC, "PBHF");
    std::tie(HashFilesProgressText, HashFilesCancel) =
        AddJobControls(GBHFC, PBHF, "HashFilesProgressText", "HashFilesCancel");
    layout->addWidget(GBHFC);
    return TSHF;
}

void TVkDE::BuildLogPanel() {
    // The log panel is made without a parent; it gets a place in the window elsewhere.
    GBLP = FixedGroupBox(nullptr, "GBLP", QStringLiteral("Log Panel"), 45);
    CBLP = MakeComboBox(GBLP, "CBLP", {}, QString(), GBLP->title());
    // The combo spans the box's width at this moment, 21 pixels high, under the caption.
    CBLP->setGeometry(0, 16, GBLP->width(), 21);
}

void TVkDE::BuildDialogs() {
    // Each filter is built once and shared by all the dialogs that use it.
    const QString text = TextFilesFilter();
    const QString allFiles = AllFilesFilter();
    const QString symmetricFiles = SymmetricFilesFilter();
    const QString cipherText = CipherTextFilter();
    const QString rsaText = RsaTextFilter();
    const QString publicKey = KeyFileFilter(false);
    const QString privateKey = KeyFileFilter(true);
    const QString digest = DigestFilter();
    // Every dialog gets the window as parent and the shared prompts; multiSelect defaults to
    // false, so only the selection dialogs allow several files.
    const auto make = [this](const char* name, TFileDialog::TKind kind, const char* title,
                             const QString& filter, const char* defaultExt,
                             bool multiSelect = false) {
        auto* dialog = new TFileDialog(this, prompts_, kind, QLatin1String(title), filter,
                                       QLatin1String(defaultExt), multiSelect);
        dialog->setObjectName(QLatin1String(name));
        return dialog;
    };
    using K = TFileDialog;
    ODSYPT = make("ODSYPT", K::Open, "Open Plain Text", text, "txt");
    SDSYPT = make("SDSYPT", K::Save, "Save Plain Text As...", text, "txt");
    ODSYCT = make("ODSYCT", K::Open, "Open Cipher Text", cipherText, "vd64");
    SDSYCT = make("SDSYCT", K::Save, "Save Cipher Text As...", cipherText, "vd64");
    ODSYOF = make("ODSYOF", K::Open, "Select file or file's", symmetricFiles, "*", true);
    MoveToAgeDialog =
        make("MoveToAgeDialog", K::Open, "Move to age", LegacyFilesFilter(), "*", true);
    ODASYPT = make("ODASYPT", K::Open, "Open Plain Text", text, "txt");
    SDASYPT = make("SDASYPT", K::Save, "Save Plain Text As...", text, "txt");
    ODASYCT = make("ODASYCT", K::Open, "Open Cipher Text", rsaText, "rsa");
    SDASYCT = make("SDASYCT", K::Save, "Save Cipher Text As...", rsaText, "rsa");
    ODASYOF = make("ODASYOF", K::Open, "Select file or file's", allFiles, "*", true);
    ODASYOPK = make("ODASYOPK", K::Open, "Load Public Key file's", publicKey, "rp5");
    ODASYOPrK = make("ODASYOPrK", K::Open, "Load Private Key file's", privateKey, "rpr5");
    ODM = make("ODM", K::Open, "Open Message", text, "txt");
    SDM = make("SDM", K::Save, "Save Message As...", text, "txt");
    // Both digest dialogs share one filter, whose 1-based index HSOMD and rgHashMethodClick map to
    // the radio items.
    ODVMD = make("ODVMD", K::Open, "Open Verisimilar Message Digest", digest, "md5");
    SDMD = make("SDMD", K::Save, "Save Message Digest As...", digest, "md5");
    ODHSEL = make("ODHSEL", K::Open, "Select file or file's ", allFiles, "*", true);
    ChecksumListDialog =
        make("ChecksumListDialog", K::Open, "Verify checksum list", allFiles, "*", true);
    // A folder chooser needs no filter, so the filter is empty.
    HashFolderDialog = make("HashFolderDialog", K::ChooseFolder, "Hash folder", QString(), "*");
    SaveChecksumListDialog =
        make("SaveChecksumListDialog", K::Save, "Save checksum list", allFiles, "*");
}
