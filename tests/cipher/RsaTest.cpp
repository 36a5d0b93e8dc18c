/*
 * Checks the RSA routines of Lbrsa against GMP. It covers generated pairs of every size, the
 * layout of an encrypted block, stream, string and file encryption, and the errors each routine
 * raises. Blocks are little-endian numbers, digit 0 first, so RawPower imports and exports them
 * with order -1. RawPower raises a block to either exponent, to look inside a cipher block or to
 * build one from a chosen block. TestKeys shares one generated pair per size across the run, and
 * RunStream feeds a whole byte vector through RSAEncryptStream in either direction.
 */
#include "BigIntSupport.h"
#include "RsaSupport.h"
#include "cipher/Lbconst.h"
#include "cipher/Lbrsa.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<uint8_t>;

// The moduli run from 16 bytes at aks128 to 128 bytes at aks1024.
const TLbAsymKeySize kSizes[] = {aks128, aks256, aks512, aks768, aks1024};

// These are the messages a wrong or damaged cipher block may give, depending on which check it
// fails first.
bool IsDecodingError(const std::string& message) {
    return message == "RSA decoding error: Block too small" ||
           message == "RSA decoding error: Block too large" ||
           message == "RSA decoding error: Invalid block type" ||
           message == "RSA decoding error: Invalid block format" ||
           message == "OutBlock size too small";
}

Bytes RunStream(const TLbRSAKey& key, const Bytes& input, bool encrypt) {
    TMemoryStream in, out;
    in.WriteBuffer(input.data(), static_cast<int32_t>(input.size()));
    // Rewinding is needed because writing left the stream position at the end.
    in.SetPosition(0);
    RSAEncryptStream(in, out, key, encrypt);
    return {out.Memory(), out.Memory() + out.Size()};
}

Bytes Encrypt(const TLbRSAKey& key, const Bytes& plain) {
    return RunStream(key, plain, true);
}
Bytes Decrypt(const TLbRSAKey& key, const Bytes& cipher) {
    return RunStream(key, cipher, false);
}

TEST(RsaKeyGeneration, PairsOfEverySizeInvertEachOther) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    for (const TLbAsymKeySize size : kSizes) {
        const int32_t k = cLbAsymKeyBytes[size];
        for (int pair = 0; pair < 2; ++pair) {
            std::unique_ptr<TLbRSAKey> privateKey, publicKey;
            GenerateRSAKeysEx(privateKey, publicKey, size, 20, nullptr);
            ASSERT_EQ(privateKey->KeySize(), size);
            ASSERT_EQ(publicKey->KeySize(), size);
            ASSERT_EQ(publicKey->GetModulusAsString(), privateKey->GetModulusAsString());
            ASSERT_EQ(publicKey->Modulus().GetSize(), k);
            // GetByteValue counts from 1, so index k is the top byte. A top byte of at least 0x40
            // means one of its two highest bits is set.
            EXPECT_GE(publicKey->Modulus().GetByteValue(k), 0x40);
            ASSERT_EQ(publicKey->Exponent().GetSize(), 2) << "e is held as a word";
            const auto e = static_cast<uint32_t>(publicKey->Exponent().GetByteValue(1) |
                                                 (publicKey->Exponent().GetByteValue(2) << 8));
            // binary_search needs SmallPrimes to be sorted; e must be one of its entries from the
            // fifth one on.
            EXPECT_TRUE(std::binary_search(SmallPrimes.begin() + 4, SmallPrimes.end(), e)) << e;

            Mpz n, d, exponent, m, c, back;
            ToMpz(n, publicKey->Modulus());
            ToMpz(d, privateKey->Exponent());
            mpz_set_ui(exponent.get(), e);
            for (int trial = 0; trial < 5; ++trial) {
                // k random bytes may exceed n, so they are reduced mod n before the round trip
                // through e and d.
                const Bytes digits = random.Bytes(static_cast<std::size_t>(k));
                mpz_import(m.get(), digits.size(), -1, 1, 0, 0, digits.data());
                mpz_mod(m.get(), m.get(), n.get());
                mpz_powm(c.get(), m.get(), exponent.get(), n.get());
                mpz_powm(back.get(), c.get(), d.get(), n.get());
                EXPECT_EQ(mpz_cmp(back.get(), m.get()), 0) << "size " << int(size);
            }
        }
    }
}

