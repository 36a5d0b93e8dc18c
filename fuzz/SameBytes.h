#pragma once

#include "platform/Streams.h"

#include <algorithm>
#include <cstdint>

// Whether two memory streams hold the same bytes. An empty stream has no memory at all, and
// memcmp may not be given a null pointer even for no bytes.
inline bool SameBytes(TMemoryStream& first, TMemoryStream& second) {
    const uint8_t* a = first.Memory();
    const uint8_t* b = second.Memory();
    return first.Size() == second.Size() && std::equal(a, a + first.Size(), b);
}
