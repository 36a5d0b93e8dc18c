/*
 * Implements DES and two- and three-key Triple DES on top of the FIPS 46-3 tables. The key
 * schedule packs each round's 48-bit subkey into two words, laid out to match the byte lookups in
 * RoundFunction. The rounds work on halves that InitialPermutation leaves rotated left by one bit,
 * using combined S-box and P tables built at compile time. A TStages value lists the schedules to
 * apply in order. ECB runs process blocks in pairs, and CBC encryption keeps the chaining value in
 * permuted form. Direction is fixed when a schedule is built, by the order in which its subkeys
 * are stored.
 */
#include "cipher/LbDES.h"

#include "cipher/LbBytes.h"

#include <algorithm>
#include <bit>
#include <utility>

// Tables of FIPS 46-3. Bit positions count from 1, the most significant bit first.
namespace {

constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                      26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                      3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kPermutedChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Picks bits of `value` (width `inWidth`) into a new value, bit i of the result being bit
// table[i] of the input.
template <std::size_t N>
constexpr uint64_t Permute(uint64_t value, int inWidth, const uint8_t (&table)[N]) {
    // The first table entry becomes the result's most significant bit. For example, an entry of 58
    // with inWidth 64 shifts right by 6, taking bit 58 counted from the most significant end.
    uint64_t result = 0;
    for (std::size_t i = 0; i < N; ++i)
        result = (result << 1) | ((value >> (inWidth - table[i])) & 1);
    return result;
}

// The round works on both halves rotated left by one bit, so that every S-box's six input bits
// lie in one byte of either the half or the half rotated right by four. Each table combines
// one S-box with the permutation P, its output in that rotated form.
constexpr auto kSPTables = [] {
    // An S-box input's outer bits (5 and 0) choose the row and its middle four bits choose the
    // column. For 33 (binary 100001): row = ((33 >> 4) & 2) | (33 & 1) = 3 and column = (33 >> 1)
    // & 15 = 0. Box 0's four output bits land in bits 31 to 28 and box 7's in bits 3 to 0, before
    // P is applied and the result is rotated left by one.
    std::array<std::array<uint32_t, 64>, 8> tables{};
    for (std::size_t box = 0; box < 8; ++box) {
        for (uint32_t input = 0; input < 64; ++input) {
            const uint32_t row = ((input >> 4) & 2) | (input & 1);
            const uint32_t column = (input >> 1) & 15;
            const uint32_t placed = uint32_t{kSBoxes[box][row * 16 + column]} << (28 - 4 * box);
            tables[box][input] =
                std::rotl(static_cast<uint32_t>(Permute(placed, 32, kPermutation)), 1);
        }
    }
    return tables;
}();

// Exchanges the bits of b selected by mask with the bits of a at mask shifted left by shift;
// applying the same call twice undoes it.
constexpr void SwapBits(uint32_t& a, uint32_t& b, int shift, uint32_t mask) {
    const uint32_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}

// IP, leaving both halves rotated left by one bit for the rounds.
constexpr void InitialPermutation(uint32_t& l, uint32_t& r) {
    // These exchanges and rotations realize IP on the two words. The static_assert below checks
    // them against the table for every single-bit input.
    SwapBits(l, r, 4, 0x0f0f0f0f);
    SwapBits(l, r, 16, 0x0000ffff);
    SwapBits(r, l, 2, 0x33333333);
    SwapBits(r, l, 8, 0x00ff00ff);
    r = std::rotl(r, 1);
    // Exchanges the bits at odd positions between l and r.
    const uint32_t t = (l ^ r) & 0xaaaaaaaa;
    l ^= t;
    r ^= t;
    l = std::rotl(l, 1);
}

// The inverse of InitialPermutation.
constexpr void FinalPermutation(uint32_t& l, uint32_t& r) {
    // Undoes InitialPermutation's steps in reverse order.
    l = std::rotr(l, 1);
    const uint32_t t = (l ^ r) & 0xaaaaaaaa;
    l ^= t;
    r ^= t;
    r = std::rotr(r, 1);
    SwapBits(r, l, 8, 0x00ff00ff);
    SwapBits(r, l, 2, 0x33333333);
    SwapBits(l, r, 16, 0x0000ffff);
    SwapBits(l, r, 4, 0x0f0f0f0f);
}

// Checks all 64 single-bit blocks. IP, rotated back by one, must equal the table's permutation,
// and FP must restore the block. The static_assert stops the build if either check fails.
constexpr bool PermutationsMatchStandard() {
    for (int bit = 0; bit < 64; ++bit) {
        const uint64_t block = uint64_t{1} << bit;
        const uint64_t expected = Permute(block, 64, kInitialPermutation);
        auto l = static_cast<uint32_t>(block >> 32);
        auto r = static_cast<uint32_t>(block);
        InitialPermutation(l, r);
        if (std::rotr(l, 1) != (expected >> 32) || std::rotr(r, 1) != uint32_t(expected))
            return false;
        FinalPermutation(l, r);
        if ((uint64_t{l} << 32 | r) != block)
            return false;
    }
    return true;
}
static_assert(PermutationsMatchStandard());

// odd feeds S-boxes 1, 3, 5 and 7 (tables 0, 2, 4 and 6), and even feeds S-boxes 2, 4, 6 and 8,
// each from one byte masked to six bits. For example, S6 reads even's byte at bit 8.
inline uint32_t RoundFunction(uint32_t half, const uint32_t* subKey) {
    const uint32_t odd = std::rotr(half, 4) ^ subKey[0];
    const uint32_t even = half ^ subKey[1];
    const auto& sp = kSPTables;
    return sp[0][(odd >> 24) & 63] ^ sp[2][(odd >> 16) & 63] ^ sp[4][(odd >> 8) & 63] ^
           sp[6][odd & 63] ^ sp[1][(even >> 24) & 63] ^ sp[3][(even >> 16) & 63] ^
           sp[5][(even >> 8) & 63] ^ sp[7][even & 63];
}

// The 16 rounds, leaving the preoutput (R16, L16) in (l, r). The preoutput of one DES is, after
// FP and IP, the input of the next, so Triple DES chains these without permuting in between.
// Independent blocks go through the rounds side by side, so that their lookups overlap.
template <std::size_t Lanes>
inline void SixteenRounds(const uint32_t* subKeys, uint32_t (&l)[Lanes], uint32_t (&r)[Lanes]) {
    // Each pass does two rounds using four subkey words, so eight passes give all sixteen rounds
    // over 32 words. Alternating which half is updated replaces a swap after every round.
    for (int i = 0; i < 32; i += 4) {
        for (std::size_t k = 0; k < Lanes; ++k)
            l[k] ^= RoundFunction(r[k], subKeys + i);
        for (std::size_t k = 0; k < Lanes; ++k)
            r[k] ^= RoundFunction(l[k], subKeys + i + 2);
    }
    // One swap at the end yields the preoutput order (R16, L16).
    for (std::size_t k = 0; k < Lanes; ++k)
        std::swap(l[k], r[k]);
}

// One, two or three DES in a row, each a schedule's subkeys.
template <std::size_t N> struct TStages {
    std::array<const uint32_t*, N> SubKeys;
    bool Encrypt;

    // The stages run back to back with no FP or IP in between. The middle stage undoes or applies
    // the opposite direction, because its schedule was built that way.
    template <std::size_t Lanes> void Run(uint32_t (&l)[Lanes], uint32_t (&r)[Lanes]) const {
        for (const uint32_t* keys : SubKeys)
            SixteenRounds(keys, l, r);
    }
    // Treats one block as a single lane.
    void Run(uint32_t& l, uint32_t& r) const {
        uint32_t left[1] = {l};
        uint32_t right[1] = {r};
        Run(left, right);
        l = left[0];
        r = right[0];
    }
};

template <std::size_t Lanes, std::size_t N>
void RunLanesECB(const TStages<N>& stages, uint8_t* data) {
    uint32_t l[Lanes];
    uint32_t r[Lanes];
    for (std::size_t k = 0; k < Lanes; ++k) {
        // Big-endian, so byte 0's most significant bit is the standard's bit 1.
        l[k] = Load32BE(data + 8 * k);
        r[k] = Load32BE(data + 8 * k + 4);
        InitialPermutation(l[k], r[k]);
    }
    stages.Run(l, r);
    for (std::size_t k = 0; k < Lanes; ++k) {
        FinalPermutation(l[k], r[k]);
        Store32BE(data + 8 * k, l[k]);
        Store32BE(data + 8 * k + 4, r[k]);
    }
}

template <std::size_t N> void RunECB(const TStages<N>& stages, uint8_t* data, std::size_t blocks) {
    // Blocks go through two at a time, with any odd one left over alone: 5 blocks run as two pairs
    // and then a single.
    constexpr std::size_t kLanes = 2;
    for (; blocks >= kLanes; blocks -= kLanes, data += 8 * kLanes)
        RunLanesECB<kLanes>(stages, data);
    if (blocks > 0)
        RunLanesECB<1>(stages, data);
}

// IP is a bit permutation, so it commutes with exclusive or: the chaining value is kept in
// permuted form and FP and IP stay off the path from one block to the next.
template <std::size_t N>
void RunCBCEncrypt(const TStages<N>& stages, TDESBlock& chain, uint8_t* data, std::size_t blocks) {
    // The chaining value is permuted once, so the xor in the loop happens in the permuted domain.
    // That gives the same result as xoring before IP.
    uint32_t cl = Load32BE(chain.data());
    uint32_t cr = Load32BE(chain.data() + 4);
    InitialPermutation(cl, cr);
    for (; blocks > 0; --blocks, data += 8) {
        uint32_t l = Load32BE(data);
        uint32_t r = Load32BE(data + 4);
        InitialPermutation(l, r);
        l ^= cl;
        r ^= cr;
        stages.Run(l, r);
        // The stage output before FP is IP of the cipher block, which is exactly the permuted
        // chain the next block needs.
        cl = l;
        cr = r;
        FinalPermutation(l, r);
        Store32BE(data, l);
        Store32BE(data + 4, r);
    }
    // Returned to byte form, so the caller's chain holds the last cipher block.
    FinalPermutation(cl, cr);
    Store32BE(chain.data(), cl);
    Store32BE(chain.data() + 4, cr);
}

template <std::size_t N>
void RunCBCDecrypt(const TStages<N>& stages, TDESBlock& chain, uint8_t* data, std::size_t blocks) {
    // Decrypting, the chain stays in byte form, since it is the previous cipher block itself.
    uint32_t cl = Load32BE(chain.data());
    uint32_t cr = Load32BE(chain.data() + 4);
    for (; blocks > 0; --blocks, data += 8) {
        // Saved before the block is overwritten in place, because that cipher text is the next
        // chaining value.
        const uint32_t nextL = Load32BE(data);
        const uint32_t nextR = Load32BE(data + 4);
        uint32_t l = nextL;
        uint32_t r = nextR;
        InitialPermutation(l, r);
        stages.Run(l, r);
        FinalPermutation(l, r);
        Store32BE(data, l ^ cl);
        Store32BE(data + 4, r ^ cr);
        cl = nextL;
        cr = nextR;
    }
    Store32BE(chain.data(), cl);
    Store32BE(chain.data() + 4, cr);
}

template <std::size_t N>
void RunCBC(const TStages<N>& stages, TDESBlock& chain, uint8_t* data, std::size_t blocks) {
    if (stages.Encrypt)
        RunCBCEncrypt(stages, chain, data, blocks);
    else
        RunCBCDecrypt(stages, chain, data, blocks);
}

template <std::size_t N>
void OneBlockCBC(const TStages<N>& stages, const TDESBlock& chain, TDESBlock& block) {
    // A working copy, so the caller's const chain is left unchanged.
    TDESBlock working = chain;
    RunCBC(stages, working, block.data(), 1);
}

TStages<1> Single(const TDESContext& context) {
    return {{context.SubKeys}, context.Encrypt};
}

TStages<3> TwoKey(const TTripleDESContext& context) {
    // Applies key 1, key 2, then key 1 again, taking the direction from the first schedule.
    // Because context[1] was built for the opposite direction, encrypting runs encrypt, decrypt,
    // encrypt, and decrypting runs the inverse sequence.
    return {{context[0].SubKeys, context[1].SubKeys, context[0].SubKeys}, context[0].Encrypt};
}

// Slot 0 holds key 3 when decrypting (see InitEncryptTripleDES3Key), so this order decrypts with
// key 3, encrypts with key 2, then decrypts with key 1.
TStages<3> ThreeKeyForward(const TTripleDESContext3Key& context) {
    return {{context[0].SubKeys, context[1].SubKeys, context[2].SubKeys}, context[0].Encrypt};
}

// Runs slot 2 first, then slot 1, then slot 0.
TStages<3> ThreeKeyBackward(const TTripleDESContext3Key& context) {
    return {{context[2].SubKeys, context[1].SubKeys, context[0].SubKeys}, context[0].Encrypt};
}

// Rotates within 28 bits, and the mask drops whatever was shifted above them; count is 1 or 2.
constexpr uint32_t Rotate28(uint32_t half, int count) {
    return ((half << count) | (half >> (28 - count))) & 0x0fffffff;
}

} // namespace

