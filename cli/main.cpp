/*
 * Builds a console over the standard streams, the terminal prompt and the standard error's
 * terminal state and width, then returns whatever RunVeltool makes of the command line.
 */
#include "cli/Terminal.h"
#include "cli/Veltool.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    velcli::TerminalPrompt terminal;
    velcli::Console console{std::cin,
                            std::cout,
                            std::cerr,
                            terminal,
                            velcli::StandardErrorIsTerminal(),
                            velcli::StandardErrorColumns()};
    return velcli::RunVeltool(argc, argv, console);
}
