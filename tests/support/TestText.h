/*
 * Test shorthands: a std::string as a QString, and a byte vector as a std::string of those bytes.
 */
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

inline std::string Bytes(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}
