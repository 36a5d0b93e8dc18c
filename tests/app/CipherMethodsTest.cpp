// The cipher-method table: each method against the library's routine called directly, the keys,
// raw keys, lookup, and the names of the files the methods write.
#include "support/SymmetricReference.h"
#include "support/TempDir.h"

#include "app/CipherMethods.h"
#include "app/FileNames.h"
#include "cipher/Lbutils.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velapp;

namespace {

const std::string kPassphrase = "correct horse";

// Builds 300 bytes from i*7 taken mod 256. Since 7 and 256 share no factor, the first 256 steps
// reach every byte value once and the last 44 repeat some. 300 is a multiple of neither 8 nor 16,
// so the text ends partway through a block of either size.
std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>(i * 7);
    return bytes;
}

// Checks the table row by row against the expected name, alias, key length in bytes, both
// extensions and the closing line printed after decryption. Age has key length 0 and the same
// extension for both forms.
TEST(CipherMethods, TheListedMethodsInTheirOrderThenAge) {
    const struct {
        const char *name, *alias;
        int32_t keyLength;
        const char *extension, *paneExtension, *closing;
    } expected[] = {
        {"Blowfish", "bf", 16, ".vb", ".vb64", "Succes!"},
        {"Blowfish (CBC)", "bf-cbc", 16, ".vbc", ".vbc64", "Succes!"},
        {"DES", "des", 8, ".vd", ".vd64", "Complete!"},
        {"DES (CBC)", "des-cbc", 8, ".vdc", ".vdc64", "Complete!"},
        {"Triple DES", "3des", 16, ".vtd", ".vtd64", "Complete!"},
        {"Triple DES (CBC)", "3des-cbc", 16, ".vtdc", ".vtdc64", "Complete!"},
        {"Rijndael", "aes", 16, ".vri", ".vri64", "Complete!"},
        {"Rijndael (CBC)", "aes-cbc", 16, ".vric", ".vric64", "Complete!"},
        {"age (passphrase)", "age", 0, ".age", ".age", "Complete!"},
    };
    // The full table has nine rows. The legacy list has all but one of them: the age row, which
    // comes last.
    ASSERT_EQ(CipherMethods().size(), std::size(expected));
    ASSERT_EQ(LegacyCipherMethods().size(), std::size(expected) - 1);
    for (int index = 0; index < kMethodCount; ++index) {
        const CipherMethod& method = CipherMethodAt(index);
        const auto& row = expected[index];
        EXPECT_STREQ(method.name, row.name);
        EXPECT_STREQ(method.alias, row.alias);
        EXPECT_EQ(method.keyLength, row.keyLength) << row.name;
        EXPECT_STREQ(method.extension, row.extension);
        EXPECT_STREQ(method.paneExtension, row.paneExtension);
        EXPECT_STREQ(method.decryptionClosingLine, row.closing);
        // Lookup by name and by alias must return the table's own entry, compared by address, and
        // the index must round-trip through IndexOfCipherMethod.
        EXPECT_EQ(IndexOfCipherMethod(method), index);
        EXPECT_EQ(FindCipherMethod(row.name), &method);
        EXPECT_EQ(FindCipherMethod(row.alias), &method);
    }
    // An index outside the table throws std::out_of_range instead of returning any row.
    EXPECT_THROW(CipherMethodAt(-1), std::out_of_range);
    EXPECT_THROW(CipherMethodAt(kMethodCount), std::out_of_range);
}

// Case is ignored, but "DES(CBC)" without its space, an unknown alias and the empty string find
// nothing. Passing LegacyCipherMethods() as the table to search hides age even under its own
// alias.
TEST(CipherMethods, LookupIgnoresCaseButNotSpellingAndCanBeLimitedToTheLegacyMethods) {
    EXPECT_STREQ(FindCipherMethod("triple des (cbc)")->alias, "3des-cbc");
    EXPECT_STREQ(FindCipherMethod("AES")->alias, "aes");
    EXPECT_EQ(FindCipherMethod("DES(CBC)"), nullptr);
    EXPECT_EQ(FindCipherMethod("aes-256"), nullptr);
    EXPECT_EQ(FindCipherMethod(""), nullptr);
    EXPECT_NE(FindCipherMethod("AGE"), nullptr);
    EXPECT_EQ(FindCipherMethod("age", LegacyCipherMethods()), nullptr);
}

