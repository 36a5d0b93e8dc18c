/*
 * Tests for the library's DES, two- and three-key Triple DES, Rijndael and Blowfish block
 * operations, and for their ECB and CBC runs over many blocks. Each cipher is keyed into a context
 * by its InitEncrypt routine, and the one-block, multi-block and CBC calls then use that context.
 * For DES, Triple DES and Rijndael the direction is fixed when keying; Blowfish takes it on each
 * call. Results are checked against known-answer files read by section, and against OpenSSL on
 * keys and data from a seeded generator whose trace is attached to failures. Rijndael runs repeat
 * on every engine the machine offers.
 */
#include "cipher/Lbcipher.h"
#include "cipher/OpenSSLReference.h"
#include "support/SeededRandom.h"
#include "support/VectorFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using TBytes = std::vector<uint8_t>;

// Fills a fixed-size array from the start of bytes. A shorter input records a test failure and
// leaves the rest zero.
template <typename Array> Array ToArray(const TBytes& bytes) {
    Array array{};
    EXPECT_GE(bytes.size(), array.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), array.size()), array.begin());
    return array;
}

TBytes Concat(const TBytes& a, const TBytes& b) {
    TBytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// ---- DES ----

TBytes DESBlock(const TKey64& key, const TBytes& in, bool encrypt) {
    // The context is keyed for one direction, so EncryptDES either encrypts or decrypts.
    TDESContext context;
    InitEncryptDES(key, context, encrypt);
    auto block = ToArray<TDESBlock>(in);
    EncryptDES(context, block);
    return {block.begin(), block.end()};
}

TEST(DES, PublishedKnownAnswersBothWays) {
    const auto answers = ReadVectorSection("des.vec", "DES");
    // Fixing the count makes a section that reads short or empty fail here, instead of passing
    // with no checks.
    ASSERT_EQ(answers.size(), 171u);
    for (const auto& answer : answers) {
        const auto key = ToArray<TKey64>(answer.Hex("Key"));
        EXPECT_EQ(DESBlock(key, answer.Hex("Plain"), true), answer.Hex("Cipher")) << answer.line;
        EXPECT_EQ(DESBlock(key, answer.Hex("Cipher"), false), answer.Hex("Plain")) << answer.line;
    }
}

TEST(DES, ParityBitsHaveNoEffect) {
    for (const auto& answer : ReadVectorSection("des.vec", "DES")) {
        auto key = ToArray<TKey64>(answer.Hex("Key"));
        // Flipping the low bit of each key byte changes only the parity bits, which DES drops when
        // it builds its round keys.
        for (auto& b : key)
            b ^= 1;
        EXPECT_EQ(DESBlock(key, answer.Hex("Plain"), true), answer.Hex("Cipher")) << answer.line;
    }
}

// Our runs of blocks, ECB and CBC both ways, against OpenSSL on random keys and data; the
// one-block operations chained by hand must agree too.
TEST(DES, MatchesOpenSSLOnRandomKeysAndData) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    for (int trial = 0; trial < 40; ++trial) {
        const auto key = random.Fill<TKey64>();
        const TBytes keyBytes(key.begin(), key.end());
        // Between 1 and 40 whole blocks, since the block runs take a count of 8-byte blocks.
        const TBytes plain = random.Bytes(8 * (1 + random.Below(40)));
        const auto iv = random.Fill<TDESBlock>();
        const TBytes ivBytes(iv.begin(), iv.end());
        TDESContext enc;
        TDESContext dec;
        InitEncryptDES(key, enc, true);
        InitEncryptDES(key, dec, false);

        TBytes ecb = plain;
        EncryptDESBlocks(enc, ecb.data(), ecb.size() / 8);
        ASSERT_EQ(ecb, OpenSSLCrypt("DES-ECB", keyBytes, {}, plain, true));
        // The decrypting context run over the ECB output in place restores the plain data.
        EncryptDESBlocks(dec, ecb.data(), ecb.size() / 8);
        ASSERT_EQ(ecb, plain);

        TBytes cbc = plain;
        TDESBlock chain = iv;
        EncryptDESBlocksCBC(enc, chain, cbc.data(), cbc.size() / 8);
        const TBytes expected = OpenSSLCrypt("DES-CBC", keyBytes, ivBytes, plain, true);
        ASSERT_EQ(cbc, expected);
        // After a CBC run, chain holds the last cipher block, so a later call would continue the
        // same chain.
        ASSERT_TRUE(std::equal(chain.begin(), chain.end(), expected.end() - 8));

        TDESBlock previous = iv;
        for (std::size_t at = 0; at < plain.size(); at += 8) {
            // Takes the 8 cipher bytes that start at offset at.
            auto block =
                ToArray<TDESBlock>(TBytes(expected.data() + at, expected.data() + expected.size()));
            // Saved before the call because the block is decrypted in place, and the next step
            // needs this cipher block as its chain.
            const TDESBlock cipherBlock = block;
            EncryptDESCBC(dec, previous, block);
            ASSERT_TRUE(std::equal(block.begin(), block.end(), plain.data() + at));
            previous = cipherBlock;
        }
    }
}

