/*
 * Runs the passphrase command: prints a freshly generated word passphrase, or rates one line of
 * standard input and fails for an easy-to-guess one.
 */
#include "cli/PassphraseCommand.h"

#include "app/PassphraseStrength.h"
#include "cli/Passphrase.h"

#include <istream>

namespace velcli {

namespace {

// One line, without its line break, in a buffer big enough not to leave copies by growing.
Passphrase ReadLine(std::istream& in) {
    std::string line;
    line.reserve(4096);
    // Stops at the reserved capacity so the string never reallocates; a longer line is cut there
    // and the rest stays unread. A trailing CR of a CRLF line is dropped next.
    for (char c; line.size() < line.capacity() && in.get(c) && c != '\n';)
        line += c;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Passphrase(std::move(line));
}

ExitStatus CheckStrength(Console& console) {
    const velapp::PassphraseStrength strength =
        velapp::EstimatePassphraseStrength(ReadLine(console.in).Text());
    for (const std::string& line : StrengthLines(strength))
        console.out << line << '\n';
    console.out.flush();
    return velapp::IsEasyToGuess(strength.band) ? kFileFailed : kSuccess;
}

} // namespace

ExitStatus RunPassphrase(const PassphraseCommandOptions& options, Console& console) {
    if (options.check)
        return CheckStrength(console);
    console.out << velapp::GenerateWordPassphrase(options.words, options.separator).Text()
                << std::endl;
    return kSuccess;
}

} // namespace velcli
