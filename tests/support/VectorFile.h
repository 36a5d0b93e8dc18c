#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Bytes from hex digits, either case; anything else, or an odd count, is a broken vector file.
inline std::vector<uint8_t> FromHex(const std::string& hex) {
    const auto isHex = [](unsigned char c) { return std::isxdigit(c) != 0; };
    if (hex.size() % 2 != 0 || !std::all_of(hex.begin(), hex.end(), isHex))
        throw std::runtime_error("not hex: \"" + hex + "\"");
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Known-answer files of tests/data: "[Section]" lines open a section, "Key = value" lines fill a
// record, a blank line ends it, "#" starts a comment line. Any other line is an error, so a
// mistyped vector never goes unread.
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
    std::vector<uint8_t> Hex(const std::string& key) const { return FromHex((*this)[key]); }
};

inline std::string DataFile(const std::string& name) {
    return std::string(VELKORA_TEST_DATA) + "/" + name;
}

// Reads tests/data/`name`.
inline std::vector<VectorRecord> ReadVectorFile(const std::string& name) {
    std::ifstream in(DataFile(name));
    if (!in)
        throw std::runtime_error("cannot read vector file " + name);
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
        const auto eq = line.find(" =");
        if (line.empty()) {
            flush();
        } else if (line[0] == '#') {
            continue;
        } else if (line[0] == '[' && line.back() == ']') {
            flush();
            section = line.substr(1, line.size() - 2);
        } else if (eq != std::string::npos && eq > 0) {
            if (current.fields.empty())
                current.line = number;
            current.section = section;
            const auto valueStart = line.find_first_not_of(' ', eq + 2);
            current.fields[line.substr(0, eq)] =
                valueStart == std::string::npos ? "" : line.substr(valueStart);
        } else {
            throw std::runtime_error(name + ":" + std::to_string(number) + ": not a vector line");
        }
    }
    flush();
    return records;
}

// The records of one section, in file order.
inline std::vector<VectorRecord> ReadVectorSection(const std::string& name,
                                                   const std::string& section) {
    std::vector<VectorRecord> records;
    for (auto& record : ReadVectorFile(name))
        if (record.section == section)
            records.push_back(std::move(record));
    if (records.empty())
        throw std::runtime_error(name + " has no section " + section);
    return records;
}
