// Memory for secrets: locked where the limit allows, out of core dumps, wiped when handed back.
#include "platform/LockedMemory.h"
#include "support/MemoryMaps.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using LockedBytes = std::vector<uint8_t, TLockedAllocator<uint8_t>>;

// A block shared with others on a page, and one with pages of its own.
constexpr std::size_t kSharedSize = 40;
// 3 * 4096 + 100 = 12388 bytes, more than three 4096-byte pages, so most of the block lies on
// pages that no other block uses.
constexpr std::size_t kOwnPagesSize = 3 * 4096 + 100;

// An empty range counts as all zero, since std::all_of is true when there is nothing to test.
bool AllZero(const uint8_t* bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

TEST(LockedMemory, SecretPagesAreLockedAndLeftOutOfCoreDumps) {
    // The size asked for, 2 * 12388 = 24776 bytes, is enough for both secrets that the test holds
    // at the same time.
    if (!LockingTakesEffect(2 * kOwnPagesSize))
        GTEST_SKIP() << "mlock takes no effect here (RLIMIT_MEMLOCK or a sanitizer)";
    const TLocked<std::array<uint8_t, 32>> key;
    const LockedBytes text(kOwnPagesSize);
    // A fixed-size TLocked value and a vector using TLockedAllocator are both checked, so each way
    // of holding a secret must land in a mapping that is locked and left out of dumps.
    for (const void* secret :
         {static_cast<const void*>(key->data()), static_cast<const void*>(text.data())}) {
        const auto report = ReportMappingOf(secret);
        ASSERT_TRUE(report);
        EXPECT_GT(report->lockedKilobytes, 0u) << report->flags;
        // In /proc smaps VmFlags, "lo" marks locked pages and "dd" marks an area left out of core
        // dumps; the whole flag string is printed on failure.
        EXPECT_TRUE(report->HasFlag("lo")) << report->flags;
        EXPECT_TRUE(report->HasFlag("dd")) << report->flags;
    }
}

// Root locks past any limit: the child gives that privilege up.
bool DropLockingPrivilege() {
    // Version 3 capability sets are split over two 32-bit data structs, hence the array of two; a
    // pid of 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, 2> data{};
    if (::syscall(SYS_capget, &header, data.data()) != 0)
        return false;
    // CAP_IPC_LOCK / 32 picks the struct and CAP_IPC_LOCK % 32 picks the bit; only the effective
    // set is cleared, which is enough to stop locking past the limit.
    data[CAP_IPC_LOCK / 32].effective &= ~(1u << (CAP_IPC_LOCK % 32));
    return ::syscall(SYS_capset, &header, data.data()) == 0;
}

// What the child below finds wrong, or nothing.
const char* CheckUnlockedFallback() {
    // A soft and hard limit of zero, together with the dropped capability, leaves no page
    // lockable, so every allocation below must take the unlocked path.
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_MEMLOCK, &none) != 0 || !DropLockingPrivilege())
        return "cannot take the right to lock memory away";
    for (const std::size_t size : {kSharedSize, kOwnPagesSize}) {
        LockedBytes secret(size, 0x5A);
        const auto report = ReportMappingOf(secret.data());
        if (!report || !report->HasFlag("dd"))
            return "an unlocked secret page is not left out of core dumps";
        // Only the own-pages block is held to zero locked kilobytes; the small block shares its
        // page with other blocks, so that page's state is not its own.
        if (size == kOwnPagesSize && report->lockedKilobytes != 0)
            return "pages were locked past the limit";
        // Every byte must still be 0x5A: the unlocked fallback must keep the whole requested size
        // and its fill.
        if (std::count(secret.begin(), secret.end(), 0x5A) != static_cast<long>(size))
            return "an unlocked secret does not keep its bytes";
    }
    void* block = AllocateLocked(kSharedSize);
    std::fill_n(static_cast<uint8_t*>(block), kSharedSize, 0xA5);
    ReleaseLocked(block, kSharedSize);
    void* again = AllocateLocked(kSharedSize);
    // A different address proves nothing about wiping and passes; if the same 40-byte block comes
    // back, all of its 0xA5 bytes must now be zero.
    const bool wiped = again != block || AllZero(static_cast<uint8_t*>(again), kSharedSize);
    ReleaseLocked(again, kSharedSize);
    return wiped ? nullptr : "a released block was not wiped";
}

// EXPECT_EXIT runs the body in a child process, so the zero limit and the dropped capability never
// reach other tests; _Exit skips destructors and atexit handlers, and on failure the fault text
// written to stderr appears in the test output.
TEST(LockedMemory, ServesUnlockedPastTheLimitQuietly) {
    EXPECT_EXIT(
        {
            const char* fault = CheckUnlockedFallback();
            if (fault != nullptr)
                std::fputs(fault, stderr);
            std::_Exit(fault == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(LockedMemory, HandsBlocksBackWipedAndKeepsThemApart) {
    // The sizes sit on either side of 16 and 2048 and include one that spans whole pages, so
    // blocks both smaller and larger than a page are exercised.
    for (const std::size_t size : {std::size_t{1}, std::size_t{16}, std::size_t{17},
                                   std::size_t{2048}, std::size_t{2049}, kOwnPagesSize}) {
        // count = min(300, 2^20 / size) keeps each round near 1 MiB or below: sizes 1 to 2049 get
        // 300 blocks, while 12388 bytes gets 1048576 / 12388 = 84.
        const std::size_t count = std::min<std::size_t>(300, (std::size_t{1} << 20) / size);
        std::vector<LockedBytes> held;
        for (std::size_t i = 0; i < count; ++i)
            held.emplace_back(size, static_cast<uint8_t>(i + 1));
        for (std::size_t i = 0; i < held.size(); ++i)
            ASSERT_EQ(std::count(held[i].begin(), held[i].end(), static_cast<uint8_t>(i + 1)),
                      static_cast<long>(size))
                << "block " << i << " of " << size << " bytes was overwritten by another";
        // Clearing hands every block back through TLockedAllocator, so the allocations that follow
        // can reuse them.
        held.clear();
        // Freed blocks are handed out again first: none may show what it held before.
        std::vector<uint8_t*> again;
        for (std::size_t i = 0; i < count; ++i) {
            again.push_back(static_cast<uint8_t*>(AllocateLocked(size)));
            // A fresh block must read as zeros even when it was just holding the value i + 1.
            EXPECT_TRUE(AllZero(again.back(), size)) << size << " bytes";
        }
        for (uint8_t* block : again)
            ReleaseLocked(block, size);
    }
}

} // namespace
