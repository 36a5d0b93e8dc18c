#pragma once

#include "cli/Console.h"
#include "cli/ExitStatus.h"

#include <optional>
#include <string>
#include <vector>

namespace velcli {

struct HashOptions {
    std::string algorithm; // empty: MD5 when hashing; when checking, what each list says
    bool write = false;    // also write each digest file beside its source
    bool tag = false;      // print BSD tag lines
    bool upper = false;    // print the workbench's capital hex digits
    bool check = false;    // the arguments are checksum lists or digest files to verify
    bool text = false;     // hash the argument, or standard input, as a message
    // A folder stands for the regular files under it.
    bool recursive = false;
    // What --check prints and fails on, as coreutils' checkers take them.
    bool quiet = false;
    bool status = false;
    bool ignoreMissing = false;
    bool strict = false;
    bool warn = false;
    unsigned jobs = 0; // files hashed at once; 0: one per processor
    // With --check: the public key whose signature each list must carry before any file is
    // checked, and that signature when it is not beside the list.
    std::string signedBy;
    std::string signature;
    std::vector<std::string> arguments;
};

ExitStatus RunHash(const HashOptions& options, Console& console);

// The known answers a hash command relies on, for the start-up self-test: its one digest when
// that is known before anything is read; nothing (every primitive) when lists or signatures
// decide what is computed.
std::optional<std::vector<std::string>> PrimitivesUsed(const HashOptions& options);

} // namespace velcli
