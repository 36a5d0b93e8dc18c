// SHA3-256, SHA3-512, BLAKE2b-512 and XXH128: published answers, and every form next to the
// libraries' own one-shot calls.
#include "cipher/LbModernDigests.h"
#include "cipher/Lbclass.h"
#include "cipher/Lbutils.h"
#include "support/SeededRandom.h"
#include "support/TempDir.h"
#include "support/VectorFile.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <xxhash.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies a fixed-size digest into a byte vector, so digests of every algorithm compare with the
// vectors the libraries return.
template <typename Digest> Bytes AsBytes(const Digest& digest) {
    return {digest.begin(), digest.end()};
}

// The digest of `repeat` copies of `message` by Init, Update and Finalize, checked against the
// one-shot and string forms when it is fed once.
template <TModernDigest Algorithm> Bytes Incremental(const std::string& message, int repeat) {
    TModernContext<Algorithm> context;
    InitModern<Algorithm>(context);
    for (int i = 0; i < repeat; ++i)
        UpdateModern<Algorithm>(context, message.data(), static_cast<int32_t>(message.size()));
    TModernDigestBytes<Algorithm> digest;
    FinalizeModern<Algorithm>(context, digest);
    // Only a single feed can be checked against the one-shot and string forms, because those hash
    // the message exactly once.
    if (repeat == 1) {
        TModernDigestBytes<Algorithm> once, fromString;
        HashModern<Algorithm>(once, message.data(), message.size());
        StringHashModern<Algorithm>(fromString, message);
        EXPECT_EQ(once, digest);
        EXPECT_EQ(fromString, digest);
    }
    return AsBytes(digest);
}

// Every form of one algorithm over one message fed in the given pieces.
template <TModernDigest Algorithm>
std::vector<Bytes> EveryForm(const Bytes& message, const std::vector<std::size_t>& pieces,
                             const std::string& fileName) {
    // The pieces must add up to message.size(). The forms are returned in the order split,
    // one-shot, stream, file, component, and that position is the form index printed on failure.
    TModernContext<Algorithm> context;
    InitModern<Algorithm>(context);
    std::size_t at = 0;
    for (const std::size_t piece : pieces) {
        UpdateModern<Algorithm>(context, message.data() + at, static_cast<int32_t>(piece));
        at += piece;
    }
    TModernDigestBytes<Algorithm> split, once, stream, file, component;
    FinalizeModern<Algorithm>(context, split);
    HashModern<Algorithm>(once, message.data(), message.size());
    TMemoryStream memory;
    memory.WriteBuffer(message.data(), static_cast<int32_t>(message.size()));
    // The stream is rewound to 0 first, because stream hashing starts from the current position.
    memory.SetPosition(0);
    StreamHashModern<Algorithm>(stream, memory);
    FileHashModern<Algorithm>(file, fileName);
    TLbModernHash<Algorithm> hash;
    // The component hashes the file the caller has already written with the same message.
    hash.HashFile(fileName);
    hash.GetDigest(component);
    return {AsBytes(split), AsBytes(once), AsBytes(stream), AsBytes(file), AsBytes(component)};
}

Bytes LibcryptoDigest(const EVP_MD* md, const Bytes& message) {
    Bytes out(static_cast<std::size_t>(EVP_MD_size(md)));
    unsigned int size = 0;
    EVP_Digest(message.data(), message.size(), out.data(), &size, md, nullptr);
    return out;
}

Bytes LibxxhashDigest(const Bytes& message) {
    XXH128_canonical_t canonical;
    // The canonical form writes the 128-bit hash in big-endian byte order.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(message.data(), message.size()));
    return {std::begin(canonical.digest), std::end(canonical.digest)};
}

} // namespace

