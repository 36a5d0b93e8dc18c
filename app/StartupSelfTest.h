#pragma once

#include <optional>
#include <span>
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
// The same for the named primitives only, for a command that knows every primitive it uses
// (the names of the known answers, such as a digest's caption "SHA-256" or "XXH128").
std::optional<std::string> StartupSelfTestRefusal(std::span<const std::string> primitives);

} // namespace velapp
