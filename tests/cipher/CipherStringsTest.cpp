/*
 * Tests the Base64 string routines of each cipher and mode against the matching stream routine,
 * then the component classes built on TLbCipher that hold a key and a mode. Each TStringMethod
 * entry bundles the returning Ex form, the by-reference form and the stream routine.
 * ReferenceCipherText Base64-encodes the stream output with OpenSSL, so ECB strings can be
 * compared exactly and CBC strings by length. The component tests cover defaults, mode changes,
 * key sizes, buffer sizes, key generation and file round trips.
 */
#include "cipher/Lbclass.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbstring.h"
#include "platform/Exceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// DES uses the 64-bit key and Blowfish and Triple DES the 128-bit key; the Rijndael string entries
// use all 32 bytes of the 256-bit key.
const TKey64 kKey64 = {8, 7, 6, 5, 4, 3, 2, 1};
const TKey128 kKey128 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const TKey256 kKey256 = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87, 0x78, 0x69, 0x5A,
                         0x4B, 0x3C, 0x2D, 0x1E, 0x0F, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                         0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00};

struct TStringMethod {
    std::string Name;
    bool CBC;
    // The Base64 length of an encrypted empty string. An 8-byte block gives 4*ceil(8/3) = 12, two
    // 8-byte blocks give 24, one 16-byte block gives 24, and two 16-byte blocks give 44.
    std::size_t EmptyCipherLength;
    std::function<std::string(const std::string&, bool)> Ex;
    std::function<void(const std::string&, std::string&, bool)> ByReference;
    std::function<void(TStream&, TStream&, bool)> Stream;
};

void PrintTo(const TStringMethod& method, std::ostream* out) {
    *out << method.Name;
}

// Eight entries: four ciphers, each in ECB and in CBC.
std::vector<TStringMethod> StringMethods() {
    using std::string;
    return {
        {"BF", false, 12, [](const string& s, bool e) { return BFEncryptStringEx(s, kKey128, e); },
         [](const string& s, string& o, bool e) { BFEncryptString(s, o, kKey128, e); },
         [](TStream& i, TStream& o, bool e) { BFEncryptStream(i, o, kKey128, e); }},
        {"BFCBC", true, 24,
         [](const string& s, bool e) { return BFEncryptStringCBCEx(s, kKey128, e); },
         [](const string& s, string& o, bool e) { BFEncryptStringCBC(s, o, kKey128, e); },
         [](TStream& i, TStream& o, bool e) { BFEncryptStreamCBC(i, o, kKey128, e); }},
        {"DES", false, 12, [](const string& s, bool e) { return DESEncryptStringEx(s, kKey64, e); },
         [](const string& s, string& o, bool e) { DESEncryptString(s, o, kKey64, e); },
         [](TStream& i, TStream& o, bool e) { DESEncryptStream(i, o, kKey64, e); }},
        {"DESCBC", true, 24,
         [](const string& s, bool e) { return DESEncryptStringCBCEx(s, kKey64, e); },
         [](const string& s, string& o, bool e) { DESEncryptStringCBC(s, o, kKey64, e); },
         [](TStream& i, TStream& o, bool e) { DESEncryptStreamCBC(i, o, kKey64, e); }},
        {"TripleDES", false, 12,
         [](const string& s, bool e) { return TripleDESEncryptStringEx(s, kKey128, e); },
         [](const string& s, string& o, bool e) { TripleDESEncryptString(s, o, kKey128, e); },
         [](TStream& i, TStream& o, bool e) { TripleDESEncryptStream(i, o, kKey128, e); }},
        {"TripleDESCBC", true, 24,
         [](const string& s, bool e) { return TripleDESEncryptStringCBCEx(s, kKey128, e); },
         [](const string& s, string& o, bool e) { TripleDESEncryptStringCBC(s, o, kKey128, e); },
         [](TStream& i, TStream& o, bool e) { TripleDESEncryptStreamCBC(i, o, kKey128, e); }},
        {"RDL", false, 24,
         [](const string& s, bool e) { return RDLEncryptStringEx(s, kKey256.data(), 32, e); },
         [](const string& s, string& o, bool e) { RDLEncryptString(s, o, kKey256.data(), 32, e); },
         [](TStream& i, TStream& o, bool e) { RDLEncryptStream(i, o, kKey256.data(), 32, e); }},
        {"RDLCBC", true, 44,
         [](const string& s, bool e) { return RDLEncryptStringCBCEx(s, kKey256.data(), 32, e); },
         [](const string& s, string& o, bool e) {
             RDLEncryptStringCBC(s, o, kKey256.data(), 32, e);
         },
         [](TStream& i, TStream& o, bool e) { RDLEncryptStreamCBC(i, o, kKey256.data(), 32, e); }},
    };
}

