#pragma once

#include "app/DigestFiles.h"

#include <optional>
#include <span>
#include <string>

namespace velapp {

// The algorithm of a checksum pasted from elsewhere (a download page): white space around it is
// ignored and its hex digits may be in either case. Its length tells the algorithm among
// `offered`; where several have that length, the first of them in `chosen` is taken, else the
// first offered (MD5 for 32 digits, SHA-256 for 64, SHA-512 for 128). Nothing for text that is
// no digest of an offered algorithm.
std::optional<HashAlgorithm> ExpectedChecksumAlgorithm(const std::string& text,
                                                       std::span<const HashAlgorithm> offered,
                                                       std::span<const HashAlgorithm> chosen);

} // namespace velapp
