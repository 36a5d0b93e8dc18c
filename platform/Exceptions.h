#pragma once

#include <exception>
#include <string>

// The base of every error the library and its platform layer raise. what() is the message
// shown to the user, word for word.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& fileName);
};

// The constructors that take an errno value add the file and the system's reason to the given
// text: "Cannot create file /x/y: Permission denied".
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& fileName);
    EFCreateError(const std::string& fileName, int error);
};

// A file that was to be created without replacing anything exists already.
class EFileExists : public EFCreateError {
public:
    explicit EFileExists(const std::string& fileName);
    const std::string& FileName() const noexcept { return fileName_; }

private:
    std::string fileName_;
};

class EReadError : public EStreamError {
public:
    EReadError();
    EReadError(const std::string& fileName, int error);
};

class EWriteError : public EStreamError {
public:
    EWriteError();
    EWriteError(const std::string& fileName, int error);
};

// Raised by a virtual operation that a class declares but does not implement.
class EAbstractError : public Exception {
public:
    EAbstractError();
};
