#include "ui/Prompts.h"

#include "ui/FileDialog.h"
#include "ui/NewPassphraseDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget* ActiveWindow() {
    return QApplication::activeWindow();
}

void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& message) {
    QMessageBox box(icon, caption, message, QMessageBox::NoButton, ActiveWindow());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace

QString QtNameFilter(const QString& description, const QString& pattern) {
    const QString qtPattern = pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern;
    return description + QStringLiteral(" (") + qtPattern + QLatin1Char(')');
}

bool TQtPrompts::Confirm(const QString& message) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), message,
                    QMessageBox::NoButton, ActiveWindow());
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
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

std::optional<TFileDialogAnswer> TQtPrompts::RunFileDialog(const TFileDialog& dialog) {
    QFileDialog shown(ActiveWindow(), dialog.Title());
    QStringList filters;
    for (const TFileDialog::Entry& entry : dialog.FilterEntries())
        filters << QtNameFilter(entry.description, entry.pattern);
    shown.setNameFilters(filters);
    if (dialog.FilterIndex() >= 1 && dialog.FilterIndex() <= filters.size())
        shown.selectNameFilter(filters[dialog.FilterIndex() - 1]);
    if (dialog.Kind() == TFileDialog::Save) {
        shown.setAcceptMode(QFileDialog::AcceptSave);
        shown.setFileMode(QFileDialog::AnyFile);
        // A name typed without an extension gets the one of the type chosen in the dialog.
        shown.setDefaultSuffix(dialog.SaveExtension(dialog.FilterIndex()));
        QObject::connect(&shown, &QFileDialog::filterSelected, &shown, [&](const QString& filter) {
            const int index = static_cast<int>(filters.indexOf(filter)) + 1;
            shown.setDefaultSuffix(dialog.SaveExtension(index));
        });
    } else {
        // An open dialog returns the file chosen, as it is named: no extension is added.
        shown.setAcceptMode(QFileDialog::AcceptOpen);
        shown.setFileMode(dialog.MultiSelect() ? QFileDialog::ExistingFiles
                                               : QFileDialog::ExistingFile);
    }
    if (!dialog.FileName().isEmpty())
        shown.selectFile(dialog.FileName());
    if (shown.exec() != QDialog::Accepted)
        return std::nullopt;
    return TFileDialogAnswer{shown.selectedFiles(),
                             static_cast<int>(filters.indexOf(shown.selectedNameFilter())) + 1};
}

std::optional<QString> TQtPrompts::AskNewPassphrase(const QString& title,
                                                    const QString& explanation) {
    TNewPassphraseDialog dialog(ActiveWindow(), title, explanation);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Passphrase();
}
