#pragma once

#include "app/WordPassphrase.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"

#include <string>

namespace velcli {

struct PassphraseCommandOptions {
    int words = velapp::kDefaultPassphraseWords;
    std::string separator = std::string(velapp::kDefaultWordSeparator);
    bool check = false;
};

// passphrase: prints a generated word passphrase; with --check, the strength of the line read
// from standard input, failing for a poor or weak one.
ExitStatus RunPassphrase(const PassphraseCommandOptions& options, Console& console);

} // namespace velcli
