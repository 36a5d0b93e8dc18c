#include "cli/ChecksumText.h"

#include "app/ChecksumLists.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace velcli {

namespace {

bool IsControl(char c) {
    return std::iscntrl(static_cast<unsigned char>(c)) != 0;
}

// Characters a shell would take as more than themselves, and the colon that would blur the
// "NAME: message" layout.
bool NeedsQuotes(const std::string& name) {
    if (name.empty())
        return true;
    if (name.size() == 1 && (name[0] == '{' || name[0] == '}'))
        return true;
    if (name[0] == '#' || name[0] == '~')
        return true;
    for (const char c : name)
        if (IsControl(c) ||
            std::string_view(" !\"$&'()*;<=>?[\\]^`|:").find(c) != std::string::npos)
            return true;
    return false;
}

// A control character outside the single quotes: $'\n', or $'\ooo' in octal.
std::string DollarQuoted(char c) {
    static const std::string kLetters = "abtnvfr";
    if (c >= '\a' && c <= '\r')
        return std::string("$'\\") + kLetters[static_cast<std::size_t>(c - '\a')] + "'";
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
    return std::string("$'") + octal + "'";
}

} // namespace

// Built by appending: GCC 12 at -O3 takes a literal + a string for an overlapping copy and
// refuses to build.
std::string CheckedName(const std::string& name) {
    if (name.find('\n') == std::string::npos)
        return name;
    std::string checked = "\\";
    checked += velapp::EscapedName(name);
    return checked;
}

std::string QuotedName(const std::string& name) {
    if (!NeedsQuotes(name))
        return name;
    const bool controls = std::any_of(name.begin(), name.end(), IsControl);
    if (!controls && name.find('\'') != std::string::npos &&
        name.find_first_of("\\\"$`") == std::string::npos)
        return "\"" + name + "\"";
    std::string quoted = "'";
    for (const char c : name) {
        if (c == '\'')
            quoted += "'\\''";
        else if (IsControl(c))
            quoted.append("'").append(DollarQuoted(c)).append("'");
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace velcli
