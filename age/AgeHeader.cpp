/*
 * Writes and parses the text header of an age v1 file: a version line, one "-> " line of arguments
 * per recipient stanza followed by its Base64 body in lines of at most 64 columns, and a closing
 * "--- " line carrying an HMAC. EncodeHeader builds the text and computes its MAC in one pass.
 * ParseHeader only checks the grammar, and it passes every line through HeaderLines so that the
 * exact bytes up to "---" are kept in Header::macInput. VerifyHeaderMac needs the file key, which
 * only unwrapping a stanza yields, so the MAC can be checked only after parsing and unwrapping.
 */
#include "age/AgeHeader.h"

#include "age/AgeEncoding.h"
#include "age/AgeError.h"

#include <openssl/crypto.h>

namespace age {

namespace {

constexpr char kVersionLine[] = "age-encryption.org/v1";
// When a line starts with this prefix but is not the full version line, the file is reported as an
// unsupported version, naming the text after the prefix. Any other first line means the input is
// not an age file at all.
constexpr char kVersionPrefix[] = "age-encryption.org/";
constexpr std::size_t kColumns = 64;
// No real header comes near these (a recipient's stanza takes about 100 bytes); they keep a
// hostile header from filling memory.
constexpr std::size_t kMaxLine = 16 * 1024;
constexpr std::size_t kMaxHeader = 1024 * 1024;

[[noreturn]] void Malformed(int line, const std::string& what) {
    throw EAgeError("damaged header (line " + std::to_string(line) + "): " + what);
}

// The MAC key is HKDF-SHA256 of the file key with an empty salt and the info "header". The
// HMAC-SHA256 then covers the header text up to and including "---".
std::array<uint8_t, 32> HeaderMac(const std::string& macInput, const FileKey& fileKey) {
    const Secret<32> key = HkdfSha256(fileKey.data(), fileKey.size(), {}, "header");
    return HmacSha256(key.data(), key.size(), macInput);
}

// Accepts only VCHAR, 0x21 to 0x7E. A byte of 0x80 or above fails whether char is signed (it is
// negative, below 0x21) or unsigned (above 0x7E). A space never reaches here because arguments are
// split on it.
bool IsArgument(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

// Reads lines and keeps their bytes for the MAC.
class HeaderLines {
public:
    explicit HeaderLines(BufferedSource& source) : source_(source) {}

    // Each call counts one more line, so the first line is number 1. The line is appended to
    // consumed_ with its newline restored, which reproduces the MAC input byte for byte. The 1 MiB
    // cap is checked on the running total, so a long run of short lines also fails.
    std::string Next() {
        bool complete = false;
        std::string line;
        ++number_;
        if (!source_.ReadLine(line, kMaxLine, complete))
            Malformed(number_, "the file ends inside the header");
        if (!complete)
            Malformed(number_, "the file ends inside the header, or a line is too long");
        consumed_ += line;
        consumed_ += '\n';
        if (consumed_.size() > kMaxHeader)
            Malformed(number_, "the header is larger than 1 MiB");
        return line;
    }
    int Number() const { return number_; }
    std::string& Consumed() { return consumed_; }

private:
    BufferedSource& source_;
    int number_ = 0;
    std::string consumed_;
};

// Splits on each single space; when no space is left, space is npos and substr takes the rest. Two
// spaces in a row, a leading or trailing space, or empty text each yield an empty argument and
// fail, so every parsed stanza has at least one non-empty argument. Example: "X25519 abc" gives
// ["X25519", "abc"].
std::vector<std::string> SplitArguments(const std::string& text, int line) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        arguments.push_back(text.substr(start, space - start));
        if (!IsArgument(arguments.back()))
            Malformed(line, "a stanza argument is empty or holds a character other than VCHAR");
        if (space == std::string::npos)
            return arguments;
        start = space + 1;
    }
}

// The body: full lines of 64 columns, then one shorter line (possibly empty).
Bytes ReadBody(HeaderLines& lines) {
    std::string encoded;
    while (true) {
        const std::string line = lines.Next();
        if (line.size() > kColumns)
            Malformed(lines.Number(), "a stanza body line is longer than 64 columns");
        for (const char c : line)
            if (!IsBase64Character(c))
                Malformed(lines.Number(), "a stanza body line is not unpadded Base64");
        encoded += line;
        // A line shorter than 64 columns ends the body, so a body whose Base64 fills whole lines
        // needs an empty line after them. Example: a 32-byte body is 43 characters on a single
        // line.
        if (line.size() < kColumns)
            break;
    }
    // Every character was already checked against the alphabet. Decoding also rejects any text
    // that is not the canonical encoding of its bytes.
    auto body = DecodeBase64Raw(encoded);
    if (!body)
        Malformed(lines.Number(), "a stanza body is not canonical Base64");
    return std::move(*body);
}

} // namespace