TEST(RsaKeyGeneration, CallbackRunsAfterEachPrimeAndCanAbort) {
    int calls = 0;
    std::unique_ptr<TLbRSAKey> privateKey, publicKey;
    GenerateRSAKeysEx(privateKey, publicKey, aks256, 20, [&](bool& abort) {
        EXPECT_FALSE(abort);
        ++calls;
    });
    // An even count of at least 2 fits one call after each of the two primes.
    EXPECT_GE(calls, 2);
    EXPECT_EQ(calls % 2, 0);

    calls = 0;
    GenerateRSAKeysEx(privateKey, publicKey, aks512, 20, [&](bool& abort) {
        ++calls;
        abort = true;
    });
    // Aborting after the first prime stops generation there, but both keys are still created,
    // empty.
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(privateKey && publicKey);
    EXPECT_EQ(privateKey->GetModulusAsString(), "");
    EXPECT_EQ(publicKey->GetExponentAsString(), "");

    // GenerateRSAKeys without size arguments gives 512-bit keys, with a 64-byte modulus.
    GenerateRSAKeys(privateKey, publicKey);
    EXPECT_EQ(privateKey->KeySize(), aks512);
    EXPECT_EQ(privateKey->Modulus().GetSize(), 64);
}

// Decrypting a cipher block with GMP shows the padded block, digit 0 first: the data, 0x00,
// padding from 1 to 253, 0x02 and 0x00 at the top.
TEST(RsaBlocks, LayoutOfAnEncryptedBlock) {
    const auto& keys = TestKeys(aks128);
    const Bytes data = {0xD0, 0xD1, 0xD2};
    for (int trial = 0; trial < 20; ++trial) {
        // Prefilling with 0xEE shows that all 16 bytes are written, including the zero top bytes.
        Bytes cipher(16, 0xEE);
        ASSERT_EQ(EncryptRSAEx(*keys.publicKey, data.data(), cipher.data(), 3), 16);
        const Bytes block =
            RawPower(cipher, keys.privateKey->Exponent(), keys.publicKey->Modulus(), 16);
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 3), data);
        EXPECT_EQ(block[3], 0x00);
        // At 128 bits, 3 data bytes and the separator leave 10 padding bytes, at positions 4 to
        // 13.
        for (std::size_t i = 4; i <= 13; ++i)
            EXPECT_TRUE(block[i] >= 1 && block[i] <= 253) << i;
        EXPECT_EQ(block[14], 0x02);
        EXPECT_EQ(block[15], 0x00);
        EXPECT_EQ(RawPower(block, keys.publicKey->Exponent(), keys.publicKey->Modulus(), 16),
                  cipher)
            << "the cipher block is block^e mod n, zero bytes filling the top";
        Bytes plain(16, 0);
        EXPECT_EQ(DecryptRSAEx(*keys.privateKey, cipher.data(), plain.data()), 3);
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 3), data);
    }
}

TEST(RsaBlocks, PaddingUsesEveryValueFromOneTo253) {
    const auto& keys = TestKeys(aks1024);
    std::vector<int> seen(256, 0);
    const Bytes data(1, 0x42);
    for (int trial = 0; trial < 60; ++trial) {
        Bytes cipher(128);
        EncryptRSAEx(*keys.publicKey, data.data(), cipher.data(), 1);
        const Bytes block =
            RawPower(cipher, keys.privateKey->Exponent(), keys.publicKey->Modulus(), 128);
        // With 1 data byte at 0 and the separator at 1, padding fills positions 2 to 125, below
        // the 02 and 00 at 126 and 127. 60 trials give 7440 samples over 253 values, about 29
        // each, so a value that never appears is very unlikely by chance.
        for (std::size_t i = 2; i <= 125; ++i)
            ++seen[block[i]];
    }
    EXPECT_EQ(seen[0] + seen[254] + seen[255], 0);
    EXPECT_EQ(std::count(seen.begin() + 1, seen.begin() + 254, 0), 0);
}

