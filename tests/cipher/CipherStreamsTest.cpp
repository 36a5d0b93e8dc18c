/*
 * Tests the block-cipher stream and file routines for Blowfish, DES, Triple DES and Rijndael, each
 * in ECB and CBC, with every test running once per entry of the TMethod table. Crypt runs an
 * entry's stream routine between memory streams. RawDecrypt decrypts the blocks with no format
 * handling, through OpenSSL or the Blowfish block operations, so tests can inspect the padding
 * layout and count byte directly. Progress tests install a callback through the globals
 * LbOnProgress and LbProgressSize; ProgressHook sets them and resets them, and every hook clears
 * the shared progressCalls record. File tests run in a temporary directory and also check that no
 * extra files are left behind.
 */
#include "cipher/Lbcipher.h"
#include "cipher/Lbconst.h"
#include "cipher/Lbproc.h"
#include "cipher/OpenSSLReference.h"
#include "platform/Exceptions.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using TBytes = std::vector<uint8_t>;

// Fixed keys for the method table: the 64-bit key serves DES, the 128-bit key serves Blowfish and
// Triple DES, and the 256-bit key serves Rijndael, which takes its first 16 or 32 bytes.
const TKey64 kDESKey = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
const TKey128 kKey128 = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                         0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};
const TKey256 kKey256 = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// One cipher in one mode, through its stream and file routines, with a way to decrypt its
// blocks without the format: OpenSSL where it has the cipher, else our block operations.
struct TMethod {
    std::string Name;
    // Cipher block size in bytes, 8 or 16; the tests derive every expected length from it.
    int32_t Block;
    // In CBC mode the output starts with one extra block that holds the first chaining value.
    bool CBC;
    std::function<void(TStream&, TStream&, bool)> Stream;
    std::function<void(const std::string&, const std::string&, bool)> File;
    // Decrypts whole blocks with no format handling; an empty iv means ECB, otherwise iv is the
    // first chaining value.
    std::function<TBytes(const TBytes& key, const TBytes& iv, const TBytes& data)> RawDecrypt;
    // The key bytes passed to RawDecrypt, which must match the key bound inside Stream and File.
    TBytes Key;
};

// Copies any byte array, such as a fixed key, into a TBytes.
TBytes Bytes(const auto& array) {
    return {array.begin(), array.end()};
}

// Binds an OpenSSL cipher name into a RawDecrypt callback; the name is moved into the lambda so
// the callback keeps its own copy.
std::function<TBytes(const TBytes&, const TBytes&, const TBytes&)>
OpenSSLDecrypt(std::string name) {
    return [name = std::move(name)](const TBytes& key, const TBytes& iv, const TBytes& data) {
        return OpenSSLCrypt(name, key, iv, data, false);
    };
}

// Ignores its key argument and always uses kKey128, which both Blowfish entries use. data is taken
// by value, decrypted in place and returned. Only whole 8-byte blocks are processed.
TBytes BlowfishDecrypt(const TBytes&, const TBytes& iv, TBytes data) {
    TBFContext context;
    InitEncryptBF(kKey128, context);
    if (iv.empty()) {
        EncryptBFBlocks(context, data.data(), data.size() / 8, false);
    } else {
        TBFBlock chain;
        std::memcpy(chain.data(), iv.data(), 8);
        EncryptBFBlocksCBC(context, chain, data.data(), data.size() / 8, false);
    }
    return data;
}

