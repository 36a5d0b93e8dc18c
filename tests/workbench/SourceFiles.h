#pragma once

#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string SomeBytes(std::size_t count, int seed) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) % 256);
    return bytes;
}

// A file no job gets through while a test watches, cancels or closes it, even when a loaded
// machine pauses the test for a second: encrypting it takes seconds. Sparse, so it costs no disk;
// a job cancelled early writes little.
inline std::string BigFile(const TempDir& dir, const std::string& name,
                           std::uintmax_t bytes = std::uintmax_t{2} << 30) {
    std::string file = dir.File(name);
    std::ofstream(file, std::ios::binary).close();
    std::filesystem::resize_file(file, bytes);
    return file;
}