TEST(TripleDES, TwoKeyMatchesOpenSSLOnRandomKeysAndData) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    for (int trial = 0; trial < 20; ++trial) {
        // A 16-byte key is K1 then K2, applied as K1, K2, K1, which OpenSSL names DES-EDE.
        const auto key = random.Fill<TKey128>();
        const TBytes keyBytes(key.begin(), key.end());
        const TBytes plain = random.Bytes(8 * (1 + random.Below(20)));
        const auto iv = random.Fill<TDESBlock>();
        TTripleDESContext enc;
        TTripleDESContext dec;
        InitEncryptTripleDES(key, enc, true);
        InitEncryptTripleDES(key, dec, false);

        TBytes ecb = plain;
        EncryptTripleDESBlocks(enc, ecb.data(), ecb.size() / 8);
        ASSERT_EQ(ecb, OpenSSLCrypt("DES-EDE-ECB", keyBytes, {}, plain, true));
        // The one-block operation must give the first block of the ECB run.
        TDESBlock first = ToArray<TDESBlock>(plain);
        EncryptTripleDES(enc, first);
        ASSERT_TRUE(std::equal(first.begin(), first.end(), ecb.begin()));
        EncryptTripleDESBlocks(dec, ecb.data(), ecb.size() / 8);
        ASSERT_EQ(ecb, plain);

        const TBytes expected =
            OpenSSLCrypt("DES-EDE-CBC", keyBytes, {iv.begin(), iv.end()}, plain, true);
        TBytes cbc = plain;
        TDESBlock chain = iv;
        EncryptTripleDESBlocksCBC(enc, chain, cbc.data(), cbc.size() / 8);
        ASSERT_EQ(cbc, expected);
        // The encrypting run advanced chain to the last cipher block, so it is reset to the IV
        // before decrypting.
        chain = iv;
        EncryptTripleDESBlocksCBC(dec, chain, cbc.data(), cbc.size() / 8);
        ASSERT_EQ(cbc, plain);
        TDESBlock one = ToArray<TDESBlock>(plain);
        // A one-block CBC step from the IV must give the first CBC cipher block.
        EncryptTripleDESCBC(enc, iv, one);
        ASSERT_TRUE(std::equal(one.begin(), one.end(), expected.begin()));
    }
}

TEST(TripleDES, TwoKeyWithEqualHalvesIsSingleDES) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    // With both halves equal, encrypt-decrypt-encrypt under one key collapses to a single DES
    // operation, in either direction.
    const auto half = random.Fill<TKey64>();
    TKey128 key;
    std::copy(half.begin(), half.end(), key.begin());
    std::copy(half.begin(), half.end(), key.begin() + 8);
    for (const bool encrypt : {true, false}) {
        TTripleDESContext triple;
        TDESContext single;
        InitEncryptTripleDES(key, triple, encrypt);
        InitEncryptDES(half, single, encrypt);
        auto a = random.Fill<TDESBlock>();
        auto b = a;
        EncryptTripleDES(triple, a);
        EncryptDES(single, b);
        EXPECT_EQ(a, b);
    }
}

