/*
 * Carries out the RSA commands: encrypting or decrypting files or standard input with a key loaded
 * from a key file, generating a key pair into two files, and printing a key's numbers. LoadKey
 * checks the size, obtains the passphrase, loads the key and warns when the size does not fit it.
 * A key that does not load ends the command with kFileFailed before any input is read.
 */
#include "cli/RsaCommands.h"

#include "app/FileNames.h"
#include "app/KeyFiles.h"
#include "cli/FileLoop.h"
#include "cli/Progress.h"
#include "cli/StandardStreams.h"

#include <iterator>

namespace velcli {

namespace {

TLbAsymKeySize ChosenSize(int bits) {
    const auto size = velapp::KeySizeOfBits(bits);
    // A bit count without a key size is a usage error, raised before any passphrase is asked.
    if (!size)
        throw UsageError("no key size of " + std::to_string(bits) +
                         " bits: 128, 256, 512, 768 or 1024");
    return *size;
}

// A key file that does not load (a wrong passphrase, mostly) stops the command: one line with
// the key file's name and the library's message, and no key.
std::unique_ptr<TLbRSAKey> LoadReported(Console& console, const std::string& keyFile,
                                        TLbAsymKeySize size, const Passphrase& passphrase) {
    try {
        // Any exception from loading is reported under the key file's name; callers treat the null
        // result as a failed run.
        return velapp::LoadKeyFile(keyFile, size,
                                   velapp::PlainSecretCopy(passphrase.Text()).Text());
    } catch (const std::exception& error) {
        ReportFailure(console, keyFile, error.what());
        return nullptr;
    }
}

std::unique_ptr<TLbRSAKey> LoadKey(const RsaOptions& options, Console& console, bool encrypt) {
    const TLbAsymKeySize size = ChosenSize(options.bits);
    // Encrypting uses the public key and decrypting the private one, and the prompt's label says
    // which. It is asked once, since a wrong one shows when the file does not load.
    const Passphrase passphrase = ObtainPassphrase(
        options.passphrase, console.terminal,
        encrypt ? "public key passphrase" : "private key passphrase", PassphraseAsking::Once);
    auto key = LoadReported(console, options.keyFile, size, passphrase);
    if (!key)
        return nullptr;
    // A size that is not the key's own gives cipher text that does not decrypt, which deserves a
    // word.
    if (!velapp::KeyFitsKeySize(*key, size))
        console.err << "veltool: warning: " << options.keyFile << " holds a "
                    << 8 * key->Modulus().GetSize() << "-bit modulus, used as " << options.bits
                    << " bits as --size says" << std::endl;
    // A size that does not fit still returns the key after the warning. The bit count in the
    // warning is eight times the modulus bytes, so a 128-byte modulus reads as 1024-bit.
    return key;
}

} // namespace

ExitStatus RunRsaFiles(const RsaOptions& options, Console& console, bool encrypt) {
    // Called before the key is loaded, so it runs ahead of the passphrase prompt.
    CheckFilesAndOutput(options.files, options.output);
    const auto key = LoadKey(options, console, encrypt);
    if (!key)
        return kFileFailed;
    ProgressBar bar(console.err, console.showProgress, console.columns);
    return ForEachFile(console, bar, options.files, [&](const std::string& input) {
        const std::string output = OutputNameOf(options.output, input, [&] {
            return encrypt ? velapp::RsaEncryptedFileName(input) : velapp::DecryptedFileName(input);
        });
        // Runs for each file before that file is ciphered, with options.force deciding about an
        // output that already exists.
        RefuseExistingOutput(input, output, options.force);
        CipherWithProgress(
            console, input, output, bar, LegacyStandardInput(encrypt), OutputReplace(options.force),
            [&](TStream& in, TStream& out) { RSAEncryptStream(in, out, *key, encrypt); });
        ReportOutput(console, bar, output);
        return true;
    });
}

ExitStatus RunRsaText(const RsaOptions& options, Console& console, bool encrypt) {
    const auto key = LoadKey(options, console, encrypt);
    if (!key)
        return kFileFailed;
    try {
        // The whole of standard input is read into memory, up to the limit LegacyStandardInput
        // gives. Any failure of reading or ciphering is reported as a failure on standard input.
        const auto use = LegacyStandardInput(encrypt);
        const std::string input = ReadAtMost(console.in, use.limit, use.limitText);
        console.out << RSAEncryptString(input, *key, encrypt) << std::flush;
    } catch (const std::exception& error) {
        ReportFailure(console, "standard input", error.what());
        return kFileFailed;
    }
    return kSuccess;
}

ExitStatus RunGenkey(const GenkeyOptions& options, Console& console) {
    const TLbAsymKeySize size = ChosenSize(options.bits);
    if (options.publicFile == options.privateFile)
        throw UsageError("the public and the private key need files of their own");
    // Refused before the long generation, not after it.
    for (const std::string& name : {options.publicFile, options.privateFile}) {
        if (!MayWriteOutput(name, options.force)) {
            ReportFailure(console, name, kNotOverwritten);
            return kFileFailed;
        }
    }
    // Both passphrases are also asked before the generation, each one twice with its strength
    // shown.
    const Passphrase publicPassphrase = ObtainPassphrase(
        options.publicPassphrase, console.terminal, "public key passphrase", PassphraseAsking::New);
    const Passphrase privatePassphrase =
        ObtainPassphrase(options.privatePassphrase, console.terminal, "private key passphrase",
                         PassphraseAsking::New);

    // The key manager's component, as it generates a pair.
    TLbRSA rsa;
    rsa.SetKeySize(size);
    rsa.SetPrimeTestIterations(static_cast<uint8_t>(options.iterations));
    {
        // The scope ends with the generation, so the status text is erased before the file names
        // are printed.
        const StatusLine status(console.err, console.showProgress,
                                "Generating key pair, this may take a while");
        rsa.GenerateKeyPair();
    }

    // ForEachFile takes a bar; a disabled one draws nothing for the two quick writes.
    ProgressBar noBar(console.err, false, console.columns);
    return ForEachFile(
        console, noBar, {options.publicFile, options.privateFile}, [&](const std::string& name) {
            // The two names differ, as checked above, so the name alone tells which key a file
            // gets.
            const bool isPublic = name == options.publicFile;
            velapp::KeyFileOutput file(name, !isPublic, OutputReplace(options.force));
            file.Store(
                isPublic ? rsa.PublicKey() : rsa.PrivateKey(),
                velapp::PlainSecretCopy((isPublic ? publicPassphrase : privatePassphrase).Text())
                    .Text());
            console.out << name << std::endl;
            return true;
        });
}

ExitStatus RunKeyinfo(const KeyinfoOptions& options, Console& console) {
    const Passphrase passphrase = ObtainPassphrase(options.passphrase, console.terminal,
                                                   "key file passphrase", PassphraseAsking::Once);
    // The size does not matter for reading a key file, only for using the key.
    const auto key = LoadReported(console, options.keyFile, aks1024, passphrase);
    if (!key)
        return kFileFailed;
    // Lengths come from GetSize and are printed as bytes, not bits.
    console.out << "Exponent: " << key->GetExponentAsString() << '\n'
                << "Modulus: " << key->GetModulusAsString() << '\n'
                << "Exponent length: " << key->Exponent().GetSize() << " bytes\n"
                << "Modulus length: " << key->Modulus().GetSize() << " bytes" << std::endl;
    return kSuccess;
}

} // namespace velcli
