/*
 * Builds AES tables at compile time, runs the FIPS-197 cipher and inverse cipher with them, and
 * sends runs of whole blocks either to those tables or to the CPU's AES instructions.
 * InitEncryptRDL expands the key into the context's round keys and records the direction. After
 * that, every block operation reads only the context. EncryptRDLBlocks and EncryptRDLBlocksCBC
 * choose the engine on each call through UseHardware. They then either step through the blocks
 * with EncryptTables or DecryptTables, or hand the whole run to the hardware routines. The
 * single-block EncryptRDL and EncryptRDLCBC go through those same run functions with a count of
 * one.
 */
#include "cipher/LbRijndael.h"

#include "cipher/LbBytes.h"
#include "cipher/LbKeys.h"
#include "cipher/LbRijndaelHardware.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Tables that follow from FIPS-197: the S-box, its inverse, and the round tables. State columns
// are 32-bit words holding rows 0 to 3 from the least significant byte up.
namespace {

// Doubling in GF(2^8): shift left and, when the top bit falls out, reduce by the AES polynomial.
// For example, Times2(0x80) is 0x100 ^ 0x1B, which truncates to 0x1B.
constexpr uint8_t Times2(uint8_t x) {
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

// Shift-and-add product: each set bit of b, lowest first, XORs in a times the matching power of
// two. For b = 3 this gives a ^ Times2(a).
constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (; b != 0; b >>= 1, a = Times2(a))
        if (b & 1)
            product ^= a;
    return product;
}

// The multiplicative inverse in GF(2^8) is x^254 (and 0 for 0).
constexpr uint8_t Inverse(uint8_t x) {
    // Square-and-multiply over the bits of 254 (binary 11111110), most significant first. Bits 7
    // down to 1 multiply by x and bit 0 only squares. Because x^255 = 1 for every nonzero x, x^254
    // is its inverse, and 0 stays 0.
    uint8_t result = 1;
    for (int bit = 7; bit >= 0; --bit) {
        result = Multiply(result, result);
        if ((254 >> bit) & 1)
            result = Multiply(result, x);
    }
    return result;
}

constexpr auto kSBox = [] {
    std::array<uint8_t, 256> box{};
    for (std::size_t x = 0; x < 256; ++x) {
        const uint8_t b = Inverse(static_cast<uint8_t>(x));
        // The FIPS-197 affine transform of the inverse, written as XORs of rotations plus the
        // constant 0x63, so kSBox[0] is 0x63.
        box[x] = b ^ std::rotl(b, 1) ^ std::rotl(b, 2) ^ std::rotl(b, 3) ^ std::rotl(b, 4) ^ 0x63;
    }
    return box;
}();

constexpr auto kInverseSBox = [] {
    std::array<uint8_t, 256> box{};
    for (std::size_t x = 0; x < 256; ++x)
        box[kSBox[x]] = static_cast<uint8_t>(x);
    return box;
}();

constexpr uint32_t Column(uint8_t row0, uint8_t row1, uint8_t row2, uint8_t row3) {
    return row0 | uint32_t{row1} << 8 | uint32_t{row2} << 16 | uint32_t{row3} << 24;
}

// Table k maps the byte in row k of a column to its share of the new column: SubBytes and
// MixColumns for encryption, InvMixColumns alone for decryption.
template <typename Contribution> constexpr auto RoundTables(Contribution contribution) {
    std::array<std::array<uint32_t, 256>, 4> tables{};
    for (std::size_t x = 0; x < 256; ++x) {
        const uint32_t row0 = contribution(static_cast<uint8_t>(x));
        int rotation = 0;
        for (auto& table : tables) {
            // Rotating the row-0 column left by 8k bits moves every entry down k rows, which is
            // the column a byte in row k contributes. This is why one contribution function fills
            // all four tables.
            table[x] = std::rotl(row0, rotation);
            rotation += 8;
        }
    }
    return tables;
}

constexpr auto kEncryptTables = RoundTables([](uint8_t x) {
    const uint8_t s = kSBox[x];
    // A byte in row 0 contributes 2s, s, s, 3s to the mixed column. These are the first column of
    // the MixColumns matrix applied to the substituted byte.
    return Column(Multiply(s, 2), s, s, Multiply(s, 3));
});

constexpr auto kDecryptTables = RoundTables([](uint8_t x) {
    return Column(Multiply(x, 14), Multiply(x, 9), Multiply(x, 13), Multiply(x, 11));
});

inline uint8_t Row(uint32_t column, int row) {
    return static_cast<uint8_t>(column >> (8 * row));
}

struct TState {
    uint32_t c[4];

