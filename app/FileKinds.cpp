#include "app/FileKinds.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace velapp {
namespace {

constexpr std::string_view kHeaderVersionLine = "age-encryption.org/v1\n";
constexpr std::string_view kArmorBeginLine = "-----BEGIN AGE ENCRYPTED FILE-----";
// Enough for the armor's begin line behind a generous run of white space.
constexpr std::size_t kBytesLookedAt = 1024;

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

bool BeginsAsAgeFile(std::string_view firstBytes) {
    if (firstBytes.starts_with(kHeaderVersionLine))
        return true;
    const auto text = std::find_if_not(firstBytes.begin(), firstBytes.end(), IsWhiteSpace);
    return firstBytes.substr(static_cast<std::size_t>(text - firstBytes.begin()))
        .starts_with(kArmorBeginLine);
}

bool IsAgeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, kBytesLookedAt> bytes{};
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto count = static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0));
    return BeginsAsAgeFile(std::string_view(bytes.data(), count));
}

} // namespace velapp
