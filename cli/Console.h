#pragma once

#include "cli/Passphrase.h"

#include <istream>
#include <ostream>
#include <string>

namespace velcli {

// What a command reads from and writes to: the standard streams, the terminal for
// passphrases, and whether a progress bar belongs on the error stream.
struct Console {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    PassphrasePrompt& terminal;
    bool showProgress;
    int columns;
};

// Everything left in a stream, read a block at a time.
std::string ReadAll(std::istream& in);

} // namespace velcli
