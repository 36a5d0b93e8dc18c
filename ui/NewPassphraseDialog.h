#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for a new passphrase twice, in two masked fields. OK is offered only while both hold the
// same, non-empty text; the line under them says what is still wrong.
class TNewPassphraseDialog : public QDialog {
    Q_OBJECT
public:
    TNewPassphraseDialog(QWidget* parent, const QString& title, const QString& explanation);
    ~TNewPassphraseDialog() override;

    QString Passphrase() const;

private:
    void ShowAgreement();

    QLineEdit* passphrase_;
    QLineEdit* repeated_;
    QLabel* agreement_;
    QDialogButtonBox* buttons_;
};
