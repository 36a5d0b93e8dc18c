// Every input c2sp.org/age says MUST be refused, one case per rule, each with its message.

#include "age/AgeEncoding.h"
#include "age/AgeError.h"
#include "tests/age/AgeSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Mutation = std::function<std::string(std::string)>;

// This is the plaintext size of one payload chunk. Each sealed chunk on disk is this plus 16 tag
// bytes, and the byte offsets in the payload cases are built from that.
constexpr std::size_t kChunk = 65536;

// These are the valid files that every rejection case mutates. twoChunks holds exactly 2 × 65536
// bytes, so its second chunk is both full and final. threeChunks holds 100 more bytes, so its
// third, final chunk seals 100 bytes.
struct Files {
    age::X25519Identity identity = age::X25519Identity::Generate();
    age::ScryptIdentity passphrase{"pw"};
    std::string x25519;    // one short chunk
    std::string scrypt;    // one short chunk, work factor 10
    std::string twoChunks; // exactly two full chunks
    std::string threeChunks;

    Files() {
        const auto recipient = identity.ToRecipient();
        const age::ScryptRecipient scryptRecipient("pw", 10);
        x25519 = AgeEncrypted("hello", {&recipient});
        scrypt = AgeEncrypted("hello", {&scryptRecipient});
        twoChunks = AgeEncrypted(PatternBytes(2 * kChunk), {&recipient});
        threeChunks = AgeEncrypted(PatternBytes(2 * kChunk + 100), {&recipient});
    }
};

// The function-local static builds the files once, on first use, and every parameterised case
// shares them. Key generation and the 128 KiB encryptions therefore run only once.
const Files& TheFiles() {
    static const Files files;
    return files;
}

// Only the first occurrence is replaced. If the pattern is absent, a test failure is recorded and
// the text is returned unchanged, so the case still runs but cannot pass silently.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The header's lines, numbered from 0.
std::string HeaderLine(const std::string& file, int number) {
    std::size_t start = 0;
    for (int i = 0; i < number; ++i)
        start = file.find('\n', start) + 1;
    return file.substr(start, file.find('\n', start) - start);
}

// The inner find locates the MAC line's start. The outer find then gives the newline ending it,
// and +1 is the offset of the payload's 16-byte nonce.
std::size_t HeaderEnd(const std::string& file) {
    return file.find('\n', file.find("\n---") + 1) + 1;
}

// The same Base64 text with nonzero unused bits in its last character.
std::string NonCanonical(std::string base64) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Moving to the neighbouring alphabet index toggles only the lowest bit of the last character.
    // When the encoded length leaves unused bits, that bit is one of them, so the decoded bytes
    // stay the same but the text is no longer canonical. For 32 bytes in 43 characters, two bits
    // are unused.
    base64.back() = alphabet[alphabet.find(base64.back()) ^ 1];
    return base64;
}

// The result is unpadded Base64 of `bytes` copies of value. For example, Base64Of(31) gives 42
// characters and Base64Of(32) gives 43.
std::string Base64Of(std::size_t bytes, uint8_t value = 7) {
    const std::vector<uint8_t> data(bytes, value);
    return age::EncodeBase64Raw(data.data(), data.size());
}

std::string ReplaceLine(const std::string& file, int number, const std::string& line) {
    // Matching the line together with its newline replaces the whole line. It avoids a prefix
    // match inside a longer line.
    return Replaced(file, HeaderLine(file, number) + "\n", line + "\n");
}

