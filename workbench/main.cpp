#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/Prompts.h"
#include "workbench/Vkde1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral("Velkora Deluxe Edition"));
    QApplication::setWindowIcon(ToolIcon(QStringLiteral("velkora")));
    TQtPrompts prompts;
    int result = 0;
    RunGuarded(prompts, [&] {
        TVkDE window(prompts);
        window.show();
        result = QApplication::exec();
    });
    return result;
}
