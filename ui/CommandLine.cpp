#include "ui/CommandLine.h"

namespace {

constexpr int kUsageError = 2;

std::string Usage(const TProgramInfo& program) {
    std::string usage = std::string("Usage: ") + program.command + " [--help] [--version]";
    if (program.fileArgument)
        usage += std::string(" [") + program.fileArgument + "]";
    return usage + "\n";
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

} // namespace

TProgramArguments ParseProgramArguments(const TProgramInfo& program,
                                        const std::vector<std::string>& arguments,
                                        std::ostream& out, std::ostream& err) {
    TProgramArguments result;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            result.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            out << Usage(program) << program.summary << "\n";
            return Exit(0);
        } else if (argument == "--version") {
            out << program.command << " " << VELKORA_VERSION << "\n";
            return Exit(0);
        } else {
            return Refuse(program, "unknown option " + argument, err);
        }
    }
    if (!result.files.empty() && !program.fileArgument)
        return Refuse(program, "takes no files", err);
    return result;
}