// Returns the exception text, or "no error" when the action succeeds.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// OpenSSL's Base64 of what the stream routine writes for the same text.
std::string ReferenceCipherText(const TStringMethod& m, const std::string& text) {
    TMemoryStream in;
    in.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    in.SetPosition(0);
    TMemoryStream out;
    m.Stream(in, out, true);
    // Base64 needs 4*ceil(n/3) characters, plus one for the terminating NUL that EVP_EncodeBlock
    // writes. For 16 bytes that is 25.
    std::string base64(static_cast<std::size_t>(4 * ((out.Size() + 2) / 3) + 1), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                       out.Memory(), static_cast<int>(out.Size()));
    // EVP_EncodeBlock returns the length without the NUL, so the resize drops it.
    base64.resize(static_cast<std::size_t>(length));
    return base64;
}

class CipherStrings : public ::testing::TestWithParam<TStringMethod> {};

TEST_P(CipherStrings, EmptyTextHasItsSpecifiedCipherLength) {
    const TStringMethod& m = GetParam();
    const std::string cipher = m.Ex("", true);
    EXPECT_EQ(cipher.size(), m.EmptyCipherLength);
    EXPECT_EQ(m.Ex(cipher, false), "");
}

// Zero bytes and bytes above 127 come back exactly, at lengths around the block sizes.
TEST_P(CipherStrings, RoundTripsEveryByteValue) {
    const TStringMethod& m = GetParam();
    std::string text;
    // Bytes run downward from 255 to 0, so every prefix starts with the high values.
    for (int i = 0; i < 256; ++i)
        text += static_cast<char>(255 - i);
    for (const std::size_t length : {1u, 7u, 8u, 15u, 16u, 17u, 100u, 256u}) {
        // The two leading zero bytes make the plain lengths 3, 9, 10, 17, 18, 19, 102 and 258.
        const std::string plain = std::string(2, '\0') + text.substr(0, length);
        EXPECT_EQ(m.Ex(m.Ex(plain, true), false), plain) << "length " << plain.size();
    }
}

TEST_P(CipherStrings, CipherTextIsBase64OfTheStreamFormat) {
    const TStringMethod& m = GetParam();
    // The explicit length 13 keeps the zero byte after "ois", which a C-string constructor would
    // stop at.
    const std::string text("Fran\xE7ois\0and\xFF", 13);
    const std::string cipher = m.Ex(text, true);
    if (m.CBC) {
        // CBC output starts with a different chaining block on each run, so only the lengths can
        // match.
        EXPECT_EQ(cipher.size(), ReferenceCipherText(m, text).size());
    } else {
        EXPECT_EQ(cipher, ReferenceCipherText(m, text));
    }
}

