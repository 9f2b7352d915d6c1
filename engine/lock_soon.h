// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// LockSoon: a mutex held only for a few steps at a time, taken by trying for
// a moment before sleeping.
#pragma once

#include <mutex>

// A thread that finds such a lock taken would sleep in the kernel, and each
// sleep and wake costs more than the wait (bench/README.md): it tries for a
// little while first.
//
//   auto lock = LockSoon(m_mutex);
inline std::unique_lock<std::mutex> LockSoon(std::mutex& mutex) {
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        if (mutex.try_lock()) {
            return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    return std::unique_lock<std::mutex>(mutex);
}
