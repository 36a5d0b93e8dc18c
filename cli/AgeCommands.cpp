/*
 * Runs the age-format commands: encrypting and decrypting files or standard input, generating and
 * listing identity files, and moving legacy-method files into age files. All keys are loaded
 * before any file is opened. RecipientSet and IdentitySet are built through LoadKeys from -r, -R,
 * -i and the passphrase options, so a key failure surfaces as a usage error. Each input then goes
 * through a lambda run by EachFileWithProgress. The lambda names the output, calls
 * RefuseExistingOutput with the force flag, streams the cipher under the shared progress bar and
 * returns the name to report. Key-file text is held in Passphrase values and copied out with
 * PlainSecretCopy only for the call that parses it.
 */
#include "cli/AgeCommands.h"

#include "age/AgeError.h"
#include "age/AgeFile.h"
#include "age/AgeKeyFiles.h"
#include "age/AgeMigrate.h"
#include "app/CipherMethods.h"
#include "app/ContentKinds.h"
#include "app/FileNames.h"
#include "cli/FileLoop.h"
#include "cli/Progress.h"
#include "cli/StandardStreams.h"
#include "cli/StopSignals.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>

namespace velcli {

namespace {

// Taken from the age entry of the method table, so the names built here and stripped in
// DecryptedName use the same extension.
const std::string kAgeExtension = velapp::CipherMethodAt(velapp::kAgeMethod).extension;

// Identity and recipient files are small; a larger one is a mistake, read no further.
constexpr std::size_t kKeyFileLimit = std::size_t{1} << 20;

// The whole key file, wiped once its keys are parsed.
Passphrase ReadKeyFile(const std::string& name) {
    // The limit passed is 1 << 20 bytes, that is 1 MiB.
    return ReadSecretFile(name, kKeyFileLimit, false);
}

// The pointers borrow from the owning vector and stay valid only while it lives unchanged; this
// lets AgeEncryptStream take the recipients without taking ownership.
template <typename Key>
std::vector<const Key*> PointersTo(const std::vector<std::unique_ptr<Key>>& keys) {
    std::vector<const Key*> pointers;
    pointers.reserve(keys.size());
    for (const auto& key : keys)
        pointers.push_back(key.get());
    return pointers;
}

const std::string kEmptyPassphraseRefused =
    "an age file cannot have an empty passphrase (age refuses to open one); give a passphrase, "
    "or recipients with -r or -R";

// The recipients of -r and -R, or a passphrase asked twice when there are none.
class RecipientSet {
public:
    // The recipients of -r are parsed first, in the order given, and then those of each -R file. A
    // file's warnings are printed to standard error and do not stop the load.
    RecipientSet(const AgeOptions& age, const PassphraseOptions& passphrase, Console& console,
                 const std::string& label) {
        for (const std::string& text : age.recipients)
            keys_.push_back(age::ParseRecipient(text));
        for (const std::string& file : age.recipientFiles) {
            auto list = age::ParseRecipients(
                velapp::PlainSecretCopy(ReadKeyFile(file).Text()).Text(), file);
            for (const std::string& warning : list.warnings)
                console.err << "veltool: warning: " << warning << std::endl;
            std::move(list.recipients.begin(), list.recipients.end(), std::back_inserter(keys_));
        }
        // The scrypt recipient is made only when -r and -R gave nothing, so a passphrase is never
        // mixed with public keys. An empty passphrase is refused with kEmptyPassphraseRefused.
        if (keys_.empty()) {
            const Passphrase text =
                ObtainNonEmptyPassphrase(passphrase, console.terminal, label,
                                         PassphraseAsking::NewOrGenerated, kEmptyPassphraseRefused);
            keys_.push_back(
                std::make_unique<age::ScryptRecipient>(std::string(text.Text()), age.workFactor));
        }
    }

