#pragma once

#include "app/SecretText.h"

#include <cstddef>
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

// The same for a passphrase that must not be empty: raises UsageError saying `whyNotEmpty` for
// an empty one, and for --empty-passphrase.
Passphrase ObtainNonEmptyPassphrase(const PassphraseOptions& options, PassphrasePrompt& prompt,
                                    const std::string& label, bool askTwice,
                                    const std::string& whyNotEmpty);

// The longest first line a passphrase file may have.
inline constexpr std::size_t kPassphraseFileLimit = 64 * 1024;

// A file's bytes read straight into text that is wiped when it goes, with no other copy left
// in a buffer: all of them, or only its first line without the line break. Raises UsageError
// when the file cannot be read or holds more than `limit` bytes (in its first line).
Passphrase ReadSecretFile(const std::string& name, std::size_t limit, bool firstLineOnly);

} // namespace velcli
