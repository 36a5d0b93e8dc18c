#include "help/Vkdehelp1.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/Prompts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral("Help"));
    QApplication::setWindowIcon(ToolIcon(QStringLiteral("velkora")));
    TQtPrompts prompts;
    int result = 0;
    RunGuarded(prompts, [&] {
        TVkH window(prompts);
        window.show();
        result = QApplication::exec();
    });
    return result;
}
