#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The AES input order of FIPS-197: byte k is in[k], the state filled column by column.
using TRDLBlock = std::array<uint8_t, 16>;

// The expanded key of FIPS-197, round key r at block r. One expansion serves both directions;
// Encrypt says which one the block operations run.
struct TRDLContext {
    bool Encrypt;
    int32_t Rounds;
    TRDLBlock RoundKeys[15];
};

// Key sizes 16, 24 and 32 are AES-128, -192 and -256. Other sizes: shorter keys are padded
// with zero bytes, Nk = keySize div 4 is held to 4..8, and key bytes past 4 * Nk are ignored.
void InitEncryptRDL(const void* key, int32_t keySize, TRDLContext& context, bool encrypt);
// The cipher of FIPS-197, or its inverse cipher for a decryption schedule.
void EncryptRDL(const TRDLContext& context, TRDLBlock& block);
// Encrypting: block = E(block xor chain); decrypting: block = D(block) xor chain.
void EncryptRDLCBC(const TRDLContext& context, const TRDLBlock& chain, TRDLBlock& block);

// Two ways to run the block operations, with identical results: the table-driven rounds and
// the CPU's AES instructions.
enum class TRDLEngine { Tables, AESInstructions };
bool RDLEngineAvailable(TRDLEngine engine);
// The CPU's AES instructions when it has them, else the tables.
TRDLEngine RDLPreferredEngine();

// Runs of whole 16-byte blocks in place, as the stream routines move them. The CBC form takes
// the chaining value in `chain` and leaves the next one there. An engine the CPU lacks falls
// back to the tables.
void EncryptRDLBlocks(const TRDLContext& context, uint8_t* data, std::size_t blocks,
                      TRDLEngine engine = RDLPreferredEngine());
void EncryptRDLBlocksCBC(const TRDLContext& context, TRDLBlock& chain, uint8_t* data,
                         std::size_t blocks, TRDLEngine engine = RDLPreferredEngine());
