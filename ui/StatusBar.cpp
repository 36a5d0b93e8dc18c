/*
 * A status bar whose single stretched QLabel keeps its text until replaced. The label's accessible
 * name follows the text. TBusyCursor pushes the wait cursor on construction and pops it on
 * destruction.
 */
#include "ui/StatusBar.h"

#include <QApplication>
#include <QLabel>

TSimpleStatusBar::TSimpleStatusBar(QWidget* parent, const char* name, bool sizeGrip)
    : QStatusBar(parent), text_(new QLabel(this)) {
    setObjectName(QLatin1String(name));
    setAccessibleName(QStringLiteral("Status"));
    setSizeGripEnabled(sizeGrip);
    text_->setObjectName(QLatin1String(name) + QStringLiteral("Text"));
    ShowAccessibly(QString());
    addWidget(text_, 1);
}

QString TSimpleStatusBar::SimpleText() const {
    return text_->text();
}

void TSimpleStatusBar::SetSimpleText(const QString& text) {
    text_->setText(text);
    ShowAccessibly(text);
    // repaint draws at once rather than queuing a paint, so the text shows while the UI thread is
    // busy. It is skipped for a hidden bar.
    if (isVisible())
        text_->repaint();
}

void TSimpleStatusBar::ShowAccessibly(const QString& text) {
    // A screen reader reads the message itself, errors included; "Status" while there is none.
    text_->setAccessibleName(text.isEmpty() ? QStringLiteral("Status") : text);
}

TBusyCursor::TBusyCursor() {
    // Override cursors stack, so nested TBusyCursor objects each undo only their own push.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor() {
    QApplication::restoreOverrideCursor();
}
