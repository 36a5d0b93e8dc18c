#pragma once

// SSH keys as age recipients and identities: the ssh-ed25519 and ssh-rsa stanzas of
// age-encryption.org/v1. Ed25519 keys become X25519 ones through libsodium, RSA-OAEP and the
// PEM keys come from libcrypto, and passphrase-protected OpenSSH keys are opened by libssh.

#include "age/AgeError.h"
#include "age/AgeKeys.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace age {

// An SSH key of a type age does not encrypt to (ecdsa, sk-, dss): refused on the command line,
// skipped with a warning in a recipients file, as age does.
class EAgeUnsupportedKey : public EAgeError {
public:
    using EAgeError::EAgeError;
};

// Runs `work`; its EAgeError comes out of the same kind with `source` before its message.
template <typename Work> auto NamingSource(const std::string& source, Work&& work) {
    try {
        return work();
    } catch (const EAgeNoMatch& error) {
        throw EAgeNoMatch(source + ": " + error.Message());
    } catch (const EAgeUnsupportedKey& error) {
        throw EAgeUnsupportedKey(source + ": " + error.Message());
    } catch (const EAgeError& error) {
        throw EAgeError(source + ": " + error.Message());
    }
}

// What a user reads when a key of another type is refused.
extern const char kSupportedSshKeys[];

// Whether the text starts like an SSH public key line ("ssh-...", "ecdsa-...", "sk-...").
bool LooksLikeSshPublicKey(std::string_view line);
// "ssh-ed25519 AAAA... [comment]" or "ssh-rsa AAAA... [comment]" (at least 2048 bits). Raises
// EAgeUnsupportedKey for SSH keys of other types and EAgeError for a malformed key.
std::unique_ptr<Recipient> ParseSshRecipient(const std::string& line);

// Asked only when a protected key must be opened; its answer is wiped after use.
using PassphraseSource = std::function<std::string()>;

// OpenSSH ("BEGIN OPENSSH PRIVATE KEY") and PEM ("BEGIN RSA PRIVATE KEY", "BEGIN PRIVATE KEY",
// "BEGIN ENCRYPTED PRIVATE KEY") private key files.
bool IsSshPrivateKey(std::string_view text);
// The identity of such a file. A protected OpenSSH key asks for its passphrase only when a
// file has a stanza addressed to it, as age does; its errors then name `source`. Raises
// EAgeError for a malformed file or a key of another type, EAgeNoMatch for a wrong passphrase.
std::unique_ptr<Identity> ParseSshIdentity(const std::string& text, const std::string& source,
                                           const PassphraseSource& passphrase);

// Whether such a file is protected by a passphrase.
bool IsProtectedSshKey(const std::string& text);
// The public key line ("ssh-ed25519 AAAA...") of such a file, to encrypt to it. An OpenSSH file
// holds it in the clear; a protected PEM key asks its passphrase. Errors name `source`.
std::string SshPublicKeyOf(const std::string& text, const std::string& source,
                           const PassphraseSource& passphrase);

} // namespace age
