// Reading a checksum list never fails on any bytes, and what it gives is consistent: every entry
// has its algorithm's digest length, each line is an entry, improper or skipped, in order, and
// the bytes arriving a few at a time give the same lines as the whole list at once.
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

    const std::size_t chunk = data[0] / std::size(kNames) % 16 + 1;
    std::size_t taken = 0;
    velapp::ChecksumListReader again;
    velapp::ChecksumListLines arriving(again, listName, [&](char* buffer, std::size_t room) {
        const std::size_t count = std::min({room, chunk, text.size() - taken});
        std::copy_n(text.data() + taken, count, buffer);
        taken += count;
        return static_cast<ssize_t>(count);
    });
    std::size_t entry = 0, improper = 0;
    while (const auto line = arriving.Next()) {
        const bool same = line->entry ? entry < list.entries.size() &&
                                            list.entries[entry++].name == line->entry->name
                                      : improper < list.improperLines.size() &&
                                            list.improperLines[improper++] == line->number;
        if (!same)
            std::abort();
    }
    if (arriving.HowItEnded() == velapp::ChecksumListLines::Ending::TooLongLine)
        ++improper;
    if (entry != list.entries.size() || improper != list.improperLines.size())
        std::abort();
    return 0;
}
