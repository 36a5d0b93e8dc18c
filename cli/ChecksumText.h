#pragma once

#include "app/DigestFiles.h"

#include <string>

namespace velcli {

// A digest line as coreutils prints it: "HEX  NAME", or with `tag` "SHA256 (NAME) = HEX". A name
// holding a backslash, a line feed or a carriage return is escaped ("\\", "\n", "\r") and the
// line then starts with a backslash.
std::string ChecksumLine(velapp::HashAlgorithm algorithm, const std::string& digestText,
                         const std::string& name, bool tag);

// A name in a verification's result line: escaped, after a backslash, only when it holds a line
// feed, so that every result stays on one line.
std::string CheckedName(const std::string& name);

// A name in an error message, quoted as coreutils quotes it there: as it is when it is plain,
// else in shell quotes ('my file', "it's", 'a'$'\n''b').
std::string QuotedName(const std::string& name);

} // namespace velcli
