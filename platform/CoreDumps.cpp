/*
 * Turns core dumps off for the process by setting a zero core size limit and marking it not
 * dumpable, unless the variable holds anything but empty text or "0".
 */
#include "platform/CoreDumps.h"

#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

bool CoreDumpsWanted() {
    const char* value = std::getenv(kCoreDumpsVariable);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace

void KeepSecretsOutOfCoreDumps() noexcept {
    if (CoreDumpsWanted())
        return;
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
