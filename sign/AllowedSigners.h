#pragma once

// ssh-keygen's allowed_signers files (its ALLOWED SIGNERS section): principals, options and a
// public key a line; and the verdict on an SSH signature for one principal and namespace.

#include "sign/SignatureCheck.h"
#include "sign/SshSignature.h"

#include <ctime>
#include <optional>
#include <vector>

namespace velsign {

struct TAllowedSigner {
    std::size_t Line = 0;
    std::string Principals;                // a pattern list
    std::optional<std::string> Namespaces; // a pattern list; none: every namespace
    std::optional<std::time_t> ValidAfter;
    std::optional<std::time_t> ValidBefore;
    TBytes PublicKey; // in the wire form
};

// Raises TSignatureError naming the file and line for a malformed line, an unknown option or
// key type, and for cert-authority lines: certificates are not checked here.
std::vector<TAllowedSigner> ParseAllowedSigners(const TSourceText& file);

// ssh's pattern lists: comma-separated patterns with * and ?, a pattern after "!" excluding.
bool MatchesPatternList(std::string_view text, std::string_view patterns);

// Good only when a line of `signers` names `principal` with the signature's key, allows its
// namespace and the time `now`, and the signature holds for the file.
TSignatureCheck VerifySshSignature(const std::vector<TAllowedSigner>& signers,
                                   const std::string& principal, const std::string& nameSpace,
                                   const TSshSignature& signature, const TMessage& messageFile,
                                   std::time_t now);

} // namespace velsign
