/*
 * Checks a file chosen for decryption against the chosen method, reading its first bytes for age
 * before looking at its name; the refusal throws the sentence the message function builds.
 */
#include "app/DecryptionInputs.h"

#include "app/FileKinds.h"
#include "app/PathNames.h"
#include "platform/Exceptions.h"

namespace velapp {

namespace {

bool IsAge(const CipherMethod& method) {
    return IndexOfCipherMethod(method) == kAgeMethod;
}

} // namespace

DecryptionFit FitForDecryption(const std::string& path, const CipherMethod& method) {
    // Content wins over name: an age file named with a legacy extension gives AgeFile under a
    // legacy method, not Fits.
    if (IsAgeFile(path))
        return IsAge(method) ? DecryptionFit::Fits : DecryptionFit::AgeFile;
    return HasExtension(path, method.extension) ? DecryptionFit::Fits : DecryptionFit::NotOfMethod;
}

std::string AgeFileForLegacyMethodMessage(const std::string& fileName) {
    return fileName + " is an age file: decrypt it with \"" + CipherMethodAt(kAgeMethod).name +
           "\"";
}

void RefuseAgeFileForLegacyMethod(const std::string& path, const CipherMethod& method) {
    if (!IsAge(method) && IsAgeFile(path))
        throw Exception(AgeFileForLegacyMethodMessage(path));
}

} // namespace velapp
