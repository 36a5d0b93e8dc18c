#include "workbench/Hs_hf.h"

#include "cipher/Lbutils.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/PaneText.h"

#include <QPlainTextEdit>
#include <QProgressBar>

namespace {

template <class Digest, class Component> QString DigestHex(const Component& component) {
    Digest digest;
    component.GetDigest(digest);
    return QString::fromStdString(BufferToHex(digest.data(), static_cast<uint32_t>(digest.size())));
}

// One row per item of rgHFHA.
struct TFileHashAlgorithm {
    TLbHash& component;
    QString (*digestHex)(const TVkDE& window);
    QString extension;
};

TFileHashAlgorithm AlgorithmOf(TVkDE& window) {
    if (window.rgHFHA->ItemIndex() == 1)
        return {window.LbSHA11, [](const TVkDE& w) { return DigestHex<TSHA1Digest>(w.LbSHA11); },
                QStringLiteral(".sha1")};
    return {window.LbMD51, [](const TVkDE& w) { return DigestHex<TMD5Digest>(w.LbMD51); },
            QStringLiteral(".md5")};
}

} // namespace

void HS_HF::DoWork() {
    TVkDE& w = window_;
    const QStringList files = w.ODHSEL->Files();
    const auto n = static_cast<int>(files.size());
    w.Log(QStringLiteral("Hashing file or file's..."));
    const TFileHashAlgorithm algorithm = AlgorithmOf(w);
    w.CBHFR->clear();
    for (int i = 0; i < n; ++i) {
        const QString& name = files[i];
        algorithm.component.HashFile(LibraryFileName(name));
        w.PBHF->setValue(FileJobProgress(i, n));
        w.CBHFR->appendPlainText(QStringLiteral("Creating hash for file:"));
        w.CBHFR->appendPlainText(name);
        const QString digest = algorithm.digestHex(w);
        w.MH->setPlainText(digest);
        w.CBHFR->appendPlainText(QStringLiteral("Hash = ") + digest);
        const QString hashFile = name + algorithm.extension;
        SavePaneToFile(*w.MH, hashFile);
        w.CBHFR->appendPlainText(QStringLiteral("Succes! Was created hash-file:"));
        w.CBHFR->appendPlainText(hashFile);
    }
    w.PBHF->setValue(0);
    w.Log(QStringLiteral("Complete!"));
}
