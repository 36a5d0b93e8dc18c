#pragma once

#include "cipher/LbSelfTest.h"

namespace age {

// The primitives of c2sp.org/age as this module calls them: ChaCha20-Poly1305 both ways,
// HKDF-SHA-256, HMAC-SHA-256, scrypt, X25519. Checked with FailedPrimitives.
std::span<const TKnownAnswer> AgeKnownAnswers();

} // namespace age
