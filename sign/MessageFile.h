#pragma once

#include "sign/SignText.h"

#include <functional>
#include <string>

namespace velsign {

// The signed file's bytes handed to `take` a large block at a time, so that a prehashed
// signature checks a file of any size in little memory. Raises std::runtime_error naming the
// file when it cannot be read.
void ReadInBlocks(const std::string& name,
                  const std::function<void(const uint8_t* data, std::size_t size)>& take);

// The whole file, for the formats that sign the message itself.
TBytes ReadWholeMessage(const std::string& name);

} // namespace velsign
