#pragma once

#include "age/AgeCrypto.h"
#include "age/AgeSource.h"

#include <array>
#include <string>
#include <vector>

namespace age {

using FileKey = Secret<16>;

// One recipient stanza: "-> " arguments, then the body in Base64.
struct Stanza {
    std::vector<std::string> arguments;
    Bytes body;
};

struct Header {
    std::vector<Stanza> stanzas;
    std::string macInput; // the header's bytes up to and including "---"
    std::array<uint8_t, 32> mac{};
};

// The v1 header as c2sp.org/age defines it, with the MAC under the file key.
std::string EncodeHeader(const std::vector<Stanza>& stanzas, const FileKey& fileKey);
// Reads exactly the header's bytes and checks every rule of its grammar; raises EAgeError
// naming the header (and the line) otherwise. The MAC is not checked here: that needs the key.
Header ParseHeader(BufferedSource& source);
// Raises EAgeError "header MAC" unless the MAC matches the file key.
void VerifyHeaderMac(const Header& header, const FileKey& fileKey);

} // namespace age
