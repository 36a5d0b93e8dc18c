/*
 * Checks the library's MD5, SHA-1, SHA-256, SHA-512, LMD, LBC, ELF and rotate routines. The
 * references are published vector files, OpenSSL's one-shot EVP digests and, for the SHA-1 block
 * code, the portable routine. Each digest test follows the order Init, then any number of Update
 * calls, then Finalize, which writes the digest. HashRepeated and HashSHA2Vector take those three
 * functions as non-type template parameters, so one body serves each algorithm. Vector records
 * come from ReadVectorFile or ReadVectorSection and are read by section and field name. Each
 * vector test also counts its records, so a file with fewer records fails.
 */
#include "cipher/Lbcipher.h"
#include "cipher/Lbutils.h"
#include "support/SeededRandom.h"
#include "support/VectorFile.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>

namespace {

// Lowercases the capital hex that BufferToHex writes, so it can be compared with the Out fields.
// The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Feeds the same text repeat times into one context before finalizing. A record with Repeat 1000
// therefore hashes a thousand concatenated copies without building them, and a repeat of 0 hashes
// the empty message.
template <typename Context, typename Digest, auto Init, auto Update, auto Finalize>
std::string HashRepeated(const std::string& text, int repeat) {
    Context context;
    Init(context);
    for (int i = 0; i < repeat; ++i)
        Update(context, text.data(), static_cast<int32_t>(text.size()));
    Digest digest;
    Finalize(context, digest);
    return Lower(BufferToHex(digest.data(), digest.size()));
}

TEST(Digests, PublishedVectors) {
    int checked = 0;
    for (const auto& v : ReadVectorFile("digests.vec")) {
        const int repeat = v.Has("Repeat") ? std::stoi(v["Repeat"]) : 1;
        // Any section other than MD5 is hashed as SHA-1.
        const std::string got =
            v.section == "MD5"
                ? HashRepeated<TMD5State, TMD5Digest, InitMD5, UpdateMD5, FinalizeMD5>(v["Text"],
                                                                                       repeat)
                : HashRepeated<TSHA1Context, TSHA1Digest, InitSHA1, UpdateSHA1, FinalizeSHA1>(
                      v["Text"], repeat);
        EXPECT_EQ(got, v["Out"]) << v.section << " vector at line " << v.line;
        ++checked;
    }
    // Ten is the number of records the vector file must yield; a shorter read fails here, not
    // silently.
    EXPECT_EQ(checked, 10);
}

// OpenSSL's one-shot digest serves as the reference. The buffer is sized by EVP_MD_size, giving 16
// bytes for MD5 and 20 for SHA-1.
std::vector<uint8_t> OpenSSLDigest(const EVP_MD* md, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(static_cast<std::size_t>(EVP_MD_size(md)));
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr);
    return out;
}

// Random messages fed in random-sized pieces, and every length around the padding edges, give
// the same digest as OpenSSL.
TEST(Digests, MatchOpenSSLOnRandomMessagesAndSplits) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    // Every length from 0 to 200 puts the end of the message at each offset within a 64-byte
    // block. For example, 55 bytes still leave room for the 0x80 byte and the 8-byte length field
    // in one block, while 56 bytes need a second block. The 2000 random lengths below 5000 add
    // many-block messages.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    for (int i = 0; i < 2000; ++i)
        lengths.push_back(random() % 5000);

    for (const std::size_t length : lengths) {
        std::vector<uint8_t> message(length);
        for (auto& b : message)
            b = static_cast<uint8_t>(random());
        TMD5State md5;
        TSHA1Context sha1;
        InitMD5(md5);
        InitSHA1(sha1);
        for (std::size_t at = 0; at < length;) {
            // A piece is zero when random() % 150 is 0, so empty updates are fed as well. The min
            // keeps the last piece inside the message.
            const std::size_t piece = std::min<std::size_t>(length - at, random() % 150);
            UpdateMD5(md5, message.data() + at, static_cast<int32_t>(piece));
            UpdateSHA1(sha1, message.data() + at, static_cast<int32_t>(piece));
            at += piece;
        }
        TMD5Digest md5Digest;
        TSHA1Digest sha1Digest;
        FinalizeMD5(md5, md5Digest);
        FinalizeSHA1(sha1, sha1Digest);
        // ASSERT stops at the first length that differs and prints it, rather than reporting every
        // later length.
        ASSERT_EQ(std::vector<uint8_t>(md5Digest.begin(), md5Digest.end()),
                  OpenSSLDigest(EVP_md5(), message))
            << "length " << length;
        ASSERT_EQ(std::vector<uint8_t>(sha1Digest.begin(), sha1Digest.end()),
                  OpenSSLDigest(EVP_sha1(), message))
            << "length " << length;
    }
}

