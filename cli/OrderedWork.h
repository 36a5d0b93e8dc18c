#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velcli {

// Does `work` for every index on up to `jobs` threads and hands each result to `emit` on the
// calling thread, in index order, as soon as it and all before it are done. With one job
// everything runs on the calling thread, one index after the other. An exception of `work`
// is raised again by the emitting thread at its index, after the other threads have stopped.
template <typename Result>
void DoInOrder(std::size_t count, unsigned jobs, const std::function<Result(std::size_t)>& work,
               const std::function<void(std::size_t, Result&)>& emit) {
    if (jobs <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            Result result = work(i);
            emit(i, result);
        }
        return;
    }
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
    };
    std::vector<Slot> slots(count);
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t next = 0;
    const auto takeIndex = [&]() -> std::optional<std::size_t> {
        std::lock_guard lock(mutex);
        if (next >= count)
            return std::nullopt;
        return next++;
    };
    const auto worker = [&] {
        while (const auto index = takeIndex()) {
            Slot slot;
            try {
                slot.result.emplace(work(*index));
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.done = true;
            std::lock_guard lock(mutex);
            slots[*index] = std::move(slot);
            finished.notify_all();
        }
    };
    std::vector<std::jthread> threads;
    for (unsigned j = 0; j < std::min<std::size_t>(jobs, count); ++j)
        threads.emplace_back(worker);
    const auto stop = [&] {
        {
            std::lock_guard lock(mutex);
            next = count;
        }
        threads.clear();
    };
    try {
        for (std::size_t i = 0; i < count; ++i) {
            Slot slot;
            {
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] { return slots[i].done; });
                slot = std::move(slots[i]);
            }
            if (slot.error)
                std::rethrow_exception(slot.error);
            emit(i, *slot.result);
        }
    } catch (...) {
        stop();
        throw;
    }
}

} // namespace velcli
