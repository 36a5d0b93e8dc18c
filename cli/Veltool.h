#pragma once

#include "cli/Console.h"

#include <functional>

namespace CLI {
class App;
}

namespace velcli {

// Parses the command line and runs the chosen subcommand; returns the exit status.
int RunVeltool(int argc, const char* const* argv, Console& console);

// Hands veltool's command line, with every command and option, to `describe` without running
// anything: the manual page and the shell completions are written from it.
void DescribeVeltool(const std::function<void(const CLI::App&)>& describe);

} // namespace velcli
