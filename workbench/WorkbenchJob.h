#pragma once

#include "ui/Job.h"
#include "workbench/Vkde1.h"

// A job of the workbench: it works on the window that started it and reports a failure as a
// selected line of the window's log panel, in place of its closing line.
class TWorkbenchJob : public TJob {
protected:
    TWorkbenchJob(TVkDE& window, const QComboBox* priority)
        : TJob(&window, priority), window_(window) {}

    void ReportFailure(const QString& message) override { window_.Log(message); }

    TVkDE& window_;
};

// A file job's progress position once file `index` (zero-based) of `count` is done.
constexpr int FileJobProgress(int index, int count) {
    return (index * 100 + 100) / count;
}
