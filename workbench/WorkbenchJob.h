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
