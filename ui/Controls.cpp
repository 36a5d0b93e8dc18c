/*
 * Helpers that make named widgets (object name for lookup, accessible name for screen readers) and
 * place them. Memos and progress bars fill their group box through one vertical layout made on
 * first use and reused, so several controls in a box stack. TToolPanel places buttons at fixed
 * positions and moves right-anchored ones on resize; TLabeledEdit keeps a caption label beside
 * itself in the same parent; TRadioGroup numbers its buttons by item position.
 */
#include "ui/Controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Outside any namespace: the resource initialiser is declared at global scope.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace {

// Buttons sit 12 down and are 42 square, ending at 54 inside the 65-high panel.
constexpr int kButtonSize = 42;
constexpr int kButtonTop = 12;
constexpr int kGlyphSize = 32;
constexpr int kLabelSpacing = 3;

// Returns the box's vertical layout if it has one, so a second control joins the first; a new one
// has 2-pixel margins on the left, right and bottom, none on top, and no spacing.
QVBoxLayout* FillingLayout(QGroupBox* box) {
    if (auto* existing = qobject_cast<QVBoxLayout*>(box->layout()))
        return existing;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(0);
    return layout;
}

} // namespace

QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption, int key) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    // The key is combined with Alt: Qt::Key_O gives Alt+O.
    action->setShortcut(QKeySequence(Qt::ALT | key));
    return action;
}

QIcon ToolIcon(const QString& name) {
    // A function-local static is initialised once, on the first call, so the icon resources are
    // registered before any icon is looked up and later calls skip it.
    static const bool initialised = (InitIconResources(), true);
    Q_UNUSED(initialised);
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    return box;
}

QPlainTextEdit* AddMemo(QGroupBox* box, const char* name, TScrollBars scrollBars, bool readOnly,
                        const QString& accessibleName) {
    auto* memo = new QPlainTextEdit(box);
    memo->setObjectName(QLatin1String(name));
    // An empty accessible name falls back to the box's caption.
    memo->setAccessibleName(accessibleName.isEmpty() ? box->title() : accessibleName);
    memo->setReadOnly(readOnly);
    // Vertical and Both keep the vertical bar always shown; Both also shows the horizontal bar and
    // turns off wrapping, so long lines scroll instead of wrapping.
    if (scrollBars != TScrollBars::None)
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (scrollBars == TScrollBars::Both) {
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    FillingLayout(box)->addWidget(memo);
    return memo;
}

QPlainTextEdit* AddLineMemo(QGroupBox* box, const char* name, int designedHeight, bool readOnly) {
    QPlainTextEdit* memo = AddMemo(box, name, TScrollBars::None, readOnly);
    // AddMemo with None leaves the default policies, so both bars are switched off here for a
    // single line.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->document()->setDocumentMargin(1);
    // One line plus the document margin above and below (1 each) plus the frame on both sides: a
    // 16-pixel line spacing and a 1-pixel frame give 20.
    memo->setMinimumHeight(memo->fontMetrics().lineSpacing() + 2 + 2 * memo->frameWidth());
    // The box's minimum hint includes the memo's minimum height, the layout margins and the
    // caption, so a designed height of 40 with a hint of 46 gives 46.
    box->setFixedHeight(std::max(designedHeight, box->minimumSizeHint().height()));
    return memo;
}

QProgressBar* AddProgressBar(QGroupBox* box, const char* name) {
    auto* bar = new QProgressBar(box);
    bar->setObjectName(QLatin1String(name));
    bar->setAccessibleName(box->title());
    // Callers set progress as a percentage.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    FillingLayout(box)->addWidget(bar);
    return bar;
}

QComboBox* MakeComboBox(QWidget* parent, const char* name, const QStringList& items,
                        const QString& hint, const QString& accessibleName) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    combo->setToolTip(hint);
    combo->setAccessibleName(accessibleName);
    return combo;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(caption);
    // Sized to its text at once, so its width and height can be used for placement before it is
    // shown.
    label->adjustSize();
    return label;
}

QLabel* MakeBuddyLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy) {
    QLabel* label = MakeLabel(parent, name, caption);
    label->setBuddy(buddy);
    return label;
}

TToolPanel::TToolPanel(QWidget* parent, const char* name, int designedWidth)
    : QWidget(parent), designedWidth_(designedWidth) {
    setObjectName(QLatin1String(name));
    setFixedHeight(kHeight);
}

QToolButton* TToolPanel::AddButton(int x, const char* name, const QString& hint,
                                   const QString& icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(ToolIcon(icon));
    button->setIconSize(QSize(kGlyphSize, kGlyphSize));
    // Placed absolutely, with no layout; x is the designed position.
    button->setGeometry(x, kButtonTop, kButtonSize, kButtonSize);
    return button;
}

QToolButton* TToolPanel::AddRightButton(int x, const char* name, const QString& hint,
                                        const QString& icon) {
    QToolButton* button = AddButton(x, name, hint, icon);
    // Stores the distance from the designed right edge: designed width 600 and x 550 keep the
    // button 50 from the right, so at width 800 it moves to 750.
    rightButtons_.emplace_back(button, designedWidth_ - x);
    return button;
}

void TToolPanel::resizeEvent(QResizeEvent* event) {
    // Only right-anchored buttons move; buttons added with AddButton keep their x.
    for (const auto& [button, distance] : rightButtons_)
        button->move(event->size().width() - distance, kButtonTop);
    QWidget::resizeEvent(event);
}

TLabeledEdit::TLabeledEdit(QWidget* parent, const char* name, const QString& caption,
                           const QString& hint)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
    setObjectName(QLatin1String(name));
    setAccessibleName(caption);
    setToolTip(hint);
    setEchoMode(QLineEdit::Password);
    // Typed characters show as "*", whatever the style's own mask character.
    setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    label_->setBuddy(this);
    label_->adjustSize();
}

void TLabeledEdit::SetBounds(int x, int y, int width) {
    // The edit takes its own preferred height; the caption's bottom sits kLabelSpacing above y, so
    // y 100 with a 17-high caption puts it at 80.
    setGeometry(x, y, width, sizeHint().height());
    label_->move(x, y - kLabelSpacing - label_->height());
}

TRadioGroup::TRadioGroup(QWidget* parent, const char* name, const QString& caption,
                         const QStringList& items, int columns, const QString& hint)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    setObjectName(QLatin1String(name));
    // Trimmed so spaces around the caption do not reach screen readers.
    setAccessibleName(caption.trimmed());
    setToolTip(hint);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setAccessibleName(items[i]);
        // A button's id is its item index, which ItemIndex, SetItemIndex and Button rely on;
        // checkedId is -1 while no button is checked.
        buttons_->addButton(button, i);
        // Items fill rows left to right: with 2 columns, item 4 goes to row 2, column 0.
        grid->addWidget(button, i / columns, i % columns);
    }
    connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

int TRadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    // An index with no button finds none, and the selection stays as it was.
    if (QAbstractButton* button = buttons_->button(index))
        button->setChecked(true);
}

QRadioButton* TRadioGroup::Button(int index) const {
    // Null when no button has that index.
    return qobject_cast<QRadioButton*>(buttons_->button(index));
}
