// Any text either raises TSignatureError or reads as a minisign or signify signature, public key
// or secret key; what reads as a signature is detected as that format. A protected secret key is
// left before its scrypt, whose cost the text itself would set.
#include "sign/Minisign.h"
#include "sign/SignatureFormat.h"
#include "sign/Signify.h"

#include <cstdlib>

namespace {

struct ScryptSkipped {};

template <typename Parse> bool Reads(Parse parse) {
    try {
        parse();
        return true;
    } catch (const velsign::TSignatureError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const velsign::TSourceText file{"fuzz", std::string(reinterpret_cast<const char*>(data), size)};
    const auto format = velsign::DetectSignatureFormat(file.Text);
    if (Reads([&] { velsign::ParseMinisignSignature(file); }) &&
        format != velsign::TSignatureFormat::Minisign)
        std::abort();
    if (Reads([&] { velsign::ParseSignifySignature(file); }) &&
        format != velsign::TSignatureFormat::Signify)
        std::abort();
    Reads([&] { velsign::ReadEd25519PublicKeyFile(file); });
    Reads([&] { velsign::Ed25519PublicKeyOfString(file.Text); });
    try {
        velsign::TMinisignSecretKey key;
        velsign::ReadMinisignSecretKey(
            file, []() -> std::string { throw ScryptSkipped(); }, key);
    } catch (const velsign::TSignatureError&) {
    } catch (const ScryptSkipped&) {
    }
    return 0;
}
