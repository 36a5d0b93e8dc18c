/*
 * Tells a signature's format from its own opening text. SSH armor is tried first, then OpenPGP,
 * then the untrusted-comment line that minisign and signify share, which are told apart by a
 * trusted comment on the third line.
 */
#include "sign/SignatureFormat.h"

#include "sign/Ed25519Files.h"
#include "sign/OpenPgp.h"
#include "sign/SshSignature.h"

namespace velsign {

std::optional<TSignatureFormat> DetectSignatureFormat(std::string_view signature) {
    if (signature.starts_with(kSshSignatureBegin))
        return TSignatureFormat::Ssh;
    if (IsOpenPgpSignature(signature))
        return TSignatureFormat::OpenPgp;
    if (!signature.starts_with(kUntrustedCommentPrefix))
        return std::nullopt;
    // minisign's third line is its trusted comment; signify's files have two.
    const auto lines = SplitLines(signature);
    return lines.size() > 2 && lines[2].starts_with("trusted comment:") ? TSignatureFormat::Minisign
                                                                        : TSignatureFormat::Signify;
}

} // namespace velsign
