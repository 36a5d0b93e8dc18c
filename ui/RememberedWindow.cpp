/*
 * Keeps a window's state between runs by tying its named parts to TRememberedSettings. The
 * constructor adds Recent and Reset entries to the named File menu, restores choices, dialog
 * folders and pending splitter sizes, and then filters the window's events. The first Show queues
 * the geometry restore, while each Close and the application's aboutToQuit run Save, so a normal
 * exit can save twice. Splitter sizes wait in pendingSizes_ until a Resize gives the splitter free
 * height equal to their total. Reset clears the store, puts each choice back to the index it had
 * before restoring, and sets layoutForgotten_ so later saves skip geometry and splits.
 */
#include "ui/RememberedWindow.h"

#include "ui/ErrorGuard.h"
#include "ui/FileDialog.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMenu>
#include <QSplitter>
#include <QWidget>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {

// Asked by ResetSettings with No as the default answer, so a stray Enter keeps the settings.
const QString kResetQuestion =
    QStringLiteral("Forget the remembered choices, folders and recent files, and go back to the "
                   "defaults?");

// Returns 0 for an empty list, which Restore and Save both treat as a splitter with no usable
// sizes.
int Total(const QList<int>& sizes) {
    return std::accumulate(sizes.begin(), sizes.end(), 0);
}

} // namespace

TRememberedWindow::TRememberedWindow(QWidget& window, TPrompts& prompts, TParts parts,
                                     TOpenFile openFile)
    : QObject(&window), window_(window), prompts_(prompts), parts_(std::move(parts)),
      openFile_(std::move(openFile)), settings_(parts_.program) {
    // Runs first because ShowRecentFiles needs recentMenu_. Part throws logic_error for any listed
    // name the window lacks, so a wrong TParts fails here in the constructor.
    AddMenuEntries();
    Restore();
    // Installed after Restore so the window's first Show is still seen and starts RestoreLayout.
    window_.installEventFilter(this);
    // A session that ends the program (SIGTERM, logging out) closes no window.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { RunGuarded(prompts_, [this] { Save(); }); });
    // Only dialogs that exist now and whose object names are in recentDialogs feed the Recent
    // list.
    for (TFileDialog* dialog : window_.findChildren<TFileDialog*>())
        if (parts_.recentDialogs.contains(dialog->objectName()))
            connect(dialog, &TFileDialog::Chosen, this, &TRememberedWindow::AddRecentFiles);
}

// A part the window is known to have; a name it lacks is a mistake in the caller's list.
template <class T> T& TRememberedWindow::Part(const QString& name) const {
    // findChild searches all descendants by object name and returns the first one of type T.
    T* part = window_.findChild<T*>(name);
    if (!part)
        throw std::logic_error("The window has no " + name.toStdString());
    return *part;
}

void TRememberedWindow::Restore() {
    for (const QString& name : parts_.choices) {
        auto& control = Part<QWidget>(name);
        // The index is read before RestoreChoice changes it, so it is the control's starting
        // value, and Reset goes back to it.
        defaults_.emplace_back(&control, ChoiceIndex(control));
        settings_.RestoreChoice(control);
    }
    for (TFileDialog* dialog : window_.findChildren<TFileDialog*>())
        settings_.RestoreFolder(*dialog);
    for (const QString& name : parts_.splitters) {
        auto& splitter = Part<QSplitter>(name);
        const QList<int> sizes = settings_.Sizes(splitter);
        // Stored sizes are used only if there is one per pane and they sum above zero. For a
        // two-pane splitter, {300, 0} qualifies, but {0, 0} or three entries do not.
        if (sizes.size() == splitter.count() && Total(sizes) > 0) {
            pendingSizes_.emplace_back(&splitter, sizes);
            splitter.installEventFilter(this);
        }
    }
}

// After the window's own sizing at its first showing.
void TRememberedWindow::RestoreLayout() {
    const QByteArray geometry = settings_.Geometry();
    // An empty value means nothing is stored, as on a first run or after a reset, and the window
    // keeps its own geometry.
    if (!geometry.isEmpty())
        window_.restoreGeometry(geometry);
}

// A page's resize rule splits it anew at each resize; the stored sizes take over when the
// splitter is back at the size it had when they were stored, after the rule has run.
void TRememberedWindow::RestoreSizesAt(QSplitter& splitter, const QList<int>& sizes) {
    // The sizes are captured by value because the caller erases the pending entry right after this
    // call. The queued call lets the page's resize rule run first.
    QMetaObject::invokeMethod(
        &splitter, [&splitter, sizes] { splitter.setSizes(sizes); }, Qt::QueuedConnection);
}

