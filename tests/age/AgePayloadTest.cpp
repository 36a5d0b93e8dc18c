// The payload sealed and opened on every core: the same bytes as libcrypto sealing one chunk
// after another, files the age command opens and writes, and a damaged chunk that stops the
// file where it is, whichever way the output goes (in order to a stream, or placed in a file).

#include "age/AgeError.h"
#include "age/AgeFile.h"
#include "cipher/Lbproc.h"
#include "tests/age/AgeSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// age's chunk size in plain-text bytes; each sealed chunk adds a 16-byte tag.
constexpr std::size_t kChunk = 65536;
// More chunks than the workers take in two batches, and a ragged end.
constexpr std::size_t kFewMiB = 3 * 1024 * 1024 + 12345;

std::string FileBytes(const std::string& name) {
    TMemoryStream bytes;
    // Reads the whole file through a memory stream and returns its bytes as a string.
    bytes.LoadFromFile(name);
    return BytesOf(bytes);
}

void WriteFileBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// Where a binary file's payload nonce starts: after the MAC line.
std::size_t PayloadStart(const std::string& file) {
    // The header ends with the line starting "--- "; the payload begins after that line's newline,
    // with its 16-byte nonce first.
    return file.find('\n', file.find("\n--- ") + 1) + 1;
}

const unsigned char* Unsigned(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The payload as libcrypto alone seals it, one chunk after another: HKDF-SHA-256 of the file
// key salted with the nonce, then ChaCha20-Poly1305 under counter-and-flag nonces.
std::string SerialPayload(const age::FileKey& fileKey, const std::string& nonce,
                          const std::string& plain) {
    // The key is derived once per file; the info string "payload" is the 7 bytes passed below.
    unsigned char key[32];
    EVP_KDF* hkdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* kdf = EVP_KDF_CTX_new(hkdf);
    char digest[] = "SHA256", info[] = "payload";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<uint8_t*>(fileKey.data()),
                                          fileKey.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(nonce.data()),
                                          nonce.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info, 7),
        OSSL_PARAM_construct_end()};
    EXPECT_EQ(EVP_KDF_derive(kdf, key, sizeof key, params), 1);
    EVP_KDF_CTX_free(kdf);
    EVP_KDF_free(hkdf);

    std::string payload = nonce;
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    std::size_t offset = 0;
    // The loop runs at least once, so an empty plain text yields one final chunk that is just a
    // 16-byte tag.
    for (uint64_t counter = 0;; ++counter) {
        // A chunk is full until the remainder; exactly 65536 bytes make one final chunk, not a
        // full chunk followed by an empty one.
        const std::size_t size = std::min(kChunk, plain.size() - offset);
        const bool last = offset + size == plain.size();
        // Bytes 3 to 10 hold the 64-bit counter big-endian, bytes 0 to 2 stay zero, and byte 11
        // flags the final chunk: the second of three chunks has byte 10 = 1 and flag 0.
        unsigned char chunkNonce[12] = {};
        for (int i = 0; i < 8; ++i)
            chunkNonce[10 - i] = static_cast<unsigned char>(counter >> (8 * i));
        chunkNonce[11] = last ? 1 : 0;
        std::string sealed(size + 16, '\0');
        auto* out = reinterpret_cast<unsigned char*>(sealed.data());
        int length = 0;
        EVP_EncryptInit_ex(cipher, EVP_chacha20_poly1305(), nullptr, key, chunkNonce);
        EVP_EncryptUpdate(cipher, out, &length, Unsigned(plain) + offset, static_cast<int>(size));
        EVP_EncryptFinal_ex(cipher, out + length, &length);
        // The tag is written right after the ciphertext, so each sealed chunk is size + 16 bytes.
        EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_AEAD_GET_TAG, 16, out + size);
        payload += sealed;
        offset += size;
        if (last)
            break;
    }
    EVP_CIPHER_CTX_free(cipher);
    return payload;
}

struct Keys {
    age::X25519Identity identity = age::X25519Identity::Generate();
    age::X25519Recipient recipient = identity.ToRecipient();
};

// Writes in uneven pieces, so chunks and batches fill across calls.
void WriteInPieces(age::AgeWriter& writer, const std::string& plain) {
    // Pieces grow by 7919 from 1000 bytes (1000, 8919, 16838, ...), so writes straddle chunk and
    // batch boundaries; the last piece is cut to what remains.
    for (std::size_t done = 0, piece = 1000; done < plain.size(); done += piece, piece += 7919)
        writer.WriteBuffer(plain.data() + done,
                           static_cast<int32_t>(std::min(piece, plain.size() - done)));
    writer.Finish();
}

