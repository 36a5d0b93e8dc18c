/*
 * Runs the legacy symmetric commands. The method is looked up by name or alias, and the keys come
 * from --key or a passphrase once per command. Then either each file is ciphered through the
 * shared file loop, or all of standard input is ciphered as Base64 text. Decryption refuses age
 * input before a legacy method could misread it.
 */
#include "cli/SymmetricCommands.h"

#include "app/FileKinds.h"
#include "app/FileNames.h"
#include "cli/FileLoop.h"
#include "cli/Progress.h"
#include "cli/StandardStreams.h"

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
                const std::string& label, PassphraseAsking asking, SymmetricKeys& keys) {
    if (!options.rawKey.empty()) {
        // A raw key needs twice the method's key length in hex digits, so a 16-byte key takes 32
        // digits; SetRawKey reports any other input as false.
        if (!velapp::SetRawKey(keys, method, options.rawKey))
            throw UsageError("--key takes " + std::to_string(2 * method.keyLength) +
                             " hex digits for " + method.name);
        return;
    }
    // Asked once for the whole command, so every file is ciphered with the same keys.
    velapp::DeriveKeys(keys, ObtainPassphrase(options.passphrase, console.terminal, label, asking));
}

namespace {

PassphraseAsking NewIf(bool encrypt) {
    // Encryption asks for a new passphrase, because a mistyped one could not be caught later;
    // decryption asks once.
    return encrypt ? PassphraseAsking::New : PassphraseAsking::Once;
}

std::string OutputName(const SymmetricOptions& options, const CipherMethod& method,
                       const std::string& input, bool encrypt) {
    return OutputNameOf(options.output, input, [&] {
        return encrypt ? velapp::EncryptedFileName(input, method)
                       : velapp::DecryptedFileName(input);
    });
}

// An age file read with a legacy method would only fail as "Invalid file format".
void RefuseAgeFile(const std::string& input, const std::string& text = {}) {
    // With text, its opening bytes are examined; without it, the file named `input` is opened and
    // examined.
    if (text.empty() ? velapp::IsAgeFile(input) : velapp::BeginsAsAgeFile(text))
        throw std::runtime_error("this is an age file: decrypt it with -m age, or without -m");
}

} // namespace

ExitStatus RunSymmetricFiles(const SymmetricOptions& options, Console& console, bool encrypt) {
    const CipherMethod& method = ChosenLegacyMethod(options.method);
    CheckFilesAndOutput(options.files, options.output);
    SymmetricKeys keys;
    ObtainKeys(options, method, console, "passphrase", NewIf(encrypt), keys);

    ProgressBar bar(console.err, console.showProgress, console.columns);
    return ForEachFile(console, bar, options.files, [&](const std::string& input) {
        // Standard input is not examined here, since reading it would use up bytes the cipher
        // still needs.
        if (!encrypt && input != kStandardStream)
            RefuseAgeFile(input);
        const std::string output = OutputName(options, method, input, encrypt);
        // Checked before the cipher starts, so a refused output costs no reading.
        RefuseExistingOutput(input, output, options.force);
        CipherWithProgress(
            console, input, output, bar, LegacyStandardInput(encrypt), OutputReplace(options.force),
            [&](TStream& in, TStream& out) { method.CipherStream(in, out, keys, encrypt); });
        ReportOutput(console, bar, output);
        return true;
    });
}

ExitStatus RunSymmetricText(const SymmetricOptions& options, Console& console, bool encrypt) {
    const CipherMethod& method = ChosenLegacyMethod(options.method);
    SymmetricKeys keys;
    ObtainKeys(options, method, console, "passphrase", NewIf(encrypt), keys);
    // Failures from here on are this input's failure and give exit 1; a bad method or key raised
    // above propagates instead.
    try {
        const auto use = LegacyStandardInput(encrypt);
        const std::string input = ReadAtMost(console.in, use.limit, use.limitText);
        if (!encrypt)
            RefuseAgeFile({}, input);
        console.out << method.CipherText(input, keys, encrypt) << std::flush;
    } catch (const std::exception& error) {
        ReportFailure(console, "standard input", error.what());
        return kFileFailed;
    }
    return kSuccess;
}

} // namespace velcli
