/*
 * Starts the key manager. It describes the program with its names, a KEYFILE argument and its help
 * text, and a self-test, then runs the TRSAKM window through RunApplication with
 * OpenCommandLineKey and RememberKeyManagerSettings.
 */
#include "keymanager/CommandLineKey.h"
#include "keymanager/KeyManagerSettings.h"
#include "keymanager/Vkdeekg1.h"
#include "ui/Application.h"

int main(int argc, char* argv[]) {
    const TProgramInfo program{"velkeys",
                               "Velkora RSA key manager",
                               "org.velkora.Velkeys",
                               "velkeys",
                               "KEYFILE",
                               "Generate, load and save RSA key pairs; KEYFILE is loaded as the "
                               "Load commands load a key.",
                               TSelfTest::Run};
    return RunApplication<TRSAKM>(argc, argv, program, OpenCommandLineKey, nullptr,
                                  RememberKeyManagerSettings);
}
