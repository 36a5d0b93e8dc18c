#include "cli/Veltool.h"

#include "cli/CipherMethods.h"
#include "cli/ExitStatus.h"
#include "cli/HashCommand.h"
#include "cli/SymmetricCommands.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <functional>

namespace velcli {

namespace {

using Command = std::function<ExitStatus(Console&)>;

// The subcommands, each with what it runs once the command line is parsed.
struct Commands {
    std::vector<std::pair<CLI::App*, Command>> entries;

    void Add(CLI::App* command, Command run) { entries.emplace_back(command, std::move(run)); }
    ExitStatus RunParsed(Console& console) const {
        for (const auto& [command, run] : entries)
            if (command->parsed())
                return run(console);
        return kUsageError;
    }
};

void AddHashCommand(CLI::App& app, Commands& commands) {
    auto options = std::make_shared<HashOptions>();
    auto* hash = app.add_subcommand(
        "hash", "Print the digests of files, write them as the workbench's digest files, check "
                "digest files, or hash a message as the Hash page does.");
    auto* algorithm =
        hash->add_option("-a,--algorithm", options->algorithm, "md5, sha1, lmd (4 bytes) or elf")
            ->check(CLI::IsMember({"md5", "sha1", "lmd", "elf"}, CLI::ignore_case))
            ->capture_default_str();
    auto* write = hash->add_flag("--write", options->write,
                                 "Also write each digest beside its file: FILE.md5, FILE.sha1, "
                                 "FILE.lmd or FILE.elf, the digest's hex digits only");
    auto* check = hash->add_flag(
        "--check", options->check,
        "The arguments are digest files; verify each against the file it is named after (its "
        "name less the extension, which also names the algorithm) and print OK or FAILED");
    auto* text = hash->add_flag("--text", options->text,
                                "Hash the argument, or standard input, as a message; line "
                                "breaks count as CR LF, as in the workbench's message pane");
    hash->add_option("FILE", options->arguments,
                     "Files, digest files with --check, or the message");
    write->excludes(check)->excludes(text);
    check->excludes(text)->excludes(algorithm);
    hash->footer("Examples:\n"
                 "  veltool hash -a sha1 --write report.pdf   # prints and writes report.pdf.sha1\n"
                 "  veltool hash --check report.pdf.sha1      # report.pdf: OK\n"
                 "  veltool hash -a lmd --text abc            # 2AA17BAA");
    commands.Add(hash, [options](Console& console) { return RunHash(*options, console); });
}

std::string MethodList() {
    std::string names, aliases;
    for (const auto& method : CipherMethods()) {
        names += std::string(names.empty() ? "" : ", ") + "\"" + method.name + "\"";
        aliases += std::string(aliases.empty() ? "" : ", ") + method.alias;
    }
    return names + ", or by alias " + aliases;
}

CLI::Option* AddMethodOption(CLI::App* command, std::string& method) {
    return command
        ->add_option("-m,--method", method, "The cipher method of the workbench: " + MethodList())
        ->required()
        ->check(CLI::Validator(
            [](std::string& value) {
                return FindCipherMethod(value) ? std::string() : "unknown cipher method " + value;
            },
            "METHOD"));
}

// The options of one passphrase; `prefix` tells apart those of several ("public-").
std::vector<CLI::Option*> AddPassphraseOptions(CLI::App* command, PassphraseOptions& options,
                                               const std::string& prefix, const std::string& what) {
    options.optionPrefix = prefix;
    auto* file = command->add_option("--" + prefix + "pass-file", options.file,
                                     "Read the " + what + " from the first line of this file");
    auto* variable = command->add_option("--" + prefix + "pass-env", options.variable,
                                         "Take the " + what + " from this environment variable");
    auto* empty =
        command->add_flag("--" + prefix + "empty-passphrase", options.allowEmpty,
                          "Accept an empty " + what + " (alone: use the empty one without asking)");
    file->excludes(variable);
    return {file, variable, empty};
}

// The method and key options shared by the four symmetric commands.
void AddMethodAndKeyOptions(CLI::App* command, SymmetricOptions& options) {
    AddMethodOption(command, options.method);
    auto* key = command->add_option(
        "--key", options.rawKey,
        "Use this raw key, in hex digits, instead of a passphrase: 16 digits for DES, 32 for "
        "the others (Rijndael is AES-128)");
    for (auto* passphraseOption :
         AddPassphraseOptions(command, options.passphrase, "", "passphrase"))
        key->excludes(passphraseOption);
}

void AddSymmetricFileCommand(CLI::App& app, Commands& commands, bool encrypt) {
    auto options = std::make_shared<SymmetricOptions>();
    auto* command = app.add_subcommand(
        encrypt ? "encrypt" : "decrypt",
        encrypt ? "Encrypt files as the workbench's Symmetric page does: each FILE to FILE plus "
                  "the method's extension (.vb .vbc .vd .vdc .vtd .vtdc .vri .vric)."
                : "Decrypt files as the workbench's Symmetric page does: each FILE to its name "
                  "less the last extension, whatever that extension is. A wrong passphrase is "
                  "not detected: it gives other bytes.");
    AddMethodAndKeyOptions(command, *options);
    command->add_option("-o,--output", options->output, "The output's name (one FILE only)");
    command->add_option("FILE", options->files, "The files")->required();
    command->footer(encrypt ? "Example:\n"
                              "  veltool encrypt -m \"DES (CBC)\" report.doc   # writes "
                              "report.doc.vdc, asking for the passphrase twice"
                            : "Example:\n"
                              "  veltool decrypt -m des-cbc report.doc.vdc   # writes report.doc");
    commands.Add(command, [options, encrypt](Console& console) {
        return RunSymmetricFiles(*options, console, encrypt);
    });
}

void AddSymmetricTextCommand(CLI::App& app, Commands& commands, bool encrypt) {
    auto options = std::make_shared<SymmetricOptions>();
    auto* command = app.add_subcommand(
        encrypt ? "encrypt-text" : "decrypt-text",
        encrypt ? "Encrypt standard input to the Symmetric page's Base64 cipher text on standard "
                  "output, without a line break (the page's cipher-text files, .vb64 to .vric64)."
                : "Decrypt the Symmetric page's Base64 cipher text from standard input to "
                  "standard output. As on the page, the cipher text must not hold a line break.");
    AddMethodAndKeyOptions(command, *options);
    command->footer(encrypt ? "Example:\n"
                              "  veltool encrypt-text -m aes < note.txt > note.vri64"
                            : "Example:\n"
                              "  veltool decrypt-text -m aes < note.vri64 > note.txt");
    commands.Add(command, [options, encrypt](Console& console) {
        return RunSymmetricText(*options, console, encrypt);
    });
}

// Left to itself the parser only says that a command is missing when the first word is none.
void RejectUnknownCommand(CLI::App& app, int argc, const char* const* argv) {
    if (argc < 2 || argv[1][0] == '-')
        return;
    const std::string word = argv[1];
    if (app.get_subcommands([&](const CLI::App* command) { return command->get_name() == word; })
            .empty())
        throw UsageError("unknown command " + word + "; veltool --help lists the commands");
}

int Failure(Console& console, const std::exception& error, ExitStatus status) {
    console.err << "veltool: " << error.what() << std::endl;
    return status;
}

} // namespace

int RunVeltool(int argc, const char* const* argv, Console& console) {
    CLI::App app("veltool: the Velkora workbench's and key manager's work on the command line, "
                 "reading and writing the same files.",
                 "veltool");
    app.require_subcommand(1);
    app.footer("Exit status: 0 success, 1 a file failed (the others are still processed), "
               "2 usage error.\nRun veltool COMMAND --help for a command's options and an "
               "example.");
    Commands commands;
    AddHashCommand(app, commands);
    AddSymmetricFileCommand(app, commands, true);
    AddSymmetricFileCommand(app, commands, false);
    AddSymmetricTextCommand(app, commands, true);
    AddSymmetricTextCommand(app, commands, false);

    try {
        RejectUnknownCommand(app, argc, argv);
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error, console.out, console.err) == 0 ? kSuccess : kUsageError;
    } catch (const UsageError& error) {
        return Failure(console, error, kUsageError);
    }

    try {
        return commands.RunParsed(console);
    } catch (const UsageError& error) {
        return Failure(console, error, kUsageError);
    } catch (const std::exception& error) {
        return Failure(console, error, kFileFailed);
    }
}

} // namespace velcli
