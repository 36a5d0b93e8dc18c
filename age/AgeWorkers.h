#pragma once

// A few threads, one per core, that run a batch of independent tasks while their owner does
// other work (reading the next batch, writing the last). One pool per file: no global state.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace age {

class WorkerPool {
public:
    // A task gets its lane (a number below Lanes(), never shared by two tasks running at once,
    // so per-lane state needs no lock) and its index in the batch.
    using Task = std::function<void(std::size_t lane, std::size_t index)>;

    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    static std::size_t WorkerCount();
    // The workers' lanes and one for the owner, which runs a batch of one task itself.
    static std::size_t Lanes() { return WorkerCount() + 1; }

    // Starts task(lane, 0 .. count - 1); the previous batch must have been waited for.
    void Start(std::size_t count, Task task);
    // Blocks until the batch has run; raises the failure of its lowest failed index.
    void Wait();

private:
    void Work(std::size_t lane);
    void Record(std::size_t index, std::exception_ptr failure);

    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    Task task_;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    std::size_t failedIndex_ = 0;
    std::exception_ptr failure_;
    bool stopping_ = false;
    // Last, so that the threads stop before anything they use goes.
    std::vector<std::jthread> workers_;
};

} // namespace age
