// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The processor count on POSIX systems: the affinity mask where the system
// has one to ask (sched_getaffinity, Linux and glibc), else the processors
// online as the standard library sees them.
#include <sched.h>
#include <thread>

#include "engine/processors.h"

unsigned ProcessorsAvailable() {
#ifdef CPU_COUNT
    // Under `taskset -c 0,1` the mask has two processors, however many the
    // machine has; only a failed call falls back to the count below.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        if (const int count = CPU_COUNT(&set); count > 0) {
            return static_cast<unsigned>(count);
        }
    }
#endif
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? online : 1;
}
