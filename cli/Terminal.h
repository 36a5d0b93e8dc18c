#pragma once

#include "cli/FileDescriptor.h"
#include "cli/Passphrase.h"

namespace velcli {

// Asks on the controlling terminal (/dev/tty) with echo switched off, so a passphrase never
// shows on the screen and never mixes with redirected input or output. The terminal is opened
// once, for the prompt's lifetime.
class TerminalPrompt : public PassphrasePrompt {
public:
    TerminalPrompt();
    bool Available() override;
    Passphrase Ask(const std::string& prompt) override;
    void Tell(const std::string& line) override;

private:
    FileDescriptor terminal_;
};

// True when the standard error stream is a terminal; its width in columns.
bool StandardErrorIsTerminal();
int StandardErrorColumns();

} // namespace velcli
