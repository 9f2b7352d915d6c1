// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cstdint>
#include <windows.h>

#include "engine/processors.h"

// Counts the processors in the process's affinity mask, and sums the calling thread's kernel and
// user times into one duration.
unsigned ProcessorsAvailable() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) == FALSE ||
        process == 0) {
        return 1;
    }
    unsigned count = 0;
    // Each pass clears the lowest set bit: 1011 becomes 1010, 1000, then 0, so count is 3.
    for (; process != 0; process &= process - 1) {
        ++count;
    }
    return count;
}

std::chrono::nanoseconds ThreadCpuTime() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user) == FALSE) {
        return {};
    }
    const auto ticks = [](const FILETIME& time) {
        // Widened first, as shifting a 32-bit value by 32 is undefined.
        return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    };
    // In units of 100 ns.
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

std::chrono::nanoseconds ThreadCpuTimeGrain() {
    return std::chrono::microseconds(15625);
}
