#include "workbench/HashFileChoices.h"

#include "ui/Controls.h"
#include "workbench/VerdictLook.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QString Caption(velapp::HashAlgorithm algorithm) {
    return QString::fromStdString(velapp::HashAlgorithmCaption(algorithm));
}

// "AlsoHashWithSHA3_256": the tag, made a name.
QString BoxName(velapp::HashAlgorithm algorithm) {
    return QStringLiteral("AlsoHashWith") +
           QString::fromStdString(velapp::HashAlgorithmTag(algorithm)).replace('-', '_');
}

} // namespace

TAlsoHashWith::TAlsoHashWith(QWidget* parent, std::span<const velapp::HashAlgorithm> algorithms,
                             int columns)
    : QGroupBox(QStringLiteral(" Also hash with "), parent) {
    setObjectName(QStringLiteral("AlsoHashWith"));
    setAccessibleName(QStringLiteral("Also hash with"));
    setToolTip(QStringLiteral("Each file gets a digest of every algorithm checked as well"));
    setFlat(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 4, 0);
    for (const velapp::HashAlgorithm algorithm : algorithms) {
        auto* box = new QCheckBox(Caption(algorithm), this);
        box->setObjectName(BoxName(algorithm));
        box->setAccessibleName(QStringLiteral("Also hash with ") + Caption(algorithm));
        const int at = static_cast<int>(boxes_.size());
        grid->addWidget(box, at / columns, at % columns);
        boxes_.emplace_back(algorithm, box);
        connect(box, &QCheckBox::toggled, this, &TAlsoHashWith::Changed);
    }
}

std::vector<velapp::HashAlgorithm> TAlsoHashWith::Checked() const {
    std::vector<velapp::HashAlgorithm> checked;
    for (const auto& [algorithm, box] : boxes_)
        if (box->isChecked())
            checked.push_back(algorithm);
    return checked;
}

QCheckBox* TAlsoHashWith::Box(velapp::HashAlgorithm algorithm) const {
    for (const auto& [boxAlgorithm, box] : boxes_)
        if (boxAlgorithm == algorithm)
            return box;
    return nullptr;
}

TExpectedChecksumField::TExpectedChecksumField(QWidget* parent)
    : QGroupBox(QStringLiteral("Expected checksum"), parent), edit_(new QLineEdit(this)),
      icon_(new QLabel(this)), result_(new QLabel(this)) {
    setObjectName(QStringLiteral("ExpectedChecksumBox"));
    setAccessibleName(title());
    edit_->setObjectName(QStringLiteral("ExpectedChecksum"));
    edit_->setAccessibleName(title());
    edit_->setPlaceholderText(QStringLiteral(
        "Paste the checksum the file's publisher gives, to compare it when hashing"));
    edit_->setToolTip(QStringLiteral(
        "A checksum in hex digits, in either case; its length tells the algorithm, and where "
        "several algorithms have that length, the one chosen above"));
    edit_->setClearButtonEnabled(true);
    icon_->setObjectName(QStringLiteral("ExpectedChecksumIcon"));
    icon_->setFixedSize(kVerdictIconSize, kVerdictIconSize);
    result_->setObjectName(QStringLiteral("ExpectedChecksumResult"));
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // One row: the page has the designed height, and the result is short.
    result_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(edit_, 1);
    layout->addWidget(icon_);
    layout->addWidget(result_, 1);
    ShowResult(TLook::Plain, QString());
}

std::string TExpectedChecksumField::Text() const {
    return edit_->text().toStdString();
}

bool TExpectedChecksumField::IsEmpty() const {
    return edit_->text().trimmed().isEmpty();
}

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

void TExpectedChecksumField::ShowResult(TLook look, const QString& text) {
    ShowVerdictLook(*result_, *icon_,
                    look == TLook::Plain   ? TVerdictLook::Plain
                    : look == TLook::Match ? TVerdictLook::Passed
                                           : TVerdictLook::Failed);
    result_->setText(text);
    result_->setAccessibleName(text.isEmpty() ? QStringLiteral("Expected checksum result") : text);
    icon_->setAccessibleName(look == TLook::Plain   ? QStringLiteral("Expected checksum result")
                             : look == TLook::Match ? QStringLiteral("Match")
                                                    : QStringLiteral("No match"));
}

QString NotAChecksumText() {
    return QStringLiteral("Not a checksum: give the hex digits of an MD5, SHA-1, SHA-2, SHA-3, "
                          "BLAKE2b or XXH128 digest");
}
