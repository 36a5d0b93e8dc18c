#include "platform/LockedMemory.h"

#include "platform/SecureRandom.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <mutex>

namespace {

// Blocks of 16 to 2048 bytes are cut from shared pages, one block size to a page, and kept for
// reuse; a larger block gets pages of its own that go back to the system on release.
constexpr std::size_t kSmallestBlock = 16;
constexpr std::size_t kLargestSharedBlock = 2048;
constexpr std::size_t kBlockSizes = std::bit_width(kLargestSharedBlock / kSmallestBlock);

std::size_t PageSize() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t WholePages(std::size_t size) {
    return (size + PageSize() - 1) / PageSize() * PageSize();
}

std::size_t BlockSizeIndex(std::size_t size) {
    return static_cast<std::size_t>(
        std::countr_zero(std::bit_ceil(std::max(size, kSmallestBlock)) / kSmallestBlock));
}

std::size_t BlockSize(std::size_t index) {
    return kSmallestBlock << index;
}

void* MapSecretPages(std::size_t size) {
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(pages, size, MADV_DONTDUMP);
    // Past RLIMIT_MEMLOCK this fails and the pages may be swapped; they still serve.
    ::mlock(pages, size);
    return pages;
}

// A free block holds the link to the next; all its other bytes are zero.
struct FreeBlock {
    FreeBlock* next;
};

class SharedPages {
public:
    void* Take(std::size_t index) {
        const std::lock_guard lock(mutex_);
        if (free_[index] == nullptr)
            CutPage(index);
        FreeBlock* block = free_[index];
        free_[index] = block->next;
        block->next = nullptr;
        return block;
    }

    void Give(void* block, std::size_t index) noexcept {
        const std::lock_guard lock(mutex_);
        Push(block, index);
    }

private:
    void CutPage(std::size_t index) {
        auto* page = static_cast<std::byte*>(MapSecretPages(PageSize()));
        for (std::size_t offset = 0; offset + BlockSize(index) <= PageSize();
             offset += BlockSize(index))
            Push(page + offset, index);
    }

    void Push(void* block, std::size_t index) noexcept {
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = free_[index];
        free_[index] = freed;
    }

    std::mutex mutex_;
    std::array<FreeBlock*, kBlockSizes> free_{};
};

// Constant-initialised and never destroyed, so secrets in static storage may use it to the end.
static_assert(std::is_trivially_destructible_v<SharedPages>);
constinit SharedPages gSharedPages;

} // namespace

void* AllocateLocked(std::size_t size) {
    if (size > kLargestSharedBlock)
        return MapSecretPages(WholePages(size));
    return gSharedPages.Take(BlockSizeIndex(size));
}

void ReleaseLocked(void* block, std::size_t size) noexcept {
    if (size > kLargestSharedBlock) {
        SecureZero(block, size);
        ::munmap(block, WholePages(size));
        return;
    }
    const std::size_t index = BlockSizeIndex(size);
    SecureZero(block, BlockSize(index));
    gSharedPages.Give(block, index);
}

TLockedText::TLockedText(std::string text) {
    try {
        chars_.reserve(text.size() + 1);
    } catch (...) {
        SecureZero(text.data(), text.capacity());
        throw;
    }
    chars_.assign(text.begin(), text.end());
    chars_.push_back('\0');
    SecureZero(text.data(), text.capacity());
}

std::string_view TLockedText::Text() const {
    return chars_.empty() ? std::string_view() : std::string_view(chars_.data(), chars_.size() - 1);
}
