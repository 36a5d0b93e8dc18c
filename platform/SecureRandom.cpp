/*
 * Thin wrappers over getrandom, explicit_bzero and the steady clock.
 */
#include "platform/SecureRandom.h"

#include "platform/Exceptions.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/random.h>

void SecureRandomBytes(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    // getrandom may fill fewer bytes than asked or be interrupted by a signal (EINTR), so the loop
    // goes on until count reaches 0.
    while (count > 0) {
        const ssize_t got = getrandom(out, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Exception(std::string("Secure random source failed: ") + std::strerror(errno));
        }
        out += got;
        count -= static_cast<std::size_t>(got);
    }
}

void SecureZero(void* buffer, std::size_t count) noexcept {
    explicit_bzero(buffer, count);
}

uint32_t GetTickCount() noexcept {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Only the low 32 bits are kept, so the value wraps about every 49.7 days.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
