// Saves a picture of each page of the workbench and of the about box, at the designed size, to
// look at them as a person would: run under xvfb-run with the folder to write to.
#include "ui/ErrorGuard.h"
#include "ui/Prompts.h"
#include "workbench/Vkabt.h"
#include "workbench/Vkde1.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

namespace {

void Save(QWidget& widget, const QDir& folder, const QString& name) {
    QTest::qWait(100);
    widget.grab().save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral("Velkora Deluxe Edition"));
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    TQtPrompts prompts;
    TVkDE window(prompts);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Save(window, folder, QStringLiteral("symmetric"));
    window.PCMain->setCurrentWidget(window.TSA);
    Save(window, folder, QStringLiteral("asymmetric"));
    window.PCMain->setCurrentWidget(window.TSH);
    Save(window, folder, QStringLiteral("hash-strings"));
    window.PCHash->setCurrentWidget(window.TSHF);
    Save(window, folder, QStringLiteral("hash-files"));
    auto* about = new TVkAB(&window);
    about->show();
    if (!QTest::qWaitForWindowExposed(about))
        return 1;
    Save(*about, folder, QStringLiteral("about"));
    about->close();
    return 0;
}