// Six entries are written out and four Rijndael entries come from rdl. For example, rdl(kKey256,
// 16, true) gives the name "RDL128CBC", the OpenSSL name "AES-128-CBC" and the first 16 key bytes.
// Block stays 16 for both key sizes.
std::vector<TMethod> Methods() {
    using std::string;
    const auto rdl = [](const TKey256& key, int32_t size, bool cbc) {
        return TMethod{
            "RDL" + std::to_string(size * 8) + (cbc ? "CBC" : "ECB"),
            16,
            cbc,
            [=](TStream& in, TStream& out, bool encrypt) {
                (cbc ? RDLEncryptStreamCBC : RDLEncryptStream)(in, out, key.data(), size, encrypt);
            },
            [=](const string& in, const string& out, bool encrypt) {
                (cbc ? RDLEncryptFileCBC : RDLEncryptFile)(in, out, key.data(), size, encrypt);
            },
            OpenSSLDecrypt("AES-" + std::to_string(size * 8) + (cbc ? "-CBC" : "-ECB")),
            {key.begin(), key.begin() + size}};
    };
    return {
        {"BF", 8, false, [](TStream& i, TStream& o, bool e) { BFEncryptStream(i, o, kKey128, e); },
         [](const string& i, const string& o, bool e) { BFEncryptFile(i, o, kKey128, e); },
         BlowfishDecrypt, Bytes(kKey128)},
        {"BFCBC", 8, true,
         [](TStream& i, TStream& o, bool e) { BFEncryptStreamCBC(i, o, kKey128, e); },
         [](const string& i, const string& o, bool e) { BFEncryptFileCBC(i, o, kKey128, e); },
         BlowfishDecrypt, Bytes(kKey128)},
        {"DES", 8, false,
         [](TStream& i, TStream& o, bool e) { DESEncryptStream(i, o, kDESKey, e); },
         [](const string& i, const string& o, bool e) { DESEncryptFile(i, o, kDESKey, e); },
         OpenSSLDecrypt("DES-ECB"), Bytes(kDESKey)},
        {"DESCBC", 8, true,
         [](TStream& i, TStream& o, bool e) { DESEncryptStreamCBC(i, o, kDESKey, e); },
         [](const string& i, const string& o, bool e) { DESEncryptFileCBC(i, o, kDESKey, e); },
         OpenSSLDecrypt("DES-CBC"), Bytes(kDESKey)},
        {"TripleDES", 8, false,
         [](TStream& i, TStream& o, bool e) { TripleDESEncryptStream(i, o, kKey128, e); },
         [](const string& i, const string& o, bool e) { TripleDESEncryptFile(i, o, kKey128, e); },
         OpenSSLDecrypt("DES-EDE-ECB"), Bytes(kKey128)},
        {"TripleDESCBC", 8, true,
         [](TStream& i, TStream& o, bool e) { TripleDESEncryptStreamCBC(i, o, kKey128, e); },
         [](const string& i, const string& o, bool e) {
             TripleDESEncryptFileCBC(i, o, kKey128, e);
         },
         OpenSSLDecrypt("DES-EDE-CBC"), Bytes(kKey128)},
        rdl(kKey256, 16, false),
        rdl(kKey256, 16, true),
        rdl(kKey256, 32, false),
        rdl(kKey256, 32, true),
    };
}

// Rewinding the input is needed after the write; otherwise the routine would read from the end and
// see no data. Any exception from the routine passes through to the caller.
TBytes Crypt(const TMethod& method, const TBytes& input, bool encrypt) {
    TMemoryStream in;
    in.WriteBuffer(input.data(), static_cast<int32_t>(input.size()));
    in.SetPosition(0);
    TMemoryStream out;
    method.Stream(in, out, encrypt);
    return {out.Memory(), out.Memory() + out.Size()};
}

// Byte i is seed + 37*i mod 256. With seed 1 this gives 1, 38, 75 and so on. Because 37 is odd,
// the pattern repeats only every 256 bytes.
TBytes Pattern(std::size_t size, uint8_t seed = 1) {
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + 37 * i);
    return bytes;
}

// A successful decryption is a failure here. An exception other than ECipherException is not
// caught, so the test ends with it.
void ExpectInvalidFormat(const TMethod& method, const TBytes& input) {
    try {
        Crypt(method, input, false);
        ADD_FAILURE() << "no error for " << input.size() << " bytes";
    } catch (const ECipherException& e) {
        EXPECT_STREQ(e.what(), "Invalid file format");
    }
}

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const TMethod& method, std::ostream* out) {
    *out << method.Name;
}

class CipherStreams : public ::testing::TestWithParam<TMethod> {};

// Decrypting the blocks without the format shows the format itself: the plain text, zeros,
// and the count of the last block's plain bytes in its last byte; CBC starts from the first
// block as the initial chaining value.
TEST_P(CipherStreams, FormatForEveryLengthUpToThreeBlocks) {
    const TMethod& m = GetParam();
    const int32_t b = m.Block;
    for (int32_t length = 0; length <= 3 * b; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const TBytes plain = Pattern(static_cast<std::size_t>(length));
        const TBytes cipher = Crypt(m, plain, true);
        // A full padding block is always added, and CBC adds one more. With b = 8 and length 10,
        // ECB gives (1+1+0)*8 = 16 bytes and CBC gives 24. Length 16 gives 24 in ECB.
        const std::size_t expectedSize = static_cast<std::size_t>((length / b + 1 + m.CBC) * b);
        ASSERT_EQ(cipher.size(), expectedSize);

        // In CBC the first cipher block is not decrypted; it chains into the first data block.
        const TBytes iv = m.CBC ? TBytes(cipher.begin(), cipher.begin() + b) : TBytes();
        const TBytes raw =
            m.RawDecrypt(m.Key, iv, {cipher.data() + iv.size(), cipher.data() + cipher.size()});
        TBytes expected = plain;
        // Example: length 10 and b = 8 give 16 raw bytes, so the expected value is the 10 plain
        // bytes, then 5 zeros, then the count byte 10 % 8 = 2.
        expected.resize(raw.size() - 1, 0);
        expected.push_back(static_cast<uint8_t>(length % b));
        EXPECT_EQ(raw, expected);
        EXPECT_EQ(Crypt(m, cipher, false), plain);
    }
}

