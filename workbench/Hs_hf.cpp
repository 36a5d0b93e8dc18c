#include "workbench/Hs_hf.h"

#include "cipher/Lbclass.h"
#include "cipher/Lbutils.h"
#include "ui/PaneText.h"

#include <QPlainTextEdit>

namespace {

template <class Component, class Digest> QString DigestHex(TStream& stream) {
    Component component;
    component.HashStream(stream);
    Digest digest;
    component.GetDigest(digest);
    return QString::fromStdString(BufferToHex(digest.data(), static_cast<uint32_t>(digest.size())));
}

// One row per item of rgHFHA.
struct TFileHashAlgorithm {
    QString (*digestHex)(TStream& stream);
    QString extension;
};

TFileHashAlgorithm AlgorithmOf(int item) {
    if (item == 1)
        return {DigestHex<TLbSHA1, TSHA1Digest>, QStringLiteral(".sha1")};
    return {DigestHex<TLbMD5, TMD5Digest>, QStringLiteral(".md5")};
}

} // namespace

HS_HF::HS_HF(TVkDE& window, const THashFilesRequest& request)
    : TWorkbenchJob(window, QThread::NormalPriority, *window.PBHF, *window.HFProgress,
                    request.files),
      algorithm_(request.algorithm) {}

void HS_HF::DoWork() {
    Log(QStringLiteral("Hashing file or file's..."));
    const TFileHashAlgorithm algorithm = AlgorithmOf(algorithm_);
    QPlainTextEdit& results = *window_.CBHFR;
    QPlainTextEdit& hash = *window_.MH;
    Post([&results] { results.clear(); });
    ForEachFile([&](int index, const QString& name, const TProgressStream::TWatcher& watch) {
        TFileStream file(LibraryFileName(name), fmOpenRead | fmShareDenyNone);
        TProgressStream watched(file, watch);
        const QString digest = algorithm.digestHex(watched);
        ShowFileDone(index);
        const QString hashFile = name + algorithm.extension;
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
