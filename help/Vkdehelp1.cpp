/*
 * Builds the help window (menu, a tool bar with Back and Next, a hidden address band, a
 * TWebBrowser and a status bar) and then opens the given pages or the start page. The combo box
 * CBURL is both the address box and the history. Every address the browser announces through
 * BeforeNavigate2 is found in the list or inserted at index 0, so a higher index is an older page.
 * Back moves to index + 1 and Next to index - 1. Every way of opening a page ends in OpenAddress,
 * which navigates to the combo box's current text. Handlers are routed through RunGuarded or
 * RunHandler with prompts_.
 */
#include "help/Vkdehelp1.h"

#include "help/WebBrowser.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/ProgramStart.h"
#include "ui/StatusBar.h"
#include "workbench/Vkabt.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The designed tool button size in pixels; AddToolButton only ever grows a button past it, never
// shrinks it.
constexpr int kButtonWidth = 32;
constexpr int kButtonHeight = 36;
// Used as the tool bar's icon size, so both Back and Next glyphs draw at 16 by 16.
constexpr int kGlyphSize = 16;
// The address box's minimum height; its layout adds 2 pixels of margin above and below it.
constexpr int kURLBandHeight = 21;

// Makes a fixed-size button with the caption under the icon. It is added to the bar and returned
// so its clicks can be bound.
QToolButton* AddToolButton(QToolBar* bar, const char* name, const QString& caption,
                           const QIcon& image) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setIcon(image);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // Disabled until CWBBeforeNavigate2 finds an older or newer entry in the history to move to.
    button->setEnabled(false);
    // The designed size, wider or taller only where the desktop's font needs the room.
    const QSize needed = button->sizeHint();
    button->setFixedSize(std::max(kButtonWidth, needed.width()),
                         std::max(kButtonHeight, needed.height()));
    bar->addWidget(button);
    return button;
}

// Accepts the main Return key and the keypad's Enter, which Qt reports as a different key.
bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only because the event type was checked first.
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Focus given by the user, not focus coming back with the window or from the drop-down list.
bool IsFocusEntered(const QEvent* event) {
    if (event->type() != QEvent::FocusIn)
        return false;
    // As above, the cast rests on the FocusIn check.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Acts on release, so a press that is dragged off and released elsewhere is not counted as a click
// here.
bool IsLeftClick(const QEvent* event) {
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

} // namespace

// For example, with currentDirectory "/docs" the page is "/docs/index.htm". It must be a regular
// file; a directory of that name falls through to the tutorial page.
QString StartPage(const QString& currentDirectory, const QString& programDirectory) {
    QString here = QDir(currentDirectory).filePath(QStringLiteral("index.htm"));
    if (QFileInfo(here).isFile())
        return here;
    return TutorialPage(programDirectory);
}

// With no pages, FormCreate falls back to StartPage, and a default TDesktop is passed.
TVkH::TVkH(TPrompts& prompts, QWidget* parent) : TVkH(prompts, QStringList(), {}, parent) {}

TVkH::TVkH(TPrompts& prompts, const QStringList& pages, TDesktop desktop, QWidget* parent)
    : QMainWindow(parent), prompts_(prompts) {
    setObjectName(QStringLiteral("VkH"));
    setWindowTitle(QStringLiteral("Velkora Help"));
    // Must be filled before BuildCoolBar, which reads entries 0 and 1 for the Back and Next icons.
    ImageList1 = {ToolIcon(QStringLiteral("back")), ToolIcon(QStringLiteral("next"))};
    BuildMenu();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildCoolBar();
    layout->addWidget(CoolBar1);
    CWB = new TWebBrowser(central);
    CWB->setObjectName(QStringLiteral("CWB"));
    CWB->setAccessibleName(QStringLiteral("Page"));
    // The desktop is taken by value, so its opener can be moved into the browser without touching
    // the caller's copy.
    CWB->SetExternalOpener(std::move(desktop.openLink));
    layout->addWidget(CWB, 1);
    setCentralWidget(central);
    BuildStatusBar();

    // Handlers are connected before FormCreate opens anything, so the first pages' BeforeNavigate2
    // already fills the history list.
    ConnectHandlers();
    resize(717, 480);
    FormCreate(pages);
}

void TVkH::BuildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = AddMenu(MainMenu1, "File1", QStringLiteral("&File"));
    Exit1 = AddMenuItem(File1, "Exit1", QStringLiteral("E&xit"), Qt::Key_X);
    Help1 = AddMenu(MainMenu1, "Help1", QStringLiteral("&Help"));
    About1 = AddMenuItem(Help1, "About1", QStringLiteral("&About..."), Qt::Key_A);
}