// The CBC step runs the published three-key order; the one-block operation applies the third
// key first, which is published Triple DES with keys 1 and 3 exchanged.
TEST(TripleDES, ThreeKeyOrders) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    for (int trial = 0; trial < 10; ++trial) {
        const auto k1 = random.Fill<TKey64>();
        const auto k2 = random.Fill<TKey64>();
        const auto k3 = random.Fill<TKey64>();
        // published lists keys 1, 2, 3 in the order OpenSSL's DES-EDE3 takes them; exchanged swaps
        // keys 1 and 3.
        const TBytes published =
            Concat(Concat({k1.begin(), k1.end()}, {k2.begin(), k2.end()}), {k3.begin(), k3.end()});
        const TBytes exchanged =
            Concat(Concat({k3.begin(), k3.end()}, {k2.begin(), k2.end()}), {k1.begin(), k1.end()});
        const TBytes plain = random.Bytes(8);
        const auto chain = random.Fill<TDESBlock>();
        TTripleDESContext3Key enc;
        TTripleDESContext3Key dec;
        InitEncryptTripleDES3Key(k1, k2, k3, enc, true);
        InitEncryptTripleDES3Key(k1, k2, k3, dec, false);

        auto block = ToArray<TDESBlock>(plain);
        // Only one block is run, so the chain argument acts as the IV.
        EncryptTripleDESCBC3Key(enc, chain, block);
        const TBytes cbc =
            OpenSSLCrypt("DES-EDE3-CBC", published, {chain.begin(), chain.end()}, plain, true);
        ASSERT_EQ(TBytes(block.begin(), block.end()), cbc);
        EncryptTripleDESCBC3Key(dec, chain, block);
        ASSERT_EQ(TBytes(block.begin(), block.end()), plain);

        block = ToArray<TDESBlock>(plain);
        EncryptTripleDES3Key(enc, block);
        ASSERT_EQ(TBytes(block.begin(), block.end()),
                  OpenSSLCrypt("DES-EDE3-ECB", exchanged, {}, plain, true));
        // The decrypting context undoes the one-block operation in its own key order.
        EncryptTripleDES3Key(dec, block);
        ASSERT_EQ(TBytes(block.begin(), block.end()), plain);
    }
}

// ---- Rijndael ----

std::vector<TRDLEngine> Engines() {
    // The table engine is always tested; the instruction engine only where the library reports it
    // available.
    std::vector<TRDLEngine> engines = {TRDLEngine::Tables};
    if (RDLEngineAvailable(TRDLEngine::AESInstructions))
        engines.push_back(TRDLEngine::AESInstructions);
    return engines;
}

std::string EngineName(TRDLEngine engine) {
    return engine == TRDLEngine::Tables ? "tables" : "AES instructions";
}

// data is taken by value and returned processed in place. Only whole 16-byte blocks are processed.
TBytes RDLBlocks(const TBytes& key, TBytes data, bool encrypt, TRDLEngine engine) {
    TRDLContext context;
    InitEncryptRDL(key.data(), static_cast<int32_t>(key.size()), context, encrypt);
    EncryptRDLBlocks(context, data.data(), data.size() / 16, engine);
    return data;
}

TEST(Rijndael, TheMachineOffersItsAESInstructions) {
    // A compiler builtin asks the CPU directly, independent of the library's own detection.
    if (!__builtin_cpu_supports("aes"))
        GTEST_SKIP() << "this CPU has no AES instructions; only the tables are tested";
    // Where the CPU has these instructions, the library must both report the instruction engine
    // and prefer it.
    EXPECT_TRUE(RDLEngineAvailable(TRDLEngine::AESInstructions));
    EXPECT_EQ(RDLPreferredEngine(), TRDLEngine::AESInstructions);
}

TEST(Rijndael, FIPS197KnownAnswersBothWaysOnEveryEngine) {
    // Each section of the vector file holds answers for one key size.
    for (const char* size : {"AES-128", "AES-192", "AES-256"}) {
        for (const auto& answer : ReadVectorSection("aes.vec", size)) {
            const TBytes key = answer.Hex("Key");
            const TBytes plain = answer.Hex("Plain");
            const TBytes cipher = answer.Hex("Cipher");
            for (const TRDLEngine engine : Engines()) {
                SCOPED_TRACE(std::string(size) + " on " + EngineName(engine));
                EXPECT_EQ(RDLBlocks(key, plain, true, engine), cipher);
                EXPECT_EQ(RDLBlocks(key, cipher, false, engine), plain);
            }
            // EncryptRDL takes no engine argument, so its one-block path is checked separately.
            TRDLContext context;
            InitEncryptRDL(key.data(), static_cast<int32_t>(key.size()), context, true);
            auto block = ToArray<TRDLBlock>(plain);
            EncryptRDL(context, block);
            EXPECT_EQ(TBytes(block.begin(), block.end()), cipher);
        }
    }
}

