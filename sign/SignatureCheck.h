#pragma once

#include <stdexcept>
#include <string>

namespace velsign {

// Anything but Good is refused: callers never print "Good" for another verdict.
enum class TSignatureVerdict { Good, Bad, UnknownKey, ExpiredKey, RevokedKey };

struct TSignatureCheck {
    TSignatureVerdict Verdict = TSignatureVerdict::Bad;
    std::string Format;      // "minisign", "signify", "SSH" or "OpenPGP"
    std::string Signer;      // user id, principal or trusted comment, as the format names it
    std::string Fingerprint; // full fingerprint or key id
    std::string Time;        // UTC, "YYYY-MM-DD HH:MM:SS"; empty where the format keeps none
    std::string Problem;     // why the verdict is not Good, for the user
};

// Malformed signatures, keys and signer lists; the message names the file and line.
class TSignatureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace velsign
