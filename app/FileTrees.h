#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velapp {

// Called for a folder of the tree that cannot be read, with the system's reason.
using UnreadableFolder = std::function<void(const std::string& folder, const std::string& reason)>;

// The regular files under a folder as `find FOLDER -type f | LC_ALL=C sort` lists them: named
// with the folder as given in front, sorted as byte strings. Symbolic links are never followed
// nor listed, so a link to a folder cannot lead out of the tree or round in a loop.
std::vector<std::string> RegularFilesUnder(const std::string& folder,
                                           const UnreadableFolder& unreadable);

} // namespace velapp
