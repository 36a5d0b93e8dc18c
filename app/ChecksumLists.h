#pragma once

#include "app/DigestFiles.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velapp {

// One file that a checksum list names.
struct ChecksumEntry {
    std::size_t line = 0; // 1-based
    std::string name;     // as the list gives it, unescaped
    std::string path;     // where it is read: the name taken relative to the list's folder
    HashAlgorithm algorithm = HashAlgorithm::MD5;
    std::string expected; // the digest text as listed
    // A workbench digest file: its text must equal ours exactly, case and all, as on the Hash
    // page. Lines of a list compare their hex digits in either case, as coreutils does.
    bool exactText = false;
};

struct ChecksumList {
    std::vector<ChecksumEntry> entries;
    std::vector<std::size_t> improperLines; // 1-based numbers of lines that are no checksum line
};

// The algorithm a list's name announces: a digest-file extension, with or without a trailing
// "sum" or "sums" (".sha256", ".sha256sum"), or a name such as SHA256SUMS or md5sums.txt.
std::optional<HashAlgorithm> HashAlgorithmOfListName(const std::string& listName);

// Reads checksum lists as coreutils' checkers read them: coreutils lines ("HEX  NAME", "HEX
// *NAME", a leading backslash for escaped names), BSD tag lines ("SHA256 (NAME) = HEX"), comment
// and blank lines, CR LF line ends; and the workbench's one-digest files (FILE.md5 holding the
// digest text alone), whose name gives the file and the algorithm. The algorithm is the one given
// here, else the list name's, else each line's: its tag or its digest's length. One reader serves
// every list of a run because, like coreutils, it lets the lines use the one-space layout of
// `md5 -r` only when the first line that decides it did.
class ChecksumListReader {
public:
    explicit ChecksumListReader(std::optional<HashAlgorithm> algorithm = std::nullopt);

    // `listName` is "-" for standard input, whose names stay relative to the current folder.
    ChecksumList Read(const std::string& listName, const std::string& text);

    // The algorithm that the lines of this list are read with, when one is fixed.
    std::optional<HashAlgorithm> ListAlgorithm(const std::string& listName) const;

private:
    bool ReadLine(std::string line, std::optional<HashAlgorithm> algorithm, bool fromStandardInput,
                  ChecksumEntry& entry);
    bool ReadCoreutilsLine(std::string& line, std::size_t at, bool escaped, HashAlgorithm algorithm,
                           ChecksumEntry& entry);

    std::optional<HashAlgorithm> algorithm_;
    enum class OneSpaceLayout { Undecided, Refused, Used } oneSpace_ = OneSpaceLayout::Undecided;
};

enum class CheckStatus { OK, FAILED, MISSING, UNREADABLE };

// "OK", "FAILED", "MISSING", "UNREADABLE".
std::string CheckStatusText(CheckStatus status);

struct CheckResult {
    CheckStatus status = CheckStatus::OK;
    std::string error; // the system's reason for MISSING and UNREADABLE
};

// How the digest text of an opened file is made; a caller may watch the reading.
using StreamDigest = std::function<std::string(HashAlgorithm, TStream&)>;

// Reads the entry's file and compares its digest with the expected one. A file that does not
// exist is MISSING; one that cannot be opened or read (a folder, no permission) is UNREADABLE.
CheckResult CheckEntry(const ChecksumEntry& entry, const StreamDigest& digestOf = StreamDigestText);
// The same for an entry read from a stream that is already open (standard input for "-").
CheckResult CheckEntryStream(const ChecksumEntry& entry, TStream& stream,
                             const StreamDigest& digestOf = StreamDigestText);

// The counts of a verification by status.
struct CheckCounts {
    std::size_t ok = 0, failed = 0, missing = 0, unreadable = 0;
    void Add(CheckStatus status);
};

} // namespace velapp
