#pragma once

#include "app/DigestFiles.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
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

// A line of a list: an entry, or a line that is no checksum line (improperly formatted).
struct ListLine {
    std::size_t number = 0; // 1-based
    std::optional<ChecksumEntry> entry;
};

struct ChecksumList {
    std::vector<ChecksumEntry> entries;
    std::vector<std::size_t> improperLines; // 1-based numbers of lines that are no checksum line
};

// No checksum line of a file that can be opened comes near this length; a longer line ends the
// reading, so that a list without line breaks (/dev/zero) is never held in memory.
inline constexpr std::size_t kLongestListLine = 64 * 1024;

// Fills `buffer` with the next bytes of a list: the count read, 0 at the end, -1 on a read error.
using ReadListBytes = std::function<ssize_t(char* buffer, std::size_t size)>;

// The lines of bytes read a chunk at a time, each without its line feed.
class ChunkedLines {
public:
    explicit ChunkedLines(ReadListBytes read);

    enum class Status { Line, End, TooLong, ReadError };
    // The next line into `line`; past kLongestListLine bytes the line is TooLong.
    Status Next(std::string& line);
    // Whether the last line given ended with a line feed rather than the end of the bytes.
    bool EndedWithLineFeed() const { return lineFeed_; }
    // The bytes taken up to the end of the last line given.
    uint64_t Position() const { return position_; }

private:
    bool Refill();

    ReadListBytes read_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool atEnd_ = false, readError_ = false, lineFeed_ = false;
    uint64_t position_ = 0;
};

// A name as coreutils escapes it: a backslash, a line feed and a carriage return as "\\", "\n"
// and "\r". The reader undoes it.
std::string EscapedName(const std::string& name);

// A checksum line as coreutils prints it: "HEX  NAME", or with `tag` "SHA256 (NAME) = HEX". A
// name holding one of those three is escaped, and the line then starts with a backslash.
std::string ChecksumLine(HashAlgorithm algorithm, const std::string& digestText,
                         const std::string& name, bool tag);

// A digest to list: the name written for the file, and its digest text in either case.
struct ListedDigest {
    std::string name;
    HashAlgorithm algorithm = HashAlgorithm::MD5;
    std::string digestText;
};

// A list that the checkers read, one line ending in a line feed per digest, hex in lower case:
// coreutils lines when every digest has the same algorithm (`sha256sum -c`, `b2sum -c` and
// `xxhsum -c` check them), tag lines when they mix (`cksum -c` checks them, line by line).
std::string ChecksumListText(const std::vector<ListedDigest>& digests);
// The digests named as a list saved in `folder` names them: a file under the folder by its path
// from there, as the checkers take names from the folder they run in; any other by its name as
// given.
std::vector<ListedDigest> NamedFromFolder(std::vector<ListedDigest> digests,
                                          const std::string& folder);
// The deepest folder holding every file listed by an absolute name ("/" at least).
std::string CommonFolder(const std::vector<ListedDigest>& digests);
// The name such a list usually has: "SHA256SUMS", "B2SUMS", "XXH128SUMS" ..., and "CHECKSUMS"
// for tag lines.
std::string UsualChecksumListName(const std::vector<ListedDigest>& digests);

// The algorithm a list's name announces: a digest-file extension, with or without a trailing
// "sum" or "sums" (".sha256", ".sha256sum", ".b2sum"), or a name such as SHA256SUMS, B2SUMS,
// xxh128sums or md5sums.txt.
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

    // A whole list held in memory; a line that is too long counts as improperly formatted.
    ChecksumList Read(const std::string& listName, const std::string& text);

    // The algorithm that the lines of this list are read with, when one is fixed.
    std::optional<HashAlgorithm> ListAlgorithm(const std::string& listName) const;

private:
    friend class ChecksumListLines;

    bool ReadLine(std::string line, std::optional<HashAlgorithm> algorithm, bool fromStandardInput,
                  ChecksumEntry& entry);
    bool ReadCoreutilsLine(std::string& line, std::size_t at, bool escaped, HashAlgorithm algorithm,
                           ChecksumEntry& entry);

    std::optional<HashAlgorithm> algorithm_;
    enum class OneSpaceLayout { Undecided, Refused, Used } oneSpace_ = OneSpaceLayout::Undecided;
};

// One list read line by line, as it arrives.
class ChecksumListLines {
public:
    // `listName` is "-" for standard input, whose names stay relative to the current folder.
    ChecksumListLines(ChecksumListReader& reader, const std::string& listName, ReadListBytes read);

    // The next entry or improperly formatted line; comments and blank lines are passed over.
    // Nothing once the list has ended: see HowItEnded().
    std::optional<ListLine> Next();

    enum class Ending { End, TooLongLine, ReadError };
    Ending HowItEnded() const { return ending_; }
    // The number of the last line read: the one that was too long.
    std::size_t LineNumber() const { return number_; }
    uint64_t Position() const { return lines_.Position(); }

private:
    // The entry of a workbench digest file, when the whole list is its first line.
    std::optional<ChecksumEntry> OneDigestEntry(const std::string& line) const;

    ChecksumListReader& reader_;
    ChunkedLines lines_;
    std::string listName_, folder_;
    std::optional<HashAlgorithm> algorithm_;
    std::size_t number_ = 0;
    bool ended_ = false;
    Ending ending_ = Ending::End;
};

// The system's words for an error number, as coreutils prints them ("Is a directory").
std::string SystemMessage(int error);

// A file opened to read its digest, or the error number that stopped it. A folder is refused with
// EISDIR, as reading it would be.
struct FileToDigest {
    std::unique_ptr<TStream> stream;
    int error = 0;
};
FileToDigest OpenToDigest(const std::string& path);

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
