#include "platform/Exceptions.h"

#include <cerrno>
#include <system_error>

namespace {

// The given text, then the file and the system's reason: "Stream write error: /x: No space
// left on device". The reason comes from the thread-safe error category, not strerror.
std::string WithReason(const std::string& text, const std::string& fileName, int error) {
    return text + fileName + ": " + std::generic_category().message(error);
}

} // namespace

EFOpenError::EFOpenError(const std::string& fileName)
    : EStreamError("Cannot open file " + fileName) {}

EFCreateError::EFCreateError(const std::string& fileName)
    : EStreamError("Cannot create file " + fileName) {}

EFCreateError::EFCreateError(const std::string& fileName, int error)
    : EStreamError(WithReason("Cannot create file ", fileName, error)) {}

EFileExists::EFileExists(const std::string& fileName)
    : EFCreateError(fileName, EEXIST), fileName_(fileName) {}

EReadError::EReadError() : EStreamError("Stream read error") {}

EReadError::EReadError(const std::string& fileName, int error)
    : EStreamError(WithReason("Stream read error: ", fileName, error)) {}

EWriteError::EWriteError() : EStreamError("Stream write error") {}

EWriteError::EWriteError(const std::string& fileName, int error)
    : EStreamError(WithReason("Stream write error: ", fileName, error)) {}

EAbstractError::EAbstractError() : Exception("Abstract Error") {}
