#include "cli/SymmetricCommands.h"

#include "app/FileNames.h"
#include "cli/FileLoop.h"
#include "cli/Progress.h"

#include <iterator>

namespace velcli {

using velapp::CipherMethod;
using velapp::SymmetricKeys;

const CipherMethod& ChosenLegacyMethod(const std::string& nameOrAlias) {
    const CipherMethod* method =
        velapp::FindCipherMethod(nameOrAlias, velapp::LegacyCipherMethods());
    if (method == nullptr)
        throw UsageError("unknown cipher method " + nameOrAlias);
    return *method;
}

void ObtainKeys(const SymmetricOptions& options, const CipherMethod& method, Console& console,
                const std::string& label, bool askTwice, SymmetricKeys& keys) {
    if (!options.rawKey.empty()) {
        if (!velapp::SetRawKey(keys, method, options.rawKey))
            throw UsageError("--key takes " + std::to_string(2 * method.keyLength) +
                             " hex digits for " + method.name);
        return;
    }
    velapp::DeriveKeys(keys,
                       ObtainPassphrase(options.passphrase, console.terminal, label, askTwice));
}

namespace {

std::string OutputName(const SymmetricOptions& options, const CipherMethod& method,
                       const std::string& input, bool encrypt) {
    if (!options.output.empty())
        return options.output;
    return encrypt ? velapp::EncryptedFileName(input, method) : velapp::DecryptedFileName(input);
}

} // namespace

ExitStatus RunSymmetricFiles(const SymmetricOptions& options, Console& console, bool encrypt) {
    const CipherMethod& method = ChosenLegacyMethod(options.method);
    CheckFilesAndOutput(options.files, options.output);
    SymmetricKeys keys;
    ObtainKeys(options, method, console, "passphrase", encrypt, keys);

    ProgressBar bar(console.err, console.showProgress, console.columns);
    return ForEachFile(console, bar, options.files, [&](const std::string& input) {
        const std::string output = OutputName(options, method, input, encrypt);
        RefuseExistingOutput(input, output, options.force);
        CipherFileWithProgress(
            input, output, OutputReplace(options.force), bar,
            [&](TStream& in, TStream& out) { method.CipherStream(in, out, keys, encrypt); });
        bar.Clear();
        console.out << output << std::endl;
        return true;
    });
}

ExitStatus RunSymmetricText(const SymmetricOptions& options, Console& console, bool encrypt) {
    const CipherMethod& method = ChosenLegacyMethod(options.method);
    SymmetricKeys keys;
    ObtainKeys(options, method, console, "passphrase", encrypt, keys);
    const std::string input = ReadAll(console.in);
    try {
        console.out << method.CipherText(input, keys, encrypt) << std::flush;
    } catch (const std::exception& error) {
        ReportFailure(console, "standard input", error.what());
        return kFileFailed;
    }
    return kSuccess;
}

} // namespace velcli
