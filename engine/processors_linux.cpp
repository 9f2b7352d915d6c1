// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The processor count on Linux: the process's affinity mask
// (sched_getaffinity, Linux's own call), so that `taskset -c 0,1` gives 2.
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "engine/processors.h"

unsigned ProcessorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        if (const int count = CPU_COUNT(&set); count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    // Only a failed call comes here.
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? online : 1;
}

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::chrono::nanoseconds ThreadCpuTimeGrain() {
    return std::chrono::microseconds(1);
}
