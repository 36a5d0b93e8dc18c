#pragma once

#include "cli/Passphrase.h"

#include <istream>
#include <ostream>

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

} // namespace velcli
