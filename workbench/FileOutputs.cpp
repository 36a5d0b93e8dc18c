/*
 * Checks a file job's planned outputs before it starts. Every path is compared in one spelling,
 * its cleaned absolute form. A first pass collects the selected inputs, and a second sorts each
 * output into a clash or an existing file.
 */
#include "workbench/FileOutputs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// One spelling per file: "a/../b" and "./b" name the same output.
QString PathKey(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

TOutputCheck CheckOutputs(const QStringList& inputs,
                          const std::function<QString(const QString&)>& outputName) {
    QSet<QString> selected;
    for (const QString& input : inputs)
        selected.insert(PathKey(input));
    TOutputCheck check;
    QHash<QString, QString> writtenFrom;
    for (const QString& input : inputs) {
        const QString output = outputName(input);
        const QString key = PathKey(output);
        // An output that equals its own input is neither reported nor recorded.
        if (key == PathKey(input))
            continue;
        // One list per output, in this order of precedence: a clash with an earlier output, then a
        // clash with a selected file, then a file that already exists on disk.
        if (const auto earlier = writtenFrom.constFind(key); earlier != writtenFrom.cend())
            check.clashes << QStringLiteral("%1 (from %2 and %3)").arg(output, *earlier, input);
        else if (selected.contains(key))
            check.clashes << QStringLiteral("%1 (a selected file, from %2)").arg(output, input);
        else if (QFileInfo::exists(output))
            check.existing << output;
        // insert replaces an earlier value, so a third input with the same output is reported
        // against the second.
        writtenFrom.insert(key, input);
    }
    return check;
}

QString OutputClashWarning(const QStringList& clashes) {
    return QStringLiteral("Nothing was done: these outputs would overwrite each other or a "
                          "selected file:\n\n%1")
        .arg(clashes.join(QLatin1Char('\n')));
}

QString ReplaceOutputsQuestion(const QStringList& existing) {
    return QStringLiteral("These files already exist:\n\n%1\n\nReplace them?")
        .arg(existing.join(QLatin1Char('\n')));
}
