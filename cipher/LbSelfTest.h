#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using TKnownAnswerBytes = std::vector<uint8_t>;

// What one primitive must give for a fixed input, both in hex, from a published source. The
// primitive's own fixed parameters (keys, nonces) live in compute.
struct TKnownAnswer {
    const char* primitive;
    TKnownAnswerBytes (*compute)(const TKnownAnswerBytes& input);
    const char* input;
    const char* expected;
};

// The library's primitives: each block cipher one block each way, each digest, the RSA
// exponentiation both ways on a tiny key. Run in well under a millisecond.
std::span<const TKnownAnswer> LibraryKnownAnswers();

// The primitives, in table order, whose answer differs from the expected one or that raise;
// empty when every answer agrees.
std::vector<std::string> FailedPrimitives(std::span<const TKnownAnswer> answers);
// The same among the primitives named in `chosen` only: a command that relies on a few
// primitives need not wait for the others (libcrypto's start-up is most of their cost).
std::vector<std::string> FailedPrimitivesOf(std::span<const TKnownAnswer> answers,
                                            std::span<const std::string> chosen);