    // Rebuilt on each call; RunAgeFiles calls it once per file.
    std::vector<const age::Recipient*> Pointers() const { return PointersTo(keys_); }

private:
    std::vector<std::unique_ptr<age::Recipient>> keys_;
};

// The identities of -i, or the passphrase asked once when there are none. The files are named
// in the message when none of their keys opens a file.
class IdentitySet {
public:
    IdentitySet(const AgeOptions& age, const PassphraseOptions& passphrase, Console& console) {
        for (const std::string& file : age.identityFiles) {
            // Built anew for each file so that the prompt names that file; ParseIdentityFile
            // receives it and decides whether to call it.
            const age::PassphraseSource ask = [&] {
                return std::string(ObtainPassphrase(age.identityPassphrase, console.terminal,
                                                    "passphrase for " + file,
                                                    PassphraseAsking::Once)
                                       .Text());
            };
            auto identities = age::ParseIdentityFile(
                velapp::PlainSecretCopy(ReadKeyFile(file).Text()).Text(), file, ask);
            std::move(identities.begin(), identities.end(), std::back_inserter(keys_));
        }
        files_ = age.identityFiles;
        // This branch is also taken when -i files were given but yielded no identities. The scrypt
        // identity is then capped at maxWorkFactor.
        if (keys_.empty()) {
            const Passphrase text = ObtainPassphrase(passphrase, console.terminal, "passphrase",
                                                     PassphraseAsking::Once);
            keys_.push_back(
                std::make_unique<age::ScryptIdentity>(std::string(text.Text()), age.maxWorkFactor));
        }
    }

    // The file key with the first identity that opens one.
    void Decrypt(TStream& input, TStream& output) const {
        age::DecryptWithIdentityFiles(input, output, keys_, files_);
    }

private:
    std::vector<std::unique_ptr<age::Identity>> keys_;
    std::vector<std::string> files_;
};

// Key files and recipient strings are read before any file is touched; their errors are the
// command line's, not a file's.
template <typename Set, typename... Arguments> Set LoadKeys(Arguments&&... arguments) {
    // Only Exception is converted; any other exception type passes through unchanged.
    try {
        return Set(std::forward<Arguments>(arguments)...);
    } catch (const Exception& error) {
        throw UsageError(error.what());
    }
}

void RejectRawKey(const SymmetricOptions& options) {
    if (!options.rawKey.empty())
        throw UsageError("--key does not apply to age; give recipients or a passphrase");
}

// "notes.age" gives "notes". A bare ".age" is refused because nothing would remain, and
// "notes.AGE" is refused because the comparison is case-sensitive.
std::string DecryptedName(const std::string& input) {
    const std::size_t length = kAgeExtension.size();
    if (input.size() <= length || input.compare(input.size() - length, length, kAgeExtension) != 0)
        throw age::EAgeError("the name does not end in .age; name the output with -o");
    return input.substr(0, input.size() - length);
}

// Runs the work on each file, handing it the progress bar, and prints each output's name once it
// is complete.
ExitStatus
EachFileWithProgress(const std::vector<std::string>& files, Console& console,
                     const std::function<std::string(const std::string&, ProgressBar&)>& work) {
    // One bar serves every file in the list.
    ProgressBar bar(console.err, console.showProgress, console.columns);
    return ForEachFile(console, bar, files, [&](const std::string& input) {
        // ReportOutput runs only after work returns, so a file whose work throws has no output
        // name reported.
        ReportOutput(console, bar, work(input, bar));
        return true;
    });
}

// A local offset of +0530 ends as "+05:30", and an offset of +0000 ends as "Z". The 64-byte buffer
// holds the 24 characters that this format produces.
std::string CreatedLine() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string text = stamp;
    // RFC 3339 writes the offset as +hh:mm, and UTC as Z, as age-keygen does.
    if (text.ends_with("+0000"))
        text.replace(text.size() - 5, 5, "Z");
    else
        text.insert(text.size() - 2, ":");
    return "# created: " + text + "\n";
}

void WriteIdentityFile(const std::string& name, const std::string& text) {
    // Checked before the stream is opened, so an existing file gives a usage error and nothing is
    // written.
    if (std::filesystem::exists(name))
        throw UsageError(name + " exists; age-keygen never replaces an identity file");
    TSafeFileStream file(name, nullptr, TSafeFileStream::kOwnerOnly,
                         TSafeFileStream::kKeepExisting);
    file.WriteBytes(text.data(), text.size());
    file.Commit();
}

// What the legacy passphrase gave, on standard error: standard output lists the new files.
void TellContentKind(Console& console, const std::string& legacyName,
                     const age::PlainSample& sample) {
    const velapp::ContentJudgement judged =
        velapp::JudgeDecryptedContent(sample.Bytes(), sample.Whole());
    // The prefix is added only when the judgement says the bytes look random.
    if (judged.looksRandom)
        console.err << "veltool: warning: ";
    console.err << legacyName << ": " << judged.sentence << std::endl;
}

void PrintRecipients(const AgeKeygenOptions& options, Console& console) {
    const bool standardInput = options.identity == kStandardStream;
    const std::string source = standardInput ? "standard input" : options.identity;
    // Standard input is read under the same 1 MiB limit as a key file, with its own message when
    // it is larger.
    Passphrase text = standardInput ? Passphrase(ReadAtMost(console.in, kKeyFileLimit,
                                                            "standard input is larger than an "
                                                            "identity file can be"))
                                    : ReadKeyFile(options.identity);
    // A protected file is unwrapped first, with its passphrase asked once and naming the source.
    // Its plain text then replaces `text`, so parsing sees an ordinary identity file.
    if (age::IsProtectedIdentityFile(text.Text()))
        text = Passphrase(
            age::UnprotectIdentityFile(velapp::PlainSecretCopy(text.Text()).Text(), source, [&] {
                return std::string(ObtainPassphrase(options.passphrase, console.terminal,
                                                    "passphrase for " + source,
                                                    PassphraseAsking::Once)
                                       .Text());
            }));
    // Prints one recipient line per identity, in file order.
    for (const auto& identity :
         age::ParseIdentities(velapp::PlainSecretCopy(text.Text()).Text(), source))
        console.out << identity.ToRecipient().Encode() << '\n';
}

} // namespace

