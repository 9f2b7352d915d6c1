// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// The allocator's per-thread arenas on Linux: a few, shared, rather than one a thread.
#include <malloc.h>
#include <mutex>

#include "engine/thread_memory.h"

namespace {

// Enough that workers seldom wait for one another's arena (each thread
// also keeps a cache of its own small blocks), few enough that a walk under
// an address-space limit that fits one thread fits any number.
constexpr int kMostArenas = 8;

} // namespace

void BoundThreadArenas() {
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_ARENA_MAX, kMostArenas); });
}
