/*
 * Keeps interface choices between runs in an INI file through QSettings. The constructor first
 * deletes an existing file that cannot be read or lacks this format's marker, and then opens the
 * file and stamps the marker, so every file written carries it. Controls and dialogs are stored
 * under keys built from their object names; ChoiceIndex and Choose translate between a stored
 * index and combo boxes, tab widgets and radio groups. The recent-files list keeps absolute paths,
 * newest first, with at most kRecentFiles entries.
 */
#include "ui/RememberedSettings.h"

#include "ui/Controls.h"
#include "ui/FileDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTabWidget>
#include <QtDebug>

namespace {

// Marks a file as ours: random bytes or another program's file parse as INI all the same.
const QString kFormatKey = QStringLiteral("Format");
// A file whose Format value differs from this, or has none, is treated as not written by this
// program.
constexpr int kFormat = 1;

const QString kGeometryKey = QStringLiteral("Window/Geometry");
const QString kRecentKey = QStringLiteral("Recent/Files");

QString ChoiceKey(const QWidget& control) {
    return QStringLiteral("Choices/") + control.objectName();
}

QString FolderKey(const TFileDialog& dialog) {
    return QStringLiteral("Folders/") + dialog.objectName();
}

// Sets a file aside that cannot be read or is not ours, so that the program starts clean and
// writes a sound one.
void SetAsideUnusable(const QString& fileName) {
    if (!QFile::exists(fileName))
        return;
    const QSettings existing(fileName, QSettings::IniFormat);
    // A missing Format key reads as 0, which fails the check, so a foreign INI file that parses
    // without error is still removed.
    if (existing.status() == QSettings::NoError && existing.value(kFormatKey).toInt() == kFormat)
        return;
    qWarning().noquote() << "Settings file" << fileName
                         << "cannot be read; starting with the defaults";
    QFile::remove(fileName);
}

} // namespace

TRememberedSettings::TRememberedSettings(const QString& program)
    : settings_((SetAsideUnusable(FileName(program)), FileName(program)), QSettings::IniFormat) {
    // Stamped at once, so a file written by this run passes the check on the next.
    settings_.setValue(kFormatKey, kFormat);
}

QString TRememberedSettings::FileName(const QString& program) {
    // For the program "Help", this is velkora/Help.ini inside the generic configuration folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("velkora/%1.ini").arg(program));
}

int ChoiceIndex(const QWidget& control) {
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return combo->currentIndex();
    if (const auto* pages = qobject_cast<const QTabWidget*>(&control))
        return pages->currentIndex();
    if (const auto* group = qobject_cast<const TRadioGroup*>(&control))
        return group->ItemIndex();
    return -1;
}

void Choose(QWidget& control, int index) {
    // Negative indexes are ignored, such as the -1 that ChoiceIndex stores for a control it does
    // not know.
    if (index < 0)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        if (index < combo->count()) {
            combo->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, so it is emitted here to run handlers
            // connected to the user's choice.
            emit combo->activated(index);
        }
    } else if (auto* pages = qobject_cast<QTabWidget*>(&control)) {
        if (index < pages->count())
            pages->setCurrentIndex(index);
    } else if (auto* group = qobject_cast<TRadioGroup*>(&control)) {
        // A null button means the index is out of range, and the group is left alone.
        if (group->Button(index)) {
            group->SetItemIndex(index);
            emit group->Clicked();
        }
    }
}

void TRememberedSettings::SaveChoice(const QWidget& control) {
    settings_.setValue(ChoiceKey(control), ChoiceIndex(control));
}

void TRememberedSettings::RestoreChoice(QWidget& control) const {
    bool stored = false;
    // toInt sets stored to false when the key is missing or not a number, and then the control is
    // left as it is.
    const int index = settings_.value(ChoiceKey(control)).toInt(&stored);
    if (stored)
        Choose(control, index);
}

void TRememberedSettings::SaveSizes(const QWidget& splitter, const QList<int>& sizes) {
    QVariantList values;
    for (const int size : sizes)
        values << size;
    settings_.setValue(QStringLiteral("Splitters/") + splitter.objectName(), values);
}

QList<int> TRememberedSettings::Sizes(const QWidget& splitter) const {
    QList<int> sizes;
    for (const QVariant& value :
         settings_.value(QStringLiteral("Splitters/") + splitter.objectName()).toList()) {
        bool number = false;
        const int size = value.toInt(&number);
        // One bad entry discards the whole list: [200, "x", 300] gives an empty list rather than
        // [200, 300].
        if (!number || size < 0)
            return {};
        sizes << size;
    }
    return sizes;
}

void TRememberedSettings::SaveFolder(const TFileDialog& dialog) {
    // An empty folder is not saved, so the previous folder stays stored.
    if (!dialog.Folder().isEmpty())
        settings_.setValue(FolderKey(dialog), dialog.Folder());
}

void TRememberedSettings::RestoreFolder(TFileDialog& dialog) const {
    const QString folder = settings_.value(FolderKey(dialog)).toString();
    // A stored folder that no longer exists is skipped, leaving the dialog's folder unchanged.
    if (!folder.isEmpty() && QDir(folder).exists())
        dialog.SetFolder(folder);
}

QByteArray TRememberedSettings::Geometry() const {
    return settings_.value(kGeometryKey).toByteArray();
}

void TRememberedSettings::SetGeometry(const QByteArray& geometry) {
    settings_.setValue(kGeometryKey, geometry);
}

QStringList TRememberedSettings::RecentFiles() const {
    // Capped on reading too, so a file holding more than kRecentFiles entries still yields at most
    // that many.
    return settings_.value(kRecentKey).toStringList().mid(0, kRecentFiles);
}

void TRememberedSettings::AddRecentFiles(const QStringList& files) {
    QStringList recent = RecentFiles();
    // Each file moves to the front, so the last one given ends up newest: [a, b] plus [b, c] gives
    // [b, a] and then [c, b, a]. Absolute paths keep the same file from being listed twice.
    for (const QString& file : files) {
        const QString absolute = QFileInfo(file).absoluteFilePath();
        recent.removeAll(absolute);
        recent.prepend(absolute);
    }
    settings_.setValue(kRecentKey, recent.mid(0, kRecentFiles));
}

void TRememberedSettings::Clear() {
    // Clearing also removes the Format marker, so it is written again at once.
    settings_.clear();
    settings_.setValue(kFormatKey, kFormat);
}
