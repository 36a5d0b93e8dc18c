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

HS_HF::HS_HF(TVkDE& window, const THashFilesRequest& request)
    : TWorkbenchJob(window, QThread::NormalPriority, TJobPage::Hash, request.files),
      algorithm_(request.algorithm) {}

void HS_HF::DoWork() {
    Log(QStringLiteral("Hashing file or file's..."));
    const HashAlgorithm algorithm = AlgorithmOf(algorithm_);
    Post([&window = window_] { window.ClearHashFileResults(); });
    ForEachFile([&](int index, const QString& name, const TProgressStream::TWatcher& watch) {
        TFileStream file(LibraryFileName(name), fmOpenRead | fmShareDenyNone);
        TProgressStream watched(file, watch);
        const QString digest = QString::fromStdString(velapp::StreamDigestText(algorithm, watched));
        ShowFileDone(index);
        const QString hashFile =
            WindowFileName(velapp::DigestFileName(LibraryFileName(name), algorithm));
        Post([&window = window_, name, digest] {
            window.AddHashFileResult(QStringLiteral("Creating hash for file:"));
            window.AddHashFileResult(name);
            window.ShowFileDigest(digest);
            window.AddHashFileResult(QStringLiteral("Hash = ") + digest);
        });
        SaveBytesToFile(TextToBytes(digest), hashFile);
        Post([&window = window_, hashFile] {
            window.AddHashFileResult(QStringLiteral("Succes! Was created hash-file:"));
            window.AddHashFileResult(hashFile);
        });
    });
    SetProgress(0);
    Log(QStringLiteral("Complete!"));
}

QString HS_HF::Activity() const {
    return QStringLiteral("Hashing files");
}
