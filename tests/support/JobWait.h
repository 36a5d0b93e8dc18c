#pragma once

#include "ui/Job.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

// Waits until the window's job queue has no job working or waiting. Work already queued on the
// UI thread (a drop is handled after the drag has ended) runs first. The queue signals every
// start and end, so the wait wakes as the last job ends, when every update it posted has been
// shown; when no job was started it returns at once. False when the jobs outlast `timeout`.
inline bool WaitForJobsToFinish(QObject* window,
                                std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    QCoreApplication::processEvents();
    TJobQueue& queue = TJobQueue::Of(window);
    const auto idle = [&queue] { return !queue.Busy() && queue.Waiting() == 0; };
    if (!idle()) {
        QEventLoop loop;
        QObject::connect(&queue, &TJobQueue::Changed, &loop, [&] {
            if (idle())
                loop.quit();
        });
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return idle();
}
