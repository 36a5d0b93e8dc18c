#pragma once

#include "ui/FileDialogRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TPrompts;

// An open or save dialog that keeps its state between showings, as the windows rely on: the
// file name last chosen, the filter entry last selected (1-based), the chosen files. Showing
// goes through the window's prompts, so a test answers it.
class TFileDialog : public QObject {
    Q_OBJECT
public:
    // ChooseFolder: an open dialog choosing one folder.
    enum TKind { Open, Save, ChooseFolder };

    struct Entry {
        QString description;
        QString pattern;
    };

    // filter: description and pattern pairs separated by "|".
    TFileDialog(QObject* owner, TPrompts& prompts, TKind kind, const QString& title,
                const QString& filter, const QString& defaultExt, bool multiSelect = false);

    TKind Kind() const { return kind_; }
    const QString& Title() const { return title_; }
    const QString& Filter() const { return filter_; }
    QList<Entry> FilterEntries() const;
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    const QString& DefaultExt() const { return defaultExt_; }
    // What a save dialog adds to a name typed without an extension while filter entry
    // `filterIndex` (1-based) is chosen: that entry's extension, else DefaultExt ("*": nothing).
    QString SaveExtension(int filterIndex) const;
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& name) { fileName_ = name; }
    const QStringList& Files() const { return files_; }
    // Chooses files without showing the dialog: files named on the command line or dropped on
    // the window.
    void SetFiles(const QStringList& files) { files_ = files; }
    // The folder the dialog shows when it has no file name: where the user last chose.
    const QString& Folder() const { return folder_; }
    void SetFolder(const QString& folder) { folder_ = folder; }
    bool MultiSelect() const { return multiSelect_; }
    // Save dialogs ask before replacing a file; open dialogs never write.
    bool OverwritePrompt() const { return kind_ == Save; }

    // The showing the dialog's state describes.
    TFileDialogRequest Request() const;
    // Shows the dialog; true when the user chose a file. An open dialog forgets its previous
    // choice first, so a cancelled selection is an empty one.
    bool Execute();

signals:
    // The user chose files in the dialog.
    void Chosen(const QStringList& files);

private:
    TPrompts& prompts_;
    TKind kind_;
    QString title_;
    QString filter_;
    QString defaultExt_;
    bool multiSelect_;
    int filterIndex_ = 1;
    QString fileName_;
    QString folder_;
    QStringList files_;
};
