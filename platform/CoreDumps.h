#pragma once

// The environment variable that keeps core dumps on, for debugging a crash: any value but "0".
inline constexpr const char* kCoreDumpsVariable = "VELKORA_CORE_DUMPS";

// A crash must not write the passphrases and keys the process holds to a core file: the process
// is made not dumpable and its core size limit zero, as password managers do, unless the
// environment variable above asks otherwise. Called first thing in every program.
void KeepSecretsOutOfCoreDumps() noexcept;
