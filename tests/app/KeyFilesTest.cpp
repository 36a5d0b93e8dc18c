// Key sizes, what a key file's extension tells, loading a key file without half-replacing the
// key held, and saving one as every program saves it.
#include "support/TempDir.h"

#include "app/KeyFiles.h"
#include "cipher/Lbrsa.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace velapp;

namespace {

// Five sizes in enum order. Each row's size equals its index, its bits are eight times the
// library's byte count, and KeySizeOfBits maps the bits back. Bit counts of no listed size, 513
// among them, give nothing.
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

// A key's modulus of 16 to 128 bytes is one of the five sizes; any other length is none.
TEST(KeyFiles, TheKeySizeFollowsAKeyOfAnotherListedSizeOnly) {
    // Makes a key whose modulus is exactly modulusBytes long. The hex holds modulusBytes - 1 zero
    // bytes and then FF, and since the least significant byte comes first, FF is the top byte; 64,
    // for example, gives 126 zero digits and FF. For 0, no modulus is set, and its size must read
    // 0.
    const auto keyOf = [](int modulusBytes) {
        auto key = std::make_unique<TLbRSAKey>(aks1024);
        // Least significant byte first: the last byte makes the length.
        if (modulusBytes > 0)
            key->SetModulusAsString(
                std::string(static_cast<std::size_t>(2 * (modulusBytes - 1)), '0') + "FF");
        return key;
    };
    // KeySizeFollowingKey names the size whose byte count matches the modulus when that differs
    // from the chosen size; 64 bytes under aks128, for example, gives aks512. It gives nothing
    // when the chosen size already matches or when no size has that length (63, 65, 0).
    // KeyFitsKeySize holds only for an exact match.
    const struct {
        int modulusBytes;
        TLbAsymKeySize chosen;
        std::optional<TLbAsymKeySize> followed;
        bool fits;
    } cases[] = {
        {64, aks128, aks512, false}, {16, aks1024, aks128, false}, {128, aks768, aks1024, false},
        {96, aks768, {}, true},      {32, aks256, {}, true},       {65, aks128, {}, false},
        {63, aks512, {}, false},     {0, aks256, {}, false},
    };
    for (const auto& c : cases) {
        const auto key = keyOf(c.modulusBytes);
        SCOPED_TRACE(c.modulusBytes);
        ASSERT_EQ(key->Modulus().GetSize(), c.modulusBytes);
        EXPECT_EQ(KeySizeFollowingKey(*key, c.chosen), c.followed);
        EXPECT_EQ(KeyFitsKeySize(*key, c.chosen), c.fits);
    }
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
        // The stream overload loads into an existing key and sets its passphrase to the one given.
        LoadKeyFile(held, file, "right");
    }
    EXPECT_EQ(held.GetModulusAsString(), goodModulus);
    EXPECT_EQ(held.Passphrase(), "right");

    WriteAllBytes(dir.File("damaged.rp1"), {0x30, 0x82, 0x01});
    // A wrong passphrase and a three-byte damaged file must both throw before held changes: its
    // modulus and passphrase stay those of the good load.
    for (const auto& [name, passphrase] :
         {std::pair{"a.rp1", "wrong"}, std::pair{"damaged.rp1", "right"}}) {
        TFileStream file(dir.File(name), fmOpenRead | fmShareDenyWrite);
        EXPECT_ANY_THROW(LoadKeyFile(held, file, passphrase)) << name;
        EXPECT_EQ(held.GetModulusAsString(), goodModulus) << name;
        EXPECT_EQ(held.Passphrase(), "right") << name;
    }
    // The path overload returns a new key and throws for a missing file.
    EXPECT_EQ(LoadKeyFile(dir.File("a.rp1"), aks128, "right")->GetModulusAsString(), goodModulus);
    EXPECT_ANY_THROW(LoadKeyFile(dir.File("missing.rp1"), aks128, "right"));
}

