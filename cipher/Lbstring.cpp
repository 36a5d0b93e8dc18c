/*
 * Encodes and decodes Base64 between streams in fixed chunks. The encoder reads 45 bytes and
 * writes 60 characters; the decoder reads 88 characters and writes up to 66 bytes. A read shorter
 * than a chunk marks the end. Characters are mapped through a table built at compile time.
 */
#include "cipher/Lbstring.h"

#include "cipher/Lbconst.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int32_t kEncodeChunk = 45; // bytes per read: 60 characters, whole groups
constexpr int32_t kDecodeChunk = 88; // characters per read: 22 whole groups
constexpr uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> table{};
    // Every byte outside the alphabet maps to 0xFF, and ValueOf rejects it.
    table.fill(kNotInAlphabet);
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return table;
}
constexpr auto kDecodeTable = MakeDecodeTable();

[[noreturn]] void RaiseInvalidCharacter() {
    RaiseLibraryError(TLibraryErrorKind::sLbInvalidBase64);
}

int ValueOf(uint8_t c) {
    const int value = kDecodeTable[c];
    // This also rejects '=' in the first two positions of a group.
    if (value == kNotInAlphabet)
        RaiseInvalidCharacter();
    return value;
}

// Decodes one group of four characters into out; returns the number of bytes. Padding may
// only close a group: "xx==" or "xxx=".
int DecodeGroup(const uint8_t* c, uint8_t* out) {
    const int x0 = ValueOf(c[0]);
    const int x1 = ValueOf(c[1]);
    // Example: "TWFu" has values 19, 22, 5 and 46. This gives 19*4 + 22/16 = 77, then 22*16 + 5/4
    // = 353, which is 97 as a byte, then 5*64 + 46 = 366, which is 110 as a byte: "Man".
    out[0] = static_cast<uint8_t>(x0 * 4 + x1 / 16);
    if (c[2] == '=') {
        if (c[3] != '=')
            RaiseInvalidCharacter();
        return 1;
    }
    const int x2 = ValueOf(c[2]);
    out[1] = static_cast<uint8_t>(x1 * 16 + x2 / 4);
    if (c[3] == '=')
        return 2;
    out[2] = static_cast<uint8_t>(x2 * 64 + ValueOf(c[3]));
    return 3;
}

} // namespace

void LbEncodeBase64(TStream& input, TStream& output) {
    uint8_t in[kEncodeChunk];
    char out[kEncodeChunk / 3 * 4];
    for (;;) {
        const int32_t got = input.Read(in, kEncodeChunk);
        if (got == 0)
            return;
        int32_t written = 0;
        for (int32_t i = 0; i < got; i += 3) {
            // A final group holding 1 or 2 bytes is padded with "==" or "=" respectively.
            const int left = got - i;
            const uint32_t group = uint32_t(in[i]) << 16 |
                                   (left > 1 ? uint32_t(in[i + 1]) << 8 : 0) |
                                   (left > 2 ? in[i + 2] : 0);
            out[written++] = kAlphabet[group >> 18];
            out[written++] = kAlphabet[(group >> 12) & 63];
            out[written++] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
            out[written++] = left > 2 ? kAlphabet[group & 63] : '=';
        }
        output.WriteBuffer(out, written);
        // Only a short read ends the loop. Input whose length is a multiple of 45 ends on the next
        // read, which returns 0.
        if (got < kEncodeChunk)
            return;
    }
}

void LbDecodeBase64(TStream& input, TStream& output) {
    uint8_t in[kDecodeChunk];
    uint8_t out[kDecodeChunk / 4 * 3];
    for (;;) {
        const int32_t got = input.Read(in, kDecodeChunk);
        if (got == 0)
            return;
        // The chunk of 88 is a multiple of 4, so only the final read can be partial. Any total not
        // divisible by 4 raises an error.
        if (got % 4 != 0)
            RaiseInvalidCharacter();
        int32_t decoded = 0;
        for (int32_t i = 0; i < got; i += 4)
            decoded += DecodeGroup(in + i, out + decoded);
        output.WriteBuffer(out, decoded);
        if (got < kDecodeChunk)
            return;
    }
}
