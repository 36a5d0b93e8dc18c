/*
 * Tests LbEncodeBase64 and LbDecodeBase64 through in-memory streams: lengths and padding,
 * agreement with OpenSSL's EVP_EncodeBlock on random bytes, round trips, published vectors from
 * base64.vec, refused input, and what the output keeps after an error. Each helper writes its
 * input to one TMemoryStream, rewinds it, runs the coder into another stream and returns that
 * stream's bytes as a string.
 */
#include "cipher/Lbconst.h"
#include "cipher/Lbstring.h"
#include "support/SeededRandom.h"
#include "support/VectorFile.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

std::string Encode(const std::string& bytes) {
    TMemoryStream in, out;
    in.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Without rewinding, the coder would start reading at the end and find no input.
    in.SetPosition(0);
    LbEncodeBase64(in, out);
    return {reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size())};
}

// Decodes into a stream and returns what the stream holds, error or not.
std::string DecodeInto(TMemoryStream& out, const std::string& text) {
    TMemoryStream in;
    in.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    in.SetPosition(0);
    LbDecodeBase64(in, out);
    return {reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size())};
}

std::string Decode(const std::string& text) {
    TMemoryStream out;
    return DecodeInto(out, text);
}

std::string OpenSSLEncode(const std::string& bytes) {
    // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a NUL; for 4 bytes that is
    // 2 groups, 8 characters and 1 NUL. The resize keeps only the returned count, dropping the
    // NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

TEST(Base64, LengthsAndPadding) {
    struct Case {
        std::size_t bytes, characters;
        const char* ending;
    };
    for (const auto& c : std::initializer_list<Case>{
             {0, 0, ""}, {1, 4, "=="}, {2, 4, "="}, {3, 4, ""}, {45, 60, ""}, {46, 64, "=="}}) {
        const std::string text = Encode(std::string(c.bytes, 'x'));
        EXPECT_EQ(text.size(), c.characters) << c.bytes;
        const std::string ending(c.ending);
        // The first '=' must sit where the padding starts: for 1 byte the text has 4 characters
        // and the padding begins at index 4 - 2 = 2.
        EXPECT_EQ(text.find('='), ending.empty() ? std::string::npos : text.size() - ending.size())
            << c.bytes;
    }
}

TEST(Base64, MatchesOpenSSLAndRoundTripsOnRandomBytes) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    for (int i = 0; i < 3000; ++i) {
        std::string bytes(random() % 400, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(random());
        const std::string text = Encode(bytes);
        // EVP_EncodeBlock puts in no line breaks, so matching it for up to 399 bytes shows that
        // Encode adds none at these lengths either.
        ASSERT_EQ(text, OpenSSLEncode(bytes));
        ASSERT_EQ(Decode(text), bytes);
    }
}

// A record's bytes: its Text as characters, or its Bytes in hex.
std::string BytesOf(const VectorRecord& record) {
    if (record.Has("Text"))
        return record["Text"];
    // Records without Text give their bytes in hex, which lets them hold bytes that are not
    // printable.
    const auto bytes = record.Hex("Bytes");
    return {bytes.begin(), bytes.end()};
}

TEST(Base64, PublishedVectorsBothWays) {
    for (const auto& v : ReadVectorSection("base64.vec", "Encoding")) {
        EXPECT_EQ(Encode(BytesOf(v)), v["Base64"]) << "line " << v.line;
        EXPECT_EQ(Decode(v["Base64"]), BytesOf(v)) << "line " << v.line;
    }
}

TEST(Base64, PaddingEndsOnlyItsOwnGroup) {
    for (const auto& v : ReadVectorSection("base64.vec", "Padding"))
        EXPECT_EQ(Decode(v["Base64"]), BytesOf(v)) << "line " << v.line;
}

TEST(Base64, RejectsWhatIsNotItsText) {
    const auto rejected = ReadVectorSection("base64.vec", "Rejected");
    // The fixed count fails the test if the Rejected section loses entries, which would otherwise
    // pass with fewer checks.
    ASSERT_EQ(rejected.size(), 13u);
    for (const auto& v : rejected) {
        // A refused input is given as Base64 text when it is printable, otherwise through Text or
        // Bytes.
        const std::string bad = v.Has("Base64") ? v["Base64"] : BytesOf(v);
        try {
            Decode(bad);
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid Base64 Character") << bad;
        }
    }
}

// Text is decoded 88 characters at a time: an error keeps what earlier reads wrote and writes
// nothing of its own read.
TEST(Base64, ErrorKeepsEarlierReadsOnly) {
    const std::string firstRead = Encode(std::string(66, 'q'));
    // 66 bytes make 22 groups of 88 characters, exactly one read.
    ASSERT_EQ(firstRead.size(), 88u);
    TMemoryStream out;
    // The appended eight characters and line feed fall in the second read; that read throws, and
    // out keeps only the first read's 66 bytes.
    EXPECT_THROW(DecodeInto(out, firstRead + "YWJjYWJj\n"), Exception);
    EXPECT_EQ(out.Size(), 66);
}

} // namespace
