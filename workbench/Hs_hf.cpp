#include "workbench/Hs_hf.h"

#include "ui/PaneText.h"

#include <QPlainTextEdit>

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
    : TWorkbenchJob(window, QThread::NormalPriority, *window.PBHF, *window.HFProgress,
                    request.files),
      algorithm_(request.algorithm) {}

void HS_HF::DoWork() {
    Log(QStringLiteral("Hashing file or file's..."));
    const HashAlgorithm algorithm = AlgorithmOf(algorithm_);
    QPlainTextEdit& results = *window_.CBHFR;
    QPlainTextEdit& hash = *window_.MH;
    Post([&results] { results.clear(); });
    ForEachFile([&](int index, const QString& name, const TProgressStream::TWatcher& watch) {
        TFileStream file(LibraryFileName(name), fmOpenRead | fmShareDenyNone);
        TProgressStream watched(file, watch);
        const QString digest = QString::fromStdString(velapp::StreamDigestText(algorithm, watched));
        ShowFileDone(index);
        const QString hashFile =
            WindowFileName(velapp::DigestFileName(LibraryFileName(name), algorithm));
        Post([&results, &hash, name, digest] {
            results.appendPlainText(QStringLiteral("Creating hash for file:"));
            results.appendPlainText(name);
            hash.setPlainText(digest);
            results.appendPlainText(QStringLiteral("Hash = ") + digest);
        });
        SaveBytesToFile(TextToBytes(digest), hashFile);
        Post([&results, hashFile] {
            results.appendPlainText(QStringLiteral("Succes! Was created hash-file:"));
            results.appendPlainText(hashFile);
        });
    });
    SetProgress(0);
    Log(QStringLiteral("Complete!"));
}
