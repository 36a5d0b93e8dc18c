#pragma once

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/Passphrase.h"

#include <string>
#include <vector>

namespace velcli {

struct RsaOptions {
    std::string keyFile;
    int bits = 0;                 // the key size the key is used with, as the page's list says
    PassphraseOptions passphrase; // the key file's
    std::string output;           // -o: the output name of a single file
    bool force = false;           // -f: replace existing outputs
    std::vector<std::string> files;
};

// rsa-encrypt and rsa-decrypt: each file to the name the Asymmetric page's file jobs give it.
ExitStatus RunRsaFiles(const RsaOptions& options, Console& console, bool encrypt);
// rsa-encrypt-text and rsa-decrypt-text: standard input to standard output, the page's Base64
// cipher text without a line break.
ExitStatus RunRsaText(const RsaOptions& options, Console& console, bool encrypt);

struct GenkeyOptions {
    int bits = 512;
    std::string publicFile;
    std::string privateFile;
    int iterations = 30; // the key manager's "Prime test iterations"
    bool force = false;  // replace existing key files
    PassphraseOptions publicPassphrase;
    PassphraseOptions privatePassphrase;
};

// genkey: a new key pair saved as the key manager saves it, each file with its passphrase.
ExitStatus RunGenkey(const GenkeyOptions& options, Console& console);

struct KeyinfoOptions {
    std::string keyFile;
    PassphraseOptions passphrase;
};

// keyinfo: the exponent and modulus as the key manager shows them, and their lengths.
ExitStatus RunKeyinfo(const KeyinfoOptions& options, Console& console);

} // namespace velcli
