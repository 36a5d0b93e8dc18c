#pragma once

#include "app/CipherMethods.h"

#include <string>

namespace velapp {

// Encryption writes beside the source under its full name plus the method's extension.
std::string EncryptedFileName(const std::string& inputName, const CipherMethod& method);
// Decryption, whatever the method (RSA too), writes under the name less its last extension.
std::string DecryptedFileName(const std::string& inputName);
// A legacy encrypted file moved to age is written under its name less its last extension, plus
// ".age": "report.doc.vdc" gives "report.doc.age".
std::string MigratedFileName(const std::string& legacyName);

inline constexpr char kRsaExtension[] = ".rsa";
// RSA encryption writes under the full name plus ".rsa".
std::string RsaEncryptedFileName(const std::string& inputName);

// The legacy method whose encrypted-file extension, or whose cipher-text file extension, the
// name ends in (in any letter case); none for any other name.
const CipherMethod* LegacyMethodOfCipherFile(const std::string& fileName);
const CipherMethod* LegacyMethodOfPaneFile(const std::string& fileName);

} // namespace velapp
