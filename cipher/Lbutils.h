#pragma once

#include <cstdint>
#include <string>

// Two capital hex digits per byte, in buffer order.
std::string BufferToHex(const void* bytes, uint32_t count);
// Fills the destination from the hex digits of the text; false when it ran out of digits.
bool HexToBuffer(const std::string& hex, void* destination, uint32_t size);

int32_t Min(int32_t a, int32_t b);
int32_t Max(int32_t a, int32_t b);
// True when count is at least 1 and the first count bytes are equal.
bool CompareBuffers(const void* first, const void* second, uint32_t count);
