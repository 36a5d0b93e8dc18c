#pragma once

#include "app/PassphraseStrength.h"
#include "app/SecretText.h"

#include <cstddef>
#include <string>
#include <vector>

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
    // Shows a line of its own where the prompts show.
    virtual void Tell(const std::string& line) = 0;
};

// How a passphrase is asked on the terminal: once to open something; twice where nothing can
// confirm it afterwards; a new one twice, with its strength told after the first entry; or a
// new one for an age file, where an empty first entry takes a generated passphrase as age -p
// does.
enum class PassphraseAsking { Once, Twice, New, NewOrGenerated };

// The command line's say on one passphrase.
struct PassphraseOptions {
    std::string file = {};     // the first line of this file
    std::string variable = {}; // the value of this environment variable
    bool allowEmpty = false;   // an empty passphrase is meant (the workbench asks to confirm it)
    std::string optionPrefix = {}; // of these options' names in messages: "" or "public-", ...
};

// The passphrase from the file or the variable when one is named, the empty passphrase when
// allowed and nothing is named, else asked on the terminal as `asking` says (when twice, both
// answers must agree). Raises UsageError when none can be had, or when it is empty without
// allowEmpty.
Passphrase ObtainPassphrase(const PassphraseOptions& options, PassphrasePrompt& prompt,
                            const std::string& label, PassphraseAsking asking);

// The same for a passphrase that must not be empty: raises UsageError saying `whyNotEmpty` for
// an empty one, and for --empty-passphrase.
Passphrase ObtainNonEmptyPassphrase(const PassphraseOptions& options, PassphrasePrompt& prompt,
                                    const std::string& label, PassphraseAsking asking,
                                    const std::string& whyNotEmpty);

// What a strength estimate says, a line each: "strength: N bits (BAND)", and below good what
// gives the passphrase away, when something does.
std::vector<std::string> StrengthLines(const velapp::PassphraseStrength& strength);

// The longest first line a passphrase file may have.
inline constexpr std::size_t kPassphraseFileLimit = 64 * 1024;

// A file's bytes read straight into text that is wiped when it goes, with no other copy left
// in a buffer: all of them, or only its first line without the line break. Raises UsageError
// when the file cannot be read or holds more than `limit` bytes (in its first line).
Passphrase ReadSecretFile(const std::string& name, std::size_t limit, bool firstLineOnly);

} // namespace velcli
