#include "app/FileTrees.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace velapp {

namespace {

namespace fs = std::filesystem;

// A folder that cannot be read is reported and passed over, as find does, and the walk goes on.
void CollectRegularFiles(const fs::path& folder, const UnreadableFolder& unreadable,
                         std::vector<std::string>& files) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
        std::error_code typeError;
        const fs::file_type type = entries->symlink_status(typeError).type();
        if (type == fs::file_type::regular)
            files.push_back(entries->path().string());
        else if (type == fs::file_type::directory)
            CollectRegularFiles(entries->path(), unreadable, files);
    }
    if (error)
        unreadable(folder.string(), error.message());
}

} // namespace

std::vector<std::string> RegularFilesUnder(const std::string& folder,
                                           const UnreadableFolder& unreadable) {
    std::vector<std::string> files;
    CollectRegularFiles(folder, unreadable, files);
    // std::string orders its characters as unsigned bytes, as the C locale's sort does.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace velapp
