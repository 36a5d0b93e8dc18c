/*
 * Builds the dialog that takes a new passphrase. It has a masked field for repeating the legacy
 * passphrase (hidden when there is none), the new passphrase with a TNewPassphraseField under it
 * that can generate one, and its repeat. Every edit reruns Problem, which checks the fields in a
 * fixed order and returns the first fault as text. ShowAgreement shows that text, or that the
 * passphrases match, and enables OK only when there is none. The caller reads Passphrase after the
 * dialog is accepted.
 */
#include "ui/NewPassphraseDialog.h"

#include "ui/Controls.h"
#include "ui/NewPassphraseField.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* MaskedEdit(QWidget* parent, const char* name, const QString& caption) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(caption);
    edit->setEchoMode(QLineEdit::Password);
    // Typed characters show as "*", as in the pages' passphrase fields.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return edit;
}

} // namespace

TNewPassphraseDialog::TNewPassphraseDialog(QWidget* parent, const QString& title,
                                           const QString& explanation,
                                           const QString& legacyPassphrase)
    : QDialog(parent), legacyPassphrase_(legacyPassphrase) {
    setObjectName(QStringLiteral("NewPassphraseDialog"));
    setWindowTitle(title);
    setAccessibleName(title);

    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(explanation, this);
    text->setObjectName(QStringLiteral("NewPassphraseExplanation"));
    text->setAccessibleName(explanation);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* form = new QFormLayout;
    const QString legacy = QStringLiteral("Repeat legacy passphrase");
    // The legacy row is always added and only hidden, so legacyRepeated_ always exists for Problem
    // and the destructor.
    legacyRepeated_ = MaskedEdit(this, "RepeatLegacyPassphrase", legacy);
    form->addRow(MakeBuddyLabel(this, "RepeatLegacyPassphraseLabel", legacy + QLatin1Char(':'),
                                legacyRepeated_),
                 legacyRepeated_);
    // A new passphrase for files that have none yet has no legacy one to type again.
    form->setRowVisible(legacyRepeated_, !legacyPassphrase.isEmpty());
    const QString first = QStringLiteral("New passphrase");
    const QString second = QStringLiteral("Repeat new passphrase");
    passphrase_ = MaskedEdit(this, "NewPassphrase", first);
    repeated_ = MaskedEdit(this, "RepeatNewPassphrase", second);
    form->addRow(MakeBuddyLabel(this, "NewPassphraseLabel", first + QLatin1Char(':'), passphrase_),
                 passphrase_);
    // The field is given passphrase_ and the caption "New". Its row has no label, so it sits under
    // the new passphrase's row.
    auto* field = new TNewPassphraseField(this, passphrase_, QStringLiteral("New"));
    form->addRow(QString(), field);
    form->addRow(
        MakeBuddyLabel(this, "RepeatNewPassphraseLabel", second + QLatin1Char(':'), repeated_),
        repeated_);
    layout->addLayout(form);

    agreement_ = new QLabel(this);
    agreement_->setObjectName(QStringLiteral("NewPassphraseAgreement"));
    agreement_->setAccessibleName(QStringLiteral("Passphrase agreement"));
    layout->addWidget(agreement_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName(QStringLiteral("NewPassphraseButtons"));
    buttons_->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("NewPassphraseOK"));
    buttons_->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
    buttons_->button(QDialogButtonBox::Cancel)
        ->setObjectName(QStringLiteral("NewPassphraseCancel"));
    buttons_->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A generated passphrase has no typing to confirm: it fills the second field too.
    connect(field, &TNewPassphraseField::Generated, repeated_, &QLineEdit::setText);
    // An edit in any of the three fields recomputes the message and OK's state. The call after the
    // loop sets them for the empty start, when OK is always off.
    for (QLineEdit* edit : {legacyRepeated_, passphrase_, repeated_})
        connect(edit, &QLineEdit::textChanged, this, &TNewPassphraseDialog::ShowAgreement);
    ShowAgreement();
    setMinimumWidth(420);
}

// The fields are emptied when the dialog goes, so the typed text does not linger in them.
TNewPassphraseDialog::~TNewPassphraseDialog() {
    legacyPassphrase_.fill(QChar(0));
    // The edits are children of the dialog and still exist here, because QObject deletes children
    // only after this destructor body has run.
    legacyRepeated_->clear();
    passphrase_->clear();
    repeated_->clear();
}

QString TNewPassphraseDialog::Passphrase() const {
    return passphrase_->text();
}

QString TNewPassphraseDialog::Problem() const {
    const QString legacy = legacyRepeated_->text();
    const QString first = passphrase_->text();
    const QString second = repeated_->text();
    // The checks run in order and only the first failure is shown. Example: a correct legacy
    // repeat, with "abc" and then "ab" as the new passphrase, gives "The two passphrases differ."
    // With no legacy passphrase, the hidden field stays empty and equals it, so both legacy checks
    // pass.
    if (legacy.isEmpty() && !legacyPassphrase_.isEmpty())
        return QStringLiteral("Type the legacy passphrase again, as on the page.");
    // The legacy passphrase is compared exactly, case included.
    if (legacy != legacyPassphrase_)
        return QStringLiteral("The legacy passphrase differs from the one on the page.");
    if (first.isEmpty())
        return QStringLiteral("Type the new passphrase; it may not be empty.");
    if (second.isEmpty())
        return QStringLiteral("Type the new passphrase again in the second field.");
    if (first != second)
        return QStringLiteral("The two passphrases differ.");
    return {};
}

void TNewPassphraseDialog::ShowAgreement() {
    const QString problem = Problem();
    const QString told = problem.isEmpty() ? QStringLiteral("The passphrases match.") : problem;
    agreement_->setText(told);
    agreement_->setAccessibleDescription(told);
    // OK is enabled exactly when Problem finds nothing.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}
