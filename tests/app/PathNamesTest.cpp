/*
 * Tests the path-name helpers: splitting off the last extension, mapping digest file names and
 * algorithm names to HashAlgorithm, and the case-insensitive extension match. An extension is only
 * what follows the last full stop of the final path component, while digest suffixes must match
 * exactly in lower case.
 */
#include "app/PathNames.h"
#include "app/DigestFiles.h"

#include <gtest/gtest.h>

using namespace velapp;

TEST(PathNames, LastExtensionIsWhatFollowsTheLastFullStopOfTheFileName) {
    struct Case {
        std::string name, lessExtension, extension;
    };
    // A leading full stop counts as an extension ("dir/.hidden" leaves "dir/"), and a trailing one
    // gives the extension "." with the stop removed from the name.
    const Case cases[] = {
        {"report.doc.vd", "report.doc", ".vd"},
        {"/data/report.doc", "/data/report", ".doc"},
        {"x.vb.vb", "x.vb", ".vb"},
        {"noextension", "noextension", ""},
        {"/data.d/noextension", "/data.d/noextension", ""}, // the full stop is in a folder name
        {"dir/.hidden", "dir/", ".hidden"},
        {"trailing.", "trailing", "."},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameLessLastExtension(c.name), c.lessExtension) << c.name;
        EXPECT_EQ(LastExtension(c.name), c.extension) << c.name;
    }
}

TEST(PathNames, DigestFilesNameTheirSourceAndAlgorithm) {
    // The digest's source is its path less the last extension, folders included.
    EXPECT_EQ(SourceOfDigestFile("/d/a.txt.sha1"), "/d/a.txt");
    EXPECT_EQ(HashAlgorithmOfDigestFile("/d/a.txt.md5"), HashAlgorithm::MD5);
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.sha1"), HashAlgorithm::SHA1);
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.lmd"), HashAlgorithm::LMD);
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.elf"), HashAlgorithm::ELF);
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.sha256"), HashAlgorithm::SHA256);
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.sha512"), HashAlgorithm::SHA512);
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.sha3-256"), HashAlgorithm::SHA3_256);
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.sha3-512"), HashAlgorithm::SHA3_512);
    // The file suffix and HashAlgorithmByName's name can differ: ".b2" selects BLAKE2b, while by
    // name it is "blake2b".
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.b2"), HashAlgorithm::BLAKE2b);
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.xxh128"), HashAlgorithm::XXH128);
    // Suffixes match in lower case only and only as the last extension; a bare name with no full
    // stop has no algorithm.
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.MD5"), std::nullopt);
    EXPECT_EQ(HashAlgorithmOfDigestFile("a.md5.txt"), std::nullopt);
    EXPECT_EQ(HashAlgorithmOfDigestFile("md5"), std::nullopt);
    EXPECT_EQ(HashAlgorithmByName("sha1"), HashAlgorithm::SHA1);
    EXPECT_EQ(HashAlgorithmByName("sha512"), HashAlgorithm::SHA512);
    EXPECT_EQ(HashAlgorithmByName("blake2b"), HashAlgorithm::BLAKE2b);
    EXPECT_EQ(HashAlgorithmByName("xxh128"), HashAlgorithm::XXH128);
    // Ten algorithms are listed, and XXH128 comes last.
    EXPECT_EQ(AllHashAlgorithms().size(), 10u);
    EXPECT_EQ(AllHashAlgorithms().back(), HashAlgorithm::XXH128);
    // Names match exactly, so the hyphenated "sha-1" is refused.
    EXPECT_EQ(HashAlgorithmByName("sha-1"), std::nullopt);
}

// Letter case is ignored, but the extension must end the name: "a.vric" and "a.vri.txt" fail, and
// "dir.vri/a" fails because its full stop is in a folder name.
TEST(PathNames, AnExtensionMatchesInAnyLetterCaseAndOnlyAsTheLast) {
    for (const char* name : {"a.vri", "a.VRI", "dir/x.txt.Vri", ".vri"})
        EXPECT_TRUE(HasExtension(name, ".vri")) << name;
    for (const char* name : {"a.vri.txt", "a.vric", "a_vri", "dir.vri/a", "a", "a.vr"})
        EXPECT_FALSE(HasExtension(name, ".vri")) << name;
}