// Stacks two bands: the tool bar, and the URL band, which stays hidden until a click on the status
// bar toggles it.
void TVkH::BuildCoolBar() {
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* bands = new QVBoxLayout(CoolBar1);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);

    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(kGlyphSize, kGlyphSize));
    TBBack = AddToolButton(ToolBar1, "TBBack", QStringLiteral("Back"), ImageList1[0]);
    TBForward = AddToolButton(ToolBar1, "TBForward", QStringLiteral("Next"), ImageList1[1]);
    bands->addWidget(ToolBar1);

    URLBand = new QWidget(CoolBar1);
    URLBand->setObjectName(QStringLiteral("URLBand"));
    auto* band = new QHBoxLayout(URLBand);
    band->setContentsMargins(4, 2, 4, 2);
    QLabel* text = MakeLabel(URLBand, "URLBandText", QStringLiteral("URL:"));
    band->addWidget(text);
    CBURL = new QComboBox(URLBand);
    CBURL->setObjectName(QStringLiteral("CBURL"));
    CBURL->setAccessibleName(QStringLiteral("URL"));
    CBURL->setEditable(true);
    // The history is the list; only an announced address enters it, and as typed.
    CBURL->setInsertPolicy(QComboBox::NoInsert);
    // Without this, an editable combo box would complete typed text from the history entries.
    CBURL->setCompleter(nullptr);
    CBURL->setMinimumHeight(kURLBandHeight);
    text->setBuddy(CBURL);
    band->addWidget(CBURL, 1);
    bands->addWidget(URLBand);
    // Both are hidden together; SBHClick shows or hides them as a pair, based on CBURL's state.
    CBURL->hide();
    URLBand->hide();
}

void TVkH::BuildStatusBar() {
    // Its label, not the status bar's message, holds the download line: menu hints never wipe it.
    SBH = new TSimpleStatusBar(this, "SBH", true);
    setStatusBar(SBH);
}

// Handlers are member function pointers, so every event path can share this one guarded call.
void TVkH::Run(THandler handler) {
    RunHandler(prompts_, *this, handler);
}

void TVkH::ConnectHandlers() {
    BindGuarded(prompts_, Exit1, &QAction::triggered, *this, &TVkH::Exit1Click);
    BindGuarded(prompts_, About1, &QAction::triggered, *this, &TVkH::About1Click);
    BindGuarded(prompts_, TBBack, &QToolButton::clicked, *this, &TVkH::TBBackClick);
    BindGuarded(prompts_, TBForward, &QToolButton::clicked, *this, &TVkH::TBForwardClick);
    // Typing opens nothing: a half-typed path is no page, and would fill the history with
    // fragments. The address opens on Enter or when an entry of the list is picked.
    BindGuarded(prompts_, CBURL, &QComboBox::activated, *this, &TVkH::CBURLChange);
    // Each browser signal is wrapped so that its handler also runs under RunGuarded with prompts_.
    connect(CWB, &TWebBrowser::BeforeNavigate2, this, [this](const QString& address) {
        RunGuarded(prompts_, [this, &address] { CWBBeforeNavigate2(address); });
    });
    connect(CWB, &TWebBrowser::ProgressChange, this, [this](qint64 progress, qint64 maximum) {
        RunGuarded(prompts_, [this, progress, maximum] { CWBProgressChange(progress, maximum); });
    });
    // A click on the text area reaches the status bar too: labels let mouse clicks through.
    for (QObject* watched : std::initializer_list<QObject*>{CBURL, CBURL->lineEdit(), SBH})
        watched->installEventFilter(this);
}

