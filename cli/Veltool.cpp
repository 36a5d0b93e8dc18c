/*
 * Builds the whole command line with CLI11. Each subcommand is added with its help, an example,
 * options bound to a shared options object, and the function that runs it. RunVeltool parses the
 * arguments, runs the start-up self-test (narrowed to the parsed command's primitives when the
 * command lists them), then runs the command and maps its exceptions to exit statuses. Options
 * objects are held by shared_ptr inside the run lambdas, so they outlive the Add calls while CLI11
 * writes parsed values into them. DescribeVeltool builds the same tree for a caller that only
 * reads it.
 */
#include "cli/Veltool.h"

#include "app/CipherMethods.h"
#include "app/DigestFiles.h"
#include "app/FileKinds.h"
#include "app/KeyFiles.h"
#include "app/StartupSelfTest.h"
#include "cli/AgeCommands.h"
#include "cli/ExitStatus.h"
#include "cli/HashCommand.h"
#include "cli/PassphraseCommand.h"
#include "cli/RsaCommands.h"
#include "cli/SignCommands.h"
#include "cli/StandardStreams.h"
#include "cli/StopSignals.h"
#include "cli/SymmetricCommands.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velcli {

namespace {

using Command = std::function<ExitStatus(Console&)>;
// The known answers a parsed command relies on; nothing: every primitive.
using PrimitivesOfCommand = std::function<std::optional<std::vector<std::string>>()>;

// The items joined by `separator`, the last two by `last`: "a, b or c".
std::string Joined(const std::vector<std::string>& items, const std::string& separator,
                   const std::string& last) {
    std::string text;
    // The first item gets no prefix, the last gets `last` and the rest `separator`: {a, b, c} with
    // ", " and " or " gives "a, b or c", a single item stands alone, and no items give an empty
    // string.
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? last : separator) + items[i];
    return text;
}

template <typename Rows, typename Field>
std::vector<std::string> EachOf(const Rows& rows, Field field) {
    std::vector<std::string> items;
    for (const auto& row : rows)
        items.emplace_back(field(row));
    return items;
}

std::vector<std::string> HashAlgorithmNames() {
    // The names -a accepts, matched without regard to case below.
    return EachOf(velapp::AllHashAlgorithms(), velapp::HashAlgorithmName);
}

// The bit counts --size accepts, from the same table as the key file extensions shown in help.
std::vector<int> KeySizeBits() {
    std::vector<int> bits;
    for (const velapp::KeySize& row : velapp::KeySizes())
        bits.push_back(row.bits);
    return bits;
}

// "128, 256, 512, 768 or 1024"
std::string KeySizeBitsText() {
    return Joined(EachOf(velapp::KeySizes(),
                         [](const velapp::KeySize& row) { return std::to_string(row.bits); }),
                  ", ", " or ");
}

// ".vb .vbc ... .vric"
std::string LegacyExtensions() {
    return Joined(EachOf(velapp::LegacyCipherMethods(),
                         [](const velapp::CipherMethod& method) { return method.extension; }),
                  " ", " ");
}

// ".vb64 to .vric64"
std::string LegacyPaneExtensionRange() {
    const auto methods = velapp::LegacyCipherMethods();
    // front() and back() need a non-empty method list; they give the first and last pane extension
    // for the help text.
    return std::string(methods.front().paneExtension) + " to " + methods.back().paneExtension;
}

// ".rp1 .rp2 .rp5 .rp7 .rp10", or the private ones.
std::string KeyFileExtensions(bool privateKey) {
    return Joined(EachOf(velapp::KeySizes(),
                         [privateKey](const velapp::KeySize& row) {
                             return privateKey ? row.privateExtension : row.publicExtension;
                         }),
                  " ", " ");
}

// The subcommands, each with what it runs once the command line is parsed.
class Commands {
public:
    // Holds a reference to the app, so Commands must not outlive it; Veltool declares `app` first,
    // so it is built before and destroyed after `commands`.
    explicit Commands(CLI::App& app) : app_(app) {}

    // A subcommand with its description and its example; its options are added to the result.
    CLI::App* Add(const std::string& name, const std::string& description,
                  const std::string& example, Command run) {
        // CLI11's app owns the returned subcommand. The entry pairs it with its run function so
        // RunParsed can find the one that was parsed.
        auto* command = app_.add_subcommand(name, description);
        command->footer("Example:\n  " + example);
        entries_.emplace_back(command, std::move(run));
        return command;
    }

    // A command that knows every primitive it uses before it starts checks only those.
    void NarrowSelfTest(CLI::App* command, PrimitivesOfCommand primitives) {
        narrowed_.emplace_back(command, std::move(primitives));
    }

    // The first registered command that was parsed decides. A parsed command that never registered
    // gives nullopt, which runs the full self-test.
    std::optional<std::vector<std::string>> PrimitivesOfParsed() const {
        for (const auto& [command, primitives] : narrowed_)
            if (command->parsed())
                return primitives();
        return std::nullopt;
    }

