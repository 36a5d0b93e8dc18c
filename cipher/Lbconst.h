#pragma once

#include "platform/Exceptions.h"

// The library's message table: every text the library raises or reports, by its identifier.

inline constexpr const char sLbVersion[] = "2.07";

inline constexpr const char sLbInvalidBase64[] = "Invalid Base64 Character";
inline constexpr const char sLbInvalidFileFormat[] = "Invalid file format";

inline constexpr const char sBINoNumber[] = "No Number";
inline constexpr const char sBIZeroDivide[] = "Division by zero";
inline constexpr const char sBIBufferNotAssigned[] = "Buffer not assigned";
inline constexpr const char sBISubtractErr[] = "Subtraction error";
inline constexpr const char sBIQuotientErr[] = "Quotient process error";
inline constexpr const char sBIZeroFactor[] = "Factor is zero";

inline constexpr const char sRSAKeyBadKey[] = "Invalid RSA Key";
inline constexpr const char sASNKeyBadKey[] = "Invalid Asymmetric Key";

inline constexpr const char sRSAEncodingErr[] = "RSA encoding error: too much data for block";
inline constexpr const char sRSADecodingErrBTS[] = "RSA decoding error: Block too small";
inline constexpr const char sRSADecodingErrBTL[] = "RSA decoding error: Block too large";
inline constexpr const char sRSADecodingErrIBT[] = "RSA decoding error: Invalid block type";
inline constexpr const char sRSADecodingErrIBF[] = "RSA decoding error: Invalid block format";
inline constexpr const char sRSAOutBlockSizeErr[] = "OutBlock size too small";
inline constexpr const char sRSABlockSize128Err[] = "Invalid block size for key128";
inline constexpr const char sRSABlockSize256Err[] = "Invalid block size for key256";
inline constexpr const char sRSABlockSize512Err[] = "Invalid block size for key512";
inline constexpr const char sRSABlockSize768Err[] = "Invalid block size for key768";
inline constexpr const char sRSABlockSize1024Err[] = "Invalid block size for key1024";
inline constexpr const char sRSAKeyPairErr[] = "RSA key pair failure";

// Cipher text the library cannot process.
class ECipherException : public Exception {
public:
    using Exception::Exception;
};
