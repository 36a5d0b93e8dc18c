#pragma once

// What the kernel reports in /proc/self/smaps about the mapping that holds an address.

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

struct MappingReport {
    uint64_t lockedKilobytes = 0;
    std::string flags; // VmFlags, each two letters and a space
    bool HasFlag(const std::string& flag) const {
        return (" " + flags + " ").find(" " + flag + " ") != std::string::npos;
    }
};

inline std::optional<MappingReport> ReportMappingOf(const void* address) {
    const auto where = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    MappingReport report;
    while (std::getline(smaps, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key.find('-') != std::string::npos && key.back() != ':') {
            const uintptr_t start = std::stoull(key.substr(0, key.find('-')), nullptr, 16);
            const uintptr_t end = std::stoull(key.substr(key.find('-') + 1), nullptr, 16);
            inside = start <= where && where < end;
        } else if (inside && key == "Locked:") {
            fields >> report.lockedKilobytes;
        } else if (inside && key == "VmFlags:") {
            std::getline(fields >> std::ws, report.flags);
            return report;
        }
    }
    return std::nullopt;
}

// The bytes this process may lock, its soft RLIMIT_MEMLOCK.
inline uint64_t LockableBytes() {
    rlimit limit{};
    ::getrlimit(RLIMIT_MEMLOCK, &limit);
    return limit.rlim_cur;
}
