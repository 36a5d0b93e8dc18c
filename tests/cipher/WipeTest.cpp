// Secret storage is wiped before it goes back to the heap.
#include "cipher/LbLimbs.h"
#include "cipher/LbWipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// The bytes of every block as they were handed back, before they were freed.
std::vector<std::vector<uint8_t>> gReleased;

template <typename T> struct TRecordingAllocator {
    using value_type = T;
    TRecordingAllocator() = default;
    template <typename U> TRecordingAllocator(const TRecordingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        const auto* bytes = reinterpret_cast<const uint8_t*>(p);
        gReleased.emplace_back(bytes, bytes + n * sizeof(T));
        std::allocator<T>{}.deallocate(p, n);
    }
};

bool AllZero(const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// Limbs of big integers (private exponents among them) live in wiping storage.
static_assert(std::is_same_v<limbs::Magnitude::allocator_type, TWipingAllocator<limbs::Limb>>);

TEST(WipingAllocator, WipesBuffersOutgrownAndReleased) {
    gReleased.clear();
    {
        std::vector<uint64_t, TWipingAllocator<uint64_t, TRecordingAllocator<uint64_t>>> secret;
        for (uint64_t i = 1; i <= 100; ++i)
            secret.push_back(0xA5A5A5A5A5A5A5A5u ^ i); // grows, handing back smaller buffers
        ASSERT_GE(gReleased.size(), 2u);
        secret.shrink_to_fit();
    }
    ASSERT_GE(gReleased.size(), 3u);
    for (const auto& released : gReleased)
        EXPECT_TRUE(AllZero(released)) << released.size() << " bytes handed back unwiped";
}

} // namespace