TEST(AgePayload, SealsAndOpensTheBytesOfOneChunkAfterAnotherInStreamsAndFiles) {
    Keys keys;
    TempDir dir;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 16 * kChunk, kFewMiB}) {
        const std::string plain = PatternBytes(size);
        TMemoryStream memory;
        age::AgeWriter toMemory(memory, {&keys.recipient}, false);
        WriteInPieces(toMemory, plain);
        const std::string streamed = BytesOf(memory);
        age::FileKey placedKey;
        {
            TFileStream file(dir.File("placed.age"), fmCreate);
            age::AgeWriter toFile(file, {&keys.recipient}, false);
            WriteInPieces(toFile, plain);
            // The key is taken while the writer lives, so the payload can be rebuilt from it
            // below.
            placedKey = toFile.Key();
            // The stream stands after the chunks the workers placed: the next byte follows them.
            EXPECT_EQ(file.Position(), file.Size());
            // The '!' must come out as the file's last byte, which proves the stream stood at the
            // end; it is then stripped and the file rewritten without it.
            file.WriteBuffer("!", 1);
        }
        std::string placed = FileBytes(dir.File("placed.age"));
        ASSERT_EQ(placed.back(), '!');
        placed.pop_back();
        WriteFileBytes(dir.File("placed.age"), placed);
        // Both the placed and the streamed payload must equal the serial reference sealed with the
        // same key and the file's own nonce.
        EXPECT_TRUE(placed.substr(PayloadStart(placed)) ==
                    SerialPayload(placedKey, placed.substr(PayloadStart(placed), 16), plain))
            << size;
        const std::size_t start = PayloadStart(streamed);
        EXPECT_TRUE(streamed.substr(start) ==
                    SerialPayload(toMemory.Key(), streamed.substr(start, 16), plain))
            << size;

        EXPECT_EQ(AgeDecrypted(placed, {&keys.identity}), plain) << size;
        age::AgeDecryptFile(dir.File("placed.age"), dir.File("placed"), {&keys.identity});
        EXPECT_EQ(FileBytes(dir.File("placed")), plain) << size;
    }
}

TEST(AgePayload, TheAgeCommandOpensOurFilesAndWeOpenItsFiles) {
    Keys keys;
    TempDir dir;
    const std::string plain = PatternBytes(kFewMiB);
    WriteFileBytes(dir.File("plain"), plain);
    WriteFileBytes(dir.File("key"), keys.identity.Encode() + "\n");
    const std::string in = "cd " + dir.Path().string() + " && ";

    age::AgeEncryptFile(dir.File("plain"), dir.File("ours.age"), {&keys.recipient}, false);
    // Needs the age command on the PATH; the cd makes the relative names resolve inside the
    // temporary directory.
    ASSERT_EQ(std::system((in + "age -d -i key -o theirs-opened ours.age").c_str()), 0);
    EXPECT_EQ(FileBytes(dir.File("theirs-opened")), plain);

    ASSERT_EQ(
        std::system((in + "age -r " + keys.recipient.Encode() + " -o theirs.age plain").c_str()),
        0);
    age::AgeDecryptFile(dir.File("theirs.age"), dir.File("ours-opened"), {&keys.identity});
    EXPECT_EQ(FileBytes(dir.File("ours-opened")), plain);
}

// What each way of reading releases before a damaged file fails, and the failure.
struct Released {
    std::string bytes;
    std::string error;
};

template <typename Read> Released ReleasedBy(Read read) {
    Released released;
    try {
        read(released.bytes);
    } catch (const age::EAgeError& error) {
        released.error = error.what();
    }
    return released;
}

