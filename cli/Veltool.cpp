#include "cli/Veltool.h"

#include "cli/ExitStatus.h"
#include "cli/HashCommand.h"

#include <CLI/CLI.hpp>

#include <exception>

namespace velcli {

namespace {

void AddHashCommand(CLI::App& app, HashOptions& options) {
    auto* hash = app.add_subcommand(
        "hash", "Print the digests of files, write them as the workbench's digest files, check "
                "digest files, or hash a message as the Hash page does.");
    auto* algorithm =
        hash->add_option("-a,--algorithm", options.algorithm, "md5, sha1, lmd (4 bytes) or elf")
            ->check(CLI::IsMember({"md5", "sha1", "lmd", "elf"}, CLI::ignore_case))
            ->capture_default_str();
    auto* write = hash->add_flag("--write", options.write,
                                 "Also write each digest beside its file: FILE.md5, FILE.sha1, "
                                 "FILE.lmd or FILE.elf, the digest's hex digits only");
    auto* check = hash->add_flag(
        "--check", options.check,
        "The arguments are digest files; verify each against the file it is named after (its "
        "name less the extension, which also names the algorithm) and print OK or FAILED");
    auto* text = hash->add_flag("--text", options.text,
                                "Hash the argument, or standard input, as a message; line "
                                "breaks count as CR LF, as in the workbench's message pane");
    hash->add_option("FILE", options.arguments, "Files, digest files with --check, or the message");
    write->excludes(check)->excludes(text);
    check->excludes(text)->excludes(algorithm);
    hash->footer("Examples:\n"
                 "  veltool hash -a sha1 --write report.pdf   # prints and writes report.pdf.sha1\n"
                 "  veltool hash --check report.pdf.sha1      # report.pdf: OK\n"
                 "  veltool hash -a lmd --text abc            # 2AA17BAA");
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

int ParseFailure(CLI::App& app, const CLI::ParseError& error, Console& console) {
    return app.exit(error, console.out, console.err) == 0 ? kSuccess : kUsageError;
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
    HashOptions hash;
    AddHashCommand(app, hash);

    try {
        RejectUnknownCommand(app, argc, argv);
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return ParseFailure(app, error, console);
    } catch (const UsageError& error) {
        console.err << "veltool: " << error.what() << std::endl;
        return kUsageError;
    }

    try {
        return RunHash(hash, console);
    } catch (const UsageError& error) {
        console.err << "veltool: " << error.what() << std::endl;
        return kUsageError;
    } catch (const std::exception& error) {
        console.err << "veltool: " << error.what() << std::endl;
        return kFileFailed;
    }
}

} // namespace velcli
