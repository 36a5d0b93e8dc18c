/*
 * Splits a name at its last extension, where a full stop counts only when it comes after the last
 * "/".
 */
#include "app/PathNames.h"

#include <algorithm>
#include <cctype>

namespace velapp {

namespace {

std::string::size_type LastExtensionStart(const std::string& name) {
    const auto dot = name.find_last_of('.');
    const auto slash = name.find_last_of('/');
    // "dir.v2/file" has no extension because its full stop lies before the slash. ".profile" is
    // all extension, so NameLessLastExtension gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

} // namespace

std::string NameLessLastExtension(const std::string& name) {
    // substr(0, npos) keeps the whole name when there is no extension.
    return name.substr(0, LastExtensionStart(name));
}

std::string LastExtension(const std::string& name) {
    const auto start = LastExtensionStart(name);
    return start == std::string::npos ? std::string() : name.substr(start);
}

std::string LowerCaseLastExtension(const std::string& name) {
    std::string extension = LastExtension(name);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool HasExtension(const std::string& name, const std::string& extension) {
    const std::string own = LastExtension(name);
    // The four-iterator std::equal also compares lengths, so ".rp1" does not match ".rp10", and an
    // empty extension matches only an empty one.
    return std::equal(
        own.begin(), own.end(), extension.begin(), extension.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

} // namespace velapp
