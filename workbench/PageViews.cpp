/*
 * Adapts a page's progress group and text panes to the job view interfaces, forwarding each call
 * to the widget or pane helper it wraps.
 */
#include "workbench/PageViews.h"

#include "ui/JobProgress.h"
#include "ui/PaneText.h"

#include <QProgressBar>

void TProgressGroupView::ShowProgress(int value) {
    bar_.setValue(value);
}

void TProgressGroupView::ShowProgressText(const QString& text) {
    ::ShowProgressText(text_, bar_, text);
}

void TProgressGroupView::ShowCaption(const QString& caption) {
    ShowProgressCaption(box_, caption);
}

void TTextPanesView::ShowText(bool cipherPane, const std::string& bytes) {
    SetPaneBytes(cipherPane ? cipher_ : plain_, bytes);
}