    static TState Load(const uint8_t* bytes) {
        return {{Load32LE(bytes), Load32LE(bytes + 4), Load32LE(bytes + 8), Load32LE(bytes + 12)}};
    }
    void Store(uint8_t* bytes) const {
        for (int i = 0; i < 4; ++i)
            Store32LE(bytes + 4 * i, c[i]);
    }
    void AddRoundKey(const TRDLBlock& key) {
        for (int i = 0; i < 4; ++i)
            c[i] ^= Load32LE(key.data() + 4 * i);
    }
};

void EncryptTables(const TRDLContext& context, uint8_t* bytes) {
    const auto& t = kEncryptTables;
    TState s = TState::Load(bytes);
    s.AddRoundKey(context.RoundKeys[0]);
    for (int round = 1; round < context.Rounds; ++round) {
        TState next;
        // Row k of new column i comes from column i + k mod 4, which is ShiftRows. The four table
        // lookups XORed together give SubBytes and MixColumns, and the round key is added
        // afterwards.
        for (int i = 0; i < 4; ++i)
            next.c[i] = t[0][Row(s.c[i], 0)] ^ t[1][Row(s.c[(i + 1) & 3], 1)] ^
                        t[2][Row(s.c[(i + 2) & 3], 2)] ^ t[3][Row(s.c[(i + 3) & 3], 3)];
        next.AddRoundKey(context.RoundKeys[round]);
        s = next;
    }
    // The final round has no MixColumns, so it uses the S-box alone with the same row shift.
    TState last;
    for (int i = 0; i < 4; ++i)
        last.c[i] = Column(kSBox[Row(s.c[i], 0)], kSBox[Row(s.c[(i + 1) & 3], 1)],
                           kSBox[Row(s.c[(i + 2) & 3], 2)], kSBox[Row(s.c[(i + 3) & 3], 3)]);
    last.AddRoundKey(context.RoundKeys[context.Rounds]);
    last.Store(bytes);
}

// InvShiftRows and InvSubBytes together.
TState InverseShiftSubstitute(const TState& s) {
    TState out;
    // Row k comes from column i - k mod 4, written as i + 4 - k, which undoes the shift
    // EncryptTables applies.
    for (int i = 0; i < 4; ++i)
        out.c[i] =
            Column(kInverseSBox[Row(s.c[i], 0)], kInverseSBox[Row(s.c[(i + 3) & 3], 1)],
                   kInverseSBox[Row(s.c[(i + 2) & 3], 2)], kInverseSBox[Row(s.c[(i + 1) & 3], 3)]);
    return out;
}

// The inverse cipher of FIPS-197 (not the equivalent one), so it runs on the same round keys.
void DecryptTables(const TRDLContext& context, uint8_t* bytes) {
    const auto& t = kDecryptTables;
    TState s = TState::Load(bytes);
    s.AddRoundKey(context.RoundKeys[context.Rounds]);
    for (int round = context.Rounds - 1; round >= 1; --round) {
        s = InverseShiftSubstitute(s);
        s.AddRoundKey(context.RoundKeys[round]);
        // InvMixColumns acts on each column in place, with no row shift. It runs after
        // AddRoundKey, as in the inverse cipher, so the same round keys serve both directions.
        for (uint32_t& column : s.c)
            column = t[0][Row(column, 0)] ^ t[1][Row(column, 1)] ^ t[2][Row(column, 2)] ^
                     t[3][Row(column, 3)];
    }
    s = InverseShiftSubstitute(s);
    s.AddRoundKey(context.RoundKeys[0]);
    s.Store(bytes);
}

void CryptTables(const TRDLContext& context, uint8_t* bytes) {
    if (context.Encrypt)
        EncryptTables(context, bytes);
    else
        DecryptTables(context, bytes);
}

void BlocksCBCTables(const TRDLContext& context, TRDLBlock& chain, uint8_t* data,
                     std::size_t blocks) {
    for (; blocks > 0; --blocks, data += 16) {
        if (context.Encrypt) {
            XorMem(data, chain.data(), 16);
            EncryptTables(context, data);
            std::memcpy(chain.data(), data, 16);
        } else {
            // The ciphertext is saved before in-place decryption overwrites it, because it becomes
            // the chaining value for the next block.
            TRDLBlock cipherBlock;
            std::memcpy(cipherBlock.data(), data, 16);
            DecryptTables(context, data);
            XorMem(data, chain.data(), 16);
            chain = cipherBlock;
        }
    }
}

uint32_t SubWord(uint32_t word) {
    return Column(kSBox[Row(word, 0)], kSBox[Row(word, 1)], kSBox[Row(word, 2)],
                  kSBox[Row(word, 3)]);
}

bool UseHardware(TRDLEngine engine) {
    return engine == TRDLEngine::AESInstructions && RDLHardwareSupported();
}

} // namespace