    ExitStatus RunParsed(Console& console) const {
        // At most one entry can be parsed, since the app requires exactly one subcommand.
        for (const auto& [command, run] : entries_)
            if (command->parsed())
                return run(console);
        // Reached only when no registered command was parsed.
        return kUsageError;
    }

private:
    CLI::App& app_;
    std::vector<std::pair<CLI::App*, Command>> entries_;
    std::vector<std::pair<CLI::App*, PrimitivesOfCommand>> narrowed_;
};

void AddHashCommand(Commands& commands) {
    // Shared by the run lambda and the self-test lambda; CLI11 writes the parsed values straight
    // into it before either runs.
    auto options = std::make_shared<HashOptions>();
    auto* hash = commands.Add(
        "hash",
        "Print the digests of files in the lines of md5sum, sha256sum, b2sum and xxhsum -H2, "
        "of every file under a folder with --recursive, write them as the "
        "workbench's digest files, check checksum lists and digest files, or hash a message as "
        "the Hash page does.",
        "veltool hash -a sha1 --write report.pdf   # prints and writes report.pdf.sha1\n"
        "  veltool hash --check report.pdf.sha1      # report.pdf: OK\n"
        "  veltool hash --check SHA256SUMS           # one line per file it names\n"
        "  veltool hash -a blake2b -r photos > B2SUMS   # every file under photos, as b2sum\n"
        "  veltool hash --check B2SUMS               # also b2sum and xxhsum -H2 lists\n"
        "  veltool hash --check SHA256SUMS --signed-by project.pub   # its signature first\n"
        "  veltool hash -a lmd --text abc            # 2AA17BAA",
        [options](Console& console) { return RunHash(*options, console); });
    // The hash command's primitives come from its parsed options, so the self-test can cover only
    // what this run uses.
    commands.NarrowSelfTest(hash, [options] { return PrimitivesUsed(*options); });
    hash->add_option("-a,--algorithm", options->algorithm,
                     "The digest algorithm, md5 unless told; also sha1, lmd (4 bytes), elf, "
                     "sha256, sha512, sha3-256, sha3-512, blake2b (BLAKE2b-512, as b2sum) or "
                     "xxh128 (as xxhsum -H2; only to compare copies, never for security). With "
                     "--check, what the lists hold when neither their names nor their tags tell")
        ->check(CLI::IsMember(HashAlgorithmNames(), CLI::ignore_case));
    auto* write =
        hash->add_flag("--write", options->write,
                       "Also write each digest beside its file: " +
                           Joined(EachOf(velapp::AllHashAlgorithms(),
                                         [](velapp::HashAlgorithm algorithm) {
                                             // Shows each algorithm's digest file name for a
                                             // placeholder called FILE.
                                             return velapp::DigestFileName("FILE", algorithm);
                                         }),
                                  ", ", " or ") +
                           ", the digest's capital hex digits only");
    auto* tag = hash->add_flag("--tag", options->tag,
                               "Print BSD lines: SHA256 (FILE) = digest, BLAKE2b (FILE) = digest");
    auto* upper = hash->add_flag("--upper", options->upper,
                                 "Print capital hex digits, as the workbench shows them");
    auto* check = hash->add_flag(
        "--check,-c", options->check,
        "The arguments are checksum lists (lines of md5sum, sha256sum, b2sum or xxhsum -H2, BSD "
        "tag lines) or the "
        "workbench's digest files (FILE.md5 holding the digest alone); verify every file they "
        "name, taken from the list's folder, and print OK or FAILED as sha256sum -c does");
    auto* text = hash->add_flag("--text", options->text,
                                "Hash the argument, or standard input, as a message; line "
                                "breaks count as CR LF, as in the workbench's message pane");
    // Options that only apply to --check; each is made to need it further down.
    const std::vector<CLI::Option*> checkOnly = {
        hash->add_flag("--quiet", options->quiet, "Print no OK lines, with --check"),
        hash->add_flag("--status", options->status,
                       "Print nothing, with --check: the exit status tells"),
        hash->add_flag("--ignore-missing", options->ignoreMissing,
                       "Say nothing of listed files that do not exist, with --check"),
        hash->add_flag("--strict", options->strict,
                       "Fail when a line is improperly formatted, with --check"),
        hash->add_flag("-w,--warn", options->warn,
                       "Name each improperly formatted line, with --check")};
    // Recursion expands folders into files, so it is kept away from --check and --text below.
    auto* recursive = hash->add_flag(
        "-r,--recursive", options->recursive,
        "A folder stands for every regular file under it, named and ordered as "
        "find FOLDER -type f | LC_ALL=C sort lists them; symbolic links are not followed");
    // Between 1 and 1024 parallel files; left unset, the help says one per processor is used.
    hash->add_option("-j,--jobs", options->jobs,
                     "Hash this many files at once, printing them in the order given "
                     "(default: one per processor)")
        ->check(CLI::Range(1u, 1024u));
    hash->add_option("FILE", options->arguments,
                     "Files (\"-\" or none: standard input), lists with --check, or the message");
    // Writing, BSD tags and capital digits all shape produced digests, so each excludes --check
    // and --text; CLI11 reports such a conflict as a parse error.
    write->excludes(check)->excludes(text);
    tag->excludes(check)->excludes(text);
    upper->excludes(check)->excludes(text);
    check->excludes(text);
    recursive->excludes(check)->excludes(text);
    auto* signedBy = hash->add_option(
        "--signed-by", options->signedBy,
        "Check each list's signature (LIST.minisig, .sig, .asc, .gpg or .sign) with this key "
        "first: a minisign or signify public key, or an OpenPGP key file or keyring; only when "
        "it is good are the files checked");
    auto* signature = hash->add_option("--signature", options->signature,
                                       "The list's signature, when it is not beside the list");
    // --signature needs --signed-by, which itself needs --check, so a signature option without
    // --check is a usage error.
    signature->needs(signedBy);
    for (auto* option : checkOnly)
        option->needs(check);
    signedBy->needs(check);
}

