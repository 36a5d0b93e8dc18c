/*
 * Pins the text and buffer helpers BufferToHex, HexToBuffer, CompareBuffers and XorMem, using
 * fixed cases and seeded random data.
 */
#include "cipher/LbKeys.h"
#include "cipher/Lbutils.h"
#include "support/SeededRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(Hex, BufferToHexWritesTwoCapitalDigitsPerByte) {
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(BufferToHex(bytes, 4), "000FA5FF");
    EXPECT_EQ(BufferToHex(bytes, 0), "");
}

TEST(Hex, HexToBufferRules) {
    struct Case {
        std::string text;
        std::vector<uint8_t> expected;
        bool complete;
    };
    // HexToBuffer skips blanks, colons and non-hex characters, and accepts either case. A lone
    // last digit becomes a low nibble, so ABC gives AB 0C. Text beyond the buffer is ignored, and
    // unwritten bytes are zeroed. It returns false when the text runs out before the buffer is
    // full, with empty text as the one exception.
    for (const auto& c : std::initializer_list<Case>{
             {"0a 1B", {0x0A, 0x1B}, true},
             {"0A1B", {0x0A, 0x1B, 0x00, 0x00}, false},
             {"ABC", {0xAB, 0x0C}, true},
             {"", std::vector<uint8_t>(8, 0), true},
             {"A1:B2:C3", {0xA1, 0xB2, 0xC3}, true},
             {"A1B2C3D4", {0xA1, 0xB2}, true},
             {"zz12", {0x12, 0x00, 0x00}, false},
         }) {
        std::vector<uint8_t> out(c.expected.size(), 0xEE);
        EXPECT_EQ(HexToBuffer(c.text, out.data(), static_cast<uint32_t>(out.size())), c.complete)
            << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(Hex, RoundTripsAnyBytes) {
    TSeededRandom random;
    for (int i = 0; i < 200; ++i) {
        // Lengths run from 1 to 64. A round trip through hex must restore each byte and report the
        // buffer full.
        std::vector<uint8_t> bytes(random() % 64 + 1);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        std::vector<uint8_t> back(bytes.size());
        EXPECT_TRUE(HexToBuffer(BufferToHex(bytes.data(), static_cast<uint32_t>(bytes.size())),
                                back.data(), static_cast<uint32_t>(back.size())));
        EXPECT_EQ(back, bytes);
    }
}

TEST(Buffers, CompareBuffersNeedsAtLeastOneEqualByte) {
    // A zero length returns false. Otherwise true means the first count bytes are equal: ab
    // matches in the first two bytes, and the third byte differs.
    EXPECT_FALSE(CompareBuffers("a", "a", 0));
    EXPECT_TRUE(CompareBuffers("abc", "abd", 2));
    EXPECT_FALSE(CompareBuffers("abc", "abd", 3));
}

TEST(Buffers, XorMemEqualsBytewiseXorForEveryLengthAndAlignment) {
    TSeededRandom random;
    for (uint32_t length = 0; length < 40; ++length) {
        // Offsets 0 to 3 start both buffers off word alignment, and lengths up to 39 leave every
        // possible tail. Bytes before the offset must stay unchanged.
        for (uint32_t offset = 0; offset < 4; ++offset) {
            std::vector<uint8_t> a(length + offset), b(length + offset);
            for (auto& x : a)
                x = static_cast<uint8_t>(random());
            for (auto& x : b)
                x = static_cast<uint8_t>(random());
            auto expected = a;
            for (uint32_t i = 0; i < length; ++i)
                expected[offset + i] ^= b[offset + i];
            XorMem(a.data() + offset, b.data() + offset, length);
            EXPECT_EQ(a, expected);
        }
    }
}

} // namespace