// Exactly three letters in any case: "AGE" and "Age" match, "ages" does not.
bool IsAgeMethod(const std::string& method) {
    return method.size() == 3 && std::tolower(static_cast<unsigned char>(method[0])) == 'a' &&
           std::tolower(static_cast<unsigned char>(method[1])) == 'g' &&
           std::tolower(static_cast<unsigned char>(method[2])) == 'e';
}

void AddAgeOptions(CLI::App* command, AgeOptions& options, bool encrypt, bool armorOption) {
    // Decrypting commands get -i, --identity-pass-file and --max-work-factor and stop here.
    // Encrypting commands get -r, -R, -a if asked for, and --work-factor. With
    // allow_extra_args(false), each -r, -R or -i takes one value, and more values need the option
    // repeated.
    if (!encrypt) {
        command
            ->add_option("-i,--identity", options.identityFiles,
                         "With -m age: an identity file: age-keygen's (also protected by a "
                         "passphrase), or an SSH private key (ssh-ed25519, ssh-rsa; OpenSSH or "
                         "PEM); repeatable. Without one the passphrase is asked")
            ->allow_extra_args(false);
        command->add_option("--identity-pass-file", options.identityPassphrase.file,
                            "With -m age: the passphrase of protected identity files and SSH keys "
                            "is this file's first line (asked on the terminal otherwise)");
        command
            ->add_option("--max-work-factor", options.maxWorkFactor,
                         "With -m age and a passphrase: refuse files whose scrypt work factor "
                         "is above this, before any work (each step doubles the time and "
                         "memory; 22 takes 4 GiB)")
            ->check(CLI::Range(1, age::kMaxScryptWorkFactor))
            ->capture_default_str();
        return;
    }
    command
        ->add_option("-r,--recipient", options.recipients,
                     "With -m age: encrypt to this public key: age1..., or an SSH key "
                     "\"ssh-ed25519 ...\" or \"ssh-rsa ...\" (2048 bits or more); repeatable")
        ->allow_extra_args(false);
    command
        ->add_option("-R,--recipients-file", options.recipientFiles,
                     "With -m age: encrypt to every recipient listed in this file, one a line, "
                     "as -r takes them (# comments; SSH keys of other types are skipped with a "
                     "warning, so https://github.com/USER.keys works); repeatable")
        ->allow_extra_args(false);
    if (armorOption)
        command->add_flag("-a,--armor", options.armor,
                          "With -m age: write the ASCII armor (PEM text) instead of binary");
    command
        ->add_option("--work-factor", options.workFactor,
                     "With -m age and a passphrase: log2 of scrypt's cost; each step up doubles "
                     "the time and memory")
        ->check(CLI::Range(1, age::kMaxScryptWorkFactor))
        ->capture_default_str();
}

