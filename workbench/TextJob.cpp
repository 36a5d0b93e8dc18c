#include "workbench/TextJob.h"

#include "ui/PaneText.h"

#include <QPlainTextEdit>

void TTextJob::DoWork() {
    window_.Log(encrypt_ ? QStringLiteral("Encrypting text") : QStringLiteral("Decrypting text"));
    const QPlainTextEdit& source = encrypt_ ? plain_ : cipher_;
    QPlainTextEdit& target = encrypt_ ? cipher_ : plain_;
    SetPaneBytes(target, Transform(PaneBytes(source)));
    window_.Log(QStringLiteral("Complete!"));
}
