/*
 * Rewrites every line break to one chosen form in a single pass.
 */
#include "app/PaneLineBreaks.h"

namespace velapp {

std::string WithLineBreaks(const std::string& text, std::string_view lineBreak) {
    std::string result;
    // Only a starting size: the result grows past it when LF becomes CR LF.
    result.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            result += lineBreak;
            // CR LF counts as one break, so with "\n" the text "a\r\nb\rc\n" becomes "a\nb\nc\n".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}

std::string WithPaneLineBreaks(const std::string& text) {
    return WithLineBreaks(text, "\r\n");
}

std::string WithLinuxLineBreaks(const std::string& text) {
    return WithLineBreaks(text, "\n");
}

} // namespace velapp
