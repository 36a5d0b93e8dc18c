/*
 * Keeps a file dialog's settings and last choice. Request turns the state into a
 * TFileDialogRequest; Execute passes it to the prompts' RunFileDialog and, when files come back,
 * stores them, the first as the file name, its folder and the chosen filter index, then emits
 * Chosen.
 */
#include "ui/FileDialog.h"

#include "ui/Prompts.h"

#include <QFileInfo>

TFileDialog::TFileDialog(QObject* owner, TPrompts& prompts, TKind kind, const QString& title,
                         const QString& filter, const QString& defaultExt, bool multiSelect)
    : QObject(owner), prompts_(prompts), kind_(kind), title_(title), filter_(filter),
      defaultExt_(defaultExt), multiSelect_(multiSelect) {}

QList<TFileDialog::Entry> TFileDialog::FilterEntries() const {
    const QStringList parts = filter_.split(QLatin1Char('|'));
    QList<Entry> entries;
    // Parts are taken in pairs; a trailing part without a pattern is dropped: "Text|*.txt|Other"
    // gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append({parts[i], parts[i + 1]});
    return entries;
}

namespace {

// The extension an entry's pattern names ("*.sha1" gives "sha1"); nothing for a pattern of
// several types or of any extension.
QString PatternExtension(const QString& pattern) {
    if (!pattern.startsWith(QStringLiteral("*.")))
        return {};
    QString extension = pattern.mid(2);
    // Any wildcard, bracket, separator, dot or space means the pattern does not name one
    // extension: "*.*" and "*.tar.gz" give nothing.
    static const QString kNotOneType = QStringLiteral("*?[;. ");
    for (const QChar c : extension)
        if (kNotOneType.contains(c))
            return {};
    return extension;
}

} // namespace

QString TFileDialog::SaveExtension(int filterIndex) const {
    const QList<Entry> entries = FilterEntries();
    // The index is 1-based; 0 or an index past the last entry uses the default extension.
    if (filterIndex >= 1 && filterIndex <= entries.size()) {
        QString extension = PatternExtension(entries[filterIndex - 1].pattern);
        if (!extension.isEmpty())
            return extension;
    }
    return defaultExt_ == QStringLiteral("*") ? QString() : defaultExt_;
}

TFileDialogRequest TFileDialog::Request() const {
    // The filter list starts empty and is filled below; SaveExtension(0) is always the default
    // extension.
    TFileDialogRequest request{objectName(),     kind_ == Save,        title_,    {},
                               filterIndex_,     multiSelect_,         fileName_, folder_,
                               SaveExtension(0), kind_ == ChooseFolder};
    int index = 0;
    for (const Entry& entry : FilterEntries())
        request.filters.append({entry.description, entry.pattern, SaveExtension(++index)});
    return request;
}

bool TFileDialog::Execute() {
    // A save dialog keeps its previous files, so cancelling it leaves the earlier choice in place.
    if (kind_ != Save)
        files_.clear();
    const std::optional<TFileDialogAnswer> answer = prompts_.RunFileDialog(Request());
    if (!answer || answer->files.isEmpty())
        return false;
    files_ = answer->files;
    fileName_ = files_.front();
    folder_ = QFileInfo(fileName_).absolutePath();
    // An answer without a filter index below 1 keeps the previous selection.
    if (answer->filterIndex >= 1)
        filterIndex_ = answer->filterIndex;
    emit Chosen(files_);
    return true;
}
