/*
 * Carries out the hash command: digests of a message, digests of files, and verification of
 * checksum lists, optionally after checking the lists' signatures. RunHash picks the path from the
 * options. File hashing and list checking both hand their work to DoInOrder, which computes
 * results on up to Jobs threads while a second callback reports them in input order. Output
 * therefore reads as it would one file at a time. Errors found while computing travel back as text
 * or empty results and are reported by that callback.
 */
#include "cli/HashCommand.h"

#include "app/ChecksumLists.h"
#include "app/DigestFiles.h"
#include "app/FileTrees.h"
#include "app/PaneLineBreaks.h"
#include "cli/ChecksumText.h"
#include "cli/FileDescriptor.h"
#include "cli/FileLoop.h"
#include "cli/OrderedWork.h"
#include "cli/Progress.h"
#include "cli/SignCommands.h"
#include "cli/StandardStreams.h"
#include "platform/Exceptions.h"
#include "sign/MessageFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velcli {

namespace {

using velapp::HashAlgorithm;

// Gives nullopt when no --algorithm is given, so callers choose the default, and raises UsageError
// for an unknown name.
std::optional<HashAlgorithm> GivenAlgorithm(const HashOptions& options) {
    if (options.algorithm.empty())
        return std::nullopt;
    const auto algorithm = velapp::HashAlgorithmByName(options.algorithm);
    if (!algorithm)
        throw UsageError("unknown digest algorithm " + options.algorithm);
    return algorithm;
}

unsigned Jobs(const HashOptions& options) {
    // hardware_concurrency may report 0, so at least one job runs. A jobs value of 0 means one job
    // per hardware thread.
    return options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
}

std::string Lower(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The digest of a file, or of standard input for "-"; a progress bar that is given follows
// the reading.
std::string FileDigestText(HashAlgorithm algorithm, const std::string& fileName,
                           std::istream& standardInput, ProgressBar* bar) {
    if (fileName == "-") {
        // Standard input is hashed as it arrives, with no progress bar.
        InputStream in(standardInput);
        return velapp::StreamDigestText(algorithm, in);
    }
    // The system's reason, as sha256sum gives it: a folder "Is a directory".
    const velapp::FileToDigest file = velapp::OpenToDigest(fileName);
    // A file that could not be opened carries the system error number, turned here into its
    // message.
    if (!file.stream)
        throw std::runtime_error(velapp::SystemMessage(file.error));
    // Without a bar the stream is read directly. With one, ProgressStream passes the reads through
    // and moves the bar.
    if (bar == nullptr)
        return velapp::StreamDigestText(algorithm, *file.stream);
    ProgressStream watched(*file.stream, *bar);
    return velapp::StreamDigestText(algorithm, watched);
}

ExitStatus HashMessage(const HashOptions& options, Console& console) {
    if (options.arguments.size() > 1)
        throw UsageError("--text hashes one message: give one argument or none");
    // With no argument the message is all of standard input, trailing newline included.
    const std::string message =
        options.arguments.empty() ? ReadAll(console.in) : options.arguments.front();
    const HashAlgorithm algorithm = GivenAlgorithm(options).value_or(HashAlgorithm::MD5);
    // The message goes through WithPaneLineBreaks before hashing.
    console.out << velapp::MessageDigestText(algorithm, velapp::WithPaneLineBreaks(message))
                << '\n';
    return kSuccess;
}

// The files to hash: the arguments, or standard input; with --recursive a folder gives the
// regular files under it, in the order `find FOLDER -type f | LC_ALL=C sort` lists them.
std::vector<std::string> FilesToHash(const HashOptions& options, Console& console,
                                     ExitStatus& status) {
    // No arguments mean standard input, named "-".
    if (options.arguments.empty())
        return {"-"};
    if (!options.recursive)
        return options.arguments;
    std::vector<std::string> files;
    for (const auto& argument : options.arguments) {
        struct stat info;
        // "-", anything stat cannot reach, and anything not a folder go through as given, so the
        // hashing step reports the error for that name.
        if (argument == "-" || ::stat(argument.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            files.push_back(argument);
            continue;
        }
        // A folder that cannot be listed is reported and marks the run failed, and the other files
        // are still hashed.
        const auto under = velapp::RegularFilesUnder(
            argument, [&](const std::string& folder, const std::string& reason) {
                ReportFailure(console, folder, reason);
                status = kFileFailed;
            });
        files.insert(files.end(), under.begin(), under.end());
    }
    return files;
}

// A computed result carries either the digest or the error text, so a failure is reported in its
// turn by the reporting callback.
struct FileDigest {
    std::string text;
    std::string error;
};

ExitStatus HashFiles(const HashOptions& options, Console& console) {
    const HashAlgorithm algorithm = GivenAlgorithm(options).value_or(HashAlgorithm::MD5);
    ExitStatus status = kSuccess;
    const std::vector<std::string> files = FilesToHash(options, console, status);
    // Standard input, named more than once, is read in the order given.
    const unsigned jobs = std::count(files.begin(), files.end(), "-") > 1 ? 1 : Jobs(options);
    // One file at a time, the bar follows each file; files side by side only count.
    const bool oneAtATime = jobs == 1 || files.size() == 1;
    ProgressBar bar(console.err, console.showProgress, console.columns);
    DoInOrder<FileDigest>(
        files.size(), jobs,
        [&](std::size_t i) -> FileDigest {
            // Here the bar names the file being read. With several jobs the reporting callback
            // moves it instead.
            if (oneAtATime)
                bar.StartFile(i, files.size(), files[i]);
            try {
                return {
                    FileDigestText(algorithm, files[i], console.in, oneAtATime ? &bar : nullptr),
                    {}};
            } catch (const std::exception& error) {
                // The error is kept as text and raised again when its turn to be reported comes.
                return {{}, error.what()};
            }
        },
        [&](std::size_t i, FileDigest& digest) {
            bar.Clear();
            try {
                if (!digest.error.empty())
                    throw std::runtime_error(digest.error);
                // No digest file is written for standard input, which has no name to put it
                // beside.
                if (options.write && files[i] != "-")
                    velapp::WriteDigestFile(files[i], algorithm, digest.text);
                const std::string shown = options.upper ? digest.text : Lower(digest.text);
                // ChecksumLine lays out the line, in tag form when --tag is given.
                console.out << velapp::ChecksumLine(algorithm, shown, files[i], options.tag)
                            << std::endl;
            } catch (const std::exception& error) {
                ReportFailure(console, files[i], error.what());
                status = kFileFailed;
            }
            // With several jobs the bar moves to the next file once this one is reported, so it
            // counts files rather than bytes.
            if (!oneAtATime && i + 1 < files.size())
                bar.StartFile(i + 1, files.size(), files[i + 1]);
        });
    bar.Clear();
    return status;
}

// ---- Verification ----

void Complain(Console& console, const std::string& message) {
    console.err << "veltool: " << message << std::endl;
}

// A list's bytes read already, as a signed list's are: checked as they were verified.
struct HeldList {
    // A view only: the bytes must outlive every ListSource made from it, as SignedList's bytes do
    // in CheckSignedLists.
    std::string_view bytes;
};

// The bytes of a list: a file, standard input for "-", or bytes read already.
class ListSource {
public:
    // Reads come from the held bytes. fd_ stays -1, and the size is the bytes' length.
    ListSource(HeldList held, std::istream& standardInput)
        : in_(standardInput), fd_(-1), held_(held.bytes),
          size_(static_cast<int64_t>(held.bytes.size())) {}
    ListSource(const std::string& listName, std::istream& standardInput)
        : in_(standardInput),
          fd_(listName == "-" ? -1 : ::open(listName.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (listName == "-")
            return;
        if (fd_.Fd() < 0) {
            // errno is saved at once, before any other call can change it.
            openError_ = errno;
            return;
        }
        struct stat status;
        // Only a regular file has a size worth showing, so a pipe or device keeps 0.
        if (::fstat(fd_.Fd(), &status) == 0 && S_ISREG(status.st_mode))
            size_ = static_cast<int64_t>(status.st_size);
    }

    // Why the list could not be opened; 0 when it was.
    int OpenError() const { return openError_; }
    // A file's size, for the progress through it; 0 when unknown.
    int64_t Size() const { return size_; }

    ssize_t Read(char* buffer, std::size_t size) {
        // Held bytes are handed out from the front, giving 0 once they run out, as at the end of a
        // file.
        if (held_) {
            const std::size_t count = held_->copy(buffer, size);
            held_->remove_prefix(count);
            return static_cast<ssize_t>(count);
        }
        if (fd_.Fd() < 0) {
            in_.read(buffer, static_cast<std::streamsize>(size));
            // End of input sets eof and fail but not bad, so the last short read still returns its
            // count and the next returns 0. Only bad becomes -1.
            return in_.bad() ? -1 : static_cast<ssize_t>(in_.gcount());
        }
        // A read interrupted by a signal is retried. Any other failure returns -1 with errno set.
        for (;;) {
            const ssize_t got = ::read(fd_.Fd(), buffer, size);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    std::istream& in_;
    FileDescriptor fd_;
    std::optional<std::string_view> held_;
    int openError_ = 0;
    int64_t size_ = 0;
};

// Plural(2, "line is", "lines are") gives "2 lines are".
std::string Plural(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A line of a list on its way through the checks, and how far into the list it ends.
struct ListItem {
    velapp::ListLine line;
    // Bytes read from the list when this line was taken, which the bar shows against the list's
    // size.
    int64_t position = 0;
};

// Verifies one list as `sha256sum -c` does, reading it as the checks go; true when it passes.
class ListCheck {
public:
    ListCheck(const HashOptions& options, Console& console, velapp::ChecksumListReader& reader)
        : options_(options), console_(console), reader_(reader) {}

    bool Run(const std::string& listName) {
        ListSource source(listName, console_.in);
        return Run(listName, source);
    }

    bool Run(const std::string& listName, ListSource& source) {
        // A list that cannot be opened is reported and fails at once, with no summary.
        if (source.OpenError() != 0) {
            Complain(console_,
                     QuotedName(listName) + ": " + velapp::SystemMessage(source.OpenError()));
            return false;
        }
        listName_ = listName == "-" ? "standard input" : listName;
        const auto algorithm = reader_.ListAlgorithm(listName);
        // A list with a known algorithm puts that algorithm's tag and a space into kind_, which
        // improper-line warnings place before "checksum line".
        kind_ = algorithm ? velapp::HashAlgorithmTag(*algorithm) + " " : "";
        velapp::ChecksumListLines lines(
            reader_, listName,
            [&source](char* buffer, std::size_t size) { return source.Read(buffer, size); });
        const auto read = [&]() -> std::optional<ListItem> {
            auto line = lines.Next();
            if (!line)
                return std::nullopt;
            // Position is taken right after the line, so it marks where the line ends in the list.
            return ListItem{std::move(*line), static_cast<int64_t>(lines.Position())};
        };
        // A list of one line is checked on this thread, with the bar following its file.
        std::deque<ListItem> ahead;
        // Two lines are read ahead. Fewer than two means the list has at most one line, and that
        // line is checked with the bar.
        while (ahead.size() < 2)
            if (auto item = read())
                ahead.push_back(std::move(*item));
            else
                break;
        const bool oneAtATime = Jobs(options_) == 1 || ahead.size() < 2;
        ProgressBar bar(console_.err, console_.showProgress, console_.columns);
        DoInOrder<ListItem, std::optional<velapp::CheckResult>>(
            oneAtATime ? 1 : Jobs(options_),
            [&]() -> std::optional<ListItem> {
                // Lines read ahead go out first, then reading resumes from the list.
                if (ahead.empty())
                    return read();
                ListItem item = std::move(ahead.front());
                ahead.pop_front();
                return item;
            },
            [&](ListItem& item) -> std::optional<velapp::CheckResult> {
                const auto& entry = item.line.entry;
                // Standard input is read when its entry's result is due, in the list's order.
                if (!entry || entry->name == "-")
                    return std::nullopt;
                // With several jobs, entries are checked without a bar. Alone, the bar follows the
                // listed file's bytes through ProgressStream.
                if (!oneAtATime)
                    return velapp::CheckEntry(*entry);
                bar.StartFile(0, 1, entry->name);
                return velapp::CheckEntry(*entry, [&](HashAlgorithm a, TStream& stream) {
                    ProgressStream watched(stream, bar);
                    return velapp::StreamDigestText(a, watched);
                });
            },
            [&](ListItem& item, std::optional<velapp::CheckResult>& result) {
                bar.Clear();
                const auto& entry = item.line.entry;
                if (!entry) {
                    Improper(item.line.number);
                    return;
                }
                // An empty result with an entry is the "-" entry, read now on this thread in the
                // list's order.
                if (!result) {
                    InputStream in(console_.in);
                    result = velapp::CheckEntryStream(*entry, in);
                }
                Report(*entry, *result);
                // With several jobs the bar shows how far into the list the reported lines reach:
                // item.position over the list's size, or 0 when that size is unknown.
                if (!oneAtATime) {
                    bar.StartFile(0, 1, listName_);
                    bar.Advance(item.position, source.Size());
                }
            });
        bar.Clear();
        // A list that ended on a line too long or on a read error fails without the summary,
        // whatever its lines gave.
        switch (lines.HowItEnded()) {
        case velapp::ChecksumListLines::Ending::TooLongLine:
            Complain(console_, QuotedName(listName_) + ": " + std::to_string(lines.LineNumber()) +
                                   ": line too long");
            return false;
        case velapp::ChecksumListLines::Ending::ReadError:
            Complain(console_, QuotedName(listName_) + ": read error");
            return false;
        case velapp::ChecksumListLines::Ending::End:
            break;
        }
        return Summarize();
    }

private:
    void Improper(std::size_t line) {
        // Counted even without --warn, for the summary and for --strict.
        ++improper_;
        if (options_.warn)
            Complain(console_, QuotedName(listName_) + ": " + std::to_string(line) +
                                   ": improperly formatted " + kind_ + "checksum line");
    }

    void Report(const velapp::ChecksumEntry& entry, const velapp::CheckResult& result) {
        using velapp::CheckStatus;
        // Any well-formed entry counts, even one skipped below as missing under --ignore-missing.
        properLines_ = true;
        // Under --ignore-missing a missing file is dropped entirely: it is neither counted nor
        // reported.
        if (result.status == CheckStatus::MISSING && options_.ignoreMissing)
            return;
        counts_.Add(result.status);
        const bool unread =
            result.status == CheckStatus::MISSING || result.status == CheckStatus::UNREADABLE;
        // A missing or unreadable file gets its reason on standard error and, unless --status is
        // given, a FAILED line on standard output.
        if (unread)
            Complain(console_, QuotedName(entry.name) + ": " + result.error);
        // --status prints nothing per file, leaving the outcome to the return value.
        if (options_.status)
            return;
        if (unread)
            console_.out << CheckedName(entry.name) << ": FAILED open or read" << std::endl;
        else if (result.status == CheckStatus::FAILED)
            console_.out << CheckedName(entry.name) << ": FAILED" << std::endl;
        else if (!options_.quiet)
            console_.out << CheckedName(entry.name) << ": OK" << std::endl;
    }

    bool Summarize() {
        const std::size_t unread = counts_.missing + counts_.unreadable;
        // A list with no well-formed line fails, even under --status.
        if (!properLines_) {
            Complain(console_,
                     QuotedName(listName_) + ": no properly formatted checksum lines found");
            return false;
        }
        // For example, 5 OK, 1 FAILED and 1 missing give one warning for the unread file and one
        // for the mismatch, and the list fails.
        if (!options_.status) {
            if (improper_ != 0)
                Complain(console_, "WARNING: " + Plural(improper_, "line is", "lines are") +
                                       " improperly formatted");
            if (unread != 0)
                Complain(console_,
                         "WARNING: " + Plural(unread, "listed file could", "listed files could") +
                             " not be read");
            if (counts_.failed != 0)
                Complain(console_,
                         "WARNING: " +
                             Plural(counts_.failed, "computed checksum", "computed checksums") +
                             " did NOT match");
            if (options_.ignoreMissing && counts_.ok == 0)
                Complain(console_, QuotedName(listName_) + ": no file was verified");
        }
        // Improper lines fail the list only with --strict, and with --ignore-missing at least one
        // file must verify.
        return counts_.failed == 0 && unread == 0 && !(options_.strict && improper_ != 0) &&
               !(options_.ignoreMissing && counts_.ok == 0);
    }

    const HashOptions& options_;
    Console& console_;
    velapp::ChecksumListReader& reader_;
    std::string listName_;
    std::string kind_;
    std::size_t improper_ = 0;
    bool properLines_ = false;
    velapp::CheckCounts counts_;
};

std::vector<std::string> ListNames(const HashOptions& options) {
    // With no arguments the list is read from standard input.
    return options.arguments.empty() ? std::vector<std::string>{"-"} : options.arguments;
}

ExitStatus CheckLists(const HashOptions& options, Console& console) {
    velapp::ChecksumListReader reader(GivenAlgorithm(options));
    bool passed = true;
    for (const auto& list : ListNames(options))
        passed = ListCheck(options, console, reader).Run(list) && passed;
    return passed ? kSuccess : kFileFailed;
}

// A list read once: its signature is verified on these bytes, and its files checked from them,
// so that a list replaced in between is never checked unverified.
struct SignedList {
    std::string name;
    std::string bytes;
};

// Reads the whole list into memory, and raises with the list's name on an open or read failure.
std::string ReadList(const std::string& name, std::istream& standardInput) {
    ListSource source(name, standardInput);
    if (source.OpenError() != 0)
        throw std::runtime_error(QuotedName(name) + ": " +
                                 velapp::SystemMessage(source.OpenError()));
    std::string bytes;
    std::array<char, 64 * 1024> block;
    for (;;) {
        // Read returns -1 on failure and 0 at the end.
        const ssize_t got = source.Read(block.data(), block.size());
        if (got < 0)
            throw std::runtime_error(QuotedName(name) + ": read error");
        if (got == 0)
            return bytes;
        bytes.append(block.data(), static_cast<std::size_t>(got));
    }
}

// --signed-by takes minisign, signify and OpenPGP keys; SSH signatures are verify's.
constexpr VerifyHints kSignedByHints{
    .keyOptions = {.PublicKey = "give the signer's public key to --signed-by",
                   .AllowedSigners = "verify the list with veltool verify --allowed-signers FILE "
                                     "-I PRINCIPAL, then check it",
                   .OpenPgpKey = "give the signer's OpenPGP key or keyring to --signed-by"},
    .signatureOption = "--signature"};

// Every list's signature, before any file is checked; the lists when all are good.
std::optional<std::vector<SignedList>> ListsSigned(const HashOptions& options, Console& console) {
    // --signature names one signature file, so it is accepted only with a single list.
    if (!options.signature.empty() && options.arguments.size() != 1)
        throw UsageError("--signature belongs to one list: give one LIST");
    std::vector<SignedList> lists;
    bool good = true;
    for (const std::string& name : ListNames(options)) {
        // Each list is read once, and these exact bytes are both verified and later checked.
        SignedList& list = lists.emplace_back(SignedList{name, ReadList(name, console.in)});
        // good comes last in the expression, so every list's signature is verified and reported.
        good =
            VerifyAndTell({.PublicKeyFile = options.signedBy}, options.signature,
                          velsign::TMessage::InMemory(list.bytes, name), kSignedByHints, console) &&
            good;
    }
    if (good)
        return lists;
    // One bad signature stops all checking, even of the lists whose signatures were good.
    console.err << "veltool: no file was checked: the list's signature is not good" << std::endl;
    return std::nullopt;
}

ExitStatus CheckSignedLists(const HashOptions& options, Console& console) {
    const auto lists = ListsSigned(options, console);
    if (!lists)
        return kFileFailed;
    velapp::ChecksumListReader reader(GivenAlgorithm(options));
    bool passed = true;
    for (const SignedList& list : *lists) {
        // The list is checked from the verified bytes, not read again from its name.
        ListSource source(HeldList{list.bytes}, console.in);
        passed = ListCheck(options, console, reader).Run(list.name, source) && passed;
    }
    return passed ? kSuccess : kFileFailed;
}

} // namespace

std::optional<std::vector<std::string>> PrimitivesUsed(const HashOptions& options) {
    // With --check, no primitive is named here.
    if (options.check)
        return std::nullopt;
    const std::optional<HashAlgorithm> algorithm =
        options.algorithm.empty() ? HashAlgorithm::MD5
                                  : velapp::HashAlgorithmByName(options.algorithm);
    if (!algorithm)
        return std::nullopt;
    return std::vector<std::string>{velapp::HashAlgorithmCaption(*algorithm)};
}

ExitStatus RunHash(const HashOptions& options, Console& console) {
    // --text takes precedence over every other mode, and --signed-by leads to checking with or
    // without --check.
    if (options.text)
        return HashMessage(options, console);
    if (!options.signedBy.empty())
        return CheckSignedLists(options, console);
    return options.check ? CheckLists(options, console) : HashFiles(options, console);
}

} // namespace velcli
