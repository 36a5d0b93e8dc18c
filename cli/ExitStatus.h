#pragma once

#include "app/StartupSelfTest.h"

#include <stdexcept>

namespace velcli {

enum ExitStatus : int {
    kSuccess = 0,
    kFileFailed = 1, // at least one file (or the text) failed; the others were processed
    kUsageError = 2,
    kSelfTestFailed = velapp::kSelfTestFailedStatus, // a primitive failed: nothing was run
};

// A command line that cannot be carried out as given: wrong options, no usable passphrase.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace velcli
