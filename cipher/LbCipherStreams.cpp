// The stream and file routines of the four block ciphers, each a keyed cipher handed to the
// one implementation of the format.
#include "cipher/LbBlockStream.h"
#include "cipher/LbBlowfish.h"
#include "cipher/LbBytes.h"
#include "cipher/LbDES.h"
#include "cipher/LbRijndael.h"
#include "cipher/Lbproc.h"
#include "platform/SecureRandom.h"

#include <cstring>

namespace {

// The timer fills the first CBC block with the low bytes of successive readings; the bytes
// it leaves are never read back, and random ones keep first blocks from repeating.
void FillLowTimerBytes(uint8_t* block, int32_t blockSize, int32_t readings) {
    // Random bytes fill the whole block first, and the loop then overwrites only the first
    // `readings` bytes: for DES, bytes 0 to 3 take timer low bytes and bytes 4 to 7 stay random.
    SecureRandomBytes(block, static_cast<std::size_t>(blockSize));
    for (int32_t i = 0; i < readings; ++i)
        block[i] = static_cast<uint8_t>(GetTickCount());
}

// Holds one key schedule; the destructor clears it, so the schedule does not stay in memory after
// the temporary cipher that a stream routine builds has gone.
template <typename Context> class TKeyedCipher : public TLbBlockCipher {
public:
    ~TKeyedCipher() override { SecureZero(&context_, sizeof context_); }

protected:
    // Runs a CBC step over blocks with the chaining block kept in its own type.
    template <typename Chain, typename Step> static void Chained(uint8_t* chain, Step step) {
        // The chaining value arrives as raw bytes. It is copied into the block type the step
        // expects, then copied back so that the caller's bytes hold the next chaining value.
        // memcpy avoids reading those bytes through a pointer of another type.
        Chain typed;
        std::memcpy(&typed, chain, sizeof typed);
        step(typed);
        std::memcpy(chain, &typed, sizeof typed);
    }

    Context context_;
};

class TDESCipher final : public TKeyedCipher<TDESContext> {
public:
    // The direction is set into the schedule here, so Blocks and BlocksCBC need no flag.
    TDESCipher(const TKey64& key, bool encrypt) { InitEncryptDES(key, context_, encrypt); }
    int32_t BlockSize() const override { return 8; }
    void Blocks(uint8_t* data, std::size_t count) const override {
        EncryptDESBlocks(context_, data, count);
    }
    void BlocksCBC(uint8_t* chain, uint8_t* data, std::size_t count) const override {
        Chained<TDESBlock>(chain,
                           [&](TDESBlock& c) { EncryptDESBlocksCBC(context_, c, data, count); });
    }
    // Four timer bytes, with bytes 4 to 7 random.
    void FillFirstBlock(uint8_t* block) const override { FillLowTimerBytes(block, 8, 4); }
};

class TTripleDESCipher final : public TKeyedCipher<TTripleDESContext> {
public:
    // The Triple DES schedule likewise fixes its direction when it is built.
    TTripleDESCipher(const TKey128& key, bool encrypt) {
        InitEncryptTripleDES(key, context_, encrypt);
    }
    int32_t BlockSize() const override { return 8; }
    void Blocks(uint8_t* data, std::size_t count) const override {
        EncryptTripleDESBlocks(context_, data, count);
    }
    void BlocksCBC(uint8_t* chain, uint8_t* data, std::size_t count) const override {
        Chained<TDESBlock>(
            chain, [&](TDESBlock& c) { EncryptTripleDESBlocksCBC(context_, c, data, count); });
    }
    void FillFirstBlock(uint8_t* block) const override { FillLowTimerBytes(block, 8, 4); }
};

// One Blowfish schedule serves both directions; the direction goes with every call.
class TBlowfishCipher final : public TKeyedCipher<TBFContext> {
public:
    // InitEncryptBF takes no direction, so the flag is kept and passed on every call.
    TBlowfishCipher(const TKey128& key, bool encrypt) : encrypt_(encrypt) {
        InitEncryptBF(key, context_);
    }
    int32_t BlockSize() const override { return 8; }
    void Blocks(uint8_t* data, std::size_t count) const override {
        EncryptBFBlocks(context_, data, count, encrypt_);
    }
    void BlocksCBC(uint8_t* chain, uint8_t* data, std::size_t count) const override {
        // Loads little-endian words, following the TBFBlock layout (L from bytes 0 to 3, R from
        // bytes 4 to 7). Storing them back in the same order keeps the chain's byte form
        // round-tripping between calls.
        TBFBlock words = {Load32LE(chain), Load32LE(chain + 4)};
        EncryptBFBlocksCBC(context_, words, data, count, encrypt_);
        Store32LE(chain, words[0]);
        Store32LE(chain + 4, words[1]);
    }
    // Two whole readings of the timer.
    void FillFirstBlock(uint8_t* block) const override {
        // Both words come from the timer, so unlike the other ciphers none of these bytes are
        // random.
        Store32LE(block, GetTickCount());
        Store32LE(block + 4, GetTickCount());
    }

private:
    bool encrypt_;
};

class TRijndaelCipher final : public TKeyedCipher<TRDLContext> {
public:
    TRijndaelCipher(const void* key, int32_t keySize, bool encrypt) {
        InitEncryptRDL(key, keySize, context_, encrypt);
    }
    int32_t BlockSize() const override { return 16; }
    void Blocks(uint8_t* data, std::size_t count) const override {
        EncryptRDLBlocks(context_, data, count);
    }
    void BlocksCBC(uint8_t* chain, uint8_t* data, std::size_t count) const override {
        Chained<TRDLBlock>(chain,
                           [&](TRDLBlock& c) { EncryptRDLBlocksCBC(context_, c, data, count); });
    }
    // For a 16-byte block, two timer bytes and fourteen random bytes.
    void FillFirstBlock(uint8_t* block) const override { FillLowTimerBytes(block, 16, 2); }
};

} // namespace

