// Saves pictures of the help viewer on the shipped tutorial, to look at them as a person would:
// the start page, a page reached through links with Back and Next usable, the address box, a
// page that cannot be shown, a web address, and the about box. Run it under xvfb-run with the
// folder to write to.
#include "help/Vkdehelp1.h"
#include "help/WebBrowser.h"
#include "support/Control.h"
#include "support/Screenshot.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/Prompts.h"
#include "ui/StatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral("Help"));
    QApplication::setWindowIcon(ToolIcon(QStringLiteral("velkora")));
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    TQtPrompts prompts;
    // Links stay here: a picture needs no browser.
    TVkH window(prompts, QStringList(), TDesktop{.openLink = [](const QUrl&) {}});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Save(window, folder, QStringLiteral("start"));

    const QString tutorial = QFileInfo(Control<QComboBox>(window, "CBURL").currentText()).path();
    for (const char* page : {"symmetric.htm", "files.htm#encrypted"})
        Control<TWebBrowser>(window, "CWB").Navigate(QDir(tutorial).filePath(QLatin1String(page)));
    Control<QToolButton>(window, "TBBack").click();
    Save(window, folder, QStringLiteral("back-and-next"));

    QTest::mouseClick(&Control<TSimpleStatusBar>(window, "SBH"), Qt::LeftButton);
    Control<TWebBrowser>(window, "CWB")
        .Navigate(QDir(tutorial).filePath(QStringLiteral("security.htm")));
    Save(window, folder, QStringLiteral("address-box"));
    Control<TWebBrowser>(window, "CWB")
        .Navigate(QDir(tutorial).filePath(QStringLiteral("missing.htm")));
    Save(window, folder, QStringLiteral("cannot-be-shown"));
    Control<TWebBrowser>(window, "CWB").Navigate(QStringLiteral("https://example.org/velkora"));
    Save(window, folder, QStringLiteral("web-address"));

    QTimer::singleShot(200, [&folder] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            Save(*box, folder, QStringLiteral("about"));
            box->close();
        }
    });
    Control<QAction>(window, "About1").trigger();
    return 0;
}
