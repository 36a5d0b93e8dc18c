#pragma once

#include <string>

namespace velapp {

// The name less its last extension, as the workbench's decrypting jobs name their output:
// everything from the last full stop after the last "/" is dropped; a name without such a full
// stop comes back unchanged.
std::string NameLessLastExtension(const std::string& name);

// The last extension with its full stop ("a.txt.md5" gives ".md5"), empty when there is none.
std::string LastExtension(const std::string& name);
// The same in small letters, as extensions are compared.
std::string LowerCaseLastExtension(const std::string& name);
// Whether the name's last extension is `extension` (".vri") in any letter case: the one test of
// a file's kind by its name.
bool HasExtension(const std::string& name, const std::string& extension);

} // namespace velapp