TEST(CipherMethods, KeysArePrefixesOfOneLmdOfThePassphraseWhichTheyKeep) {
    // The 16-byte LMD of the empty text, as published for the library's digest.
    const SymmetricKeys empty{SecretText("")};
    // Both keys come from one digest: key64 is the first 8 bytes of key128, as the two hex strings
    // show.
    EXPECT_EQ(BufferToHex(empty.key128->data(), 16), "0BD132AA831C56AC1F92E61084A342D2");
    EXPECT_EQ(BufferToHex(empty.key64->data(), 8), "0BD132AA831C56AC");
    // A single space and a non-ASCII UTF-8 passphrase. For each, key128 must equal GenerateLMDKey
    // called directly for 16 bytes, and the keys keep the passphrase text byte for byte.
    for (const std::string passphrase : {" ", "p\xC3\xA4ss"}) {
        const SymmetricKeys keys{SecretText(passphrase)};
        TKey128 key16;
        GenerateLMDKey(key16.data(), 16, passphrase);
        EXPECT_EQ(*keys.key128, key16) << passphrase;
        EXPECT_EQ(keys.passphrase.Text(), passphrase);
    }
}

// A raw key is accepted only as exactly twice the method's key length in hex digits, in either
// case: 16 digits for DES's 8 bytes, 32 for Rijndael's 16.
TEST(CipherMethods, RawKeysTakeExactlyTheMethodsLengthInHexOrChangeNothing) {
    SymmetricKeys keys;
    EXPECT_TRUE(SetRawKey(keys, *FindCipherMethod("des"), "0123456789abcDEF"));
    // BufferToHex prints upper case, so the mixed-case input comes back upper case.
    EXPECT_EQ(BufferToHex(keys.key64->data(), 8), "0123456789ABCDEF");
    EXPECT_TRUE(SetRawKey(keys, *FindCipherMethod("aes"), "000102030405060708090A0B0C0D0E0F"));
    EXPECT_EQ(BufferToHex(keys.key128->data(), 16), "000102030405060708090A0B0C0D0E0F");
    // Wrong in turn: one digit short, two digits over, a non-hex digit, a space inside, 16 digits
    // where Blowfish needs 32, nothing at all, and any key for age, whose key length is 0.
    const std::pair<std::string, std::string> wrong[] = {
        {"des", "0123456789ABCDE"},
        {"des", "0123456789ABCDEF00"},
        {"des", "0123456789ABCDEG"},
        {"des", "01234567 89ABCDE"},
        {"bf", "0123456789ABCDEF"},
        {"aes", ""},
        {"age", ""},
        {"age", "0123456789ABCDEF"},
    };
    for (const auto& [method, hex] : wrong) {
        EXPECT_FALSE(SetRawKey(keys, *FindCipherMethod(method), hex)) << method << " " << hex;
        // Each refused key leaves both slots as the two accepted keys set them. That key64 still
        // holds the DES key here also shows that setting the Rijndael key did not write key64.
        EXPECT_EQ(BufferToHex(keys.key64->data(), 8), "0123456789ABCDEF");
        EXPECT_EQ(BufferToHex(keys.key128->data(), 16), "000102030405060708090A0B0C0D0E0F");
    }
}

// The text form must give exactly what the library's string routines give.
TEST(CipherMethods, EachTextFormIsTheLibrarysStringRoutineWithTheMethodsKey) {
    const SymmetricKeys keys{SecretText(kPassphrase)};
    // DirectMethods supplies the library routines keyed from the same passphrase, in the table's
    // legacy order, so one index picks each matching pair.
    const std::vector<TDirectMethod> direct = DirectMethods(kPassphrase);
    // Empty text, one byte, and the 300-byte text that ends mid-block.
    for (const std::string& plain : {std::string(), std::string("x"), AllByteValues()}) {
        for (int index = 0; index < kLegacyMethodCount; ++index) {
            const TDirectMethod& library = direct[static_cast<std::size_t>(index)];
            SCOPED_TRACE(library.name);
            const CipherMethod& method = CipherMethodAt(index);
            const std::string cipher = method.CipherText(plain, keys, true);
            EXPECT_EQ(library.string(cipher, false), plain);
            // Each side must decrypt what the other encrypted. Only methods without CBC are also
            // held to byte-identical cipher text, so CBC output is checked by round trip alone.
            EXPECT_EQ(method.CipherText(library.string(plain, true), keys, false), plain);
            if (!library.cbc) {
                EXPECT_EQ(cipher, library.string(plain, true));
            }
        }
    }
}

