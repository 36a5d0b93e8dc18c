#pragma once

#include "platform/Exceptions.h"

namespace age {

// Every failure of the age reader and writer: the message names the part at fault ("header",
// "header MAC", "payload chunk 3", "armor", ...) so that a user knows what went wrong.
class EAgeError : public Exception {
public:
    using Exception::Exception;
};

// No identity given could unwrap the file key: a wrong passphrase or the wrong key.
class EAgeNoMatch : public EAgeError {
public:
    using EAgeError::EAgeError;
};

// The age streams read or write in one direction only, without seeking.
[[noreturn]] inline void RaiseNotSupported() {
    throw EAgeError("the age stream does not support this operation");
}

} // namespace age