TEST(AgePayload, ADamagedChunkStopsTheFileThereWhereverTheOutputGoes) {
    Keys keys;
    TempDir dir;
    const std::string plain = PatternBytes(40 * kChunk + 99);
    const std::string good = AgeEncrypted(plain, {&keys.recipient});
    // Offset of the first sealed chunk, past the 16-byte nonce; each sealed chunk then takes
    // kChunk + 16 bytes.
    const std::size_t payload = PayloadStart(good) + 16;
    struct Damage {
        std::string file;
        std::size_t releasedChunks;
        std::string error;
    };
    std::string flipped = good;
    // Flips one bit in the chunk at index 20, the 21st, so 20 chunks come out and the error names
    // chunk 21.
    flipped[payload + 20 * (kChunk + 16) + 5] ^= 1;
    // For each cut, the test expects chunks - 1 chunks released, and the error names chunk number
    // `chunks`, the last one present, which is not flagged final.
    std::vector<Damage> damages = {
        {flipped, 20, "payload chunk 21: damaged (authentication failed)"}};
    // Cut after a full chunk: inside a batch, and where batches of 8 and 16 chunks end.
    for (const std::size_t chunks : {5u, 8u, 16u})
        damages.push_back({good.substr(0, payload + chunks * (kChunk + 16)), chunks - 1,
                           "payload chunk " + std::to_string(chunks) +
                               ": the file ends without a final chunk (truncated)"});

    for (const Damage& damage : damages) {
        // What every in-order reader may release: the whole chunks before the fault, e.g. 20 *
        // 65536 bytes for the flipped bit.
        const std::string expected = plain.substr(0, damage.releasedChunks * kChunk);
        WriteFileBytes(dir.File("damaged.age"), damage.file);
        // Decrypts stream to stream, capturing what reached the output before the error is
        // rethrown.
        const Released streamed = ReleasedBy([&](std::string& out) {
            TMemoryStream input, output;
            input.WriteBuffer(damage.file.data(), static_cast<int32_t>(damage.file.size()));
            input.SetPosition(0);
            try {
                age::AgeDecryptStream(input, output, {&keys.identity});
            } catch (...) {
                out = BytesOf(output);
                throw;
            }
        });
        // Pulls from a reader in chunk-sized reads, keeping everything returned before the error.
        const Released pulled = ReleasedBy([&](std::string& out) {
            TFileStream input(dir.File("damaged.age"), fmOpenRead);
            age::AgeReader reader(input, {&keys.identity});
            // A read a chunk long returns one whole chunk.
            std::string buffer(kChunk, '\0');
            for (int32_t got; (got = reader.Read(buffer.data(), int32_t{kChunk})) > 0;)
                out.append(buffer, 0, static_cast<std::size_t>(got));
        });
        // Decrypts into a file stream and reads back what the file held when the error came.
        const Released placed = ReleasedBy([&](std::string& out) {
            TFileStream input(dir.File("damaged.age"), fmOpenRead);
            TFileStream output(dir.File("placed"), fmCreate);
            try {
                age::AgeDecryptStream(input, output, {&keys.identity});
            } catch (...) {
                out = FileBytes(dir.File("placed"));
                throw;
            }
        });
        // AgeDecryptFile must fail with the same message and leave no file at the target.
        const Released safe = ReleasedBy([&](std::string&) {
            age::AgeDecryptFile(dir.File("damaged.age"), dir.File("safe"), {&keys.identity});
        });
        // All three in-order paths must release the same bytes and report the same error.
        for (const Released* released : {&streamed, &pulled, &placed}) {
            EXPECT_EQ(released->error, damage.error);
            EXPECT_TRUE(released->bytes == expected)
                << damage.error << ": " << released->bytes.size() << " bytes";
        }
        EXPECT_EQ(safe.error, damage.error);
        EXPECT_FALSE(fs::exists(dir.File("safe")));
    }
}

TEST(AgePayload, ACancelMidFileLeavesNoOutputInEitherDirection) {
    Keys keys;
    TempDir dir;
    WriteFileBytes(dir.File("plain"), PatternBytes(kFewMiB));
    age::AgeEncryptFile(dir.File("plain"), dir.File("whole.age"), {&keys.recipient}, false);
    // A hook that raises past 1 MiB cancels encryption and decryption midway; afterwards only the
    // two input files may remain.
    LbProgressSize = 65536;
    LbOnProgress = [](int32_t position, int32_t) {
        if (position > 1024 * 1024)
            throw std::runtime_error("Cancelled");
    };
    EXPECT_THROW(
        age::AgeEncryptFile(dir.File("plain"), dir.File("out.age"), {&keys.recipient}, false),
        std::runtime_error);
    EXPECT_THROW(age::AgeDecryptFile(dir.File("whole.age"), dir.File("out"), {&keys.identity}),
                 std::runtime_error);
    // Restores the global hook and step for later tests.
    LbOnProgress = nullptr;
    LbProgressSize = 64;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"plain", "whole.age"}));
}

} // namespace
