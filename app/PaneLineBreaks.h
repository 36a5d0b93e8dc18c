#pragma once

#include <string>

namespace velapp {

// The text as the workbench's panes hold it: every line break (LF, CR LF or a lone CR) becomes
// CR LF; no line break is added or removed at the end.
std::string WithPaneLineBreaks(const std::string& text);

} // namespace velapp
