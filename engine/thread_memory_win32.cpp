// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// The allocator's per-thread reservations on Windows: the process heap serves every thread.
#include "engine/thread_memory.h"

// The heap is one for the process; a thread adds only its stack.
void BoundThreadArenas() {}

unsigned WorkersThatFit(unsigned workers) {
    return workers;
}
