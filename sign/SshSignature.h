#pragma once

// SSH signatures (OpenSSH's PROTOCOL.sshsig): an armored blob of the signer's public key, a
// namespace and the signature over the file's SHA-256 or SHA-512. ssh-ed25519 keys, and ssh-rsa
// keys with rsa-sha2-512 or rsa-sha2-256 signatures; nothing else is taken.

#include "sign/Ed25519Files.h"
#include "sign/MessageFile.h"
#include "sign/SignText.h"
#include "sign/SignatureCheck.h"

#include <string>

namespace velsign {

inline constexpr char kSshSignatureBegin[] = "-----BEGIN SSH SIGNATURE-----";
inline constexpr char kSshSignatureEnd[] = "-----END SSH SIGNATURE-----";

struct TSshSignature {
    TBytes PublicKey; // in the wire form, as an allowed_signers line holds it
    std::string Namespace;
    std::string HashAlgorithm; // "sha256" or "sha512"
    std::string SignatureType; // "ssh-ed25519", "rsa-sha2-512" or "rsa-sha2-256"
    TBytes Signature;
    TBytes Reserved;
};

// Raises TSignatureError naming the file (and the line, in the armor) for anything malformed,
// and for key types and algorithms other than those above.
TSshSignature ParseSshSignature(const TSourceText& file);

// Whether the signature holds for the file under the public key it carries; who that key
// belongs to is the allowed signers' question.
bool SshSignatureHolds(const TSshSignature& signature, const TMessage& messageFile);

// "SHA256:" and the unpadded Base64 of the key's SHA-256, as ssh-keygen -l shows it.
std::string SshFingerprint(const TBytes& publicKey);

// The key types an SSH public key line may name; those whose signatures are checked here.
bool IsKnownSshKeyType(std::string_view type);
bool IsCheckedSshKeyType(std::string_view type);
// The type inside a public key's wire form; raises TSignatureError "what" otherwise.
std::string SshKeyTypeOf(const TBytes& publicKey, const std::string& source, std::size_t line);

struct TSshSigningKey {
    TEd25519SecretKey Secret;
    TBytes PublicKey; // in the wire form
};
// The key of an ssh-ed25519 OpenSSH private key file; a protected one asks `passphrase`.
// Raises TSignatureError naming the file for other keys and a wrong passphrase.
TSshSigningKey OpenSshSigningKey(const TSourceText& privateKey,
                                 const TPassphraseSource& passphrase);

// An armored signature of `messageFile` in `nameSpace`.
std::string SignSsh(const TSshSigningKey& key, const std::string& nameSpace,
                    const std::string& messageFile);

// Whether the text is an OpenSSH private key file.
bool IsOpenSshPrivateKey(const std::string& text);

} // namespace velsign
