/*
 * Maps each hash algorithm to its names, extension and digest length through one table indexed by
 * the enum, and computes digest text over a string or over a stream read a chunk at a time. Both
 * paths dispatch on the same switch, with the four newer digests routed through WithModernDigest
 * so the library templates get a constant. Digest files are written whole and then committed, and
 * are read back only as far as the longest digest text plus one byte.
 */
#include "app/DigestFiles.h"

#include "app/PathNames.h"
#include "cipher/LbDigests.h"
#include "cipher/LbModernDigests.h"
#include "cipher/LbStreamHash.h"
#include "cipher/Lbutils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <type_traits>

namespace velapp {

namespace {

// One row per algorithm; digestTextLength is two hex digits per digest byte, so 32 for MD5's 16
// bytes and 8 for the 4-byte LMD and ELF.
struct AlgorithmName {
    HashAlgorithm algorithm;
    const char* name;
    const char* extension;
    const char* tag;
    const char* caption;
    std::size_t digestTextLength;
};

// In the order of HashAlgorithm.
constexpr AlgorithmName kAlgorithms[] = {
    {HashAlgorithm::MD5, "md5", ".md5", "MD5", "MD5", 32},
    {HashAlgorithm::SHA1, "sha1", ".sha1", "SHA1", "SHA-1", 40},
    {HashAlgorithm::LMD, "lmd", ".lmd", "LMD", "LMD", 8},
    {HashAlgorithm::ELF, "elf", ".elf", "ELF", "ELF", 8},
    {HashAlgorithm::SHA256, "sha256", ".sha256", "SHA256", "SHA-256", 64},
    {HashAlgorithm::SHA512, "sha512", ".sha512", "SHA512", "SHA-512", 128},
    {HashAlgorithm::SHA3_256, "sha3-256", ".sha3-256", "SHA3-256", "SHA3-256", 64},
    {HashAlgorithm::SHA3_512, "sha3-512", ".sha3-512", "SHA3-512", "SHA3-512", 128},
    {HashAlgorithm::BLAKE2b, "blake2b", ".b2", "BLAKE2b", "BLAKE2b", 128},
    {HashAlgorithm::XXH128, "xxh128", ".xxh128", "XXH128", "XXH128", 32},
};

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view WithoutSurroundingWhiteSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only hex digits are folded to lower case, so 'A' equals 'a' but 'G' and 'g' stay different, and
// any other character must match exactly.
bool SameDigestCharacter(char a, char b) {
    const auto lower = [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c))
                   ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                   : c;
    };
    return lower(a) == lower(b);
}

// Indexes the table by the enum's value, so the rows must stay in enum order: moving a row without
// its enumerator gives another algorithm's names.
const AlgorithmName& Entry(HashAlgorithm algorithm) {
    return kAlgorithms[static_cast<int>(algorithm)];
}

constexpr int32_t kLMDDigestSize = 4;
// Every chunked read below asks for this many bytes at a time into a TFilePieceBuffer's piece.
constexpr int32_t kChunkSize = kWholeFilePiece;

