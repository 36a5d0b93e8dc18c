// The Qt programs' tests run against one application object, offscreen unless told otherwise,
// titled as the program under test (its error boxes carry the title).
#include "ui/ErrorGuard.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral(VELKORA_TEST_APPLICATION_TITLE));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
