// Writes veltool's manual page or a shell's completion script from its command line itself,
// so neither can disagree with the program: `veltool_docs man|bash|zsh|fish VERSION`.
#include "app/CipherMethods.h"
#include "cli/Veltool.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// One option or argument, as the documents need it.
struct Option {
    std::vector<std::string> names; // "-a", "--algorithm"; empty for an argument
    std::string value;              // "ALGORITHM", "FILE"; empty for a flag
    // Values offered when completing this option's value; empty means any value is accepted and
    // nothing is suggested.
    std::vector<std::string> choices;
    std::string description;
    // Set by Describe only when a value is expected, there are no choices, and the option is
    // positional or its description mentions "file" or "name"; the completion scripts then offer
    // file names.
    bool takesFiles = false;
};

// One subcommand: positional options go to arguments, the rest to options, both in the order the
// app lists them; the footer's lines become the manual page's example.
struct Command {
    std::string name;
    std::string description;
    std::string footer;
    std::vector<Option> options;
    std::vector<Option> arguments;
};

// Empty parts are kept: "a,,b" gives {"a", "", "b"}, and empty text gives one empty part, so
// front() is always safe to call on the result.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Each byte goes through unsigned char so that bytes above 127 never reach toupper as negative
// values.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The values an option accepts: those of its membership check ("TEXT:{md5,sha1}"), the cipher
// methods' names and aliases for the method option; none where any value goes.
std::vector<std::string> Choices(const CLI::Option& option) {
    const std::string type = option.get_type_name();
    // Checked before looking for braces: any type name containing METHOD gets every legacy cipher
    // method's name and alias, followed by "age".
    if (type.find("METHOD") != std::string::npos) {
        std::vector<std::string> methods;
        for (const auto& method : velapp::LegacyCipherMethods()) {
            methods.emplace_back(method.name);
            methods.emplace_back(method.alias);
        }
        methods.emplace_back("age");
        return methods;
    }
    // "TEXT:{md5,sha1}" has '{' at 5 and '}' at 14, so substr(6, 8) is "md5,sha1" and splits into
    // {"md5", "sha1"}; if there is no '{', find('}', npos) gives npos as well and the option has
    // no choices.
    const auto open = type.find('{');
    const auto close = type.find('}', open);
    if (open == std::string::npos || close == std::string::npos)
        return {};
    return Split(type.substr(open + 1, close - open - 1), ',');
}

// Short names come first, then long ones, each with its dashes. A flag expects no items, so it
// keeps an empty value and no choices; anything else is named after its long name, so --algorithm
// gives ALGORITHM, and a positional takes its own name.
Option Describe(const CLI::Option& option) {
    Option result;
    for (const auto& name : option.get_snames())
        result.names.push_back("-" + name);
    for (const auto& name : option.get_lnames())
        result.names.push_back("--" + name);
    result.description = option.get_description();
    if (option.get_items_expected_max() != 0) {
        // A value is named after the option's long name, else its short one (-y: Y).
        const auto& names = option.get_lnames().empty() ? option.get_snames() : option.get_lnames();
        result.value = option.get_positional() ? option.get_name() : Upper(names.front());
        result.choices = Choices(option);
        const std::string& about = result.description;
        result.takesFiles = result.choices.empty() &&
                            (option.get_positional() || about.find("file") != std::string::npos ||
                             about.find("name") != std::string::npos);
    }
    return result;
}