template <typename Bytes> std::string Hex(const Bytes& bytes) {
    return BufferToHex(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Lays the 32-bit value out least significant byte first: 0x0ABCDEF1 gives the bytes F1, DE, BC,
// 0A, which are then written as hex.
std::string ELFText(int32_t hash) {
    const auto value = static_cast<uint32_t>(hash);
    const std::array<uint8_t, 4> bytes = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                          uint8_t(value >> 24)};
    return Hex(bytes);
}

// Reads until Read returns zero or less, feeding each chunk's actual byte count, then finalizes to
// a 4-byte digest; a stream with nothing left still gets a digest.
std::string StreamLMDText(TStream& stream) {
    TLMDState state;
    InitLMD(state);
    TFilePieceBuffer chunk;
    for (int32_t got; (got = stream.Read(chunk.Piece(), kChunkSize)) > 0;)
        UpdateLMD(state, chunk.Piece(), got);
    std::array<uint8_t, kLMDDigestSize> digest;
    FinalizeLMD(state, digest.data(), kLMDDigestSize);
    return Hex(digest);
}

// The library computes ELF in one call over a whole buffer. Its running value always stays
// below 2^28, and seven bytes holding that value's nibbles, most significant first, lead from 0
// to exactly that value (nothing reaches the top four bits on the way). Putting them in front of
// each chunk continues the hash across chunks, so a file of any size needs one chunk of memory.
std::string StreamELFText(TStream& stream) {
    constexpr int32_t kCarry = 7;
    // The buffer is built with kCarry spare bytes, and carry points at them just before the piece,
    // so carry and chunk form one span of kCarry + got bytes for a single HashELF call.
    TFilePieceBuffer buffer(kCarry);
    uint8_t* const carry = buffer.Piece() - kCarry;
    int32_t hash = 0;
    for (int32_t got; (got = stream.Read(buffer.Piece(), kChunkSize)) > 0;) {
        // Rebuilds the running value as nibbles, top first: 0xABCDEF1 gives the bytes 0A 0B 0C 0D
        // 0E 0F 01. On the first chunk hash is 0, so all seven bytes are 0.
        for (uint32_t i = 0; i < kCarry; ++i)
            carry[i] = static_cast<uint8_t>((static_cast<uint32_t>(hash) >> (4 * (6 - i))) & 15);
        HashELF(hash, carry, kCarry + got);
    }
    // A stream with nothing left never enters the loop and gives the text of 0, four zero bytes.
    return ELFText(hash);
}

// The stream forms of the library's digests, read a chunk at a time.
template <typename Digest, void (*HashStream)(Digest&, TStream&, uint8_t*, int32_t)>
std::string StreamHex(TStream& stream) {
    TFilePieceBuffer chunk;
    Digest digest;
    HashStream(digest, stream, chunk.Piece(), kChunkSize);
    return Hex(digest);
}

template <typename Digest, void (*HashString)(Digest&, const std::string&)>
std::string MessageHex(const std::string& message) {
    Digest digest;
    HashString(digest, message);
    return Hex(digest);
}

// Calls `use` with the library's digest as a compile-time constant, for the forms that take it
// as a template argument.
template <typename Use> std::string WithModernDigest(HashAlgorithm algorithm, const Use& use) {
    using enum TModernDigest;
    switch (algorithm) {
    case HashAlgorithm::SHA3_256:
        return use(std::integral_constant<TModernDigest, SHA3_256>());
    case HashAlgorithm::SHA3_512:
        return use(std::integral_constant<TModernDigest, SHA3_512>());
    case HashAlgorithm::BLAKE2b:
        return use(std::integral_constant<TModernDigest, BLAKE2b512>());
    case HashAlgorithm::XXH128:
        return use(std::integral_constant<TModernDigest, XXH128>());
    // The six older algorithms never reach here from the two callers; they would get empty text.
    default:
        return {};
    }
}

} // namespace

// Built once from the table, so the list follows the table's order; the span points at static
// storage and stays valid after return.
std::span<const HashAlgorithm> AllHashAlgorithms() {
    static constexpr auto kAll = [] {
        std::array<HashAlgorithm, std::size(kAlgorithms)> all{};
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = kAlgorithms[i].algorithm;
        return all;
    }();
    return kAll;
}

std::string HashAlgorithmName(HashAlgorithm algorithm) {
    return Entry(algorithm).name;
}

// Exact, case-sensitive comparison: "MD5" is no name, only "md5"; tags are matched the same way
// below.
std::optional<HashAlgorithm> HashAlgorithmByName(const std::string& name) {
    for (const auto& entry : kAlgorithms)
        if (name == entry.name)
            return entry.algorithm;
    return std::nullopt;
}

std::string DigestFileExtension(HashAlgorithm algorithm) {
    return Entry(algorithm).extension;
}

std::string DigestFileName(const std::string& sourceName, HashAlgorithm algorithm) {
    return sourceName + DigestFileExtension(algorithm);
}

std::string HashAlgorithmCaption(HashAlgorithm algorithm) {
    return Entry(algorithm).caption;
}

std::string HashAlgorithmTag(HashAlgorithm algorithm) {
    return Entry(algorithm).tag;
}

std::optional<HashAlgorithm> HashAlgorithmByTag(const std::string& tag) {
    for (const auto& entry : kAlgorithms)
        if (tag == entry.tag)
            return entry.algorithm;
    return std::nullopt;
}

std::size_t DigestTextLength(HashAlgorithm algorithm) {
    return Entry(algorithm).digestTextLength;
}

// The last extension is compared with each row's extension as written, so ".b2" gives BLAKE2b and
// a name with no listed extension gives nothing.
std::optional<HashAlgorithm> HashAlgorithmOfDigestFile(const std::string& digestFileName) {
    const std::string extension = LastExtension(digestFileName);
    for (const auto& entry : kAlgorithms)
        if (extension == entry.extension)
            return entry.algorithm;
    return std::nullopt;
}

