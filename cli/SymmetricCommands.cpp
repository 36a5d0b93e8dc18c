#include "cli/SymmetricCommands.h"

#include "app/PathNames.h"
#include "cli/CipherMethods.h"
#include "cli/FileLoop.h"
#include "cli/Progress.h"

#include <iterator>

namespace velcli {

namespace {

CipherMethod ChosenMethod(const SymmetricOptions& options) {
    const auto method = FindCipherMethod(options.method);
    if (!method)
        throw UsageError("unknown cipher method " + options.method);
    return *method;
}

// Encrypting asks for the passphrase twice, as a typing error would lock the data away.
void ObtainKeys(const SymmetricOptions& options, const CipherMethod& method, Console& console,
                bool encrypt, SymmetricKeys& keys) {
    if (!options.rawKey.empty()) {
        SetRawKey(keys, method, options.rawKey);
        return;
    }
    const Passphrase passphrase =
        ObtainPassphrase(options.passphrase, console.terminal, "passphrase", encrypt);
    DeriveKeys(keys, passphrase.Text());
}

std::string OutputName(const SymmetricOptions& options, const CipherMethod& method,
                       const std::string& input, bool encrypt) {
    if (!options.output.empty())
        return options.output;
    return encrypt ? EncryptedFileName(input, method) : velapp::NameLessLastExtension(input);
}

} // namespace

ExitStatus RunSymmetricFiles(const SymmetricOptions& options, Console& console, bool encrypt) {
    const CipherMethod method = ChosenMethod(options);
    CheckFilesAndOutput(options.files, options.output);
    SymmetricKeys keys;
    ObtainKeys(options, method, console, encrypt, keys);

    ProgressBar bar(console.err, console.showProgress, console.columns);
    return ForEachFile(console, bar, options.files, [&](const std::string& input) {
        const std::string output = OutputName(options, method, input, encrypt);
        RefuseExistingOutput(input, output, options.force);
        CipherFileWithProgress(input, output, bar, [&](TStream& in, TStream& out) {
            method.stream(in, out, keys, encrypt);
        });
        bar.Clear();
        console.out << output << std::endl;
        return true;
    });
}

ExitStatus RunSymmetricText(const SymmetricOptions& options, Console& console, bool encrypt) {
    const CipherMethod method = ChosenMethod(options);
    SymmetricKeys keys;
    ObtainKeys(options, method, console, encrypt, keys);
    const std::string input(std::istreambuf_iterator<char>(console.in), {});
    try {
        console.out << method.text(input, keys, encrypt) << std::flush;
    } catch (const std::exception& error) {
        ReportFailure(console, "standard input", error.what());
        return kFileFailed;
    }
    return kSuccess;
}

} // namespace velcli
