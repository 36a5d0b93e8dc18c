#pragma once

#include "cli/Console.h"
#include "cli/ExitStatus.h"

#include <string>
#include <vector>

namespace velcli {

struct HashOptions {
    std::string algorithm = "md5";
    bool write = false; // also write each digest file beside its source
    bool check = false; // the arguments are digest files to verify
    bool text = false;  // hash the argument, or standard input, as a message
    std::vector<std::string> arguments;
};

ExitStatus RunHash(const HashOptions& options, Console& console);

} // namespace velcli
