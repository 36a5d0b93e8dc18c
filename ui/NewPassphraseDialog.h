#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the legacy passphrase once more and for a new passphrase twice, in masked fields. OK
// is offered only while the first matches `legacyPassphrase` (the legacy formats cannot confirm
// a passphrase themselves; an empty one hides that field) and the other two hold the same,
// non-empty text; the line under them says what is still wrong.
class TNewPassphraseDialog : public QDialog {
    Q_OBJECT
public:
    TNewPassphraseDialog(QWidget* parent, const QString& title, const QString& explanation,
                         const QString& legacyPassphrase);
    ~TNewPassphraseDialog() override;

    QString Passphrase() const;

private:
    void ShowAgreement();
    QString Problem() const;

    QString legacyPassphrase_;
    QLineEdit* legacyRepeated_;
    QLineEdit* passphrase_;
    QLineEdit* repeated_;
    QLabel* agreement_;
    QDialogButtonBox* buttons_;
};