// The reader never interprets the first CBC block: it is only the first chaining value, so
// whatever it holds decrypts without error and only chains into the first plain block.
TEST_P(CipherStreams, DecryptionTakesAnyFirstCBCBlockAndIgnoresTrailingBytes) {
    const TMethod& m = GetParam();
    const TBytes plain = Pattern(45);
    TBytes cipher = Crypt(m, plain, true);
    // Three bytes is less than any block size, so they form no block and the reader drops them.
    cipher.insert(cipher.end(), {1, 2, 3});
    EXPECT_EQ(Crypt(m, cipher, false), plain);
    if (m.CBC) {
        // Changing the chaining block changes each plain byte of the first block by the same XOR.
        // The 45-byte text is long enough to have that whole block.
        for (int32_t i = 0; i < m.Block; ++i)
            cipher[static_cast<std::size_t>(i)] ^= 0xA5;
        TBytes expected = plain;
        for (int32_t i = 0; i < m.Block; ++i)
            expected[static_cast<std::size_t>(i)] ^= 0xA5;
        EXPECT_EQ(Crypt(m, cipher, false), expected);
    }
}

// ECB: a changed cipher byte spoils its own block only. CBC: its block, and the same byte of
// the next block flips by the same bits.
TEST_P(CipherStreams, OneChangedCipherByte) {
    const TMethod& m = GetParam();
    const auto b = static_cast<std::size_t>(m.Block);
    const TBytes plain = Pattern(4 * b + 3);
    TBytes cipher = Crypt(m, plain, true);
    // The changed cipher byte must fall in plain block 1. With CBC it sits one cipher block later
    // because of the leading chaining block.
    const std::size_t block = m.CBC ? 2 : 1; // cipher block index; plain block 1 either way
    const std::size_t at = block * b + 3;
    cipher[at] ^= 0x40;
    const TBytes decrypted = Crypt(m, cipher, false);
    ASSERT_EQ(decrypted.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const bool inChangedBlock = i / b == 1;
        if (inChangedBlock)
            continue;
        // In CBC, cipher block k is the chaining value for plain block k+1, so the flipped bit
        // shows up at the same position in the next plain block. The text of 4b+3 bytes makes sure
        // that block exists.
        if (m.CBC && i == 2 * b + 3)
            EXPECT_EQ(decrypted[i], plain[i] ^ 0x40) << "byte " << i;
        else
            EXPECT_EQ(decrypted[i], plain[i]) << "byte " << i;
    }
    // The changed block's contents are not predicted, only required to differ from the plain
    // block.
    EXPECT_NE(TBytes(decrypted.data() + b, decrypted.data() + 2 * b),
              TBytes(plain.data() + b, plain.data() + 2 * b));
}

// CBC output depends on a first block that changes between runs; ECB output depends only on the
// key and the text.
TEST_P(CipherStreams, ECBRepeatsItselfAndCBCDoesNot) {
    const TMethod& m = GetParam();
    const TBytes plain = Pattern(100);
    const TBytes first = Crypt(m, plain, true);
    // The first CBC block of Blowfish is all timer: let the timer move on.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const TBytes second = Crypt(m, plain, true);
    if (m.CBC)
        EXPECT_NE(first, second);
    else
        EXPECT_EQ(first, second);
    EXPECT_EQ(Crypt(m, second, false), plain);
}

// Shared across tests. Each ProgressHook clears it, and each RecordProgress call appends one
// (position, size) pair.
std::vector<std::pair<int32_t, int32_t>> progressCalls;

void RecordProgress(int32_t position, int32_t size) {
    progressCalls.emplace_back(position, size);
}

// Sets a progress interval of 64 bytes for its lifetime. The destructor removes the callback, so a
// later test never records into a stale vector.
class ProgressHook {
public:
    ProgressHook() {
        progressCalls.clear();
        LbOnProgress = RecordProgress;
        LbProgressSize = 64;
    }
    ~ProgressHook() {
        LbOnProgress = nullptr;
        LbProgressSize = 64;
    }
};