TEST(Rijndael, MatchesOpenSSLOnRandomKeysAndDataOnEveryEngine) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    for (const int keySize : {16, 24, 32}) {
        const std::string bits = std::to_string(keySize * 8);
        for (int trial = 0; trial < 10; ++trial) {
            const TBytes key = random.Bytes(static_cast<std::size_t>(keySize));
            // Enough blocks to fill the instruction engine's lanes and leave a remainder.
            const TBytes plain = random.Bytes(16 * (1 + random.Below(30)));
            const auto iv = random.Fill<TRDLBlock>();
            const TBytes ivBytes(iv.begin(), iv.end());
            const TBytes ecb = OpenSSLCrypt("AES-" + bits + "-ECB", key, {}, plain, true);
            const TBytes cbc = OpenSSLCrypt("AES-" + bits + "-CBC", key, ivBytes, plain, true);
            for (const TRDLEngine engine : Engines()) {
                SCOPED_TRACE(bits + " on " + EngineName(engine));
                ASSERT_EQ(RDLBlocks(key, plain, true, engine), ecb);
                ASSERT_EQ(RDLBlocks(key, ecb, false, engine), plain);
                for (const bool encrypt : {true, false}) {
                    TRDLContext context;
                    // Both CBC directions start from the same IV and are compared with the same
                    // OpenSSL output.
                    InitEncryptRDL(key.data(), keySize, context, encrypt);
                    TBytes data = encrypt ? plain : cbc;
                    TRDLBlock chain = iv;
                    EncryptRDLBlocksCBC(context, chain, data.data(), data.size() / 16, engine);
                    ASSERT_EQ(data, encrypt ? cbc : plain);
                    // In both directions chain ends as the last cipher block: the encrypted output
                    // when encrypting, the decrypted input when decrypting.
                    ASSERT_TRUE(std::equal(chain.begin(), chain.end(), cbc.end() - 16));
                }
            }
        }
    }
}

// Short keys are padded with zero bytes; bytes past 4 * Nk do nothing.
TEST(Rijndael, OddKeyLengthsFollowTheirAESKey) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    const TBytes key = random.Bytes(17);
    const TBytes plain = random.Bytes(48);
    // A 10-byte key must act as itself padded with zeros to 16 bytes, and the 17-byte key as its
    // first 16 bytes.
    TBytes padded(key.begin(), key.begin() + 10);
    padded.resize(16, 0);
    for (const TRDLEngine engine : Engines()) {
        EXPECT_EQ(RDLBlocks({key.begin(), key.begin() + 10}, plain, true, engine),
                  OpenSSLCrypt("AES-128-ECB", padded, {}, plain, true));
        EXPECT_EQ(RDLBlocks(key, plain, true, engine),
                  OpenSSLCrypt("AES-128-ECB", {key.begin(), key.begin() + 16}, {}, plain, true));
    }
}

// Nk = 5 and 7 are no AES key size: they run 11 and 13 rounds on the library's expansion, the
// same on both engines, and decrypt what they encrypt.
TEST(Rijndael, KeysOfFiveAndSevenWords) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    const TBytes plain = random.Bytes(16 * 9);
    // Rounds are Nk + 6, where Nk is the key length in bytes divided by 4 and rounded down. 20 and
    // 23 bytes give Nk = 5 and 11 rounds; 28 bytes give Nk = 7 and 13 rounds.
    for (const auto& [keySize, rounds] : {std::pair{20, 11}, std::pair{23, 11}, {28, 13}}) {
        const TBytes key = random.Bytes(static_cast<std::size_t>(keySize));
        TRDLContext context;
        InitEncryptRDL(key.data(), keySize, context, true);
        EXPECT_EQ(context.Rounds, rounds);
        const TBytes cipher = RDLBlocks(key, plain, true, TRDLEngine::Tables);
        // Truncating to whole words must not change the cipher: 23 bytes become 20, while 20 and
        // 28 stay as they are.
        TBytes truncated(key.begin(), key.begin() + keySize / 4 * 4);
        EXPECT_EQ(RDLBlocks(truncated, plain, true, TRDLEngine::Tables), cipher);
        // The result must differ from AES-128 on the first four words, so the extra words and
        // rounds take part.
        EXPECT_NE(cipher,
                  RDLBlocks({key.begin(), key.begin() + 16}, plain, true, TRDLEngine::Tables));
        for (const TRDLEngine engine : Engines()) {
            EXPECT_EQ(RDLBlocks(key, plain, true, engine), cipher);
            EXPECT_EQ(RDLBlocks(key, cipher, false, engine), plain);
        }
    }
}