std::string MethodList() {
    const auto methods = velapp::LegacyCipherMethods();
    const auto names = EachOf(methods, [](const velapp::CipherMethod& method) {
        return "\"" + std::string(method.name) + "\"";
    });
    const auto aliases =
        EachOf(methods, [](const velapp::CipherMethod& method) { return method.alias; });
    // Both names and aliases are joined with commas throughout, without the "or" used by the other
    // lists.
    return Joined(names, ", ", ", ") + ", or by alias " + Joined(aliases, ", ", ", ");
}

// The options of one passphrase; `prefix` tells apart those of several ("public-").
std::vector<CLI::Option*> AddPassphraseOptions(CLI::App* command, PassphraseOptions& options,
                                               const std::string& prefix, const std::string& what) {
    // The prefix is recorded with the options and put into each option name: "public-" gives
    // --public-pass-file, --public-pass-env and --public-empty-passphrase.
    options.optionPrefix = prefix;
    auto* file = command->add_option("--" + prefix + "pass-file", options.file,
                                     "Read the " + what + " from the first line of this file");
    auto* variable = command->add_option("--" + prefix + "pass-env", options.variable,
                                         "Take the " + what + " from this environment variable");
    auto* empty =
        command->add_flag("--" + prefix + "empty-passphrase", options.allowEmpty,
                          "Accept an empty " + what + " (alone: use the empty one without asking)");
    // A file and a variable cannot both be given, while the empty-passphrase flag may go with
    // either.
    file->excludes(variable);
    // Returned so callers can exclude options that clash with every passphrase option, such as
    // --key or --no-passphrase.
    return {file, variable, empty};
}

// Whether a command offers age beside the legacy methods, and whether it needs -m at all.
enum class MethodChoice { LegacyOnly, AgeToo, AgeWithoutMethod };

std::string MethodHelp(MethodChoice choice) {
    std::string legacy = "The cipher method of the workbench: " + MethodList();
    // AgeWithoutMethod leaves the switch and gets the text that also says files must be age files
    // when -m is absent.
    switch (choice) {
    case MethodChoice::LegacyOnly:
        return legacy;
    case MethodChoice::AgeToo:
        return legacy + "; or age, the age format (see -r, -R, -i, -a)";
    case MethodChoice::AgeWithoutMethod:
        break;
    }
    return legacy + "; or age, the age format (see -i). Without -m the files must be age files";
}

// The cipher method and the key options of the symmetric commands.
void AddMethodAndKeyOptions(CLI::App* command, SymmetricOptions& options, MethodChoice choice) {
    auto* method = command->add_option("-m,--method", options.method, MethodHelp(choice));
    // Only decryption may leave -m out, and then AllAgeFiles decides; every other choice requires
    // it.
    if (choice != MethodChoice::AgeWithoutMethod)
        method->required();
    // Accepts a legacy name or alias, or the age method. For a CLI11 validator, an empty string
    // means valid and any other string is the error message.
    method->check(CLI::Validator(
        [](std::string& value) {
            return velapp::FindCipherMethod(value, velapp::LegacyCipherMethods()) ||
                           IsAgeMethod(value)
                       ? std::string()
                       : "unknown cipher method " + value;
        },
        "METHOD"));
    auto* key = command->add_option(
        "--key", options.rawKey,
        "Use this raw key, in hex digits, instead of a passphrase: 16 digits for DES, 32 for "
        "the others (Rijndael is AES-128)");
    // A raw key excludes each passphrase option, --empty-passphrase included.
    for (auto* passphraseOption :
         AddPassphraseOptions(command, options.passphrase, "", "passphrase"))
        key->excludes(passphraseOption);
}

