/*
 * Runs a text job on its thread: it transforms the source, posts the result to the panes, then
 * logs.
 */
#include "workbench/TextJob.h"

#include "ui/PaneText.h"

void TTextJob::DoWork() {
    Log(encrypt_ ? QStringLiteral("Encrypting text") : QStringLiteral("Decrypting text"));
    const std::string result = Transform();
    // The result is captured by value so the posted call still has it after DoWork returns.
    Post([&panes = panes_, encrypt = encrypt_, result] { panes.ShowText(encrypt, result); });
    if (!IsUtf8(result))
        Log(kNotUtf8Text);
    Log(QStringLiteral("Complete!"));
}

QString TTextJob::Activity() const {
    return encrypt_ ? QStringLiteral("Encrypting text") : QStringLiteral("Decrypting text");
}