// ---- Blowfish ----

// Published Blowfish over the library's initial tables, to check those tables against
// OpenSSL's Blowfish.
struct TPublishedBlowfish {
    // Starts from a copy of the library's initial P-array and S-boxes, which the constructor then
    // keys.
    TBFContext Tables = BFInitialTables();

    // Blowfish's round function: S-box lookups on the four bytes of x, high byte first, combined
    // by add, xor and add modulo 2^32.
    uint32_t F(uint32_t x) const {
        const auto& s = Tables.SBox;
        return ((s[0][x >> 24] + s[1][(x >> 16) & 255]) ^ s[2][(x >> 8) & 255]) + s[3][x & 255];
    }
    void Encrypt(uint32_t& l, uint32_t& r) const {
        for (int i = 0; i < 16; ++i) {
            l ^= Tables.PBox[i];
            r ^= F(l);
            // Halves swap after each of the 16 rounds. The last swap is undone below, before the
            // final two P-words are applied.
            std::swap(l, r);
        }
        std::swap(l, r);
        r ^= Tables.PBox[16];
        l ^= Tables.PBox[17];
    }
    explicit TPublishedBlowfish(const TKey128& key) {
        // The 16-byte key is read as big-endian words and xored cyclically into all 18 P-words.
        for (std::size_t i = 0; i < 18; ++i)
            Tables.PBox[i] ^= uint32_t{key[(4 * i) % 16]} << 24 |
                              uint32_t{key[(4 * i + 1) % 16]} << 16 |
                              uint32_t{key[(4 * i + 2) % 16]} << 8 | key[(4 * i + 3) % 16];
        uint32_t l = 0;
        uint32_t r = 0;
        uint32_t* words = Tables.PBox;
        // A running block, starting from zero, is encrypted repeatedly and replaces the P-array
        // two words at a time. The same block then continues through all four S-boxes: 9 plus 512
        // encryptions in all.
        for (int i = 0; i < 18; i += 2) {
            Encrypt(l, r);
            words[i] = l;
            words[i + 1] = r;
        }
        for (auto& box : Tables.SBox) {
            for (int i = 0; i < 256; i += 2) {
                Encrypt(l, r);
                box[i] = l;
                box[i + 1] = r;
            }
        }
    }
};

TEST(Blowfish, InitialTablesArePublishedBlowfishs) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    const auto key = random.Fill<TKey128>();
    const TBytes plain = random.Bytes(8);
    const TPublishedBlowfish published(key);
    // Blowfish loads its halves big-endian, as OpenSSL does.
    auto load = [&](std::size_t at) {
        return uint32_t{plain[at]} << 24 | uint32_t{plain[at + 1]} << 16 |
               uint32_t{plain[at + 2]} << 8 | plain[at + 3];
    };
    uint32_t l = load(0);
    uint32_t r = load(4);
    published.Encrypt(l, r);
    // OpenSSL's BF-ECB under the same 16-byte key is the reference, so a match shows the library's
    // initial tables agree with it.
    const TBytes expected = OpenSSLCrypt("BF-ECB", {key.begin(), key.end()}, {}, plain, true);
    const TBytes ours = {uint8_t(l >> 24), uint8_t(l >> 16), uint8_t(l >> 8), uint8_t(l),
                         uint8_t(r >> 24), uint8_t(r >> 16), uint8_t(r >> 8), uint8_t(r)};
    EXPECT_EQ(ours, expected);
}

TEST(Blowfish, RoundTripAndBothDirectionsAgree) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    for (int trial = 0; trial < 20; ++trial) {
        TBFContext context;
        InitEncryptBF(random.Fill<TKey128>(), context);
        const TBFBlock plain = {static_cast<uint32_t>(random()), static_cast<uint32_t>(random())};
        TBFBlock encrypted = plain;
        // The direction flag makes no difference here: both calls on the plain block give the same
        // result, and the decrypting call on that result restores the plain block.
        EncryptBF(context, encrypted, true);
        TBFBlock decrypted = plain;
        EncryptBF(context, decrypted, false);
        EXPECT_NE(encrypted, plain);
        EXPECT_EQ(encrypted, decrypted);
        EncryptBF(context, encrypted, false);
        EXPECT_EQ(encrypted, plain);
    }
}

