#include "workbench/CommandLineFiles.h"

#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/FileDialog.h"
#include "ui/PaneText.h"
#include "ui/ReadableFile.h"
#include "workbench/CipherMethods.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// In the order of the Hash page's algorithms.
const QStringList kDigestSuffixes{QStringLiteral("md5"), QStringLiteral("sha1"),
                                  QStringLiteral("lmd"), QStringLiteral("elf")};

QString SuffixOf(const QString& fileName) {
    return QFileInfo(fileName).suffix().toLower();
}

QStringList ReadableFiles(TPrompts& prompts, const QStringList& files) {
    QStringList readable;
    for (const QString& file : files)
        RunGuarded(prompts, [&] {
            CheckReadable(file);
            readable << file;
        });
    return readable;
}

void SelectCipherMethodOf(TVkDE& w, const QString& fileName) {
    const int method = CipherMethodOfFile(fileName);
    if (method < 0)
        return;
    w.CBSCM->setCurrentIndex(method);
    w.ODSYCT->SetFilterIndex(method + 1);
    w.SDSYCT->SetFilterIndex(method + 1);
}

// The files wait in the page's selection for its encryption or decryption command.
void SelectFiles(TVkDE& w, QWidget* page, TFileDialog& selection, const QStringList& files) {
    w.PCMain->setCurrentWidget(page);
    selection.SetFiles(files);
    w.Log(QStringLiteral("Selected file or file's: ") + files.join(QStringLiteral(", ")));
}

void OpenDigest(TVkDE& w, const QString& fileName) {
    w.PCMain->setCurrentWidget(w.TSH);
    w.PCHash->setCurrentWidget(w.TSHS);
    LoadPaneFromFile(*w.MV, fileName);
    const int algorithm = static_cast<int>(kDigestSuffixes.indexOf(SuffixOf(fileName)));
    w.rgHashMethod->SetItemIndex(algorithm);
    w.SDMD->SetFilterIndex(algorithm + 1);
    w.Log(QStringLiteral("Digest to verify against: ") + fileName);
}

void OpenOnFittingPage(TVkDE& w, const QStringList& readable) {
    const QString& first = readable.first();
    switch (CommandLineFileKind(first)) {
    case TCommandLineFileKind::SymmetricFile:
        SelectCipherMethodOf(w, first);
        SelectFiles(w, w.TSS, *w.ODSYOF, readable);
        break;
    case TCommandLineFileKind::SymmetricText:
        w.PCMain->setCurrentWidget(w.TSS);
        SelectCipherMethodOf(w, first);
        LoadPaneFromFile(*w.SCT, first);
        w.Log(QStringLiteral("Cipher text: ") + first);
        break;
    case TCommandLineFileKind::RsaFile:
        SelectFiles(w, w.TSA, *w.ODASYOF, readable);
        break;
    case TCommandLineFileKind::Digest:
        OpenDigest(w, first);
        break;
    }
}

} // namespace

TCommandLineFileKind CommandLineFileKind(const QString& fileName) {
    const QString suffix = SuffixOf(fileName);
    if (suffix == QLatin1String("rsa"))
        return TCommandLineFileKind::RsaFile;
    if (kDigestSuffixes.contains(suffix))
        return TCommandLineFileKind::Digest;
    if (suffix.endsWith(QLatin1String("64")) && CipherMethodOfFile(fileName) >= 0)
        return TCommandLineFileKind::SymmetricText;
    return TCommandLineFileKind::SymmetricFile;
}

int CipherMethodOfFile(const QString& fileName) {
    QString extension = QLatin1Char('.') + SuffixOf(fileName);
    if (extension.endsWith(QLatin1String("64")))
        extension.chop(2);
    for (int index = 0; index < kCipherMethodCount; ++index)
        if (extension == QLatin1String(CipherMethod(index).extension))
            return index;
    return -1;
}

void OpenCommandLineFiles(TVkDE& w, TPrompts& prompts, const QStringList& files) {
    const QStringList readable = ReadableFiles(prompts, files);
    if (readable.isEmpty())
        return;
    RunGuarded(prompts, [&] { OpenOnFittingPage(w, readable); });
}
