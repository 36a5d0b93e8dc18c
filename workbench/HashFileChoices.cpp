/*
 * Builds two controls for the file-hashing page: a drop-down button that holds a grid of algorithm
 * check boxes, and a checksum field with a result row under it. The button keeps each box paired
 * with its algorithm in boxes_, in the order the algorithms were passed in. Whenever a box
 * toggles, the button relabels itself from Checked() and then emits Changed. The field shows
 * everything through ShowResult: before hashing, what the pasted text is taken for; after hashing,
 * how many files matched. ShowVerdictLook supplies its colour and icon.
 */
#include "workbench/HashFileChoices.h"

#include "ui/Controls.h"
#include "workbench/VerdictLook.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidgetAction>

namespace {

// The box labels, their accessible names and the button text all take this caption, so they read
// alike.
QString Caption(velapp::HashAlgorithm algorithm) {
    return QString::fromStdString(velapp::HashAlgorithmCaption(algorithm));
}

// "AlsoHashWithSHA3_256": the tag, made a name.
QString BoxName(velapp::HashAlgorithm algorithm) {
    return QStringLiteral("AlsoHashWith") +
           QString::fromStdString(velapp::HashAlgorithmTag(algorithm)).replace('-', '_');
}

} // namespace

// Boxes fill the grid row by row, `columns` to a row. With 3 columns, the fifth box (index 4)
// lands at row 4 / 3 = 1, column 4 % 3 = 1.
TAlsoHashWith::TAlsoHashWith(QWidget* parent, std::span<const velapp::HashAlgorithm> algorithms,
                             int columns)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("AlsoHashWith"));
    setAccessibleName(QStringLiteral("Also hash with"));
    setToolTip(QStringLiteral("Each file gets a digest of every algorithm checked as well"));
    // The menu is parented to the button and the boxes' widget to the menu, so Qt deletes them
    // along with the button.
    auto* menu = new QMenu(this);
    auto* boxes = new QWidget(menu);
    auto* grid = new QGridLayout(boxes);
    for (const velapp::HashAlgorithm algorithm : algorithms) {
        auto* box = new QCheckBox(Caption(algorithm), boxes);
        box->setObjectName(BoxName(algorithm));
        box->setAccessibleName(QStringLiteral("Also hash with ") + Caption(algorithm));
        const int at = static_cast<int>(boxes_.size());
        grid->addWidget(box, at / columns, at % columns);
        boxes_.emplace_back(algorithm, box);
        // Qt calls slots in connection order, so the button's text is already updated when
        // listeners of Changed run.
        connect(box, &QCheckBox::toggled, this, &TAlsoHashWith::ShowChecked);
        connect(box, &QCheckBox::toggled, this, &TAlsoHashWith::Changed);
    }
    // A QWidgetAction puts the whole grid into the menu as a single entry instead of one menu item
    // per algorithm.
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(boxes);
    menu->addAction(action);
    setMenu(menu);
    // Sets the first label. New boxes start unchecked, so it reads "Also hash with: nothing else".
    ShowChecked();
}

// Walks boxes_, so the result follows the constructor's order, not the order in which boxes were
// checked.
std::vector<velapp::HashAlgorithm> TAlsoHashWith::Checked() const {
    std::vector<velapp::HashAlgorithm> checked;
    for (const auto& [algorithm, box] : boxes_)
        if (box->isChecked())
            checked.push_back(algorithm);
    return checked;
}

// With two boxes checked, the text becomes "Also hash with: " followed by both captions joined by
// ", ".
void TAlsoHashWith::ShowChecked() {
    QStringList checked;
    for (const velapp::HashAlgorithm algorithm : Checked())
        checked << Caption(algorithm);
    setText(QStringLiteral("Also hash with: ") + (checked.isEmpty()
                                                      ? QStringLiteral("nothing else")
                                                      : checked.join(QStringLiteral(", "))));
}

// Linear search over boxes_. An algorithm not passed to the constructor gives nullptr, which
// callers must handle.
QCheckBox* TAlsoHashWith::Box(velapp::HashAlgorithm algorithm) const {
    for (const auto& [boxAlgorithm, box] : boxes_)
        if (boxAlgorithm == algorithm)
            return box;
    return nullptr;
}