TEST(RsaStreams, CipherStreamLengthsWith512BitKeys) {
    const auto& keys = TestKeys(aks512);
    TSeededRandom random;
    for (const auto& [plain, cipher] :
         {std::pair{0, 64}, {1, 64}, {53, 64}, {54, 128}, {106, 128}, {107, 192}, {500, 640}}) {
        const Bytes data = random.Bytes(static_cast<std::size_t>(plain));
        const Bytes encrypted = Encrypt(*keys.publicKey, data);
        EXPECT_EQ(encrypted.size(), static_cast<std::size_t>(cipher)) << plain;
        EXPECT_EQ(Decrypt(*keys.privateKey, encrypted), data) << plain;
    }
}

TEST(RsaStreams, EveryKeySizeRoundTripsAndPaddingDiffers) {
    TSeededRandom random;
    for (const TLbAsymKeySize size : kSizes) {
        const auto& keys = TestKeys(size);
        // Three full plain blocks plus two bytes need four cipher blocks.
        const Bytes data = random.Bytes(static_cast<std::size_t>(3 * cRSAPlainBlockSize[size] + 2));
        const Bytes first = Encrypt(*keys.publicKey, data);
        const Bytes second = Encrypt(*keys.publicKey, data);
        EXPECT_EQ(first.size(), 4u * cRSACipherBlockSize[size]);
        // The random padding makes two encryptions of the same data differ.
        EXPECT_NE(first, second);
        EXPECT_EQ(Decrypt(*keys.privateKey, first), data);
        EXPECT_EQ(Decrypt(*keys.privateKey, second), data);
    }
}

TEST(RsaStreams, IncompleteAndEmptyCipherStreams) {
    const auto& keys = TestKeys(aks512);
    // An empty stream reads as a zero block, which is too small.
    EXPECT_EQ(MessageOf([&] { Decrypt(*keys.privateKey, {}); }),
              "RSA decoding error: Block too small");
    const Bytes cipher = Encrypt(*keys.publicKey, Bytes(60, 0x33));
    // The missing bytes of a short last block count as zeros: the most significant ones, so the
    // block reads back whole when every byte cut off was zero.
    for (const std::size_t cut : {1u, 30u, 63u}) {
        const auto kept = cipher.end() - static_cast<long>(cut);
        const Bytes truncated(cipher.begin(), kept);
        const bool onlyZerosCut =
            std::all_of(kept, cipher.end(), [](uint8_t byte) { return byte == 0; });
        Bytes plain;
        const std::string message =
            MessageOf([&] { plain = Decrypt(*keys.privateKey, truncated); });
        // A cut that removes nonzero bytes changes the number, so the block either fails decoding
        // or yields other data.
        if (message.empty())
            EXPECT_EQ(plain == Bytes(60, 0x33), onlyZerosCut) << cut;
        else
            EXPECT_TRUE(IsDecodingError(message)) << cut << ": " << message;
    }
}

