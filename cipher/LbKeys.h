#pragma once

#include <array>
#include <cstdint>
#include <string>

// Symmetric key types: plain byte arrays owned by the caller.
using TKey64 = std::array<uint8_t, 8>;
using TKey128 = std::array<uint8_t, 16>;
using TKey192 = std::array<uint8_t, 24>;
using TKey256 = std::array<uint8_t, 32>;

// The LMD digest of the passphrase's bytes, keySize bytes long (at most 256 are written).
void GenerateLMDKey(void* key, int32_t keySize, const std::string& passphrase);
void GenerateMD5Key(TKey128& key, const std::string& passphrase);
// keySize bytes from the secure random source; nothing for a size of 0 or less.
void GenerateRandomKey(void* key, int32_t keySize);

// Each destination byte becomes itself exclusive-or the source byte at the same index.
void XorMem(void* destination, const void* source, uint32_t count);
