#include "app/ContentKinds.h"

#include "app/FileKinds.h"

#include <array>
#include <cmath>

namespace velapp {
namespace {

using namespace std::string_view_literals;

struct SignaturePart {
    std::size_t offset;
    std::string_view bytes;
};

struct Signature {
    std::string_view kind;
    SignaturePart first;
    SignaturePart second = {0, {}};
};

// Signatures of at least two bytes at fixed offsets; where one is short or generic, a second
// part narrows it.
constexpr std::array kSignatures = {
    Signature{"a PDF document", {0, "%PDF-"sv}},
    Signature{"a PNG image", {0, "\x89PNG\r\n\x1A\n"sv}},
    Signature{"a JPEG image", {0, "\xFF\xD8\xFF"sv}},
    Signature{"a GIF image", {0, "GIF87a"sv}},
    Signature{"a GIF image", {0, "GIF89a"sv}},
    Signature{"a TIFF image", {0, "II*\0"sv}},
    Signature{"a TIFF image", {0, "MM\0*"sv}},
    Signature{"a WebP image", {0, "RIFF"sv}, {8, "WEBP"sv}},
    Signature{"a WAV audio file", {0, "RIFF"sv}, {8, "WAVE"sv}},
    Signature{"an AVI video", {0, "RIFF"sv}, {8, "AVI "sv}},
    Signature{"a ZIP archive or an Office document", {0, "PK\x03\x04"sv}},
    Signature{"a ZIP archive or an Office document", {0, "PK\x05\x06"sv}},
    Signature{"an older Microsoft Office document", {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv}},
    Signature{"gzip-compressed data", {0, "\x1F\x8B\x08"sv}},
    Signature{"xz-compressed data", {0, "\xFD\x37\x7A\x58\x5A\x00"sv}},
    Signature{"bzip2-compressed data", {0, "BZh"sv}, {4, "\x31\x41\x59\x26\x53\x59"sv}},
    Signature{"zstd-compressed data", {0, "\x28\xB5\x2F\xFD"sv}},
    Signature{"a 7z archive", {0, "7z\xBC\xAF\x27\x1C"sv}},
    Signature{"a RAR archive", {0, "Rar!\x1A\x07"sv}},
    Signature{"a tar archive", {257, "ustar"sv}},
    Signature{"an ELF program", {0, "\x7F\x45\x4C\x46"sv}},
    Signature{"an Ogg audio or video file", {0, "OggS"sv}},
    Signature{"an MP3 audio file", {0, "ID3"sv}},
    Signature{"an MP3 audio file", {0, "\xFF\xFB"sv}},
    Signature{"a FLAC audio file", {0, "fLaC"sv}},
    Signature{"an MP4 or QuickTime video", {4, "ftyp"sv}},
    Signature{"a Matroska or WebM video", {0, "\x1A\x45\xDF\xA3"sv}},
    Signature{"an SQLite database", {0, "SQLite format 3\0"sv}},
};

bool Matches(std::string_view sample, const SignaturePart& part) {
    return sample.size() >= part.offset + part.bytes.size() &&
           sample.substr(part.offset, part.bytes.size()) == part.bytes;
}

std::string_view KnownKind(std::string_view sample) {
    if (BeginsAsAgeFile(sample))
        return "an age file";
    for (const Signature& signature : kSignatures)
        if (Matches(sample, signature.first) && Matches(sample, signature.second))
            return signature.kind;
    return {};
}

bool IsTextControl(unsigned char c) {
    const bool layout = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1B;
    return (c < 0x20 && !layout) || c == 0x7F;
}

// Bytes after a lead byte, and the range of the first of them (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF); 0 for a byte that cannot lead.
struct Sequence {
    std::size_t following;
    unsigned char low, high;
};

Sequence SequenceOf(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return {1, 0x80, 0xBF};
    if (lead == 0xE0)
        return {2, 0xA0, 0xBF};
    if (lead == 0xED)
        return {2, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {2, 0x80, 0xBF};
    if (lead == 0xF0)
        return {3, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {3, 0x80, 0xBF};
    if (lead == 0xF4)
        return {3, 0x80, 0x8F};
    return {0, 0, 0};
}

// Valid UTF-8 without the control characters binary data is full of. A sequence cut by the end
// of a sample that is not the whole content is given the benefit of the doubt.
bool IsUtf8Text(std::string_view sample, bool whole) {
    for (std::size_t at = 0; at < sample.size();) {
        const auto lead = static_cast<unsigned char>(sample[at]);
        if (lead < 0x80) {
            if (IsTextControl(lead))
                return false;
            ++at;
            continue;
        }
        const Sequence sequence = SequenceOf(lead);
        if (sequence.following == 0)
            return false;
        for (std::size_t i = 1; i <= sequence.following; ++i) {
            if (at + i == sample.size())
                return !whole;
            const auto next = static_cast<unsigned char>(sample[at + i]);
            const unsigned char low = i == 1 ? sequence.low : 0x80;
            const unsigned char high = i == 1 ? sequence.high : 0xBF;
            if (next < low || next > high)
                return false;
        }
        at += sequence.following + 1;
    }
    return true;
}

// Pearson's chi-square of the byte counts against the uniform distribution: 255 on average for
// random bytes at any length, with a standard deviation of about sqrt(510). Structure lands far
// above, a cycle through every value far below; six deviations keep false alarms out of reach.
// Fewer bytes than this say too little.
constexpr std::size_t kFewestBytesJudged = 16;

bool LooksRandom(std::string_view sample) {
    if (sample.size() < kFewestBytesJudged)
        return false;
    std::array<double, 256> counts{};
    for (const char c : sample)
        ++counts[static_cast<unsigned char>(c)];
    double squares = 0;
    for (const double count : counts)
        squares += count * count;
    const auto n = static_cast<double>(sample.size());
    const double chiSquare = 256.0 * squares / n - n;
    return std::abs(chiSquare - 255.0) < 6.0 * std::sqrt(510.0);
}

} // namespace

ContentJudgement JudgeDecryptedContent(std::string_view sample, bool whole) {
    if (sample.empty())
        return {false, "decrypted content is empty"};
    if (const std::string_view kind = KnownKind(sample); !kind.empty())
        return {false, "decrypted content looks like " + std::string(kind)};
    if (IsUtf8Text(sample, whole))
        return {false, "decrypted content looks like UTF-8 text"};
    if (LooksRandom(sample))
        return {true, "decrypted content looks random: the passphrase or method may be wrong, "
                      "and the new file may be garbage"};
    return {false, "decrypted content is binary data of no recognised kind"};
}

} // namespace velapp
