#pragma once

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Saves a picture of the widget as <name>.png in the folder, once pending painting is done.
inline void Save(QWidget& widget, const QDir& folder, const QString& name) {
    QTest::qWait(100);
    widget.grab().save(folder.filePath(name + QStringLiteral(".png")));
}

// Takes a picture of the modal box the action opens, then closes it.
inline void SaveModal(const QDir& folder, const QString& name, const std::function<void()>& open) {
    QTimer::singleShot(200, [folder, name] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            Save(*box, folder, name);
            box->close();
        }
    });
    open();
}
