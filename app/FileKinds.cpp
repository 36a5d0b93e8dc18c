/*
 * Recognizes age files by their first bytes: a binary header must start at byte 0, while armored
 * text may follow white space. The recipients check then parses the header's stanzas.
 */
#include "app/FileKinds.h"

#include "age/AgeFile.h"
#include "platform/Streams.h"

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
    // Skips only space, tab, line feed and carriage return before the armor line; all-blank input
    // leaves an empty rest and gives false.
    const auto text = std::find_if_not(firstBytes.begin(), firstBytes.end(), IsWhiteSpace);
    return firstBytes.substr(static_cast<std::size_t>(text - firstBytes.begin()))
        .starts_with(kArmorBeginLine);
}

bool IsAgeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, kBytesLookedAt> bytes{};
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than 1024 bytes still counts, since gcount reports what was read even when
    // the read fails; a file that cannot be opened gives 0 bytes and so false.
    const auto count = static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0));
    return BeginsAsAgeFile(std::string_view(bytes.data(), count));
}

bool IsAgeRecipientsFile(const std::string& path) {
    if (!IsAgeFile(path))
        return false;
    // If StanzasOf throws, or a stanza with no arguments makes at(0) throw, the file is taken for
    // no recipients file.
    try {
        TFileStream file(path, fmOpenRead | fmShareDenyWrite);
        const std::vector<age::Stanza> stanzas = age::AgeReader::StanzasOf(file);
        return std::ranges::none_of(
            stanzas, [](const age::Stanza& stanza) { return stanza.arguments.at(0) == "scrypt"; });
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace velapp
