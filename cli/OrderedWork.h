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

// Items taken but not yet emitted, per thread: enough to keep every thread busy while the
// emitting thread writes, few enough that a long stream of items never piles up in memory.
inline constexpr std::size_t kItemsInFlightPerJob = 64;

// Takes items from `next` until it gives nothing, does `work` on each on up to `jobs` threads and
// hands each result to `emit` on the calling thread, in the items' order, as soon as it and all
// before it are done. `next` is called by one thread at a time. With one job everything runs on
// the calling thread, one item after the other. An exception of `next` or `work` is raised again
// by the emitting thread at its item's place, after the other threads have stopped.
template <typename Item, typename Result>
void DoInOrder(unsigned jobs, const std::function<std::optional<Item>()>& next,
               const std::function<Result(Item&)>& work,
               const std::function<void(Item&, Result&)>& emit) {
    if (jobs <= 1) {
        while (auto item = next()) {
            Result result = work(*item);
            emit(*item, result);
        }
        return;
    }
    // A slot without an item, once done, marks the end of the items.
    struct Slot {
        std::optional<Item> item;
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
    };
    const std::size_t window = jobs * kItemsInFlightPerJob;
    std::vector<Slot> slots(window);
    std::mutex mutex;
    // Each side wakes the other only when it must: the emitting thread when its next item is
    // done, the workers when a quarter of the window has come free. A wake-up per item costs
    // more than the work on a busy machine.
    std::condition_variable nextDone, roomMade;
    std::size_t taken = 0, emitted = 0;
    bool ended = false, stopping = false;
    const auto finish = [&](std::size_t index) {
        slots[index % window].done = true;
        if (index == emitted)
            nextDone.notify_one();
    };
    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            roomMade.wait(lock, [&] { return ended || stopping || taken < emitted + window; });
            if (ended || stopping)
                return;
            const std::size_t index = taken++;
            Slot& slot = slots[index % window];
            try {
                slot.item = next();
            } catch (...) {
                slot.error = std::current_exception();
            }
            if (!slot.item) {
                ended = true;
                finish(index);
                roomMade.notify_all();
                return;
            }
            lock.unlock();
            try {
                slot.result.emplace(work(*slot.item));
            } catch (...) {
                slot.error = std::current_exception();
            }
            lock.lock();
            finish(index);
        }
    };
    std::vector<std::jthread> threads;
    for (unsigned j = 0; j < jobs; ++j)
        threads.emplace_back(worker);
    const auto stop = [&] {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        roomMade.notify_all();
        threads.clear();
    };
    try {
        for (;;) {
            Slot* slot;
            {
                std::unique_lock lock(mutex);
                slot = &slots[emitted % window];
                nextDone.wait(lock, [&] { return slot->done; });
            }
            if (slot->error)
                std::rethrow_exception(slot->error);
            if (!slot->item)
                break;
            emit(*slot->item, *slot->result);
            std::lock_guard lock(mutex);
            *slot = Slot();
            if (++emitted % (window / 4) == 0)
                roomMade.notify_all();
        }
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

// The same over the indexes 0 to `count` - 1; one index alone is done on the calling thread.
template <typename Result>
void DoInOrder(std::size_t count, unsigned jobs, const std::function<Result(std::size_t)>& work,
               const std::function<void(std::size_t, Result&)>& emit) {
    std::size_t taken = 0;
    DoInOrder<std::size_t, Result>(
        count <= 1 ? 1 : jobs,
        [&]() -> std::optional<std::size_t> {
            if (taken == count)
                return std::nullopt;
            return taken++;
        },
        [&](std::size_t& index) { return work(index); },
        [&](std::size_t& index, Result& result) { emit(index, result); });
}

} // namespace velcli
