/*
 * Reads the arguments in one pass. Plain arguments collect as files; an option either ends the
 * parse at once with an exit status (help and version on `out` with 0, usage errors on `err` with
 * 2) or sets the single file action. After the loop, the files are checked against whether the
 * program takes files, and a file action against having any.
 */
#include "ui/CommandLine.h"

#include <algorithm>
#include <string_view>

namespace {

// The status for every refusal, paired with the usage text on the error stream.
constexpr int kUsageError = 2;

std::string Usage(const TProgramInfo& program) {
    std::string usage = std::string("Usage: ") + program.command + " [--help] [--version]";
    if (!program.fileActions.empty()) {
        std::string actions;
        for (const TFileAction& action : program.fileActions)
            actions += (actions.empty() ? "" : "|") + std::string(action.option);
        usage += " [" + actions + "]";
    }
    if (program.fileArgument)
        usage += std::string(" [") + program.fileArgument + "]";
    return usage + "\n";
}

std::string Help(const TProgramInfo& program) {
    std::string help = Usage(program) + program.summary + "\n";
    if (program.fileActions.empty())
        return help;
    help += "\nActions on the files, each started after the questions its command asks:\n";
    std::size_t column = 0;
    for (const TFileAction& action : program.fileActions)
        column = std::max(column, std::string_view(action.option).size() + 2);
    for (const TFileAction& action : program.fileActions) {
        const std::string option = action.option;
        help += "  " + option + std::string(column - option.size(), ' ') + action.summary + "\n";
    }
    return help;
}

TProgramArguments Exit(int status) {
    TProgramArguments result;
    result.exitStatus = status;
    return result;
}

TProgramArguments Refuse(const TProgramInfo& program, const std::string& why, std::ostream& err) {
    err << program.command << ": " << why << "\n" << Usage(program);
    return Exit(kUsageError);
}

bool IsFileAction(const TProgramInfo& program, const std::string& argument) {
    return std::ranges::any_of(
        program.fileActions, [&](const TFileAction& action) { return argument == action.option; });
}

} // namespace

TProgramArguments ParseProgramArguments(const TProgramInfo& program,
                                        const std::vector<std::string>& arguments,
                                        std::ostream& out, std::ostream& err) {
    TProgramArguments result;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // A lone "-" has size 1 and so counts as a file; after "--" every argument, even one
        // starting with '-', is a file.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            result.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            out << Help(program);
            return Exit(0);
        } else if (argument == "--version") {
            out << program.command << " " << VELKORA_VERSION << "\n";
            return Exit(0);
        } else if (IsFileAction(program, argument) &&
                   (result.action.empty() || result.action == argument)) {
            result.action = argument;
        } else if (IsFileAction(program, argument)) {
            return Refuse(program, result.action + " and " + argument + " together", err);
        } else {
            return Refuse(program, "unknown option " + argument, err);
        }
    }
    // Files given to a program without a file argument are refused before an action without files
    // is checked.
    if (!result.files.empty() && !program.fileArgument)
        return Refuse(program, "takes no files", err);
    if (!result.action.empty() && result.files.empty())
        return Refuse(program, result.action + " needs files", err);
    return result;
}