ExitStatus RunAgeFiles(const SymmetricOptions& options, const AgeOptions& age, Console& console,
                       bool encrypt) {
    // The order of the checks matters: --key is refused, then the files and -o are checked, then
    // keys are loaded, which may prompt, all before the first file is touched.
    RejectRawKey(options);
    CheckFilesAndOutput(options.files, options.output);
    const StandardInputUse streamed;
    if (encrypt) {
        const auto recipients =
            LoadKeys<RecipientSet>(age, options.passphrase, console, "passphrase");
        return EachFileWithProgress(
            options.files, console, [&](const std::string& input, ProgressBar& bar) {
                std::string output =
                    OutputNameOf(options.output, input, [&] { return input + kAgeExtension; });
                RefuseExistingOutput(input, output, options.force);
                CipherWithProgress(console, input, output, bar, streamed,
                                   OutputReplace(options.force), [&](TStream& in, TStream& out) {
                                       age::AgeEncryptStream(in, out, recipients.Pointers(),
                                                             age.armor);
                                   });
                return output;
            });
    }
    const auto identities = LoadKeys<IdentitySet>(age, options.passphrase, console);
    return EachFileWithProgress(
        options.files, console, [&](const std::string& input, ProgressBar& bar) {
            std::string output =
                OutputNameOf(options.output, input, [&] { return DecryptedName(input); });
            RefuseExistingOutput(input, output, options.force);
            CipherWithProgress(console, input, output, bar, streamed, OutputReplace(options.force),
                               [&](TStream& in, TStream& out) { identities.Decrypt(in, out); });
            return output;
        });
}

ExitStatus RunAgeText(const SymmetricOptions& options, const AgeOptions& age, Console& console,
                      bool encrypt) {
    RejectRawKey(options);
    InputStream input(console.in);
    OutputStream output(console.out);
    if (encrypt) {
        const auto recipients =
            LoadKeys<RecipientSet>(age, options.passphrase, console, "passphrase");
        // Text output is always armored, whatever -a says.
        age::AgeEncryptStream(input, output, recipients.Pointers(), true);
    } else {
        const auto identities = LoadKeys<IdentitySet>(age, options.passphrase, console);
        // Only decryption failures are caught here. Output already written is flushed before the
        // failure is reported, and the exit status is kFileFailed. Encryption errors and key
        // errors propagate.
        try {
            identities.Decrypt(input, output);
        } catch (const std::exception& error) {
            console.out.flush();
            ReportFailure(console, "standard input", error.what());
            return kFileFailed;
        }
    }
    console.out.flush();
    return kSuccess;
}

void AddAgeKeygenOptions(CLI::App* command, AgeKeygenOptions& options) {
    auto* output = command->add_option(
        "-o,--output", options.output,
        "Write the identity to this new file (created readable by you only) instead of "
        "standard output");
    // The excludes link makes CLI11 reject -y together with -o.
    command
        ->add_option("-y", options.identity,
                     "Print the recipient (age1...) of each identity in this file (- for "
                     "standard input) instead of making a new one")
        ->excludes(output);
    command->add_flag(
        "--protect", options.protect,
        "Encrypt the new identity file to a passphrase (asked twice, or --pass-file), "
        "as age-keygen | age -p does; age -d -i and veltool decrypt -i open it");
    command->add_option("--pass-file", options.passphrase.file,
                        "The passphrase of --protect, or of a protected file read by -y: this "
                        "file's first line");
}