std::string EncodeHeader(const std::vector<Stanza>& stanzas, const FileKey& fileKey) {
    std::string header = std::string(kVersionLine) + "\n";
    for (const Stanza& stanza : stanzas) {
        header += "->";
        for (const std::string& argument : stanza.arguments)
            header += " " + argument;
        header += "\n";
        const std::string body = EncodeBase64Raw(stanza.body.data(), stanza.body.size());
        // The last line is always shorter than 64 columns, hence empty when the body fills them.
        for (std::size_t i = 0; i <= body.size(); i += kColumns)
            header += body.substr(i, kColumns) + "\n";
    }
    header += "---";
    const auto mac = HeaderMac(header, fileKey);
    return header + " " + EncodeBase64Raw(mac.data(), mac.size()) + "\n";
}

Header ParseHeader(BufferedSource& source) {
    HeaderLines lines(source);
    const std::string version = lines.Next();
    if (version != kVersionLine) {
        if (version.rfind(kVersionPrefix, 0) == 0)
            throw EAgeError("unsupported age version " + version.substr(sizeof kVersionPrefix - 1));
        throw EAgeError("not an age file: the header's first line is not " +
                        std::string(kVersionLine));
    }
    Header header;
    while (true) {
        const std::string line = lines.Next();
        if (line.rfind("-> ", 0) == 0) {
            Stanza stanza;
            stanza.arguments = SplitArguments(line.substr(3), lines.Number());
            stanza.body = ReadBody(lines);
            header.stanzas.push_back(std::move(stanza));
            continue;
        }
        // Any line that does not start with "-> " must be the MAC line. A bare "->" with no
        // arguments also ends up here and fails.
        if (line.rfind("---", 0) != 0)
            Malformed(lines.Number(), "expected a stanza (\"-> \") or the MAC line (\"--- \")");
        if (header.stanzas.empty())
            Malformed(lines.Number(), "the header has no recipient stanza");
        // The line must be "--- " plus 43 characters, the unpadded Base64 length of a 32-byte MAC.
        if (line.size() != 4 + 43 || line[3] != ' ')
            Malformed(lines.Number(), "the MAC line is not \"--- \" and 43 Base64 characters");
        const auto mac = DecodeBase64Raw(line.substr(4));
        if (!mac || mac->size() != header.mac.size())
            Malformed(lines.Number(), "the MAC is not canonical Base64");
        std::copy(mac->begin(), mac->end(), header.mac.begin());
        std::string& consumed = lines.Consumed();
        // consumed ends with the MAC line and its newline, so dropping line.size() + 1 bytes and
        // keeping 3 more leaves everything through "---". For P bytes before the MAC line the
        // result is P + 3 bytes, exactly what EncodeHeader feeds to the MAC.
        header.macInput = consumed.substr(0, consumed.size() - line.size() + 2);
        return header;
    }
}

void VerifyHeaderMac(const Header& header, const FileKey& fileKey) {
    const auto expected = HeaderMac(header.macInput, fileKey);
    // CRYPTO_memcmp takes the same time no matter where the bytes first differ.
    if (CRYPTO_memcmp(expected.data(), header.mac.data(), expected.size()) != 0)
        throw EAgeError("damaged header: the header MAC does not match");
}

} // namespace age