TEST(RsaStrings, Base64CipherText) {
    const auto& keys = TestKeys(aks512);
    const std::string empty = RSAEncryptString("", *keys.publicKey, true);
    // 64 bytes encode to 22 Base64 groups of 4 characters, which is 88.
    EXPECT_EQ(empty.size(), 88u) << "one 64-byte block";
    // The same function decrypts when its flag is false, here giving back the empty string.
    EXPECT_EQ(RSAEncryptString(empty, *keys.privateKey, false), "");
    const std::string text("a text\0with a zero byte and \xE9\xFF", 30);
    const std::string cipher = RSAEncryptString(text, *keys.publicKey, true);
    EXPECT_NE(cipher, RSAEncryptString(text, *keys.publicKey, true));
    EXPECT_EQ(RSAEncryptString(cipher, *keys.privateKey, false), text);
    // A trailing newline is rejected rather than skipped.
    EXPECT_EQ(MessageOf([&] { RSAEncryptString(cipher + "\n", *keys.privateKey, false); }),
              "Invalid Base64 Character");
}

TEST(RsaErrors, BlockRoutinesCheckTheKeySize) {
    using Routine = int32_t (*)(const TLbRSAKey&, const void*, void*);
    struct Case {
        TLbAsymKeySize size;
        Routine encrypt, decrypt;
        const char* message;
    };
    const Case cases[] = {
        {aks128, EncryptRSA128, DecryptRSA128, "Invalid block size for key128"},
        {aks256, EncryptRSA256, DecryptRSA256, "Invalid block size for key256"},
        {aks512, EncryptRSA512, DecryptRSA512, "Invalid block size for key512"},
        {aks768, EncryptRSA768, DecryptRSA768, "Invalid block size for key768"},
        {aks1024, EncryptRSA1024, DecryptRSA1024, "Invalid block size for key1024"},
        {aks512, EncryptRSA, DecryptRSA, "Invalid block size for key512"},
    };
    TSeededRandom random;
    for (const auto& c : cases) {
        const auto& keys = TestKeys(c.size);
        // Each routine is first called with a key of another size: 128 bits for the 512-bit
        // routines, 512 bits for the rest.
        const auto& other = TestKeys(c.size == aks512 ? aks128 : aks512);
        Bytes plain = random.Bytes(cRSAPlainBlockSize[c.size]);
        // 128 bytes hold a block of the largest size; back is cut to the plain block size before
        // the comparison.
        Bytes cipher(128), back(128);
        EXPECT_EQ(MessageOf([&] { c.encrypt(*other.publicKey, plain.data(), cipher.data()); }),
                  c.message);
        EXPECT_EQ(MessageOf([&] { c.decrypt(*other.privateKey, cipher.data(), back.data()); }),
                  c.message);
        ASSERT_EQ(c.encrypt(*keys.publicKey, plain.data(), cipher.data()),
                  cRSACipherBlockSize[c.size]);
        ASSERT_EQ(c.decrypt(*keys.privateKey, cipher.data(), back.data()),
                  cRSAPlainBlockSize[c.size]);
        back.resize(plain.size());
        EXPECT_EQ(back, plain);
    }
}

TEST(RsaErrors, TooMuchDataForABlock) {
    const auto& keys = TestKeys(aks512);
    Bytes plain(64), cipher(64);
    // 53 = 64 - 11 is the most a 512-bit block carries, so 54 is refused.
    EXPECT_EQ(EncryptRSAEx(*keys.publicKey, plain.data(), cipher.data(), 53), 64);
    EXPECT_EQ(MessageOf([&] { EncryptRSAEx(*keys.publicKey, plain.data(), cipher.data(), 54); }),
              "RSA encoding error: too much data for block");
}

