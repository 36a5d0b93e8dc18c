/*
 * Turns the key texts a user supplies into Recipient and Identity objects and runs decryption with
 * them. Line-based files go through ForEachKeyLine, which skips blank and comment lines and puts
 * the source and line number in front of errors; ParseRecipients and ParseIdentities both build on
 * it. An identity file may be an SSH private key, a passphrase-protected age file (decrypted in
 * memory with a ScryptIdentity and then parsed as lines), or plain key lines. Buffers holding
 * secret text, such as line copies and decrypted plain text, are wiped when they are destroyed.
 */
#include "age/AgeKeyFiles.h"

#include "age/AgeFile.h"

#include <functional>

namespace age {

namespace {

// A line's copy, wiped when it goes: identity files hold secrets.
struct WipedLine {
    std::string text;
    // Wipes the whole capacity, not just the size, so bytes past the current length are cleared
    // too.
    ~WipedLine() { WipeBytes(text.data(), text.capacity()); }
};

// Hands each line that is not blank or a comment to `take`, with its number; an EAgeError it
// raises comes out naming the source and the line.
void ForEachKeyLine(std::string_view text, const std::string& source,
                    const std::function<void(const std::string&, int)>& take) {
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Removes the carriage return of a CRLF file before the blank and comment tests.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        const WipedLine copy{std::string(line)};
        try {
            take(copy.text, number);
        } catch (const EAgeError& error) {
            throw EAgeError(source + " line " + std::to_string(number) + ": " + error.Message());
        }
    }
}

[[noreturn]] void RaiseEmpty(const std::string& source, const char* what) {
    throw EAgeError(source + ": no " + std::string(what) + " in the file");
}

// The plain bytes of an age file in memory, wiped when they go.
struct WipedPlain {
    TMemoryStream stream;
    // Wipes only the first Size() bytes of the stream's memory.
    ~WipedPlain() { WipeBytes(stream.Memory(), static_cast<std::size_t>(stream.Size())); }
    std::string Text() {
        return {reinterpret_cast<const char*>(stream.Memory()),
                static_cast<std::size_t>(stream.Size())};
    }
};

} // namespace

std::unique_ptr<Recipient> ParseRecipient(const std::string& text) {
    // SSH public keys are recognized first. Anything else must be an age1 recipient, whose Parse
    // raises otherwise.
    if (LooksLikeSshPublicKey(text))
        return ParseSshRecipient(text);
    return std::make_unique<X25519Recipient>(X25519Recipient::Parse(text));
}

RecipientList ParseRecipients(const std::string& text, const std::string& source) {
    RecipientList list;
    ForEachKeyLine(text, source, [&](const std::string& line, int number) {
        try {
            list.recipients.push_back(ParseRecipient(line));
            // A line is appended only after its parse succeeds, so lines[i] stays the text of
            // recipients[i].
            list.lines.push_back(line);
        } catch (const EAgeUnsupportedKey& error) {
            list.warnings.push_back(source + " line " + std::to_string(number) +
                                    ": ignored: " + error.Message());
        }
    });
    // A file holding only comments or only unsupported keys also fails here.
    if (list.recipients.empty())
        RaiseEmpty(source, "recipient");
    return list;
}

std::vector<X25519Identity> ParseIdentities(const std::string& text, const std::string& source) {
    std::vector<X25519Identity> identities;
    ForEachKeyLine(text, source, [&](const std::string& line, int) {
        // Unlike recipients, no line is skipped here: any malformed line raises.
        identities.push_back(X25519Identity::Parse(line));
    });
    if (identities.empty())
        RaiseEmpty(source, "identity");
    return identities;
}

std::string UnprotectIdentityFile(const std::string& text, const std::string& source,
                                  const PassphraseSource& passphrase) {
    // The text is copied into a memory stream and rewound so that AgeDecryptStream reads it from
    // the start.
    TMemoryStream file;
    file.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    file.SetPosition(0);
    WipedPlain plain;
    try {
        // passphrase() is called once, just before decryption.
        const ScryptIdentity identity(passphrase());
        AgeDecryptStream(file, plain.stream, {&identity});
    } catch (const EAgeNoMatch&) {
        throw EAgeNoMatch(source + ": wrong passphrase for the protected identity file");
    } catch (const EAgeError& error) {
        throw EAgeError(source + ": the protected identity file does not open: " + error.Message());
    }
    // The returned string is a copy; the stream it came from is wiped when plain is destroyed.
    return plain.Text();
}

bool IsProtectedIdentityFile(std::string_view text) {
    // Both the binary version line and the armor's begin line mark a file as protected.
    return text.starts_with("age-encryption.org/") ||
           text.starts_with("-----BEGIN AGE ENCRYPTED FILE-----");
}

std::vector<std::unique_ptr<Identity>> ParseIdentityFile(const std::string& text,
                                                         const std::string& source,
                                                         const PassphraseSource& passphrase) {
    std::vector<std::unique_ptr<Identity>> identities;
    // An SSH private key fills the whole file and yields exactly one identity.
    if (IsSshPrivateKey(text)) {
        identities.push_back(
            NamingSource(source, [&] { return ParseSshIdentity(text, source, passphrase); }));
        return identities;
    }
    // For a protected file, the decrypted text is held in contents and wiped on return. For any
    // other file, contents stays empty and the original text is parsed.
    const WipedLine contents{IsProtectedIdentityFile(text)
                                 ? UnprotectIdentityFile(text, source, passphrase)
                                 : std::string()};
    for (auto& identity : ParseIdentities(contents.text.empty() ? text : contents.text, source))
        identities.push_back(std::make_unique<X25519Identity>(identity));
    return identities;
}

void DecryptWithIdentityFiles(TStream& input, TStream& plain,
                              const std::vector<std::unique_ptr<Identity>>& identities,
                              const std::vector<std::string>& files) {
    std::vector<const Identity*> keys;
    keys.reserve(identities.size());
    for (const auto& identity : identities)
        keys.push_back(identity.get());
    try {
        AgeDecryptStream(input, plain, keys);
    } catch (const EAgeNoMatch& error) {
        // Without file names, the EAgeNoMatch is rethrown unchanged.
        if (files.empty())
            throw;
        std::string tried;
        for (const std::string& file : files)
            tried += (tried.empty() ? "" : ", ") + file;
        throw EAgeNoMatch(error.Message() + " (identity files tried: " + tried + ")");
    }
}

std::string ProtectIdentityFile(const std::string& text, const std::string& passphrase,
                                int workFactor) {
    TMemoryStream plain, file;
    plain.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    plain.SetPosition(0);
    const ScryptRecipient recipient(passphrase, workFactor);
    AgeEncryptStream(plain, file, {&recipient}, true);
    // The plain copy of the identity text is wiped before returning; the armored result goes back
    // as a string.
    WipeBytes(plain.Memory(), static_cast<std::size_t>(plain.Size()));
    return {reinterpret_cast<const char*>(file.Memory()), static_cast<std::size_t>(file.Size())};
}

} // namespace age
