#include "workbench/FileJob.h"

#include "ui/FileDialog.h"

#include <QProgressBar>

void TFileJob::ProcessSelection(const TFileStep& step, const QString& closingLine) {
    const QStringList files = selection_.Files();
    const auto n = static_cast<int>(files.size());
    window_.ClearLog();
    for (int i = 0; i < n; ++i) {
        const QString& input = files[i];
        const QString output = step(input);
        progress_.setValue(FileJobProgress(i, n));
        window_.AddLogLine(encrypt_ ? QStringLiteral("Encrypting file:")
                                    : QStringLiteral("Decrypting file:"));
        window_.AddLogLine(input);
        window_.AddLogLine(QStringLiteral("Succes! Was created:"));
        window_.AddLogLine(output);
    }
    window_.Log(closingLine);
    progress_.setValue(0);
}

QString DecryptedFileName(const QString& source) {
    const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
    if (dot <= source.lastIndexOf(QLatin1Char('/')))
        return source;
    return source.left(dot);
}
