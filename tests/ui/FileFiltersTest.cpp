// The filter strings built from the application core's tables: exactly the designed texts, in
// the designed order, and the entries that the methods and key sizes preselect.
#include "ui/FileFilters.h"
#include "app/CipherMethods.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Every filter string is pinned character for character, including the doubled spaces before most
// "(Base64 Encoded)" descriptions, so any change to a table's wording or order fails here.
TEST(FileFilters, TheDesignedTextsInTheDesignedOrder) {
    EXPECT_EQ(
        CipherTextFilter(),
        "Blowfish files (Base64 Encoded)|*.vb64|Blowfish (CBC) files (Base64 Encoded)|*.vbc64|"
        "DES files  (Base64 Encoded)|*.vd64|DES (CBC) files  (Base64 Encoded)|*.vdc64|"
        "Triple DES files  (Base64 Encoded)|*.vtd64|"
        "Triple DES (CBC) files  (Base64 Encoded)|*.vtdc64|"
        "Rijndael files  (Base64 Encoded)|*.vri64|"
        "Rijndael (CBC) files  (Base64 Encoded)|*.vric64|"
        "Text files (Base64 Encoded)|*.txt|age files (ASCII armor)|*.age");
    // False gives the public-key entries and true the private ones; both list the five sizes in
    // ascending order.
    EXPECT_EQ(KeyFileFilter(false),
              "RSA public key files(128 bit's)|*.rp1|RSA public key files(256 bit's)|*.rp2|"
              "RSA public key files(512 bit's)|*.rp5|RSA public key files(768 bit's)|*.rp7|"
              "RSA public key files(1024 bit's)|*.rp10");
    EXPECT_EQ(KeyFileFilter(true),
              "RSA private key files(128 bit's)|*.rpr1|RSA private key files(256 bit's)|*.rpr2|"
              "RSA private key files(512 bit's)|*.rpr5|RSA private key files(768 bit's)|*.rpr7|"
              "RSA private key files(1024 bit's)|*.rpr10");
    EXPECT_EQ(RsaTextFilter(), "RSA files|*.rsa|Text files (Base64 Encoded)|*.txt");
    EXPECT_EQ(SymmetricFilesFilter(), "All files|*.*|age files|*.age");
    EXPECT_EQ(DigestFilter(), "MD5 hashsum files|*.md5|SHA-1 hashsum files|*.sha1|"
                              "LMD hashsum files|*.lmd|ELF hashsum files|*.elf|"
                              "SHA-256 hashsum files|*.sha256|SHA-512 hashsum files|*.sha512|"
                              "SHA3-256 hashsum files|*.sha3-256|SHA3-512 hashsum files|*.sha3-512|"
                              "BLAKE2b hashsum files|*.b2|XXH128 hashsum files|*.xxh128");
}

// Filter indexes are 1-based, while the split list alternates description and pattern from
// position 0, so entry n has its description at 2n-2 and its pattern at 2n-1.
TEST(FileFilters, EachMethodAndKeySizePreselectsItsOwnEntry) {
    const QStringList entries = CipherTextFilter().split(QLatin1Char('|'));
    for (int method = 0; method < velapp::kMethodCount; ++method) {
        const int index = CipherTextFilterIndex(method);
        // For example, index 1 reads entries[1], the "*.vb64" pattern, which must equal "*"
        // followed by that method's pane extension.
        EXPECT_EQ(entries[2 * index - 1],
                  QStringLiteral("*") + QLatin1String(velapp::CipherMethodAt(method).paneExtension))
            << method;
    }
    for (const TLbAsymKeySize size : {aks128, aks256, aks512, aks768, aks1024}) {
        // Size to filter index and back must give the same size, so no two sizes share an entry.
        EXPECT_EQ(KeySizeOfFilterIndex(KeyFileFilterIndex(size)), size);
        // The bits in the description are derived as eight times the key's byte count, so the text
        // and the byte table cannot drift apart.
        EXPECT_EQ(KeyFileFilter(true).split(QLatin1Char('|'))[2 * KeyFileFilterIndex(size) - 2],
                  QStringLiteral("RSA private key files(%1 bit's)").arg(8 * cLbAsymKeyBytes[size]));
    }
}

} // namespace
