#pragma once

#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/Passphrase.h"

#include <string>
#include <vector>

namespace velcli {

// Who may have signed: a minisign or signify public key (a file or its Base64 line), the
// lines of an allowed_signers file for one principal in one namespace, or an OpenPGP key or
// keyring. A public key file meets an OpenPGP signature as an OpenPGP key, so one option
// (hash --signed-by) serves every format; with no key at all, OpenPGP signatures are checked
// against the user's own keyring, as gpg --verify does.
struct SignerKeyOptions {
    std::string publicKeyFile = {};
    std::string publicKeyString = {};
    std::string openPgpKey = {};
    std::string allowedSigners = {};
    std::string principal = {};
    std::string nameSpace = "file";
};

struct VerifyOptions {
    SignerKeyOptions key;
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

// Checks `file`'s signature (named, or found beside it) against a key and prints the verdict;
// whether it is good.
bool VerifyAndTell(const SignerKeyOptions& key, const std::string& signature,
                   const std::string& file, Console& console);

} // namespace velcli
