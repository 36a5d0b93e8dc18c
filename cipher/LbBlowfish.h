#pragma once

#include "cipher/LbKeys.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Word L is bytes 0-3, word R bytes 4-7, each least significant byte first.
using TBFBlock = std::array<uint32_t, 2>;

struct TBFContext {
    uint32_t PBox[18];
    uint32_t SBox[4][256];
};

// The published initial P-array and S-boxes: the hexadecimal digits of pi.
const TBFContext& BFInitialTables();

// The library's own Blowfish: the published tables and key schedule shape, but every round
// takes F of the halves as they were on entry, so its output is not published Blowfish's.
void InitEncryptBF(const TKey128& key, TBFContext& context);
void EncryptBF(const TBFContext& context, TBFBlock& block, bool encrypt);
// Encrypting: block = E(block xor chain); decrypting: block = D(block) xor chain.
void EncryptBFCBC(const TBFContext& context, const TBFBlock& chain, TBFBlock& block, bool encrypt);

// Runs of whole 8-byte blocks in place, as the stream routines move them. The CBC form takes
// the chaining value in `chain` and leaves the next one there.
void EncryptBFBlocks(const TBFContext& context, uint8_t* data, std::size_t blocks, bool encrypt);
void EncryptBFBlocksCBC(const TBFContext& context, TBFBlock& chain, uint8_t* data,
                        std::size_t blocks, bool encrypt);
