#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

class QWidget;
class TFileDialog;

// The item a combo box or a radio group shows, the page a tab widget shows; -1 for none or for
// another kind of control.
int ChoiceIndex(const QWidget& control);
// Chooses item `index` as the user would, so the control's handlers run; an index the control
// does not have changes nothing.
void Choose(QWidget& control, int index);

// The choices a program keeps between runs, in "velkora/PROGRAM.ini" under the desktop's
// configuration folder ($XDG_CONFIG_HOME). Only choices go there: which item, page or folder,
// the window's place, the files opened. Never a passphrase, a key or a text.
class TRememberedSettings {
public:
    // A file that cannot be read, or that this program did not write, is set aside with a
    // warning: the program starts with its defaults.
    explicit TRememberedSettings(const QString& program);

    static QString FileName(const QString& program);

    // A control by its object name: the item of a combo box or a radio group, the page of a tab
    // widget.
    void SaveChoice(const QWidget& control);
    void RestoreChoice(QWidget& control) const;

    // A splitter's sizes, by its object name.
    void SaveSizes(const QWidget& splitter, const QList<int>& sizes);
    QList<int> Sizes(const QWidget& splitter) const;

    // The folder a dialog last chose in, by the dialog's object name.
    void SaveFolder(const TFileDialog& dialog);
    void RestoreFolder(TFileDialog& dialog) const;

    QByteArray Geometry() const;
    void SetGeometry(const QByteArray& geometry);

    // The files opened last, newest first.
    QStringList RecentFiles() const;
    void AddRecentFiles(const QStringList& files);

    // Forgets everything stored.
    void Clear();
    void Sync() { settings_.sync(); }

    static constexpr int kRecentFiles = 8;

private:
    QSettings settings_;
};
