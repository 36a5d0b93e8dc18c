/*
 * Derives output file names from input names, and finds a file's legacy method from its name,
 * trying each legacy method in turn for either its encrypted-file or its pane-file extension.
 */
#include "app/FileNames.h"

#include "app/PathNames.h"

namespace velapp {

namespace {

// Returns the first match in the order of LegacyCipherMethods, so where two extensions could both
// end a name, the earlier method wins.
template <typename Extension>
const CipherMethod* LegacyMethodWith(const std::string& fileName, Extension extensionOf) {
    for (const CipherMethod& method : LegacyCipherMethods())
        if (HasExtension(fileName, extensionOf(method)))
            return &method;
    return nullptr;
}

} // namespace

std::string EncryptedFileName(const std::string& inputName, const CipherMethod& method) {
    return inputName + method.extension;
}

std::string DecryptedFileName(const std::string& inputName) {
    return NameLessLastExtension(inputName);
}

std::string MigratedFileName(const std::string& legacyName) {
    // Built on the decrypted name, so the age file goes where the decrypted copy would, with the
    // age extension added.
    return DecryptedFileName(legacyName) + CipherMethodAt(kAgeMethod).extension;
}

std::string RsaEncryptedFileName(const std::string& inputName) {
    return inputName + kRsaExtension;
}

const CipherMethod* LegacyMethodOfCipherFile(const std::string& fileName) {
    return LegacyMethodWith(fileName, [](const CipherMethod& m) { return m.extension; });
}

const CipherMethod* LegacyMethodOfPaneFile(const std::string& fileName) {
    return LegacyMethodWith(fileName, [](const CipherMethod& m) { return m.paneExtension; });
}

} // namespace velapp