// With F always taken of the entry halves, each F value enters its half eight times and
// cancels, so a block is its input exclusive-or the P-words of its side. That reduces the key
// schedule to P-array arithmetic, which this model does without the S-boxes.
TEST(Blowfish, IsTheSpecifiedRoundStructureNotPublishedBlowfish) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    const auto key = random.Fill<TKey128>();
    // p starts as the initial P-array with the key xored in as cyclic big-endian words, the same
    // first step as the model above.
    uint32_t p[18];
    std::copy_n(BFInitialTables().PBox, 18, p);
    for (std::size_t i = 0; i < 18; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            p[i] ^= uint32_t{key[(4 * i + j) % 16]} << (24 - 8 * j);
    // mask xors the even P-words into the left half and the odd ones into the right, which is the
    // effect of one block operation under the current P-array.
    auto masks = [&] {
        TBFBlock mask = {0, 0};
        for (std::size_t i = 0; i < 18; ++i)
            mask[i % 2] ^= p[i];
        return mask;
    };
    TBFBlock chain = {0, 0};
    // Each step xors the mask of the current P-array into the running block, then stores the pair
    // over the next two P-words. Later masks therefore see the words already replaced.
    for (int i = 0; i < 18; i += 2) {
        const TBFBlock mask = masks();
        chain = {chain[0] ^ mask[0], chain[1] ^ mask[1]};
        p[i] = chain[0];
        p[i + 1] = chain[1];
    }
    // The mask of the finished P-array is what every block of the library's output is checked
    // against.
    const TBFBlock mask = masks();

    TBFContext context;
    InitEncryptBF(key, context);
    TBytes data = random.Bytes(64);
    const TBytes plain = data;
    EncryptBFBlocks(context, data.data(), 8, true);
    for (std::size_t at = 0; at < 64; at += 8) {
        uint32_t words[2];
        // Plain and encrypted words are both read in host byte order through memcpy, so the
        // comparison needs no byte swapping.
        std::memcpy(words, plain.data() + at, 8);
        uint32_t encrypted[2];
        std::memcpy(encrypted, data.data() + at, 8);
        EXPECT_EQ(encrypted[0], words[0] ^ mask[0]);
        EXPECT_EQ(encrypted[1], words[1] ^ mask[1]);
    }
    // The first block must differ from OpenSSL's Blowfish under the same key.
    EXPECT_NE(TBytes(data.begin(), data.begin() + 8),
              OpenSSLCrypt("BF-ECB", {key.begin(), key.end()}, {},
                           {plain.begin(), plain.begin() + 8}, true));
}

// ---- CBC steps of all four ciphers ----

TEST(CBCStep, ZeroChainingBlockIsThePlainBlockOperation) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    TDESContext des;
    InitEncryptDES(random.Fill<TKey64>(), des, true);
    TTripleDESContext triple;
    InitEncryptTripleDES(random.Fill<TKey128>(), triple, true);
    TBFContext blowfish;
    InitEncryptBF(random.Fill<TKey128>(), blowfish);
    const TBytes rdlKey = random.Bytes(16);
    TRDLContext rdl;
    InitEncryptRDL(rdlKey.data(), 16, rdl, true);

    const auto block = random.Fill<TDESBlock>();
    TDESBlock a = block;
    TDESBlock b = block;
    // {} gives an all-zero chaining block, and xor with zero changes nothing, so each CBC step
    // must equal the plain block operation.
    EncryptDESCBC(des, {}, a);
    EncryptDES(des, b);
    EXPECT_EQ(a, b);
    a = b = block;
    EncryptTripleDESCBC(triple, {}, a);
    EncryptTripleDES(triple, b);
    EXPECT_EQ(a, b);
    TBFBlock c = {1, 2};
    TBFBlock d = c;
    EncryptBFCBC(blowfish, {}, c, true);
    EncryptBF(blowfish, d, true);
    EXPECT_EQ(c, d);
    auto e = random.Fill<TRDLBlock>();
    auto f = e;
    EncryptRDLCBC(rdl, {}, e);
    EncryptRDL(rdl, f);
    EXPECT_EQ(e, f);
}

} // namespace