bool TRememberedWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        // layoutRestored_ makes this happen on the first Show only. The queued call runs after the
        // window has sized itself for that showing.
        if (event->type() == QEvent::Show && !layoutRestored_) {
            layoutRestored_ = true;
            QMetaObject::invokeMethod(
                this, [this] { RunGuarded(prompts_, [this] { RestoreLayout(); }); },
                Qt::QueuedConnection);
        } else if (event->type() == QEvent::Close) {
            RunGuarded(prompts_, [this] { Save(); });
        }
        // Returns false so the window still handles its own Show and Close.
        return false;
    }
    auto* splitter = qobject_cast<QSplitter*>(watched);
    if (splitter && event->type() == QEvent::Resize) {
        const auto pending = std::ranges::find_if(
            pendingSizes_, [&](const auto& entry) { return entry.first == splitter; });
        // Uses height, so the sum is for vertical splits. Example: a height of 500, a handleWidth
        // of 5 and 3 panes leave 490, which matches stored sizes {200, 190, 100}.
        const int available =
            splitter->height() - splitter->handleWidth() * (splitter->count() - 1);
        if (pending != pendingSizes_.end() && available == Total(pending->second)) {
            RestoreSizesAt(*splitter, pending->second);
            // The filter is removed and the entry erased so each splitter is restored at most
            // once.
            splitter->removeEventFilter(this);
            pendingSizes_.erase(pending);
        }
    }
    return false;
}

void TRememberedWindow::Save() {
    // defaults_ serves here only as the list of kept controls; the default index is not used.
    for (const auto& [control, byDefault] : defaults_)
        settings_.SaveChoice(*control);
    for (TFileDialog* dialog : window_.findChildren<TFileDialog*>())
        settings_.SaveFolder(*dialog);
    if (!layoutForgotten_) {
        settings_.SetGeometry(window_.saveGeometry());
        // A splitter on a page never shown has no sizes yet: the stored ones stay.
        for (const QString& name : parts_.splitters) {
            const auto& splitter = Part<QSplitter>(name);
            // A splitter on a page that was never shown sums to 0 and is skipped.
            if (Total(splitter.sizes()) > 0)
                settings_.SaveSizes(splitter, splitter.sizes());
        }
    }
    // Sync writes the settings out, which matters most in the aboutToQuit path.
    settings_.Sync();
}

void TRememberedWindow::AddMenuEntries() {
    auto& file = Part<QMenu>(parts_.fileMenu);
    file.addSeparator();
    recentMenu_ = file.addMenu(QStringLiteral("&Recent"));
    recentMenu_->setObjectName(QStringLiteral("RecentFiles"));
    QAction* reset = file.addAction(QStringLiteral("Reset settings..."));
    reset->setObjectName(QStringLiteral("ResetSettings"));
    connect(reset, &QAction::triggered, this,
            [this] { RunGuarded(prompts_, [this] { ResetSettings(); }); });
    ShowRecentFiles();
}

void TRememberedWindow::AddRecentFiles(const QStringList& files) {
    settings_.AddRecentFiles(files);
    ShowRecentFiles();
}

void TRememberedWindow::ShowRecentFiles() {
    // Clearing removes the old actions before the list is rebuilt from the settings.
    recentMenu_->clear();
    const QStringList recent = settings_.RecentFiles();
    int number = 0;
    for (const QString& file : recent) {
        QString caption = QDir::toNativeSeparators(file);
        // A literal & is doubled so it shows as itself: "a&b.txt" would otherwise underline b.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Entries are numbered from 1, and the number is the mnemonic: "&1 /path/file".
        QAction* open = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(++number).arg(caption));
        open->setData(file);
        // The list is rebuilt after the action that asked for it has done its work.
        connect(open, &QAction::triggered, this, [this, file] {
            // The inner lambda can take file by reference because the outer lambda's copy lives
            // through this call. The rebuild is queued because ShowRecentFiles clears the menu,
            // which holds the action whose slot is running.
            RunGuarded(prompts_, [this, &file] { openFile_(file); });
            QMetaObject::invokeMethod(
                this, [this, file] { AddRecentFiles({file}); }, Qt::QueuedConnection);
        });
    }
    // An empty list leaves the Recent submenu disabled.
    recentMenu_->setEnabled(!recent.isEmpty());
}

void TRememberedWindow::ResetSettings() {
    // If the user declines, nothing is cleared.
    if (!prompts_.Confirm(kResetQuestion, TPrompts::TDefaultAnswer::No))
        return;
    settings_.Clear();
    settings_.Sync();
    for (const auto& [control, byDefault] : defaults_)
        Choose(*control, byDefault);
    for (TFileDialog* dialog : window_.findChildren<TFileDialog*>())
        dialog->SetFolder(QString());
    // Stops Save from writing the current geometry and splits back before the next run.
    layoutForgotten_ = true;
    ShowRecentFiles();
}
