// Any text either raises TSignatureError or reads as allowed_signers lines, each from a line of
// its own in order, with a key of a known type. Its first line is also matched as a principal
// against the pattern lists of the others, which must take time in proportion, never blow up.
#include "sign/AllowedSigners.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const velsign::TSourceText file{"fuzz", std::string(reinterpret_cast<const char*>(data), size)};
    const auto lines = velsign::SplitLines(file.Text);
    for (std::size_t i = 1; i < lines.size(); ++i)
        velsign::MatchesPatternList(lines[0], lines[i]);
    try {
        std::size_t previous = 0;
        for (const velsign::TAllowedSigner& signer : velsign::ParseAllowedSigners(file)) {
            if (signer.Line <= previous || signer.Line > lines.size() ||
                signer.Principals.empty() ||
                !velsign::IsKnownSshKeyType(velsign::SshKeyTypeOf(signer.PublicKey, "fuzz", 0)))
                std::abort();
            previous = signer.Line;
        }
    } catch (const velsign::TSignatureError&) {
    }
    return 0;
}
