/*
 * Estimates how many bytes this process can still allocate. It takes the least of three Linux
 * figures: MemAvailable from /proc/meminfo, the room left under the RLIMIT_AS soft limit given the
 * process's current virtual size, and the room under memory.max of its cgroup v2 group and every
 * directory above it. A figure that cannot be read counts as unlimited, so it never lowers the
 * minimum. RequireMemory checks a caller's need against that minimum and raises EAgeError with
 * both figures in MiB.
 */
#include "age/AgeMemory.h"

#include "age/AgeError.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace age {

namespace {

// Stands for "no limit" or "could not read"; std::min in AvailableMemory passes over it.
constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

// The number after `key` in /proc/meminfo, in bytes.
uint64_t SystemAvailable() {
    std::ifstream info("/proc/meminfo");
    std::string key;
    uint64_t kilobytes = 0;
    std::string unit;
    while (info >> key >> kilobytes >> unit)
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    return kUnlimited;
}

uint64_t AddressSpaceLeft() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kUnlimited;
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    // The first statm field is the total program size in pages, so 25000 pages of 4096 bytes are
    // 102400000 bytes in use.
    const uint64_t used = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    // Clamps at zero when usage already exceeds the soft limit, so the subtraction cannot wrap.
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// A control group file's number; none for "max" or a missing file.
uint64_t GroupFigure(const std::filesystem::path& file) {
    std::ifstream in(file);
    uint64_t value = 0;
    // Extraction fails on "max" or an unopened file, which gives kUnlimited.
    return in >> value ? value : kUnlimited;
}

// The room under memory.max of this process's cgroup (v2) and of each group above it.
uint64_t ControlGroupLeft() {
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    uint64_t left = kUnlimited;
    while (std::getline(membership, line)) {
        // Only the unified v2 entry, "0::<path>", names a group with memory.max.
        if (line.rfind("0::", 0) != 0)
            continue;
        // Walks up to "/", one parent at a time. Levels above the cgroup mount have no such files
        // and so add nothing.
        for (std::filesystem::path group = "/sys/fs/cgroup" + line.substr(3);
             group.has_relative_path(); group = group.parent_path()) {
            const uint64_t most = GroupFigure(group / "memory.max");
            const uint64_t current = GroupFigure(group / "memory.current");
            if (most != kUnlimited && current != kUnlimited)
                left = std::min(left, most > current ? most - current : 0);
        }
    }
    return left;
}

std::string Mebibytes(uint64_t bytes) {
    // Truncates: 3 GiB plus 500 KiB shows as "3072 MiB".
    return std::to_string(bytes >> 20) + " MiB";
}

} // namespace

uint64_t AvailableMemory() {
    return std::min({SystemAvailable(), AddressSpaceLeft(), ControlGroupLeft()});
}

void RequireMemory(uint64_t needed, const std::string& what) {
    const uint64_t available = AvailableMemory();
    if (needed > available)
        throw EAgeError(what + " needs " + Mebibytes(needed) + " of memory and only " +
                        Mebibytes(available) + " are available");
}

} // namespace age
