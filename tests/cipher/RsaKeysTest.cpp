/*
 * Covers how TLbRSAKey is stored: the ASN.1 DER structure of an INTEGER modulus and exponent
 * inside a SEQUENCE, which the key writes and reads, with its size limits and errors. It also
 * covers passphrase protection by Blowfish under the MD5 of the passphrase, hex strings,
 * assignment and files. Digits and SetNumber work in the numbers' stored digit order, the same
 * order the vector file uses. Store and Load pass the key through a memory stream. MessageOf turns
 * a thrown error into its text, which is empty when nothing throws.
 */
#include "BigIntSupport.h"
#include "cipher/Lbconst.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbrsa.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"
#include "support/VectorFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<uint8_t>;

// Values wrap past 0xFF; a run of 16 bytes from 0xC5 ends at 0xD4.
Bytes Sequence(std::size_t count, uint8_t first) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

void SetNumber(TLbBigInt& number, const Bytes& digits) {
    number.CopyBuffer(digits.data(), static_cast<int32_t>(digits.size()));
}

Bytes Digits(const TLbBigInt& number) {
    return {number.GetIntBuf(), number.GetIntBuf() + number.GetSize()};
}

Bytes Store(const TLbRSAKey& key) {
    TMemoryStream stream;
    key.StoreToStream(stream);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

void Load(TLbRSAKey& key, const Bytes& file) {
    TMemoryStream stream;
    stream.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
    key.LoadFromStream(stream);
}

std::string LoadMessage(TLbRSAKey& key, const Bytes& file) {
    return MessageOf([&] { Load(key, file); });
}

// A 128-bit public key whose modulus digits run from `first` upward, exponent 17 as a word.
void SmallPublicKey(TLbRSAKey& key, uint8_t first) {
    SetNumber(key.Modulus(), Sequence(16, first));
    key.Exponent().CopyWord(17);
}

TEST(RsaKeyStructure, WrittenLayoutReadsBack) {
    for (const auto& v : ReadVectorSection("rsa-key-structure.vec", "Stored")) {
        TLbRSAKey key(aks128), loaded(aks128);
        SetNumber(key.Modulus(), v.Hex("Modulus"));
        SetNumber(key.Exponent(), v.Hex("Exponent"));
        EXPECT_EQ(Store(key), v.Hex("File")) << "line " << v.line;
        // The target starts with other numbers, so a load that changed nothing would show up.
        SmallPublicKey(loaded, 1);
        Load(loaded, v.Hex("File"));
        EXPECT_EQ(Digits(loaded.Modulus()), v.Hex("Modulus")) << "line " << v.line;
        EXPECT_EQ(Digits(loaded.Exponent()), v.Hex("Exponent")) << "line " << v.line;
    }
}

TEST(RsaKeyStructure, LongLengthForms) {
    TLbRSAKey key(aks1024), loaded(aks1024);
    SetNumber(key.Modulus(), Bytes(128, 0xC1));
    SetNumber(key.Exponent(), Bytes(128, 0x41));
    // 0xC1 has its high bit set, so DER puts a 00 before the modulus, giving 129 content bytes
    // with the one-byte long length 81 81. The exponent's 128 bytes take 81 80 with no pad. That
    // makes 132 + 131 = 263 = 0x107 bytes, which needs the two-byte length 82 01 07 after the
    // SEQUENCE tag 30.
    const Bytes file = Store(key);
    // modulus 02 81 81 00 + 128 digits, exponent 02 81 80 + 128 digits
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8),
              (Bytes{0x30, 0x82, 0x01, 0x07, 0x02, 0x81, 0x81, 0x00}));
    EXPECT_EQ(file.size(), 4u + 0x107);
    Load(loaded, file);
    EXPECT_EQ(Digits(loaded.Modulus()), Bytes(128, 0xC1));
    EXPECT_EQ(Digits(loaded.Exponent()), Bytes(128, 0x41));
}

