#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class TFileDialog;

// What the user chose in a file dialog: the files, in the dialog's order, and the 1-based index
// of the filter that was selected when the dialog closed.
struct TFileDialogAnswer {
    QStringList files;
    int filterIndex = 0;
};

// Every question a window asks the user goes through here, so a test can answer it.
class TPrompts {
public:
    virtual ~TPrompts() = default;

    // Caption "Confirm", question icon, "&Yes" and "&No"; true only for Yes.
    virtual bool Confirm(const QString& message) = 0;
    // Caption "Information", information icon, "OK".
    virtual void Inform(const QString& message) = 0;
    // Caption "Warning", warning icon, "OK".
    virtual void Warn(const QString& message) = 0;
    // The application's error box: error icon, "OK".
    virtual void ShowError(const QString& title, const QString& message) = 0;
    // Shows an open or save dialog as the dialog's state describes it; nothing when cancelled.
    virtual std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialog& dialog) = 0;
    // A new passphrase, typed twice in one dialog with the given title and explanation;
    // nothing when cancelled. Never empty.
    virtual std::optional<QString> AskNewPassphrase(const QString& title,
                                                    const QString& explanation) = 0;
};

// The prompts a person answers: message boxes and file dialogs over the active window.
class TQtPrompts : public TPrompts {
public:
    bool Confirm(const QString& message) override;
    void Inform(const QString& message) override;
    void Warn(const QString& message) override;
    void ShowError(const QString& title, const QString& message) override;
    std::optional<TFileDialogAnswer> RunFileDialog(const TFileDialog& dialog) override;
    std::optional<QString> AskNewPassphrase(const QString& title,
                                            const QString& explanation) override;
};

// Qt's form of one filter entry: "Text files (*.txt)". "*.*" means every file, as "*" does in
// Qt.
QString QtNameFilter(const QString& description, const QString& pattern);
