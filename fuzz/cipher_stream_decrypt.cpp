// Stream decryption of any bytes, by every cipher and mode (chosen by the first byte), either
// raises "Invalid file format" or writes no more than the blocks it read; what it writes
// encrypts and decrypts back to itself.
#include "cipher/Lbconst.h"
#include "cipher/Lbproc.h"
#include "fuzz/SameBytes.h"

#include <cstdlib>

namespace {

using TRoutine = void (*)(TStream&, TStream&, bool);

// Fixed keys make each input decrypt the same way on every run. The DES routines take the 8-byte
// key, and the others take the 16-byte one.
const TKey128 kKey = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
const TKey64 kShortKey = {2, 7, 1, 8, 2, 8, 1, 8};

// Block is the cipher's block size in bytes. CBC marks the modes whose bound on the plain text is
// one block lower.
struct TMethod {
    TRoutine Routine;
    int32_t Block;
    bool CBC;
};

// The first input byte modulo 8 picks an entry; the remaining bytes are the cipher text.
const TMethod kMethods[] = {
    {[](TStream& i, TStream& o, bool e) { BFEncryptStream(i, o, kKey, e); }, 8, false},
    {[](TStream& i, TStream& o, bool e) { BFEncryptStreamCBC(i, o, kKey, e); }, 8, true},
    {[](TStream& i, TStream& o, bool e) { DESEncryptStream(i, o, kShortKey, e); }, 8, false},
    {[](TStream& i, TStream& o, bool e) { DESEncryptStreamCBC(i, o, kShortKey, e); }, 8, true},
    {[](TStream& i, TStream& o, bool e) { TripleDESEncryptStream(i, o, kKey, e); }, 8, false},
    {[](TStream& i, TStream& o, bool e) { TripleDESEncryptStreamCBC(i, o, kKey, e); }, 8, true},
    {[](TStream& i, TStream& o, bool e) { RDLEncryptStream(i, o, kKey.data(), 16, e); }, 16, false},
    {[](TStream& i, TStream& o, bool e) { RDLEncryptStreamCBC(i, o, kKey.data(), 16, e); }, 16,
     true},
};

// Rewinds the input and empties the output, so the same streams can be used again in the round
// trip.
void Run(const TMethod& method, TMemoryStream& input, TMemoryStream& output, bool encrypt) {
    input.SetPosition(0);
    output.Clear();
    method.Routine(input, output, encrypt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const TMethod& method = kMethods[data[0] % std::size(kMethods)];
    TMemoryStream cipher;
    cipher.WriteBuffer(data + 1, static_cast<int32_t>(size - 1));
    TMemoryStream plain;
    try {
        Run(method, cipher, plain, false);
    } catch (const ECipherException&) {
        return 0;
    }
    // The bool counts as 0 or 1: with 40 bytes of 8-byte blocks there are 5 blocks, giving at most
    // 32 plain bytes in CBC mode and 40 otherwise; a partial block at the end does not count.
    const int64_t blocks = cipher.Size() / method.Block;
    if (plain.Size() > (blocks - method.CBC) * method.Block)
        std::abort();
    TMemoryStream again;
    TMemoryStream back;
    // This round trip has no catch, so an exception while encrypting or decrypting the plain text
    // also ends the run as a failure.
    Run(method, plain, again, true);
    Run(method, again, back, false);
    if (!SameBytes(back, plain))
        std::abort();
    return 0;
}
