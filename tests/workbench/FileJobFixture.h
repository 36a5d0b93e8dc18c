#pragma once

#include "LogPanel.h"
#include "SourceFiles.h"
#include "support/Control.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/TestText.h"

#include "ui/Job.h"
#include "workbench/Vkde1.h"

#include <QComboBox>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A page's file jobs driven on source files in a temporary folder: the selection dialog
// answered, each job run until its last line shows, the progress positions recorded.
class TFileJobFixture : public testing::Test {
protected:
    // The page's progress bar and selection button.
    void Attach(QProgressBar& progressBar, const char* selectButton) {
        selectButton_ = selectButton;
        QObject::connect(&progressBar, &QProgressBar::valueChanged,
                         [this](int value) { progress.push_back(value); });
    }
    std::string Source(const std::string& name, const std::string& content) {
        WriteAllBytes(dir.File(name), {content.begin(), content.end()});
        return dir.File(name);
    }
    std::string Content(const std::string& file) const { return Bytes(ReadAllBytes(file)); }
    void Select(const std::vector<std::string>& files) {
        QStringList names;
        for (const std::string& file : files)
            names << Q(file);
        prompts.AnswerFiles(names);
        ClickSelect();
    }
    void ClickSelect() { Control<QToolButton>(window, selectButton_).click(); }
    QStringList Log() const { return LogLines(Control<QComboBox>(window, "CBLP")); }
    // Starts the job and waits until it ended: its queue is idle (every update delivered), the
    // log held a line of earlier work, which the job empties first, and the job's last line is
    // the one shown.
    void Run(const char* button) {
        window.ClearLog();
        window.Log("earlier work");
        progress.clear();
        Control<QToolButton>(window, button).click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const int count = Control<QComboBox>(window, "CBLP").count();
                return !TJobQueue::Of(&window).Busy() && count > 0 &&
                       Control<QComboBox>(window, "CBLP").itemText(0) != "earlier work" &&
                       Control<QComboBox>(window, "CBLP").currentIndex() == count - 1;
            },
            20000));
    }
    // Clicks the button after a line of earlier work, for a job that must not start.
    void Start(const char* button) {
        window.ClearLog();
        window.Log("earlier work");
        Control<QToolButton>(window, button).click();
        QCoreApplication::processEvents();
    }
    static QStringList FileLines(const char* heading, const std::string& input,
                                 const std::string& output) {
        return {heading, Q(input), "Succes! Was created:", Q(output)};
    }

    TempDir dir;
    TScriptedPrompts prompts;
    TVkDE window{prompts};
    std::vector<int> progress;

private:
    const char* selectButton_ = nullptr;
};