// Cipher blocks made with GMP from chosen padded blocks, digit 0 first.
TEST(RsaErrors, DecodingErrors) {
    const auto& keys = TestKeys(aks128);
    const auto decrypt = [&](const Bytes& block) {
        const Bytes cipher =
            RawPower(block, keys.publicKey->Exponent(), keys.publicKey->Modulus(), 16);
        Bytes plain(16);
        return MessageOf([&] { DecryptRSAEx(*keys.privateKey, cipher.data(), plain.data()); });
    };
    Bytes block(16, 0x11);
    // Read from the top, the block is 00 02, then 0x11 padding, a 00 separator at position 4, and
    // four data bytes of 0x11.
    block[15] = 0x00;
    block[14] = 0x02;
    block[4] = 0x00;
    EXPECT_EQ(decrypt(block), "");
    block[14] = 0x01;
    EXPECT_EQ(decrypt(block), "") << "block type 1 is accepted";
    block[14] = 0x03;
    EXPECT_EQ(decrypt(block), "RSA decoding error: Invalid block type");
    block[14] = 0x02;
    // With no zero between the type byte and the data, no separator is found.
    block[4] = 0x11;
    EXPECT_EQ(decrypt(block), "RSA decoding error: Invalid block format");
    block[6] = 0x00;
    EXPECT_EQ(decrypt(block), "OutBlock size too small") << "6 data bytes, P is 5";
    // The value has only 10 significant bytes, with the 02 at position 9, which falls short of a
    // 16-byte block.
    Bytes small(16, 0);
    small[9] = 0x02;
    EXPECT_EQ(decrypt(small), "RSA decoding error: Block too small");

    // A key whose modulus is longer than 128 bytes, loaded under aks1024.
    TLbRSAKey big(aks1024);
    Mpz n, d;
    // n = 2^2047 + 1234567 has 256 bytes, more than the 128 bytes of an aks1024 block.
    mpz_ui_pow_ui(n.get(), 2, 2047);
    mpz_add_ui(n.get(), n.get(), 1234567);
    mpz_set_ui(d.get(), 65537);
    FromMpz(big.Modulus(), n);
    FromMpz(big.Exponent(), d);
    Bytes cipher(128, 0x77), plain(128);
    EXPECT_EQ(MessageOf([&] { DecryptRSAEx(big, cipher.data(), plain.data()); }),
              "RSA decoding error: Block too large");
}

// A block that happens to pass the checks (well under one in a hundred) gives other data.
TEST(RsaErrors, ThePublicKeyDoesNotDecrypt) {
    const auto& keys = TestKeys(aks512);
    TSeededRandom random;
    int rejected = 0;
    for (int trial = 0; trial < 20; ++trial) {
        const Bytes data = random.Bytes(40);
        const Bytes cipher = Encrypt(*keys.publicKey, data);
        Bytes plain;
        const std::string message = MessageOf([&] { plain = Decrypt(*keys.publicKey, cipher); });
        if (message.empty())
            EXPECT_NE(plain, data);
        else
            EXPECT_TRUE(IsDecodingError(message)) << message;
        rejected += message.empty() ? 0 : 1;
    }
    // Raising with e twice gives a block unrelated to the padding, so most trials fail one of the
    // checks.
    EXPECT_GE(rejected, 15);
}

