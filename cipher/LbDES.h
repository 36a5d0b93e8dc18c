#pragma once

#include "cipher/LbKeys.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The DES data block of FIPS 46-3: byte 0 carries bits 1-8, most significant bit first.
using TDESBlock = std::array<uint8_t, 8>;

// A DES key schedule for one direction: the 16 round subkeys, two words per round in the form
// the round function consumes, in reverse order for decryption.
struct TDESContext {
    uint32_t SubKeys[32];
    bool Encrypt;
};

using TTripleDESContext = std::array<TDESContext, 2>;
using TTripleDESContext3Key = std::array<TDESContext, 3>;

void InitEncryptDES(const TKey64& key, TDESContext& context, bool encrypt);
void EncryptDES(const TDESContext& context, TDESBlock& block);
// Encrypting: block = E(block xor chain); decrypting: block = D(block) xor chain.
void EncryptDESCBC(const TDESContext& context, const TDESBlock& chain, TDESBlock& block);

// Two keys: context 0 is key bytes 0-7 in the given direction, context 1 bytes 8-15 in the other.
void InitEncryptTripleDES(const TKey128& key, TTripleDESContext& context, bool encrypt);
// Context 0, then 1, then 0.
void EncryptTripleDES(const TTripleDESContext& context, TDESBlock& block);
void EncryptTripleDESCBC(const TTripleDESContext& context, const TDESBlock& chain,
                         TDESBlock& block);

// Encrypting: E(key1), D(key2), E(key3); decrypting: D(key3), E(key2), D(key1).
void InitEncryptTripleDES3Key(const TKey64& key1, const TKey64& key2, const TKey64& key3,
                              TTripleDESContext3Key& context, bool encrypt);
// Contexts 2, 1, 0: the third key is applied first.
void EncryptTripleDES3Key(const TTripleDESContext3Key& context, TDESBlock& block);
// Contexts 0, 1, 2: the published three-key order.
void EncryptTripleDESCBC3Key(const TTripleDESContext3Key& context, const TDESBlock& chain,
                             TDESBlock& block);

// Runs of whole 8-byte blocks in place, as the stream routines move them. The CBC forms take
// the chaining value in `chain` and leave the next one there.
void EncryptDESBlocks(const TDESContext& context, uint8_t* data, std::size_t blocks);
void EncryptDESBlocksCBC(const TDESContext& context, TDESBlock& chain, uint8_t* data,
                         std::size_t blocks);
void EncryptTripleDESBlocks(const TTripleDESContext& context, uint8_t* data, std::size_t blocks);
void EncryptTripleDESBlocksCBC(const TTripleDESContext& context, TDESBlock& chain, uint8_t* data,
                               std::size_t blocks);
