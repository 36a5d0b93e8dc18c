#pragma once

#include "app/CipherMethods.h"

#include <string>

namespace velapp {

// How a file chosen for decryption fits the method chosen for it: an age file (told by its first
// bytes, whatever its name) fits age alone; any other file fits the method whose extension its
// name ends in, in any letter case.
enum class DecryptionFit { Fits, NotOfMethod, AgeFile };
DecryptionFit FitForDecryption(const std::string& path, const CipherMethod& method);

// What is said of an age file chosen for a legacy method: the legacy routine would only find it
// "Invalid file format", and the user would take it for damaged.
std::string AgeFileForLegacyMethodMessage(const std::string& fileName);

// Raises that message for an age file that a legacy method is to decrypt, before any byte of it
// is read.
void RefuseAgeFileForLegacyMethod(const std::string& path, const CipherMethod& method);

} // namespace velapp
