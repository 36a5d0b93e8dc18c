#pragma once

#include <string>

namespace velcli {

// A name in a verification's result line: escaped, after a backslash, only when it holds a line
// feed, so that every result stays on one line.
std::string CheckedName(const std::string& name);

// A name in an error message, quoted as coreutils quotes it there: as it is when it is plain,
// else in shell quotes ('my file', "it's", 'a'$'\n''b').
std::string QuotedName(const std::string& name);

} // namespace velcli
