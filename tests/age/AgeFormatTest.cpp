/*
 * Tests the age file format through the AgeEncrypted and AgeDecrypted helpers. They cover round
 * trips at chunk boundaries in binary and armored form, which identities can open a file, scrypt
 * passphrases and the rule that a passphrase stands alone, and the strict PEM armor that still
 * tolerates whitespace. They also cover the global progress hook, including cancelling by raising
 * from it.
 */
#include "age/AgeError.h"
#include "age/AgeFile.h"
#include "cipher/Lbproc.h"
#include "tests/age/AgeSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using age::ScryptIdentity;
using age::ScryptRecipient;
using age::X25519Identity;

// A low work factor keeps the passphrase tests fast; the rules do not depend on it.
constexpr int kTestWorkFactor = 10;

// Fresh X25519 identities for each test, with the recipients derived from them.
struct Keys {
    X25519Identity alice = X25519Identity::Generate();
    X25519Identity bob = X25519Identity::Generate();
    age::X25519Recipient aliceRecipient = alice.ToRecipient();
    age::X25519Recipient bobRecipient = bob.ToRecipient();
};

TEST(AgeFormat, RoundTripsAtTheChunkBoundariesInBothEncodings) {
    Keys keys;
    for (const std::size_t size :
         std::initializer_list<std::size_t>{0, 1, 65535, 65536, 65537, 3 * 65536, 3 * 65536 + 7}) {
        for (const bool armor : {false, true}) {
            const std::string plain = PatternBytes(size);
            const std::string file = AgeEncrypted(plain, {&keys.aliceRecipient}, armor);
            // Each chunk adds its tag: the payload size is exact.
            if (!armor) {
                // An empty file still has one chunk; otherwise each chunk holds 65536 bytes, so
                // 65537 bytes take 2 chunks.
                const std::size_t chunks = size == 0 ? 1 : (size + 65535) / 65536;
                // After "\n---" come 49 bytes: the rest of the MAC line and its newline. Then come
                // a 16-byte nonce and a 16-byte tag per chunk, so 65537 bytes give 16 + 65537 +
                // 32.
                EXPECT_EQ(file.size() - file.find("\n---") - 49, 16 + size + 16 * chunks);
            }
            EXPECT_EQ(AgeDecrypted(file, {&keys.alice}), plain) << size << " armor " << armor;
        }
    }
}

TEST(AgeFormat, EveryRecipientOpensAndOthersDoNot) {
    Keys keys;
    const std::string file = AgeEncrypted("to both", {&keys.aliceRecipient, &keys.bobRecipient});
    EXPECT_EQ(AgeDecrypted(file, {&keys.alice}), "to both");
    EXPECT_EQ(AgeDecrypted(file, {&keys.bob}), "to both");
    const X25519Identity stranger = X25519Identity::Generate();
    // A stranger alone raises EAgeNoMatch; with a matching identity later in the list, the file
    // still opens.
    EXPECT_THROW(AgeDecrypted(file, {&stranger}), age::EAgeNoMatch);
    EXPECT_EQ(AgeDecrypted(file, {&stranger, &keys.bob}), "to both");
}

TEST(AgeFormat, PassphraseRoundTripAndWrongPassphrase) {
    const ScryptRecipient recipient("correct horse", kTestWorkFactor);
    const std::string file = AgeEncrypted("secret", {&recipient});
    EXPECT_NE(file.find("-> scrypt "), std::string::npos);
    const ScryptIdentity right("correct horse"), wrong("battery staple");
    EXPECT_EQ(AgeDecrypted(file, {&right}), "secret");
    try {
        AgeDecrypted(file, {&wrong});
        FAIL() << "a wrong passphrase opened the file";
    } catch (const age::EAgeNoMatch& error) {
        EXPECT_STREQ(error.what(), "no identity matches: wrong passphrase");
    }
}

TEST(AgeFormat, APassphraseIsNeverMixedWithOtherRecipients) {
    Keys keys;
    const ScryptRecipient recipient("pw", kTestWorkFactor);
    // Mixing an scrypt recipient with any other recipient must be refused at encryption.
    EXPECT_THROW(AgeEncrypted("x", {&recipient, &keys.aliceRecipient}), age::EAgeError);
}

TEST(AgeFormat, ArmorIsStrictPemInLinesOf64) {
    Keys keys;
    const std::string armored = AgeEncrypted(PatternBytes(1000), {&keys.aliceRecipient}, true);
    EXPECT_EQ(armored.rfind("-----BEGIN AGE ENCRYPTED FILE-----\n", 0), 0u);
    EXPECT_TRUE(armored.ends_with("\n-----END AGE ENCRYPTED FILE-----\n"));
    std::size_t start = armored.find('\n') + 1;
    std::vector<std::size_t> lengths;
    // Gathers each line's length after the begin line; the last entry is the end line, which is
    // dropped next.
    for (std::size_t end; (end = armored.find('\n', start)) != std::string::npos; start = end + 1)
        lengths.push_back(end - start);
    lengths.pop_back(); // the end line
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
        EXPECT_EQ(lengths[i], 64u);
    EXPECT_LE(lengths.back(), 64u);
    // Whitespace around the block and CR LF line ends are accepted.
    std::string loose = "\n  \r\n" + armored + "\n\t\n";
    // Puts a CR before each LF; the step of 2 moves past both the inserted CR and the LF it
    // precedes.
    for (std::size_t at = 0; (at = loose.find('\n', at)) != std::string::npos; at += 2)
        loose.insert(at, "\r");
    EXPECT_EQ(AgeDecrypted(loose, {&keys.alice}), PatternBytes(1000));
    // So is an end line that ends the input without a line break.
    EXPECT_EQ(AgeDecrypted(armored.substr(0, armored.size() - 1), {&keys.alice}),
              PatternBytes(1000));
}

TEST(AgeFormat, ProgressReachesTheLibraryHookAndAHookThatRaisesCancels) {
    Keys keys;
    // Static so that the captureless lambda below can reach it; cleared because it outlives each
    // run.
    static std::vector<int32_t> positions;
    positions.clear();
    LbProgressSize = 65536;
    LbOnProgress = [](int32_t position, int32_t) { positions.push_back(position); };
    const std::string plain = PatternBytes(5 * 65536);
    const std::string file = AgeEncrypted(plain, {&keys.aliceRecipient});
    // With a step of 65536 over five chunks, the hook must be called six times, and the last call
    // reports the full size.
    EXPECT_EQ(positions.size(), 6u);
    EXPECT_EQ(positions.back(), 5 * 65536);

    // Raising once past the first chunk must abort decryption with that exception, leaving less
    // than the whole plain text written.
    LbOnProgress = [](int32_t position, int32_t) {
        if (position > 65536)
            throw std::runtime_error("Cancelled");
    };
    TMemoryStream in, out;
    in.WriteBuffer(file.data(), static_cast<int32_t>(file.size()));
    in.SetPosition(0);
    EXPECT_THROW(age::AgeDecryptStream(in, out, {&keys.alice}), std::runtime_error);
    EXPECT_LT(out.Size(), 5 * 65536);
    // The hook and step are globals, so they are restored to no hook and 64 for later tests.
    LbOnProgress = nullptr;
    LbProgressSize = 64;
}

} // namespace