TEST_P(CipherStreams, ProgressAtEveryMultipleOfTheIntervalAndAtTheEnd) {
    const TMethod& m = GetParam();
    const TBytes plain = Pattern(200);
    TBytes cipher;
    {
        ProgressHook hook;
        // 200 bytes are reported at each multiple of 64 and once more at the end, always with the
        // input size.
        cipher = Crypt(m, plain, true);
        const std::vector<std::pair<int32_t, int32_t>> expected = {
            {64, 200}, {128, 200}, {192, 200}, {200, 200}};
        EXPECT_EQ(progressCalls, expected);
    }
    // The first hook has already gone out of scope, so this one starts with an empty record.
    ProgressHook hook;
    EXPECT_EQ(Crypt(m, cipher, false), plain);
    // Decryption counts input positions, the first CBC block included, and stops checking
    // before the final block.
    const auto size = static_cast<int32_t>(cipher.size());
    std::vector<std::pair<int32_t, int32_t>> expected;
    // Example: Blowfish CBC makes 216 cipher bytes, so the end positions are 16, 24, … 208. Those
    // divisible by 64 are 64, 128 and 192, and the final call is (216, 216).
    for (int32_t end = m.CBC ? 2 * m.Block : m.Block; end < size; end += m.Block)
        if (end % 64 == 0)
            expected.emplace_back(end, size);
    expected.emplace_back(size, size);
    EXPECT_EQ(progressCalls, expected);
}

// Zeros of any size, without the memory: only the position moves.
class TZeroStream : public TStream {
public:
    explicit TZeroStream(int64_t size) : size_(size) {}
    // Returns at most the bytes left before size_, filled with zeros, and moves the position on.
    // At the end it returns 0.
    int32_t Read(void* buffer, int32_t count) override {
        const auto n = static_cast<int32_t>(std::min<int64_t>(count, size_ - position_));
        std::memset(buffer, 0, static_cast<std::size_t>(n));
        position_ += n;
        return n;
    }
    // The stream is read-only, so every change throws EWriteError.
    int32_t Write(const void*, int32_t) override { throw EWriteError(); }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        // The new position is the origin's base plus offset: 0, the current position, or size_.
        position_ = (origin == TSeekOrigin::soBeginning ? 0
                     : origin == TSeekOrigin::soCurrent ? position_
                                                        : size_) +
                    offset;
        return position_;
    }
    int64_t Size() override { return size_; }
    void SetSize(int64_t) override { throw EWriteError(); }

private:
    int64_t size_;
    int64_t position_ = 0;
};

// Thrown from the progress callback to end encryption after its first report, so the 5 GiB input
// is never processed in full.
struct TProgressSeen {};

// The progress figures have 32 bits: those of a file beyond them are scaled down alike, so the
// part done is still right (not wrapped around).
TEST(CipherStreamProgress, AFileBeyond32BitsReportsTheRightPartDone) {
    ProgressHook hook;
    LbOnProgress = [](int32_t position, int32_t size) {
        RecordProgress(position, size);
        throw TProgressSeen{}; // the first call is enough
    };
    // 5 << 30 is 5,368,709,120, which is above the 32-bit maximum.
    TZeroStream input(int64_t{5} << 30);
    TMemoryStream output;
    EXPECT_THROW(BFEncryptStream(input, output, TKey128{}, true), TProgressSeen);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {64 >> 2, static_cast<int32_t>((int64_t{5} << 30) >> 2)}};
    EXPECT_EQ(progressCalls, expected);
}

TEST_P(CipherStreams, ShortAndDamagedInputsRaiseInvalidFileFormat) {
    const TMethod& m = GetParam();
    const auto b = static_cast<std::size_t>(m.Block);
    // ECB needs at least one block and CBC needs two, the chaining block plus one data block.
    const std::size_t minimum = m.CBC ? 2 * b : b;
    for (std::size_t size = 0; size < minimum; ++size)
        ExpectInvalidFormat(m, Pattern(size));

    // Damaging the last cipher byte gives every decrypted count byte. Up to the block size the
    // routine writes that many bytes of the last block; above it (only a wrong key or damage
    // gives that) it raises.
    TBytes cipher = Crypt(m, Pattern(b - 1), true);
    // Pattern(b - 1) encrypts to a single data block, so damaging its last byte changes the
    // decrypted block that carries the count byte.
    const TBytes iv = m.CBC ? TBytes(cipher.begin(), cipher.begin() + m.Block) : TBytes();
    int raised = 0;
    for (int value = 0; value < 256; ++value) {
        cipher.back() = static_cast<uint8_t>(value);
        const TBytes raw =
            m.RawDecrypt(m.Key, iv, {cipher.data() + iv.size(), cipher.data() + cipher.size()});
        const std::size_t count = raw.back();
        if (count > b) {
            ExpectInvalidFormat(m, cipher);
            ++raised;
        } else {
            // The output is exactly the first count bytes of that data block, so a count equal to
            // b is still accepted.
            EXPECT_EQ(Crypt(m, cipher, false), TBytes(raw.data(), raw.data() + count));
        }
    }
    // At least one of the 256 byte values must decrypt to a count above b.
    EXPECT_GT(raised, 0);
}

