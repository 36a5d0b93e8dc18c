#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One showing of an open or save dialog, as plain values: what the prompts need to show it and
// what they hand back.
struct TFileDialogRequest {
    struct TEntry {
        QString description;
        QString pattern;
        // What a save dialog adds to a name typed without an extension while this entry is
        // chosen; empty: nothing.
        QString saveExtension;
    };

    QString name; // the dialog's object name
    bool save = false;
    QString title;
    QList<TEntry> filters;
    int filterIndex = 1; // 1-based, as the dialog keeps it
    bool multiSelect = false;
    QString fileName;
    QString folder; // shown when there is no file name; empty: the current folder
    // Added to a name typed without an extension when no entry is chosen.
    QString defaultSaveExtension;
    // A folder is chosen, not a file.
    bool choosesFolder = false;
};

// What the user chose: the files, in the dialog's order, and the 1-based index of the filter
// that was selected when the dialog closed.
struct TFileDialogAnswer {
    QStringList files;
    int filterIndex = 0;
};