// A 512-bit pair used at aks1024 transforms each 128-byte block as two 64-byte pieces laid side
// by side; a 1024-bit key at aks512 gives results too long for 64 bytes.
TEST(RsaMismatchedSizes, PiecesLaidSideBySide) {
    const auto& keys = TestKeys(aks512);
    TLbRSAKey publicKey(aks1024), privateKey(aks1024);
    publicKey.Assign(*keys.publicKey);
    privateKey.Assign(*keys.privateKey);
    publicKey.SetKeySize(aks1024);
    privateKey.SetKeySize(aks1024);
    TSeededRandom random;
    int roundTrips = 0;
    for (int trial = 0; trial < 12; ++trial) {
        Bytes data = random.Bytes(117);
        // A lower piece below the modulus with no zero top byte.
        data[63] = static_cast<uint8_t>(1 + random() % 0x3F);
        Bytes cipher(128);
        // 117 = 128 - 11 is the plain capacity of a block at aks1024.
        ASSERT_EQ(EncryptRSAEx(publicKey, data.data(), cipher.data(), 117), 128);
        const Bytes lower(data.begin(), data.begin() + 64);
        Bytes z1 = RawPower(lower, publicKey.Exponent(), publicKey.Modulus(), 64);
        // The zero top bytes of z1 are dropped because the cipher holds it without them, and the
        // upper piece starts right after it.
        while (z1.size() > 1 && z1.back() == 0)
            z1.pop_back();
        ASSERT_EQ(Bytes(cipher.begin(), cipher.begin() + static_cast<long>(z1.size())), z1);
        const Bytes upper =
            RawPower(Bytes(cipher.begin() + static_cast<long>(z1.size()), cipher.end()),
                     privateKey.Exponent(), publicKey.Modulus(), 64);
        EXPECT_EQ(Bytes(upper.begin(), upper.begin() + 53), Bytes(data.begin() + 64, data.end()));
        EXPECT_EQ(upper[53], 0x00);
        EXPECT_EQ(upper[62], 0x02);
        EXPECT_EQ(upper[63], 0x00);
        // Only when z1 takes all 64 bytes does the upper piece start at byte 64, where decryption
        // looks for it, so only then does the block round trip.
        if (z1.size() == 64) {
            Bytes plain(128);
            ASSERT_EQ(DecryptRSAEx(privateKey, cipher.data(), plain.data()), 117);
            plain.resize(117);
            EXPECT_EQ(plain, data);
            ++roundTrips;
        }
    }
    // More than 8 of the 12 trials are expected to give a full-length z1.
    EXPECT_GT(roundTrips, 8);

    const auto& large = TestKeys(aks1024);
    TLbRSAKey largeAt512(aks512);
    largeAt512.Assign(*large.publicKey);
    largeAt512.SetKeySize(aks512);
    Bytes plain(53, 1), cipher(128);
    // Powers mod the 1024-bit modulus can need up to 128 bytes, more than the 64-byte block.
    EXPECT_EQ(MessageOf([&] { EncryptRSAEx(largeAt512, plain.data(), cipher.data(), 53); }),
              "OutBlock size too small");
}

TEST(RsaFiles, OutputIsWrittenSafely) {
    const auto& keys = TestKeys(aks256);
    TempDir dir;
    const std::string source = dir.File("letter.txt");
    const std::string encrypted = dir.File("letter.txt.rsa");
    const std::string decrypted = dir.File("letter.out");
    TSeededRandom random;
    const Bytes data = random.Bytes(1000);
    WriteAllBytes(source, data);
    RSAEncryptFile(source, encrypted, *keys.publicKey, true);
    // 1000 bytes at 21 plain bytes per 32-byte block need 48 blocks.
    EXPECT_EQ(ReadAllBytes(encrypted).size(), 48u * 32);
    RSAEncryptFile(encrypted, decrypted, *keys.privateKey, false);
    EXPECT_EQ(ReadAllBytes(decrypted), data);

    // A block that fails to decode (zero decrypts to zero, too small) leaves the existing output
    // as it was and nothing else.
    Bytes damaged = ReadAllBytes(encrypted);
    // Block 20 is zeroed, the 32 bytes from offset 640.
    std::fill(damaged.begin() + 32 * 20, damaged.begin() + 32 * 21, 0);
    WriteAllBytes(encrypted, damaged);
    EXPECT_EQ(MessageOf([&] { RSAEncryptFile(encrypted, decrypted, *keys.privateKey, false); }),
              "RSA decoding error: Block too small");
    EXPECT_EQ(ReadAllBytes(decrypted), data);
    // No temporary file is left beside the three files.
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"letter.out", "letter.txt", "letter.txt.rsa"}));

    // Writing onto the input file is refused, and the input stays as it was.
    EXPECT_EQ(MessageOf([&] { RSAEncryptFile(source, source, *keys.publicKey, true); }),
              "Cannot create file " + source);
    EXPECT_EQ(ReadAllBytes(source), data);
    const std::string missing = dir.File("missing");
    EXPECT_EQ(MessageOf([&] { RSAEncryptFile(missing, decrypted, *keys.publicKey, true); }),
              "Cannot open file " + missing);
}

} // namespace
