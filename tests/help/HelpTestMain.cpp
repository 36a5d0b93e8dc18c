// The help viewer's tests run against one application object, offscreen unless told otherwise.
#include "ui/ErrorGuard.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetApplicationTitle(QStringLiteral("Help"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
