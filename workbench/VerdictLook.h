#pragma once

class QLabel;

// How a check's outcome looks: plain before there is one, green with a tick when it passed, red
// with a cross when it did not; never colour alone.
enum class TVerdictLook { Plain, Passed, Failed };

inline constexpr int kVerdictIconSize = 16;

// Colours and weights the text, and sets the icon beside it.
void ShowVerdictLook(QLabel& text, QLabel& icon, TVerdictLook look);