void BFEncryptStream(TStream& input, TStream& output, const TKey128& key, bool encrypt) {
    // The temporary lives until CipherStreamECB returns, and then its destructor clears the
    // schedule.
    CipherStreamECB(TBlowfishCipher(key, encrypt), input, output, encrypt);
}

void BFEncryptStreamCBC(TStream& input, TStream& output, const TKey128& key, bool encrypt) {
    CipherStreamCBC(TBlowfishCipher(key, encrypt), input, output, encrypt);
}

void DESEncryptStream(TStream& input, TStream& output, const TKey64& key, bool encrypt) {
    CipherStreamECB(TDESCipher(key, encrypt), input, output, encrypt);
}

void DESEncryptStreamCBC(TStream& input, TStream& output, const TKey64& key, bool encrypt) {
    CipherStreamCBC(TDESCipher(key, encrypt), input, output, encrypt);
}

void TripleDESEncryptStream(TStream& input, TStream& output, const TKey128& key, bool encrypt) {
    CipherStreamECB(TTripleDESCipher(key, encrypt), input, output, encrypt);
}

void TripleDESEncryptStreamCBC(TStream& input, TStream& output, const TKey128& key, bool encrypt) {
    CipherStreamCBC(TTripleDESCipher(key, encrypt), input, output, encrypt);
}

void RDLEncryptStream(TStream& input, TStream& output, const void* key, int32_t keySize,
                      bool encrypt) {
    CipherStreamECB(TRijndaelCipher(key, keySize, encrypt), input, output, encrypt);
}

void RDLEncryptStreamCBC(TStream& input, TStream& output, const void* key, int32_t keySize,
                         bool encrypt) {
    CipherStreamCBC(TRijndaelCipher(key, keySize, encrypt), input, output, encrypt);
}

// The key is captured by reference, which holds because CipherFile runs the routine before this
// call returns.
void BFEncryptFile(const std::string& inputName, const std::string& outputName, const TKey128& key,
                   bool encrypt) {
    CipherFile(inputName, outputName,
               [&](TStream& in, TStream& out) { BFEncryptStream(in, out, key, encrypt); });
}

void BFEncryptFileCBC(const std::string& inputName, const std::string& outputName,
                      const TKey128& key, bool encrypt) {
    CipherFile(inputName, outputName,
               [&](TStream& in, TStream& out) { BFEncryptStreamCBC(in, out, key, encrypt); });
}

void DESEncryptFile(const std::string& inputName, const std::string& outputName, const TKey64& key,
                    bool encrypt) {
    CipherFile(inputName, outputName,
               [&](TStream& in, TStream& out) { DESEncryptStream(in, out, key, encrypt); });
}

void DESEncryptFileCBC(const std::string& inputName, const std::string& outputName,
                       const TKey64& key, bool encrypt) {
    CipherFile(inputName, outputName,
               [&](TStream& in, TStream& out) { DESEncryptStreamCBC(in, out, key, encrypt); });
}

void TripleDESEncryptFile(const std::string& inputName, const std::string& outputName,
                          const TKey128& key, bool encrypt) {
    CipherFile(inputName, outputName,
               [&](TStream& in, TStream& out) { TripleDESEncryptStream(in, out, key, encrypt); });
}

void TripleDESEncryptFileCBC(const std::string& inputName, const std::string& outputName,
                             const TKey128& key, bool encrypt) {
    CipherFile(inputName, outputName, [&](TStream& in, TStream& out) {
        TripleDESEncryptStreamCBC(in, out, key, encrypt);
    });
}

void RDLEncryptFile(const std::string& inputName, const std::string& outputName, const void* key,
                    int32_t keySize, bool encrypt) {
    CipherFile(inputName, outputName, [&](TStream& in, TStream& out) {
        RDLEncryptStream(in, out, key, keySize, encrypt);
    });
}

void RDLEncryptFileCBC(const std::string& inputName, const std::string& outputName, const void* key,
                       int32_t keySize, bool encrypt) {
    CipherFile(inputName, outputName, [&](TStream& in, TStream& out) {
        RDLEncryptStreamCBC(in, out, key, keySize, encrypt);
    });
}
