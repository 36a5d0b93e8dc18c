#pragma once

#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include "keymanager/Vkdeekg1.h"
#include "support/JobWait.h"
#include "ui/Controls.h"
#include "ui/Job.h"
#include "ui/StatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <string>

// A key manager window answered by a script, with a folder for its key files.
class KeyManager : public testing::Test {
protected:
    template <class T = QWidget> T* Find(const QString& name) { return &Control<T>(window, name); }
    void Click(const char* button) { Find<QToolButton>(button)->click(); }
    QString Status() { return Find<TSimpleStatusBar>("RSB")->SimpleText(); }
    QString Text(const char* edit) { return Find<QLineEdit>(edit)->text(); }
    // The four number edits: PE, PM, PrE, PrM.
    QStringList Numbers() { return {Text("PE"), Text("PM"), Text("PrE"), Text("PrM")}; }

    // Generates a pair of the key size (combo index) through the job and waits for its end,
    // when every update it posted has been shown and the status bar tells what was made.
    void Generate(int keySize) {
        auto* sizes = Find<QComboBox>("cbxKeySize");
        sizes->setCurrentIndex(keySize);
        Control<TLabeledEdit>(window, "PM").clear();
        Click("KG");
        ASSERT_TRUE(WaitForJobsToFinish(&window));
        ASSERT_EQ(Status(), QStringLiteral("New %1-bit key pair generated, not saved yet")
                                .arg(sizes->itemText(keySize)));
    }

    std::string File(const std::string& name) const { return dir.File(name); }

    // The age page keeps its keys in the test's folder, never in the user's.
    struct TDataHome {
        explicit TDataHome(const TempDir& dir) {
            ::setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
        }
    };

    TempDir dir;
    TDataHome dataHome{dir};
    TScriptedPrompts prompts;
    TRSAKM window{prompts};
};
