/*
 * Obtains passphrases from the first line of a named file, an environment variable or the
 * terminal, in that order of precedence, and turns strength estimates into lines of text.
 * ChosenPassphrase picks the source. ObtainPassphrase and ObtainNonEmptyPassphrase apply the
 * empty-passphrase rules on top of it. AskOnTerminal prompts, repeats and reports strength through
 * a PassphrasePrompt. ReadSecretFile reads into one buffer sized up front and wipes it on any
 * failure.
 */
#include "cli/Passphrase.h"

#include "app/PassphraseStrength.h"
#include "app/WordPassphrase.h"
#include "cli/ExitStatus.h"
#include "cli/FileDescriptor.h"
#include "platform/Exceptions.h"
#include "platform/SecureRandom.h"
#include "platform/Streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace velcli {

namespace {

bool IsLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// Whole units, rounded down: 65536 gives "64 KiB" and 1572864 gives "1 MiB"; anything under 1024
// bytes reads "0 KiB".
std::string SizeText(std::size_t bytes) {
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB"
                               : std::to_string(bytes >> 10) + " KiB";
}

// Up to `limit` + 1 bytes, fewer when a line break arrives and only the first line counts.
std::size_t ReadInto(int fd, std::string& text, bool firstLineOnly) {
    // Fills text from its start until it is full, the file ends or, for a first line, a read
    // brings a line break; a read interrupted by a signal is retried. The caller sizes text at
    // limit + 1, so a full buffer is how an oversized file shows.
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EReadError();
        if (got == 0)
            break;
        const auto from = text.begin() + static_cast<std::ptrdiff_t>(size);
        size += static_cast<std::size_t>(got);
        // Only the bytes of this read are searched; bytes after the break may already be in text,
        // and the caller cuts them off.
        if (firstLineOnly && std::any_of(from, from + got, IsLineBreak))
            break;
    }
    return size;
}

// Up to the first line break, which is not part of the passphrase.
Passphrase FirstLineOf(const std::string& fileName) {
    return ReadSecretFile(fileName, kPassphraseFileLimit, true);
}

Passphrase ValueOf(const std::string& variable) {
    const char* value = std::getenv(variable.c_str());
    // A variable set to the empty string is no error here: it gives an empty passphrase, which
    // ObtainPassphrase then refuses without allowEmpty.
    if (value == nullptr)
        throw UsageError("the environment variable " + variable + " is not set");
    return Passphrase(value);
}

std::string Option(const PassphraseOptions& options, const std::string& name) {
    return "--" + options.optionPrefix + name;
}

// After the first entry of a new passphrase, so that a weak one can still be changed; the
// user decides, nothing is refused.
void TellStrength(PassphrasePrompt& prompt, const Passphrase& passphrase) {
    const velapp::PassphraseStrength strength =
        velapp::EstimatePassphraseStrength(passphrase.Text());
    for (const std::string& line : StrengthLines(strength))
        prompt.Tell(line);
    if (velapp::IsEasyToGuess(strength.band))
        prompt.Tell("warning: this passphrase is easy to guess; `veltool passphrase` makes a "
                    "strong one");
}

Passphrase Generated(PassphrasePrompt& prompt) {
    Passphrase generated = velapp::GenerateWordPassphrase(velapp::kDefaultPassphraseWords);
    prompt.Tell("Using the generated passphrase \"" + std::string(generated.Text()) + "\".");
    return generated;
}

