/*
 * Checks how the start page is chosen in an installed layout, with the program under lib/velkora
 * of a prefix and the tutorial under share/velkora/tutorial. Pages are written one at a time into
 * temporary folders, and StartPage or TutorialPage is asked again after each step.
 */
#include "help/Vkdehelp1.h"
#include "ui/ProgramStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void WritePage(const QString& path) {
    // Creates the missing parent folders first, since QFile does not make them.
    QDir().mkpath(QFileInfo(path).path());
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><title>page</title></html>");
}

} // namespace

// An installed tree: Help in lib/velkora/, the tutorial in share/velkora/tutorial/.
TEST(StartPage, FallsBackToTheInstalledTutorialAfterTheCurrentDirectoryAndBesideTheProgram) {
    QTemporaryDir prefix, current;
    const QString program = prefix.filePath("lib/velkora");
    QDir().mkpath(program);
    const QString installed = prefix.filePath("share/velkora/tutorial/index.htm");
    const QString beside = program + "/tutorial/index.htm";

    // With no page anywhere, the address beside the program is returned anyway. Each later step
    // adds a page of higher rank: the installed one, then the one beside the program, then the
    // current folder's index.htm, which wins.
    EXPECT_EQ(StartPage(current.path(), program), beside) << "nothing there: the usual address";
    WritePage(installed);
    EXPECT_EQ(StartPage(current.path(), program), installed);
    WritePage(beside);
    EXPECT_EQ(StartPage(current.path(), program), beside);
    WritePage(current.filePath("index.htm"));
    EXPECT_EQ(StartPage(current.path(), program), current.filePath("index.htm"));
}

// The page the workbench and the key manager start Help on: no current directory plays a part.
TEST(TutorialPage, IsTheTutorialBesideTheProgramElseTheInstalledOne) {
    QTemporaryDir prefix;
    const QString program = prefix.filePath("lib/velkora");
    const QString installed = prefix.filePath("share/velkora/tutorial/index.htm");
    WritePage(installed);
    EXPECT_EQ(TutorialPage(program), installed);
    WritePage(program + "/tutorial/index.htm");
    EXPECT_EQ(TutorialPage(program), program + "/tutorial/index.htm");
}
