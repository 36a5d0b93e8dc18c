/*
 * Reads and writes checksum lists in two layouts: coreutils lines, a digest then a blank then a
 * name, and tag lines, "ALG (NAME) = DIGEST"; a leading backslash marks a line whose name is
 * escaped. Reading passes through three stages. ChunkedLines cuts the bytes from a read callback
 * into bounded lines. ChecksumListLines numbers them, skips comments and blanks, and joins each
 * name to the list's folder. ChecksumListReader::ReadLine finds the algorithm and parses one line,
 * keeping the one-space layout choice from line to line. CheckEntry then opens the listed file,
 * digests it and compares the result with the expected text.
 */
#include "app/ChecksumLists.h"

#include "app/PathNames.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velapp {

namespace {

// Order matters: TagAt and HashAlgorithmOfListName return the first algorithm in this array that
// matches.
constexpr HashAlgorithm kListAlgorithms[] = {
    HashAlgorithm::MD5,     HashAlgorithm::SHA1,  HashAlgorithm::SHA256,   HashAlgorithm::SHA512,
    HashAlgorithm::LMD,     HashAlgorithm::ELF,   HashAlgorithm::SHA3_256, HashAlgorithm::SHA3_512,
    HashAlgorithm::BLAKE2b, HashAlgorithm::XXH128};

// Lists are read this much at a time.
constexpr std::size_t kChunkSize = 64 * 1024;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The characters up to the first NUL, as C strings end.
std::string UpToNul(const std::string& text, std::size_t from, std::size_t to) {
    // With no NUL before `to`, find gives npos or an index past `to`, and the min keeps `to`.
    const auto nul = text.find('\0', from);
    return text.substr(from, std::min(to, nul) - from);
}

// Undoes the escaping of names with a backslash or a line break: only "\\", "\n" and "\r" may
// appear, and no NUL.
std::optional<std::string> Unescaped(const std::string& text, std::size_t from, std::size_t to) {
    // The stored text a, backslash, n, b gives "a", a line feed, "b". A lone backslash at the end,
    // or one before any character other than n, r or a backslash, makes the name improper.
    std::string name;
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] == '\0')
            return std::nullopt;
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        if (++i == to)
            return std::nullopt;
        switch (text[i]) {
        case 'n':
            name += '\n';
            break;
        case 'r':
            name += '\r';
            break;
        case '\\':
            name += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return name;
}

// The line behind a backslash, the mark of an escaped line. Built by appending: GCC 12 at -O3
// takes a literal + a string for an overlapping copy and refuses to build.
std::string Backslashed(const std::string& line) {
    std::string marked = "\\";
    marked += line;
    return marked;
}

// Exactly the digest's number of hex digits, then the end of the text (or a NUL).
bool HexDigitsOnly(const std::string& text, std::size_t from, std::size_t count) {
    // A NUL counts as the end because ReadCoreutilsLine overwrites the blank after the digest with
    // one; without it, the digits would be followed by a blank and fail.
    for (std::size_t i = 0; i < count; ++i)
        if (from + i >= text.size() || !IsHexDigit(text[from + i]))
            return false;
    return from + count >= text.size() || text[from + count] == '\0';
}

// "NAME) = HEX" of a tag line, from just after the opening parenthesis. The name ends at the
// last closing parenthesis of the line.
bool ReadTagRest(const std::string& line, std::size_t at, bool escaped, HashAlgorithm algorithm,
                 ChecksumEntry& entry) {
    if (at >= line.size())
        return false;
    // The last parenthesis is used, so a name may hold ")": "TAG (a)b) = HEX" names "a)b".
    const auto close = line.rfind(')');
    if (close == std::string::npos || close < at)
        return false;
    if (escaped) {
        const auto name = Unescaped(line, at, close);
        if (!name)
            return false;
        entry.name = *name;
    } else {
        // An unescaped name stops at its first NUL.
        entry.name = UpToNul(line, at, close);
    }
    std::size_t i = close + 1;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != '=')
        return false;
    ++i;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    // The digest must end the line, so any text after the digits fails.
    if (!HexDigitsOnly(line, i, DigestTextLength(algorithm)))
        return false;
    entry.expected = line.substr(i, DigestTextLength(algorithm));
    entry.algorithm = algorithm;
    return true;
}

