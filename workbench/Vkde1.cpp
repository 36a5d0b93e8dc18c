/*
 * Builds the workbench window and wires its commands. The constructor builds the menu, the pages,
 * the log panel, the job views and the dialogs, connects the handlers, and then applies the
 * starting choices in FormCreate. Each handler is run through the guard helpers with the window's
 * prompts. The window's event filter catches resizes of the log group and of the two cipher pages
 * and lays them out again. The first show fits the window so that its pages get the designed
 * height.
 */
#include "workbench/Vkde1.h"

#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/FileDialog.h"
#include "ui/FileFilters.h"
#include "ui/NewPassphraseField.h"
#include "ui/ProgramStart.h"
#include "ui/Prompts.h"
#include "workbench/FileOutputs.h"
#include "workbench/ResizeRules.h"
#include "workbench/Vkabt.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both for the starting resize and as the minimum width set on the first show.
constexpr int kWindowWidth = 704;
// The height that showEvent gives the Symmetric page, whatever the style's chrome around it.
constexpr int kDesignedPageHeight = 447;

// Gives the plain-text group of a page its height by the rule; the cipher-text group takes the
// rest of the splitter.
void SplitTextGroups(QSplitter& splitter, int pageHeight, int fixedHeights) {
    // Clamped at zero so a page shorter than its fixed parts gives no negative size; the handle
    // width is taken out so the two sizes fill the splitter. Example: a 300-high splitter with a
    // 5-pixel handle and a plain height of 120 leaves 175 for cipher text.
    const int plain = std::max(0, PlainTextHeight(pageHeight, fixedHeights));
    const int rest = splitter.height() - splitter.handleWidth() - plain;
    splitter.setSizes({plain, std::max(0, rest)});
}

} // namespace

TVkDE::TVkDE(TPrompts& prompts, TDesktop desktop, QWidget* parent)
    : QMainWindow(parent), prompts_(prompts), desktop_(std::move(desktop)) {
    setObjectName(QStringLiteral("VkDE"));
    setWindowTitle(QStringLiteral("Velkora Deluxe Edition"));
    BuildMenu();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PCMain = new QTabWidget(central);
    PCMain->setObjectName(QStringLiteral("PCMain"));
    PCMain->setTabPosition(QTabWidget::South);
    BuildSymmetricPage();
    BuildAsymmetricPage();
    BuildHashPage();
    BuildSignaturesPage();
    AddCommandShortcuts();
    PCMain->setCurrentWidget(TSS);
    layout->addWidget(PCMain, 1);
    BuildLogPanel();
    layout->addWidget(GBLP);
    setCentralWidget(central);

    // The job views, dialogs and handlers refer to the pages' widgets, so they are made only after
    // the pages exist.
    BuildJobViews();
    BuildDialogs();
    ConnectHandlers();
    ConnectJobControls();
    resize(kWindowWidth, 572); // the designed outer size; showEvent fits the pages to 447
    // FormCreate runs after the handlers are connected, so its index changes reach the slots
    // connected to currentIndexChanged.
    FormCreate();
}

void TVkDE::Run(THandler handler) {
    RunHandler(prompts_, *this, handler);
}

void TVkDE::Bind(QAbstractButton* button, THandler handler) {
    BindGuarded(prompts_, button, &QAbstractButton::clicked, *this, handler);
}

void TVkDE::Bind(QAction* action, THandler handler) {
    BindGuarded(prompts_, action, &QAction::triggered, *this, handler);
}

