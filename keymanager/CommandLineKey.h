#pragma once

#include "app/KeyFiles.h"

#include <QString>

#include <functional>
#include <optional>

class TPrompts;
class TRSAKM;

// A key file's side and size, from its extension: .rp1 .rp2 .rp5 .rp7 .rp10 are public keys,
// .rpr1 ... .rpr10 private ones, of the key sizes 128 to 1024.
std::optional<velapp::KeyFileKind> KeyFileKind(const QString& fileName);

// Asks for a key file's passphrase; nothing when the user cancels.
using TPassphraseAsker = std::function<std::optional<QString>(const QString& fileName)>;

// Loads a key file named on the command line as the Load commands do. The passphrase is asked
// only when the file is not stored without one. A file that cannot be read or is no key file
// gets the error box; the window stays open either way.
void LoadCommandLineKey(TRSAKM& window, TPrompts& prompts, const QString& fileName,
                        const TPassphraseAsker& askPassphrase);

// The same for the program's command line, asking in a password dialog.
void OpenCommandLineKey(TRSAKM& window, TPrompts& prompts, const QStringList& files);
