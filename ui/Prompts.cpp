/*
 * Implements the prompts with Qt's modal dialogs, each parented to the active window and run with
 * exec, so every call blocks until the user answers. Message boxes get custom buttons so the
 * captions and the default button are set here. File dialogs take a 1-based filter index in the
 * request; the answer reports the chosen filter in the same 1-based form, found again by looking
 * its string up among the filters that were built. Passphrases are asked through
 * TNewPassphraseDialog or a masked QInputDialog, and a cancelled dialog yields nullopt.
 */
#include "ui/Prompts.h"

#include "ui/NewPassphraseDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// May be null when no window of the application is active, and then each dialog opens without a
// parent.
QWidget* ActiveWindow() {
    return QApplication::activeWindow();
}

void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& message) {
    // The box starts without standard buttons; its only button is "OK" with AcceptRole.
    QMessageBox box(icon, caption, message, QMessageBox::NoButton, ActiveWindow());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace

QString QtNameFilter(const QString& description, const QString& pattern) {
    // Only the exact pattern "*.*" is changed: ("All files", "*.*") gives "All files (*)".
    const QString qtPattern = pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern;
    return description + QStringLiteral(" (") + qtPattern + QLatin1Char(')');
}

bool ConfirmPassphrase(TPrompts& prompts, const QString& passphrase, const QString& absent) {
    // The question is asked only for an empty passphrase, because of the short-circuit.
    return !passphrase.isEmpty() || prompts.Confirm(absent);
}

bool TQtPrompts::Confirm(const QString& message, TDefaultAnswer byDefault) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), message,
                    QMessageBox::NoButton, ActiveWindow());
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(byDefault == TDefaultAnswer::Yes ? yes : no);
    // Escape, and closing the box, count as No.
    box.setEscapeButton(no);
    box.exec();
    // Only a click on Yes gives true; any other way out gives false.
    return box.clickedButton() == yes;
}

void TQtPrompts::Inform(const QString& message) {
    ShowBox(QMessageBox::Information, QStringLiteral("Information"), message);
}

void TQtPrompts::Warn(const QString& message) {
    ShowBox(QMessageBox::Warning, QStringLiteral("Warning"), message);
}

void TQtPrompts::ShowError(const QString& title, const QString& message) {
    ShowBox(QMessageBox::Critical, title, message);
}

namespace {

// The extension a save dialog adds while the 1-based filter entry is chosen.
QString SaveExtension(const TFileDialogRequest& request, int filterIndex) {
    // The index is 1-based; 0 or anything past the list falls back to the request's default
    // extension.
    if (filterIndex >= 1 && filterIndex <= request.filters.size())
        return request.filters[filterIndex - 1].saveExtension;
    return request.defaultSaveExtension;
}

} // namespace

std::optional<TFileDialogAnswer> TQtPrompts::RunFileDialog(const TFileDialogRequest& request) {
    QFileDialog shown(ActiveWindow(), request.title);
    QStringList filters;
    for (const TFileDialogRequest::TEntry& entry : request.filters)
        filters << QtNameFilter(entry.description, entry.pattern);
    shown.setNameFilters(filters);
    // An index outside the list leaves the dialog's own initial filter selected.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        shown.selectNameFilter(filters[request.filterIndex - 1]);
    if (request.save) {
        shown.setAcceptMode(QFileDialog::AcceptSave);
        shown.setFileMode(QFileDialog::AnyFile);
        // A name typed without an extension gets the one of the type chosen in the dialog.
        shown.setDefaultSuffix(SaveExtension(request, request.filterIndex));
        // The lambda captures shown, filters and request by reference; this holds because the
        // dialog runs and is destroyed inside this function. A filter not found gives indexOf -1,
        // so index 0, and the default extension.
        QObject::connect(&shown, &QFileDialog::filterSelected, &shown, [&](const QString& filter) {
            const int index = static_cast<int>(filters.indexOf(filter)) + 1;
            shown.setDefaultSuffix(SaveExtension(request, index));
        });
    } else if (request.choosesFolder) {
        shown.setAcceptMode(QFileDialog::AcceptOpen);
        shown.setFileMode(QFileDialog::Directory);
        // ShowDirsOnly hides files, so only folders can be chosen.
        shown.setOption(QFileDialog::ShowDirsOnly);
    } else {
        // An open dialog returns the file chosen, as it is named: no extension is added.
        shown.setAcceptMode(QFileDialog::AcceptOpen);
        shown.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                              : QFileDialog::ExistingFile);
    }
    if (!request.folder.isEmpty())
        shown.setDirectory(request.folder);
    if (!request.fileName.isEmpty())
        shown.selectFile(request.fileName);
    if (shown.exec() != QDialog::Accepted)
        return std::nullopt;
    // The filter index is 0 when the selected filter is not among the built ones, for example when
    // there are no filters.
    return TFileDialogAnswer{shown.selectedFiles(),
                             static_cast<int>(filters.indexOf(shown.selectedNameFilter())) + 1};
}

std::optional<QString> TQtPrompts::AskNewPassphrase(const QString& title,
                                                    const QString& explanation,
                                                    const QString& legacyPassphrase) {
    // Any check on the new passphrase happens inside the dialog; this only maps accept or cancel.
    TNewPassphraseDialog dialog(ActiveWindow(), title, explanation, legacyPassphrase);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Passphrase();
}

std::optional<QString> TQtPrompts::AskPassphrase(const QString& title, const QString& explanation) {
    bool accepted = false;
    // getText sets accepted only when the dialog was accepted; a cancelled dialog returns nullopt,
    // even if text was typed.
    QString passphrase = QInputDialog::getText(ActiveWindow(), title, explanation,
                                               QLineEdit::Password, QString(), &accepted);
    if (!accepted)
        return std::nullopt;
    return passphrase;
}
