#include "workbench/Hs_hf.h"

#include "ui/PaneText.h"

#include <iterator>

namespace {

using velapp::HashAlgorithm;

// By item of rgHFHA.
constexpr HashAlgorithm kFileHashAlgorithms[] = {HashAlgorithm::MD5, HashAlgorithm::SHA1,
                                                 HashAlgorithm::SHA256, HashAlgorithm::SHA512};

HashAlgorithm AlgorithmOf(int item) {
    if (item < 0 || item >= static_cast<int>(std::size(kFileHashAlgorithms)))
        return HashAlgorithm::MD5;
    return kFileHashAlgorithms[item];
}

} // namespace

std::span<const HashAlgorithm> FileHashAlgorithms() {
    return kFileHashAlgorithms;
}

HS_HF::HS_HF(const TPageViews& views, THashFileResults& results, const THashFilesRequest& request)
    : TWorkbenchJob(views, QThread::NormalPriority, request.files), results_(results),
      algorithm_(request.algorithm) {}

void HS_HF::DoWork() {
    Log(QStringLiteral("Hashing file or file's..."));
    const HashAlgorithm algorithm = AlgorithmOf(algorithm_);
    Post([&results = results_] { results.ClearHashFileResults(); });
    ForEachFile([&](int index, const QString& name, const TProgressStream::TWatcher& watch) {
        TFileStream file(LibraryFileName(name), fmOpenRead | fmShareDenyNone);
        TProgressStream watched(file, watch);
        const QString digest = QString::fromStdString(velapp::StreamDigestText(algorithm, watched));
        ShowFileDone(index);
        const QString hashFile =
            WindowFileName(velapp::DigestFileName(LibraryFileName(name), algorithm));
        Post([&results = results_, name, digest] {
            results.AddHashFileResult(QStringLiteral("Creating hash for file:"));
            results.AddHashFileResult(name);
            results.ShowFileDigest(digest);
            results.AddHashFileResult(QStringLiteral("Hash = ") + digest);
        });
        SaveBytesToFile(TextToBytes(digest), hashFile);
        Post([&results = results_, hashFile] {
            results.AddHashFileResult(QStringLiteral("Succes! Was created hash-file:"));
            results.AddHashFileResult(hashFile);
        });
    });
    SetProgress(0);
    Log(QStringLiteral("Complete!"));
}

QString HS_HF::Activity() const {
    return QStringLiteral("Hashing files");
}