// Enter is consumed after it opens the address. Focus and clicks run their handler and are then
// passed on, so the widgets still get them.
bool TVkH::eventFilter(QObject* watched, QEvent* event) {
    const bool addressBox = watched == CBURL || watched == CBURL->lineEdit();
    if (addressBox && IsEnterKey(event)) {
        Run(&TVkH::CBURLKeyDown);
        return true; // the combo box adds nothing to the list by itself
    }
    // Focus from the user opens the current text. IsFocusEntered drops window reactivation and the
    // closing of the drop-down list, so neither of those reopens a page.
    if (addressBox && IsFocusEntered(event))
        Run(&TVkH::CBURLEnter);
    else if (watched == SBH && IsLeftClick(event))
        Run(&TVkH::SBHClick);
    return QMainWindow::eventFilter(watched, event);
}

// Each page is announced in turn and put at index 0. After the pages a, b and c the list reads c,
// b, a with c current, and Back goes to b. A page equal to an earlier one, ignoring case, is not
// added twice.
void TVkH::FormCreate(const QStringList& pages) {
    const QStringList opened =
        pages.isEmpty()
            ? QStringList{StartPage(QDir::currentPath(), QCoreApplication::applicationDirPath())}
            : pages;
    for (const QString& page : opened) {
        CBURL->setEditText(page);
        OpenAddress();
    }
}

// Reads the edit text, so typed text and a picked entry take the same path. TWebBrowser ignores a
// blank address.
void TVkH::OpenAddress() {
    CWB->Navigate(CBURL->currentText());
}

void TVkH::CBURLChange() {
    OpenAddress();
}

void TVkH::CBURLEnter() {
    OpenAddress();
}

void TVkH::CBURLKeyDown() {
    OpenAddress();
}

// Example: with the list [c, b, a], announcing b selects index 1, which enables both Next (1 > 0)
// and Back (1 < 2). Announcing a new address d gives [d, c, b, a] at index 0, with Next off and
// Back on. Older entries are kept even after going back.
void TVkH::CWBBeforeNavigate2(const QString& address) {
    // Addresses are compared without regard to letter case; the list is never reordered.
    int index = CBURL->findText(address, Qt::MatchFixedString);
    if (index < 0) {
        CBURL->insertItem(0, address);
        index = 0;
    }
    CBURL->setCurrentIndex(index);
    TBForward->setEnabled(index > 0);
    TBBack->setEnabled(index < CBURL->count() - 1);
}

// The browser reports only once a file is read, with both values equal to its size, so an empty
// file leaves the earlier line in place. Sizes are divided by 1024 and rounded down: 1500 bytes
// shows as 1 kb.
void TVkH::CWBProgressChange(qint64 progress, qint64 progressMax) {
    if (progress <= 0)
        return;
    SBH->SetSimpleText(QStringLiteral("File %1: download %2 kb form %3 kb.")
                           .arg(CWB->LocationName(), QString::number(progress / 1024),
                                QString::number(progressMax / 1024)));
}

// Back means older, which is the higher index; Next (below) is the lower index.
void TVkH::TBBackClick() {
    ShowHistoryItem(CBURL->currentIndex() + 1);
}

void TVkH::TBForwardClick() {
    ShowHistoryItem(CBURL->currentIndex() - 1);
}

// Out-of-range requests, such as Next at index 0, do nothing. Opening the entry announces it
// again, and CWBBeforeNavigate2 then finds it, selects it and updates the buttons.
void TVkH::ShowHistoryItem(int index) {
    if (index < 0 || index >= CBURL->count())
        return;
    CBURL->setEditText(CBURL->itemText(index));
    OpenAddress();
}

void TVkH::SBHClick() {
    // Toggles the band: if it is hidden now it is shown, otherwise it is hidden.
    const bool show = CBURL->isHidden();
    URLBand->setVisible(show);
    CBURL->setVisible(show);
}

void TVkH::About1Click() {
    TVkAB::Open(this);
}

void TVkH::Exit1Click() {
    close();
}
