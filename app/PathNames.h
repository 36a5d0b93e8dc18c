#pragma once

#include <string>

namespace velapp {

// The name less its last extension, as the workbench's decrypting jobs name their output:
// everything from the last full stop after the last "/" is dropped; a name without such a full
// stop comes back unchanged.
std::string NameLessLastExtension(const std::string& name);

// The last extension with its full stop ("a.txt.md5" gives ".md5"), empty when there is none.
std::string LastExtension(const std::string& name);

// The name a legacy encrypted file moved to age is written under: its name less its last
// extension, plus ".age" ("report.doc.vdc" gives "report.doc.age").
std::string MigratedFileName(const std::string& legacyName);

} // namespace velapp
