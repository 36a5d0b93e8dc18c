#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

// Where a program of the given name is started from: the folder of the running program first,
// then the folders of `searchPath` (PATH's form, ":"-separated) in order. Relative folders are
// skipped, so the current directory is never searched. Empty when none
// holds an executable file of that name.
QString FindProgram(const QString& name, const QString& programFolder, const QString& searchPath);

// Starts the named program with the arguments and without waiting for it, found as FindProgram
// finds it beside the running program and along PATH. False when it was not found or did not
// start; callers may ignore that.
bool StartProgram(const QString& name, const QStringList& arguments);

using TProgramStarter = std::function<bool(const QString& name, const QStringList& arguments)>;

// Hands a web or mail link to the desktop, which has a real browser and mail program for it.
void OpenLink(const QUrl& link);

using TLinkOpener = std::function<void(const QUrl& link)>;

// How a window reaches outside itself: the programs it starts and the links it hands to the
// desktop. A test passes its own to see what would start or open.
struct TDesktop {
    TProgramStarter startProgram = StartProgram;
    TLinkOpener openLink = OpenLink;
};

// The tutorial's first page as seen from the folder of the programs: beside them in the build
// tree (tutorial/), else where an installed tree keeps it (share/velkora/tutorial/ seen from
// lib/velkora/). The address beside them when neither holds it.
QString TutorialPage(const QString& programFolder);

// Starts Help on the tutorial's own first page, whatever the current directory holds.
bool StartTutorial(const TProgramStarter& start);
