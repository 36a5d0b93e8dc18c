/*
 * Exercises TLbRSA, the component that wraps a public and a private TLbRSAKey. It covers the
 * defaults, output sizing through the TLbCipher interface, key generation with its OnProgress
 * handler, and string, buffer and file round trips with a generated pair. Generation reports
 * progress to the handler. The handler may abort, which leaves both keys without numbers. Any
 * failure during generation comes out as the single message "RSA key pair failure".
 */
#include "BigIntSupport.h"
#include "cipher/Lbrsa.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(RsaComponent, NewComponent) {
    TLbRSA rsa;
    EXPECT_EQ(rsa.KeySize(), aks512);
    EXPECT_EQ(rsa.PrimeTestIterations(), 20);
    EXPECT_EQ(rsa.PublicKey().KeySize(), aks512);
    EXPECT_EQ(rsa.PrivateKey().GetModulusAsString(), "");
    EXPECT_FALSE(rsa.OnProgress());
    TLbCipher& cipher = rsa;
    // At 512 bits each 64-byte cipher block carries up to 53 plain bytes, so 100 and 106 bytes
    // need two blocks and 107 bytes need three.
    EXPECT_EQ(cipher.OutBufSizeNeeded(100), 128u);
    EXPECT_EQ(cipher.OutBufSizeNeeded(0), 0u) << "though encrypting nothing writes one block";
    EXPECT_EQ(cipher.OutBufSizeNeeded(106), 128u);
    EXPECT_EQ(cipher.OutBufSizeNeeded(107), 192u);
    rsa.SetKeySize(aks128);
    // At 128 bits a 16-byte block carries 5 bytes. 4294967295 bytes would then need 858993459
    // blocks of 16, about 13.7 billion bytes, so the size is expected to saturate at the 32-bit
    // maximum.
    EXPECT_EQ(cipher.OutBufSizeNeeded(0xFFFFFFFFu), 0xFFFFFFFFu) << "wider than 32 bits";
}

TEST(RsaComponent, KeySizeAppliesToBothKeysAndKeepsTheirNumbers) {
    TLbRSA rsa;
    rsa.GenerateKeyPair();
    const std::string modulus = rsa.PublicKey().GetModulusAsString();
    rsa.SetKeySize(aks1024);
    EXPECT_EQ(rsa.PublicKey().KeySize(), aks1024);
    EXPECT_EQ(rsa.PrivateKey().KeySize(), aks1024);
    EXPECT_EQ(rsa.PublicKey().GetModulusAsString(), modulus);
}

TEST(RsaComponent, GeneratesPairsThatEncryptAndDecrypt) {
    TLbRSA rsa;
    rsa.SetKeySize(aks256);
    rsa.PublicKey().SetPassphrase("gone after generation");
    int progress = 0;
    rsa.SetOnProgress([&](TComponent* sender, bool& abort) {
        EXPECT_EQ(sender, &rsa);
        EXPECT_FALSE(abort);
        ++progress;
    });
    rsa.GenerateKeyPair();
    // Progress is reported at least twice, which fits one report for each of the two primes.
    EXPECT_GE(progress, 2);
    EXPECT_EQ(rsa.PublicKey().KeySize(), aks256);
    // Generation replaces the keys and drops the passphrase that was set before it.
    EXPECT_EQ(rsa.PublicKey().Passphrase(), "");
    EXPECT_EQ(rsa.PublicKey().Modulus().GetSize(), 32);
    EXPECT_EQ(rsa.PrivateKey().GetModulusAsString(), rsa.PublicKey().GetModulusAsString());

    const std::string text("Attack at dawn, bring \x00 and \xFF bytes", 35);
    EXPECT_EQ(rsa.DecryptString(rsa.EncryptString(text)), text);

    const Bytes plain(50, 0x61);
    Bytes cipher(rsa.OutBufSizeNeeded(50)), back(50);
    // 50 bytes at 21 plain bytes per 32-byte block need three blocks, which is 96 bytes.
    ASSERT_EQ(rsa.EncryptBuffer(plain.data(), 50, cipher.data()), 96u);
    ASSERT_EQ(rsa.DecryptBuffer(cipher.data(), 96, back.data()), 50u);
    EXPECT_EQ(back, plain);

    TempDir dir;
    WriteAllBytes(dir.File("in"), plain);
    rsa.EncryptFile(dir.File("in"), dir.File("in.rsa"));
    rsa.DecryptFile(dir.File("in.rsa"), dir.File("out"));
    EXPECT_EQ(ReadAllBytes(dir.File("out")), plain);
}

TEST(RsaComponent, AbortFromOnProgressLeavesKeysWithoutValues) {
    TLbRSA rsa;
    int calls = 0;
    rsa.SetOnProgress([&](TComponent*, bool& abort) {
        ++calls;
        abort = true;
    });
    rsa.GenerateKeyPair();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rsa.PublicKey().GetModulusAsString(), "");
    EXPECT_EQ(rsa.PrivateKey().GetModulusAsString(), "");
}

TEST(RsaComponent, AnyFailureBecomesKeyPairFailure) {
    TLbRSA rsa;
    rsa.SetKeySize(aks128);
    rsa.SetOnProgress([](TComponent*, bool&) { throw std::runtime_error("handler failed"); });
    EXPECT_EQ(MessageOf([&] { rsa.GenerateKeyPair(); }), "RSA key pair failure");
    // A failed generation keeps the chosen key size but leaves the keys without a modulus.
    EXPECT_EQ(rsa.PublicKey().KeySize(), aks128);
    EXPECT_EQ(rsa.PrivateKey().GetModulusAsString(), "");
}

} // namespace
