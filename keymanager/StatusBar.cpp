/*
 * A status bar holding one label that takes the spare width, and a scoped wait cursor that
 * restores the previous cursor when it goes out of scope.
 */
#include "keymanager/StatusBar.h"

#include <QApplication>
#include <QLabel>

TSimpleStatusBar::TSimpleStatusBar(QWidget* parent, const char* name)
    : QStatusBar(parent), text_(new QLabel(this)) {
    setObjectName(QLatin1String(name));
    setAccessibleName(QStringLiteral("Status"));
    setSizeGripEnabled(false);
    text_->setObjectName(QLatin1String(name) + QStringLiteral("Text"));
    text_->setAccessibleName(QStringLiteral("Status"));
    addWidget(text_, 1);
}

QString TSimpleStatusBar::SimpleText() const {
    return text_->text();
}

void TSimpleStatusBar::SetSimpleText(const QString& text) {
    text_->setText(text);
    // Paints at once, so the text appears while the UI thread is still busy, as during a save.
    if (isVisible())
        text_->repaint();
}

TBusyCursor::TBusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor() {
    QApplication::restoreOverrideCursor();
}