TEST(RsaKeyStructure, ReaderRules) {
    TLbRSAKey key(aks128);
    for (const auto& v : ReadVectorSection("rsa-key-structure.vec", "Loaded")) {
        Load(key, v.Hex("File"));
        EXPECT_EQ(Digits(key.Modulus()), v.Hex("Modulus")) << "line " << v.line;
        EXPECT_EQ(Digits(key.Exponent()), v.Hex("Exponent")) << "line " << v.line;
    }
    // Bytes after the exponent are not an error, but the parser reports them.
    const Bytes trailing = {0x30, 0x06, 0x02, 0x01, 0x05, 0x02, 0x01, 0x03, 0xEE};
    EXPECT_FALSE(key.ParseASNKey(trailing.data(), static_cast<int32_t>(trailing.size())));
    EXPECT_TRUE(key.ParseASNKey(trailing.data(), static_cast<int32_t>(trailing.size() - 1)));
}

TEST(RsaKeyStructure, ReaderErrors) {
    for (const auto& v : ReadVectorSection("rsa-key-structure.vec", "Rejected")) {
        TLbRSAKey key(aks128);
        EXPECT_EQ(LoadMessage(key, v.Hex("File")), v["Message"]) << "line " << v.line;
    }
}

TEST(RsaKeyStructure, AFailedLoadMayHaveReplacedTheModulusOnly) {
    TLbRSAKey key(aks128);
    SmallPublicKey(key, 1);
    // The second element's tag 0x03 is not the INTEGER tag 0x02. By then the modulus 5 has already
    // been read into the key, while the exponent keeps its earlier value.
    EXPECT_EQ(LoadMessage(key, {0x30, 0x06, 0x02, 0x01, 0x05, 0x03, 0x01, 0x03}),
              "Invalid Asymmetric Key");
    EXPECT_EQ(Digits(key.Modulus()), Bytes{0x05});
    EXPECT_EQ(Digits(key.Exponent()), (Bytes{0x11, 0x00}));
}

TEST(RsaKeyStructure, WriterLimits) {
    TLbRSAKey key(aks128);
    // 4085 modulus bytes, with 0x11's high bit clear, take 02 82 0F F5 plus the content, 4089
    // bytes. The one-byte exponent 02 01 03 brings the total to 4092. The SEQUENCE header 30 82 0F
    // FC brings it to 4096.
    SetNumber(key.Modulus(), Bytes(4085, 0x11));
    key.Exponent().CopyByte(3);
    EXPECT_EQ(Store(key).size(), 4096u) << "the largest structure";
    // The two-digit word exponent makes the structure one byte longer than the 4096 above, which
    // the writer rejects.
    key.Exponent().CopyWord(3);
    EXPECT_EQ(MessageOf([&] { Store(key); }), "Invalid Asymmetric Key");
    SetNumber(key.Modulus(), Bytes(5000, 0x11));
    EXPECT_EQ(MessageOf([&] { Store(key); }), "Invalid Asymmetric Key");

    SmallPublicKey(key, 1);
    uint8_t buffer[64];
    // The modulus takes 02 10 plus 16 bytes (18), the word exponent 02 02 plus 2 (4), and the
    // SEQUENCE header 30 16 (2). So 24 bytes fill the buffer exactly and 23 is too small.
    EXPECT_EQ(key.CreateASNKey(buffer, 24), 24);
    EXPECT_EQ(MessageOf([&] { key.CreateASNKey(buffer, 23); }), "Invalid Asymmetric Key");
    EXPECT_EQ(MessageOf([&] { key.CreateASNKey(buffer, 10); }), "Invalid Asymmetric Key");
}