// The tag a line starts with at `at`, when it is one of ours followed by an optional blank and
// a parenthesis.
std::optional<HashAlgorithm> TagAt(const std::string& line, std::size_t at) {
    // "TAG(" and "TAG (" both match; two blanks do not.
    for (const auto algorithm : kListAlgorithms) {
        const std::string tag = HashAlgorithmTag(algorithm);
        if (line.compare(at, tag.size(), tag) != 0)
            continue;
        std::size_t i = at + tag.size();
        if (i < line.size() && line[i] == ' ')
            ++i;
        if (i < line.size() && line[i] == '(')
            return algorithm;
    }
    return std::nullopt;
}

// The algorithm whose digest has as many hex digits as the line starts with.
std::optional<HashAlgorithm> AlgorithmByDigestLength(const std::string& line, std::size_t at) {
    std::size_t end = at;
    // Only the run of hex digits at `at` counts, and only these four algorithms are found by
    // length; the others need a tag or the list's name.
    while (end < line.size() && IsHexDigit(line[end]))
        ++end;
    for (const auto algorithm :
         {HashAlgorithm::MD5, HashAlgorithm::SHA1, HashAlgorithm::SHA256, HashAlgorithm::SHA512})
        if (DigestTextLength(algorithm) == end - at)
            return algorithm;
    return std::nullopt;
}

std::string FolderOf(const std::string& listName) {
    // A list from standard input has no folder, so its names stay relative to the working
    // directory. "dir/SUMS" gives "dir/", and "SUMS" gives an empty folder.
    if (listName == "-")
        return {};
    const auto slash = listName.find_last_of('/');
    return slash == std::string::npos ? std::string() : listName.substr(0, slash + 1);
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
    // Absolute names are kept as they are.
    return name.starts_with('/') ? name : folder + name;
}

// A workbench digest file holds the digest text alone: no blank and no line break.
bool IsOneDigestText(const std::string& text) {
    return !text.empty() && text.find_first_of(" \t\r\n") == std::string::npos;
}

// A file opened by its descriptor; closed with the stream.
class OpenedFile : public TFileStream {
public:
    OpenedFile(int fd, const std::string& name) : TFileStream(fd, name) {}
};

bool OneAlgorithm(const std::vector<ListedDigest>& digests) {
    // True for an empty list: front is read only inside the lambda, which then never runs.
    return std::ranges::all_of(digests, [&](const ListedDigest& digest) {
        return digest.algorithm == digests.front().algorithm;
    });
}

