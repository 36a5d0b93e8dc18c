// Key sizes, what a key file's extension tells, and loading a key file without half-replacing
// the key held.
#include "support/TempDir.h"

#include "app/KeyFiles.h"
#include "cipher/Lbrsa.h"

#include <gtest/gtest.h>

using namespace velapp;

namespace {

TEST(KeyFiles, FiveSizesWithTheirExtensions) {
    const struct {
        int bits;
        const char *publicExtension, *privateExtension;
    } expected[] = {{128, ".rp1", ".rpr1"},
                    {256, ".rp2", ".rpr2"},
                    {512, ".rp5", ".rpr5"},
                    {768, ".rp7", ".rpr7"},
                    {1024, ".rp10", ".rpr10"}};
    ASSERT_EQ(KeySizes().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const KeySize& row = KeySizes()[i];
        EXPECT_EQ(row.size, static_cast<TLbAsymKeySize>(i));
        EXPECT_EQ(row.bits, 8 * cLbAsymKeyBytes[i]);
        EXPECT_EQ(row.bits, expected[i].bits);
        EXPECT_STREQ(row.publicExtension, expected[i].publicExtension);
        EXPECT_STREQ(row.privateExtension, expected[i].privateExtension);
        EXPECT_EQ(KeySizeOfBits(row.bits), row.size);
    }
    for (const int bits : {0, 64, 2048, 513})
        EXPECT_FALSE(KeySizeOfBits(bits)) << bits;
}

TEST(KeyFiles, TheExtensionTellsTheSideAndTheSize) {
    EXPECT_FALSE(KeyFileKindOf("dir/a.rp5")->privateKey);
    EXPECT_EQ(KeyFileKindOf("a.rp5")->size, aks512);
    EXPECT_TRUE(KeyFileKindOf("a.RPR10")->privateKey);
    EXPECT_EQ(KeyFileKindOf("a.rpr10")->size, aks1024);
    for (const char* name : {"a.rp3", "a.rpr", "a.rp", "a.rp50", "rp5", "a.rp5/x", "a.rsa"})
        EXPECT_FALSE(KeyFileKindOf(name)) << name;
}

TEST(KeyFiles, AFailedLoadLeavesTheKeyAsItWasAndALoadReplacesItWhole) {
    TempDir dir;
    TLbRSA pair;
    pair.SetKeySize(aks128);
    pair.GenerateKeyPair();
    pair.PublicKey().SetPassphrase("right");
    pair.PublicKey().StoreToFile(dir.File("a.rp1"));
    const std::string goodModulus = pair.PublicKey().GetModulusAsString();

    TLbRSAKey held(aks128);
    {
        TFileStream file(dir.File("a.rp1"), fmOpenRead | fmShareDenyWrite);
        LoadKeyFile(held, file, "right");
    }
    EXPECT_EQ(held.GetModulusAsString(), goodModulus);
    EXPECT_EQ(held.Passphrase(), "right");

    WriteAllBytes(dir.File("damaged.rp1"), {0x30, 0x82, 0x01});
    for (const auto& [name, passphrase] :
         {std::pair{"a.rp1", "wrong"}, std::pair{"damaged.rp1", "right"}}) {
        TFileStream file(dir.File(name), fmOpenRead | fmShareDenyWrite);
        EXPECT_ANY_THROW(LoadKeyFile(held, file, passphrase)) << name;
        EXPECT_EQ(held.GetModulusAsString(), goodModulus) << name;
        EXPECT_EQ(held.Passphrase(), "right") << name;
    }
    EXPECT_EQ(LoadKeyFile(dir.File("a.rp1"), aks128, "right")->GetModulusAsString(), goodModulus);
    EXPECT_ANY_THROW(LoadKeyFile(dir.File("missing.rp1"), aks128, "right"));
}

} // namespace
