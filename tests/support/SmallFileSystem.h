#pragma once

#include "support/TempDir.h"

#include <string>
#include <sys/mount.h>

// A file system of a few pages of its own, to see what a full (or read-only) disk does. Mounting
// one takes root; without it Mounted() is false and the test skips what needs it.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const char* options = "size=64k")
        : mounted_(::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options) == 0) {}
    ~SmallFileSystem() {
        if (mounted_)
            ::umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    std::string File(const std::string& name) const { return dir_.File(name); }
    std::vector<std::string> Entries() const { return dir_.Entries(); }

private:
    TempDir dir_;
    bool mounted_;
};
