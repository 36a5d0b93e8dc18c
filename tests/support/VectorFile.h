#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Known-answer files: "[Section]" lines open a section, "Key = value" lines fill a record, a
// blank line ends it, "#" starts a comment line.
struct VectorRecord {
    std::string section;
    std::map<std::string, std::string> fields;
    int line = 0;

    const std::string& operator[](const std::string& key) const {
        const auto found = fields.find(key);
        if (found == fields.end())
            throw std::runtime_error("vector at line " + std::to_string(line) + " lacks " + key);
        return found->second;
    }
    bool Has(const std::string& key) const { return fields.count(key) != 0; }
};

inline std::vector<VectorRecord> ReadVectorFile(const std::string& name) {
    std::ifstream in(name);
    if (!in)
        throw std::runtime_error("cannot read " + name);
    std::vector<VectorRecord> records;
    VectorRecord current;
    std::string section;
    std::string line;
    const auto flush = [&] {
        if (!current.fields.empty())
            records.push_back(current);
        current = {};
    };
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty()) {
            flush();
        } else if (line[0] == '#') {
            continue;
        } else if (line[0] == '[') {
            flush();
            section = line.substr(1, line.find(']') - 1);
        } else if (const auto eq = line.find(" ="); eq != std::string::npos) {
            if (current.fields.empty())
                current.line = number;
            current.section = section;
            const auto valueStart = line.find_first_not_of(' ', eq + 2);
            current.fields[line.substr(0, eq)] =
                valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
    }
    flush();
    return records;
}

inline std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string DataFile(const std::string& name) {
    return std::string(VELKORA_TEST_DATA) + "/" + name;
}
