#pragma once

// OpenPGP signatures, checked by the gpg program through GPGME: detached signatures (armored or
// binary) and clear-signed files. Nothing of OpenPGP is parsed here beyond telling a signature
// file by its first bytes.

#include "sign/SignatureCheck.h"

#include <optional>
#include <string>
#include <string_view>

namespace velsign {

// Whether the first bytes of a file are an OpenPGP signature: the armor line
// "-----BEGIN PGP SIGNATURE-----" or a binary signature packet.
bool IsOpenPgpSignature(std::string_view head);
// Whether the first bytes of a file open a clear-signed message
// ("-----BEGIN PGP SIGNED MESSAGE-----", as in the archive's InRelease files).
bool IsClearSigned(std::string_view head);
// The same questions about a file, from its first bytes; false for a file that cannot be read.
bool IsOpenPgpSignatureFile(const std::string& path);
bool IsClearSignedFile(const std::string& path);

// Every member has an initializer, so a caller names only what it gives: {.File = ..., ...}.
struct TOpenPgpVerification {
    // The signed file, or the clear-signed file when Signature is empty.
    std::string File{};
    // File's bytes, read already: these are verified, and File is not read again.
    std::optional<std::string_view> FileBytes{};
    // A detached signature of File; empty for a clear-signed File.
    std::string Signature{};
    // A public key or keyring (.asc or .gpg), imported into a GnuPG home of this check's own;
    // empty: the user's own keyring, read as `gpg --verify` reads it.
    std::string KeyFile{};
    // Receives a clear-signed File's signed text, only when the verdict is Good.
    std::string* SignedText = nullptr;
    // The gpg program; empty: the one GPGME finds.
    std::string GpgProgram{};
};

// The verdict on the signatures of a file. Raises TSignatureError, naming the file, for a file
// that cannot be read, a signature or key file that is not OpenPGP, and a missing gpg program.
TSignatureCheck VerifyOpenPgp(const TOpenPgpVerification& verification);

} // namespace velsign