// A final chunk that is empty though chunks came before: rewritten with the file's own key.
std::string WithEmptyFinalChunk(const age::X25519Identity& identity) {
    // A writer can only produce a valid file, so the payload is resealed by hand after the
    // writer's header. The payload key is HKDF-SHA-256 of the file key, salted with the 16-byte
    // nonce that follows the header and labelled "payload". The full chunk uses counter 0 without
    // the final flag.
    const std::string plain = PatternBytes(kChunk);
    const auto recipient = identity.ToRecipient();
    TMemoryStream out;
    age::AgeWriter writer(out, {&recipient}, false);
    const age::FileKey key = writer.Key();
    writer.WriteBuffer(plain.data(), static_cast<int32_t>(plain.size()));
    writer.Finish();
    std::string file = BytesOf(out);
    const std::size_t payload = HeaderEnd(file);
    const auto payloadKey =
        age::HkdfSha256(key.data(), key.size(), file.substr(payload, 16), "payload");
    age::ChaChaPoly cipher(payloadKey.data());
    std::string sealed(kChunk + 16, '\0');
    age::Nonce12 nonce{};
    cipher.Seal(nonce, reinterpret_cast<const uint8_t*>(plain.data()), plain.size(),
                reinterpret_cast<uint8_t*>(sealed.data()));
    std::string last(16, '\0');
    // The nonce is an 11-byte big-endian counter followed by a final-flag byte. Counter 1
    // therefore sets byte 10, and byte 11 marks the chunk final.
    nonce[10] = 1; // the second chunk, and the last
    nonce[11] = 1;
    cipher.Seal(nonce, nullptr, 0, reinterpret_cast<uint8_t*>(last.data()));
    // The output keeps the writer's header and nonce and replaces the writer's own chunks with the
    // two resealed ones.
    return file.substr(0, payload + 16) + sealed + last;
}