TEST(RsaKeyFiles, PassphraseProtection) {
    TLbRSAKey key(aks128), loaded(aks128);
    SmallPublicKey(key, 0xC5);
    const Bytes clear = Store(key);
    key.SetPassphrase("secret");
    const Bytes protectedFile = Store(key);
    // The clear structure is 25 bytes here, because the top modulus digit 0xD4 needs a 00 pad. The
    // protected file is four 8-byte Blowfish blocks.
    EXPECT_EQ(protectedFile.size(), 32u);

    // The protected file is Blowfish (ECB) of the structure under the MD5 of the passphrase.
    TKey128 md5;
    StringHashMD5(md5, "secret");
    TMemoryStream plain, cipher;
    plain.WriteBuffer(clear.data(), static_cast<int32_t>(clear.size()));
    plain.SetPosition(0);
    BFEncryptStream(plain, cipher, md5, true);
    EXPECT_EQ(protectedFile, Bytes(cipher.Memory(), cipher.Memory() + cipher.Size()));

    loaded.SetPassphrase("secret");
    Load(loaded, protectedFile);
    EXPECT_EQ(Digits(loaded.Modulus()), Digits(key.Modulus()));
    // The exponent comes back as two digits, the way the word was stored.
    EXPECT_EQ(loaded.Exponent().GetSize(), 2);
    EXPECT_EQ(loaded.GetExponentAsString(), "1100");

    Bytes extended = protectedFile;
    extended.insert(extended.end(), {1, 2, 3});
    // Bytes after the last whole block are ignored.
    Load(loaded, extended);
    EXPECT_EQ(Digits(loaded.Modulus()), Digits(key.Modulus())) << "bytes after the last block";

    // With less than one 8-byte block, there is nothing that can be decrypted.
    for (const Bytes& tooShort : {Bytes{}, Bytes(7, 0x55)}) {
        try {
            Load(loaded, tooShort);
            ADD_FAILURE() << "loaded " << tooShort.size() << " bytes";
        } catch (const ECipherException& e) {
            EXPECT_STREQ(e.what(), "Invalid file format");
        }
    }
}

// A wrong passphrase (or none for a protected file) is not detected as such: the bytes are
// read as whatever they decrypt to.
TEST(RsaKeyFiles, WrongPassphraseIsNotDetectedAsSuch) {
    TLbRSAKey key(aks128);
    SmallPublicKey(key, 0xC5);
    key.SetPassphrase("secret");
    const Bytes protectedFile = Store(key);
    for (const char* other : {"Secret", ""}) {
        TLbRSAKey loaded(aks128);
        loaded.SetPassphrase(other);
        const std::string message = LoadMessage(loaded, protectedFile);
        // A load that happens to succeed must still give a different modulus.
        if (message.empty())
            EXPECT_NE(Digits(loaded.Modulus()), Digits(key.Modulus()));
        else
            EXPECT_TRUE(message == "Invalid RSA Key" || message == "Invalid Asymmetric Key" ||
                        message == "Invalid file format")
                << message;
    }
}

TEST(RsaKeyFiles, OversizedFiles) {
    TLbRSAKey key(aks128);
    SmallPublicKey(key, 7);
    Bytes big = Store(key);
    // Padding with zeros to 5000 bytes makes the file too large to parse at all, and the key keeps
    // its numbers.
    big.resize(5000, 0);
    EXPECT_EQ(LoadMessage(key, big), "Invalid Asymmetric Key");
    EXPECT_EQ(Digits(key.Modulus()), Sequence(16, 7)) << "nothing was parsed";
    // At 4097 bytes, the structure followed by zeros is still accepted.
    big.resize(4097);
    Load(key, big);

    // Protected: the error must be the one decrypting the whole file would give.
    key.SetPassphrase("pass");
    TKey128 md5;
    StringHashMD5(md5, "pass");
    TSeededRandom random;
    // The sizes start at 4104, the first multiple of the 8-byte block above 4097, and include
    // sizes that are not whole blocks, such as 4105 and 4111.
    for (const std::size_t size : {4104u, 4105u, 4111u, 4112u, 4120u, 5000u, 70000u}) {
        for (int trial = 0; trial < 6; ++trial) {
            Bytes file(size);
            for (auto& b : file)
                b = static_cast<uint8_t>(random());
            // Even trials encrypt size minus 8 random bytes, so the file ends in a properly formed
            // final block; odd trials leave the bytes random.
            if (trial % 2 == 0) { // a file whose final block is well formed
                TMemoryStream plain, cipher;
                plain.WriteBuffer(file.data(), static_cast<int32_t>(size - 8));
                plain.SetPosition(0);
                BFEncryptStream(plain, cipher, md5, true);
                file.assign(cipher.Memory(), cipher.Memory() + cipher.Size());
            }
            TMemoryStream in, out;
            in.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
            in.SetPosition(0);
            // The expected error is whatever decrypting the whole file gives. If decryption
            // succeeds, a result over 4097 bytes must give the size error. A result within that
            // size would parse random bytes, so it is not checked.
            std::string expected = MessageOf([&] { BFEncryptStream(in, out, md5, false); });
            if (expected.empty())
                expected = out.Size() > 4097 ? "Invalid Asymmetric Key" : "";
            if (!expected.empty()) {
                EXPECT_EQ(LoadMessage(key, file), expected) << size << " trial " << trial;
            }
        }
    }
}