ExitStatus RunAgeKeygen(const AgeKeygenOptions& options, Console& console) {
    // With -y only recipients are listed, and no key is generated. Age errors become usage errors,
    // while other exceptions propagate.
    if (!options.identity.empty()) {
        try {
            PrintRecipients(options, console);
        } catch (const age::EAgeError& error) {
            throw UsageError(error.what());
        }
        return kSuccess;
    }
    const auto identity = age::X25519Identity::Generate();
    const std::string recipient = identity.ToRecipient().Encode();
    // The identity file text: the "# created:" line, the "# public key:" line, then the secret
    // identity, each ending in a newline.
    Passphrase text(CreatedLine() + "# public key: " + recipient + "\n" + identity.Encode() + "\n");
    // The passphrase is asked as a new one. The protected text replaces the plain one, so only it
    // is printed or written.
    if (options.protect) {
        const Passphrase passphrase = ObtainNonEmptyPassphrase(
            options.passphrase, console.terminal, "passphrase for the identity file",
            PassphraseAsking::New, "a protected identity file needs a passphrase");
        text =
            Passphrase(age::ProtectIdentityFile(velapp::PlainSecretCopy(text.Text()).Text(),
                                                velapp::PlainSecretCopy(passphrase.Text()).Text()));
    }
    if (options.output.empty())
        console.out << text.Text() << std::flush;
    else
        WriteIdentityFile(options.output, velapp::PlainSecretCopy(text.Text()).Text());
    // Goes to standard error so that standard output holds only the identity file.
    console.err << "Public key: " << recipient << std::endl;
    return kSuccess;
}

ExitStatus RunMigrate(const MigrateOptions& options, Console& console) {
    const auto& legacy = options.legacy;
    // Only the legacy methods are searched, and an unknown name is a usage error.
    const velapp::CipherMethod* method =
        velapp::FindCipherMethod(legacy.method, velapp::LegacyCipherMethods());
    if (method == nullptr)
        throw UsageError("migrate takes one of the legacy methods, not " + legacy.method);
    CheckFilesAndOutput(legacy.files, legacy.output);
    velapp::SymmetricKeys keys;
    // Asked twice: the legacy formats cannot tell a mistyped passphrase from the right one.
    ObtainKeys(legacy, *method, console, "legacy passphrase", PassphraseAsking::Twice, keys);
    const auto recipients =
        LoadKeys<RecipientSet>(options.age, options.passphrase, console, "new passphrase");
    bool moved = false;
    const ExitStatus status = EachFileWithProgress(
        legacy.files, console, [&](const std::string& input, ProgressBar& bar) {
            std::string output =
                legacy.output.empty() ? velapp::MigratedFileName(input) : legacy.output;
            RefuseExistingOutput(input, output, legacy.force);
            // The legacy content is decrypted (encrypt false) through a ProgressStream, which
            // advances the bar. The progress callback only checks for a stop signal, and the
            // returned sample feeds TellContentKind.
            const age::PlainSample sample = age::MigrateFileToAge(
                input, output,
                [&](TStream& in, TStream& out) {
                    ProgressStream watched(in, bar);
                    method->CipherStream(watched, out, keys, false);
                },
                recipients.Pointers(), [](int64_t, int64_t) { StopIfSignalled(); },
                OutputReplace(legacy.force));
            // The bar is cleared first so that the content sentence is not printed onto the bar's
            // line.
            bar.Clear();
            TellContentKind(console, input, sample);
            moved = true;
            return output;
        });
    // The advice is printed once, after all files, and only if at least one file was moved.
    if (moved)
        console.err << velapp::kOpenBeforeDeletingAdvice << std::endl;
    return status;
}

} // namespace velcli
