#include "age/AgeWorkers.h"

#include <algorithm>
#include <utility>

namespace age {

namespace {

// More threads than this only add chunks in flight (memory) for files that are read and
// written at the speed of one or two cores anyway.
constexpr std::size_t kMostWorkers = 16;

} // namespace

WorkerPool::WorkerPool() = default;

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    started_.notify_all();
    workers_.clear();
}

std::size_t WorkerPool::WorkerCount() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostWorkers);
}

void WorkerPool::Start(std::size_t count, Task task) {
    if (count <= 1) {
        // Threads cost more than one chunk: a small file never starts any.
        try {
            if (count == 1)
                task(WorkerCount(), 0);
        } catch (...) {
            Record(0, std::current_exception());
        }
        return;
    }
    if (workers_.empty())
        for (std::size_t lane = 0; lane < WorkerCount(); ++lane)
            workers_.emplace_back([this, lane] { Work(lane); });
    {
        const std::lock_guard lock(mutex_);
        task_ = std::move(task);
        count_ = count;
        next_ = 0;
        done_ = 0;
    }
    started_.notify_all();
}

void WorkerPool::Wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_ == count_; });
    count_ = next_ = done_ = 0;
    task_ = nullptr;
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkerPool::Record(std::size_t index, std::exception_ptr failure) {
    if (!failure_ || index < failedIndex_) {
        failure_ = std::move(failure);
        failedIndex_ = index;
    }
}

void WorkerPool::Work(std::size_t lane) {
    std::unique_lock lock(mutex_);
    for (;;) {
        started_.wait(lock, [this] { return stopping_ || next_ < count_; });
        if (stopping_)
            return;
        const std::size_t index = next_++;
        const Task& task = task_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task(lane, index);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure)
            Record(index, std::move(failure));
        if (++done_ == count_)
            finished_.notify_all();
    }
}

} // namespace age
