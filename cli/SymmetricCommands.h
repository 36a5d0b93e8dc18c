#pragma once

#include "app/CipherMethods.h"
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

// The legacy method of -m; raises UsageError for any other name.
const velapp::CipherMethod& ChosenLegacyMethod(const std::string& nameOrAlias);

// The method's keys from --key, else from the passphrase, asked as `asking` says (a new one
// twice, as a typing error would lock the data away); raises UsageError for a raw key of another
// length.
void ObtainKeys(const SymmetricOptions& options, const velapp::CipherMethod& method,
                Console& console, const std::string& label, PassphraseAsking asking,
                velapp::SymmetricKeys& keys);

// encrypt and decrypt: each file to the name the workbench's file jobs give it.
ExitStatus RunSymmetricFiles(const SymmetricOptions& options, Console& console, bool encrypt);
// encrypt-text and decrypt-text: standard input to standard output, the Base64 cipher text of
// the Symmetric page without a line break.
ExitStatus RunSymmetricText(const SymmetricOptions& options, Console& console, bool encrypt);

} // namespace velcli
