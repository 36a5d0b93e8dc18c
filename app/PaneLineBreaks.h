#pragma once

#include <string>
#include <string_view>

namespace velapp {

// The text with every line break (LF, CR LF or a lone CR) made `lineBreak`; no line break is
// added or removed at the end.
std::string WithLineBreaks(const std::string& text, std::string_view lineBreak);

// The text as the workbench's panes hold it: every line break becomes CR LF.
std::string WithPaneLineBreaks(const std::string& text);

// The text as age text is encrypted, Linux text: every line break becomes LF.
std::string WithLinuxLineBreaks(const std::string& text);

} // namespace velapp