void InitEncryptRDL(const void* key, int32_t keySize, TRDLContext& context, bool encrypt) {
    context = {};
    context.Encrypt = encrypt;
    uint8_t area[sizeof context.RoundKeys] = {};
    // The copy length is clamped to 0..240 bytes (the whole round-key area), so a negative size
    // copies nothing.
    std::memcpy(area, key, static_cast<std::size_t>(std::clamp<int32_t>(keySize, 0, sizeof area)));
    const int nk = std::clamp(keySize / 4, 4, 8);
    // Nk of 4, 6 or 8 gives 10, 12 or 14 rounds. The loop below fills 4 * (Rounds + 1) words: 44
    // for Nk = 4, 60 for Nk = 8.
    context.Rounds = nk + 6;

    uint32_t words[sizeof area / 4];
    for (int i = 0; i < std::ssize(words); ++i)
        words[i] = Load32LE(area + 4 * i);
    uint8_t roundConstant = 1;
    for (int i = nk; i < 4 * (context.Rounds + 1); ++i) {
        uint32_t temp = words[i - 1];
        if (i % nk == 0) {
            // Rotating right by 8 is RotWord in this byte order, since row 1 moves into row 0, and
            // the round constant lands in row 0. The constant doubles each time: 1, 2, 4, ...,
            // 0x80, then Times2 gives 0x1B and 0x36.
            temp = SubWord(std::rotr(temp, 8)) ^ roundConstant;
            roundConstant = Times2(roundConstant);
        } else if (nk != 6 && i % nk == 4) {
            // FIPS-197 has this step for Nk = 8; the library takes it for Nk = 5 and 7 too.
            temp = SubWord(temp);
        }
        words[i] = words[i - nk] ^ temp;
    }
    for (int i = 0; i < std::ssize(words); ++i)
        Store32LE(area + 4 * i, words[i]);
    std::memcpy(context.RoundKeys, area, sizeof area);
}

void EncryptRDL(const TRDLContext& context, TRDLBlock& block) {
    EncryptRDLBlocks(context, block.data(), 1);
}

void EncryptRDLCBC(const TRDLContext& context, const TRDLBlock& chain, TRDLBlock& block) {
    // The chain is copied because the run routine overwrites its chaining value, while this
    // caller's chain is const.
    TRDLBlock working = chain;
    EncryptRDLBlocksCBC(context, working, block.data(), 1);
}

bool RDLEngineAvailable(TRDLEngine engine) {
    return engine == TRDLEngine::Tables || RDLHardwareSupported();
}

TRDLEngine RDLPreferredEngine() {
    return RDLHardwareSupported() ? TRDLEngine::AESInstructions : TRDLEngine::Tables;
}

void EncryptRDLBlocks(const TRDLContext& context, uint8_t* data, std::size_t blocks,
                      TRDLEngine engine) {
    // Only a request for AES instructions on a CPU that has them leaves the table path.
    if (UseHardware(engine)) {
        EncryptRDLBlocksHardware(context, data, blocks);
        return;
    }
    for (; blocks > 0; --blocks, data += 16)
        CryptTables(context, data);
}

void EncryptRDLBlocksCBC(const TRDLContext& context, TRDLBlock& chain, uint8_t* data,
                         std::size_t blocks, TRDLEngine engine) {
    if (UseHardware(engine))
        EncryptRDLBlocksCBCHardware(context, chain, data, blocks);
    else
        BlocksCBCTables(context, chain, data, blocks);
}
