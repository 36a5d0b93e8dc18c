/*
 * Runs the file-hashing job. Each file is read once per algorithm: the chosen one first, then
 * those checked besides it, then the expected checksum's algorithm. Every digest is posted to the
 * Results and Hash panes, kept for a checksum list, and written to its own digest file. Pane
 * updates go through Post and arrive in order, while reading and writing stay on the job thread.
 * When an expected checksum is given, each file gets a match line, and one count of matches
 * follows after all files.
 */
#include "workbench/Hs_hf.h"

#include "ui/PaneText.h"

#include <algorithm>
#include <iterator>

namespace {

using velapp::HashAlgorithm;

// By item of rgHFHA.
constexpr HashAlgorithm kFileHashAlgorithms[] = {HashAlgorithm::MD5,      HashAlgorithm::SHA1,
                                                 HashAlgorithm::SHA256,   HashAlgorithm::SHA512,
                                                 HashAlgorithm::SHA3_256, HashAlgorithm::SHA3_512,
                                                 HashAlgorithm::BLAKE2b,  HashAlgorithm::XXH128};

// An out-of-range item, such as -1 or 8, falls back to MD5 instead of reading past the table.
HashAlgorithm AlgorithmOf(int item) {
    if (item < 0 || item >= static_cast<int>(std::size(kFileHashAlgorithms)))
        return HashAlgorithm::MD5;
    return kFileHashAlgorithms[item];
}

// The chosen algorithm, those checked besides it, and the expected checksum's, each once.
std::vector<HashAlgorithm> AlgorithmsOf(const THashFilesRequest& request) {
    std::vector<HashAlgorithm> algorithms = {AlgorithmOf(request.algorithm)};
    std::vector<HashAlgorithm> more = request.alsoHashWith;
    if (request.expected)
        more.push_back(request.expected->algorithm);
    // Only the first occurrence of each algorithm is kept. Item 2 (SHA256), also-hash {MD5,
    // SHA256} and expected SHA1 give {SHA256, MD5, SHA1}.
    for (const HashAlgorithm algorithm : more)
        if (std::ranges::find(algorithms, algorithm) == algorithms.end())
            algorithms.push_back(algorithm);
    return algorithms;
}

QString Caption(HashAlgorithm algorithm) {
    return QString::fromStdString(velapp::HashAlgorithmCaption(algorithm));
}

// Reading a file once per algorithm, the bar moves through each reading's share of the file.
TProgressStream::TWatcher ReadingWatcher(const TProgressStream::TWatcher& watch, int reading,
                                         int readings) {
    // With 3 readings of a 100-byte file, position 50 in reading 1 gives (100 + 50) / 3 = 50. The
    // bar thus runs through thirds of one total rather than restarting for each reading.
    return [=](int64_t position, int64_t size) {
        watch((reading * size + position) / readings, size);
    };
}

} // namespace

std::span<const HashAlgorithm> FileHashAlgorithms() {
    return kFileHashAlgorithms;
}

// algorithms_ is fixed here from the request. The chosen algorithm sits at index 0, and the
// expected checksum's algorithm is present whenever expected_ is set.
HS_HF::HS_HF(const TPageViews& views, THashFileResults& results, const THashFilesRequest& request)
    : TWorkbenchJob(views, QThread::NormalPriority, request.files), results_(results),
      algorithms_(AlgorithmsOf(request)), expected_(request.expected),
      fileCount_(static_cast<int>(request.files.size())) {}

std::vector<QString> HS_HF::FileDigests(const QString& name,
                                        const TProgressStream::TWatcher& watch) const {
    std::vector<QString> digests;
    const int readings = static_cast<int>(algorithms_.size());
    for (int i = 0; i < readings; ++i) {
        // A fresh stream for each reading starts at the file's beginning. fmShareDenyNone does not
        // lock others out of the file meanwhile.
        TFileStream file(LibraryFileName(name), fmOpenRead | fmShareDenyNone);
        TProgressStream watched(file, ReadingWatcher(watch, i, readings));
        digests.push_back(
            QString::fromStdString(velapp::StreamDigestText(algorithms_[std::size_t(i)], watched)));
    }
    return digests;
}

bool HS_HF::MatchesExpected(const std::vector<QString>& digests) const {
    // The find cannot miss: AlgorithmsOf added the expected algorithm, and DoWork calls this only
    // inside its check of expected_.
    const auto at = std::ranges::find(algorithms_, expected_->algorithm) - algorithms_.begin();
    return velapp::DigestTextMatches(digests[std::size_t(at)].toStdString(), expected_->text);
}

void HS_HF::ShowExpectedChecksumLine(bool match) const {
    const QString line = QStringLiteral("Expected %1 checksum: %2")
                             .arg(Caption(expected_->algorithm),
                                  match ? QStringLiteral("match") : QStringLiteral("no match"));
    // The line is copied into the update, because the update runs later on the UI thread, after
    // this function has returned.
    Post([&results = results_, line] { results.AddHashFileResult(line); });
}

void HS_HF::DoWork() {
    Log(QStringLiteral("Hashing file or file's..."));
    // The clear is posted before any line of this run, so the run's lines follow it.
    Post([&results = results_] { results.ClearHashFileResults(); });
    int matching = 0;
    ForEachFile([&](int index, const QString& name, const TProgressStream::TWatcher& watch) {
        const std::vector<QString> digests = FileDigests(name, watch);
        ShowFileDone(index);
        // The captures copy name, digests and algorithms_, since the update outlives this
        // iteration. front() is the chosen algorithm's digest, which goes to the Hash pane; the
        // rest are listed by caption.
        Post([&results = results_, name, digests, algorithms = algorithms_] {
            results.AddHashFileResult(QStringLiteral("Creating hash for file:"));
            results.AddHashFileResult(name);
            results.ShowFileDigest(digests.front());
            results.AddHashFileResult(QStringLiteral("Hash = ") + digests.front());
            for (std::size_t i = 1; i < digests.size(); ++i)
                results.AddHashFileResult(Caption(algorithms[i]) + QStringLiteral(" = ") +
                                          digests[i]);
            for (std::size_t i = 0; i < digests.size(); ++i)
                results.KeepFileChecksum(name, algorithms[i], digests[i]);
        });
        // One digest file per algorithm, named by DigestFileName from the source file and the
        // algorithm, at the same index as its digest.
        for (std::size_t i = 0; i < digests.size(); ++i) {
            const QString hashFile =
                WindowFileName(velapp::DigestFileName(LibraryFileName(name), algorithms_[i]));
            SaveBytesToFile(TextToBytes(digests[i]), hashFile);
            Post([&results = results_, hashFile] {
                results.AddHashFileResult(QStringLiteral("Succes! Was created hash-file:"));
                results.AddHashFileResult(hashFile);
            });
        }
        if (expected_) {
            const bool match = MatchesExpected(digests);
            // matching belongs to DoWork and is captured by reference, so it totals over all files
            // before the outcome is posted.
            matching += match ? 1 : 0;
            ShowExpectedChecksumLine(match);
        }
    });
    if (expected_)
        Post([&results = results_, algorithm = expected_->algorithm, matching, files = fileCount_] {
            results.ShowExpectedChecksumOutcome(algorithm, matching, files);
        });
    // Resets the bar once every file is done.
    SetProgress(0);
    Log(QStringLiteral("Complete!"));
}

QString HS_HF::Activity() const {
    return QStringLiteral("Hashing files");
}