void InitEncryptDES(const TKey64& key, TDESContext& context, bool encrypt) {
    // Key byte 0 becomes the most significant byte.
    uint64_t keyBits = 0;
    for (const uint8_t byte : key)
        keyBits = (keyBits << 8) | byte;
    // PC-1 leaves out the eight parity bits.
    const uint64_t chosen = Permute(keyBits, 64, kPermutedChoice1);
    // C is the upper 28 bits of PC-1's 56-bit output and D the lower 28.
    auto c = static_cast<uint32_t>(chosen >> 28);
    auto d = static_cast<uint32_t>(chosen & 0x0fffffff);
    for (int round = 0; round < 16; ++round) {
        // The shifts total 28, so over the sixteen rounds C and D turn exactly once.
        c = Rotate28(c, kKeyShifts[round]);
        d = Rotate28(d, kKeyShifts[round]);
        const uint64_t subKey = Permute(uint64_t{c} << 28 | d, 56, kPermutedChoice2);
        // Six-bit group g (1 to 8) feeds S-box g; odd groups pair with the half rotated right
        // by four, even groups with the half itself, each in the byte the round reads.
        uint32_t odd = 0;
        uint32_t even = 0;
        // Group g sits in bits 47 - 6g down to 42 - 6g of the subkey. Groups 0 and 1 go to the
        // byte at bit 24, groups 2 and 3 to bit 16, and so on. For example, group 5 (S6) shifts
        // right by 12, lands in even at bit 8, and matches the lookup of table 5 in RoundFunction.
        for (int group = 0; group < 8; ++group) {
            const auto bits = static_cast<uint32_t>((subKey >> (42 - 6 * group)) & 63);
            const int byteShift = 24 - 8 * (group / 2);
            (group % 2 == 0 ? odd : even) |= bits << byteShift;
        }
        // Decrypting stores the subkeys in reverse order, so the same rounds run either direction.
        const int slot = encrypt ? round : 15 - round;
        context.SubKeys[2 * slot] = odd;
        context.SubKeys[2 * slot + 1] = even;
    }
    context.Encrypt = encrypt;
}

