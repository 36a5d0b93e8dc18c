#include "cipher/LbSelfTest.h"

#include "cipher/LbBlowfish.h"
#include "cipher/LbDES.h"
#include "cipher/LbDigests.h"
#include "cipher/LbModernDigests.h"
#include "cipher/LbRijndael.h"
#include "cipher/Lbbigint.h"
#include "cipher/Lbutils.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>

namespace {

using TBytes = TKnownAnswerBytes;

TBytes FromHex(const char* hex) {
    TBytes bytes(std::strlen(hex) / 2);
    HexToBuffer(hex, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

template <typename Key> Key KeyFromHex(const char* hex) {
    Key key{};
    HexToBuffer(hex, key.data(), static_cast<uint32_t>(key.size()));
    return key;
}

// ---- block ciphers, through the block runs the stream routines use ----

// The key 00 01 02 ... 0F of FIPS 197, appendix C.1.
TKey128 SequentialKey() {
    TKey128 key;
    std::iota(key.begin(), key.end(), uint8_t{0});
    return key;
}

// The input's whole blocks, run in place by the given routine.
template <typename Run> TBytes RunInPlace(const TBytes& input, std::size_t blockSize, Run run) {
    TBytes blocks = input;
    run(blocks.data(), blocks.size() / blockSize);
    return blocks;
}

TBytes Blowfish(const TBytes& input, bool encrypt) {
    TBFContext context;
    InitEncryptBF(SequentialKey(), context);
    return RunInPlace(input, 8, [&](uint8_t* data, std::size_t blocks) {
        EncryptBFBlocks(context, data, blocks, encrypt);
    });
}

TBytes DES(const TBytes& input, bool encrypt) {
    TDESContext context;
    InitEncryptDES(KeyFromHex<TKey64>("0123456789ABCDEF"), context, encrypt);
    return RunInPlace(input, 8, [&](uint8_t* data, std::size_t blocks) {
        EncryptDESBlocks(context, data, blocks);
    });
}

TBytes TripleDES(const TBytes& input, bool encrypt) {
    TTripleDESContext context;
    InitEncryptTripleDES(KeyFromHex<TKey128>("0123456789ABCDEFFEDCBA9876543210"), context, encrypt);
    return RunInPlace(input, 8, [&](uint8_t* data, std::size_t blocks) {
        EncryptTripleDESBlocks(context, data, blocks);
    });
}

TBytes AES128(const TBytes& input, bool encrypt) {
    const TKey128 key = SequentialKey();
    TRDLContext context;
    InitEncryptRDL(key.data(), static_cast<int32_t>(key.size()), context, encrypt);
    return RunInPlace(input, 16, [&](uint8_t* data, std::size_t blocks) {
        EncryptRDLBlocks(context, data, blocks);
    });
}

// ---- digests ----

template <typename Digest, void (*Hash)(Digest&, const void*, int32_t)>
TBytes DigestOf(const TBytes& input) {
    Digest digest;
    Hash(digest, input.data(), static_cast<int32_t>(input.size()));
    return {digest.begin(), digest.end()};
}

template <TModernDigest Algorithm> TBytes ModernDigestOf(const TBytes& input) {
    TModernDigestBytes<Algorithm> digest;
    HashModern<Algorithm>(digest, input.data(), input.size());
    return {digest.begin(), digest.end()};
}

TBytes LMD(const TBytes& input) {
    TBytes digest(16);
    HashLMD(digest.data(), static_cast<int32_t>(digest.size()), input.data(),
            static_cast<int32_t>(input.size()));
    return digest;
}

TBytes ELF(const TBytes& input) {
    int32_t hash = 0;
    HashELF(hash, input.data(), static_cast<int32_t>(input.size()));
    const auto value = static_cast<uint32_t>(hash);
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

// ---- RSA: the textbook key n = 61 * 53 = 3233, e = 17, d = 2753; numbers big-endian ----

TBytes RSATextbook(const TBytes& input, uint32_t exponent) {
    const TBytes digits(input.rbegin(), input.rend());
    TLbBigInt value(8), power(8), modulus(8);
    value.CopyBuffer(digits.data(), static_cast<int32_t>(digits.size()));
    power.CopyDWord(exponent);
    modulus.CopyDWord(3233);
    value.PowerAndMod(power, modulus);
    value.Trim();
    const uint8_t* result = value.GetIntBuf();
    return {std::make_reverse_iterator(result + value.GetSize()),
            std::make_reverse_iterator(result)};
}

// The library's Blowfish is its own (each round takes F of the entry halves), so published
// Blowfish vectors do not apply: its answer was worked from the algorithm over the published
// initial tables, apart from this code. DES: FIPS 81, appendix B. Triple DES (two keys, EDE):
// OpenSSL's DES test suite. AES-128: FIPS 197, appendix C.1. MD5: RFC 1321, A.5. SHA-1,
// SHA-256, SHA-512: FIPS 180, the "abc" examples. SHA3-256, SHA3-512: FIPS 202's "abc"
// examples. BLAKE2b: RFC 7693, appendix A. XXH128: what xxhsum -H2 prints for "abc" (the
// format's own tool; it publishes no vector). LMD: the reference digest published with it.
// ELF: the System V ABI's hash, worked by hand. RSA: the textbook example, m = 65, c = 2790.
constexpr TKnownAnswer kLibraryAnswers[] = {
    {"Blowfish encryption", [](const TBytes& in) { return Blowfish(in, true); }, "0011223344556677",
     "7E6D965A673A84FD"},
    {"Blowfish decryption", [](const TBytes& in) { return Blowfish(in, false); },
     "7E6D965A673A84FD", "0011223344556677"},
    {"DES encryption", [](const TBytes& in) { return DES(in, true); }, "4E6F772069732074",
     "3FA40E8A984D4815"},
    {"DES decryption", [](const TBytes& in) { return DES(in, false); }, "3FA40E8A984D4815",
     "4E6F772069732074"},
    {"Triple DES encryption", [](const TBytes& in) { return TripleDES(in, true); },
     "0123456789ABCDE7", "7F1D0A77826B8AFF"},
    {"Triple DES decryption", [](const TBytes& in) { return TripleDES(in, false); },
     "7F1D0A77826B8AFF", "0123456789ABCDE7"},
    {"AES-128 encryption", [](const TBytes& in) { return AES128(in, true); },
     "00112233445566778899AABBCCDDEEFF", "69C4E0D86A7B0430D8CDB78070B4C55A"},
    {"AES-128 decryption", [](const TBytes& in) { return AES128(in, false); },
     "69C4E0D86A7B0430D8CDB78070B4C55A", "00112233445566778899AABBCCDDEEFF"},
    {"MD5", DigestOf<TMD5Digest, HashMD5>, "616263", "900150983CD24FB0D6963F7D28E17F72"},
    {"SHA-1", DigestOf<TSHA1Digest, HashSHA1>, "616263",
     "A9993E364706816ABA3E25717850C26C9CD0D89D"},
    {"SHA-256", DigestOf<TSHA256Digest, HashSHA256>, "616263",
     "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
    {"SHA-512", DigestOf<TSHA512Digest, HashSHA512>, "616263",
     "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
     "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
    {"SHA3-256", ModernDigestOf<TModernDigest::SHA3_256>, "616263",
     "3A985DA74FE225B2045C172D6BD390BD855F086E3E9D525B46BFE24511431532"},
    {"SHA3-512", ModernDigestOf<TModernDigest::SHA3_512>, "616263",
     "B751850B1A57168A5693CD924B6B096E08F621827444F70D884F5D0240D2712E"
     "10E116E9192AF3C91A7EC57647E3934057340B4CF408D5A56592F8274EEC53F0"},
    {"BLAKE2b", ModernDigestOf<TModernDigest::BLAKE2b512>, "616263",
     "BA80A53F981C4D0D6A2797B69F12F6E94C212F14685AC4B74B12BB6FDBFFA2D1"
     "7D87C5392AAB792DC252D5DE4533CC9518D38AA8DBF1925AB92386EDD4009923"},
    {"XXH128", ModernDigestOf<TModernDigest::XXH128>, "616263", "06B05AB6733A618578AF5F94892F3950"},
    {"LMD", LMD, "616263", "2AA17BAA76A4C4CD4B73A5F934B4CC1A"},
    {"ELF", ELF, "616263", "00006783"},
    {"RSA public exponentiation", [](const TBytes& in) { return RSATextbook(in, 17); }, "41",
     "0AE6"},
    {"RSA private exponentiation", [](const TBytes& in) { return RSATextbook(in, 2753); }, "0AE6",
     "41"},
};

bool Agrees(const TKnownAnswer& answer) {
    try {
        return answer.compute(FromHex(answer.input)) == FromHex(answer.expected);
    } catch (...) {
        return false;
    }
}

} // namespace

std::span<const TKnownAnswer> LibraryKnownAnswers() {
    return kLibraryAnswers;
}

std::vector<std::string> FailedPrimitives(std::span<const TKnownAnswer> answers) {
    std::vector<std::string> failed;
    for (const TKnownAnswer& answer : answers)
        if (!Agrees(answer))
            failed.emplace_back(answer.primitive);
    return failed;
}

std::vector<std::string> FailedPrimitivesOf(std::span<const TKnownAnswer> answers,
                                            std::span<const std::string> chosen) {
    std::vector<std::string> failed;
    for (const TKnownAnswer& answer : answers)
        if (std::ranges::find(chosen, answer.primitive) != chosen.end() && !Agrees(answer))
            failed.emplace_back(answer.primitive);
    return failed;
}