std::string Upper(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string EscapedName(const std::string& name) {
    // The inverse of Unescaped. A backslash is doubled so it cannot be read as the start of an
    // escape.
    std::string escaped;
    for (const char c : name) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

std::string ChecksumLine(HashAlgorithm algorithm, const std::string& digestText,
                         const std::string& name, bool tag) {
    // Only names holding a backslash, line feed or carriage return are escaped, and the resulting
    // line gets the leading backslash ReadLine checks for. The coreutils layout's two spaces are
    // the blank and the text marker that ReadCoreutilsLine skips.
    const bool escape = name.find_first_of("\\\n\r") != std::string::npos;
    const std::string shown = escape ? EscapedName(name) : name;
    const std::string line = tag ? HashAlgorithmTag(algorithm) + " (" + shown + ") = " + digestText
                                 : digestText + "  " + shown;
    return escape ? Backslashed(line) : line;
}

std::string ChecksumListText(const std::vector<ListedDigest>& digests) {
    // Mixed algorithms force tag lines, since an untagged line leaves its algorithm to the list's
    // name or the digest's length.
    const bool tag = !OneAlgorithm(digests);
    std::string text;
    for (const ListedDigest& digest : digests)
        text += ChecksumLine(digest.algorithm, Lower(digest.digestText), digest.name, tag) + '\n';
    return text;
}

std::vector<ListedDigest> NamedFromFolder(std::vector<ListedDigest> digests,
                                          const std::string& folder) {
    // Names outside the folder keep their full path: for folder "/data", "/data/x/y" becomes "x/y"
    // and "/other/z" stays.
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    for (ListedDigest& digest : digests)
        if (digest.name.starts_with(prefix))
            digest.name.erase(0, prefix.size());
    return digests;
}

std::string CommonFolder(const std::vector<ListedDigest>& digests) {
    if (digests.empty())
        return "/";
    // Starts from the first name's folder with its trailing slash. A name without a slash leaves
    // this empty, and the result is "/".
    std::string common = digests.front().name.substr(0, digests.front().name.rfind('/') + 1);
    for (const ListedDigest& digest : digests)
        while (common.size() > 1 && !digest.name.starts_with(common))
            common.erase(common.rfind('/', common.size() - 2) + 1);
    return common.size() > 1 ? common.substr(0, common.size() - 1) : "/";
}

std::string UsualChecksumListName(const std::vector<ListedDigest>& digests) {
    if (digests.empty() || !OneAlgorithm(digests))
        return "CHECKSUMS";
    return Upper(DigestFileExtension(digests.front().algorithm).substr(1)) + "SUMS";
}

std::optional<HashAlgorithm> HashAlgorithmOfListName(const std::string& listName) {
    std::string extension = LowerCaseLastExtension(listName);
    // One suffix is cut, so extensions ".xsums" and ".xsum" both leave ".x".
    for (const std::string suffix : {"sums", "sum"})
        if (extension.ends_with(suffix)) {
            extension.resize(extension.size() - suffix.size());
            break;
        }
    const auto slash = listName.find_last_of('/');
    const std::string base =
        Lower(slash == std::string::npos ? listName : listName.substr(slash + 1));
    // The checker is named after the extension: b2sum, xxh128sum, sha3-256sum, md5sum.
    for (const auto algorithm : kListAlgorithms) {
        const std::string checker = DigestFileExtension(algorithm).substr(1) + "sum";
        // Either the extension names the algorithm, or the list's file name, in lower case, begins
        // with the checker's name.
        if (extension == DigestFileExtension(algorithm) || base.starts_with(checker))
            return algorithm;
    }
    return std::nullopt;
}

ChecksumListReader::ChecksumListReader(std::optional<HashAlgorithm> algorithm)
    : algorithm_(algorithm) {}

std::optional<HashAlgorithm> ChecksumListReader::ListAlgorithm(const std::string& listName) const {
    // A fixed algorithm overrides the list's name; nullopt leaves each line to find its own.
    return algorithm_ ? algorithm_ : HashAlgorithmOfListName(listName);
}

ChecksumList ChecksumListReader::Read(const std::string& listName, const std::string& text) {
    std::size_t taken = 0;
    // Serves the string in chunks. Returning 0 once taken reaches the size signals the end, so no
    // read error can occur here.
    ChecksumListLines lines(*this, listName, [&](char* buffer, std::size_t size) {
        const std::size_t count = std::min(size, text.size() - taken);
        std::copy_n(text.data() + taken, count, buffer);
        taken += count;
        return static_cast<ssize_t>(count);
    });
    ChecksumList list;
    while (auto line = lines.Next()) {
        if (line->entry)
            list.entries.push_back(std::move(*line->entry));
        else
            list.improperLines.push_back(line->number);
    }
    // A too-long line stops reading, and its number is reported as improper too.
    if (lines.HowItEnded() == ChecksumListLines::Ending::TooLongLine)
        list.improperLines.push_back(lines.LineNumber());
    return list;
}

ChunkedLines::ChunkedLines(ReadListBytes read) : read_(std::move(read)), buffer_(kChunkSize) {}

bool ChunkedLines::Refill() {
    // After the end or an error has been seen, read_ is not called again.
    if (atEnd_)
        return false;
    const ssize_t got = read_(buffer_.data(), buffer_.size());
    // Zero means the end, and a negative count a read error.
    if (got <= 0) {
        atEnd_ = true;
        readError_ = got < 0;
        return false;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
}

ChunkedLines::Status ChunkedLines::Next(std::string& line) {
    line.clear();
    for (;;) {
        // At the end, a last line without a line feed is still returned, with lineFeed_ false; a
        // read error drops the partial line.
        if (begin_ == end_ && !Refill()) {
            if (readError_)
                return Status::ReadError;
            lineFeed_ = false;
            return line.empty() ? Status::End : Status::Line;
        }
        const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(begin_);
        const auto to = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
        const auto feed = std::find(from, to, '\n');
        const auto piece = static_cast<std::size_t>(feed - from);
        // Checked before appending, so a line never grows past kLongestListLine, even across
        // chunks; the rest of the input is left unread.
        if (line.size() + piece > kLongestListLine)
            return Status::TooLong;
        line.append(from, feed);
        begin_ += piece;
        // position_ counts every byte taken, line feeds included.
        position_ += piece;
        if (feed != to) {
            ++begin_;
            ++position_;
            lineFeed_ = true;
            return Status::Line;
        }
    }
}

ChecksumListLines::ChecksumListLines(ChecksumListReader& reader, const std::string& listName,
                                     ReadListBytes read)
    : reader_(reader), lines_(std::move(read)), listName_(listName), folder_(FolderOf(listName)),
      algorithm_(reader.ListAlgorithm(listName)) {}

std::optional<ListLine> ChecksumListLines::Next() {
    std::string line;
    while (!ended_) {
        switch (lines_.Next(line)) {
        case ChunkedLines::Status::End:
            ended_ = true;
            return std::nullopt;
        case ChunkedLines::Status::TooLong:
            // The too-long line gets a number, so LineNumber names it.
            ++number_;
            ended_ = true;
            ending_ = Ending::TooLongLine;
            return std::nullopt;
        case ChunkedLines::Status::ReadError:
            ended_ = true;
            ending_ = Ending::ReadError;
            return std::nullopt;
        case ChunkedLines::Status::Line:
            break;
        }
        // number_ counts every line, comments and blank lines included, so reported numbers match
        // the file.
        ++number_;
        // Checked on the raw line, before comments and carriage returns are handled.
        if (const auto digestFile = OneDigestEntry(line))
            return ListLine{number_, digestFile};
        if (line.starts_with('#'))
            continue;
        // The carriage return is cut after the comment check, so lists with CRLF ends read like
        // others.
        if (line.ends_with('\r'))
            line.pop_back();
        if (line.empty())
            continue;
        ChecksumEntry entry;
        // A line that does not parse yields a ListLine without an entry, which Read counts as
        // improper; a list named "-" is standard input.
        if (!reader_.ReadLine(std::move(line), algorithm_, listName_ == "-", entry))
            return ListLine{number_, std::nullopt};
        entry.line = number_;
        entry.path = PathInFolder(folder_, entry.name);
        return ListLine{number_, std::move(entry)};
    }
    return std::nullopt;
}

std::optional<ChecksumEntry> ChecksumListLines::OneDigestEntry(const std::string& line) const {
    const auto algorithm = HashAlgorithmOfDigestFile(listName_);
    // The line must be the only one, have no line feed after it, come from a list named as a
    // digest file and not from standard input, and hold no blank. A file with a final line feed is
    // read as an ordinary list.
    if (number_ != 1 || lines_.EndedWithLineFeed() || listName_ == "-" || !algorithm ||
        !IsOneDigestText(line))
        return std::nullopt;
    const std::string source = SourceOfDigestFile(listName_);
    // exactText makes CheckEntryStream compare case-sensitively, and the path is used as
    // SourceOfDigestFile gives it, without the list's folder.
    return ChecksumEntry{.line = 1,
                         .name = source,
                         .path = source,
                         .algorithm = *algorithm,
                         .expected = line,
                         .exactText = true};
}

bool ChecksumListReader::ReadLine(std::string line, std::optional<HashAlgorithm> algorithm,
                                  bool fromStandardInput, ChecksumEntry& entry) {
    std::size_t i = 0;
    // Leading blanks are skipped, then one backslash marks an escaped name.
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    const bool escaped = i < line.size() && line[i] == '\\';
    if (escaped)
        ++i;
    // The algorithm comes from the list first, then from a tag at the line's start, then from the
    // length of the leading hex run.
    if (!algorithm)
        algorithm = TagAt(line, i);
    if (!algorithm)
        algorithm = AlgorithmByDigestLength(line, i);
    if (!algorithm)
        return false;

    const std::string tag = HashAlgorithmTag(*algorithm);
    bool read;
    // A line starting with the algorithm's tag is read as a tag line, and any other as coreutils;
    // with a fixed algorithm, a tag of another algorithm goes to the coreutils reader.
    if (line.compare(i, tag.size(), tag) == 0) {
        i += tag.size();
        if (i < line.size() && line[i] == ' ')
            ++i;
        read = i < line.size() && line[i] == '(' &&
               ReadTagRest(line, i + 1, escaped, *algorithm, entry);
    } else {
        read = ReadCoreutilsLine(line, i, escaped, *algorithm, entry);
    }
    // In a list from standard input, an entry named "-" is refused.
    return read && !(fromStandardInput && entry.name == "-");
}

bool ChecksumListReader::ReadCoreutilsLine(std::string& line, std::size_t i, bool escaped,
                                           HashAlgorithm algorithm, ChecksumEntry& entry) {
    const std::size_t digits = DigestTextLength(algorithm);
    const bool secondBackslash = i < line.size() && line[i] == '\\';
    // Needs the digits, a blank and at least one more character, plus one when a second backslash
    // follows: 32 digits need at least 34 characters from i.
    if (line.size() - i < digits + 2 + (secondBackslash ? 1 : 0))
        return false;
    const std::size_t digestStart = i;
    i += digits;
    if (!IsBlank(line[i]))
        return false;
    // The blank becomes a NUL, so HexDigitsOnly sees the digest end there.
    line[i++] = '\0';
    if (!HexDigitsOnly(line, digestStart, digits))
        return false;
    // A type marker ('*' binary, ' ' text) follows the blank, unless the list uses one space
    // throughout; the two layouts never mix, so a name cannot gain or lose a leading blank.
    if (line.size() - i == 1 || (line[i] != ' ' && line[i] != '*')) {
        // Once a line with a marker has been read, one-space lines are refused. The first
        // one-space line fixes that layout, after which a leading " " or "*" stays in the name:
        // "HEX *b" then names "*b".
        if (oneSpace_ == OneSpaceLayout::Refused)
            return false;
        oneSpace_ = OneSpaceLayout::Used;
    } else if (oneSpace_ != OneSpaceLayout::Used) {
        // The first line with a marker fixes the marker layout, and the marker is skipped, so "HEX
        // a" names "a".
        oneSpace_ = OneSpaceLayout::Refused;
        ++i;
    }
    if (escaped) {
        const auto name = Unescaped(line, i, line.size());
        if (!name)
            return false;
        entry.name = *name;
    } else {
        // Without escaping, the name stops at its first NUL.
        entry.name = UpToNul(line, i, line.size());
    }
    // The digest lies before the NUL written earlier, so the substring is unaffected.
    entry.expected = line.substr(digestStart, digits);
    entry.algorithm = algorithm;
    return true;
}

std::string SystemMessage(int error) {
    return std::error_code(error, std::generic_category()).message();
}

FileToDigest OpenToDigest(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // errno is returned with no stream, for CheckEntry to classify.
    if (fd < 0)
        return {nullptr, errno};
    // Owned right after open, so the descriptor is closed on the directory return below.
    auto file = std::make_unique<OpenedFile>(fd, path);
    // Read from start to end: the kernel may read ahead further.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    struct stat status;
    // Opening a directory read-only can succeed, so a directory is detected here and reported as
    // EISDIR.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode))
        return {nullptr, EISDIR};
    return {std::move(file), 0};
}

std::string CheckStatusText(CheckStatus status) {
    switch (status) {
    case CheckStatus::OK:
        return "OK";
    case CheckStatus::FAILED:
        return "FAILED";
    case CheckStatus::MISSING:
        return "MISSING";
    case CheckStatus::UNREADABLE:
        return "UNREADABLE";
    }
    // Reached only for a value outside the enumeration.
    return {};
}

CheckResult CheckEntry(const ChecksumEntry& entry, const StreamDigest& digestOf) {
    const FileToDigest file = OpenToDigest(entry.path);
    if (!file.stream)
        return {file.error == ENOENT ? CheckStatus::MISSING : CheckStatus::UNREADABLE,
                SystemMessage(file.error)};
    return CheckEntryStream(entry, *file.stream, digestOf);
}

CheckResult CheckEntryStream(const ChecksumEntry& entry, TStream& stream,
                             const StreamDigest& digestOf) {
    std::string digest;
    try {
        digest = digestOf(entry.algorithm, stream);
    } catch (const EReadError&) {
        // The message uses errno as the failed read left it.
        return {CheckStatus::UNREADABLE, SystemMessage(errno)};
    }
    const bool matches =
        entry.exactText ? digest == entry.expected : Lower(digest) == Lower(entry.expected);
    return {matches ? CheckStatus::OK : CheckStatus::FAILED, {}};
}

void CheckCounts::Add(CheckStatus status) {
    switch (status) {
    case CheckStatus::OK:
        ++ok;
        break;
    case CheckStatus::FAILED:
        ++failed;
        break;
    case CheckStatus::MISSING:
        ++missing;
        break;
    case CheckStatus::UNREADABLE:
        ++unreadable;
        break;
    }
}

} // namespace velapp