Passphrase AskOnTerminal(const PassphraseOptions& options, PassphrasePrompt& prompt,
                         const std::string& label, PassphraseAsking asking) {
    if (!prompt.Available())
        throw UsageError("no terminal to ask the " + label + " on; give it with " +
                         Option(options, "pass-file") + " or " + Option(options, "pass-env"));
    // label must not be empty; its first letter is raised for the prompt, so "public key
    // passphrase" asks "Public key passphrase: ".
    std::string capitalized = label;
    capitalized[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    const bool offerGenerated = asking == PassphraseAsking::NewOrGenerated;
    Passphrase first =
        prompt.Ask(capitalized + (offerGenerated ? " (empty for a generated one): " : ": "));
    // An empty first entry takes a generated passphrase at once, with no strength report and no
    // repetition.
    if (offerGenerated && first.Text().empty())
        return Generated(prompt);
    if (asking == PassphraseAsking::New || offerGenerated)
        TellStrength(prompt, first);
    // Every way but Once asks again, after the strength report; a differing repetition ends the
    // command rather than asking anew.
    if (asking != PassphraseAsking::Once &&
        prompt.Ask("Repeat the " + label + ": ").Text() != first.Text())
        throw UsageError("the two " + label + "s differ");
    return first;
}

Passphrase ChosenPassphrase(const PassphraseOptions& options, PassphrasePrompt& prompt,
                            const std::string& label, PassphraseAsking asking) {
    // A file wins over a variable when both are named, and allowEmpty gives the empty passphrase
    // only when neither is, without any prompt.
    if (!options.file.empty())
        return FirstLineOf(options.file);
    if (!options.variable.empty())
        return ValueOf(options.variable);
    if (options.allowEmpty)
        return Passphrase();
    return AskOnTerminal(options, prompt, label, asking);
}

} // namespace

Passphrase ReadSecretFile(const std::string& name, std::size_t limit, bool firstLineOnly) {
    const FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Fd() < 0)
        throw UsageError(EFOpenError(name).what());
    // One buffer of its final size, so that no copy is left behind by growing.
    std::string text(limit + 1, '\0');
    try {
        const std::size_t size = ReadInto(file.Fd(), text, firstLineOnly);
        // find_first_of gives npos when there is no break, so the min keeps the whole size. With
        // limit 65536, a 70000-byte file without a break fills all 65537 bytes and is refused,
        // while a first line "abc" followed by CR LF ends at 3.
        const std::size_t end = firstLineOnly ? std::min(size, text.find_first_of("\r\n")) : size;
        if (end > limit)
            throw UsageError(firstLineOnly ? "the first line of " + name + " is longer than " +
                                                 SizeText(limit)
                                           : name + " is larger than " + SizeText(limit));
        text.resize(end);
    } catch (...) {
        // Wipes the whole buffer, both the bytes read and the zero padding, before a read error or
        // an over-long file propagates.
        SecureZero(text.data(), text.size());
        throw;
    }
    return Passphrase(std::move(text));
}

Passphrase ObtainNonEmptyPassphrase(const PassphraseOptions& options, PassphrasePrompt& prompt,
                                    const std::string& label, PassphraseAsking asking,
                                    const std::string& whyNotEmpty) {
    // --empty-passphrase is refused before any file, variable or prompt is touched; an empty value
    // from a file or a variable is refused afterwards with the same message.
    if (options.allowEmpty)
        throw UsageError(whyNotEmpty);
    Passphrase passphrase = ChosenPassphrase(options, prompt, label, asking);
    if (passphrase.Text().empty())
        throw UsageError(whyNotEmpty);
    return passphrase;
}

Passphrase ObtainPassphrase(const PassphraseOptions& options, PassphrasePrompt& prompt,
                            const std::string& label, PassphraseAsking asking) {
    Passphrase passphrase = ChosenPassphrase(options, prompt, label, asking);
    // The message names the option with its prefix: prefix "public-" gives
    // --public-empty-passphrase.
    if (passphrase.Text().empty() && !options.allowEmpty)
        throw UsageError("the " + label + " is empty; give " + Option(options, "empty-passphrase") +
                         " to use it");
    return passphrase;
}

std::vector<std::string> StrengthLines(const velapp::PassphraseStrength& strength) {
    // Bits are rounded down, so 47.9 shows as "strength: 47 bits" followed by the band name; the
    // hint line appears only when the estimate has one.
    std::vector<std::string> lines{
        "strength: " + std::to_string(static_cast<int>(std::floor(strength.bits))) + " bits (" +
        velapp::BandName(strength.band) + ")"};
    if (!strength.hint.empty())
        lines.push_back("hint: " + strength.hint);
    return lines;
}

} // namespace velcli
