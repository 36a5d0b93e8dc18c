#pragma once

#include <QComboBox>
#include <QStringList>

// Every line of a log panel, the oldest first.
inline QStringList LogLines(const QComboBox& logPanel) {
    QStringList lines;
    for (int i = 0; i < logPanel.count(); ++i)
        lines << logPanel.itemText(i);
    return lines;
}