// The predicate accepts every subcommand. Each writer calls this anew, and WriteBash, WriteZsh and
// WriteFish call it twice, once per pass.
std::vector<Command> Commands(const CLI::App& app) {
    std::vector<Command> commands;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        Command command{sub->get_name(), sub->get_description(), sub->get_footer(), {}, {}};
        for (const CLI::Option* option : sub->get_options()) {
            Option described = Describe(*option);
            (option->get_positional() ? command.arguments : command.options)
                .push_back(std::move(described));
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

// Text set in roff: backslashes doubled, no line taken for a request.
std::string Roff(const std::string& text) {
    // Only the first character of a line can start a request, so lineStart is recomputed after
    // every character: ".x" becomes "\&.x", while "a.x" is left alone. A backslash becomes \e so
    // it prints instead of starting an escape, and "-" becomes \- so option names print with real
    // minus signs.
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

// Names are bold and separated by commas, and the value is italic: {"-a", "--algorithm"} with
// ALGORITHM gives "\fB\-a\fR, \fB\-\-algorithm\fR \fIALGORITHM\fR".
std::string RoffOptionNames(const Option& option) {
    std::string text;
    for (const auto& name : option.names)
        text += (text.empty() ? "" : ", ") + std::string("\\fB") + Roff(name) + "\\fR";
    if (!option.value.empty())
        text += " \\fI" + Roff(option.value) + "\\fR";
    return text;
}

// Only the app's own options go under OPTIONS; each subcommand's options follow its heading under
// COMMANDS, and the version appears in the centre footer of the .TH line.
void WriteManualPage(const CLI::App& app, const std::string& version) {
    std::cout << ".TH VELTOOL 1 \"\" \"Velkora " << version << "\" \"User Commands\"\n"
              << ".SH NAME\nveltool \\- the Velkora workbench's work on the command line\n"
              << ".SH SYNOPSIS\n.B veltool\n.I COMMAND\n.RI [ OPTION ...]\n.RI [ FILE ...]\n"
              << ".SH DESCRIPTION\n"
              << Roff(app.get_description()) << "\n.SH OPTIONS\n";
    for (const CLI::Option* option : app.get_options()) {
        const Option described = Describe(*option);
        std::cout << ".TP\n"
                  << RoffOptionNames(described) << "\n"
                  << Roff(described.description) << "\n";
    }
    std::cout << ".SH COMMANDS\n";
    for (const Command& command : Commands(app)) {
        std::cout << ".SS " << Roff(command.name);
        // A positional's value is its own name, so an argument called files gives a heading such
        // as "check files...".
        for (const Option& argument : command.arguments)
            std::cout << " " << Roff(argument.value) << "...";
        std::cout << "\n" << Roff(command.description) << "\n";
        for (const Option& option : command.options)
            std::cout << ".TP\n"
                      << RoffOptionNames(option) << "\n"
                      << Roff(option.description) << "\n";
        // A footer of one line has no example; otherwise its first line is the introduction, and
        // the lines after it go into an indented block that is not filled.
        const auto example = Split(command.footer, '\n');
        if (example.size() > 1) {
            std::cout << ".PP\n" << Roff(example.front()) << "\n.RS\n.nf\n";
            for (std::size_t line = 1; line < example.size(); ++line)
                std::cout << Roff(example[line].substr(example[line].find_first_not_of(' ')))
                          << "\n";
            std::cout << ".fi\n.RE\n";
        }
    }
    // Only the first line of the app's footer is used as the exit-status text.
    std::cout << ".SH EXIT STATUS\n"
              << Roff(Split(app.get_footer(), '\n').front()) << "\n"
              << ".SH SEE ALSO\n.BR veldesk (1),\n.BR velkeys (1)\n";
}

// Words in single quotes for a shell: ' closes, escapes and reopens.
std::string Quoted(const std::string& word) {
    // A quote cannot appear inside single quotes, so each one closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Joined(const std::vector<std::string>& words, const std::string& separator) {
    std::string out;
    for (const auto& word : words)
        out += (out.empty() ? "" : separator) + word;
    return out;
}

// Keeps the text before the first '.', ':', ';' or '(' and drops the trailing spaces: "Checks
// files (all)." gives "Checks files"; text with none of these is kept whole.
std::string FirstSentence(const std::string& text) {
    std::string sentence = text.substr(0, text.find_first_of(".:;("));
    sentence.erase(sentence.find_last_not_of(' ') + 1);
    return sentence;
}

// Word lists are one word a line, so method names keep their spaces.
void WriteBash(const CLI::App& app) {
    // The first word completes to a command name or --help. After that, COMP_WORDS[1] picks the
    // command: if the previous word is one of its value-taking options, the value is completed
    // from its choices, from file names, or not at all; otherwise a word starting with "-"
    // completes to an option name, and anything else to a file name.
    std::vector<std::string> names;
    for (const Command& command : Commands(app))
        names.push_back(command.name);
    names.push_back("--help");
    std::cout << "# bash completion for veltool, written from its command line.\n"
              << "_veltool_words() {\n    local IFS=$'\\n'\n"
              << "    COMPREPLY=($(compgen -W \"$1\" -- \"$2\"))\n}\n"
              << "_veltool_files() {\n    local IFS=$'\\n'\n"
              << "    COMPREPLY=($(compgen -f -- \"$1\"))\n}\n"
              << "_veltool() {\n"
              << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
              << "    if (( COMP_CWORD == 1 )); then\n"
              << "        _veltool_words " << Quoted(Joined(names, "\n")) << " \"$cur\"\n"
              << "        return\n    fi\n"
              << "    case ${COMP_WORDS[1]} in\n";
    for (const Command& command : Commands(app)) {
        std::vector<std::string> optionNames;
        std::cout << "    " << command.name << ")\n        case $prev in\n";
        for (const Option& option : command.options) {
            optionNames.insert(optionNames.end(), option.names.begin(), option.names.end());
            // Flags still go into optionNames, but they get no case of their own, since nothing
            // follows them.
            if (option.value.empty())
                continue;
            std::cout << "        " << Joined(option.names, "|") << ")\n            ";
            if (!option.choices.empty())
                std::cout << "_veltool_words " << Quoted(Joined(option.choices, "\n"))
                          << " \"$cur\"\n            ";
            else if (option.takesFiles)
                std::cout << "_veltool_files \"$cur\"\n            ";
            // An option whose value has neither choices nor files still gets this return, so no
            // file names are offered for its value.
            std::cout << "return ;;\n";
        }
        std::cout << "        esac\n"
                  << "        if [[ $cur == -* ]]; then\n"
                  << "            _veltool_words " << Quoted(Joined(optionNames, "\n"))
                  << " \"$cur\"\n"
                  << "        else\n            _veltool_files \"$cur\"\n        fi ;;\n";
    }
    std::cout << "    esac\n}\ncomplete -o filenames -F _veltool veltool\n";
}

// Text for a zsh description in brackets: no brackets, colons or quotes of its own.
std::string ZshText(const std::string& text) {
    std::string out;
    for (const char c : FirstSentence(text))
        if (c != '[' && c != ']' && c != ':' && c != '\'' && c != '"' && c != '\\')
            out += c;
    return out;
}

// The commands array feeds _describe for the word in position 2. Past that, shift words and the
// decrement of CURRENT make the command itself words[1], so each command's _arguments sees only
// its own options. Every name of an option becomes a spec of its own.
void WriteZsh(const CLI::App& app) {
    std::cout << "#compdef veltool\n# zsh completion for veltool, written from its command "
                 "line.\n_veltool() {\n    local -a commands\n    commands=(\n";
    for (const Command& command : Commands(app))
        std::cout << "        " << Quoted(command.name + ":" + ZshText(command.description))
                  << "\n";
    std::cout << "    )\n    if (( CURRENT == 2 )); then\n"
              << "        _describe 'command' commands\n        return\n    fi\n"
              << "    shift words\n    (( CURRENT-- ))\n    case $words[1] in\n";
    for (const Command& command : Commands(app)) {
        std::cout << "    " << command.name << ")\n        _arguments";
        for (const Option& option : command.options)
            for (const auto& name : option.names) {
                std::string zshArgument = name + "[" + ZshText(option.description) + "]";
                if (!option.choices.empty()) {
                    std::vector<std::string> escaped;
                    for (const auto& choice : option.choices) {
                        std::string word;
                        for (const char c : choice)
                            word += c == ' ' || c == '(' || c == ')' ? std::string("\\") + c
                                                                     : std::string(1, c);
                        escaped.push_back(word);
                    }
                    zshArgument.append(":").append(Upper(option.value));
                    zshArgument.append(":(").append(Joined(escaped, " ")).append(")");
                } else if (option.takesFiles) {
                    zshArgument += ":" + option.value + ":_files";
                } else if (!option.value.empty()) {
                    // The action is a single blank, so zsh shows the value's name but offers
                    // nothing to complete.
                    zshArgument += ":" + option.value + ": ";
                }
                std::cout << " \\\n            " << Quoted(zshArgument);
            }
        // Positional arguments of any kind become one rest-of-line spec that completes file names.
        if (!command.arguments.empty())
            std::cout << " \\\n            '*:file:_files'";
        std::cout << " ;;\n";
    }
    std::cout << "    esac\n}\n_veltool \"$@\"\n";
}

// The first line turns off file completion for veltool as a whole. Command names are offered only
// until a subcommand appears; each command's options then apply once that subcommand has been
// seen.
void WriteFish(const CLI::App& app) {
    std::cout << "# fish completion for veltool, written from its command line.\n"
              << "complete -c veltool -f\n";
    for (const Command& command : Commands(app))
        std::cout << "complete -c veltool -n __fish_use_subcommand -a " << command.name << " -d "
                  << Quoted(FirstSentence(command.description)) << "\n";
    for (const Command& command : Commands(app)) {
        const std::string when = " -n " + Quoted("__fish_seen_subcommand_from " + command.name);
        for (const Option& option : command.options) {
            std::cout << "complete -c veltool" << when;
            for (const auto& name : option.names)
                std::cout << (name.rfind("--", 0) == 0 ? " -l " + name.substr(2)
                                                       : " -s " + name.substr(1));
            std::cout << " -d " << Quoted(FirstSentence(option.description));
            std::vector<std::string> quoted;
            for (const auto& choice : option.choices)
                quoted.push_back(Quoted(choice));
            // -x requires a value and offers no files, so only the listed choices are completed.
            // -r -F requires a value and offers file names. A plain value gets -x with nothing
            // listed.
            if (!option.choices.empty())
                std::cout << " -x -a " << Quoted(Joined(quoted, " "));
            else if (option.takesFiles)
                std::cout << " -r -F";
            else if (!option.value.empty())
                std::cout << " -x";
            std::cout << "\n";
        }
        // Turns file completion back on for the words that follow a command that takes positional
        // arguments.
        if (!command.arguments.empty())
            std::cout << "complete -c veltool" << when << " -F\n";
    }
}

} // namespace

// A missing argument reads as empty: no first argument ends in the usage message, and no version
// leaves the manual page's footer with nothing after "Velkora".
int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const std::string version = argc > 2 ? argv[2] : "";
    int status = 0;
    // The writer is chosen inside the callback, which receives the app; an unknown name sets
    // status 2 there, and the usage message is printed once the callback has returned.
    velcli::DescribeVeltool([&](const CLI::App& app) {
        if (what == "man")
            WriteManualPage(app, version);
        else if (what == "bash")
            WriteBash(app);
        else if (what == "zsh")
            WriteZsh(app);
        else if (what == "fish")
            WriteFish(app);
        else
            status = 2;
    });
    if (status != 0)
        std::cerr << "usage: veltool_docs man|bash|zsh|fish [VERSION]\n";
    return status;
}
