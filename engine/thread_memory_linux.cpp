// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// The allocator's per-thread arenas on Linux: a few, shared, rather than one a thread.
#include <malloc.h>
#include <mutex>

#include "engine/thread_memory.h"

namespace {

// One a thread up to the default thread count of most machines, so that
// workers seldom wait for one another's arena (on the benchmark tree 8 cost
// 15% of the walk's time); beyond that threads share them, so that -j 64
// sets aside a quarter of the address space it would, and a walk under an
// address-space limit that fits one thread fits any number (a thread that
// finds no arena to make shares one).
constexpr int kMostArenas = 16;

} // namespace

void BoundThreadArenas() {
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_ARENA_MAX, kMostArenas); });
}
