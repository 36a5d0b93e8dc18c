#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// How a window program presents itself on the command line and to the desktop.
// Whether a program checks the cryptographic primitives before its window shows.
enum class TSelfTest { Skipped, Run };

// An option that says what to do with the files that follow it: "--encrypt" FILE...
struct TFileAction {
    const char* option;  // "--encrypt"
    const char* summary; // one line for --help
};

struct TProgramInfo {
    const char* command;      // the name it is started by: "veldesk"
    const char* title;        // the application title
    const char* desktopId;    // its desktop entry's name without ".desktop"
    const char* icon;         // its window icon, a glyph of the shared icon set
    const char* fileArgument; // the files it opens, as usage shows them; nullptr: none
    const char* summary;      // one line for --help
    TSelfTest selfTest = TSelfTest::Skipped;
    std::span<const TFileAction> fileActions = {}; // at most one of them on a command line
};

// What the command line asked of a window program: the files to open once the window shows, or
// an exit status when it ends without a window (--help, --version, a usage error).
struct TProgramArguments {
    std::vector<std::string> files;
    std::string action; // the file action's option; empty: the files are only opened
    std::optional<int> exitStatus;
};

// Reads the arguments after the program name. "--" ends the options; "-" alone is a file.
// --help and --version print to `out` and end with status 0; an option we do not know, two
// file actions, a file action without files, or files given to a program that opens none, print
// the usage to `err` and end with status 2.
TProgramArguments ParseProgramArguments(const TProgramInfo& program,
                                        const std::vector<std::string>& arguments,
                                        std::ostream& out, std::ostream& err);