// rule names the case and, sanitised, becomes its test name. message must appear as a substring of
// the error. passphrase selects the scrypt identity instead of the X25519 one.
struct Case {
    const char* rule;
    std::function<std::string(const Files&)> make;
    const char* message;
    bool passphrase = false;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Header grammar.
        {"version line", [](const Files& f) { return Replaced(f.x25519, "/v1\n", "/v2\n"); },
         "unsupported age version v2"},
        {"empty argument",
         [](const Files& f) { return Replaced(f.x25519, "-> X25519 ", "-> X25519  "); },
         "a stanza argument is empty"},
        {"argument outside VCHAR",
         [](const Files& f) { return Replaced(f.x25519, "-> X25519 ", "-> X25519\t"); },
         "a stanza argument is empty or holds a character other than VCHAR"},
        {"body line over 64 columns",
         [](const Files& f) { return ReplaceLine(f.x25519, 2, std::string(65, 'A')); },
         "longer than 64 columns"},
        {"padded body",
         [](const Files& f) { return ReplaceLine(f.x25519, 2, HeaderLine(f.x25519, 2) + "="); },
         "not unpadded Base64"},
        {"non-canonical body",
         [](const Files& f) {
             return ReplaceLine(f.x25519, 2, NonCanonical(HeaderLine(f.x25519, 2)));
         },
         "not canonical Base64"},
        {"body without a short last line",
         [](const Files& f) { return ReplaceLine(f.x25519, 2, std::string(64, 'A')); },
         "not unpadded Base64"},
        {"no stanza",
         [](const Files& f) {
             // Deleting the stanza line and its body leaves only the version line and the MAC
             // line.
             return Replaced(f.x25519,
                             HeaderLine(f.x25519, 1) + "\n" + HeaderLine(f.x25519, 2) + "\n", "");
         },
         "no recipient stanza"},
        {"unknown line",
         [](const Files& f) { return ReplaceLine(f.x25519, 3, "+++ " + Base64Of(32)); },
         "expected a stanza"},
        {"short MAC line",
         [](const Files& f) { return ReplaceLine(f.x25519, 3, "--- " + Base64Of(31)); },
         "the MAC line is not"},
        {"non-canonical MAC",
         [](const Files& f) {
             return ReplaceLine(f.x25519, 3, NonCanonical(HeaderLine(f.x25519, 3)));
         },
         "the MAC is not canonical"},
        {"header MAC",
         [](const Files& f) {
             std::string line = HeaderLine(f.x25519, 3);
             // This replaces the first Base64 character after "--- " with a different letter. The
             // line stays well-formed, but the decoded MAC changes.
             line[4] = line[4] == 'A' ? 'B' : 'A';
             return ReplaceLine(f.x25519, 3, line);
         },
         "the header MAC does not match"},
        {"header over 1 MiB",
         [](const Files& f) {
             // 20000 lines of 65 bytes come to 1,300,000 bytes, above 1 MiB (1,048,576). They are
             // placed before the original short body line so the body grammar still holds.
             std::string lines;
             for (int i = 0; i < 20000; ++i)
                 lines += std::string(64, 'A') + "\n";
             return ReplaceLine(f.x25519, 2, lines + HeaderLine(f.x25519, 2));
         },
         "the header is larger than 1 MiB"},
        {"header cut short", [](const Files& f) { return f.x25519.substr(0, 40); },
         "the file ends inside the header"},
        // The X25519 stanza.
        {"X25519 with three arguments",
         [](const Files& f) { return ReplaceLine(f.x25519, 1, HeaderLine(f.x25519, 1) + " x"); },
         "does not have two arguments"},
        {"X25519 share of 31 bytes",
         [](const Files& f) { return ReplaceLine(f.x25519, 1, "-> X25519 " + Base64Of(31)); },
         "is not canonical Base64 of 32 bytes"},
        {"X25519 body of 31 bytes",
         [](const Files& f) { return ReplaceLine(f.x25519, 2, Base64Of(31)); },
         "body is not 32 bytes"},
        {"X25519 low-order share",
         [](const Files& f) { return ReplaceLine(f.x25519, 1, "-> X25519 " + Base64Of(32, 0)); },
         "shared secret is zero"},
        {"only unknown stanzas",
         [](const Files& f) { return ReplaceLine(f.x25519, 1, "-> example.com/enigma x"); },
         "no identity matches"},
        // The scrypt stanza.
        {"scrypt with two arguments",
         [](const Files& f) { return Replaced(f.scrypt, " 10\n", "\n"); },
         "does not have three arguments", true},
        {"scrypt salt of 15 bytes",
         [](const Files& f) {
             return ReplaceLine(f.scrypt, 1, "-> scrypt " + Base64Of(15) + " 10");
         },
         "the scrypt salt is not canonical Base64 of 16 bytes", true},
        {"work factor with a leading zero",
         [](const Files& f) { return Replaced(f.scrypt, " 10\n", " 010\n"); },
         "is not a decimal number", true},
        {"work factor above 22",
         [](const Files& f) { return Replaced(f.scrypt, " 10\n", " 23\n"); },
         "the scrypt work factor 23 is above the limit of 22", true},
        {"scrypt beside another stanza",
         [](const Files& f) {
             const std::string other =
                 HeaderLine(f.x25519, 1) + "\n" + HeaderLine(f.x25519, 2) + "\n";
             // The X25519 stanza and body go just before the MAC line. The trailing newline is
             // dropped from other because the replacement supplies its own before "---".
             return Replaced(f.scrypt, "\n---", "\n" + other.substr(0, other.size() - 1) + "\n---");
         },
         "an scrypt stanza must be the only stanza", true},
        {"scrypt body of 33 bytes",
         [](const Files& f) { return ReplaceLine(f.scrypt, 2, Base64Of(33)); },
         "body is not 32 bytes", true},
        // The payload.
        {"no nonce", [](const Files& f) { return f.x25519.substr(0, HeaderEnd(f.x25519) + 10); },
         "before the payload's nonce"},
        {"no chunk", [](const Files& f) { return f.x25519.substr(0, HeaderEnd(f.x25519) + 16); },
         "payload chunk 1: the file ends without a final chunk"},
        {"last byte missing",
         [](const Files& f) { return f.threeChunks.substr(0, f.threeChunks.size() - 1); },
         "payload chunk 3: damaged"},
        {"final chunk missing",
         [](const Files& f) { return f.threeChunks.substr(0, f.threeChunks.size() - 116); },
         "payload chunk 2: the file ends without a final chunk"},
        {"data after the final chunk", [](const Files& f) { return f.twoChunks + "x"; },
         "payload chunk 2: data after the final chunk"},
        {"damaged chunk",
         [](const Files& f) {
             std::string file = f.threeChunks;
             // The offset skips the header, the 16-byte nonce and the first sealed chunk of 65536
             // + 16 bytes, then goes 5 bytes into the second chunk's ciphertext.
             file[HeaderEnd(file) + 16 + kChunk + 16 + 5] ^= 1;
             return file;
         },
         "payload chunk 2: damaged"},
        {"empty final chunk after a full one",
         [](const Files& f) { return WithEmptyFinalChunk(f.identity); },
         "payload chunk 2: an empty final chunk"},
    };
    return cases;
}

