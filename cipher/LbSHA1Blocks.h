#pragma once

#include <cstddef>
#include <cstdint>

// SHA-1 compression of whole 64-byte blocks: portable code, and the CPU's SHA instructions
// where it has them. Both are kept callable so tests can hold one against the other.
void SHA1BlocksPortable(uint32_t chain[5], const uint8_t* blocks, std::size_t count);
bool SHA1InstructionsAvailable();
void SHA1BlocksAccelerated(uint32_t chain[5], const uint8_t* blocks, std::size_t count);
