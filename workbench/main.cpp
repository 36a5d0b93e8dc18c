#include "ui/Application.h"
#include "workbench/Vkde1.h"

int main(int argc, char* argv[]) {
    return RunApplication<TVkDE>(argc, argv, QStringLiteral("Velkora Deluxe Edition"));
}