// The message is the decoded hex Msg field when one is present, otherwise the raw bytes of Text.
// When the message is fed only once, the one-shot HashOnce must also equal the incremental digest,
// so one record checks both forms.
template <typename Context, typename Digest, auto Init, auto Update, auto Finalize, auto HashOnce>
std::string HashSHA2Vector(const VectorRecord& v) {
    const std::vector<uint8_t> message =
        v.Has("Msg") ? FromHex(v["Msg"]) : std::vector<uint8_t>(v["Text"].begin(), v["Text"].end());
    const int repeat = v.Has("Repeat") ? std::stoi(v["Repeat"]) : 1;
    Context context;
    Init(context);
    for (int i = 0; i < repeat; ++i)
        Update(context, message.data(), static_cast<int32_t>(message.size()));
    Digest incremental;
    Finalize(context, incremental);
    if (repeat == 1) {
        Digest once;
        HashOnce(once, message.data(), static_cast<int32_t>(message.size()));
        EXPECT_EQ(once, incremental) << "line " << v.line;
    }
    return Lower(BufferToHex(incremental.data(), incremental.size()));
}

// FIPS 180-4 examples and NIST CAVP messages, short and long, and one million "a".
TEST(Digests, SHA2PublishedVectors) {
    int checked = 0;
    for (const auto& v : ReadVectorFile("sha2.vec")) {
        const std::string got = v.section == "SHA256"
                                    ? HashSHA2Vector<TSHA256Context, TSHA256Digest, InitSHA256,
                                                     UpdateSHA256, FinalizeSHA256, HashSHA256>(v)
                                    : HashSHA2Vector<TSHA512Context, TSHA512Digest, InitSHA512,
                                                     UpdateSHA512, FinalizeSHA512, HashSHA512>(v);
        EXPECT_EQ(got, v["Out"]) << v.section << " vector at line " << v.line;
        ++checked;
    }
    // Seventeen records are expected across the SHA256 and SHA512 sections together.
    EXPECT_EQ(checked, 17);
}

// A context serves again after Finalize, and text strings hash as their bytes.
TEST(Digests, SHA2ContextsRestartAndStringsHashTheirBytes) {
    TSHA256Context context;
    TSHA256Digest first, second, fromString;
    // The same context is initialized twice, and the second pass must give the same digest, so
    // Init must fully reset what Finalize left. Splitting abc into ab, c and a null zero-length
    // update must not change the result.
    for (auto* digest : {&first, &second}) {
        InitSHA256(context);
        UpdateSHA256(context, "ab", 2);
        UpdateSHA256(context, "c", 1);
        UpdateSHA256(context, nullptr, 0);
        FinalizeSHA256(context, *digest);
    }
    StringHashSHA256(fromString, "abc");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, fromString);
    TSHA512Digest withNul;
    // The length-3 constructor keeps the embedded NUL, so the digest must cover all three bytes
    // rather than stop at the NUL.
    StringHashSHA512(withNul, std::string("a\0b", 3));
    EXPECT_EQ(std::vector<uint8_t>(withNul.begin(), withNul.end()),
              OpenSSLDigest(EVP_sha512(), {'a', 0, 'b'}));
}