void EncryptDES(const TDESContext& context, TDESBlock& block) {
    // A count of one takes the single-lane path in RunECB.
    RunECB(Single(context), block.data(), 1);
}

void EncryptDESCBC(const TDESContext& context, const TDESBlock& chain, TDESBlock& block) {
    OneBlockCBC(Single(context), chain, block);
}

void InitEncryptTripleDES(const TKey128& key, TTripleDESContext& context, bool encrypt) {
    // Bytes 0 to 7 form key 1 and bytes 8 to 15 key 2; key 2's schedule is built in the opposite
    // direction.
    TKey64 first;
    TKey64 second;
    std::copy_n(key.begin(), 8, first.begin());
    std::copy_n(key.begin() + 8, 8, second.begin());
    InitEncryptDES(first, context[0], encrypt);
    InitEncryptDES(second, context[1], !encrypt);
}

void EncryptTripleDES(const TTripleDESContext& context, TDESBlock& block) {
    RunECB(TwoKey(context), block.data(), 1);
}

void EncryptTripleDESCBC(const TTripleDESContext& context, const TDESBlock& chain,
                         TDESBlock& block) {
    OneBlockCBC(TwoKey(context), chain, block);
}

void InitEncryptTripleDES3Key(const TKey64& key1, const TKey64& key2, const TKey64& key3,
                              TTripleDESContext3Key& context, bool encrypt) {
    // When decrypting, keys 1 and 3 trade slots, so slot 0 always holds the key that is applied
    // first in the forward order.
    InitEncryptDES(encrypt ? key1 : key3, context[0], encrypt);
    InitEncryptDES(key2, context[1], !encrypt);
    InitEncryptDES(encrypt ? key3 : key1, context[2], encrypt);
}

void EncryptTripleDES3Key(const TTripleDESContext3Key& context, TDESBlock& block) {
    RunECB(ThreeKeyBackward(context), block.data(), 1);
}

void EncryptTripleDESCBC3Key(const TTripleDESContext3Key& context, const TDESBlock& chain,
                             TDESBlock& block) {
    OneBlockCBC(ThreeKeyForward(context), chain, block);
}

void EncryptDESBlocks(const TDESContext& context, uint8_t* data, std::size_t blocks) {
    RunECB(Single(context), data, blocks);
}

void EncryptDESBlocksCBC(const TDESContext& context, TDESBlock& chain, uint8_t* data,
                         std::size_t blocks) {
    RunCBC(Single(context), chain, data, blocks);
}

void EncryptTripleDESBlocks(const TTripleDESContext& context, uint8_t* data, std::size_t blocks) {
    RunECB(TwoKey(context), data, blocks);
}

void EncryptTripleDESBlocksCBC(const TTripleDESContext& context, TDESBlock& chain, uint8_t* data,
                               std::size_t blocks) {
    RunCBC(TwoKey(context), chain, data, blocks);
}
