#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using TBytes = std::vector<uint8_t>;

inline TBytes FromHex(const std::string& hex) {
    TBytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// One known answer: the hex fields of one line of a vector file, in order.
using TKnownAnswer = std::vector<TBytes>;

// Reads a vector file of tests/data: "[Section]" lines start a section, "#" lines are
// comments, every other non-empty line is one known answer of whitespace-separated hex fields.
inline std::map<std::string, std::vector<TKnownAnswer>> ReadKnownAnswers(const std::string& name) {
    std::ifstream file(std::string(VELKORA_TEST_DATA) + "/" + name);
    if (!file)
        throw std::runtime_error("missing vector file " + name);
    std::map<std::string, std::vector<TKnownAnswer>> sections;
    std::string section;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        std::istringstream fields(line);
        TKnownAnswer answer;
        for (std::string field; fields >> field;)
            answer.push_back(FromHex(field));
        sections[section].push_back(answer);
    }
    return sections;
}
