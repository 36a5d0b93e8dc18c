// Any text either raises TSignatureError or reads as an SSH signature that is detected as one,
// with a key of a type whose signatures are checked.
#include "sign/SignatureFormat.h"
#include "sign/SshSignature.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const velsign::TSourceText file{"fuzz", std::string(reinterpret_cast<const char*>(data), size)};
    try {
        const velsign::TSshSignature signature = velsign::ParseSshSignature(file);
        if (velsign::DetectSignatureFormat(file.Text) != velsign::TSignatureFormat::Ssh ||
            !velsign::IsCheckedSshKeyType(velsign::SshKeyTypeOf(signature.PublicKey, "fuzz", 0)) ||
            signature.Namespace.empty() || velsign::SshFingerprint(signature.PublicKey).empty())
            std::abort();
    } catch (const velsign::TSignatureError&) {
    }
    return 0;
}
