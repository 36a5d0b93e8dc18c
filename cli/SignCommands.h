#pragma once

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/Passphrase.h"
#include "sign/SignerKey.h"

#include <string>
#include <string_view>
#include <vector>

namespace velcli {

struct VerifyOptions {
    velsign::TSignerKey key;
    std::string signature; // empty: found beside the file
    std::string file;
};

struct SignOptions {
    std::string secretKey;
    std::string nameSpace; // SSH keys only; "file" when not given
    PassphraseOptions passphrase;
    bool force = false;
    std::vector<std::string> files;
};

struct SignKeygenOptions {
    std::string publicFile;
    std::string secretFile;
    bool noPassphrase = false;
    PassphraseOptions passphrase;
    bool force = false;
};

ExitStatus RunVerify(const VerifyOptions& options, Console& console);
ExitStatus RunSign(const SignOptions& options, Console& console);
ExitStatus RunSignKeygen(const SignKeygenOptions& options, Console& console);

// How a command's user gives what a signature check lacks, in that command's options: the key
// a signature needs ("give -p or -P"), and the option naming a signature not beside its file.
struct VerifyHints {
    velsign::TSignerKeyAdvice keyOptions;
    std::string_view signatureOption;
};

// Checks the signature of `message` (named, or found beside it) against a key and prints the
// verdict; whether it is good. What is lacking is raised with the command's hint.
bool VerifyAndTell(const velsign::TSignerKey& key, const std::string& signature,
                   const velsign::TMessage& message, const VerifyHints& hints, Console& console);

} // namespace velcli
