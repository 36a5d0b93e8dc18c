/*
 * Checks the cipher method table, name lookup, output file naming and key setup against fixed
 * expectations. The table must hold eight methods in a fixed order, each with a name, an alias, a
 * key size in bytes and an extension. Lookup accepts either the name or the alias and ignores
 * case, but not spacing. Passphrase keys come from one digest, and raw keys must be exactly the
 * method's key size in hex.
 */
#include "cli/CipherMethods.h"
#include "cipher/Lbutils.h"
#include "cli/ExitStatus.h"

#include <gtest/gtest.h>

using namespace velcli;

TEST(CipherMethods, TheWorkbenchsEightMethodsInItsOrder) {
    struct Row {
        std::string name, alias;
        int32_t keySize;
        std::string extension;
    };
    const Row expected[] = {
        {"Blowfish", "bf", 16, ".vb"},      {"Blowfish (CBC)", "bf-cbc", 16, ".vbc"},
        {"DES", "des", 8, ".vd"},           {"DES (CBC)", "des-cbc", 8, ".vdc"},
        {"Triple DES", "3des", 16, ".vtd"}, {"Triple DES (CBC)", "3des-cbc", 16, ".vtdc"},
        {"Rijndael", "aes", 16, ".vri"},    {"Rijndael (CBC)", "aes-cbc", 16, ".vric"},
    };
    // Asserted rather than expected, so that a shorter table stops the test before the loop
    // indexes past its end.
    ASSERT_EQ(CipherMethods().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const CipherMethod& method = CipherMethods()[i];
        EXPECT_EQ(method.name, expected[i].name);
        EXPECT_EQ(method.alias, expected[i].alias);
        EXPECT_EQ(method.keySize, expected[i].keySize) << method.name;
        EXPECT_EQ(method.extension, expected[i].extension) << method.name;
        // Each extension is distinct, so matching it shows that the name and the alias both reach
        // the same entry.
        EXPECT_EQ(FindCipherMethod(expected[i].name)->extension, expected[i].extension);
        EXPECT_EQ(FindCipherMethod(expected[i].alias)->extension, expected[i].extension);
    }
    EXPECT_EQ(FindCipherMethod("triple des (cbc)")->alias, std::string("3des-cbc"));
    EXPECT_EQ(FindCipherMethod("AES")->alias, std::string("aes"));
    // Without the blank the name is rejected: matching ignores case but not spacing.
    EXPECT_FALSE(FindCipherMethod("DES(CBC)"));
    EXPECT_FALSE(FindCipherMethod("aes-256"));
}

TEST(CipherMethods, OutputNamesOfTheFileJobs) {
    EXPECT_EQ(EncryptedFileName("/data/report.doc", *FindCipherMethod("DES")),
              "/data/report.doc.vd");
    // The extension is appended even when the name already ends in it, so "x.vb" becomes
    // "x.vb.vb".
    EXPECT_EQ(EncryptedFileName("x.vb", *FindCipherMethod("Blowfish")), "x.vb.vb");
}

TEST(CipherMethods, PassphraseKeysArePrefixesOfOneLMD) {
    // The 16-byte LMD of the empty text, as published for the library's digest.
    SymmetricKeys keys;
    DeriveKeys(keys, "");
    EXPECT_EQ(BufferToHex(keys.key128.data(), 16), "0BD132AA831C56AC1F92E61084A342D2");
    // key64 is the first 8 bytes of key128, so both sizes share one digest.
    EXPECT_EQ(BufferToHex(keys.key64.data(), 8), "0BD132AA831C56AC");
}

TEST(CipherMethods, RawKeysTakeExactlyTheMethodsLengthInHex) {
    SymmetricKeys keys;
    // Lowercase hex is accepted, while BufferToHex prints uppercase.
    SetRawKey(keys, *FindCipherMethod("des"), "0123456789abcDEF");
    EXPECT_EQ(BufferToHex(keys.key64.data(), 8), "0123456789ABCDEF");
    SetRawKey(keys, *FindCipherMethod("aes"), "000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(BufferToHex(keys.key128.data(), 16), "000102030405060708090A0B0C0D0E0F");
    // Each row breaks one rule: 15 digits, 18 digits, a non-hex 'G', an embedded blank, 16 digits
    // for Blowfish (whose 16-byte key needs 32), and no digits at all.
    const std::pair<std::string, std::string> wrong[] = {
        {"des", "0123456789ABCDE"},  {"des", "0123456789ABCDEF00"}, {"des", "0123456789ABCDEG"},
        {"des", "01234567 89ABCDE"}, {"bf", "0123456789ABCDEF"},    {"aes", ""},
    };
    for (const auto& [method, hex] : wrong)
        EXPECT_THROW(SetRawKey(keys, *FindCipherMethod(method), hex), UsageError)
            << method << " " << hex;
}
