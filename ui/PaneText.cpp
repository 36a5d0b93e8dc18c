#include "ui/PaneText.h"

#include "platform/Streams.h"
#include "ui/FileDialog.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>

std::string TextToBytes(const QString& paneText) {
    QString text = paneText;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8().toStdString();
}

QString BytesToText(const std::string& bytes) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::string PaneBytes(const QPlainTextEdit& pane) {
    // The raw text keeps every character as typed; the plain text would turn no-break spaces
    // into blanks.
    return TextToBytes(pane.document()->toRawText());
}

void SetPaneBytes(QPlainTextEdit& pane, const std::string& bytes) {
    pane.setPlainText(BytesToText(bytes));
}

std::string LibraryFileName(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

void LoadPaneFromFile(QPlainTextEdit& pane, const QString& fileName) {
    TMemoryStream contents;
    contents.LoadFromFile(LibraryFileName(fileName));
    SetPaneBytes(pane, std::string(reinterpret_cast<const char*>(contents.Memory()),
                                   static_cast<std::size_t>(contents.Size())));
}

void SavePaneToFile(const QPlainTextEdit& pane, const QString& fileName) {
    SaveBytesToFile(PaneBytes(pane), fileName);
}

void SaveBytesToFile(const std::string& bytes, const QString& fileName) {
    TSafeFileStream file(LibraryFileName(fileName));
    file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    file.Commit();
}

bool LoadPaneWith(TFileDialog& dialog, QPlainTextEdit& pane) {
    if (!dialog.Execute())
        return false;
    LoadPaneFromFile(pane, dialog.FileName());
    return true;
}

void SavePaneWith(TFileDialog& dialog, const QPlainTextEdit& pane) {
    if (!dialog.Execute())
        return;
    SavePaneToFile(pane, dialog.FileName());
    dialog.SetFileName(QString());
}
