// HexToBuffer never reads or writes outside its buffers, and what it fills reads back alike.
#include "cipher/Lbutils.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint32_t destinationSize = data[0] % 64;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<uint8_t> bytes(destinationSize);
    HexToBuffer(text, bytes.data(), destinationSize);
    std::vector<uint8_t> back(destinationSize);
    if (!HexToBuffer(BufferToHex(bytes.data(), destinationSize), back.data(), destinationSize) ||
        back != bytes)
        std::abort();
    return 0;
}
