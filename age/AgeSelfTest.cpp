/*
 * Supplies known-answer tests for the primitives the age code uses. Each table entry pairs a name
 * and a bytes-to-bytes function with an input and the expected output. The small wrappers fix the
 * other parameters of each published vector (key, nonce, additional data, salt, info, scalar), so
 * every primitive reduces to one input and one output. AgeKnownAnswers exposes the table as a
 * span.
 */
#include "age/AgeSelfTest.h"

#include "age/AgeCrypto.h"

#include <algorithm>
#include <numeric>

namespace age {

namespace {

using TBytes = TKnownAnswerBytes;

std::string_view Text(const TBytes& bytes) {
    // Lets byte vectors go to the APIs that take text views.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

template <std::size_t N> TBytes Out(const std::array<uint8_t, N>& bytes) {
    return {bytes.begin(), bytes.end()};
}

template <std::size_t N> Secret<N> SecretOf(const TBytes& bytes) {
    Secret<N> secret;
    // Copies at most N bytes; longer input is cut off at N.
    std::copy_n(bytes.begin(), std::min(N, bytes.size()), secret.data());
    return secret;
}

// RFC 8439, section 2.8.2: the sealed text is the cipher text followed by the tag.
constexpr char kChaChaPlain[] =
    "4c616469657320616e642047656e746c656d656e206f662074686520636c617373206f66202739393a2049662049"
    "20636f756c64206f6666657220796f75206f6e6c79206f6e652074697020666f7220746865206675747572652c20"
    "73756e73637265656e20776f756c642062652069742e";
constexpr char kChaChaSealed[] =
    "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92"
    "728b1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b"
    "4831d7bc3ff4def08e4b7a9de576d26586cec64b61161ae10b594f09e26a7e902ecbd0600691";
constexpr uint8_t kChaChaAad[] = {0x50, 0x51, 0x52, 0x53, 0xc0, 0xc1,
                                  0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7};
constexpr Nonce12 kChaChaNonce = {0x07, 0x00, 0x00, 0x00, 0x40, 0x41,
                                  0x42, 0x43, 0x44, 0x45, 0x46, 0x47};

ChaChaPoly ChaChaOfRfc8439() {
    Key32 key;
    // The key bytes run 0x80, 0x81, up to 0x9f.
    std::iota(key.begin(), key.end(), uint8_t{0x80});
    return ChaChaPoly(key.data());
}

std::string_view ChaChaAad() {
    return {reinterpret_cast<const char*>(kChaChaAad), sizeof kChaChaAad};
}

TBytes ChaChaSeal(const TBytes& plain) {
    // The output has room for the cipher text and the tag after it.
    TBytes sealed(plain.size() + kTagSize);
    ChaChaOfRfc8439().Seal(kChaChaNonce, plain.data(), plain.size(), sealed.data(), ChaChaAad());
    return sealed;
}

// A wrong tag gives no bytes, which no answer expects.
TBytes ChaChaOpen(const TBytes& sealed) {
    // min keeps an input shorter than the tag from wrapping the size; it gives an empty buffer.
    TBytes plain(sealed.size() - std::min(sealed.size(), kTagSize));
    if (!ChaChaOfRfc8439().Open(kChaChaNonce, sealed.data(), sealed.size(), plain.data(),
                                ChaChaAad()))
        return {};
    return plain;
}

// RFC 5869, test case A.1: the first 32 bytes of its output.
TBytes Hkdf(const TBytes& ikm) {
    const TBytes salt = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const TBytes info = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9};
    return Out(*HkdfSha256(ikm.data(), ikm.size(), Text(salt), Text(info)).bytes);
}

// RFC 4231, test case 2: the key "Jefe".
TBytes Hmac(const TBytes& data) {
    const TBytes key = {'J', 'e', 'f', 'e'};
    return Out(HmacSha256(key.data(), key.size(), Text(data)));
}

// RFC 7914, section 12, the first vector: empty salt, N = 16, r = 1, p = 1.
TBytes ScryptOfRfc7914(const TBytes& passphrase) {
    // Asks for 64 bytes, matching the two-part expected answer.
    return ScryptRaw(Text(passphrase), {}, 16, 1, 1, 64);
}

// RFC 7748, section 5.2, the first vector's scalar.
TBytes X25519OfRfc7748(const TBytes& peer) {
    const TBytes scalar = {0xa5, 0x46, 0xe3, 0x6b, 0xf0, 0x52, 0x7c, 0x9d, 0x3b, 0x16, 0x15,
                           0x4b, 0x82, 0x46, 0x5e, 0xdd, 0x62, 0x14, 0x4c, 0x0a, 0xc1, 0xfc,
                           0x5a, 0x18, 0x50, 0x6a, 0x22, 0x44, 0xba, 0x44, 0x9a, 0xc4};
    // Both the scalar and the peer go through SecretOf<32>, so a longer input is cut to 32 bytes.
    return Out(*X25519Shared(SecretOf<32>(scalar), SecretOf<32>(peer).data()).bytes);
}

// RFC 7748, section 6.1: Alice's secret and public key.
TBytes X25519PublicOf(const TBytes& scalar) {
    return Out(X25519Public(SecretOf<32>(scalar)));
}

// The opening entry reuses the sealing entry's strings in reverse, so it must undo exactly what
// sealing produced. The scrypt input is the empty string for the empty passphrase.
constexpr TKnownAnswer kAgeAnswers[] = {
    {"ChaCha20-Poly1305 sealing", ChaChaSeal, kChaChaPlain, kChaChaSealed},
    {"ChaCha20-Poly1305 opening", ChaChaOpen, kChaChaSealed, kChaChaPlain},
    {"HKDF-SHA-256", Hkdf, "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b",
     "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf"},
    {"HMAC-SHA-256", Hmac, "7768617420646f2079612077616e7420666f72206e6f7468696e673f",
     "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {"scrypt", ScryptOfRfc7914, "",
     "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
     "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906"},
    {"X25519", X25519OfRfc7748, "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
     "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
    {"X25519 public key", X25519PublicOf,
     "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
     "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"},
};

} // namespace

std::span<const TKnownAnswer> AgeKnownAnswers() {
    // The span views a static table, so it stays valid for the whole program.
    return kAgeAnswers;
}

} // namespace age
