// Malformed signatures and keys of every format: each refused with a message naming the file and,
// where the format has lines, the line at fault.

#include "SignSupport.h"
#include "sign/Minisign.h"
#include "sign/Signify.h"
#include "sign/SshSignature.h"

#include <functional>

namespace {

// Ends every line with "\n", so Lines({a, b}) is "a\nb\n". The ":N:" line numbers in the expected
// messages count these lines from 1.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Wraps the library encoder to take a std::string of raw bytes.
std::string Base64(const std::string& bytes) {
    return velsign::EncodeBase64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The SSH wire format's string.
std::string Wire(const std::string& text) {
    std::string out;
    // Shifts of 24, 16, 8 and 0 give the four bytes of the length in order.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((text.size() >> shift) & 0xFF);
    return out + text;
}

// Each field defaults to a well-formed value. A case changes one field, so the parser meets a
// single fault.
struct SshParts {
    std::string magic = "SSHSIG";
    // Version 1 as a 4-byte big-endian number.
    std::string version = std::string("\0\0\0\1", 4);
    // An algorithm name and 32 placeholder key bytes. Armored() wraps the whole key once more as a
    // single string.
    std::string key = Wire("ssh-ed25519") + Wire(std::string(32, 'k'));
    std::string nameSpace = "file";
    std::string hash = "sha512";
    // An algorithm name and 64 placeholder signature bytes.
    std::string signature = Wire("ssh-ed25519") + Wire(std::string(64, 's'));
    // Bytes appended after the signature field.
    std::string after;
    std::size_t cut = 0; // bytes taken off the blob's end

    std::string Armored() const {
        // Field order: magic, version, key, namespace, an empty reserved string, hash name,
        // signature, then any trailing bytes.
        const std::string blob = magic + version + Wire(key) + Wire(nameSpace) + Wire("") +
                                 Wire(hash) + Wire(signature) + after;
        // Drops `cut` bytes from the end to make a blob that stops early.
        const std::string kept = blob.substr(0, blob.size() - cut);
        // Three lines: BEGIN, the whole blob in Base64 on one line, END.
        return Lines({velsign::kSshSignatureBegin, Base64(kept), velsign::kSshSignatureEnd});
    }
};

// `parse` takes any of the four parsers, so cases for every format fit in one vector.
struct Case {
    std::string name;
    std::function<void(const velsign::TSourceText&)> parse;
    std::string text;
    std::string message; // after the file's name
};

// Each case is written to and read from the folder that SignFolder provides.
class SignatureRejectionTest : public SignFolder {};

TEST_F(SignatureRejectionTest, EachMalformedInputIsRefusedWithItsMessage) {
    const auto keys = velsign::GenerateMinisignKeys("", {0, 0});
    Write("key", keys.SecretText);
    velsign::TMinisignSecretKey secret;
    velsign::ReadMinisignSecretKey(
        Source("key"), [] { return std::string(); }, secret);
    Write("message", "Ship it.\n");
    // A genuine minisign signature; the minisign cases are made by altering its lines.
    const std::string signatureText = velsign::SignMinisign(secret, File("message"), 0);
    // The signature file's four lines, by position: untrusted comment, signature, trusted comment,
    // global signature.
    const auto minisign = velsign::SplitLines(signatureText);
    const auto publicKey = velsign::SplitLines(keys.PublicText);
    const auto block = *velsign::DecodeBase64(minisign[1]);
    // Replaces the block's first two bytes with `algorithm` and keeps `size` bytes in all. For
    // example, blockWith("ED", 73) keeps 71 bytes after the two, which is one short of 74.
    const auto blockWith = [&](const std::string& algorithm, std::size_t size) {
        std::string bytes(block.begin(), block.end());
        return Base64(algorithm + bytes.substr(2, size - 2));
    };
    // Named by line position, so Lines({c1, s2, s4}) is the file with its third line missing.
    const std::string c1(minisign[0]), s2(minisign[1]), c3(minisign[2]), s4(minisign[3]);
    const std::string keyComment(publicKey[0]), keyLine(publicKey[1]);
    // The decoded public key bytes; replacing their first two bytes keeps the length while
    // changing the algorithm.
    const std::string keyBlock = [&] {
        const auto bytes = *velsign::DecodeBase64(keyLine);
        return std::string(bytes.begin(), bytes.end());
    }();

    // Each wrapper drops the parse result; a case only needs the call to throw.
    const auto minisignParse = [](const velsign::TSourceText& file) {
        velsign::ParseMinisignSignature(file);
    };
    const auto signifyParse = [](const velsign::TSourceText& file) {
        velsign::ParseSignifySignature(file);
    };
    const auto keyParse = [](const velsign::TSourceText& file) {
        velsign::ReadEd25519PublicKeyFile(file);
    };
    const auto sshParse = [](const velsign::TSourceText& file) {
        velsign::ParseSshSignature(file);
    };
    // Starts from valid defaults, applies one change, and returns the armored text.
    const auto ssh = [](const std::function<void(SshParts&)>& change) {
        SshParts parts;
        change(parts);
        return parts.Armored();
    };
    // An RSA key blob with a 256-byte placeholder modulus.
    const std::string rsaKey = Wire("ssh-rsa") + Wire("\1\0\1") + Wire(std::string(256, 'n'));

    // Line-based formats report ":N:", the line at fault. SSH faults found inside the decoded blob
    // report ": " alone. substr(30) drops the 29-character BEGIN line and its newline. A 64-byte
    // signature takes 88 Base64 characters, so 84 is too few.
    const std::vector<Case> cases = {
        {"minisign without its comment", minisignParse, Lines({s2, c3, s4}),
         ":1: expected \"untrusted comment:\" above the signature"},
        {"minisign signature not Base64", minisignParse, Lines({c1, "RU*=", c3, s4}),
         ":2: the signature is not Base64"},
        {"minisign signature truncated", minisignParse, Lines({c1, blockWith("ED", 73), c3, s4}),
         ":2: the signature is 73 bytes, not 74"},
        {"minisign unknown algorithm", minisignParse, Lines({c1, blockWith("Xd", 74), c3, s4}),
         ":2: unknown signature algorithm \"Xd\""},
        {"minisign without trusted comment", minisignParse, Lines({c1, s2, s4}),
         ":3: expected \"trusted comment:\" below the signature"},
        {"minisign global signature truncated", minisignParse,
         Lines({c1, s2, c3, s4.substr(0, 84)}),
         ":4: expected the trusted comment's 64-byte signature in Base64"},
        {"minisign text after", minisignParse, Lines({c1, s2, c3, s4, "more"}),
         ":5: unexpected text after the signature"},
        {"public key of another algorithm", keyParse,
         Lines({keyComment, Base64("Xd" + keyBlock.substr(2))}),
         ":2: unknown public key algorithm \"Xd\"; Ed25519 (\"Ed\") keys only"},
        {"public key with text after", keyParse, Lines({keyComment, keyLine, keyLine}),
         ":3: unexpected text after the public key"},
        {"signify prehashed", signifyParse, Lines({c1, s2}),
         ":2: unknown signature algorithm \"ED\""},
        {"signify embedded", signifyParse, Lines({c1, blockWith("Ed", 74), "message"}),
         ":3: unexpected text after the signature (embedded signatures are not read)"},
        {"SSH without BEGIN", sshParse, ssh([](SshParts&) {}).substr(30),
         ":1: expected \"-----BEGIN SSH SIGNATURE-----\""},
        {"SSH without END", sshParse,
         Lines({velsign::kSshSignatureBegin, Base64(std::string(90, 'x'))}),
         ":3: expected \"-----END SSH SIGNATURE-----\""},
        {"SSH not Base64", sshParse,
         Lines({velsign::kSshSignatureBegin, "U1NI*", velsign::kSshSignatureEnd}),
         ":2: the signature is not Base64"},
        {"SSH preamble", sshParse, ssh([](SshParts& p) { p.magic = "SSHSIX"; }),
         ": not an SSH signature (no SSHSIG preamble)"},
        {"SSH version", sshParse, ssh([](SshParts& p) { p.version = std::string("\0\0\0\2", 4); }),
         ": SSH signature version 2 is not supported"},
        {"SSH truncated", sshParse, ssh([](SshParts& p) { p.cut = 10; }),
         ": malformed SSH signature: it ends too early"},
        {"SSH public key truncated", sshParse,
         ssh([](SshParts& p) { p.key = Wire("ssh-ed25519").substr(0, 7); }),
         ": malformed SSH public key: it ends too early"},
        {"SSH empty namespace", sshParse, ssh([](SshParts& p) { p.nameSpace.clear(); }),
         ": the signature has an empty namespace"},
        {"SSH SHA-1 digest", sshParse, ssh([](SshParts& p) { p.hash = "sha1"; }),
         ": unknown hash algorithm \"sha1\""},
        {"SSH ECDSA key", sshParse,
         ssh([](SshParts& p) { p.key = Wire("ecdsa-sha2-nistp256") + Wire("x"); }),
         ": unsupported key type \"ecdsa-sha2-nistp256\"; ssh-ed25519 and ssh-rsa only"},
        {"SSH RSA over SHA-1", sshParse, ssh([&](SshParts& p) {
             // An ssh-rsa signature name with an RSA key; that name stands for SHA-1, which is
             // refused.
             p.key = rsaKey;
             p.signature = Wire("ssh-rsa") + Wire(std::string(256, 's'));
         }),
         ": RSA signatures over SHA-1 (ssh-rsa) are refused"},
        {"SSH signature of another key type", sshParse,
         ssh([](SshParts& p) { p.signature = Wire("rsa-sha2-512") + Wire(std::string(64, 's')); }),
         ": unknown signature algorithm \"rsa-sha2-512\" for a ssh-ed25519 key"},
        {"SSH bytes after", sshParse, ssh([](SshParts& p) { p.after = "x"; }),
         ": bytes after the signature"},
    };
    // Every case overwrites the same "input" file before parsing it.
    for (const Case& c : cases) {
        Write("input", c.text);
        try {
            c.parse(Source("input"));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const velsign::TSignatureError& error) {
            // Exact match: the file's full path, followed by the case's suffix.
            EXPECT_EQ(std::string(error.what()), File("input") + c.message) << c.name;
        }
    }
    // The valid inputs the cases were made from are taken.
    Write("input", ssh([](SshParts&) {}));
    // The unaltered SSH default must parse, so each SSH case fails only because of the field it
    // changed.
    EXPECT_NO_THROW(velsign::ParseSshSignature(Source("input")));
    Write("input", signatureText);
    // The unaltered minisign signature must also parse.
    EXPECT_NO_THROW(velsign::ParseMinisignSignature(Source("input")));
}

TEST_F(SignatureRejectionTest, PublicKeyStringMustBeOneKey) {
    // Empty text, a character outside Base64, and text too short to hold a key are all refused.
    for (const std::string text : {"", "RWQ*", "RWQAAAAA"})
        EXPECT_THROW(velsign::Ed25519PublicKeyOfString(text), velsign::TSignatureError) << text;
}

} // namespace
