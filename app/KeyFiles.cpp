/*
 * Maps the five RSA key sizes to their bit counts and key-file extensions, and loads and stores
 * key files. One table, kKeySizes, is searched by size, by bit count and by extension. A key's own
 * size is its modulus length in bits matched against that table. Loading reads into a separate key
 * and copies it over the held one only once the read has returned; storing writes through a
 * TSafeFileStream that Commit completes.
 */
#include "app/KeyFiles.h"

#include "app/PathNames.h"

#include <array>

namespace velapp {

namespace {

// Rows must stay in TLbAsymKeySize's order: KeySizeRow indexes this array by the enum's value, and
// at() throws std::out_of_range for a value past the fifth row.
constexpr std::array<KeySize, 5> kKeySizes = {{
    {aks128, 128, ".rp1", ".rpr1"},
    {aks256, 256, ".rp2", ".rpr2"},
    {aks512, 512, ".rp5", ".rpr5"},
    {aks768, 768, ".rp7", ".rpr7"},
    {aks1024, 1024, ".rp10", ".rpr10"},
}};

} // namespace

std::span<const KeySize> KeySizes() {
    return kKeySizes;
}

const KeySize& KeySizeRow(TLbAsymKeySize size) {
    return kKeySizes.at(size);
}

std::optional<TLbAsymKeySize> KeySizeOfBits(int bits) {
    for (const KeySize& row : kKeySizes)
        if (row.bits == bits)
            return row.size;
    return std::nullopt;
}

std::optional<TLbAsymKeySize> KeySizeOf(const TLbRSAKey& key) {
    // GetSize counts bytes, so a 128-byte modulus gives 1024 bits and aks1024; a length matching
    // no row gives none.
    return KeySizeOfBits(8 * key.Modulus().GetSize());
}

bool KeyFitsKeySize(const TLbRSAKey& key, TLbAsymKeySize size) {
    return KeySizeOf(key) == size;
}

std::optional<TLbAsymKeySize> KeySizeFollowingKey(const TLbRSAKey& key, TLbAsymKeySize chosen) {
    const std::optional<TLbAsymKeySize> own = KeySizeOf(key);
    // For example, a 1024-bit key with aks512 chosen gives aks1024. The chosen size itself gives
    // none, and so does a modulus of none of the five sizes.
    return own == chosen ? std::nullopt : own;
}

std::optional<KeyFileKind> KeyFileKindOf(const std::string& fileName) {
    for (const KeySize& row : kKeySizes) {
        // HasExtension compares the whole last extension, so ".rp1" never matches a ".rp10" or
        // ".rpr1" file, and the order of the tests does not matter.
        if (HasExtension(fileName, row.privateExtension))
            return KeyFileKind{true, row.size};
        if (HasExtension(fileName, row.publicExtension))
            return KeyFileKind{false, row.size};
    }
    return std::nullopt;
}

void LoadKeyFile(TLbRSAKey& key, TStream& file, const std::string& passphrase) {
    // A scratch key of the held key's size: if LoadFromStream throws, `key` is never touched.
    TLbRSAKey loaded(key.KeySize());
    loaded.SetPassphrase(passphrase);
    loaded.LoadFromStream(file);
    key.Assign(loaded);
    key.SetPassphrase(passphrase);
}

std::unique_ptr<TLbRSAKey> LoadKeyFile(const std::string& fileName, TLbAsymKeySize size,
                                       const std::string& passphrase) {
    auto key = std::make_unique<TLbRSAKey>(size);
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadKeyFile(*key, file, passphrase);
    return key;
}

KeyFileOutput::KeyFileOutput(const std::string& fileName, bool privateKey,
                             TSafeFileStream::TReplace replace)
    : file_(fileName, nullptr, privateKey ? TSafeFileStream::kOwnerOnly : TSafeFileStream::kShared,
            replace) {}

void KeyFileOutput::Store(TLbRSAKey& key, const std::string& passphrase) {
    key.SetPassphrase(passphrase);
    key.StoreToStream(file_);
    // Reached only when StoreToStream returned, so a failed write never commits a partial file.
    file_.Commit();
}

} // namespace velapp