// The output name, the permission to replace, and the files of the file commands; with
// `standardStreams`, "-" stands for standard input and output.
void AddOutputAndFiles(CLI::App* command, std::string& output, bool& force,
                       std::vector<std::string>& files, bool standardStreams) {
    // With standard streams, "-" after -o sends the output to standard output.
    command->add_option("-o,--output", output,
                        standardStreams ? "The output's name (one FILE only); - for standard output"
                                        : "The output's name (one FILE only)");
    command->add_flag("-f,--force", force,
                      "Replace outputs that exist; without it such a FILE is refused");
    // At least one FILE is required; CLI11 collects every remaining argument into the vector.
    command
        ->add_option("FILE", files,
                     standardStreams
                         ? "The files; - for standard input, which goes to standard output"
                         : "The files")
        ->required();
}

// decrypt without -m: every FILE must be an age file (standard input is read as one).
bool AllAgeFiles(const SymmetricOptions& options) {
    // Any explicit -m means the files are not treated as age files here, whatever the method is.
    if (!options.method.empty())
        return false;
    // Standard input is not examined and is taken to be age. A named file that is not an age file
    // is a usage error before anything is decrypted.
    for (const std::string& file : options.files)
        if (file != kStandardStream && !velapp::IsAgeFile(file))
            throw UsageError(file + " is not an age file; name its method with -m");
    return true;
}

void AddSymmetricCommands(Commands& commands) {
    // One body builds both directions; each pass makes fresh options objects, so encrypt and
    // decrypt never share parsed values.
    for (const bool encrypt : {true, false}) {
        auto files = std::make_shared<SymmetricOptions>();
        auto ageFiles = std::make_shared<AgeOptions>();
        auto* fileCommand = commands.Add(
            encrypt ? "encrypt" : "decrypt",
            encrypt ? "Encrypt files as the workbench's Symmetric page does: each FILE to FILE "
                      "plus the method's extension (" +
                          LegacyExtensions() + ")."
                    : "Decrypt files as the workbench's Symmetric page does: each FILE to its "
                      "name less the last extension, whatever that extension is. A wrong "
                      "passphrase is not detected as such: it mostly fails with \"Invalid "
                      "file format\", otherwise it gives other bytes.",
            encrypt ? "veltool encrypt -m \"DES (CBC)\" report.doc   # writes report.doc.vdc, "
                      "asking for the passphrase twice\n"
                      "  veltool encrypt -m age -R alice.keys report.doc   # to the keys of "
                      "https://github.com/alice.keys"
                    : "veltool decrypt -m des-cbc report.doc.vdc   # writes report.doc\n"
                      "  veltool decrypt -i ~/.ssh/id_ed25519 report.doc.age",
            [files, ageFiles, encrypt](Console& console) {
                // Age is chosen by -m age or, for decrypt without -m, by every file being an age
                // file; otherwise the legacy path runs.
                return IsAgeMethod(files->method) || AllAgeFiles(*files)
                           ? RunAgeFiles(*files, *ageFiles, console, encrypt)
                           : RunSymmetricFiles(*files, console, encrypt);
            });
        // Encryption requires -m; decryption may leave it out.
        AddMethodAndKeyOptions(fileCommand, *files,
                               encrypt ? MethodChoice::AgeToo : MethodChoice::AgeWithoutMethod);
        AddAgeOptions(fileCommand, *ageFiles, encrypt, true);
        AddOutputAndFiles(fileCommand, files->output, files->force, files->files, true);

        // The text commands get separate options objects from the file commands of the same
        // direction.
        auto text = std::make_shared<SymmetricOptions>();
        auto ageText = std::make_shared<AgeOptions>();
        auto* textCommand = commands.Add(
            encrypt ? "encrypt-text" : "decrypt-text",
            encrypt ? "Encrypt standard input to the Symmetric page's Base64 cipher text on "
                      "standard output, without a line break (the page's cipher-text files, " +
                          LegacyPaneExtensionRange() + ")."
                    : "Decrypt the Symmetric page's Base64 cipher text from standard input to "
                      "standard output. As on the page, the cipher text must not hold a line "
                      "break.",
            encrypt ? "veltool encrypt-text -m aes < note.txt > note.vri64"
                    : "veltool decrypt-text -m aes < note.vri64 > note.txt",
            [text, ageText, encrypt](Console& console) {
                // Text commands always have -m, so age is used only when it names age; there is no
                // detection from content.
                return IsAgeMethod(text->method) ? RunAgeText(*text, *ageText, console, encrypt)
                                                 : RunSymmetricText(*text, console, encrypt);
            });
        // Text commands take no FILE, -o or -f: they read standard input and write standard output
        // only.
        AddMethodAndKeyOptions(textCommand, *text, MethodChoice::AgeToo);
        AddAgeOptions(textCommand, *ageText, encrypt, false);
    }
}

