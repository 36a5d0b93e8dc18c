#include "keymanager/Vkdeekg1.h"
#include "ui/Application.h"

int main(int argc, char* argv[]) {
    return RunApplication<TRSAKM>(argc, argv, QStringLiteral("Velkora RSA key manager"));
}
