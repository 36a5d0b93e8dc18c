#pragma once

// The recipients and identities a user hands over, in the forms age reads: "age1..." and SSH
// public keys on a command line or one a line in a recipients file; identity files of age keys,
// such files encrypted to a passphrase, and SSH private keys.

#include "age/AgeSsh.h"

#include <memory>
#include <string>
#include <vector>

class TStream;

namespace age {

// "age1...", "ssh-ed25519 ..." or "ssh-rsa ..."; raises EAgeError (EAgeUnsupportedKey for SSH
// keys of other types) otherwise.
std::unique_ptr<Recipient> ParseRecipient(const std::string& text);

struct RecipientList {
    std::vector<std::unique_ptr<Recipient>> recipients;
    // Each recipient's line as the file has it, in the same order.
    std::vector<std::string> lines;
    // SSH keys of types age does not take are skipped, as age does, each with a warning.
    std::vector<std::string> warnings;
};
// A recipients file: one recipient a line, "#" comments and blank lines allowed (a GitHub
// USER.keys file is one). Raises EAgeError naming `source` and the line at fault, or when no
// recipient is left.
RecipientList ParseRecipients(const std::string& text, const std::string& source);

// The identities of a file as age-keygen writes it: one key a line, "#" comments and blank
// lines allowed. Raises EAgeError naming `source` and the line at fault.
std::vector<X25519Identity> ParseIdentities(const std::string& text, const std::string& source);

// Whether an identity file is itself an age file (binary or armored): one protected by a
// passphrase.
bool IsProtectedIdentityFile(std::string_view text);
// The plain text of a protected identity file, to be wiped by the caller. Raises EAgeNoMatch
// naming `source` for a wrong passphrase.
std::string UnprotectIdentityFile(const std::string& text, const std::string& source,
                                  const PassphraseSource& passphrase);
// Every identity of an identity file of any kind; `passphrase` is asked for protected ones.
// Raises EAgeError naming `source`; a wrong passphrase raises EAgeNoMatch.
std::vector<std::unique_ptr<Identity>> ParseIdentityFile(const std::string& text,
                                                         const std::string& source,
                                                         const PassphraseSource& passphrase);
// AgeDecryptStream with the keys of identity files: when none opens the file, its EAgeNoMatch
// names the files tried, "no identity matches (identity files tried: a, b)".
void DecryptWithIdentityFiles(TStream& input, TStream& plain,
                              const std::vector<std::unique_ptr<Identity>>& identities,
                              const std::vector<std::string>& files);

// An identity file's text encrypted to a passphrase (armored), as `age -p -a` would write it.
std::string ProtectIdentityFile(const std::string& text, const std::string& passphrase,
                                int workFactor = kDefaultScryptWorkFactor);

} // namespace age