TEST_P(CipherStrings, ECBRepeatsItselfAndCBCDoesNot) {
    const TStringMethod& m = GetParam();
    const std::string text = "attack at dawn, attack at dawn!";
    const std::string first = m.Ex(text, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::string second = m.Ex(text, true);
    // The two results must be equal exactly when the mode is ECB.
    EXPECT_EQ(first == second, !m.CBC);
    EXPECT_EQ(m.Ex(first, false), text);
    EXPECT_EQ(m.Ex(second, false), text);
}

TEST_P(CipherStrings, ByReferenceFormSetsTheExResult) {
    const TStringMethod& m = GetParam();
    std::string output = "previous content";
    // Both forms must replace the earlier content of the output string, not append to it.
    m.ByReference("some text", output, true);
    EXPECT_EQ(m.Ex(output, false), "some text");
    std::string plain = "previous content";
    m.ByReference(output, plain, false);
    EXPECT_EQ(plain, "some text");
}

TEST_P(CipherStrings, BadCipherTextRaisesItsError) {
    const TStringMethod& m = GetParam();
    EXPECT_EQ(MessageOf([&] { m.Ex("", false); }), "Invalid file format");
    const std::string cipher = m.Ex("text", true);
    // A line break is not a Base64 character, so it is rejected before any block is decrypted.
    EXPECT_EQ(MessageOf([&] { m.Ex(cipher + "\n", false); }), "Invalid Base64 Character");
    // Eight Base64 characters decode to 6 bytes, which is less than one block of any of these
    // ciphers.
    EXPECT_EQ(MessageOf([&] { m.Ex(cipher.substr(0, 8), false); }), "Invalid file format");
}

INSTANTIATE_TEST_SUITE_P(EveryCipherAndMode, CipherStrings, ::testing::ValuesIn(StringMethods()),
                         [](const auto& test) { return test.param.Name; });

// ---- Components ----

TEST(CipherComponents, BareCipherOperationsAreAbstract) {
    // Every operation of the base class throws EAbstractError.
    TLbCipher cipher(nullptr);
    TMemoryStream a;
    TMemoryStream b;
    EXPECT_THROW(cipher.EncryptString("x"), EAbstractError);
    EXPECT_THROW(cipher.DecryptStream(a, b), EAbstractError);
    EXPECT_THROW(cipher.EncryptFile("a", "b"), EAbstractError);
    EXPECT_THROW(cipher.OutBufSizeNeeded(1), EAbstractError);
    uint8_t out[8];
    EXPECT_THROW(cipher.EncryptBuffer("x", 1, out), EAbstractError);
}

TEST(CipherComponents, StartWithZeroKeyInECB) {
    TLbDES des(nullptr);
    TKey64 key = kKey64;
    // GetKey overwrites the preset bytes, so the check shows the held key starts all zero.
    des.GetKey(key);
    EXPECT_EQ(key, TKey64{});
    EXPECT_EQ(des.CipherMode(), cmECB);
    TLbRijndael rdl(nullptr);
    EXPECT_EQ(rdl.KeySize(), ks128);
    // The default Rijndael key size of 128 bits means the string uses the first 16 bytes of a zero
    // key.
    EXPECT_EQ(rdl.EncryptString("abc"), RDLEncryptStringEx("abc", TKey256{}.data(), 16, true));
}

TEST(CipherComponents, StringsFollowTheModeAndTheHeldKey) {
    TLbBlowfish blowfish(nullptr);
    blowfish.SetKey(kKey128);
    blowfish.SetCipherMode(cmCBC);
    // A CBC string from the component decrypts with the free CBC routine and the same key.
    EXPECT_EQ(BFEncryptStringCBCEx(blowfish.EncryptString("hello"), kKey128, false), "hello");
    blowfish.SetCipherMode(cmECB);
    EXPECT_EQ(blowfish.EncryptString("hello"), BFEncryptStringEx("hello", kKey128, true));

    TLb3DES triple(nullptr);
    triple.SetKey(kKey128);
    // No mode is set here, so this equality relies on Triple DES starting in ECB.
    EXPECT_EQ(triple.EncryptString("hello"), TripleDESEncryptStringEx("hello", kKey128, true));
    EXPECT_EQ(triple.DecryptString(triple.EncryptString("hello")), "hello");
}

TEST(CipherComponents, OutBufSizeNeededIsTheECBLength) {
    TLbDES des(nullptr);
    TLbRijndael rdl(nullptr);
    des.SetCipherMode(cmCBC);
    // The size is the ECB length (n/8 + 1)*8 even in CBC mode: 23 bytes need 24.
    const std::pair<uint32_t, uint32_t> desSizes[] = {{0, 8}, {8, 16}, {16, 24}, {23, 24}};
    for (const auto& [in, out] : desSizes)
        EXPECT_EQ(des.OutBufSizeNeeded(in), out);
    // Rijndael uses 16-byte blocks, so 8 bytes need 16 and 16 bytes need 32.
    const std::pair<uint32_t, uint32_t> rdlSizes[] = {{0, 16}, {8, 16}, {16, 32}};
    for (const auto& [in, out] : rdlSizes)
        EXPECT_EQ(rdl.OutBufSizeNeeded(in), out);
}

TEST(CipherComponents, BuffersGoThroughTheStreamOperations) {
    TLbDES des(nullptr);
    des.SetKey(kKey64);
    for (const uint32_t n : {0u, 5u, 8u, 30u}) {
        const std::vector<uint8_t> plain(n, 0xAB);
        std::vector<uint8_t> cipher(des.OutBufSizeNeeded(n));
        // DES is still in ECB here, so 30 bytes encrypt to (30/8 + 1)*8 = 32. Decryption returns
        // the plain count.
        ASSERT_EQ(des.EncryptBuffer(plain.data(), n, cipher.data()), (n / 8 + 1) * 8);
        std::vector<uint8_t> back(cipher.size());
        ASSERT_EQ(
            des.DecryptBuffer(cipher.data(), static_cast<uint32_t>(cipher.size()), back.data()), n);
        back.resize(n);
        EXPECT_EQ(back, plain);
    }
}

TEST(CipherComponents, RijndaelUsesAsManyKeyBytesAsItsKeySize) {
    TLbRijndael rdl(nullptr);
    rdl.SetKeySize(ks256);
    rdl.SetKey(kKey256.data());
    EXPECT_EQ(rdl.EncryptString("abc"), RDLEncryptStringEx("abc", kKey256.data(), 32, true));
    rdl.SetKeySize(ks128);
    // Switching to ks128 keeps the held key and uses only its first 16 bytes.
    EXPECT_EQ(rdl.EncryptString("abc"), RDLEncryptStringEx("abc", kKey256.data(), 16, true));

    rdl.SetKeySize(ks192);
    rdl.GenerateKey("passphrase");
    uint8_t expected[32] = {};
    GenerateLMDKey(expected, 24, "passphrase");
    uint8_t held[32] = {};
    rdl.GetKey(held);
    // At ks192, GetKey fills only 24 bytes, so the last 8 bytes of held remain zero, matching
    // expected.
    EXPECT_TRUE(std::equal(held, held + 32, expected));
    rdl.SetKeySize(ks256);
    rdl.GetKey(held);
    EXPECT_TRUE(std::equal(held + 16, held + 24, expected + 16));
    // Generating a 24-byte key leaves the held bytes after 24 untouched, so at ks256 they still
    // come from kKey256.
    EXPECT_TRUE(std::equal(held + 24, held + 32, kKey256.begin() + 24));
}

TEST(CipherComponents, KeysFromPassphraseAndRandomSource) {
    TLbDES des(nullptr);
    des.GenerateKey("secret");
    TKey64 key;
    des.GetKey(key);
    TKey64 expected;
    // GenerateKey derives the same bytes as GenerateLMDKey for the key's 8-byte size.
    GenerateLMDKey(expected.data(), 8, "secret");
    EXPECT_EQ(key, expected);
    des.GenerateRandomKey();
    TKey64 first;
    des.GetKey(first);
    des.GenerateRandomKey();
    TKey64 second;
    des.GetKey(second);
    // Two random keys in a row must differ.
    EXPECT_NE(first, second);
}

TEST(CipherComponents, FilesRoundTrip) {
    TempDir dir;
    WriteAllBytes(dir.File("plain"), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    TLbRijndael rdl(nullptr);
    rdl.SetKey(kKey256.data());
    rdl.SetCipherMode(cmCBC);
    rdl.EncryptFile(dir.File("plain"), dir.File("cipher"));
    // 9 bytes make one padded 16-byte block, and CBC adds the chaining block, for 32 bytes in all.
    EXPECT_EQ(ReadAllBytes(dir.File("cipher")).size(), 32u);
    rdl.DecryptFile(dir.File("cipher"), dir.File("back"));
    EXPECT_EQ(ReadAllBytes(dir.File("back")), ReadAllBytes(dir.File("plain")));
}

} // namespace
