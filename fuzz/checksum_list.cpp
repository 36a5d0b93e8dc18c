// Reading a checksum list never fails on any bytes, and what it gives is consistent: every entry
// has its algorithm's digest length, and each line is an entry, improper or skipped, in order.
#include "app/ChecksumLists.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the list's name, which may fix the algorithm or make it a digest file.
    static const char* const kNames[] = {"list",    "SHA256SUMS", "MD5SUMS", "x.sha512",
                                         "d/a.md5", "a.lmd",      "-"};
    const std::string listName = kNames[data[0] % std::size(kNames)];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    velapp::ChecksumListReader reader;
    const velapp::ChecksumList list = reader.Read(listName, text);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::size_t previous = 0;
    for (const auto& entry : list.entries) {
        const bool lengthRight =
            entry.exactText ? entry.expected == text
                            : entry.expected.size() == velapp::DigestTextLength(entry.algorithm);
        if (!lengthRight || entry.line <= previous || entry.line > lines)
            std::abort();
        if (std::find(list.improperLines.begin(), list.improperLines.end(), entry.line) !=
            list.improperLines.end())
            std::abort();
        previous = entry.line;
    }
    if (!std::is_sorted(list.improperLines.begin(), list.improperLines.end()) ||
        (!list.improperLines.empty() && list.improperLines.back() > lines))
        std::abort();
    return 0;
}
