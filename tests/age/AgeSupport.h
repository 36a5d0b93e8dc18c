/*
 * Runs age encryption and decryption wholly through memory streams, so tests can handle whole
 * files as strings. The input bytes are written into one stream, which is rewound and passed to
 * the age stream call, and the other stream's memory is copied out.
 */
#pragma once

#include "age/AgeFile.h"
#include "platform/Streams.h"

#include <string>
#include <vector>

// Whole age files in memory, for tests that look at or change their bytes.
inline std::string BytesOf(TMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.Size()));
}

inline std::string AgeEncrypted(const std::string& plain,
                                const std::vector<const age::Recipient*>& recipients,
                                bool armor = false) {
    TMemoryStream in, out;
    in.WriteBuffer(plain.data(), static_cast<int32_t>(plain.size()));
    in.SetPosition(0);
    age::AgeEncryptStream(in, out, recipients, armor);
    return BytesOf(out);
}

inline std::string AgeDecrypted(const std::string& file,
                                const std::vector<const age::Identity*>& identities) {
    TMemoryStream in, out;
    in.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
    in.SetPosition(0);
    age::AgeDecryptStream(in, out, identities);
    return BytesOf(out);
}

inline std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}
