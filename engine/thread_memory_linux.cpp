// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// The allocator's per-thread arenas on Linux: a few, shared, rather than one a thread.
#include <malloc.h>
#include <mutex>
#include <sys/resource.h>

#include "engine/thread_memory.h"
#include "engine/worker_thread.h"

namespace {

// One a thread up to the default thread count of most machines, so that
// workers seldom wait for one another's arena (on the benchmark tree 8 cost
// 15% of the walk's time); beyond that threads share them, so that -j 64
// sets aside a quarter of the address space it would, and a walk under an
// address-space limit that fits one thread fits any number (a thread that
// finds no arena to make shares one).
constexpr int kMostArenas = 16;

// The address space an arena of the C library sets aside.
constexpr rlim_t kArenaBytes = rlim_t{64} << 20;
// A worker's stack and the guard page below it.
constexpr rlim_t kStackBytes = CWorkerThread::kStackBytes + 4096;

} // namespace

unsigned WorkersThatFit(unsigned workers) {
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) {
        return workers;
    }
    rlim_t left = space.rlim_cur / 2;
    unsigned fit = 0;
    // The walk's thread has the main arena; each worker up to the bound
    // makes one of its own.
    for (; fit < workers; ++fit) {
        const rlim_t cost = kStackBytes + (fit + 1 < kMostArenas ? kArenaBytes : 0);
        if (cost > left) {
            break;
        }
        left -= cost;
    }
    return fit;
}

void BoundThreadArenas() {
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_ARENA_MAX, kMostArenas); });
}
