#include "cli/HashCommand.h"

#include "app/ChecksumLists.h"
#include "app/DigestFiles.h"
#include "app/PaneLineBreaks.h"
#include "cli/ChecksumText.h"
#include "cli/FileLoop.h"
#include "cli/OrderedWork.h"
#include "cli/Progress.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace velcli {

namespace {

using velapp::HashAlgorithm;

std::optional<HashAlgorithm> GivenAlgorithm(const HashOptions& options) {
    if (options.algorithm.empty())
        return std::nullopt;
    const auto algorithm = velapp::HashAlgorithmByName(options.algorithm);
    if (!algorithm)
        throw UsageError("unknown digest algorithm " + options.algorithm);
    return algorithm;
}

unsigned Jobs(const HashOptions& options) {
    return options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
}

std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Standard input as a stream that is read once, front to back.
class InputStream : public TStream {
public:
    explicit InputStream(std::istream& in) : in_(in) {}
    int32_t Read(void* buffer, int32_t count) override {
        in_.read(static_cast<char*>(buffer), count);
        return static_cast<int32_t>(in_.gcount());
    }
    int32_t Write(const void*, int32_t) override { throw EWriteError(); }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    int64_t Size() override { return 0; }
    void SetSize(int64_t) override { throw EWriteError(); }

private:
    std::istream& in_;
};

// The digest of a file, or of standard input for "-"; a progress bar that is given follows
// the reading.
std::string FileDigestText(HashAlgorithm algorithm, const std::string& fileName,
                           std::istream& standardInput, ProgressBar* bar) {
    if (fileName == "-") {
        InputStream in(standardInput);
        return velapp::StreamDigestText(algorithm, in);
    }
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    if (bar == nullptr)
        return velapp::StreamDigestText(algorithm, file);
    ProgressStream watched(file, *bar);
    return velapp::StreamDigestText(algorithm, watched);
}

ExitStatus HashMessage(const HashOptions& options, Console& console) {
    if (options.arguments.size() > 1)
        throw UsageError("--text hashes one message: give one argument or none");
    const std::string message =
        options.arguments.empty() ? ReadAll(console.in) : options.arguments.front();
    const HashAlgorithm algorithm = GivenAlgorithm(options).value_or(HashAlgorithm::MD5);
    console.out << velapp::MessageDigestText(algorithm, velapp::WithPaneLineBreaks(message))
                << '\n';
    return kSuccess;
}

struct FileDigest {
    std::string text;
    std::string error;
};

ExitStatus HashFiles(const HashOptions& options, Console& console) {
    const HashAlgorithm algorithm = GivenAlgorithm(options).value_or(HashAlgorithm::MD5);
    const std::vector<std::string> files =
        options.arguments.empty() ? std::vector<std::string>{"-"} : options.arguments;
    // Standard input, named more than once, is read in the order given.
    const unsigned jobs = std::count(files.begin(), files.end(), "-") > 1 ? 1 : Jobs(options);
    // One file at a time, the bar follows each file; files side by side only count.
    const bool oneAtATime = jobs == 1 || files.size() == 1;
    ProgressBar bar(console.err, console.showProgress, console.columns);
    ExitStatus status = kSuccess;
    DoInOrder<FileDigest>(
        files.size(), jobs,
        [&](std::size_t i) -> FileDigest {
            if (oneAtATime)
                bar.StartFile(i, files.size(), files[i]);
            try {
                return {
                    FileDigestText(algorithm, files[i], console.in, oneAtATime ? &bar : nullptr),
                    {}};
            } catch (const std::exception& error) {
                return {{}, error.what()};
            }
        },
        [&](std::size_t i, FileDigest& digest) {
            bar.Clear();
            try {
                if (!digest.error.empty())
                    throw std::runtime_error(digest.error);
                if (options.write && files[i] != "-")
                    velapp::WriteDigestFile(files[i], algorithm, digest.text);
                const std::string shown = options.upper ? digest.text : Lower(digest.text);
                console.out << ChecksumLine(algorithm, shown, files[i], options.tag) << std::endl;
            } catch (const std::exception& error) {
                ReportFailure(console, files[i], error.what());
                status = kFileFailed;
            }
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

std::string SystemMessage(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// The whole of a list, or why it cannot be had: coreutils' wording for each.
struct ListText {
    std::string text;
    std::string problem;
};

ListText ReadList(const std::string& listName, std::istream& standardInput) {
    if (listName == "-")
        return {ReadAll(standardInput), {}};
    const int fd = ::open(listName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {{}, QuotedName(listName) + ": " + SystemMessage(errno)};
    ListText list;
    char chunk[65536];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) != 0) {
        if (got > 0) {
            list.text.append(chunk, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            list.problem = QuotedName(listName) + ": read error";
            break;
        }
    }
    ::close(fd);
    return list;
}

std::string Plural(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Verifies one list as `sha256sum -c` does; true when it passes.
class ListCheck {
public:
    ListCheck(const HashOptions& options, Console& console, velapp::ChecksumListReader& reader)
        : options_(options), console_(console), reader_(reader) {}

    bool Run(const std::string& listName) {
        const ListText list = ReadList(listName, console_.in);
        if (!list.problem.empty()) {
            Complain(console_, list.problem);
            return false;
        }
        listName_ = listName == "-" ? "standard input" : listName;
        const velapp::ChecksumList parsed = reader_.Read(listName, list.text);
        const auto algorithm = reader_.ListAlgorithm(listName);
        kind_ = algorithm ? velapp::HashAlgorithmTag(*algorithm) + " " : "";
        std::size_t improper = 0;
        const auto warnUpTo = [&](std::size_t line) {
            for (; improper < parsed.improperLines.size() && parsed.improperLines[improper] < line;
                 ++improper)
                if (options_.warn)
                    Complain(console_, QuotedName(listName_) + ": " +
                                           std::to_string(parsed.improperLines[improper]) +
                                           ": improperly formatted " + kind_ + "checksum line");
        };
        ProgressBar bar(console_.err, console_.showProgress, console_.columns);
        // Entries naming "-" read standard input in their order, one after the other.
        const bool namesInput =
            std::any_of(parsed.entries.begin(), parsed.entries.end(),
                        [](const velapp::ChecksumEntry& entry) { return entry.name == "-"; });
        const unsigned jobs = namesInput ? 1 : Jobs(options_);
        const bool oneAtATime = jobs == 1 || parsed.entries.size() == 1;
        DoInOrder<velapp::CheckResult>(
            parsed.entries.size(), jobs,
            [&](std::size_t i) {
                const auto& entry = parsed.entries[i];
                if (entry.name == "-") {
                    InputStream in(console_.in);
                    return velapp::CheckEntryStream(entry, in);
                }
                if (!oneAtATime)
                    return velapp::CheckEntry(entry);
                bar.StartFile(i, parsed.entries.size(), entry.name);
                return velapp::CheckEntry(entry, [&](HashAlgorithm a, TStream& stream) {
                    ProgressStream watched(stream, bar);
                    return velapp::StreamDigestText(a, watched);
                });
            },
            [&](std::size_t i, velapp::CheckResult& result) {
                bar.Clear();
                warnUpTo(parsed.entries[i].line);
                Report(parsed.entries[i], result);
                if (!oneAtATime && i + 1 < parsed.entries.size())
                    bar.StartFile(i + 1, parsed.entries.size(), parsed.entries[i + 1].name);
            });
        bar.Clear();
        warnUpTo(std::numeric_limits<std::size_t>::max());
        return Summarize(parsed, !parsed.entries.empty());
    }

private:
    void Report(const velapp::ChecksumEntry& entry, const velapp::CheckResult& result) {
        using velapp::CheckStatus;
        if (result.status == CheckStatus::MISSING && options_.ignoreMissing)
            return;
        counts_.Add(result.status);
        const bool unread =
            result.status == CheckStatus::MISSING || result.status == CheckStatus::UNREADABLE;
        if (unread)
            Complain(console_, QuotedName(entry.name) + ": " + result.error);
        if (options_.status)
            return;
        if (unread)
            console_.out << CheckedName(entry.name) << ": FAILED open or read" << std::endl;
        else if (result.status == CheckStatus::FAILED)
            console_.out << CheckedName(entry.name) << ": FAILED" << std::endl;
        else if (!options_.quiet)
            console_.out << CheckedName(entry.name) << ": OK" << std::endl;
    }

    bool Summarize(const velapp::ChecksumList& parsed, bool properLines) {
        const std::size_t improper = parsed.improperLines.size();
        const std::size_t unread = counts_.missing + counts_.unreadable;
        if (!properLines) {
            Complain(console_,
                     QuotedName(listName_) + ": no properly formatted checksum lines found");
            return false;
        }
        if (!options_.status) {
            if (improper != 0)
                Complain(console_, "WARNING: " + Plural(improper, "line is", "lines are") +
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
        return counts_.failed == 0 && unread == 0 && !(options_.strict && improper != 0) &&
               !(options_.ignoreMissing && counts_.ok == 0);
    }

    const HashOptions& options_;
    Console& console_;
    velapp::ChecksumListReader& reader_;
    std::string listName_;
    std::string kind_;
    velapp::CheckCounts counts_;
};

ExitStatus CheckLists(const HashOptions& options, Console& console) {
    velapp::ChecksumListReader reader(GivenAlgorithm(options));
    const std::vector<std::string> lists =
        options.arguments.empty() ? std::vector<std::string>{"-"} : options.arguments;
    bool passed = true;
    for (const auto& list : lists)
        passed = ListCheck(options, console, reader).Run(list) && passed;
    return passed ? kSuccess : kFileFailed;
}

} // namespace

ExitStatus RunHash(const HashOptions& options, Console& console) {
    if (options.text)
        return HashMessage(options, console);
    return options.check ? CheckLists(options, console) : HashFiles(options, console);
}

} // namespace velcli
