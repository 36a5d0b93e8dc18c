#include "help/Vkdehelp1.h"
#include "ui/Application.h"

int main(int argc, char* argv[]) {
    const TProgramInfo program{"Help",    "Help",  "org.velkora.Help",
                               "veldesk", nullptr, "The Velkora tutorial."};
    return RunApplication<TVkH>(argc, argv, program);
}