TEST(ModernDigests, PublishedVectors) {
    using Form = Bytes (*)(const std::string&, int);
    // Only these three algorithms have published answers here. forms.at throws std::out_of_range
    // for any other section name, which fails the test.
    const std::map<std::string, Form> forms = {
        {"SHA3-256", Incremental<TModernDigest::SHA3_256>},
        {"SHA3-512", Incremental<TModernDigest::SHA3_512>},
        {"BLAKE2b-512", Incremental<TModernDigest::BLAKE2b512>}};
    int checked = 0;
    for (const auto& v : ReadVectorFile("modern-digests.vec")) {
        const int repeat = v.Has("Repeat") ? std::stoi(v["Repeat"]) : 1;
        EXPECT_EQ(forms.at(v.section)(v["Text"], repeat), v.Hex("Out"))
            << v.section << " vector at line " << v.line;
        ++checked;
    }
    // Thirteen records are expected across the three sections.
    EXPECT_EQ(checked, 13);
}

// Random messages in random pieces, through every form, give the libraries' one-shot digests;
// XXH128 in the canonical byte order that xxhsum prints.
TEST(ModernDigests, EveryFormMatchesTheLibrariesOnRandomSplits) {
    TSeededRandom random;
    SCOPED_TRACE(random.Trace());
    TempDir dir;
    const std::string fileName = dir.File("message.bin");
    // XXH3 changes its method at 16, 128 and 240 bytes and works in 1024-byte stripes.
    std::vector<std::size_t> lengths = {0, 1, 16, 17, 128, 129, 240, 241, 1024, 1025, 70000};
    // Sixty random lengths below 5000 are added to the boundary lengths.
    for (int i = 0; i < 60; ++i)
        lengths.push_back(random() % 5000);
    for (const std::size_t length : lengths) {
        Bytes message(length);
        for (auto& b : message)
            b = static_cast<uint8_t>(random());
        // The file is rewritten for each length before the four EveryForm calls read it.
        WriteAllBytes(fileName, message);
        std::vector<std::size_t> pieces;
        for (std::size_t at = 0; at < length;) {
            // A piece may be zero bytes, and together the pieces cover exactly length bytes.
            pieces.push_back(std::min<std::size_t>(length - at, random() % 300));
            at += pieces.back();
        }
        const std::pair<std::vector<Bytes>, Bytes> cases[] = {
            {EveryForm<TModernDigest::SHA3_256>(message, pieces, fileName),
             LibcryptoDigest(EVP_sha3_256(), message)},
            {EveryForm<TModernDigest::SHA3_512>(message, pieces, fileName),
             LibcryptoDigest(EVP_sha3_512(), message)},
            {EveryForm<TModernDigest::BLAKE2b512>(message, pieces, fileName),
             LibcryptoDigest(EVP_blake2b512(), message)},
            {EveryForm<TModernDigest::XXH128>(message, pieces, fileName), LibxxhashDigest(message)},
        };
        // c indexes the algorithms in the order listed: 0 is SHA3-256, 1 is SHA3-512, 2 is
        // BLAKE2b-512 and 3 is XXH128.
        for (std::size_t c = 0; c < std::size(cases); ++c)
            for (std::size_t form = 0; form < cases[c].first.size(); ++form)
                ASSERT_EQ(cases[c].first[form], cases[c].second)
                    << "algorithm " << c << ", form " << form << ", length " << length;
    }
}

// A record serves again after Finalize, each time from the start.
TEST(ModernDigests, ContextsRestart) {
    TModernContext<TModernDigest::XXH128> xxh128;
    TModernContext<TModernDigest::BLAKE2b512> blake2b;
    TXXH128Digest first, second;
    TBLAKE2b512Digest third, fourth;
    // The same two contexts are initialized again on the second pass, so equal results show that
    // Init clears what Finalize left. The template argument is deduced from the context type.
    for (auto [digest, other] : {std::pair{&first, &third}, std::pair{&second, &fourth}}) {
        InitModern(xxh128);
        InitModern(blake2b);
        UpdateModern(xxh128, "abc", 3);
        UpdateModern(blake2b, "abc", 3);
        FinalizeModern(xxh128, *digest);
        FinalizeModern(blake2b, *other);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(third, fourth);
    // XXH128 of abc must also match the library's canonical bytes.
    EXPECT_EQ(AsBytes(first), LibxxhashDigest({'a', 'b', 'c'}));
}
