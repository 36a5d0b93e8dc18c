#pragma once

#include "age/AgeKeys.h"
#include "platform/ProgressStream.h"
#include "platform/Streams.h"

#include <functional>
#include <string>
#include <vector>

namespace age {

// Decrypts a legacy file from `input` to `output`: one of the library's stream routines.
using LegacyDecryptor = std::function<void(TStream& input, TStream& output)>;

// Moves a legacy file to age in one pass: the legacy routine decrypts straight into the age
// writer, so the plain bytes never reach the disk. The new file is then read back and
// decrypted in full, and only when its plain bytes match what went in does it take the target
// name. The legacy file is only read. Any failure leaves no output and an existing target
// unchanged. `readBackWatch`, when given, is told after each read of the new file how far the
// reading back has got; it may raise to stop the move, as any failure does. `replace` says
// whether the new file may replace one of its name.
void MigrateFileToAge(const std::string& legacyName, const std::string& ageName,
                      const LegacyDecryptor& decrypt,
                      const std::vector<const Recipient*>& recipients,
                      const TProgressStream::TWatcher& readBackWatch = {},
                      TSafeFileStream::TReplace replace = TSafeFileStream::kReplaceExisting);

} // namespace age
