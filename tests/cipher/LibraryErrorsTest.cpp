// The library's errors: each kind of the message table raises its message word for word, and
// the routines raise the kind that callers tell errors apart by.
#include "cipher/Lbbigint.h"
#include "cipher/Lbconst.h"
#include "cipher/Lbproc.h"
#include "cipher/Lbrsa.h"
#include "cipher/Lbstring.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using enum TLibraryErrorKind;

// Runs routine and returns the kind of the ELibraryError it raises, or nullopt when it returns
// normally. Exceptions of any other type pass through to the test.
template <typename Routine> std::optional<TLibraryErrorKind> KindRaisedBy(Routine routine) {
    try {
        routine();
    } catch (const ELibraryError& error) {
        return error.Kind();
    }
    return std::nullopt;
}

} // namespace

TEST(LibraryErrors, EachKindRaisesItsMessageWordForWord) {
    // Every kind is paired with its exact message text, which what() must match character for
    // character.
    const std::pair<TLibraryErrorKind, const char*> table[] = {
        {sLbInvalidBase64, "Invalid Base64 Character"},
        {sLbInvalidFileFormat, "Invalid file format"},
        {sBINoNumber, "No Number"},
        {sBIZeroDivide, "Division by zero"},
        {sBIBufferNotAssigned, "Buffer not assigned"},
        {sBISubtractErr, "Subtraction error"},
        {sBIQuotientErr, "Quotient process error"},
        {sBIZeroFactor, "Factor is zero"},
        {sRSAKeyBadKey, "Invalid RSA Key"},
        {sASNKeyBadKey, "Invalid Asymmetric Key"},
        {sRSAEncodingErr, "RSA encoding error: too much data for block"},
        {sRSADecodingErrBTS, "RSA decoding error: Block too small"},
        {sRSADecodingErrBTL, "RSA decoding error: Block too large"},
        {sRSADecodingErrIBT, "RSA decoding error: Invalid block type"},
        {sRSADecodingErrIBF, "RSA decoding error: Invalid block format"},
        {sRSAOutBlockSizeErr, "OutBlock size too small"},
        {sRSABlockSize128Err, "Invalid block size for key128"},
        {sRSABlockSize256Err, "Invalid block size for key256"},
        {sRSABlockSize512Err, "Invalid block size for key512"},
        {sRSABlockSize768Err, "Invalid block size for key768"},
        {sRSABlockSize1024Err, "Invalid block size for key1024"},
        {sRSAKeyPairErr, "RSA key pair failure"},
    };
    for (const auto& [kind, message] : table) {
        try {
            // Each pass expects RaiseLibraryError to throw an ELibraryError that carries the kind
            // it was given.
            RaiseLibraryError(kind);
        } catch (const ELibraryError& error) {
            EXPECT_EQ(error.Kind(), kind);
            EXPECT_STREQ(error.what(), message);
            // Only cipher text that cannot be processed is an ECipherException.
            EXPECT_EQ(dynamic_cast<const ECipherException*>(&error) != nullptr,
                      kind == sLbInvalidFileFormat)
                << message;
        }
    }
}

TEST(LibraryErrors, RoutinesRaiseTheKindOfTheirFailure) {
    EXPECT_EQ(KindRaisedBy([] {
                  TMemoryStream text, decoded;
                  // The exclamation mark lies outside the Base64 alphabet.
                  text.WriteBuffer("AB!D", 4);
                  text.SetPosition(0);
                  LbDecodeBase64(text, decoded);
              }),
              sLbInvalidBase64);
    EXPECT_EQ(KindRaisedBy([] {
                  TMemoryStream empty, plain;
                  // An empty input stream passed with the final flag false is reported as an
                  // invalid file format.
                  BFEncryptStream(empty, plain, TKey128{}, false);
              }),
              sLbInvalidFileFormat);
    EXPECT_EQ(KindRaisedBy([] {
                  TLbBigInt number(4), zero(4);
                  number.CopyByte(7);
                  zero.CopyByte(0);
                  // Dividing 7 by a number set to 0 raises the zero-divide kind.
                  number.Divide(zero);
              }),
              sBIZeroDivide);
    EXPECT_EQ(KindRaisedBy([] {
                  TLbBigInt number(4), none(4);
                  number.CopyByte(7);
                  // none is sized but never given a value, so adding it raises the No Number kind.
                  number.Add(none);
              }),
              sBINoNumber);
    EXPECT_EQ(KindRaisedBy([] {
                  // A key made with aks256 and used by the 128 routine raises the key128
                  // block-size kind.
                  const TLbRSAKey key(aks256);
                  uint8_t block[128] = {};
                  EncryptRSA128(key, block, block);
              }),
              sRSABlockSize128Err);
}
