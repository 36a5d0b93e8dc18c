#pragma once

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/Passphrase.h"

#include <string>
#include <vector>

namespace velcli {

struct SymmetricOptions {
    std::string method;           // name or alias of a cipher method
    std::string rawKey;           // --key: hex digits of a key of the method's length
    PassphraseOptions passphrase; // otherwise the passphrase the keys are derived from
    std::string output;           // -o: the output name of a single file
    bool force = false;           // -f: replace existing outputs
    std::vector<std::string> files;
};

// encrypt and decrypt: each file to the name the workbench's file jobs give it.
ExitStatus RunSymmetricFiles(const SymmetricOptions& options, Console& console, bool encrypt);
// encrypt-text and decrypt-text: standard input to standard output, the Base64 cipher text of
// the Symmetric page without a line break.
ExitStatus RunSymmetricText(const SymmetricOptions& options, Console& console, bool encrypt);

} // namespace velcli
