/*
 * Creates a unique folder under the system's temporary folder for a test and removes it, with
 * everything in it, when the TempDir is destroyed. It also provides whole-file helpers that read
 * and write bytes or text; the readers give an empty result when a file cannot be read.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velkora-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place and creates the folder, which is why it is given
        // the string's writable buffer.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing if the removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

    // Names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// Empty when the file cannot be read.
inline std::vector<uint8_t> ReadAllBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    // The file is opened at its end, so tellg gives its size. A file that cannot be opened gives
    // -1 and an empty one gives 0; both return empty.
    const std::streamsize size = in.tellg();
    if (size <= 0)
        return {};
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // Trims to the bytes actually read, in case the file shrank after its size was taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void WriteAllBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    // trunc replaces any earlier contents of the file.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes as a string; empty when it cannot be read.
inline std::string ReadAllText(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadAllBytes(name);
    return {bytes.begin(), bytes.end()};
}

inline void WriteAllText(const std::string& name, const std::string& text) {
    // Copies the characters into bytes unchanged, so text and binary round-trip alike through
    // ReadAllText.
    WriteAllBytes(name, {text.begin(), text.end()});
}
