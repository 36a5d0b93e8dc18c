#pragma once

#include <string>
#include <string_view>

namespace velapp {

// Whether bytes begin as an age file does (c2sp.org/age): its binary header's version line, or
// its armor's begin line after optional white space. Only the beginning is needed.
bool BeginsAsAgeFile(std::string_view firstBytes);

// The same for a file's first bytes; false when the file cannot be read.
bool IsAgeFile(const std::string& path);

// Whether a file is an age file made for recipients: its header is whole and holds no scrypt
// stanza (a passphrase file has only that one). False when it cannot be read.
bool IsAgeRecipientsFile(const std::string& path);

} // namespace velapp
