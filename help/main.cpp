#include "help/Vkdehelp1.h"
#include "ui/Application.h"

int main(int argc, char* argv[]) {
    return RunApplication<TVkH>(argc, argv, QStringLiteral("Help"));
}
