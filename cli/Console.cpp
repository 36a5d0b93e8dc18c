/*
 * Reads a stream to its end in 64 KiB blocks, keeping the short last block that sets failbit.
 */
#include "cli/Console.h"

#include <array>

namespace velcli {

std::string ReadAll(std::istream& in) {
    constexpr std::streamsize kBlockSize = 64 * 1024;
    std::array<char, kBlockSize> block;
    std::string text;
    while (in.read(block.data(), kBlockSize) || in.gcount() > 0)
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
    return text;
}

} // namespace velcli
