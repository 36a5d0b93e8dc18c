/*
 * Checks the digest texts of messages and streams against OpenSSL and xxHash called directly, and
 * checks the digest files written beside a source. MessageDigestText hashes a string at once,
 * while StreamDigestText reads a stream from its current position. The test helpers build the
 * reference hex and feed the stream. LMD and ELF have no outside reference, so their stream form
 * is held to their message form.
 */
#include "app/DigestFiles.h"
#include "cipher/LbDigests.h"
#include "cipher/Lbutils.h"
#include "platform/Exceptions.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <xxhash.h>

using namespace velapp;

namespace {

std::string OpenSSLHex(const EVP_MD* md, const std::string& bytes) {
    // EVP_Digest hashes in one call and sets size to the digest's length in bytes, so one helper
    // serves every algorithm.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, md, nullptr);
    return BufferToHex(digest, size);
}

// As xxhsum -H2 prints it: the canonical, big-endian bytes.
std::string XXH128Hex(const std::string& bytes) {
    XXH128_canonical_t canonical;
    // XXH3_128bits returns two 64-bit halves; the canonical form fixes their byte order before
    // they are turned into hex.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(bytes.data(), bytes.size()));
    return BufferToHex(canonical.digest, sizeof canonical.digest);
}

std::string StreamText(HashAlgorithm algorithm, const std::string& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the position after the data; rewinding makes the stream hash every byte from
    // the start.
    stream.SetPosition(0);
    return StreamDigestText(algorithm, stream);
}

} // namespace

