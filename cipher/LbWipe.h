#pragma once

#include "platform/SecureRandom.h"
#include "platform/Streams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A fixed buffer for secret bytes, zero at creation and wiped when it goes.
template <std::size_t N> class TWipedBytes {
public:
    TWipedBytes() = default;
    ~TWipedBytes() { SecureZero(bytes_.data(), N); }
    TWipedBytes(const TWipedBytes&) = delete;
    TWipedBytes& operator=(const TWipedBytes&) = delete;

    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return N; }

private:
    std::array<uint8_t, N> bytes_ = {};
};

// Runs the given wipe when the scope ends, on every path.
template <typename Wipe> class TWipeOnExit {
public:
    explicit TWipeOnExit(Wipe wipe) : wipe_(wipe) {}
    ~TWipeOnExit() { wipe_(); }
    TWipeOnExit(const TWipeOnExit&) = delete;
    TWipeOnExit& operator=(const TWipeOnExit&) = delete;

private:
    Wipe wipe_;
};

// A memory stream for secret bytes, wiped when it goes.
class TWipedMemoryStream : public TMemoryStream {
public:
    ~TWipedMemoryStream() override {
        if (Size() > 0)
            SecureZero(Memory(), static_cast<std::size_t>(Size()));
    }
};

// An allocator that wipes its memory before handing it back, so that secrets in a container's
// storage outlive neither the container nor a buffer it outgrew. Base does the allocating.
template <typename T, typename Base = std::allocator<T>> struct TWipingAllocator {
    using value_type = T;
    template <typename U> struct rebind {
        using other =
            TWipingAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
    };

    TWipingAllocator() = default;
    template <typename U, typename B> TWipingAllocator(const TWipingAllocator<U, B>&) noexcept {}

    T* allocate(std::size_t n) { return Base{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        SecureZero(p, n * sizeof(T));
        Base{}.deallocate(p, n);
    }

    friend bool operator==(const TWipingAllocator&, const TWipingAllocator&) { return true; }
};

// Secret bytes of any length.
using TWipedByteVector = std::vector<uint8_t, TWipingAllocator<uint8_t>>;