void TVkDE::ConnectHandlers() {
    Bind(Exit1, &TVkDE::Exit1Click);
    Bind(RSAKM, &TVkDE::RSAKMClick);
    Bind(VerifyChecksumListItem, &TVkDE::VerifyChecksumListClick);
    Bind(MoveToAgeItem, &TVkDE::MoveToAgeClick);
    Bind(Tutorial1, &TVkDE::Tutorial1Click);
    Bind(About1, &TVkDE::About1Click);
    // The About and Exit buttons of the three tool panels share the menu items' handlers.
    for (QAbstractButton* about : {SYI, ASYI, HSI})
        Bind(about, &TVkDE::About1Click);
    for (QAbstractButton* exit : {SYExit, ASYExit, HSExit})
        Bind(exit, &TVkDE::Exit1Click);
    // activated is emitted only for a user's choice; the currentIndexChanged connection below also
    // catches changes made in code.
    BindGuarded(prompts_, CBSCM, &QComboBox::activated, *this, &TVkDE::CBSCMChange);
    // Whoever sets the method (the user, a file given on the command line), its description
    // follows.
    connect(CBSCM, &QComboBox::currentIndexChanged, this, &TVkDE::ShowMethodProtection);
    // The filter turns these widgets' resize events into the layout handlers in eventFilter.
    for (QWidget* resized : std::initializer_list<QWidget*>{GBLP, TSS, TSA})
        resized->installEventFilter(this);

    Bind(SYOPT, &TVkDE::SYOPTClick);
    Bind(SYSPT, &TVkDE::SYSPTClick);
    Bind(SYOCT, &TVkDE::SYOCTClick);
    Bind(SYSCT, &TVkDE::SYSCTClick);
    Bind(SYEPT, &TVkDE::SYEPTClick);
    Bind(SYDCT, &TVkDE::SYDCTClick);
    Bind(SYSel, &TVkDE::SYSelClick);
    Bind(SYE, &TVkDE::SYEClick);
    Bind(SYD, &TVkDE::SYDClick);
    Bind(MoveToAge, &TVkDE::MoveToAgeClick);

    BindGuarded(prompts_, CBASKS, &QComboBox::activated, *this, &TVkDE::CBASKSChange);
    Bind(ASYOPT, &TVkDE::ASYOPTClick);
    Bind(ASYSPT, &TVkDE::ASYSPTClick);
    Bind(ASYOCT, &TVkDE::ASYOCTClick);
    Bind(ASYSCT, &TVkDE::ASYSCTClick);
    Bind(ASYEPT, &TVkDE::ASYEPTClick);
    Bind(ASYDCT, &TVkDE::ASYDCTClick);
    Bind(ASYLPK, &TVkDE::ASYLPKClick);
    Bind(ASYLPrK, &TVkDE::ASYLPrKClick);
    Bind(ASYSel, &TVkDE::ASYSelClick);
    Bind(ASYE, &TVkDE::ASYEClick);
    Bind(ASYD, &TVkDE::ASYDClick);

    Bind(HSOM, &TVkDE::HSOMClick);
    Bind(HSSM, &TVkDE::HSSMClick);
    Bind(HSOMD, &TVkDE::HSOMDClick);
    Bind(HSSMD, &TVkDE::HSSMDClick);
    Bind(HSH, &TVkDE::HSHClick);
    Bind(HSV, &TVkDE::HSVClick);
    Bind(HSSel, &TVkDE::HSSelClick);
    Bind(HSHF, &TVkDE::HSHFClick);
    Bind(VerifyChecksumList, &TVkDE::VerifyChecksumListClick);
    ConnectChecksumCommands();
    BindGuarded(prompts_, HSM, &QPlainTextEdit::textChanged, *this, &TVkDE::HSMChange);
    BindGuarded(prompts_, rgHashMethod, &TRadioGroup::Clicked, *this, &TVkDE::rgHashMethodClick);
    // Starts shownHashPage_ at the subpage shown now, before any tab change reaches PCHashChange.
    shownHashPage_ = PCHash->currentWidget();
    // currentChanged passes an index, so it is wrapped in a lambda and run through the guard
    // instead of through Bind.
    connect(PCHash, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded(prompts_, [this, index] { PCHashChange(index); }); });
}

void TVkDE::FormCreate() {
    // The plain-text groups get their heights when their pages get theirs (TSSResize,
    // TSAResize).
    CBSCM->setCurrentIndex(2);
    CBSCMChange();
    SYPr->setCurrentIndex(3);
    ASYPr->setCurrentIndex(3);
    // Sizes the log list to its group before any resize event has arrived.
    FormResize();
    CBASKS->setCurrentIndex(2);
}