TEST(DigestFiles, MessagesHashAsTheHashPageShowsThem) {
    // LMD of "abc" and ELF of "abc" as published for the library's own digests.
    EXPECT_EQ(MessageDigestText(HashAlgorithm::LMD, "abc"), "2AA17BAA");
    EXPECT_EQ(MessageDigestText(HashAlgorithm::ELF, "abc"), "83670000");
    // ELF of nothing is all zeros, still printed as eight digits.
    EXPECT_EQ(MessageDigestText(HashAlgorithm::ELF, ""), "00000000");
    EXPECT_EQ(MessageDigestText(HashAlgorithm::MD5, ""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MessageDigestText(HashAlgorithm::SHA1, "abc"),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(DigestFiles, StreamsHashLikeOpenSSLAndLikeTheWholeMessage) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    // Sizes around the 64 KiB chunks in which streams are read.
    for (const std::size_t size : {0u, 1u, 7u, 65535u, 65536u, 65537u, 200000u}) {
        const std::string bytes = random.Text(size);
        SCOPED_TRACE("size " + std::to_string(size));
        EXPECT_EQ(StreamText(HashAlgorithm::MD5, bytes), OpenSSLHex(EVP_md5(), bytes));
        EXPECT_EQ(StreamText(HashAlgorithm::SHA1, bytes), OpenSSLHex(EVP_sha1(), bytes));
        EXPECT_EQ(StreamText(HashAlgorithm::SHA256, bytes), OpenSSLHex(EVP_sha256(), bytes));
        EXPECT_EQ(StreamText(HashAlgorithm::SHA512, bytes), OpenSSLHex(EVP_sha512(), bytes));
        EXPECT_EQ(MessageDigestText(HashAlgorithm::SHA256, bytes), OpenSSLHex(EVP_sha256(), bytes));
        EXPECT_EQ(MessageDigestText(HashAlgorithm::SHA512, bytes), OpenSSLHex(EVP_sha512(), bytes));
        for (const auto& [algorithm, md] : {std::pair{HashAlgorithm::SHA3_256, EVP_sha3_256()},
                                            std::pair{HashAlgorithm::SHA3_512, EVP_sha3_512()},
                                            std::pair{HashAlgorithm::BLAKE2b, EVP_blake2b512()}}) {
            EXPECT_EQ(StreamText(algorithm, bytes), OpenSSLHex(md, bytes));
            EXPECT_EQ(MessageDigestText(algorithm, bytes), OpenSSLHex(md, bytes));
        }
        EXPECT_EQ(StreamText(HashAlgorithm::XXH128, bytes), XXH128Hex(bytes));
        EXPECT_EQ(MessageDigestText(HashAlgorithm::XXH128, bytes), XXH128Hex(bytes));
        // LMD and ELF have no OpenSSL routine, so their stream form is compared with their message
        // form.
        EXPECT_EQ(StreamText(HashAlgorithm::LMD, bytes),
                  MessageDigestText(HashAlgorithm::LMD, bytes));
        EXPECT_EQ(StreamText(HashAlgorithm::ELF, bytes),
                  MessageDigestText(HashAlgorithm::ELF, bytes));
    }
}

TEST(DigestFiles, ELFCarriesAcrossChunksWhateverTheRunningValue) {
    // Bytes of 0xFF keep the running value's top nibbles busy at every chunk boundary.
    const std::string ones(3 * 65536 + 5, '\xFF');
    // 196613 bytes: three whole chunks and then five bytes, so the running value crosses three
    // chunk boundaries.
    EXPECT_EQ(StreamText(HashAlgorithm::ELF, ones), MessageDigestText(HashAlgorithm::ELF, ones));
}

TEST(DigestFiles, DigestFileHoldsTheDigestTextAloneAndReplacesAnOldOne) {
    TempDir dir;
    const std::string source = dir.File("a.txt");
    // An old .sha1 file exists first, so the write must replace its content rather than add to it.
    WriteAllBytes(source + ".sha1", {'o', 'l', 'd', '\n'});
    const std::string text = MessageDigestText(HashAlgorithm::SHA1, "abc");
    // The file name is the source's name plus the algorithm's lower-case extension, and the
    // content is the digest text with no line end. The source itself is never created, so the
    // folder ends with only the two digest files.
    EXPECT_EQ(WriteDigestFile(source, HashAlgorithm::SHA1, text), source + ".sha1");
    EXPECT_EQ(ReadAllBytes(source + ".sha1"), std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(WriteDigestFile(source, HashAlgorithm::ELF, "83670000"), source + ".elf");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.txt.elf", "a.txt.sha1"}));
}

TEST(DigestFiles, StoredTextIsReadExactlyAndLongFilesNeverMatch) {
    TempDir dir;
    const std::string digest = MessageDigestText(HashAlgorithm::SHA1, "abc");
    WriteAllBytes(dir.File("exact"), {digest.begin(), digest.end()});
    EXPECT_EQ(StoredDigestText(dir.File("exact")), digest);
    const std::string withBreak = digest + "\n";
    WriteAllBytes(dir.File("break"), {withBreak.begin(), withBreak.end()});
    // The stored text is returned as read, line end included, so it differs from the digest.
    EXPECT_NE(StoredDigestText(dir.File("break")), digest);
    WriteAllBytes(dir.File("empty"), {});
    EXPECT_EQ(StoredDigestText(dir.File("empty")), "");
    // An empty file gives an empty text, while a missing one throws EFOpenError.
    EXPECT_THROW(StoredDigestText(dir.File("missing")), EFOpenError);
}

TEST(DigestFiles, DigestTextsMatchInEitherCaseWithWhiteSpaceAround) {
    const std::string digest = "D41D8CD98F00B204E9800998ECF8427E";
    // White space before and after, line ends included, is ignored, and hex digits match in either
    // case. Anything else fails to match: the "  -" that sum tools append, a space inside, one
    // digit short, one digit changed, or nothing at all.
    const std::pair<std::string, bool> cases[] = {
        {digest, true},
        {"d41d8cd98f00b204e9800998ecf8427e\n", true},
        {" \t d41d8cd98f00B204E9800998ECF8427E\r\n\r\n", true},
        {"d41d8cd98f00b204e9800998ecf8427e  -\n", false},
        {"d41d8cd9 8f00b204e9800998ecf8427e", false},
        {"d41d8cd98f00b204e9800998ecf8427", false},
        {"d41d8cd98f00b204e9800998ecf8427f", false},
        {"", false},
    };
    for (const auto& [given, match] : cases)
        EXPECT_EQ(DigestTextMatches(digest, given), match) << testing::PrintToString(given);
    // Only hex digits compare without case.
    EXPECT_TRUE(DigestTextMatches("G-1", "G-1"));
    EXPECT_FALSE(DigestTextMatches("G-1", "g-1"));
}