std::string MessageDigestText(HashAlgorithm algorithm, const std::string& message) {
    switch (algorithm) {
    case HashAlgorithm::MD5:
        return MessageHex<TMD5Digest, StringHashMD5>(message);
    case HashAlgorithm::SHA1:
        return MessageHex<TSHA1Digest, StringHashSHA1>(message);
    // LMD is asked for exactly 4 digest bytes, the size the stream form finalizes to, so both
    // forms give 8 hex digits.
    case HashAlgorithm::LMD: {
        std::array<uint8_t, kLMDDigestSize> digest;
        StringHashLMD(digest.data(), kLMDDigestSize, message);
        return Hex(digest);
    }
    case HashAlgorithm::ELF: {
        int32_t hash = 0;
        StringHashELF(hash, message);
        return ELFText(hash);
    }
    case HashAlgorithm::SHA256:
        return MessageHex<TSHA256Digest, StringHashSHA256>(message);
    case HashAlgorithm::SHA512:
        return MessageHex<TSHA512Digest, StringHashSHA512>(message);
    case HashAlgorithm::SHA3_256:
    case HashAlgorithm::SHA3_512:
    case HashAlgorithm::BLAKE2b:
    case HashAlgorithm::XXH128:
        return WithModernDigest(algorithm, [&message](auto digest) {
            // digest() yields the TModernDigest constant, usable as a template argument for both
            // the digest type and the hash routine.
            return MessageHex<TModernDigestBytes<digest()>, StringHashModern<digest()>>(message);
        });
    }
    // Reached only for a value outside the enumerators, such as an integer cast to HashAlgorithm;
    // the result is empty text.
    return {};
}

std::string StreamDigestText(HashAlgorithm algorithm, TStream& stream) {
    switch (algorithm) {
    case HashAlgorithm::MD5:
        return StreamHex<TMD5Digest, HashStreamMD5>(stream);
    case HashAlgorithm::SHA1:
        return StreamHex<TSHA1Digest, HashStreamSHA1>(stream);
    case HashAlgorithm::LMD:
        return StreamLMDText(stream);
    case HashAlgorithm::ELF:
        return StreamELFText(stream);
    case HashAlgorithm::SHA256:
        return StreamHex<TSHA256Digest, HashStreamSHA256>(stream);
    case HashAlgorithm::SHA512:
        return StreamHex<TSHA512Digest, HashStreamSHA512>(stream);
    case HashAlgorithm::SHA3_256:
    case HashAlgorithm::SHA3_512:
    case HashAlgorithm::BLAKE2b:
    case HashAlgorithm::XXH128:
        return WithModernDigest(algorithm, [&stream](auto digest) {
            return StreamHex<TModernDigestBytes<digest()>, HashStreamModern<digest()>>(stream);
        });
    }
    return {};
}

// Returns the name it built so callers need not rebuild it; Commit comes only after the whole text
// is written.
std::string WriteDigestFile(const std::string& sourceName, HashAlgorithm algorithm,
                            const std::string& digestText) {
    std::string name = DigestFileName(sourceName, algorithm);
    TSafeFileStream file(name);
    file.WriteBuffer(digestText.data(), static_cast<int32_t>(digestText.size()));
    file.Commit();
    return name;
}

std::string SourceOfDigestFile(const std::string& digestFileName) {
    return NameLessLastExtension(digestFileName);
}

bool DigestTextMatches(const std::string& computed, const std::string& given) {
    const std::string_view a = WithoutSurroundingWhiteSpace(computed);
    const std::string_view b = WithoutSurroundingWhiteSpace(given);
    // The four-iterator std::equal also requires equal lengths: computed "AB12" matches given "
    // ab12\n" after trimming, but not "ab1" or "ab123".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameDigestCharacter);
}

std::string StoredDigestText(const std::string& digestFileName) {
    // Two hex digits per byte of the longest digest; one more byte is read so that a file with
    // anything past a full SHA-512 text comes back longer than any digest text and cannot match.
    constexpr int32_t kLongestDigestText = 2 * sizeof(TSHA512Digest);
    TFileStream file(digestFileName, fmOpenRead | fmShareDenyWrite);
    std::string stored(kLongestDigestText + 1, '\0');
    stored.resize(static_cast<std::size_t>(file.Read(stored.data(), kLongestDigestText + 1)));
    return stored;
}

} // namespace velapp