class AgeRejection : public testing::TestWithParam<std::size_t> {};

TEST_P(AgeRejection, IsRefusedWithItsMessage) {
    const Files& files = TheFiles();
    // GetParam indexes Cases(), which is also the source of the parameter range and the test
    // names, so the three stay in step.
    const Case& rule = Cases()[GetParam()];
    const std::string file = rule.make(files);
    try {
        if (rule.passphrase)
            AgeDecrypted(file, {&files.passphrase});
        else
            AgeDecrypted(file, {&files.identity});
        // FAIL exits the test at once. It fires only if decryption returned without throwing.
        FAIL() << rule.rule << ": accepted";
    } catch (const age::EAgeError& error) {
        EXPECT_NE(std::string(error.what()).find(rule.message), std::string::npos)
            << rule.rule << ": " << error.what();
    }
}

// GoogleTest names accept only letters, digits and underscores, so other characters become '_'.
// For example, "header over 1 MiB" becomes header_over_1_MiB.
INSTANTIATE_TEST_SUITE_P(EveryRule, AgeRejection, testing::Range<std::size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& test) {
                             std::string name = Cases()[test.param].rule;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The armor: only whitespace may surround the strict PEM block.
TEST(AgeArmorRejection, NonStrictArmorIsRefused) {
    const Files& files = TheFiles();
    const auto recipient = files.identity.ToRecipient();
    const std::string armored = AgeEncrypted(PatternBytes(200), {&recipient}, true);
    // This is the offset of the first Base64 line, just past the BEGIN line.
    const std::size_t firstData = armored.find('\n') + 1;
    // One character before "-----END" is the newline ending the last data line. Searching back
    // from the character before it finds the newline that starts that line.
    const std::size_t lastLine = armored.rfind('\n', armored.rfind("-----END") - 2) + 1;
    const std::string last = armored.substr(lastLine, armored.rfind("-----END") - 1 - lastLine);
    // The last two cases assume the last data line ends in '=' padding. They alter the data before
    // the padding, or cut the padding to a single '='.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "not an age file"},
        {"text" + armored, "not an age file"},
        {" -" + armored, "does not start with"},
        {armored + "x", "data after the end line"},
        {Replaced(armored, "AGE ENCRYPTED FILE-----\n", "AGE ENCRYPTED FILES-----\n"),
         "does not start with"},
        {armored.substr(0, armored.rfind("-----END")), "ends without its end line"},
        {armored.substr(0, armored.size() - 2), "ends without its end line"},
        {armored.substr(0, armored.size() - 1) + "\r", "ends without its end line"},
        {armored.substr(0, firstData) + armored.substr(firstData + 1), "lines hold 64 columns"},
        {armored.substr(0, firstData) + armored.substr(firstData, 60) + "\n" +
             armored.substr(firstData + 60),
         "a line follows the short last line"},
        {Replaced(armored, last,
                  NonCanonical(last.substr(0, last.find('='))) + last.substr(last.find('='))),
         "not canonical Base64"},
        {Replaced(armored, last, last.substr(0, last.find('=')) + "="), "a whole Base64 group"},
    };
    for (const auto& [text, message] : cases) {
        try {
            // Every text must throw EAgeError. ADD_FAILURE, unlike FAIL, lets the loop go on to
            // the remaining texts.
            AgeDecrypted(text, {&files.identity});
            ADD_FAILURE() << message << ": accepted";
        } catch (const age::EAgeError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
                << error.what() << "\n"
                << text.substr(text.size() - 120);
        }
    }
}

} // namespace
