#pragma once

#include "ui/RememberedSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QWidget;
class TPrompts;

// What a window keeps between runs: its controls' choices, its place and size, its splitters,
// the folders of its file dialogs and the files opened, stored when it closes or the program
// ends, and restored as it is made. Its File menu gets a Recent submenu and a Reset settings entry.
class TRememberedWindow : public QObject {
    Q_OBJECT
public:
    struct TParts {
        QString program;           // names the settings file
        QStringList choices;       // object names of the controls whose choice is kept
        QStringList splitters;     // object names of the splitters whose sizes are kept
        QStringList recentDialogs; // object names of the open dialogs whose files are recent
        QString fileMenu;          // object name of the menu that gets Recent and Reset settings
    };
    // Opens a recent file as the program's command line would.
    using TOpenFile = std::function<void(const QString& file)>;

    // Lives as the window's child; restores the choices at once, the place and size when the
    // window first shows.
    TRememberedWindow(QWidget& window, TPrompts& prompts, TParts parts, TOpenFile openFile);

    void AddRecentFiles(const QStringList& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T> T& Part(const QString& name) const;
    void Restore();
    void RestoreLayout();
    void RestoreSizesAt(QSplitter& splitter, const QList<int>& sizes);
    void Save();
    void AddMenuEntries();
    void ShowRecentFiles();
    void ResetSettings();

    QWidget& window_;
    TPrompts& prompts_;
    TParts parts_;
    TOpenFile openFile_;
    TRememberedSettings settings_;
    std::vector<std::pair<QWidget*, int>> defaults_;
    // Splitters waiting for the size they had when their sizes were stored.
    std::vector<std::pair<QSplitter*, QList<int>>> pendingSizes_;
    QMenu* recentMenu_ = nullptr;
    bool layoutRestored_ = false;
    // After Reset settings the window's place, size and splits are not stored again.
    bool layoutForgotten_ = false;
};