CLI::Option* AddKeySizeOption(CLI::App* command, int& bits, const std::string& what) {
    // --size is required and must be one of the table's bit counts.
    return command->add_option("--size", bits, what)
        ->check(CLI::IsMember(KeySizeBits()))
        ->required();
}

// The key file and its size, shared by the four RSA commands.
void AddKeyFileOptions(CLI::App* command, RsaOptions& options, bool encrypt) {
    // The encrypting commands take a public key file and the decrypting ones a private key file,
    // each listed with its extensions by size.
    command
        ->add_option("--key", options.keyFile,
                     encrypt ? "The public key file (" + KeyFileExtensions(false) + ")"
                             : "The private key file (" + KeyFileExtensions(true) + ")")
        ->required();
    // The size comes from the user rather than the key file, because the key is used with the size
    // picked here.
    AddKeySizeOption(command, options.bits,
                     "The key size in bits the key is used with, as picked in the workbench's "
                     "key dialog: " +
                         KeySizeBitsText());
    AddPassphraseOptions(command, options.passphrase, "", "key file's passphrase");
}

void AddRsaCommands(Commands& commands) {
    // As with the symmetric commands, each direction gets its own file and text commands with
    // their own options.
    for (const bool encrypt : {true, false}) {
        auto files = std::make_shared<RsaOptions>();
        auto* fileCommand = commands.Add(
            encrypt ? "rsa-encrypt" : "rsa-decrypt",
            encrypt ? "Encrypt files with an RSA public key file as the workbench's Asymmetric "
                      "page does: each FILE to FILE.rsa."
                    : "Decrypt files with an RSA private key file as the workbench's Asymmetric "
                      "page does: each FILE to its name less the last extension.",
            encrypt ? "veltool rsa-encrypt --key alice.rp5 --size 512 report.doc   # writes "
                      "report.doc.rsa"
                    : "veltool rsa-decrypt --key alice.rpr5 --size 512 report.doc.rsa   # "
                      "writes report.doc",
            [files, encrypt](Console& console) { return RunRsaFiles(*files, console, encrypt); });
        // RSA file commands also accept "-" for standard input and output.
        AddKeyFileOptions(fileCommand, *files, encrypt);
        AddOutputAndFiles(fileCommand, files->output, files->force, files->files, true);

        auto text = std::make_shared<RsaOptions>();
        auto* textCommand = commands.Add(
            encrypt ? "rsa-encrypt-text" : "rsa-decrypt-text",
            encrypt ? "Encrypt standard input with an RSA public key file to the Asymmetric "
                      "page's Base64 cipher text on standard output, without a line break."
                    : "Decrypt the Asymmetric page's Base64 cipher text from standard input "
                      "with an RSA private key file to standard output. The cipher text must "
                      "not hold a line break.",
            encrypt ? "veltool rsa-encrypt-text --key alice.rp5 --size 512 < note.txt > "
                      "note.rsa"
                    : "veltool rsa-decrypt-text --key alice.rpr5 --size 512 < note.rsa",
            [text, encrypt](Console& console) { return RunRsaText(*text, console, encrypt); });
        // The text commands get only the key options; their data is always standard input and
        // output.
        AddKeyFileOptions(textCommand, *text, encrypt);
    }
}

void AddGenkeyCommand(Commands& commands) {
    auto options = std::make_shared<GenkeyOptions>();
    auto* command = commands.Add(
        "genkey",
        "Generate an RSA key pair and save each key as the key manager saves it, protected by a "
        "passphrase of its own (asked twice each).",
        "veltool genkey --size 512 --public alice.rp5 --private alice.rpr5",
        [options](Console& console) { return RunGenkey(*options, console); });
    // The size picks the key pair's size and must be one of the table's bit counts.
    AddKeySizeOption(command, options->bits, "The key size in bits: " + KeySizeBitsText());
    command
        ->add_option("--public", options->publicFile,
                     "The public key file; the key manager names them " + KeyFileExtensions(false) +
                         " by size")
        ->required();
    command
        ->add_option("--private", options->privateFile,
                     "The private key file; " + KeyFileExtensions(true) + " by size")
        ->required();
    // Rounds are limited to 1 through 255, and the preset default of 30 is shown in the help.
    command
        ->add_option("--iterations", options->iterations,
                     "Rabin-Miller rounds per prime, as the key manager's \"Prime test "
                     "iterations\"")
        ->check(CLI::Range(1, 255))
        ->capture_default_str();
    command->add_flag("-f,--force", options->force,
                      "Replace key files that exist; without it nothing is generated");
    // The prefixes keep the two passphrases' options apart, such as --public-pass-file and
    // --private-pass-file.
    AddPassphraseOptions(command, options->publicPassphrase, "public-", "public key passphrase");
    AddPassphraseOptions(command, options->privatePassphrase, "private-", "private key passphrase");
}

