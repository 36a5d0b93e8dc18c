#pragma once

#include "cli/Passphrase.h"

namespace velcli {

// Asks on the controlling terminal (/dev/tty) with echo switched off, so a passphrase never
// shows on the screen and never mixes with redirected input or output.
class TerminalPrompt : public PassphrasePrompt {
public:
    bool Available() override;
    Passphrase Ask(const std::string& prompt) override;
    void Tell(const std::string& line) override;
};

// True when the standard error stream is a terminal; its width in columns.
bool StandardErrorIsTerminal();
int StandardErrorColumns();

} // namespace velcli
