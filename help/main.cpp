/*
 * Starts Help with TVkH as its main window; extra PAGE arguments replace the first page.
 */
#include "help/Vkdehelp1.h"
#include "ui/Application.h"

int main(int argc, char* argv[]) {
    const TProgramInfo program{
        "Help",    "Help",    "org.velkora.Help",
        "veldesk", "PAGE...", "The Velkora tutorial; PAGE opens in place of the first page."};
    return RunApplication<TVkH>(argc, argv, program);
}
