#include "cli/HashCommand.h"

#include "cli/DigestFiles.h"
#include "cli/FileLoop.h"
#include "cli/MessageText.h"
#include "cli/Progress.h"

#include <iterator>
#include <stdexcept>

namespace velcli {

namespace {

HashAlgorithm ChosenAlgorithm(const HashOptions& options) {
    const auto algorithm = HashAlgorithmByName(options.algorithm);
    if (!algorithm)
        throw UsageError("unknown digest algorithm " + options.algorithm);
    return *algorithm;
}

std::string FileDigestText(HashAlgorithm algorithm, const std::string& fileName, ProgressBar& bar) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    ProgressStream watched(file, bar);
    return StreamDigestText(algorithm, watched);
}

ExitStatus HashMessage(const HashOptions& options, Console& console) {
    if (options.arguments.size() > 1)
        throw UsageError("--text hashes one message: give one argument or none");
    const std::string message = options.arguments.empty()
                                    ? std::string(std::istreambuf_iterator<char>(console.in), {})
                                    : options.arguments.front();
    console.out << MessageDigestText(ChosenAlgorithm(options), WithPaneLineBreaks(message)) << '\n';
    return kSuccess;
}

ExitStatus HashFiles(const HashOptions& options, Console& console) {
    const HashAlgorithm algorithm = ChosenAlgorithm(options);
    ProgressBar bar(console.err, console.showProgress, console.columns);
    return ForEachFile(console, bar, options.arguments, [&](const std::string& name) {
        const std::string digest = FileDigestText(algorithm, name, bar);
        if (options.write)
            WriteDigestFile(name, algorithm, digest);
        bar.Clear();
        console.out << digest << "  " << name << std::endl;
        return true;
    });
}

ExitStatus CheckDigestFiles(const HashOptions& options, Console& console) {
    ProgressBar bar(console.err, console.showProgress, console.columns);
    return ForEachFile(console, bar, options.arguments, [&](const std::string& digestFile) {
        const auto algorithm = HashAlgorithmOfDigestFile(digestFile);
        if (!algorithm)
            throw std::runtime_error(
                "not a digest file: the extension must be .md5, .sha1, .lmd or .elf");
        const std::string stored = StoredDigestText(digestFile);
        const std::string source = SourceOfDigestFile(digestFile);
        const bool matches = stored == FileDigestText(*algorithm, source, bar);
        bar.Clear();
        console.out << source << ": " << (matches ? "OK" : "FAILED") << std::endl;
        return matches;
    });
}

} // namespace

ExitStatus RunHash(const HashOptions& options, Console& console) {
    if (options.text)
        return HashMessage(options, console);
    if (options.arguments.empty())
        throw UsageError(options.check ? "no digest file given" : "no file given");
    return options.check ? CheckDigestFiles(options, console) : HashFiles(options, console);
}

} // namespace velcli
