// The cipher method table of the Symmetric page, without a window: each method against the
// library's routine called directly, the keys, and the names of the files the jobs write.
#include "SymmetricReference.h"
#include "support/TempDir.h"

#include "cipher/LbBlockStream.h"
#include "workbench/CipherMethods.h"
#include "workbench/FileJob.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const std::string kPassphrase = "correct horse";

// Yields 300 bytes, i * 7 wrapped to a char. Since 7 and 256 share no factor, the first 256 values
// take each byte value once, and 300 is a multiple of neither 8 nor 16, so the last block is a
// partial one for every method.
std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>(i * 7);
    return bytes;
}

// One row per method in index order: its name, key length in bytes, file extension and the log
// line that closes a decryption.
TEST(CipherMethods, NamesKeyLengthsExtensionsAndClosingLines) {
    const struct {
        const char* name;
        int keyLength;
        const char* extension;
        const char* closing;
    } expected[] = {
        {"Blowfish", 16, ".vb", "Succes!"},      {"Blowfish (CBC)", 16, ".vbc", "Succes!"},
        {"DES", 8, ".vd", "Complete!"},          {"DES (CBC)", 8, ".vdc", "Complete!"},
        {"Triple DES", 16, ".vtd", "Complete!"}, {"Triple DES (CBC)", 16, ".vtdc", "Complete!"},
        {"Rijndael", 16, ".vri", "Complete!"},   {"Rijndael (CBC)", 16, ".vric", "Complete!"},
    };
    // The table must cover every method, so a method added without a row fails here.
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(kCipherMethodCount));
    for (int index = 0; index < kCipherMethodCount; ++index) {
        const TCipherMethod& method = CipherMethod(index);
        const auto& row = expected[index];
        EXPECT_STREQ(method.name, row.name);
        EXPECT_EQ(method.keyLength, row.keyLength) << row.name;
        EXPECT_STREQ(method.extension, row.extension);
        EXPECT_STREQ(method.decryptionClosingLine, row.closing);
    }
    // Indexes below zero and at kMethodListSize both throw std::out_of_range.
    EXPECT_THROW(CipherMethod(-1), std::out_of_range);
    EXPECT_THROW(CipherMethod(kMethodListSize), std::out_of_range);
}

TEST(CipherMethods, KeysAreTheLmdKeysOfThePassphrase) {
    // Covers an empty passphrase, a lone space and a UTF-8 one with a non-ASCII letter.
    for (const std::string passphrase : {"", " ", "p\xC3\xA4ss"}) {
        const TSymmetricKeys keys(passphrase);
        TKey64 key8;
        GenerateLMDKey(key8.data(), 8, passphrase);
        TKey128 key16;
        GenerateLMDKey(key16.data(), 16, passphrase);
        // key8 must be the 8-byte LMD key and key16 the 16-byte one, derived from the same
        // passphrase.
        EXPECT_EQ(keys.key8, key8) << passphrase;
        EXPECT_EQ(keys.key16, key16) << passphrase;
    }
    // An empty passphrase and a single space must give different keys.
    EXPECT_NE(TSymmetricKeys("").key16, TSymmetricKeys(" ").key16);
}

TEST(CipherMethods, EachStringRoutineIsTheLibrarysWithTheMethodsKey) {
    const TSymmetricKeys keys(kPassphrase);
    const std::vector<TDirectMethod> direct = DirectMethods(kPassphrase);
    // Runs an empty string, one byte and the 300-byte string through every method.
    for (const std::string& plain : {std::string(), std::string("x"), AllByteValues()}) {
        for (int index = 0; index < kCipherMethodCount; ++index) {
            SCOPED_TRACE(direct[index].name);
            const TCipherMethod& method = CipherMethod(index);
            // Each direction is checked against the library routine: our ciphertext decrypts with
            // theirs, and theirs decrypts with ours.
            const std::string cipher = method.encryptString(plain, keys, true);
            EXPECT_EQ(direct[index].string(cipher, false), plain);
            EXPECT_EQ(method.encryptString(direct[index].string(plain, true), keys, false), plain);
            // Only for methods not flagged cbc must the two ciphertexts also be byte for byte
            // equal; CBC methods are checked by the round trips alone.
            if (!direct[index].cbc) {
                EXPECT_EQ(cipher, direct[index].string(plain, true));
            }
        }
    }
}

TEST(CipherMethods, EachStreamRoutineIsTheLibrarysWithTheMethodsKey) {
    TempDir dir;
    const std::string plain = AllByteValues();
    WriteAllBytes(dir.File("plain"), {plain.begin(), plain.end()});
    const TSymmetricKeys keys(kPassphrase);
    const std::vector<TDirectMethod> direct = DirectMethods(kPassphrase);
    for (int index = 0; index < kCipherMethodCount; ++index) {
        SCOPED_TRACE(direct[index].name);
        const TCipherMethod& method = CipherMethod(index);
        // Builds the stream routine for one direction. It holds method and keys by reference,
        // which stay alive through this iteration where it is used.
        const auto routine = [&](bool encrypt) {
            return [&method, &keys, encrypt](TStream& input, TStream& output) {
                method.encryptStream(input, output, keys, encrypt);
            };
        };
        // The files ours, theirs and back are rewritten by each method in turn.
        CipherFile(dir.File("plain"), dir.File("ours"), routine(true));
        direct[index].file(dir.File("ours"), dir.File("back"), false);
        EXPECT_EQ(ReadAllBytes(dir.File("back")), ReadAllBytes(dir.File("plain")));

        direct[index].file(dir.File("plain"), dir.File("theirs"), true);
        CipherFile(dir.File("theirs"), dir.File("back"), routine(false));
        EXPECT_EQ(ReadAllBytes(dir.File("back")), ReadAllBytes(dir.File("plain")));
        if (!direct[index].cbc) {
            EXPECT_EQ(ReadAllBytes(dir.File("ours")), ReadAllBytes(dir.File("theirs")));
        }
    }
}

TEST(CipherMethods, EncryptionAppendsTheMethodsExtensionToTheFullName) {
    // The extension is added to the whole name, even one that already ends in an extension: x.vb
    // with method 0 becomes x.vb.vb. Indexes 2, 0 and 7 are DES, Blowfish and Rijndael (CBC) in
    // the table above.
    EXPECT_EQ(EncryptedFileName("/data/report.doc", CipherMethod(2)), "/data/report.doc.vd");
    EXPECT_EQ(EncryptedFileName("/data/x.vb", CipherMethod(0)), "/data/x.vb.vb");
    EXPECT_EQ(EncryptedFileName("/data/noext", CipherMethod(7)), "/data/noext.vric");
}

// Only a dot in the last path component counts: /data.d/noext keeps its name, a trailing dot alone
// is dropped, and /data/.hidden loses its whole name, leaving /data/.
TEST(CipherMethods, DecryptionDropsTheLastExtensionOfTheNameWhateverItIs) {
    const struct {
        const char* source;
        const char* output;
    } cases[] = {
        {"/data/a.txt.vb", "/data/a.txt"},
        {"/data/a.txt.vric", "/data/a.txt"},
        {"/data/report.doc", "/data/report"},
        {"/data/noext", "/data/noext"},
        {"/data.d/noext", "/data.d/noext"},
        {"/data/trailing.", "/data/trailing"},
        {"/data/.hidden", "/data/"},
        {"relative.vd", "relative"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecryptedFileName(c.source), c.output) << c.source;
}

} // namespace
