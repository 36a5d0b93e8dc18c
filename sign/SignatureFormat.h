#pragma once

#include <optional>
#include <string_view>

namespace velsign {

enum class TSignatureFormat { Minisign, Signify, Ssh, OpenPgp };

// What a signature file is, told by its own text; nullopt for any other file.
std::optional<TSignatureFormat> DetectSignatureFormat(std::string_view signature);

} // namespace velsign
