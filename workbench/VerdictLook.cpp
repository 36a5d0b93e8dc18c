/*
 * Sets a verdict label's colour, weight and icon from a TVerdictLook.
 */
#include "workbench/VerdictLook.h"

#include "ui/Controls.h"

#include <QLabel>

void ShowVerdictLook(QLabel& text, QLabel& icon, TVerdictLook look) {
    static const QColor kPassed(0x1a, 0x7f, 0x37), kFailed(0xc0, 0x1c, 0x28);
    // Starting from the parent's palette means Plain drops any earlier verdict colour instead of
    // keeping it.
    QPalette palette = text.parentWidget()->palette();
    if (look != TVerdictLook::Plain)
        palette.setColor(QPalette::WindowText, look == TVerdictLook::Passed ? kPassed : kFailed);
    text.setPalette(palette);
    QFont font = text.font();
    font.setBold(look != TVerdictLook::Plain);
    text.setFont(font);
    // Plain clears the icon with an empty pixmap; the other looks load the tick or the cross at
    // kVerdictIconSize.
    icon.setPixmap(look == TVerdictLook::Plain
                       ? QPixmap()
                       : ToolIcon(look == TVerdictLook::Passed ? QStringLiteral("status-ok")
                                                               : QStringLiteral("status-failed"))
                             .pixmap(kVerdictIconSize, kVerdictIconSize));
}