TExpectedChecksumField::TExpectedChecksumField(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), icon_(new QLabel(this)),
      result_(new QLabel(this)) {
    const QString caption = QStringLiteral("Expected checksum");
    setObjectName(QStringLiteral("ExpectedChecksumBox"));
    setAccessibleName(caption);
    auto* label = new QLabel(caption + QLatin1Char(':'), this);
    label->setBuddy(edit_);
    edit_->setObjectName(QStringLiteral("ExpectedChecksum"));
    edit_->setAccessibleName(caption);
    edit_->setPlaceholderText(QStringLiteral("Paste the publisher's checksum"));
    edit_->setToolTip(QStringLiteral(
        "The checksum the file's publisher gives, compared when hashing: hex digits in either "
        "case; its length tells the algorithm, and where several algorithms have that length, "
        "the one chosen"));
    edit_->setClearButtonEnabled(true);
    icon_->setObjectName(QStringLiteral("ExpectedChecksumIcon"));
    icon_->setFixedSize(kVerdictIconSize, kVerdictIconSize);
    result_->setObjectName(QStringLiteral("ExpectedChecksumResult"));
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result_->setWordWrap(true);

    // The field on one row, what it is taken for or its outcome under it, beside its icon.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(edit_, 0, 2);
    layout->addWidget(icon_, 1, 0, Qt::AlignTop);
    layout->addWidget(result_, 1, 1, 1, 2);
    // Only column 2 stretches, so extra width goes to the edit and to the right part of the
    // result, while the label and icon keep their size.
    layout->setColumnStretch(2, 1);
    // Starts plain and empty, which also gives the result and the icon their fallback accessible
    // names.
    ShowResult(TLook::Plain, QString());
}

std::string TExpectedChecksumField::Text() const {
    return edit_->text().toStdString();
}

// Text consisting only of white space counts as empty here, while Text() hands back the text
// untrimmed.
bool TExpectedChecksumField::IsEmpty() const {
    return edit_->text().trimmed().isEmpty();
}

// Empty text clears the row. Text taken for no algorithm shows the shared not-a-checksum message.
// Otherwise the row names the algorithm the text is taken for.
void TExpectedChecksumField::ShowTakenFor(std::optional<velapp::HashAlgorithm> algorithm) {
    if (IsEmpty())
        ShowResult(TLook::Plain, QString());
    else if (!algorithm)
        ShowResult(TLook::Plain, NotAChecksumText());
    else
        ShowResult(TLook::Plain,
                   QStringLiteral("Taken for a %1 checksum: compared when the file is hashed")
                       .arg(Caption(*algorithm)));
}

// Any shortfall counts as no match. With 3 files and 2 matching, the text reads "No match: 1 of 3
// files have another … checksum". A single file gets singular wording either way.
void TExpectedChecksumField::ShowOutcome(velapp::HashAlgorithm algorithm, int matching, int files) {
    const QString caption = Caption(algorithm);
    if (matching == files)
        ShowResult(
            TLook::Match,
            files == 1
                ? QStringLiteral("Match: the file's %1 checksum is the one expected").arg(caption)
                : QStringLiteral("Match: all %1 files have the expected %2 checksum")
                      .arg(files)
                      .arg(caption));
    else
        ShowResult(TLook::NoMatch,
                   files == 1
                       ? QStringLiteral("No match: the file's %1 checksum is not the one expected")
                             .arg(caption)
                       : QStringLiteral("No match: %1 of %2 files have another %3 checksum")
                             .arg(files - matching)
                             .arg(files)
                             .arg(caption));
}

// Plain, Match and NoMatch map onto the shared looks Plain, Passed and Failed. The look is applied
// before the text is set.
void TExpectedChecksumField::ShowResult(TLook look, const QString& text) {
    ShowVerdictLook(*result_, *icon_,
                    look == TLook::Plain   ? TVerdictLook::Plain
                    : look == TLook::Match ? TVerdictLook::Passed
                                           : TVerdictLook::Failed);
    result_->setText(text);
    // An empty result would leave the label without a name, so a fixed name stands in.
    result_->setAccessibleName(text.isEmpty() ? QStringLiteral("Expected checksum result") : text);
    // The icon is named by look alone, so it carries Match or No match for assistive tools even
    // though it shows no words.
    icon_->setAccessibleName(look == TLook::Plain   ? QStringLiteral("Expected checksum result")
                             : look == TLook::Match ? QStringLiteral("Match")
                                                    : QStringLiteral("No match"));
}

QString NotAChecksumText() {
    return QStringLiteral("Not a checksum: give the hex digits of an MD5, SHA-1, SHA-2, SHA-3, "
                          "BLAKE2b or XXH128 digest");
}
