#include "workbench/TextJob.h"

#include "ui/PaneText.h"

#include <QPlainTextEdit>

void TTextJob::DoWork() {
    SetProgressText({});
    Log(encrypt_ ? QStringLiteral("Encrypting text") : QStringLiteral("Decrypting text"));
    const std::string result = Transform();
    Post([&target = target_, result] { SetPaneBytes(target, result); });
    if (!IsUtf8(result))
        Log(kNotUtf8Text);
    Log(QStringLiteral("Complete!"));
}
