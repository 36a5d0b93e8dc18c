#include "cli/Passphrase.h"

#include "cli/ExitStatus.h"
#include "platform/Exceptions.h"
#include "platform/SecureRandom.h"
#include "platform/Streams.h"

#include <cctype>
#include <cstdlib>

namespace velcli {

namespace {

// Up to the first line break, which is not part of the passphrase.
Passphrase FirstLineOf(const std::string& fileName) {
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        std::string line;
        line.reserve(256);
        for (char c; file.Read(&c, 1) == 1 && c != '\n' && c != '\r';)
            line += c;
        return Passphrase(std::move(line));
    } catch (const EStreamError& error) {
        throw UsageError(error.what());
    }
}

Passphrase ValueOf(const std::string& variable) {
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr)
        throw UsageError("the environment variable " + variable + " is not set");
    return Passphrase(value);
}

std::string Option(const PassphraseOptions& options, const std::string& name) {
    return "--" + options.optionPrefix + name;
}

Passphrase AskOnTerminal(const PassphraseOptions& options, PassphrasePrompt& prompt,
                         const std::string& label, bool askTwice) {
    if (!prompt.Available())
        throw UsageError("no terminal to ask the " + label + " on; give it with " +
                         Option(options, "pass-file") + " or " + Option(options, "pass-env"));
    std::string capitalized = label;
    capitalized[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    Passphrase first = prompt.Ask(capitalized + ": ");
    if (askTwice && prompt.Ask("Repeat the " + label + ": ").Text() != first.Text())
        throw UsageError("the two " + label + "s differ");
    return first;
}

Passphrase ChosenPassphrase(const PassphraseOptions& options, PassphrasePrompt& prompt,
                            const std::string& label, bool askTwice) {
    if (!options.file.empty())
        return FirstLineOf(options.file);
    if (!options.variable.empty())
        return ValueOf(options.variable);
    if (options.allowEmpty)
        return Passphrase();
    return AskOnTerminal(options, prompt, label, askTwice);
}

} // namespace

Passphrase ObtainPassphrase(const PassphraseOptions& options, PassphrasePrompt& prompt,
                            const std::string& label, bool askTwice) {
    Passphrase passphrase = ChosenPassphrase(options, prompt, label, askTwice);
    if (passphrase.Text().empty() && !options.allowEmpty)
        throw UsageError("the " + label + " is empty; give " + Option(options, "empty-passphrase") +
                         " to use it");
    return passphrase;
}

} // namespace velcli
