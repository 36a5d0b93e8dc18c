/*
 * Exercises the hash component classes and the plain hashing functions: the abstract TLbHash base,
 * stream hashing from the current position, file hashing and its open errors, and agreement among
 * the component, file, stream and one-shot forms. A component is used by calling one of its Hash
 * methods and then GetDigest. GetDigest returns the digest of the last successful hash, or zeros
 * before the first one. CountingStream wraps TMemoryStream to log the size each Read returns,
 * which exposes how HashStream splits its reads.
 */
#include "cipher/Lbclass.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbutils.h"
#include "platform/Exceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

// A memory stream that records the size of every read.
class CountingStream : public TMemoryStream {
public:
    // Passes the read through unchanged and logs what it returned, zero included.
    int32_t Read(void* buffer, int32_t count) override {
        const int32_t got = TMemoryStream::Read(buffer, count);
        reads.push_back(got);
        return got;
    }
    std::vector<int32_t> reads;
};

std::string MD5Hex(const std::string& text) {
    TMD5Digest digest;
    StringHashMD5(digest, text);
    return BufferToHex(digest.data(), digest.size());
}

TEST(HashComponents, VersionAndAbstractBase) {
    TLbHash bare;
    EXPECT_EQ(bare.Version(), "2.07");
    // SetVersion must leave the version at 2.07.
    bare.SetVersion("9.99");
    EXPECT_EQ(bare.Version(), "2.07");
    // The base class hashes nothing, and both entry points raise EAbstractError.
    EXPECT_THROW(bare.HashString("x"), EAbstractError);
    TMemoryStream stream;
    EXPECT_THROW(bare.HashStream(stream), EAbstractError);
}

TEST(HashComponents, StreamIsHashedFromItsPositionInWholeBlocks) {
    CountingStream stream;
    const std::string content(3072, 'k');
    stream.WriteBuffer(content.data(), 3072);
    // Starting at 1024 leaves 2048 bytes. They must arrive as two 1024-byte reads, followed by a
    // zero-byte read that ends the loop. The bytes before the position must not enter the digest.
    stream.SetPosition(1024);
    TLbMD5 md5;
    md5.HashStream(stream);
    TMD5Digest digest;
    md5.GetDigest(digest);
    EXPECT_EQ(BufferToHex(digest.data(), 16), MD5Hex(content.substr(1024)));
    EXPECT_EQ(stream.reads, (std::vector<int32_t>{1024, 1024, 0}));
}

TEST(HashComponents, FilesHashAlikeThroughComponentsAndPlainFunctions) {
    TempDir dir;
    const std::string name = dir.File("data.bin");
    std::vector<uint8_t> bytes(5000);
    // The low byte of i * 7 gives varied content, and 5000 bytes are not a whole number of 64-byte
    // blocks.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    WriteAllBytes(name, bytes);

    TLbMD5 md5;
    TLbSHA1 sha1;
    md5.HashFile(name);
    sha1.HashFile(name);
    TMD5Digest fromComponent, fromFunction, fromBuffer;
    TSHA1Digest sha1Component, sha1Function, sha1Buffer;
    md5.GetDigest(fromComponent);
    sha1.GetDigest(sha1Component);
    FileHashMD5(fromFunction, name);
    FileHashSHA1(sha1Function, name);
    HashMD5(fromBuffer, bytes.data(), 5000);
    HashSHA1(sha1Buffer, bytes.data(), 5000);
    EXPECT_EQ(fromComponent, fromBuffer);
    EXPECT_EQ(fromFunction, fromBuffer);
    EXPECT_EQ(sha1Component, sha1Buffer);
    EXPECT_EQ(sha1Function, sha1Buffer);
}

// Component, file, stream and one-shot forms of one digest agree.
template <typename Component, typename Digest, auto FileHash, auto StreamHash, auto HashOnce>
void ExpectFormsAgree(const std::string& name, const std::vector<uint8_t>& bytes) {
    Component component;
    component.HashFile(name);
    Digest fromComponent, fromFile, fromStream, once;
    component.GetDigest(fromComponent);
    FileHash(fromFile, name);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.SetPosition(0);
    StreamHash(fromStream, stream);
    HashOnce(once, bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(fromComponent, once);
    EXPECT_EQ(fromFile, once);
    EXPECT_EQ(fromStream, once);
}

TEST(HashComponents, SHA2FormsAgree) {
    TempDir dir;
    const std::string name = dir.File("data.bin");
    // 70000 bytes are a whole number of neither 64-byte nor 128-byte blocks, so the last partial
    // block is covered for both SHA-256 and SHA-512.
    std::vector<uint8_t> bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13);
    WriteAllBytes(name, bytes);
    ExpectFormsAgree<TLbSHA256, TSHA256Digest, FileHashSHA256, StreamHashSHA256, HashSHA256>(name,
                                                                                             bytes);
    ExpectFormsAgree<TLbSHA512, TSHA512Digest, FileHashSHA512, StreamHashSHA512, HashSHA512>(name,
                                                                                             bytes);
    TLbSHA256 sha256;
    // An absent file raises EFOpenError from the component too.
    EXPECT_THROW(sha256.HashFile(dir.File("missing")), EFOpenError);
}

// A text beyond a 32-bit count is hashed whole, not as its count wrapped around.
TEST(HashComponents, TextsBeyond32BitsAreHashedWhole) {
    // 2^31 + 3 bytes exceed INT32_MAX by 4, so a count held in 32 bits would wrap. The digest must
    // match OpenSSL over all the bytes. The text alone takes about 2 GB.
    const std::string text((std::size_t{1} << 31) + 3, 'v');
    TLbSHA256 sha256;
    sha256.HashString(text);
    TSHA256Digest digest, expected{};
    sha256.GetDigest(digest);
    // The size output may be null because the length of SHA-256 is fixed.
    EVP_Digest(text.data(), text.size(), expected.data(), nullptr, EVP_sha256(), nullptr);
    EXPECT_EQ(digest, expected);
}

TEST(HashComponents, MissingFileNamesTheFileAndKeepsTheLastDigest) {
    TempDir dir;
    const std::string missing = dir.File("missing.txt");
    TLbSHA1 sha1;
    sha1.HashString("abc");
    TSHA1Digest before, after;
    sha1.GetDigest(before);
    try {
        sha1.HashFile(missing);
        FAIL() << "hashed a missing file";
    } catch (const EFOpenError& e) {
        // The message must carry the full path after "Cannot open file ".
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
    sha1.GetDigest(after);
    // A failed open must leave the previous digest in place.
    EXPECT_EQ(before, after);
    TMD5Digest digest;
    EXPECT_THROW(FileHashMD5(digest, missing), EFOpenError);
}

TEST(HashComponents, DigestIsZeroUntilTheFirstHash) {
    TLbMD5 md5;
    TMD5Digest digest;
    md5.GetDigest(digest);
    // Before any hash, GetDigest yields an all-zero digest.
    EXPECT_EQ(digest, TMD5Digest{});
    md5.HashBuffer("abc", 3);
    md5.GetDigest(digest);
    EXPECT_EQ(BufferToHex(digest.data(), 16), MD5Hex("abc"));
}

} // namespace
