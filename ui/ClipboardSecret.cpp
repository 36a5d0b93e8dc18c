/*
 * Watches the clipboard for a copy of the edit's selected text, remembers that text and starts a
 * single-shot timer; when the timer fires, the clipboard is cleared only if it still holds the
 * remembered text, and the remembered copy is zeroed and emptied.
 */
#include "ui/ClipboardSecret.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

// Parenting to the edit ties this object's lifetime to the edit.
TClipboardSecret::TClipboardSecret(QLineEdit* edit, std::chrono::milliseconds delay)
    : QObject(edit), edit_(edit) {
    timer_.setSingleShot(true);
    timer_.setInterval(delay);
    connect(&timer_, &QTimer::timeout, this, &TClipboardSecret::ClearIfStillThere);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TClipboardSecret::NoteCopy);
}

TClipboardSecret::~TClipboardSecret() {
    // Zeroes the remembered copy so it does not outlive the object in memory.
    copied_.fill(QChar(0));
}

// A copy from the edit puts its selection on the clipboard: that is how it is recognised.
void TClipboardSecret::NoteCopy() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty() || text != edit_->selectedText())
        return;
    copied_ = text;
    timer_.start();
}

void TClipboardSecret::ClearIfStillThere() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!copied_.isEmpty() && clipboard->text() == copied_)
        clipboard->clear();
    copied_.fill(QChar(0));
    copied_.clear();
}
