#pragma once

#include <cstddef>
#include <cstdint>

// Fills the buffer from the kernel's cryptographically strong random source.
void SecureRandomBytes(void* buffer, std::size_t count);

// Overwrites memory in a way the compiler cannot drop.
void SecureZero(void* buffer, std::size_t count) noexcept;

// Milliseconds since an arbitrary fixed point (the system start on the original platform).
uint32_t GetTickCount() noexcept;
