#include "workbench/TextJob.h"

#include "ui/PaneText.h"

#include <QPlainTextEdit>

void TTextJob::DoWork() {
    window_.Log(encrypt_ ? QStringLiteral("Encrypting text") : QStringLiteral("Decrypting text"));
    const QPlainTextEdit& source = encrypt_ ? plain_ : cipher_;
    QPlainTextEdit& target = encrypt_ ? cipher_ : plain_;
    if (!SetPaneBytes(target, Transform(PaneBytes(source))))
        window_.Log(kNotUtf8Text);
    window_.Log(QStringLiteral("Complete!"));
}