void AddKeyinfoCommand(Commands& commands) {
    auto options = std::make_shared<KeyinfoOptions>();
    auto* command = commands.Add(
        "keyinfo",
        "Show a key file's exponent and modulus as the key manager shows them (capital hex, "
        "least significant byte first) and their lengths in bytes.",
        "veltool keyinfo alice.rp5   # Exponent: 1100 ...",
        [options](Console& console) { return RunKeyinfo(*options, console); });
    // Unlike the RSA commands, keyinfo takes its key file as a positional argument and has no
    // --size.
    command->add_option("KEYFILE", options->keyFile, "The key file")->required();
    AddPassphraseOptions(command, options->passphrase, "", "key file's passphrase");
}

void AddAgeCommands(Commands& commands) {
    auto keygen = std::make_shared<AgeKeygenOptions>();
    // The new subcommand goes straight from Add into AddAgeKeygenOptions, which binds its options
    // to `keygen`.
    AddAgeKeygenOptions(
        commands.Add("age-keygen",
                     "Make a new age identity (X25519 key) in age-keygen's layout; the public "
                     "key goes to a comment and to standard error. With --protect the file is "
                     "encrypted to a passphrase, as age-keygen | age -p makes it. With -y, print "
                     "the public keys of an identity file (protected ones too).",
                     "veltool age-keygen -o key.txt   # Public key: age1...\n"
                     "  veltool age-keygen -o key.age --protect\n"
                     "  veltool age-keygen -y key.txt",
                     [keygen](Console& console) { return RunAgeKeygen(*keygen, console); }),
        *keygen);

    auto migrate = std::make_shared<MigrateOptions>();
    auto* command = commands.Add(
        "migrate",
        "Move legacy files to the age format: each FILE is decrypted with its method and "
        "legacy passphrase (asked twice: the legacy formats cannot confirm it) straight into a "
        "new age file (to -r/-R recipients, or to a new passphrase asked twice), named FILE "
        "less its extension plus .age. The new file is read back in full before it is kept; "
        "the legacy file is left as it was. Standard error tells what each file's decrypted "
        "content looks like, and warns when it looks random (a wrong passphrase): open the new "
        "file before you delete the old one.",
        "veltool migrate -m des-cbc -r age1... report.doc.vdc   # writes report.doc.age",
        [migrate](Console& console) { return RunMigrate(*migrate, console); });
    // migrate reads with the legacy options and writes with the age ones. Its new passphrase
    // options carry the "new-" prefix, so they do not clash with the legacy --pass-file and
    // --pass-env.
    AddMethodAndKeyOptions(command, migrate->legacy, MethodChoice::LegacyOnly);
    // false: migrate accepts no "-" for standard input or output.
    AddOutputAndFiles(command, migrate->legacy.output, migrate->legacy.force, migrate->legacy.files,
                      false);
    AddAgeOptions(command, migrate->age, true, false);
    AddPassphraseOptions(command, migrate->passphrase, "new-", "new passphrase");
}

void AddPassphraseCommand(Commands& commands) {
    auto options = std::make_shared<PassphraseCommandOptions>();
    auto* command = commands.Add(
        "passphrase",
        "Print a new passphrase of words drawn at random from the EFF long word list (12.9 bits "
        "a word; the default 7 words give 90 bits), or with --check tell how strong the "
        "passphrase on the line of standard input is, as the zxcvbn estimator finds it: bits "
        "and a band (below 40 poor, below 65 weak, below 100 good, else excellent).",
        "veltool passphrase --words 8                # e.g. wad-unworn-...\n"
        "  veltool passphrase --check < my-pass.txt   # strength: 28 bits (poor)",
        [options](Console& console) { return RunPassphrase(*options, console); });
    // Between 1 and 64 words, with the preset count and separator shown in the help.
    command->add_option("--words", options->words, "How many words")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    command->add_option("--separator", options->separator, "What goes between the words")
        ->capture_default_str();
    // With --check the words and separator options play no part, since the passphrase is read from
    // standard input.
    command->add_flag("--check", options->check,
                      "Tell the strength of the passphrase read from standard input instead; "
                      "exit status 1 when it is poor or weak");
}