TEST_P(CipherStreams, RandomInputsDecryptOrRaiseInvalidFileFormat) {
    const TMethod& m = GetParam();
    TSeededRandom random;
    // Adds the generator's trace to every failure message so a failing run can be traced back.
    SCOPED_TRACE(random.Trace());
    int raised = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const TBytes input = random.Bytes(random.Below(80));
        try {
            const TBytes output = Crypt(m, input, false);
            const std::size_t blocks = input.size() / static_cast<std::size_t>(m.Block);
            // Output never exceeds the data blocks. Example: 40 input bytes with b = 16 and CBC
            // give 2 blocks minus the chaining block, so at most 16 bytes.
            EXPECT_LE(output.size(), (blocks - m.CBC) * static_cast<std::size_t>(m.Block));
        } catch (const ECipherException&) {
            ++raised;
        }
    }
    EXPECT_GT(raised, 0);
}

// The file routines write exactly what the stream routines write, and decrypt it back.
TEST_P(CipherStreams, FilesRoundTrip) {
    const TMethod& m = GetParam();
    TempDir dir;
    const TBytes plain = Pattern(70000, 9); // more than one chunk of the file stream
    WriteAllBytes(dir.File("plain"), plain);
    m.File(dir.File("plain"), dir.File("cipher"), true);
    const TBytes cipher = ReadAllBytes(dir.File("cipher"));
    // Same length rule as the stream format: a padding block is always added, plus one block for
    // CBC.
    EXPECT_EQ(cipher.size(), (plain.size() / static_cast<std::size_t>(m.Block) + 1 + m.CBC) *
                                 static_cast<std::size_t>(m.Block));
    // Only ECB can be compared byte for byte, because each CBC run starts with a different first
    // block.
    if (!m.CBC) {
        EXPECT_EQ(cipher, Crypt(m, plain, true));
    }
    m.File(dir.File("cipher"), dir.File("back"), false);
    EXPECT_EQ(ReadAllBytes(dir.File("back")), plain);
    // Only the three named files may remain, so any temporary file must be removed.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"back", "cipher", "plain"}));
}

// Returns the exception text, or "no error" when the action succeeds. Exceptions not derived from
// std::exception are not caught.
template <typename Action> std::string MessageOf(Action action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Every failure leaves the input and any existing output as they were, and no other file.
TEST_P(CipherStreams, FileFailuresLeaveEverythingAsItWas) {
    const TMethod& m = GetParam();
    TempDir dir;
    const std::string input = dir.File("input");
    const std::string output = dir.File("output");
    const TBytes content = Pattern(5);
    const TBytes previous = Pattern(33, 77);
    WriteAllBytes(input, content);
    WriteAllBytes(output, previous);

    EXPECT_EQ(MessageOf([&] { m.File(dir.File("missing"), output, true); }),
              "Cannot open file " + dir.File("missing"));
    // Writing onto the file being read is refused in both directions, before the input is touched.
    EXPECT_EQ(MessageOf([&] { m.File(input, input, true); }), "Cannot create file " + input);
    EXPECT_EQ(MessageOf([&] { m.File(input, input, false); }), "Cannot create file " + input);
    const std::string nowhere = dir.File("no-such-folder/output");
    // The message adds the system's error text after the path.
    EXPECT_EQ(MessageOf([&] { m.File(input, nowhere, true); }),
              "Cannot create file " + nowhere + ": No such file or directory");
    // The 5-byte input is shorter than one block, so decryption rejects it. The check below shows
    // that the existing output survives even this.
    EXPECT_EQ(MessageOf([&] { m.File(input, output, false); }), "Invalid file format");

    EXPECT_EQ(ReadAllBytes(input), content);
    EXPECT_EQ(ReadAllBytes(output), previous);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"input", "output"}));
}

// Each test instance's name ends with the entry's Name, for example …/BFCBC.
INSTANTIATE_TEST_SUITE_P(EveryCipherAndMode, CipherStreams, ::testing::ValuesIn(Methods()),
                         [](const auto& test) { return test.param.Name; });

} // namespace
