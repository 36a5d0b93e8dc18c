/*
 * Converts between the text of a plain-text pane and byte strings, and loads and saves panes
 * through files. Going from text to bytes, Qt's block and line separators become LF, the text is
 * encoded as UTF-8 and the line breaks are rewritten by WithPaneLineBreaks or WithLinuxLineBreaks.
 * Going from bytes to text, the bytes are decoded as UTF-8 and CR LF or a lone CR becomes LF.
 * Bytes that are not valid UTF-8 are stored on the pane as properties, together with the text
 * shown for them, so PaneBytes returns them unchanged until that text changes. Loading refuses
 * large or non-UTF-8 files before it touches the pane, and saving writes through TSafeFileStream
 * and commits.
 */
#include "ui/PaneText.h"

#include "app/PaneLineBreaks.h"
#include "platform/Streams.h"
#include "ui/FileDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextDocument>

#include <stdexcept>

namespace {

// The pane's text as UTF-8 bytes, its lines still broken as the pane breaks them.
std::string Utf8Text(const QString& paneText) {
    // toRawText separates blocks with U+2029 and may hold U+2028 line separators; both are turned
    // into LF before encoding.
    QString text = paneText;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text.toUtf8().toStdString();
}

} // namespace

std::string TextToBytes(const QString& paneText) {
    return velapp::WithPaneLineBreaks(Utf8Text(paneText));
}

QString BytesToText(const std::string& bytes) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // CR LF must be replaced before a lone CR, or each CR LF would become two LFs; "a\r\nb\rc"
    // becomes "a\nb\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

namespace {

// A pane showing bytes that are not UTF-8 keeps them, with the text it showed for them.
constexpr char kHeldBytes[] = "velkoraHeldBytes";
constexpr char kHeldText[] = "velkoraHeldText";
// 64 × 1024 × 1024 = 67,108,864 bytes.
constexpr qint64 kMaxPaneFileSize = qint64{64} * 1024 * 1024;

std::runtime_error PaneFileError(const QString& message) {
    return std::runtime_error(message.toStdString());
}

} // namespace

bool IsUtf8(const std::string& bytes) {
    // Decodes the whole buffer in one call; the decoded text is thrown away and only the error
    // flag is used.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

std::string PaneBytes(const QPlainTextEdit& pane, TLineBreaks lineBreaks) {
    // The raw text keeps every character as typed; the plain text would turn no-break spaces
    // into blanks.
    const QString text = pane.document()->toRawText();
    // The held bytes are returned only while the pane's raw text still equals the text recorded
    // when they were set; any edit makes the comparison fail, and the current text is converted
    // instead.
    if (pane.property(kHeldText).toString() == text)
        return pane.property(kHeldBytes).toByteArray().toStdString();
    return lineBreaks == TLineBreaks::Linux ? velapp::WithLinuxLineBreaks(Utf8Text(text))
                                            : TextToBytes(text);
}

bool SetPaneBytes(QPlainTextEdit& pane, const std::string& bytes) {
    pane.setPlainText(BytesToText(bytes));
    // For valid UTF-8 both properties are cleared, so held bytes from an earlier load cannot be
    // returned for the new text.
    const bool exact = IsUtf8(bytes);
    pane.setProperty(kHeldBytes, exact ? QVariant() : QVariant(QByteArray::fromStdString(bytes)));
    // The held text is read back from the document after setPlainText, so it matches what
    // toRawText returns later in PaneBytes.
    pane.setProperty(kHeldText, exact ? QVariant() : QVariant(pane.document()->toRawText()));
    return exact;
}

std::string LibraryFileName(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

QString WindowFileName(const std::string& libraryName) {
    return QFile::decodeName(QByteArray::fromStdString(libraryName));
}

void LoadPaneFromFile(QPlainTextEdit& pane, const QString& fileName) {
    const QFileInfo file(fileName);
    // The size is checked only for regular files, before anything is read; other paths go on to
    // LoadFromFile, which reports its own error.
    if (file.isFile() && file.size() > kMaxPaneFileSize)
        throw PaneFileError(QStringLiteral("%1 is %2 bytes: a text pane takes files of up to "
                                           "64 MiB. Use the file commands for larger files.")
                                .arg(fileName, QString::number(file.size())));
    TMemoryStream contents;
    contents.LoadFromFile(LibraryFileName(fileName));
    const std::string bytes(reinterpret_cast<const char*>(contents.Memory()),
                            static_cast<std::size_t>(contents.Size()));
    // Both refusals happen before SetPaneBytes, so the pane keeps its text. Because of this check,
    // a pane filled from a file never needs the held-bytes path.
    if (!IsUtf8(bytes))
        throw PaneFileError(QStringLiteral("%1 is not UTF-8 text: a text pane would change its "
                                           "bytes. Use the file commands for binary data.")
                                .arg(fileName));
    SetPaneBytes(pane, bytes);
}

void SavePaneToFile(const QPlainTextEdit& pane, const QString& fileName) {
    SaveBytesToFile(PaneBytes(pane), fileName);
}

void SaveBytesToFile(const std::string& bytes, const QString& fileName) {
    TSafeFileStream file(LibraryFileName(fileName));
    file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The write is finished only by Commit; an exception from WriteBuffer skips it.
    file.Commit();
}

bool LoadPaneWith(TFileDialog& dialog, QPlainTextEdit& pane) {
    // Returns false when cancelled; exceptions from LoadPaneFromFile pass on to the caller.
    if (!dialog.Execute())
        return false;
    LoadPaneFromFile(pane, dialog.FileName());
    return true;
}

void SavePaneWith(TFileDialog& dialog, const QPlainTextEdit& pane) {
    if (!dialog.Execute())
        return;
    SavePaneToFile(pane, dialog.FileName());
    // Reached only when the save did not throw, so after a failed save the dialog keeps the name
    // that was chosen.
    dialog.SetFileName(QString());
}