void TVkDE::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs once: later shows keep whatever size the user has given the window.
    if (designedSizeSet_)
        return;
    // The chrome around the pages (menu, tabs, frames) depends on the desktop's style and font;
    // the window is sized so that its pages have the designed height.
    designedSizeSet_ = true;
    // Example: an outer height of 572 with TSS at 420 gives 572 + 447 - 420 = 599.
    const int height = this->height() + kDesignedPageHeight - TSS->height();
    setMinimumSize(kWindowWidth, height - 1);
    resize(kWindowWidth, height);
}

bool TVkDE::eventFilter(QObject* watched, QEvent* event) {
    // Only resize events are acted on; every event still goes on to the base filter, so none is
    // consumed here.
    if (event->type() == QEvent::Resize) {
        // The log panel follows the window's width through its group box.
        if (watched == GBLP)
            Run(&TVkDE::FormResize);
        else if (watched == TSS)
            Run(&TVkDE::TSSResize);
        else if (watched == TSA)
            Run(&TVkDE::TSAResize);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TVkDE::FormResize() {
    // Only the width follows the group; the combo keeps its own height.
    CBLP->resize(GBLP->width(), CBLP->height());
}

void TVkDE::TSSResize() {
    SplitTextGroups(*SYS, TSS->height(), kSymmetricFixedHeights);
    // The passphrase edit is widened from its x position to the options panel's width, and the
    // new-passphrase field then takes the edit's width.
    SOPP->resize(PassphraseWidth(SOP->width(), SOPP->x()), SOPP->height());
    SymmetricPassphraseField->resize(SOPP->width(), SymmetricPassphraseField->height());
}

void TVkDE::TSAResize() {
    SplitTextGroups(*ASYS, TSA->height(), kAsymmetricFixedHeights);
    ASOPP->resize(PassphraseWidth(ASOP->width(), ASOPP->x()), ASOPP->height());
    // Both passphrase edits take the same options panel width, each from its own x position.
    ASOPPr->resize(PassphraseWidth(ASOP->width(), ASOPPr->x()), ASOPPr->height());
}

void TVkDE::Log(const QString& line) {
    AddLogLine(line);
    // Selecting the last item shows the newest line in the combo; AddLogLine leaves the selection
    // as it was.
    CBLP->setCurrentIndex(CBLP->count() - 1);
}

void TVkDE::AddLogLine(const QString& line) {
    CBLP->addItem(line);
}

void TVkDE::ClearLog() {
    CBLP->clear();
}

bool TVkDE::ConfirmPassphrase(const QLineEdit& passphrase, const QString& message) {
    return ::ConfirmPassphrase(prompts_, passphrase.text(), message);
}

bool TVkDE::ConfirmOutputs(const TFileDialog& selection,
                           const std::function<QString(const QString&)>& outputName) {
    // Clashes are checked first and refuse outright; only then may existing outputs be replaced
    // after a Yes.
    const TOutputCheck check = CheckOutputs(selection.Files(), outputName);
    if (!check.clashes.isEmpty()) {
        prompts_.Warn(OutputClashWarning(check.clashes));
        return false;
    }
    // When no output exists, no question is asked.
    return check.existing.isEmpty() || prompts_.Confirm(ReplaceOutputsQuestion(check.existing));
}

void TVkDE::Exit1Click() {
    close();
}

void TVkDE::RSAKMClick() {
    // Starts the key manager by its program name, with no arguments.
    desktop_.startProgram(QStringLiteral("velkeys"), {});
}

void TVkDE::Tutorial1Click() {
    StartTutorial(desktop_.startProgram);
}

void TVkDE::About1Click() {
    TVkAB::Open(this);
}

void TVkDE::CBSCMChange() {
    // Both the open and the save cipher-text dialogs filter on the entry that fits the chosen
    // method.
    const int filter = CipherTextFilterIndex(CBSCM->currentIndex());
    ODSYCT->SetFilterIndex(filter);
    SDSYCT->SetFilterIndex(filter);
}
