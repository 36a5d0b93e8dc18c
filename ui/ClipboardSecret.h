#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QLineEdit;

// Clears text copied from a passphrase edit off the clipboard after `delay`, if the clipboard
// still holds it then; whatever was copied since stays.
class TClipboardSecret : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultDelay{30000};

    TClipboardSecret(QLineEdit* edit, std::chrono::milliseconds delay = kDefaultDelay);
    ~TClipboardSecret() override;

private:
    void NoteCopy();
    void ClearIfStillThere();

    QLineEdit* edit_;
    QString copied_;
    QTimer timer_;
};
