#pragma once

#include <QWidget>

class QLineEdit;
class QProgressBar;
class QToolButton;

// What goes with an edit where a new passphrase is typed: a bar with the passphrase's estimated
// strength ("weak · 52 bits"), a Generate button that fills the edit with a word passphrase and
// shows it, and a toggle between showing and masking the edit. The edit stays where its window
// put it; this row is placed by the window too. A passphrase copied from the edit is cleared
// from the clipboard after a while.
class TNewPassphraseField : public QWidget {
    Q_OBJECT
public:
    // The row's controls are named `namePrefix` + "PassphraseStrength", "GeneratePassphrase" and
    // "ShowPassphrase". `purpose` tells, in the bar's tool tip, when the strength matters.
    TNewPassphraseField(QWidget* parent, QLineEdit* edit, const QString& namePrefix,
                        const QString& purpose = {});

signals:
    // Generate filled the edit with this passphrase.
    void Generated(const QString& passphrase);

private:
    void ShowStrength();
    void Generate();
    void ShowPassphrase(bool shown);

    QLineEdit* edit_;
    QProgressBar* strength_;
    QToolButton* show_;
};
