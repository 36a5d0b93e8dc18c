#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velapp {

// The exit status of a program that refused to start, veltool's and the windows' alike.
inline constexpr int kSelfTestFailedStatus = 3;

// The message with which a program refuses to start, naming the primitives that failed their
// known answers; nothing when none failed.
std::optional<std::string> SelfTestRefusal(const std::vector<std::string>& failed);

// Checks every primitive the programs rely on, the library's and age's, before a program does
// anything: a primitive that gives a wrong answer would encrypt wrongly without a sign.
std::optional<std::string> StartupSelfTestRefusal();

} // namespace velapp