TEST(CipherMethods, EachFileFormIsTheLibrarysFileRoutineWithTheMethodsKey) {
    TempDir dir;
    const std::string plain = AllByteValues();
    WriteAllBytes(dir.File("plain"), {plain.begin(), plain.end()});
    const SymmetricKeys keys{SecretText(kPassphrase)};
    const std::vector<TDirectMethod> direct = DirectMethods(kPassphrase);
    for (int index = 0; index < kLegacyMethodCount; ++index) {
        const TDirectMethod& library = direct[static_cast<std::size_t>(index)];
        SCOPED_TRACE(library.name);
        const CipherMethod& method = CipherMethodAt(index);
        // The same file names are reused for every method, and "back" is rewritten in both
        // directions, so each check reads the file just written.
        method.CipherFile(dir.File("plain"), dir.File("ours"), keys, true);
        library.file(dir.File("ours"), dir.File("back"), false);
        EXPECT_EQ(ReadAllBytes(dir.File("back")), ReadAllBytes(dir.File("plain")));

        library.file(dir.File("plain"), dir.File("theirs"), true);
        method.CipherFile(dir.File("theirs"), dir.File("back"), keys, false);
        EXPECT_EQ(ReadAllBytes(dir.File("back")), ReadAllBytes(dir.File("plain")));
        if (!library.cbc) {
            EXPECT_EQ(ReadAllBytes(dir.File("ours")), ReadAllBytes(dir.File("theirs")));
        }
    }
}

TEST(CipherMethods, AgeArmorsItsTextFormOnlyAndEachFormReadsTheOther) {
    // A small work factor keeps each age encryption short; the keys carry it to both forms.
    constexpr int kQuickWorkFactor = 10;
    const SymmetricKeys keys(SecretText(kPassphrase), kQuickWorkFactor);
    const CipherMethod& age = CipherMethodAt(kAgeMethod);
    const std::string armored = age.CipherText("plain text", keys, true);
    // rfind from position 0 is a starts-with test: the text form must begin with the armor line.
    EXPECT_EQ(armored.rfind("-----BEGIN AGE ENCRYPTED FILE-----", 0), 0u) << armored;

    TempDir dir;
    WriteAllBytes(dir.File("plain"), {'a', 'b'});
    age.CipherFile(dir.File("plain"), dir.File("plain.age"), keys, true);
    const std::vector<uint8_t> binary = ReadAllBytes(dir.File("plain.age"));
    const std::string header = "age-encryption.org/v1\n";
    ASSERT_GE(binary.size(), header.size());
    // The file form is binary age: it opens with the version line and has no armor.
    EXPECT_TRUE(std::equal(header.begin(), header.end(), binary.begin()));
    // Text decryption takes the binary file's bytes, and below, file decryption takes the armored
    // text, so each form reads the other.
    EXPECT_EQ(age.CipherText(std::string(binary.begin(), binary.end()), keys, false), "ab");

    WriteAllBytes(dir.File("armored.age"), {armored.begin(), armored.end()});
    age.CipherFile(dir.File("armored.age"), dir.File("back"), keys, false);
    const std::vector<uint8_t> back = ReadAllBytes(dir.File("back"));
    EXPECT_EQ(std::string(back.begin(), back.end()), "plain text");
}

// Encryption appends the method's extension even when the name already ends with a cipher
// extension, so x.vb becomes x.vb.vb.
TEST(FileNames, EncryptionAppendsTheExtensionDecryptionDropsTheLastOne) {
    EXPECT_EQ(EncryptedFileName("/data/report.doc", *FindCipherMethod("DES")),
              "/data/report.doc.vd");
    EXPECT_EQ(EncryptedFileName("/data/x.vb", *FindCipherMethod("bf")), "/data/x.vb.vb");
    EXPECT_EQ(EncryptedFileName("/data/noext", *FindCipherMethod("age")), "/data/noext.age");
    EXPECT_EQ(RsaEncryptedFileName("/data/report.doc"), "/data/report.doc.rsa");
    // Decryption drops the last extension whatever it is, so .doc goes too. A dot in a folder name
    // is not an extension, and a trailing dot is dropped on its own. A name that is only an
    // extension, such as .hidden, leaves just the folder and its slash.
    const std::pair<const char*, const char*> decrypted[] = {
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
    for (const auto& [source, output] : decrypted)
        EXPECT_EQ(DecryptedFileName(source), output) << source;
}

// Cipher-file and pane-file extensions are told apart: .vdc64 is no cipher file and .vdc is no
// pane file. Age, rsa, a bare name with no dot and an extension on a folder name give no legacy
// method.
TEST(FileNames, TheLegacyMethodOfAFileComesFromItsExtensionInAnyCase) {
    EXPECT_STREQ(LegacyMethodOfCipherFile("a.txt.VDC")->name, "DES (CBC)");
    EXPECT_STREQ(LegacyMethodOfPaneFile("note.vric64")->name, "Rijndael (CBC)");
    for (const char* other : {"a.vdc64", "a.age", "a.rsa", "vd", "dir.vd/file", "a.txt"})
        EXPECT_EQ(LegacyMethodOfCipherFile(other), nullptr) << other;
    for (const char* other : {"a.vdc", "a.age", "a.64", "a.txt"})
        EXPECT_EQ(LegacyMethodOfPaneFile(other), nullptr) << other;
}

} // namespace
