#pragma once

#include "support/Control.h"

#include "workbench/Vkabt.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

// What the about box that a command opened showed, taken just before it was closed.
struct TAboutSeen {
    QPointer<TVkAB> box;
    QString title;
    QStringList modules;
    bool modal = false;
};

// Once the command's about box shows, records it and closes it with "Ok!" or the close box.
inline void CloseAboutBoxWhenShown(TAboutSeen& seen, bool withOk) {
    QTimer::singleShot(0, [&seen, withOk] {
        TVkAB* const box = qobject_cast<TVkAB*>(QApplication::activeModalWidget());
        seen.box = box;
        if (!box)
            return;
        seen.modal = box->isModal();
        seen.title = box->windowTitle();
        seen.modules = Control<QPlainTextEdit>(*box, "MMI").toPlainText().split('\n');
        if (withOk)
            QTest::mouseClick(&Control<QPushButton>(*box, "AOK"), Qt::LeftButton);
        else
            box->close();
    });
}