// A private key's file is its owner's alone and keeps to that when it replaces a file; a public
// key's follows the umask or the file it replaces. Each reads back under its passphrase only.
TEST(KeyFiles, ASavedKeyFileHasItsPassphraseAndItsSidesPermissions) {
    using std::filesystem::perms;
    // A fixed umask of 022 makes a new public file's mode predictable as 0644; the old umask is
    // set back at the end.
    const mode_t previous = ::umask(022);
    TempDir dir;
    TLbRSA pair;
    pair.SetKeySize(aks128);
    pair.GenerateKeyPair();
    // Keeps only the permission bits of the file's mode.
    const auto mode = [&](const std::string& name) {
        return std::filesystem::status(dir.File(name)).permissions() & perms::mask;
    };
    // Each file gets its own passphrase, "pass " plus its name, so loading under another
    // passphrase must fail.
    const auto save = [&](const std::string& name, bool privateKey) {
        KeyFileOutput(dir.File(name), privateKey)
            .Store(privateKey ? pair.PrivateKey() : pair.PublicKey(), "pass " + name);
    };
    save("k.rpr1", true);
    save("k.rp1", false);
    EXPECT_EQ(mode("k.rpr1"), perms::owner_read | perms::owner_write);
    EXPECT_EQ(mode("k.rp1"),
              perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    // Storing also sets the stored key's passphrase.
    EXPECT_EQ(pair.PrivateKey().Passphrase(), "pass k.rpr1");
    for (const bool privateKey : {true, false}) {
        const std::string name = privateKey ? "k.rpr1" : "k.rp1";
        const TLbRSAKey& saved = privateKey ? pair.PrivateKey() : pair.PublicKey();
        const auto loaded = LoadKeyFile(dir.File(name), aks128, "pass " + name);
        EXPECT_EQ(loaded->GetExponentAsString(), saved.GetExponentAsString()) << name;
        EXPECT_EQ(loaded->GetModulusAsString(), saved.GetModulusAsString()) << name;
        // The empty passphrase is refused for both sides.
        EXPECT_ANY_THROW(LoadKeyFile(dir.File(name), aks128, "")) << name;
    }

    // Widens the private file and narrows the public one, then saves over both. The private file
    // loses group read but keeps the owner's execute bit, and the public file keeps 0600 rather
    // than the umask's 0644.
    std::filesystem::permissions(dir.File("k.rpr1"), perms::owner_all | perms::group_read);
    std::filesystem::permissions(dir.File("k.rp1"), perms::owner_read | perms::owner_write);
    save("k.rpr1", true);
    save("k.rp1", false);
    EXPECT_EQ(mode("k.rpr1"), perms::owner_all);
    EXPECT_EQ(mode("k.rp1"), perms::owner_read | perms::owner_write);
    ::umask(previous);
}

// A file that cannot be created fails before any key is touched; a file kept from replacing stays
// as it was; a file not yet stored leaves nothing behind.
TEST(KeyFiles, AKeyFileNotSavedLeavesWhatWasThere) {
    TempDir dir;
    TLbRSAKey key(aks128);
    // A folder that does not exist fails at construction with EFCreateError.
    EXPECT_THROW(KeyFileOutput(dir.File("missing/k.rp1"), false), EFCreateError);
    WriteAllBytes(dir.File("k.rp1"), {'o', 'l', 'd'});
    // With kKeepExisting, an existing file throws EFileExists and its bytes stay.
    EXPECT_THROW(KeyFileOutput(dir.File("k.rp1"), false, TSafeFileStream::kKeepExisting),
                 EFileExists);
    { const KeyFileOutput unstored(dir.File("k.rp1"), false); }
    { const KeyFileOutput unstored(dir.File("new.rpr1"), true); }
    // Outputs destroyed without Store leave the old k.rp1 unchanged and create no new.rpr1, and no
    // other file remains in the folder.
    EXPECT_EQ(ReadAllBytes(dir.File("k.rp1")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"k.rp1"});
}

} // namespace
