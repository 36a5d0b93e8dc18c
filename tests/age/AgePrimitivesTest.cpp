/*
 * Checks the age module's cryptographic primitives against published test vectors read from
 * age-primitives.vec, with one section per primitive. Section picks a primitive's records out of
 * the file, and the small helpers turn each record's hex fields into byte vectors, text or fixed
 * arrays before the primitive's output is compared. The tests also check three other things: a
 * flipped tag bit makes Open fail, a zero X25519 share throws EAgeError, and the format's example
 * identity and recipient survive parsing and re-encoding.
 */
#include "age/AgeCrypto.h"
#include "age/AgeError.h"
#include "age/AgeKeys.h"
#include "support/VectorFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Reads the whole vector file on each call and keeps only the records of one section, so each test
// reads it once. The EXPECT_FALSE stops a misspelled or missing section from passing vacuously
// with zero iterations.
std::vector<VectorRecord> Section(const std::string& name) {
    std::vector<VectorRecord> records;
    for (auto& record : ReadVectorFile("age-primitives.vec"))
        if (record.section == name)
            records.push_back(record);
    EXPECT_FALSE(records.empty()) << name;
    return records;
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

template <std::size_t N> std::vector<uint8_t> Vector(const std::array<uint8_t, N>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The hex must decode to at most 32 bytes, because std::copy writes through data() with no bound.
// The vectors supply exactly 64 hex digits.
age::Secret<32> SecretOf(const std::string& hex) {
    age::Secret<32> secret;
    const auto bytes = FromHex(hex);
    std::copy(bytes.begin(), bytes.end(), secret.data());
    return secret;
}

TEST(AgePrimitives, ChaCha20Poly1305MatchesRfc8439) {
    for (const auto& record : Section("ChaCha20-Poly1305")) {
        const auto key = FromHex(record["Key"]);
        const auto nonceBytes = FromHex(record["Nonce"]);
        age::Nonce12 nonce{};
        std::copy(nonceBytes.begin(), nonceBytes.end(), nonce.begin());
        const std::string aad = Text(FromHex(record["AAD"]));
        const auto plain = FromHex(record["Plain"]);
        const auto sealed = FromHex(record["Sealed"]);

        age::ChaChaPoly cipher(key.data());
        // Seal writes the ciphertext and then the tag, so the buffer needs kTagSize bytes beyond
        // the plaintext. The result must then equal the whole Sealed field.
        std::vector<uint8_t> out(plain.size() + age::kTagSize);
        cipher.Seal(nonce, plain.data(), plain.size(), out.data(), aad);
        EXPECT_EQ(out, sealed);

        std::vector<uint8_t> opened(plain.size());
        ASSERT_TRUE(cipher.Open(nonce, sealed.data(), sealed.size(), opened.data(), aad));
        EXPECT_EQ(opened, plain);
        auto damaged = sealed;
        // Flipping the low bit of the last byte corrupts the Poly1305 tag, so Open must report
        // failure and not return plaintext.
        damaged.back() ^= 1;
        EXPECT_FALSE(cipher.Open(nonce, damaged.data(), damaged.size(), opened.data(), aad));
    }
}

TEST(AgePrimitives, HkdfSha256MatchesRfc5869) {
    for (const auto& record : Section("HKDF-SHA-256")) {
        const auto ikm = FromHex(record["IKM"]);
        const auto okm = age::HkdfSha256(ikm.data(), ikm.size(), Text(FromHex(record["Salt"])),
                                         Text(FromHex(record["Info"])));
        const auto expected = FromHex(record["OKM"]);
        // Only the first 32 bytes of the expected OKM are compared, because HkdfSha256 yields a
        // fixed 32-byte key. A vector with a 42-byte OKM therefore checks its 32-byte prefix.
        EXPECT_EQ(Vector(*okm.bytes), std::vector<uint8_t>(expected.begin(), expected.begin() + 32))
            << "line " << record.line;
    }
}

TEST(AgePrimitives, ScryptMatchesRfc7914) {
    for (const auto& record : Section("scrypt")) {
        const auto dk = FromHex(record["DK"]);
        // The passphrase and salt are passed as plain text, not hex. N is parsed as 64-bit while r
        // and p are 32-bit, and the requested length is taken from the expected key, so each
        // vector sets its own output size.
        EXPECT_EQ(age::ScryptRaw(record["Passphrase"], record["Salt"], std::stoull(record["N"]),
                                 static_cast<uint32_t>(std::stoul(record["r"])),
                                 static_cast<uint32_t>(std::stoul(record["p"])), dk.size()),
                  dk)
            << "line " << record.line;
    }
}

TEST(AgePrimitives, X25519MatchesRfc7748) {
    for (const auto& record : Section("X25519")) {
        const auto scalar = SecretOf(record["Scalar"]);
        const auto expected = FromHex(record["Out"]);
        // A record without Peer tests public-key derivation from the scalar. A record with Peer
        // tests the Diffie-Hellman output against that peer's public value.
        if (record["Peer"].empty()) {
            EXPECT_EQ(Vector(age::X25519Public(scalar)), expected) << "line " << record.line;
        } else {
            const auto peer = FromHex(record["Peer"]);
            EXPECT_EQ(Vector(*age::X25519Shared(scalar, peer.data()).bytes), expected)
                << "line " << record.line;
        }
    }
}

TEST(AgePrimitives, X25519RefusesALowOrderShare) {
    // The scalar is 32 bytes of 0x11, and any scalar would do. A zero u-coordinate gives a zero
    // product, which X25519Shared must refuse by throwing.
    const auto scalar = SecretOf(std::string(64, '1'));
    const std::array<uint8_t, 32> zero{};
    EXPECT_THROW(age::X25519Shared(scalar, zero.data()), age::EAgeError);
}

TEST(AgePrimitives, TheFormatsExampleIdentityGivesItsRecipient) {
    for (const auto& record : Section("age X25519 example")) {
        const auto identity = age::X25519Identity::Parse(record["Identity"]);
        EXPECT_EQ(identity.Encode(), record["Identity"]);
        EXPECT_EQ(identity.ToRecipient().Encode(), record["Recipient"]);
        EXPECT_EQ(age::X25519Recipient::Parse(record["Recipient"]).Encode(), record["Recipient"]);
    }
}

} // namespace
