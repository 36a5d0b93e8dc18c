/*
 * Builds the row that sits beside a new-passphrase edit: a strength bar, a Generate button and a
 * Show/Hide toggle. The constructor connects the edit's textChanged to ShowStrength, so every
 * change to the edit re-estimates the strength and redraws the bar's value, text, accessible
 * description and colour. Generate writes a word passphrase into the edit, which reaches
 * ShowStrength through that same signal, then checks the toggle so ShowPassphrase unmasks the
 * edit, and finally emits Generated. The row works on the edit it is given but never adds it to
 * its own layout.
 */
#include "ui/NewPassphraseField.h"

#include "app/PassphraseStrength.h"
#include "app/WordPassphrase.h"
#include "ui/ClipboardSecret.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The bar is full from the excellent limit on.
constexpr int kFullBarBits = 100;

// Maps a band to the bar's fill colour; Excellent breaks out of the switch and takes the final
// return, as does any value the switch does not list.
QColor BandColour(velapp::StrengthBand band) {
    switch (band) {
    case velapp::StrengthBand::Poor:
        return QColor(0xc0, 0x1c, 0x28);
    case velapp::StrengthBand::Weak:
        return QColor(0xe6, 0x61, 0x00);
    case velapp::StrengthBand::Good:
        return QColor(0x98, 0x8a, 0x00);
    case velapp::StrengthBand::Excellent:
        break;
    }
    return QColor(0x26, 0xa2, 0x69);
}

QToolButton* RowButton(QWidget* parent, const QString& name, const QString& caption,
                       const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAccessibleName(hint);
    button->setToolTip(hint);
    return button;
}

} // namespace

TNewPassphraseField::TNewPassphraseField(QWidget* parent, QLineEdit* edit,
                                         const QString& namePrefix, const QString& purpose)
    : QWidget(parent), edit_(edit), strength_(new QProgressBar(this)) {
    setObjectName(namePrefix + QStringLiteral("PassphraseField"));
    setAccessibleName(QStringLiteral("Passphrase strength and generation"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    strength_->setObjectName(namePrefix + QStringLiteral("PassphraseStrength"));
    strength_->setAccessibleName(QStringLiteral("Passphrase strength"));
    // With the range 0 to kFullBarBits, an estimate of 100 bits or more fills the bar.
    strength_->setRange(0, kFullBarBits);
    strength_->setTextVisible(true);
    strength_->setAlignment(Qt::AlignCenter);
    QString hint = QStringLiteral("How many guesses the passphrase would take, in bits: below 40 "
                                  "poor, below 65 weak, below 100 good, else excellent.");
    // The purpose is appended after a space only when one was given; otherwise the tool tip ends
    // with the band limits.
    if (!purpose.isEmpty())
        hint += QLatin1Char(' ') + purpose;
    strength_->setToolTip(hint);
    row->addWidget(strength_, 1);

    QToolButton* generate =
        RowButton(this, namePrefix + QStringLiteral("GeneratePassphrase"),
                  QStringLiteral("Generate"), QStringLiteral("Generate a passphrase of words"));
    row->addWidget(generate);
    show_ = RowButton(this, namePrefix + QStringLiteral("ShowPassphrase"), QStringLiteral("Show"),
                      QStringLiteral("Show the passphrase"));
    show_->setCheckable(true);
    row->addWidget(show_);

    // Connected before the first ShowStrength call, so later edits, including the one Generate
    // makes, keep the bar current.
    connect(edit_, &QLineEdit::textChanged, this, &TNewPassphraseField::ShowStrength);
    connect(generate, &QToolButton::clicked, this, &TNewPassphraseField::Generate);
    connect(show_, &QToolButton::toggled, this, &TNewPassphraseField::ShowPassphrase);
    // The clipboard handling is attached to the edit here; this row keeps no pointer to it.
    new TClipboardSecret(edit_);
    // Draws the bar once for whatever text the edit already holds, since textChanged fires only on
    // later changes.
    ShowStrength();
}

void TNewPassphraseField::ShowStrength() {
    // The estimator takes the UTF-8 bytes as a pointer and a length.
    const QByteArray typed = edit_->text().toUtf8();
    const velapp::PassphraseStrength estimate =
        velapp::EstimatePassphraseStrength({typed.constData(), std::size_t(typed.size())});
    // Rounds down, so an estimate of 52.9 bits is shown and reported as 52.
    const int bits = static_cast<int>(std::floor(estimate.bits));
    const QString band = QString::fromStdString(velapp::BandName(estimate.band));
    // An empty edit shows "no passphrase" instead of a band and a bit count.
    const QString told = typed.isEmpty() ? QStringLiteral("no passphrase")
                                         : QStringLiteral("%1 · %2 bits").arg(band).arg(bits);
    // Only the bar's fill is clamped; the text keeps the real count, so 130 bits gives a full bar
    // labelled with 130.
    strength_->setValue(std::clamp(bits, 0, kFullBarBits));
    strength_->setFormat(told);
    strength_->setAccessibleDescription(
        typed.isEmpty() ? QStringLiteral("No passphrase typed")
                        : QStringLiteral("Passphrase strength %1, %2 bits").arg(band).arg(bits));
    // Sets the palette's Highlight role, which the bar's fill uses under styles that draw it from
    // the palette.
    QPalette palette = strength_->palette();
    palette.setColor(QPalette::Highlight, BandColour(estimate.band));
    strength_->setPalette(palette);
}

void TNewPassphraseField::Generate() {
    const velapp::SecretText words =
        velapp::GenerateWordPassphrase(velapp::kDefaultPassphraseWords);
    // setText fires textChanged, so the bar already shows the new passphrase's strength when this
    // returns.
    edit_->setText(
        QString::fromUtf8(words.Text().data(), static_cast<qsizetype>(words.Text().size())));
    // Checking the toggle emits toggled only when it was unchecked, which unmasks the edit; if the
    // passphrase was already shown, nothing changes.
    show_->setChecked(true);
    // Emits the text as the edit now holds it, after the conversion from UTF-8.
    emit Generated(edit_->text());
}

void TNewPassphraseField::ShowPassphrase(bool shown) {
    edit_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    const QString hint =
        shown ? QStringLiteral("Hide the passphrase") : QStringLiteral("Show the passphrase");
    // The caption names what the next click will do: "Hide" while the passphrase is shown.
    show_->setText(shown ? QStringLiteral("Hide") : QStringLiteral("Show"));
    show_->setToolTip(hint);
    show_->setAccessibleName(hint);
}
