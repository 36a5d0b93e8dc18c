#pragma once

#include <QString>

// Where a program of the given name is started from: the folder of the running program first,
// then the folders of `searchPath` (PATH's form, ":"-separated) in order. Relative folders are
// skipped, so the current directory is never searched. Empty when none
// holds an executable file of that name.
QString FindProgram(const QString& name, const QString& programFolder, const QString& searchPath);

// Starts the named program without arguments and without waiting for it, found as FindProgram
// finds it beside the running program and along PATH. False when it was not found or did not
// start; callers may ignore that.
bool StartProgram(const QString& name);
