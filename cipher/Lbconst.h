#pragma once

#include "platform/Exceptions.h"

#include <cstdint>

inline constexpr const char sLbVersion[] = "2.07";

// The library's message table: every error the library raises, by its identifier. Callers
// tell errors apart by this kind, never by their text.
enum class TLibraryErrorKind : uint8_t {
    sLbInvalidBase64,
    sLbInvalidFileFormat,
    sBINoNumber,
    sBIZeroDivide,
    sBIBufferNotAssigned,
    sBISubtractErr,
    sBIQuotientErr,
    sBIZeroFactor,
    sRSAKeyBadKey,
    sASNKeyBadKey,
    sRSAEncodingErr,
    sRSADecodingErrBTS,
    sRSADecodingErrBTL,
    sRSADecodingErrIBT,
    sRSADecodingErrIBF,
    sRSAOutBlockSizeErr,
    sRSABlockSize128Err,
    sRSABlockSize256Err,
    sRSABlockSize512Err,
    sRSABlockSize768Err,
    sRSABlockSize1024Err,
    sRSAKeyPairErr,
};

// The message of each kind, word for word as users see it.
constexpr const char* LibraryErrorMessage(TLibraryErrorKind kind) {
    using enum TLibraryErrorKind;
    switch (kind) {
    case sLbInvalidBase64:
        return "Invalid Base64 Character";
    case sLbInvalidFileFormat:
        return "Invalid file format";
    case sBINoNumber:
        return "No Number";
    case sBIZeroDivide:
        return "Division by zero";
    case sBIBufferNotAssigned:
        return "Buffer not assigned";
    case sBISubtractErr:
        return "Subtraction error";
    case sBIQuotientErr:
        return "Quotient process error";
    case sBIZeroFactor:
        return "Factor is zero";
    case sRSAKeyBadKey:
        return "Invalid RSA Key";
    case sASNKeyBadKey:
        return "Invalid Asymmetric Key";
    case sRSAEncodingErr:
        return "RSA encoding error: too much data for block";
    case sRSADecodingErrBTS:
        return "RSA decoding error: Block too small";
    case sRSADecodingErrBTL:
        return "RSA decoding error: Block too large";
    case sRSADecodingErrIBT:
        return "RSA decoding error: Invalid block type";
    case sRSADecodingErrIBF:
        return "RSA decoding error: Invalid block format";
    case sRSAOutBlockSizeErr:
        return "OutBlock size too small";
    case sRSABlockSize128Err:
        return "Invalid block size for key128";
    case sRSABlockSize256Err:
        return "Invalid block size for key256";
    case sRSABlockSize512Err:
        return "Invalid block size for key512";
    case sRSABlockSize768Err:
        return "Invalid block size for key768";
    case sRSABlockSize1024Err:
        return "Invalid block size for key1024";
    case sRSAKeyPairErr:
        return "RSA key pair failure";
    }
    __builtin_unreachable();
}

// An error of the message table: what() is its message.
class ELibraryError : public Exception {
public:
    explicit ELibraryError(TLibraryErrorKind kind)
        : Exception(LibraryErrorMessage(kind)), kind_(kind) {}
    TLibraryErrorKind Kind() const noexcept { return kind_; }

private:
    TLibraryErrorKind kind_;
};

// Cipher text the library cannot process: "Invalid file format".
class ECipherException : public ELibraryError {
public:
    ECipherException() : ELibraryError(TLibraryErrorKind::sLbInvalidFileFormat) {}
};

// Every library error is raised here: cipher text that cannot be processed as
// ECipherException, the rest as the table's general error.
[[noreturn]] inline void RaiseLibraryError(TLibraryErrorKind kind) {
    if (kind == TLibraryErrorKind::sLbInvalidFileFormat)
        throw ECipherException();
    throw ELibraryError(kind);
}
