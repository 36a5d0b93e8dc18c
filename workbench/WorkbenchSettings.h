#pragma once

#include <QStringList>

class TPrompts;
class TVkDE;

// The workbench's choices kept between runs: the page shown, the cipher method, the priorities,
// the hash algorithms, the key size, the window's place and size, the splits, the dialogs'
// folders and the files opened (File > Recent, which opens one as the command line does).
// `files`, named on the command line, become recent files.
void RememberWorkbenchSettings(TVkDE& window, TPrompts& prompts, const QStringList& files);
