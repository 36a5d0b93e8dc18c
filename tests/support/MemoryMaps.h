#pragma once

// What the kernel reports in /proc/self/smaps about the mapping that holds an address.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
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

// Whether mlock of `bytes` takes effect here: not past RLIMIT_MEMLOCK, nor under
// AddressSanitizer, which ignores mlock.
inline bool LockingTakesEffect(std::size_t bytes) {
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return false;
    ::mlock(pages, bytes);
    const auto report = ReportMappingOf(pages);
    ::munmap(pages, bytes);
    return report && report->HasFlag("lo");
}
