#pragma once

#include <string>

// The algorithms of the "Hash Algorithm" group, by item index.
enum THashMethod { hmMD5, hmSHA1, hmLMD, hmELF };

// The digest of a message as hex text: MD5 (32 digits), SHA-1 (40), LMD with 4 bytes (8), or
// the ELF hash's four bytes least significant first (8). Empty for an unknown method.
std::string MessageDigestHex(int method, const std::string& message);