void AddVerifyCommand(Commands& commands) {
    auto options = std::make_shared<VerifyOptions>();
    auto* command = commands.Add(
        "verify",
        "Check who signed a file: a minisign or signify signature with their public key, an "
        "SSH signature (ssh-keygen -Y sign) with an allowed_signers file and a principal, or an "
        "OpenPGP signature with a key file or keyring (imported into a temporary GnuPG home, "
        "never into yours; without one, your own keyring). The format is told by the "
        "signature; without -x it is FILE.minisig, FILE.sig, FILE.asc, FILE.gpg or FILE.sign, "
        "or FILE itself when it is clear-signed. Prints \"Good signature\" with the signer and "
        "the key, or why not. Exit status: 0 good, 1 a bad or unverifiable signature, 2 usage "
        "error.",
        "veltool verify -p project.pub release.tar.gz   # release.tar.gz.minisig\n"
        "  veltool verify -P RWSGIzNQ... -x SHA256.sig SHA256\n"
        "  veltool verify --allowed-signers allowed_signers -I alice@example.com notes.txt\n"
        "  veltool verify --key debian-cd.asc SHA256SUMS   # SHA256SUMS.sign\n"
        "  veltool verify --keyring /usr/share/keyrings/debian-archive-keyring.gpg InRelease",
        [options](Console& console) { return RunVerify(*options, console); });
    // -p, -P, --allowed-signers, --key and --keyring each name the signer in a different way; the
    // excludes below allow at most one of them.
    auto* file = command->add_option("-p,--public-key", options->key.PublicKeyFile,
                                     "A minisign or signify public key file");
    auto* string = command->add_option("-P,--public-key-string", options->key.PublicKeyString,
                                       "A minisign or signify public key given as its Base64 line");
    auto* signers = command->add_option(
        "--allowed-signers", options->key.AllowedSigners,
        "For an SSH signature: ssh-keygen's allowed_signers file (principals, namespaces= and "
        "valid-after/valid-before honoured; cert-authority lines refused)");
    auto* openPgpKey = command->add_option("--key", options->key.OpenPgpKey,
                                           "An OpenPGP public key file (.asc or .gpg)");
    // --keyring fills the same field as --key. They exclude each other, so one can never overwrite
    // the other.
    auto* keyring = command->add_option("--keyring", options->key.OpenPgpKey,
                                        "An OpenPGP keyring, such as the Debian archive's");
    auto* principal = command->add_option("-I,--principal", options->key.Principal,
                                          "For an SSH signature: who must have signed");
    // -n requires --allowed-signers, since only SSH signatures carry a namespace.
    command
        ->add_option("-n,--namespace", options->key.Namespace,
                     "For an SSH signature: the namespace it must carry")
        ->capture_default_str()
        ->needs(signers);
    // Without -x, the signature is looked for beside FILE.
    command->add_option("-x,--signature", options->signature, "The signature file");
    command->add_option("FILE", options->file, "The signed file")->required();
    // Together these lines exclude every pair among the five key options.
    file->excludes(string)->excludes(signers)->excludes(openPgpKey)->excludes(keyring);
    string->excludes(signers)->excludes(openPgpKey)->excludes(keyring);
    signers->excludes(openPgpKey)->excludes(keyring);
    openPgpKey->excludes(keyring);
    // --allowed-signers and -I need each other: a principal means nothing without the file, and
    // the file is checked for a principal.
    signers->needs(principal);
    principal->needs(signers);
}

void AddSignCommands(Commands& commands) {
    auto sign = std::make_shared<SignOptions>();
    auto* command = commands.Add(
        "sign",
        "Sign files: with a minisign secret key each FILE gets FILE.minisig (prehashed, with "
        "the trusted comment minisign writes: the time and the file's name); with an "
        "ssh-ed25519 OpenSSH private key, FILE.sig as ssh-keygen -Y sign writes it.",
        "veltool sign -s project.key release.tar.gz   # writes release.tar.gz.minisig\n"
        "  veltool sign -s ~/.ssh/id_ed25519 notes.txt   # writes notes.txt.sig",
        [sign](Console& console) { return RunSign(*sign, console); });
    // The key's kind is not chosen here; RunSign reads it from the file's content.
    command->add_option("-s,--secret-key", sign->secretKey, "The secret key file")->required();
    // Left empty when not given, which makes RunSign use "file" for SSH keys and refuse -n for
    // minisign keys.
    command->add_option("-n,--namespace", sign->nameSpace,
                        "For an SSH key: the signature's namespace (file unless told)");
    AddPassphraseOptions(command, sign->passphrase, "", "secret key's passphrase");
    command->add_flag("-f,--force", sign->force,
                      "Replace signatures that exist; without it nothing is signed");
    // Several files may be signed with one key and one passphrase.
    command->add_option("FILE", sign->files, "The files")->required();

    auto keygen = std::make_shared<SignKeygenOptions>();
    auto* keygenCommand = commands.Add(
        "sign-keygen",
        "Make a minisign key pair: the public key to hand out, the secret key (0600) protected "
        "by a passphrase asked twice, as minisign -G writes them.",
        "veltool sign-keygen -p project.pub -s project.key",
        [keygen](Console& console) { return RunSignKeygen(*keygen, console); });
    keygenCommand->add_option("-p,--public-key", keygen->publicFile, "The public key file")
        ->required();
    keygenCommand->add_option("-s,--secret-key", keygen->secretFile, "The secret key file")
        ->required();
    // The secret key is written unprotected only with this flag; otherwise a non-empty passphrase
    // is required.
    auto* none = keygenCommand->add_flag("--no-passphrase", keygen->noPassphrase,
                                         "Leave the secret key unprotected");
    // --no-passphrase excludes each passphrase option, so a key cannot be both unprotected and
    // given a passphrase.
    for (auto* option :
         AddPassphraseOptions(keygenCommand, keygen->passphrase, "", "new key's passphrase"))
        none->excludes(option);
    keygenCommand->add_flag("-f,--force", keygen->force,
                            "Replace key files that exist; without it nothing is made");
}

