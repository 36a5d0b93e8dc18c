#pragma once

#include <cstdint>
#include <string>

namespace age {

// The bytes this process can still take without swapping or failing: the least of what the
// system has available, the room under the address-space limit and under the limits of its
// control groups.
uint64_t AvailableMemory();

// Raises EAgeError naming `what` and both figures when `needed` bytes are more than available.
void RequireMemory(uint64_t needed, const std::string& what);

} // namespace age
