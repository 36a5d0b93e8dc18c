#pragma once

#include <QStringList>

class TPrompts;
class TRSAKM;

// The key manager's choices kept between runs: the key size, the priority, the window's place,
// the dialogs' folders and the key files loaded or saved (File > Recent, which loads one as the
// command line does). `files`, named on the command line, become recent files.
void RememberKeyManagerSettings(TRSAKM& window, TPrompts& prompts, const QStringList& files);