// Left to itself the parser only says that a command is missing when the first word is none.
void RejectUnknownCommand(CLI::App& app, int argc, const char* const* argv) {
    // Nothing to check when there is no first word or it is an option such as --help or --version.
    if (argc < 2 || argv[1][0] == '-')
        return;
    const std::string word = argv[1];
    // Compared exactly, case included, against each subcommand's name.
    if (app.get_subcommands([&](const CLI::App* command) { return command->get_name() == word; })
            .empty())
        throw UsageError("unknown command " + word + "; veltool --help lists the commands");
}

int Failure(Console& console, const std::exception& error, ExitStatus status) {
    // endl flushes, so the message is out before the status is returned.
    console.err << "veltool: " << error.what() << std::endl;
    return status;
}

// The whole command line: every command with its options, and what each runs.
class Veltool {
public:
    // `app` is built before `commands` because it is declared first, which the reference in
    // Commands requires.
    Veltool()
        : app("veltool: the Velkora workbench's and key manager's work on the command line, "
              "reading and writing the same files.",
              "veltool"),
          commands(app) {
        // Exactly one subcommand: none, or two, is a parse error.
        app.require_subcommand(1);
        app.set_version_flag("--version", std::string("veltool ") + VELKORA_VERSION,
                             "Print the version and exit");
        // The footer's exit statuses match kSuccess, kFileFailed, kUsageError and kSelfTestFailed
        // as returned by RunVeltool.
        app.footer("Exit status: 0 success, 1 a file failed (the others are still processed), "
                   "2 usage error, 3 the start-up self-test failed.\nRun veltool COMMAND --help "
                   "for a command's options and an example.");
        // The order of these calls sets the order in which the commands are listed in help.
        AddHashCommand(commands);
        AddSymmetricCommands(commands);
        AddRsaCommands(commands);
        AddGenkeyCommand(commands);
        AddKeyinfoCommand(commands);
        AddAgeCommands(commands);
        AddPassphraseCommand(commands);
        AddVerifyCommand(commands);
        AddSignCommands(commands);
    }

    // Declared before `commands`, so it is built before the constructor hands it over.
    CLI::App app;
    Commands commands;
};

} // namespace

void DescribeVeltool(const std::function<void(const CLI::App&)>& describe) {
    // Builds the full command tree so its help and options can be read, without parsing or running
    // anything.
    const Veltool veltool;
    describe(veltool.app);
}

int RunVeltool(int argc, const char* const* argv, Console& console) {
    // A new tree for each call, so parsed values never carry over from an earlier run.
    Veltool veltool;
    CLI::App& app = veltool.app;
    const Commands& commands = veltool.commands;

    try {
        // Runs before parsing, so an unknown first word gets this message instead of CLI11's.
        RejectUnknownCommand(app, argc, argv);
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 raises --help and --version as parse errors that exit with 0; these map to
        // success, and every real parse error to a usage error.
        return app.exit(error, console.out, console.err) == 0 ? kSuccess : kUsageError;
    } catch (const UsageError& error) {
        return Failure(console, error, kUsageError);
    }
    // Checked once the command is known, so that --help and --version stay instant.
    const std::optional<std::vector<std::string>> primitives = commands.PrimitivesOfParsed();
    // Narrowed when the parsed command lists its primitives, otherwise the full self-test runs.
    // Any refusal text means the test failed, which gives exit 3.
    if (const std::optional<std::string> refusal = primitives
                                                       ? velapp::StartupSelfTestRefusal(*primitives)
                                                       : velapp::StartupSelfTestRefusal()) {
        console.err << "veltool: " << *refusal << std::endl;
        return kSelfTestFailed;
    }

    try {
        return commands.RunParsed(console);
    } catch (const Interrupted& stop) {
        // Interrupted is not a std::exception, so it needs its own handler. The status is 128 plus
        // the signal: 130 for SIGINT.
        console.err << "veltool: cancelled" << std::endl;
        return stop.ShellStatus();
    } catch (const UsageError& error) {
        // Must stay ahead of the std::exception handler, since UsageError is one and would
        // otherwise get exit 1; every other error counts as a file failure.
        return Failure(console, error, kUsageError);
    } catch (const std::exception& error) {
        return Failure(console, error, kFileFailed);
    }
}

} // namespace velcli
