#pragma once

#include "cli/Console.h"

namespace velcli {

// Parses the command line and runs the chosen subcommand; returns the exit status.
int RunVeltool(int argc, const char* const* argv, Console& console);

} // namespace velcli