TEST(Digests, FinalizeSHA1LeavesContextZero) {
    TSHA1Context context;
    InitSHA1(context);
    UpdateSHA1(context, "abc", 3);
    TSHA1Digest digest;
    FinalizeSHA1(context, digest);
    // A value-initialized context is all zero bytes, and FinalizeSHA1 must leave the context byte
    // for byte in that state.
    const TSHA1Context zero{};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

// Writes a size-byte LMD digest and returns it as capital hex.
std::string LMDHex(const std::string& text, int32_t size) {
    std::vector<uint8_t> digest(static_cast<std::size_t>(size));
    StringHashLMD(digest.data(), size, text);
    return BufferToHex(digest.data(), static_cast<uint32_t>(size));
}

TEST(Digests, LMDKnownAnswers) {
    const auto answers = ReadVectorSection("lmd-elf.vec", "LMD");
    ASSERT_EQ(answers.size(), 3u);
    for (const auto& v : answers)
        EXPECT_EQ(LMDHex(v["Text"], std::stoi(v["Size"])), v["Out"]) << "line " << v.line;
}

TEST(Digests, LMDWritesAtMost256BytesAndShorterDigestsArePrefixes) {
    std::vector<uint8_t> big(300, 0xEE);
    StringHashLMD(big.data(), 300, "passphrase");
    // Only the first 256 bytes may be written: the 44 bytes from 256 to 299 must keep their 0xEE
    // fill.
    EXPECT_EQ(std::count(big.begin() + 256, big.end(), 0xEE), 44);

    // Each shorter digest must equal the start of the 300-byte result, so the size only cuts the
    // output and does not change its bytes.
    for (const int32_t size : {1, 7, 8, 16, 24, 32, 255, 256}) {
        std::vector<uint8_t> shorter(static_cast<std::size_t>(size));
        StringHashLMD(shorter.data(), size, "passphrase");
        EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), big.begin())) << size;
    }

    uint8_t untouched[4] = {1, 2, 3, 4};
    // Sizes of zero and below must write nothing.
    StringHashLMD(untouched, 0, "passphrase");
    StringHashLMD(untouched, -5, "passphrase");
    EXPECT_EQ(std::vector<uint8_t>(untouched, untouched + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Eight input bytes fill the key window once; finishing then pads a whole second window.
TEST(Digests, LMDPadsAWholeKeyWindowAfterEightBytes) {
    TLMDState state;
    InitLMD(state);
    UpdateLMD(state, "12345678", 8);
    // After eight bytes the key index has wrapped back to 0 and the pool index stands at 8.
    // Finalize then pads a full second window of eight, which leaves the pool index at 16.
    EXPECT_EQ(state.KeyIndex, 0);
    EXPECT_EQ(state.PoolIndex, 8);
    uint8_t digest[16];
    FinalizeLMD(state, digest, 16);
    EXPECT_EQ(state.KeyIndex, 0);
    EXPECT_EQ(state.PoolIndex, 16);

    InitLMD(state);
    UpdateLMD(state, "123", 3);
    FinalizeLMD(state, digest, 16);
    // Three bytes are padded only to the end of the first window, so the pool index ends at 8.
    EXPECT_EQ(state.PoolIndex, 8);
}

TEST(Digests, LBCClampsRoundsAndDecryptsWhatItEncrypts) {
    TSeededRandom random;
    const auto word = [&] { return static_cast<uint32_t>(random()); };
    TKey128 key;
    for (auto& b : key)
        b = static_cast<uint8_t>(random());
    TLBCContext context;
    // Requested round counts are clamped into 4 to 16: 2 becomes 4, 20 becomes 16, and values
    // inside the range stay as asked.
    for (const auto& [asked, used] : {std::pair{2, 4}, {4, 4}, {9, 9}, {16, 16}, {20, 16}}) {
        InitEncryptLBC(key, context, asked, true);
        EXPECT_EQ(context.Rounds, used);
    }
    for (int rounds = 4; rounds <= 16; ++rounds) {
        TLBCContext encrypt, decrypt;
        InitEncryptLBC(key, encrypt, rounds, true);
        // The last argument chooses encryption or decryption. Both contexts run through
        // EncryptLBC, and the decrypting one must restore the plain block for every round count
        // from 4 to 16.
        InitEncryptLBC(key, decrypt, rounds, false);
        const TLBCBlock plain = {word(), word(), word(), word()};
        TLBCBlock block = plain;
        EncryptLBC(encrypt, block);
        EXPECT_NE(block, plain);
        EncryptLBC(decrypt, block);
        EXPECT_EQ(block, plain) << rounds;
    }
}

TEST(Digests, ELFHash) {
    int32_t hash = -1;
    // The same variable is reused for every record, so each call must set it from its text alone
    // and not from the previous value.
    for (const auto& v : ReadVectorSection("lmd-elf.vec", "ELF")) {
        StringHashELF(hash, v["Text"]);
        EXPECT_EQ(hash, std::stoi(v["Value"], nullptr, 16)) << "line " << v.line;
        // Buffer holds the four bytes of hash as they lie in memory, which also pins their byte
        // order.
        EXPECT_EQ(BufferToHex(&hash, 4), v["Buffer"]) << "line " << v.line;
    }
    // Long texts exercise the fold of the top nibble; it never stays set.
    TSeededRandom random;
    for (int i = 0; i < 200; ++i) {
        std::string text(random() % 100, '\0');
        for (auto& c : text)
            c = static_cast<char>(random());
        StringHashELF(hash, text);
        // The top four bits must be clear after any text of up to 99 bytes.
        EXPECT_EQ(static_cast<uint32_t>(hash) & 0xF0000000u, 0u);
    }
}

TEST(Digests, RolX) {
    // Counts are taken modulo 32, so 32 acts as 0 and 36 acts as 4: rotating 0x12345678 by 4 gives
    // 0x23456781. Rotating 0x80000001 by 1 carries the top bit into bit 0.
    EXPECT_EQ(RolX(0x80000001, 1), 0x00000003u);
    EXPECT_EQ(RolX(0x12345678, 0), 0x12345678u);
    EXPECT_EQ(RolX(0x12345678, 32), 0x12345678u);
    EXPECT_EQ(RolX(0x12345678, 36), 0x23456781u);
}

} // namespace

#include "cipher/LbSHA1Blocks.h"

namespace {

TEST(Digests, SHA1InstructionsAgreeWithPortableCode) {
    if (!SHA1InstructionsAvailable())
        GTEST_SKIP() << "this CPU has no SHA instructions";
    TSeededRandom random;
    // Runs 1 to 9 blocks of 64 random bytes through both block routines from the same random
    // five-word start state. The states they leave must be equal.
    for (std::size_t blocks = 1; blocks <= 9; ++blocks) {
        std::vector<uint8_t> data(64 * blocks);
        for (auto& b : data)
            b = static_cast<uint8_t>(random());
        uint32_t portable[5], accelerated[5];
        for (int i = 0; i < 5; ++i)
            portable[i] = accelerated[i] = static_cast<uint32_t>(random());
        SHA1BlocksPortable(portable, data.data(), blocks);
        SHA1BlocksAccelerated(accelerated, data.data(), blocks);
        EXPECT_TRUE(std::equal(portable, portable + 5, accelerated)) << blocks << " blocks";
    }
}

} // namespace
