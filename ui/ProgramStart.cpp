/*
 * Finds and starts helper programs, hands links to the desktop, and locates the tutorial's first
 * page. FindProgram tries the program folder first and then each PATH entry, skips relative
 * folders and returns the first executable regular file it finds. StartProgram runs FindProgram
 * with the application's own folder and PATH and starts the program it finds without waiting for
 * it.
 */
#include "ui/ProgramStart.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

bool IsExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString FindProgram(const QString& name, const QString& programFolder, const QString& searchPath) {
    const QStringList folders =
        QStringList{programFolder} + searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        QString candidate = QDir(folder).filePath(name);
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

bool StartProgram(const QString& name, const QStringList& arguments) {
    const QString program =
        FindProgram(name, QCoreApplication::applicationDirPath(), qEnvironmentVariable("PATH"));
    return !program.isEmpty() && QProcess::startDetached(program, arguments);
}

void OpenLink(const QUrl& link) {
    QDesktopServices::openUrl(link);
}

QString TutorialPage(const QString& programFolder) {
    QString beside = QDir(programFolder).filePath(QStringLiteral("tutorial/index.htm"));
    // cleanPath folds any ".." parts that the installed path adds to the program folder.
    QString installed = QDir::cleanPath(
        QDir(programFolder).filePath(QStringLiteral(VELKORA_INSTALLED_TUTORIAL "/index.htm")));
    // The installed page is used only when there is no page beside the programs and the installed
    // one exists.
    if (!QFileInfo(beside).isFile() && QFileInfo(installed).isFile())
        return installed;
    return beside;
}

bool StartTutorial(const TProgramStarter& start) {
    // Passes the page as the only argument, as an absolute or program-relative path, not one
    // relative to the current directory.
    return start(QStringLiteral("Help"), {TutorialPage(QCoreApplication::applicationDirPath())});
}
