/*
 * Computes MD5, SHA1, LMD and ELF digests of strings and streams as hex text, and names, writes
 * and reads the digest files kept beside their sources. The kAlgorithms table ties each algorithm
 * to its command-line name and file extension, and lookups go both ways through it. MD5 and SHA1
 * use the library's stream hashing. LMD and ELF are fed 64 KiB chunks here, so a file of any size
 * needs one chunk of memory.
 */
#include "cli/DigestFiles.h"

#include "cipher/LbDigests.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbutils.h"
#include "cli/PathNames.h"

#include <array>
#include <vector>

namespace velcli {

namespace {

struct AlgorithmName {
    HashAlgorithm algorithm;
    const char* name;
    const char* extension;
};

// DigestFileExtension indexes this table by the enum's number, so the rows must stay in the
// HashAlgorithm order.
constexpr AlgorithmName kAlgorithms[] = {
    {HashAlgorithm::MD5, "md5", ".md5"},
    {HashAlgorithm::SHA1, "sha1", ".sha1"},
    {HashAlgorithm::LMD, "lmd", ".lmd"},
    {HashAlgorithm::ELF, "elf", ".elf"},
};

constexpr int32_t kLMDDigestSize = 4;
constexpr int32_t kChunkSize = 64 * 1024;

template <typename Bytes> std::string Hex(const Bytes& bytes) {
    return BufferToHex(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Lays the 32-bit value out least significant byte first before the hex: 0x01234567 becomes bytes
// 67 45 23 01, shown in that order.
std::string ELFText(int32_t hash) {
    const auto value = static_cast<uint32_t>(hash);
    const std::array<uint8_t, 4> bytes = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                          uint8_t(value >> 24)};
    return Hex(bytes);
}

std::string StreamLMDText(TStream& stream) {
    TLMDState state;
    InitLMD(state);
    std::vector<uint8_t> chunk(kChunkSize);
    // The loop ends when Read returns 0 or less, and each chunk may be short of 64 KiB.
    for (int32_t got; (got = stream.Read(chunk.data(), kChunkSize)) > 0;)
        UpdateLMD(state, chunk.data(), got);
    std::array<uint8_t, kLMDDigestSize> digest;
    FinalizeLMD(state, digest.data(), kLMDDigestSize);
    return Hex(digest);
}

// The library computes ELF in one call over a whole buffer. Its running value always stays
// below 2^28, and seven bytes holding that value's nibbles, most significant first, lead from 0
// to exactly that value (nothing reaches the top four bits on the way). Putting them in front of
// each chunk continues the hash across chunks, so a file of any size needs one chunk of memory.
std::string StreamELFText(TStream& stream) {
    // Seven nibbles cover a value below 2^28. On the first chunk hash is 0, so the carry is seven
    // zero bytes. After a chunk ending at 0x0ABCDEF the carry is 00 0A 0B 0C 0D 0E 0F.
    constexpr int32_t kCarry = 7;
    std::vector<uint8_t> buffer(kCarry + kChunkSize);
    int32_t hash = 0;
    // New data is read past the carry slots, so the carry can be rewritten in front of it without
    // moving the chunk.
    for (int32_t got; (got = stream.Read(buffer.data() + kCarry, kChunkSize)) > 0;) {
        for (int32_t i = 0; i < kCarry; ++i)
            buffer[i] = static_cast<uint8_t>((static_cast<uint32_t>(hash) >> (4 * (6 - i))) & 15);
        HashELF(hash, buffer.data(), kCarry + got);
    }
    return ELFText(hash);
}

} // namespace

// Matches the exact lower-case names only, so "MD5" gives nullopt.
std::optional<HashAlgorithm> HashAlgorithmByName(const std::string& name) {
    for (const auto& entry : kAlgorithms)
        if (name == entry.name)
            return entry.algorithm;
    return std::nullopt;
}

std::string DigestFileExtension(HashAlgorithm algorithm) {
    return kAlgorithms[static_cast<int>(algorithm)].extension;
}

std::optional<HashAlgorithm> HashAlgorithmOfDigestFile(const std::string& digestFileName) {
    // Only the last extension counts: a.iso.sha1 gives SHA1, and a.md5.bak gives nullopt.
    const std::string extension = LastExtension(digestFileName);
    for (const auto& entry : kAlgorithms)
        if (extension == entry.extension)
            return entry.algorithm;
    return std::nullopt;
}

std::string MessageDigestText(HashAlgorithm algorithm, const std::string& message) {
    switch (algorithm) {
    case HashAlgorithm::MD5: {
        TMD5Digest digest;
        StringHashMD5(digest, message);
        return Hex(digest);
    }
    case HashAlgorithm::SHA1: {
        TSHA1Digest digest;
        StringHashSHA1(digest, message);
        return Hex(digest);
    }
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
    }
    // Reached only by a value outside the four enumerators, which gives an empty text.
    return {};
}

std::string StreamDigestText(HashAlgorithm algorithm, TStream& stream) {
    switch (algorithm) {
    case HashAlgorithm::MD5: {
        TMD5Digest digest;
        StreamHashMD5(digest, stream);
        return Hex(digest);
    }
    case HashAlgorithm::SHA1: {
        TSHA1Digest digest;
        StreamHashSHA1(digest, stream);
        return Hex(digest);
    }
    case HashAlgorithm::LMD:
        return StreamLMDText(stream);
    case HashAlgorithm::ELF:
        return StreamELFText(stream);
    }
    return {};
}

std::string WriteDigestFile(const std::string& sourceName, HashAlgorithm algorithm,
                            const std::string& digestText) {
    // The digest file sits beside its source: a.iso with MD5 becomes a.iso.md5, and that name is
    // returned.
    const std::string name = sourceName + DigestFileExtension(algorithm);
    TSafeFileStream file(name);
    file.WriteBuffer(digestText.data(), static_cast<int32_t>(digestText.size()));
    // The digest text is stored with no trailing newline.
    file.Commit();
    return name;
}

std::string SourceOfDigestFile(const std::string& digestFileName) {
    // Undoes WriteDigestFile's naming: a.iso.md5 gives a.iso.
    return NameLessLastExtension(digestFileName);
}

std::string StoredDigestText(const std::string& digestFileName) {
    // SHA1's hex text is the longest of the four digests', at twice its byte size.
    constexpr int32_t kLongestDigestText = 2 * sizeof(TSHA1Digest);
    TFileStream file(digestFileName, fmOpenRead | fmShareDenyWrite);
    // One byte more than the longest digest is read, so a file holding more than any digest comes
    // back longer than every digest text and cannot match one.
    std::string stored(kLongestDigestText + 1, '\0');
    // The string shrinks to the bytes actually read, so an empty file gives an empty text.
    stored.resize(static_cast<std::size_t>(file.Read(stored.data(), kLongestDigestText + 1)));
    return stored;
}

} // namespace velcli