TEST(RsaKeyText, HexForms) {
    TLbRSAKey key(aks512);
    // Hex digits pair up in stored digit order, and setting trims the zero top digit. So "0B00"
    // becomes one digit, decimal 11, which reads back as "0B".
    key.SetExponentAsString("0B00");
    EXPECT_EQ(key.Exponent().GetSize(), 1);
    EXPECT_EQ(Text(key.Exponent()), "11");
    EXPECT_EQ(key.GetExponentAsString(), "0B");
    key.Exponent().CopyWord(11);
    EXPECT_EQ(key.GetExponentAsString(), "0B00");

    TLbRSAKey small(aks128);
    // At 128 bits the modulus holds 16 digits, so hex beyond 32 characters is dropped.
    small.SetModulusAsString("00112233445566778899AABBCCDDEEFF0123456789");
    EXPECT_EQ(small.GetModulusAsString(), "00112233445566778899AABBCCDDEEFF");
    small.SetModulusAsString("ABCD");
    EXPECT_EQ(small.GetModulusAsString(), "ABCD") << "missing digits count as zero, trimmed";
    EXPECT_EQ(TLbRSAKey(aks128).GetModulusAsString(), "");
}

TEST(RsaKeyObjects, AssignSizesAndClear) {
    TLbRSAKey source(aks256), target(aks1024);
    // The capacity in digits equals the key's size in bytes: 32 at 256 bits, 128 at 1024 bits.
    EXPECT_EQ(source.Modulus().GetCapacity(), 32);
    EXPECT_EQ(target.Exponent().GetCapacity(), 128);
    SmallPublicKey(source, 3);
    source.SetPassphrase("p");
    // Assign takes the key size and the numbers but not the source's passphrase.
    target.Assign(source);
    EXPECT_EQ(target.KeySize(), aks256);
    EXPECT_EQ(target.Passphrase(), "");
    EXPECT_EQ(target.GetModulusAsString(), source.GetModulusAsString());
    EXPECT_EQ(target.GetExponentAsString(), "1100");
    target.SetKeySize(aks512);
    EXPECT_EQ(target.GetExponentAsString(), "1100") << "numbers are kept";
    target.Clear();
    EXPECT_EQ(target.Modulus().GetSize(), 0);
    EXPECT_EQ(target.Exponent().GetSize(), 0);
}

TEST(RsaKeyFiles, SavingIsSafe) {
    TempDir dir;
    const std::string name = dir.File("key.rpr5");
    TLbRSAKey key(aks512), loaded(aks512);
    SmallPublicKey(key, 0x90);
    key.SetPassphrase("x");
    loaded.SetPassphrase("x");
    key.StoreToFile(name);
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.GetModulusAsString(), key.GetModulusAsString());

    // A failed store must leave the earlier file unchanged, byte for byte, and add no other entry
    // to the folder.
    const Bytes before = ReadAllBytes(name);
    SetNumber(key.Modulus(), Bytes(5000, 1));
    EXPECT_EQ(MessageOf([&] { key.StoreToFile(name); }), "Invalid Asymmetric Key");
    EXPECT_EQ(ReadAllBytes(name), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"key.rpr5"});

    const std::string missing = dir.File("missing.rp5");
    EXPECT_EQ(MessageOf([&] { loaded.LoadFromFile(missing); }), "Cannot open file " + missing);
    const std::string uncreatable = dir.File("no/such/folder.rp5");
    SmallPublicKey(key, 1);
    // The create error includes the system's message for the missing folder.
    EXPECT_EQ(MessageOf([&] { key.StoreToFile(uncreatable); }),
              "Cannot create file " + uncreatable + ": No such file or directory");
}

} // namespace
