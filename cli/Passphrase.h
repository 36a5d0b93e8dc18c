#pragma once

#include "app/SecretText.h"

#include <string>

namespace velcli {

// A passphrase, wiped when it goes, as the windows hold theirs.
using Passphrase = velapp::SecretText;

// Where passphrases are typed: the terminal, replaced in tests.
class PassphrasePrompt {
public:
    virtual ~PassphrasePrompt() = default;
    virtual bool Available() = 0;
    // Shows the prompt and reads one line without echoing it.
    virtual Passphrase Ask(const std::string& prompt) = 0;
};

// The command line's say on one passphrase.
struct PassphraseOptions {
    std::string file = {};     // the first line of this file
    std::string variable = {}; // the value of this environment variable
    bool allowEmpty = false;   // an empty passphrase is meant (the workbench asks to confirm it)
    std::string optionPrefix = {}; // of these options' names in messages: "" or "public-", ...
};

// The passphrase from the file or the variable when one is named, the empty passphrase when
// allowed and nothing is named, else asked on the terminal (twice when askTwice, and both
// answers must agree). Raises UsageError when none can be had, or when it is empty without
// allowEmpty.
Passphrase ObtainPassphrase(const PassphraseOptions& options, PassphrasePrompt& prompt,
                            const std::string& label, bool askTwice);

} // namespace velcli
