#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Memory for passphrases and keys, apart from the heap: its pages are locked in RAM (mlock) so
// they never reach swap, as far as the locked-memory limit allows (past it they stay unlocked,
// quietly), and are always left out of core dumps (MADV_DONTDUMP). Small blocks share pages;
// every block is wiped when it is handed back. Safe to use from any thread.
void* AllocateLocked(std::size_t size);
void ReleaseLocked(void* block, std::size_t size) noexcept;

// The largest alignment a locked block is sure to have.
inline constexpr std::size_t kLockedAlignment = 16;

// An allocator over locked memory, for containers of secrets.
template <typename T> struct TLockedAllocator {
    static_assert(alignof(T) <= kLockedAlignment);
    using value_type = T;

    TLockedAllocator() = default;
    template <typename U> TLockedAllocator(const TLockedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLocked(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { ReleaseLocked(p, n * sizeof(T)); }

    friend bool operator==(const TLockedAllocator&, const TLockedAllocator&) { return true; }
};

// One value of plain bytes (a key, a secret scalar) in locked memory, zero at first.
template <typename T> class TLocked {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(alignof(T) <= kLockedAlignment);

public:
    TLocked() : value_(new (AllocateLocked(sizeof(T))) T{}) {}
    TLocked(const TLocked& other) : TLocked() { *value_ = *other.value_; }
    TLocked& operator=(const TLocked& other) {
        if (this != &other)
            *value_ = *other.value_;
        return *this;
    }
    ~TLocked() { ReleaseLocked(value_, sizeof(T)); }

    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_; }
    const T* operator->() const { return value_; }

private:
    T* value_;
};

// Text that holds a secret (a passphrase, a pane's plain text) in locked memory.
class TLockedText {
public:
    TLockedText() = default;
    // Takes the text over, wiping the string it came in.
    explicit TLockedText(std::string text);

    std::string_view Text() const;
    // The text with a NUL after it, for C functions.
    const char* CString() const { return chars_.empty() ? "" : chars_.data(); }

private:
    std::vector<char, TLockedAllocator<char>> chars_; // the text and a NUL, or nothing
};
