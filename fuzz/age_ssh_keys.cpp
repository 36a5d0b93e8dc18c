// Any text either raises EAgeError or gives keys, read as a recipients file and as an identity
// file (SSH private keys, OpenSSH and PEM, included). Protected age identity files are left out:
// their scrypt work factor alone would decide the time taken.
#include "age/AgeKeyFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        age::ParseRecipients(text, "fuzz");
    } catch (const age::EAgeError&) {
    }
    if (age::IsProtectedIdentityFile(text))
        return 0;
    try {
        age::ParseIdentityFile(text, "fuzz", [] { return std::string("fuzz"); });
    } catch (const age::EAgeError&) {
    }
    return 0;
}
