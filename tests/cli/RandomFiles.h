#pragma once

#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

// Files of random bytes in a folder, by name and size; their names in the order given.
inline std::vector<std::string>
WriteRandomFiles(const TempDir& dir,
                 const std::vector<std::pair<std::string, std::size_t>>& namesAndSizes) {
    TSeededRandom random;
    std::vector<std::string> names;
    for (const auto& [name, size] : namesAndSizes) {
        const std::string bytes = random.Text(size);
        WriteAllBytes(dir.File(name), {bytes.begin(), bytes.end()});
        names.push_back(name);
    }
    return names;
}
