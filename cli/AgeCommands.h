#pragma once

#include "age/AgeKeys.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/SymmetricCommands.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace velcli {

// The method name that picks the age format in encrypt, decrypt and their text forms.
bool IsAgeMethod(const std::string& method);

// What the age format takes beyond a passphrase.
struct AgeOptions {
    std::vector<std::string> recipients;           // -r age1...
    std::vector<std::string> recipientFiles;       // -R FILE
    std::vector<std::string> identityFiles;        // -i FILE
    PassphraseOptions identityPassphrase;          // of protected identity files
    bool armor = false;                            // -a
    int workFactor = 18;                           // log2 of scrypt's N for new passphrase files
    int maxWorkFactor = age::kMaxScryptWorkFactor; // the most a file to decrypt may ask for
};

// The encrypting commands' -r, -R, the work factor and, with `armorOption`, -a; the decrypting
// commands' -i.
void AddAgeOptions(CLI::App* command, AgeOptions& options, bool encrypt, bool armorOption);

// encrypt/decrypt -m age: each FILE to FILE.age, and back to the name less ".age"; "-" as a FILE
// is standard input, and goes to standard output, as "-o -" sends any FILE.
ExitStatus RunAgeFiles(const SymmetricOptions& options, const AgeOptions& age, Console& console,
                       bool encrypt);
// encrypt-text/decrypt-text -m age: standard input to the armor and back, streamed in constant
// memory.
ExitStatus RunAgeText(const SymmetricOptions& options, const AgeOptions& age, Console& console,
                      bool encrypt);

struct AgeKeygenOptions {
    std::string output;   // -o: the identity file, created 0600
    std::string identity; // -y: print the recipients of this identity file ("-": standard input)
    bool protect = false; // --protect: the identity file encrypted to a passphrase
    PassphraseOptions passphrase; // of a protected identity file, new or read by -y
};
void AddAgeKeygenOptions(CLI::App* command, AgeKeygenOptions& options);
ExitStatus RunAgeKeygen(const AgeKeygenOptions& options, Console& console);

// migrate: legacy files of one method to age files, checked by reading them back.
struct MigrateOptions {
    SymmetricOptions legacy;      // the method, the legacy key or passphrase, -o, the files
    PassphraseOptions passphrase; // the new passphrase when there is no recipient
    AgeOptions age;
};
ExitStatus RunMigrate(const MigrateOptions& options, Console& console);

} // namespace velcli
